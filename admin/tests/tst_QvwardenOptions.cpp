/*
 * Checks the loading, changing and saving of the program's options and of the summary sections.
 * The fixture empties both tables before it loads, so each test starts from the built-in defaults.
 * Tests change values through the options object, save, and compare either the rows or what a
 * further load gives back. Lists take several rows under one code, and the directory account
 * follows rules of its own.
 */
#include "QvwardenOptions.h"

#include "AdminTestSupport.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVEncrypt.h"

#include <gtest/gtest.h>

namespace {

class QvwardenOptions : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    // The tables must be emptied before LoadOptions(), or stored values would hide the defaults
    // the tests expect.
    QVTestExec(NewCon(), {QStringLiteral("delete from QV_OPTIONS"), QStringLiteral("delete from QV_CSA")});
    // The data filler has to be set first, as loading needs the database behind it.
    Options.SetDataFiller(Module->DataFiller());
    Options.LoadOptions();
  }
  QStringList column(const QString &aSQL)
  {
    QStringList values;
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    for (a->DataSet()->First(); a->ExecSuccess && !a->DataSet()->Eof(); a->DataSet()->Next())
      values << a->DataSet()->Field(0).AsString();
    return values;
  }
  // A single value gives one entry and a list one entry per row. OP_KEY gives the order of the
  // list.
  QStringList rowsOf(int aCode)
  {
    return column(QStringLiteral("select OP_VALUE from QV_OPTIONS where OP_CODE = %1 order by OP_KEY").arg(aCode));
  }
  TQvwardenOptions Options;
};

TEST_P(QvwardenOptions, DefaultsAreShownAndSavedAsRows)
{
  // The same cases are checked twice, as defaults in memory and as rows after the save. An empty
  // default such as 6301 must still give one row with empty text, which is different from having
  // no row.
  struct Case
  {
    int Code;
    const char *Value;
  } cases[] = {{2001, "Person"},   {2403, "Groups and Filters"}, {2406, "TRUE"},  {3004, "GroupWise"},
               {3005, "Appointments"}, {11002, "389"},           {6301, ""},      {13001, ""}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(Options.Value(c.Code), QString::fromLatin1(c.Value));
  }
  EXPECT_EQ(Options.List(6100), (QStringList{"Office", "Cell", "Fax", "Home"}));
  EXPECT_EQ(Options.List(6200), (QStringList{"Office", "Mailing", "Previous", "Home"}));
  // This count changes whenever an option is added to the table or taken from it.
  EXPECT_EQ(QvwardenOptionTable().size(), 56);

  ASSERT_TRUE(Options.SaveOptions()) << Options.LastError().toStdString();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Code);
    EXPECT_EQ(rowsOf(c.Code), QStringList{QString::fromLatin1(c.Value)});
  }
  EXPECT_EQ(column(QStringLiteral("select OP_NAME from QV_OPTIONS where OP_CODE = 2404")),
            QStringList{"OpportunitiesDescription"});
  EXPECT_EQ(rowsOf(6100), (QStringList{"Office", "Cell", "Fax", "Home"}));
  // The directory account was never confirmed: no row of it.
  EXPECT_EQ(rowsOf(11004), QStringList());
  EXPECT_EQ(rowsOf(11005), QStringList());
}

TEST_P(QvwardenOptions, ListsAreRewrittenInOrderAndAnEmptyListGivesTheDefaultsAgain)
{
  Options.SetList(6100, {"Office", "Mobile"});
  // These entries are in no alphabetical order, so a list that was sorted on its way through the
  // table would be noticed.
  Options.SetList(8002, {"Visit", "Letter", "Call"});
  ASSERT_TRUE(Options.SaveOptions()) << Options.LastError().toStdString();
  EXPECT_EQ(rowsOf(6100), (QStringList{"Office", "Mobile"}));
  Options.LoadOptions();
  EXPECT_EQ(Options.List(8002), (QStringList{"Visit", "Letter", "Call"}));

  // An empty list removes its rows. Since loading takes a code without rows as "use the defaults",
  // an empty list does not survive a reload.
  Options.SetList(6100, {});
  ASSERT_TRUE(Options.SaveOptions());
  EXPECT_EQ(rowsOf(6100), QStringList());
  Options.LoadOptions();
  EXPECT_EQ(Options.List(6100), (QStringList{"Office", "Cell", "Fax", "Home"}));
}

