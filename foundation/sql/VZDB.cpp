/*
 * Turns an in-memory schema model into the SQL text that creates it on a chosen engine. A caller
 * fills a TDB through its lists, which own their items, then asks each table, view, constraint or
 * index for its statement; nothing is executed here. Tables and constraints find the provider by
 * going from the item to its list and on to the TDB that is the list's parent, while fields and
 * views are handed it as an argument. On SQLite the constraints become part of the create table
 * text, so they must be in the model before the table's statement is asked for.
 */
#include "VZDB.h"

#include <QStringList>

namespace {

// How a provider spells the column types of the schema model. Each string
// column is also a choice the engine made for text that has no limit, and
// for sizes the short word cannot hold.
struct TypeWords
{
  // Matched against the wanted provider by wordsOf; a row's place in the table matters only for
  // the unknown provider.
  TADOProviderType Type;
  bool HasWords;         // false: the model writes no DDL for the provider
  const char *Integer;
  const char *Real;
  const char *DateTime;
  const char *String;     // sized: word(n)
  const char *LongString; // 255 characters and more
  const char *Blob;
  const char *AutoIncrement;
  // With true, GenerateSQL leaves out the plain type: PostgreSQL's "serial" stands alone, where
  // SQL Server needs "integer identity (1,1)".
  bool AutoIncrementAlone; // the auto-increment word alone names the type
  int SizedUpTo;           // long texts keep the sized string word up to here (0: never)
  bool LongStringSized;    // the long-string word takes the size
  const char *Unbounded;   // a text field given no size
  const char *Charset;     // appended to every text type
};

// A text field without a size was written as "varchar(0)", which most
// engines refuse; it takes the engine's unbounded text type instead.
// PostgreSQL's binary type is bytea. MySQL text columns use utf8mb4 so that
// characters outside the basic plane are stored rather than refused, and
// its numbers are DOUBLE: FLOAT keeps only about seven digits. Its long
// texts are LONGTEXT: TEXT ends at 64 KB, which a long note in four-byte
// characters passes.
// SQLite: INTEGER exactly, so that an integer primary key is the row id;
// its auto-increment form is a complete column type of its own.
constexpr TypeWords kTypeWords[] = {
    {ptOracle, true, "number(9)", "real", "date", "varchar2", "clob", "blob", "DEFAULT 0", false, 4000, false,
     "clob", ""},
    {ptMSSQL, true, "integer", "float", "datetime", "varchar", "text", "image", "identity (1,1)", false, 0, false,
     "text", ""},
    {ptDb2, true, "integer", "double", "timestamp", "varchar", "varchar", "blob (2 G) NOT LOGGED COMPACT", "", false,
     0, true, "clob", ""},
    {ptSybase, true, "int", "float", "datetime", "varchar", "text", "image", "", false, 0, false, "text", ""},
    {ptPervasive, true, "integer", "double", "timestamp", "varchar", "longvarchar", "longvarbinary",
     "IDENTITY DEFAULT '0'", true, 0, false, "longvarchar", ""},
    {ptJET, true, "number", "float", "datetime", "varchar", "memo", "memo", "counter", true, 0, false, "memo", ""},
    {ptPostgreSQL, true, "int", "float", "timestamp", "varchar", "text", "bytea", "serial", true, 0, false, "text",
     ""},
    {ptUnknownProvider, false, "", "", "", "", "", "", "", false, 0, false, "", ""},
    {ptMySQL, true, "INTEGER", "DOUBLE", "DATETIME", "VARCHAR", "LONGTEXT", "BLOB", "AUTO_INCREMENT", false, 0, false,
     "LONGTEXT", "character set utf8mb4"},
    {ptACE, false, "", "", "", "", "", "", "", false, 0, false, "", ""},
    {ptSQLite, true, "INTEGER", "REAL", "DATETIME", "VARCHAR", "TEXT", "BLOB", "INTEGER PRIMARY KEY AUTOINCREMENT",
     true, 0, false, "TEXT", ""},
};

const TypeWords &wordsOf(TADOProviderType aType)
{
  for (const TypeWords &w : kTypeWords)
    if (w.Type == aType)
      return w;
  // The fallback goes by position, not by the Type column: the unknown provider's row must stay at
  // index 7, the number of its enum value, or a provider without a row would get another engine's
  // words.
  return kTypeWords[ptUnknownProvider];
}

// How a view's select follows its name.
bool viewSelectInParentheses(TADOProviderType aType)
{
  // Engines not listed, MySQL and SQLite among them, get the bare select; SQLite's grammar takes
  // no parentheses in this place.
  switch (aType) {
  case ptOracle:
  case ptMSSQL:
  case ptDb2:
  case ptSybase:
  case ptPostgreSQL:
    return true;
  default:
    return false;
  }
}

// Meant for the plain ASCII words of the table above: each byte becomes one character, so UTF-8
// text would come out garbled.
QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

} // namespace

