/*
 * Checks how collaboration settings and stored option rows turn into program choices. The first
 * test needs no database: it feeds literal text to the parsing functions and tries a login with
 * collaboration off. The fixture gives the label test a QV_OPTIONS table on an engine connection
 * and clears the shared records around it. That test inserts rows, loads them through the option
 * manager, then reads labels from the shared records and tab settings from a returned value.
 */
#include "QVMainState.h"

#include "QVDBDataFiller.h"
#include "QVOptionManager.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

TEST(QVMainState, CollaborationChoicesFromOptionsAndArguments)
{
  EXPECT_EQ(QVCollaborationModeFromOption(QStringLiteral("GroupWise")), cmGW);
  EXPECT_EQ(QVCollaborationModeFromOption(QStringLiteral("Outlook")), cmOL);
  // The match is exact and case-sensitive: "outlook" gives cmNone although "Outlook" gives cmOL.
  for (const char *other : {"", "None", "outlook", "groupwise", "Lotus"})
    EXPECT_EQ(QVCollaborationModeFromOption(QString::fromLatin1(other)), cmNone) << other;

  EXPECT_TRUE(QVNoCollaborationArgument({QStringLiteral("qv"), QStringLiteral("nocollaboration")}));
  EXPECT_TRUE(QVNoCollaborationArgument({QStringLiteral("qv"), QStringLiteral("NOCOLLABORATION"), QStringLiteral("x")}));
  EXPECT_FALSE(QVNoCollaborationArgument({QStringLiteral("qv")}));
  // Only the argument right after the program name counts, in either case; here the word comes
  // second and is ignored.
  EXPECT_FALSE(QVNoCollaborationArgument({QStringLiteral("qv"), QStringLiteral("x"), QStringLiteral("NOCOLLABORATION")}));

  // An empty folder means the version is not recognised. The "140" entry guards against prefix
  // matching, which would take it for 14 and answer Office14.
  const std::pair<const char *, const char *> versions[] = {
      {"Outlook.Application.14", "Office14"}, {"Outlook.Application.12", "Office12"},
      {"Outlook.Application.11", "Office11"}, {"Outlook.Application.10", "Office10"},
      {"Outlook.Application.15", ""},         {"Outlook.Application.16", ""},
      {"", ""},                               {"Outlook.Application.140", ""}};
  for (const auto &[curVer, folder] : versions)
    EXPECT_EQ(QVOfficeFolderFromCurVer(QString::fromLatin1(curVer)), QString::fromLatin1(folder)) << curVer;

  QString email, name = QStringLiteral("kept");
  TQVCollaboration none(cmNone, nullptr, nullptr);
  EXPECT_FALSE(none.Login(email, name));
  EXPECT_EQ(name, QStringLiteral("kept"));
}

class QVMainStateLabels : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp returns here normally, so it must be tested before
    // the connection is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_OPTIONS")}));
    QVClearRecords();
  }
  void TearDown() override
  {
    // The records outlive the test, so labels loaded here would otherwise leak into later ones.
    QVClearRecords();
    QVEngineTest::TearDown();
  }
};

TEST_P(QVMainStateLabels, StoredWordsReplaceTheBuiltInOnes)
{
  // The last column is the code that selects an option and the third its value; rows named 'x'
  // still take effect.
  QVTestExec(Con(), {QStringLiteral("insert into QV_OPTIONS values (1, 'PersonDescription', 'Client', 2001)"),
                     QStringLiteral("insert into QV_OPTIONS values (2, 'x', 'TRUE', 13001)"),
                     QStringLiteral("insert into QV_OPTIONS values (3, 'x', 'Deals', 2404)"),
                     QStringLiteral("insert into QV_OPTIONS values (4, 'x', 'Leads', 2404)"),
                     QStringLiteral("insert into QV_OPTIONS values (5, 'x', 'FALSE', 2409)"),
                     QStringLiteral("insert into QV_OPTIONS values (6, 'x', 'true', 2410)")});
  TQVDBDataFiller filler(&Con());
  TQVOptionManager &options = *filler.OptionManager();
  QVLoadFieldLabels(options);
  const TQVRecords &records = QVRecords();
  EXPECT_EQ(records.DBWord(2001), QStringLiteral("Client"));
  // No row has code 2002, so the built-in word stays.
  EXPECT_EQ(records.DBWord(2002), QStringLiteral("Organization"));
  EXPECT_EQ(records.DBWord(2306), QStringLiteral("Email"));
  // With two rows of a code the one read last counts.
  EXPECT_EQ(records.DBWord(2404), QStringLiteral("Leads"));
  EXPECT_TRUE(records.ContactCaptionPrefix);

  const TQVViewTabOptions tabs = QVLoadViewTabOptions(options);
  EXPECT_EQ(tabs[vtContacts].Caption, QStringLiteral("Contacts"));
  EXPECT_EQ(tabs[vtCallLists].Caption, QStringLiteral("Call Lists"));
  EXPECT_TRUE(tabs[vtContacts].Visible);
  // Row 5 stores 'FALSE' under 2409, while Contacts, without a row, stays visible.
  EXPECT_FALSE(tabs[vtOpportunities].Visible);
  // A boolean option is true only for exactly "TRUE".
  EXPECT_FALSE(tabs[vtCallLists].Visible);
}
QV_INSTANTIATE_ENGINE_TEST(QVMainStateLabels);
