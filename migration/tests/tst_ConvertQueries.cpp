/*
 * Compares the exact T-SQL text that TdmConvertQueries builds from hand-made catalog structures,
 * so no server is involved. Two helpers fill in the column and index records. Two tests check
 * single statements from tables of cases, and the third passes a whole catalog and checks the
 * order of the statements, then the batch that wraps them together with the password updates. The
 * comparisons are on text, so letter case, spacing and the order of options are part of what is
 * fixed here.
 */
#include "ConvertQueries.h"

#include <gtest/gtest.h>

namespace {

// The type number picks the Unicode type: in the cases below 167 comes out as nvarchar, 175 as
// nchar and 35 as nvarchar(max). The length is used as given, so 50 becomes nvarchar(50), while -1
// gives max. The record is nullable unless told otherwise, and a nullable column gets no "not
// null" at the end.
TSqlServerColumn column(const QString &aTable, const QString &aColumn, int aType, int aLength, bool aNullable = true,
                        const QString &aCollation = QStringLiteral("SQL_Latin1_General_CP1_CI_AS"))
{
  TSqlServerColumn c;
  c.Schema = QStringLiteral("dbo");
  c.Table = aTable;
  c.Column = aColumn;
  c.SystemTypeId = aType;
  c.MaxLength = aLength;
  c.Collation = aCollation;
  c.Nullable = aNullable;
  return c;
}

// Type 1 is expected to come out as clustered and type 2 as nonclustered. A column whose name ends
// in _DESC is flagged as descending and keeps its full name, so "NA_DISPLAYNAME_DESC" is expected
// as "[NA_DISPLAYNAME_DESC] desc".
TSqlServerIndex index(const QString &aTable, const QString &aName, int aType, QStringList aColumns)
{
  TSqlServerIndex i;
  i.Schema = QStringLiteral("dbo");
  i.Table = aTable;
  i.Name = aName;
  i.Type = aType;
  // The third value marks an included column; it is false here, so a test that wants one appends
  // it itself.
  for (const QString &c : aColumns)
    i.Columns.push_back({c, c.endsWith(QStringLiteral("_DESC")), false});
  return i;
}

} // namespace

// Covers both sides of the 4000 limit: 4000 stays nvarchar(4000), 5000 turns into nvarchar(max),
// and a fixed-width column of 6000 also moves to nvarchar(max) because nchar cannot hold it.
TEST(ConvertQueries, ColumnsBecomeTheirUnicodeTypesWithCollationAndNullabilityKept)
{
  struct Case
  {
    TSqlServerColumn Column;
    const char *Expected;
  } cases[] = {
      {column("QV_NAME", "NA_DISPLAYNAME", 167, 50, false, "X"),
       "alter table [dbo].[QV_NAME] alter column [NA_DISPLAYNAME] nvarchar(50) collate X not null"},
      {column("QV_NAME", "NA_NOTE", 167, -1), "alter table [dbo].[QV_NAME] alter column [NA_NOTE] nvarchar(max) "
                                               "collate SQL_Latin1_General_CP1_CI_AS"},
      {column("QV_NAME", "NA_MEMO", 35, 16), "alter table [dbo].[QV_NAME] alter column [NA_MEMO] nvarchar(max) "
                                              "collate SQL_Latin1_General_CP1_CI_AS"},
      // 4000 characters is the longest a sized Unicode column may be.
      {column("QV_NAME", "NA_LONG", 167, 5000), "alter table [dbo].[QV_NAME] alter column [NA_LONG] nvarchar(max) "
                                                 "collate SQL_Latin1_General_CP1_CI_AS"},
      {column("QV_NAME", "NA_EDGE", 167, 4000, false), "alter table [dbo].[QV_NAME] alter column [NA_EDGE] "
                                                        "nvarchar(4000) collate SQL_Latin1_General_CP1_CI_AS not null"},
      {column("QV_NAME", "NA_CODE", 175, 8), "alter table [dbo].[QV_NAME] alter column [NA_CODE] nchar(8) collate "
                                             "SQL_Latin1_General_CP1_CI_AS"},
      {column("QV_NAME", "NA_WIDE", 175, 6000), "alter table [dbo].[QV_NAME] alter column [NA_WIDE] nvarchar(max) "
                                                 "collate SQL_Latin1_General_CP1_CI_AS"},
      // Names are quoted, a closing bracket doubled, and the schema kept.
      {[] {
         // The helper fixes the schema to dbo, so this case overwrites it afterwards. "Item]Name"
         // must come out as "[Item]]Name]", otherwise the bracket inside the name would end the
         // identifier early.
         TSqlServerColumn c = column("Order Lines", "Item]Name", 167, 20, true, "");
         c.Schema = "sales";
         return c;
       }(),
       "alter table [sales].[Order Lines] alter column [Item]]Name] nvarchar(20)"},
  };
  for (const Case &c : cases) {
    // Puts the expected statement into a failure message, which tells the cases of the loop apart.
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(TdmConvertQueries::AlterColumnStatement(c.Column), QString::fromUtf8(c.Expected));
  }
}