// ---------------------------------------------------------------------------
// Base list

TVZItem *TVZList::NewItem()
{
  std::unique_ptr<TVZItem> item = CreateItem();
  if (!item)
    return nullptr;
  return append(std::move(item));
}

TVZItem *TVZList::append(std::unique_ptr<TVZItem> aItem)
{
  // The back pointer is set before the move, which leaves aItem empty. OwningModel starts from
  // this pointer, so an item that did not come through here has no model.
  aItem->SetOwnerList(this);
  fList.push_back(std::move(aItem));
  return fList.back().get();
}

void TVZList::Clear()
{
  // Destroys the items, so pointers handed out earlier by New or Items dangle afterwards. The
  // cursor goes back to the start with them.
  fList.clear();
  fInternalCount = 0;
}

TVZItem *TVZList::GetiItem(int aIndex) const
{
  // The typed lists lean on this check: First on an empty list asks for index 0 and Last for index
  // -1, and both get null.
  if (aIndex < 0 || aIndex >= Count())
    return nullptr;
  return fList[static_cast<std::size_t>(aIndex)].get();
}

TDB *OwningModel(const TVZItem *aItem)
{
  if (!aItem || !aItem->OwnerList())
    return nullptr;
  // Only one level is climbed. A table's list has the TDB as its parent, so the cast succeeds; a
  // field's list has the table as its parent, so a field gets null.
  return dynamic_cast<TDB *>(aItem->OwnerList()->Parent());
}

// ---------------------------------------------------------------------------
// Fields

TDBField *TDBFieldList::New(const QString &aFieldName, TFieldType aFieldType, bool aAllowNull, int aStringSize)
{
  TDBField *f = New();
  f->SetFieldName(aFieldName);
  f->SetFieldType(aFieldType);
  f->SetAllowNull(aAllowNull);
  // A size given for another kind, or one of 0 or less, is dropped and the field keeps 0, which
  // for a string means the unbounded text type.
  if (aFieldType == ftString && aStringSize > 0)
    f->SetStringSize(aStringSize);
  return f;
}

TDBField *TDBFieldList::NewAutoIncrement(const QString &aFieldName, TFieldType aFieldType)
{
  TDBField *f = New(aFieldName, aFieldType, false, 0);
  f->SetIsAutoIncrement(true);
  return f;
}