TEST_P(QvwardenOptions, AFailedSaveKeepsEveryOldRow)
{
  Options.SetList(6100, {"Office", "Mobile"});
  Options.SetValue(2001, QStringLiteral("Member"));
  ASSERT_TRUE(Options.SaveOptions());
  // The refusal is set up after the first save, which leaves old rows that the failed save must
  // bring back.
  RefuseInserts(NewCon(), GetParam(), QStringLiteral("QV_OPTIONS"), QStringLiteral("OP_VALUE"),
                QStringLiteral("'Third'"));
  Options.LoadOptions();
  // A single value is changed together with the list, to show that one failing list also holds
  // back the other options of the same save.
  Options.SetValue(2001, QStringLiteral("Customer"));
  // "Third" comes after two entries that the database accepts, so the failure happens when part of
  // the list has already gone through.
  Options.SetList(6100, {"First", "Second", "Third", "Fourth"});
  EXPECT_FALSE(Options.SaveOptions());
  // The message must name the option that failed, so that the administrator can tell which one it
  // was.
  EXPECT_TRUE(Options.LastError().contains(QStringLiteral("PhoneNumberDescription"))) << Options.LastError().toStdString();
  EXPECT_EQ(rowsOf(6100), (QStringList{"Office", "Mobile"}));
  EXPECT_EQ(rowsOf(2001), QStringList{"Member"});
}

TEST_P(QvwardenOptions, TheDirectoryAccountIsWrittenOnlyWhenConfirmedAndChanged)
{
  // The password is stored encoded, so the row is written in that form. The keys 5 and 6 are free
  // because the fixture emptied the table and nothing has been saved since.
  QVTestExec(NewCon(), {QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (5, "
                                       "'LDAPUsername', 'cn=search', 11004)"),
                        QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (6, "
                                       "'LDAPPassword', '") +
                            TQVEncryption::EncodeString(QStringLiteral("s3arch")) + QStringLiteral("', 11005)")});
  Options.LoadOptions();
  EXPECT_EQ(Options.DirectoryUsername(), QStringLiteral("cn=search"));
  EXPECT_TRUE(Options.HasDirectoryPassword());
  EXPECT_EQ(Options.Value(11005), QString()); // never handed out

  // The administrator's own login, not confirmed for everyone: kept out.
  Options.SetDirectoryAccount(QStringLiteral("cn=admin"), QStringLiteral("adminpw"), false);
  // Leaving the unconfirmed account out is not an error: the save succeeds and the stored account
  // stays.
  ASSERT_TRUE(Options.SaveOptions());
  EXPECT_EQ(rowsOf(11004), QStringList{"cn=search"});
  EXPECT_EQ(TQVEncryption::DecodeString(rowsOf(11005).value(0)), QStringLiteral("s3arch"));

  // With the confirmation, both rows take the new values, and each code must still have a single
  // row.
  Options.SetDirectoryAccount(QStringLiteral("cn=reader"), QStringLiteral("r3ad"), true);
  ASSERT_TRUE(Options.SaveOptions());
  EXPECT_EQ(rowsOf(11004), QStringList{"cn=reader"});
  EXPECT_EQ(TQVEncryption::DecodeString(rowsOf(11005).value(0)), QStringLiteral("r3ad"));
}

TEST_P(QvwardenOptions, SummarySectionsAreSavedInOrderAndRemovedOnesDeleted)
{
  EXPECT_EQ(Options.AvailableSections().size(), 7);
  ASSERT_TRUE(Options.AddSection(QStringLiteral("Phone")));
  ASSERT_TRUE(Options.AddSection(QStringLiteral("Name")));
  ASSERT_TRUE(Options.AddSection(QStringLiteral("History")));
  // Section names are compared without regard to letter case, so "phone" is a duplicate of "Phone"
  // and is refused.
  EXPECT_FALSE(Options.AddSection(QStringLiteral("phone")));
  // The height is set before the section is moved, so it has to stay with the name and not with
  // the position.
  Options.SetSectionHeight(QStringLiteral("Name"), 120);
  // Moving position 1 to 0 turns Phone, Name, History into Name, Phone, History.
  ASSERT_TRUE(Options.MoveSection(1, 0));
  ASSERT_TRUE(Options.SaveOptions());
  // The names are stored in capitals; the load further down must turn them back into the names
  // shown to the user.
  EXPECT_EQ(column(QStringLiteral("select CS_NAME from QV_CSA order by CS_ORDER")),
            (QStringList{"NAME", "PHONE", "HISTORY"}));
  EXPECT_EQ(column(QStringLiteral("select CS_HEIGHT from QV_CSA where CS_NAME = 'NAME'")), QStringList{"120"});

  Options.LoadOptions();
  EXPECT_EQ(Options.SelectedSections(), (QStringList{"Name", "Phone", "History"}));
  // Of the seven sections three are selected, which leaves these four.
  EXPECT_EQ(Options.AvailableSections(), (QStringList{"Address", "Events", "Groups", "Properties"}));
  ASSERT_TRUE(Options.RemoveSection(QStringLiteral("Phone")));
  ASSERT_TRUE(Options.SaveOptions());
  // The removed section's row must be gone, and the remaining two keep their order.
  EXPECT_EQ(column(QStringLiteral("select CS_NAME from QV_CSA order by CS_ORDER")), (QStringList{"NAME", "HISTORY"}));
}

QV_INSTANTIATE_ENGINE_TEST(QvwardenOptions);

} // namespace