// A primary key or unique constraint has to be dropped and added through "alter table", a plain
// index through "drop index" and "create index". The ignore_dup_key option is expected for the two
// constraints and left out for the two plain indexes.
TEST(ConvertQueries, KeysAndIndexesAreRebuiltAsTheKindTheyWere)
{
  TSqlServerIndex pk = index("QV_NAME", "PK_QV_NAME", 1, {"NA_CONTROL"});
  pk.PrimaryKey = pk.Unique = true;
  // A fill factor is written only for this case, which sets one; the other three expected texts
  // have none.
  pk.FillFactor = 90;
  TSqlServerIndex uq = index("QV_NAME", "UQ_NAME_CODE", 2, {"NA_CODE", "NA_DISPLAYNAME_DESC"});
  uq.UniqueConstraint = uq.Unique = true;
  TSqlServerIndex cl = index("Order Lines", "IX Lines", 1, {"Item"});
  TSqlServerIndex nc = index("QV_NAME", "IX_NAME_DISPLAY", 2, {"NA_DISPLAYNAME"});
  // An included column belongs in the "include" list, not among the key columns.
  nc.Columns.push_back({"NA_CODE", false, true});
  // The filter already has its own parentheses and is expected unchanged after "where".
  nc.Filter = "([NA_DISPLAYNAME] IS NOT NULL)";
  // Turns up as "allow_page_locks = off"; the cases that leave the field alone expect "on".
  nc.AllowPageLocks = false;
  struct Case
  {
    TSqlServerIndex Index;
    const char *Drop;
    const char *Create;
  } cases[] = {
      {pk, "alter table [dbo].[QV_NAME] drop constraint [PK_QV_NAME]",
       "alter table [dbo].[QV_NAME] add constraint [PK_QV_NAME] primary key clustered ([NA_CONTROL]) with "
       "(pad_index = off, fillfactor = 90, ignore_dup_key = off, allow_row_locks = on, allow_page_locks = on) on "
       "[PRIMARY]"},
      {uq, "alter table [dbo].[QV_NAME] drop constraint [UQ_NAME_CODE]",
       "alter table [dbo].[QV_NAME] add constraint [UQ_NAME_CODE] unique nonclustered ([NA_CODE], "
       "[NA_DISPLAYNAME_DESC] desc) with (pad_index = off, ignore_dup_key = off, allow_row_locks = on, "
       "allow_page_locks = on) on [PRIMARY]"},
      {cl, "drop index [IX Lines] on [dbo].[Order Lines]",
       "create clustered index [IX Lines] on [dbo].[Order Lines] ([Item]) with (pad_index = off, allow_row_locks = "
       "on, allow_page_locks = on) on [PRIMARY]"},
      {nc, "drop index [IX_NAME_DISPLAY] on [dbo].[QV_NAME]",
       "create nonclustered index [IX_NAME_DISPLAY] on [dbo].[QV_NAME] ([NA_DISPLAYNAME]) include ([NA_CODE]) where "
       "([NA_DISPLAYNAME] IS NOT NULL) with (pad_index = off, allow_row_locks = on, allow_page_locks = off) on "
       "[PRIMARY]"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Create);
    EXPECT_EQ(TdmConvertQueries::DropIndexStatement(c.Index), QString::fromUtf8(c.Drop));
    EXPECT_EQ(TdmConvertQueries::CreateIndexStatement(c.Index), QString::fromUtf8(c.Create));
  }
}