QString TDBField::GenerateSQL(TADOProviderType aProviderType)
{
  // Remembered even when the provider has no words and the text comes back empty.
  fProviderType = aProviderType;
  const TypeWords &w = wordsOf(aProviderType);
  if (!w.HasWords)
    return {};
  // True when the auto-increment word replaces the type. An ID column then becomes "ID serial not
  // null" on PostgreSQL, but "ID integer identity (1,1) not null" on SQL Server, apart from
  // doubled spaces.
  const bool blank = fIsAutoIncrement && w.AutoIncrementAlone;
  auto word = [blank](const char *aWord) { return blank ? QString() : L(aWord); };
  auto withCharset = [&w](const QString &aType) {
    return *w.Charset ? aType + QLatin1Char(' ') + L(w.Charset) : aType;
  };

  QString s = fFieldName + QLatin1Char(' ');
  switch (fFieldType) {
  case ftInteger:
    s += word(w.Integer);
    break;
  case ftFloat:
    s += word(w.Real);
    break;
  case ftDateTime:
    s += word(w.DateTime);
    break;
  case ftBlob:
    s += word(w.Blob);
    break;
  case ftString:
    if (blank)
      break;
    // The order of the tests decides the word. Size 254 is sized on every engine with words; size
    // 300 gives varchar2(300) on Oracle, varchar(300) on Db2, text on PostgreSQL and LONGTEXT with
    // its character set on MySQL. At 4001 Oracle too moves on, to clob. TextLimit repeats these
    // tests, so a change here must be made there as well.
    if (fStringSize <= 0)
      s += withCharset(L(w.Unbounded));
    else if (fStringSize < 255)
      s += withCharset(L(w.String) + QStringLiteral("(%1)").arg(fStringSize));
    else if (fStringSize <= w.SizedUpTo)
      s += L(w.String) + QStringLiteral("(%1)").arg(fStringSize);
    else if (w.LongStringSized)
      s += L(w.LongString) + QStringLiteral("(%1)").arg(fStringSize);
    else
      s += withCharset(L(w.LongString));
    break;
  default:
    if (fFieldType != ftUnknown && fFieldType <= 35)
      s += QStringLiteral("TYPE NOT SUPPORTED YET");
    break;
  }
  // Engines whose word is empty, such as Db2 and Sybase, get only extra spaces here and the column
  // stays a plain one.
  if (fIsAutoIncrement)
    s += QLatin1Char(' ') + L(w.AutoIncrement) + QLatin1Char(' ');
  s += fAllowNull ? QStringLiteral(" null") : QStringLiteral(" not null");
  return s;
}

int TDBField::TextLimit(TADOProviderType aProviderType) const
{
  const TypeWords &w = wordsOf(aProviderType);
  // An auto-increment field reports no limit whatever its kind, as its definition may hold no text
  // type at all.
  if (!w.HasWords || fFieldType != ftString || fStringSize <= 0 || fIsAutoIncrement)
    return 0;
  // The same choice of words as GenerateSQL.
  if (fStringSize < 255 || fStringSize <= w.SizedUpTo || w.LongStringSized)
    return fStringSize;
  // What is left is a long text type without a size: a field of 300 characters answers 300 on
  // Oracle and Db2, but 0 on PostgreSQL.
  return 0;
}

// ---------------------------------------------------------------------------
// Tables

TDBFieldList *TDBTable::FieldList()
{
  // Made at the first request, with the table as its parent. The table keeps ownership, so the
  // returned pointer lives as long as the table does.
  if (!fFieldList)
    fFieldList = std::make_unique<TDBFieldList>(this);
  return fFieldList.get();
}

QString TDBTable::GenerateSQL()
{
  // The provider is read at each call, so the text follows a later SetProviderType. A table
  // outside a model falls back to the unknown provider, for which the fields write nothing.
  TDB *model = OwningModel(this);
  const TADOProviderType provider = model ? model->ProviderType() : ptUnknownProvider;
  QStringList parts;
  QString autoIncrementField;
  TDBFieldList *fields = FieldList();
  for (int i = 0; i < fields->Count(); ++i) {
    TDBField *f = fields->Items(i);
    parts << f->GenerateSQL(provider);
    // Kept for the SQLite branch below, which has to know whether a column already declares the
    // primary key.
    if (f->IsAutoIncrement())
      autoIncrementField = f->FieldName();
  }
  // With an auto-increment ID, the column text already says PRIMARY KEY, and SQLite refuses a
  // table with two, so a primary constraint on ID is passed over. Foreign keys have an empty
  // primary key field, which never equals the column's name, and are still written.
  if (provider == ptSQLite && model) {
    TDBConstraintList *constraints = model->Constraints();
    for (int i = 0; i < constraints->Count(); ++i) {
      const TDBConstraint *c = constraints->Items(i);
      if (c->TableName().compare(fTableName, Qt::CaseInsensitive) != 0)
        continue;
      // An auto-increment column is already the table's primary key.
      if (!autoIncrementField.isEmpty() &&
          c->PrimaryKeyField().compare(autoIncrementField, Qt::CaseInsensitive) == 0)
        continue;
      // An incomplete constraint gives an empty clause; joining it in would leave a stray comma in
      // the statement.
      const QString clause = c->InlineSQL();
      if (!clause.isEmpty())
        parts << clause;
    }
  }
  return QStringLiteral("create table ") + fTableName + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
         QLatin1Char(')');
}

TDBTable *TDBTableList::TableByName(const QString &aTableName) const
{
  // Case is ignored, as in the constraint matching of TDBTable::GenerateSQL. With duplicate names
  // the first one added wins, and an unknown name gives null.
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->TableName().compare(aTableName, Qt::CaseInsensitive) == 0)
      return Items(i);
  return nullptr;
}

// ---------------------------------------------------------------------------
// Views

TDBView *TDBViewList::New(const QString &aViewName, const QString &aViewSQL)
{
  TDBView *v = New();
  v->SetViewName(aViewName);
  v->SetViewSQL(aViewSQL);
  return v;
}

QString TDBView::GenerateSQL(TADOProviderType aProviderType) const
{
  QString s = QStringLiteral("create view ") + fViewName + QLatin1Char(' ');
  if (!wordsOf(aProviderType).HasWords)
    return s;
  if (viewSelectInParentheses(aProviderType))
    return s + QStringLiteral("as (") + fViewSQL + QLatin1Char(')');
  return s + QStringLiteral("as ") + fViewSQL;
}

// ---------------------------------------------------------------------------
// Constraints

TDBConstraint *TDBConstraintList::NewPrimary(const QString &aTableName, const QString &aConstraintName,
                                             const QString &aPrimaryKeyField)
{
  // The foreign key fields stay empty. The statement texts are chosen by which fields are filled,
  // not by fConstraintType.
  TDBConstraint *c = New();
  c->fConstraintType = dbctPrimary;
  c->fTableName = aTableName;
  c->fDescription = aConstraintName;
  c->fPrimaryKeyField = aPrimaryKeyField;
  return c;
}

TDBConstraint *TDBConstraintList::NewForeign(const QString &aTableName, const QString &aConstraintName,
                                             const QString &aChildKeyField, const QString &aParentTable,
                                             const QString &aParentKeyField)
{
  // The primary key field must stay empty here: GenerateSQL and InlineSQL test it first and would
  // write a primary key instead.
  TDBConstraint *c = New();
  c->fConstraintType = dbctForeign;
  c->fTableName = aTableName;
  c->fDescription = aConstraintName;
  c->fChildKeyField = aChildKeyField;
  c->fParentTable = aParentTable;
  c->fParentKeyField = aParentKeyField;
  return c;
}

TDBConstraint *TDBConstraintList::NewAutoIncrement(const QString &aTableName, const QString &aConstraintName,
                                                   const QString &aPrimaryKeyField)
{
  // The flag changes only the alter table text; InlineSQL does not look at it.
  TDBConstraint *c = NewPrimary(aTableName, aConstraintName, aPrimaryKeyField);
  c->fAutoIncrement = true;
  return c;
}