// SQL Server refuses to alter a column that a key or index still depends on, so whatever touches a
// converted column must be gone first and come back later.
TEST(ConvertQueries, TheBatchDropsForeignKeysAndIndexesFirstAndRestoresThemAfterTheColumns)
{
  TSqlServerCatalog catalog;
  catalog.Columns = {column("QV_NAME", "NA_CONTROL", 175, 38, false), column("QV_PHONE", "PH_NA_CONTROL", 175, 38)};
  TSqlServerIndex pk = index("QV_NAME", "PK_QV_NAME", 1, {"NA_CONTROL"});
  pk.PrimaryKey = pk.Unique = true;
  TSqlServerIndex other = index("QV_NAME", "IX_NAME_KEY", 2, {"NA_KEY"}); // no converted column: untouched
  TSqlServerIndex ix = index("QV_NAME", "IX_NAME_CONTROL2", 2, {"NA_CONTROL"});
  catalog.Indexes = {pk, other, ix};
  TSqlServerForeignKey fk;
  fk.Schema = fk.RefSchema = "dbo";
  fk.Table = "QV_PHONE";
  fk.Name = "FK_PHONE_NAME";
  fk.RefTable = "QV_NAME";
  fk.Columns = {"PH_NA_CONTROL"};
  fk.RefColumns = {"NA_CONTROL"};
  // Given in capitals and expected in lower case, as "on delete cascade".
  fk.OnDelete = "CASCADE";
  catalog.ForeignKeys = {fk};
  // The view adds nothing to the statement list; it appears only in the batch, as a refresh.
  catalog.Views = {"[dbo].[QV_CONTACT]"};

  // Indexes are dropped in the reverse of the catalog's order and rebuilt in that order:
  // IX_NAME_CONTROL2 goes before the clustered primary key and returns after it. QV_NAME has its
  // indexes back before QV_PHONE is altered, and the foreign key comes last because it needs both
  // columns in their new type and the primary key it refers to.
  const QStringList expected{
      "alter table [dbo].[QV_PHONE] drop constraint [FK_PHONE_NAME]",
      "drop index [IX_NAME_CONTROL2] on [dbo].[QV_NAME]",
      "alter table [dbo].[QV_NAME] drop constraint [PK_QV_NAME]",
      "alter table [dbo].[QV_NAME] alter column [NA_CONTROL] nchar(38) collate SQL_Latin1_General_CP1_CI_AS not null",
      TdmConvertQueries::CreateIndexStatement(pk),
      TdmConvertQueries::CreateIndexStatement(ix),
      "alter table [dbo].[QV_PHONE] alter column [PH_NA_CONTROL] nchar(38) collate SQL_Latin1_General_CP1_CI_AS",
      "alter table [dbo].[QV_PHONE] with check add constraint [FK_PHONE_NAME] foreign key ([PH_NA_CONTROL]) "
      "references [dbo].[QV_NAME] ([NA_CONTROL]) on delete cascade",
  };
  EXPECT_EQ(TdmConvertQueries::aqConvertDB_Statements(catalog), expected);

  TSqlServerPasswordUpdate passwords;
  passwords.Present = true;
  // The apostrophe is there to prove the escaping: it must arrive as N'new''mdp'.
  passwords.MDP = "new'mdp";
  passwords.LDAPPassword = "newldap";
  const QString batch = TdmConvertQueries::aqConvertDB_SQLServer(catalog, passwords);
  // One transaction that gives up as a whole on the first error.
  EXPECT_TRUE(batch.startsWith("set xact_abort on;\r\nbegin transaction;\r\n"));
  EXPECT_TRUE(batch.endsWith("commit transaction;"));
  // The statement is handed over as a string literal to sp_executesql, so it is compiled when its
  // turn comes and not with the batch as a whole.
  EXPECT_TRUE(batch.contains("exec sp_executesql N'alter table [dbo].[QV_PHONE] drop constraint [FK_PHONE_NAME]';"));
  EXPECT_TRUE(batch.contains("exec sp_refreshview N'[dbo].[QV_CONTACT]';"));
  // The passwords and the stamp are written inside it, only while unstamped.
  const int guard = batch.indexOf("where isnull(UT_MINVER_MAJOR, 0) < 9.00000000000000E+0000 or "
                                  "(isnull(UT_MINVER_MAJOR, 0) = 9.00000000000000E+0000 and isnull(UT_MINVER_MINOR, 0) < "
                                  "2.00000000000000E+0000))");
  // The refresh was just found, so its position is 0 or more, and a guard beyond it must have been
  // found too. A null stamp counts as 0: 8.5 passes the guard, 9 with minor 1 passes, 9 with minor
  // 2 does not.
  ASSERT_GT(guard, batch.indexOf("sp_refreshview"));
  EXPECT_GT(batch.indexOf("update [dbo].[QV_UTIL] set UT_MDP = N'new''mdp';"), guard);
  EXPECT_GT(batch.indexOf("OP_VALUE = N'newldap' where OP_CODE = 11005;"), guard);
  EXPECT_LT(batch.indexOf("set UT_MINVER_MAJOR = 9.00000000000000E+0000, UT_MINVER_MINOR = 2.00000000000000E+0000;"),
            batch.indexOf("commit transaction;"));

  // With the same catalog but no passwords, the batch must not mention the password column at all.
  passwords.Present = false;
  EXPECT_FALSE(TdmConvertQueries::aqConvertDB_SQLServer(catalog, passwords).contains("UT_MDP"));
}