QString TDBConstraint::GenerateSQL() const
{
  const TDB *model = OwningModel(this);
  if (model && model->ProviderType() == ptSQLite)
    return {};
  QString s = QStringLiteral("alter table ") + fTableName + QStringLiteral(" add constraint ") + fDescription;
  // For an auto-increment key ID of table T this gives "alter table T add constraint PK_T primary
  // key (ID), modify ID integer not null auto_increment", so the key and the numbering arrive in
  // one statement.
  if (!fPrimaryKeyField.isEmpty()) {
    s += QStringLiteral(" primary key (") + fPrimaryKeyField + QLatin1Char(')');
    // MySQL's way of numbering the key; the schema jobs make such
    // constraints for MySQL only.
    if (fAutoIncrement)
      s += QStringLiteral(", modify ") + fPrimaryKeyField + QStringLiteral(" integer not null auto_increment");
    return s;
  }
  // All three parts are needed; with one missing the text started above is discarded and the
  // caller gets an empty string.
  if (!fParentTable.isEmpty() && !fParentKeyField.isEmpty() && !fChildKeyField.isEmpty())
    return s + QStringLiteral(" foreign key (") + fChildKeyField + QStringLiteral(") references ") + fParentTable +
           QStringLiteral(" (") + fParentKeyField + QLatin1Char(')');
  return {};
}

QString TDBConstraint::InlineSQL() const
{
  // The same choice as in GenerateSQL, without the alter table head, so that the clause can stand
  // among the columns.
  const QString head = QStringLiteral("constraint ") + fDescription;
  if (!fPrimaryKeyField.isEmpty())
    return head + QStringLiteral(" primary key (") + fPrimaryKeyField + QLatin1Char(')');
  if (!fParentTable.isEmpty() && !fParentKeyField.isEmpty() && !fChildKeyField.isEmpty())
    return head + QStringLiteral(" foreign key (") + fChildKeyField + QStringLiteral(") references ") +
           fParentTable + QStringLiteral(" (") + fParentKeyField + QLatin1Char(')');
  return {};
}

// ---------------------------------------------------------------------------
// Indexes

TDBIndex *TDBIndexList::New(const QString &aIndexName, const QString &aIndexTable, const QString &aIndexField)
{
  TDBIndex *x = New();
  x->SetIndexName(aIndexName);
  x->SetIndexTable(aIndexTable);
  x->SetIndexField(aIndexField);
  return x;
}

QString TDBIndex::GenerateSQL() const
{
  // The field text goes between the parentheses as it is, so "A, B" makes an index over two
  // columns.
  return QStringLiteral("create index ") + fDescription + QStringLiteral(" on ") + fIndexTable + QLatin1Char('(') +
         fIndexField + QLatin1Char(')');
}

// ---------------------------------------------------------------------------
// Model

TDB::TDB(TADOProviderType aProviderType) : fProviderType(aProviderType) {}

TDB::~TDB() = default;

TDBTableList *TDB::Tables()
{
  // Each of the four lists is made at its first request with this model as parent, the link
  // OwningModel follows back. The lists keep a plain pointer to the model, which holds because
  // model objects cannot be copied.
  if (!fTableList)
    fTableList = std::make_unique<TDBTableList>(this);
  return fTableList.get();
}

TDBViewList *TDB::Views()
{
  if (!fViewList)
    fViewList = std::make_unique<TDBViewList>(this);
  return fViewList.get();
}

TDBConstraintList *TDB::Constraints()
{
  if (!fConstraintList)
    fConstraintList = std::make_unique<TDBConstraintList>(this);
  return fConstraintList.get();
}

TDBIndexList *TDB::Indexes()
{
  if (!fIndexList)
    fIndexList = std::make_unique<TDBIndexList>(this);
  return fIndexList.get();
}

QString TDB::GenerateDBScript() const
{
  return {};
}

QString TDB::GenerateDBScript(const QString &aFilename) const
{
  Q_UNUSED(aFilename);
  return {};
}
