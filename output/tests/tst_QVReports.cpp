/*
 * Tests the report side of the program in two stages. The first stage works in memory: rewriting
 * and refusing SQL text, reading and writing template XML, laying out a PDF, and running scripts
 * against prompts that answer from a queue. The second stage runs on a database for each engine in
 * the test parameters: contacts are filled in, a host runs a template through statement, script
 * and layout, and the PDF is turned back into text to see what was printed. Table-driven tests
 * wrap each case in SCOPED_TRACE, so a failure tells which case it belongs to. ASSERT guards the
 * steps that later lines depend on, such as opening a run or indexing a list.
 */
#include "QVContactManager.h"
#include "QVDBManager.h"
#include "QVReportSQL.h"
#include "QVReportScript.h"
#include "QVReportTemplate.h"
#include "ReportTestFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The expected texts below spell these keys out as "IN (3,9)", so changing a key here means
// changing them too.
const QStringList kKeys{QStringLiteral("3"), QStringLiteral("9")};

// -- The key limit -------------------------------------------------------------

TEST(ReportKeyLimit, LimitsTheViewsStatementsToTheKeysAndNothingElse)
{
  // In and Out are compared character by character, so spacing and capitals in Out are part of the
  // rule.
  struct Case
  {
    const char *Name;
    TKLMode Mode;
    const char *In;
    const char *Out;
  };
  // An existing condition goes into parentheses because AND binds tighter than OR: without them
  // "CO_KEY IN (3,9) AND CO_FNAME = 'A' OR CO_FNAME = 'B'" would return B contacts with any key.
  // ORDER BY is rewritten in capitals with one space even when it came as "order  by", while the
  // rest keeps its spelling. Words inside quotes or comments do not count as keywords, and a new
  // WHERE goes before a trailing comment or semicolon. The view name must match whole, so
  // QV_CONTACTS_X is left alone.
  const Case cases[] = {
      {"neither WHERE nor ORDER BY", klContacts, "SELECT * FROM QV_CONTACT",
       "SELECT * FROM QV_CONTACT WHERE CO_KEY IN (3,9)"},
      {"ORDER BY", klContacts, "SELECT * FROM QV_CONTACT ORDER BY CO_DISPLAYNAME",
       "SELECT * FROM QV_CONTACT WHERE CO_KEY IN (3,9) ORDER BY CO_DISPLAYNAME"},
      {"order by in small letters", klContacts, "select * from qv_contact order  by co_displayname",
       "select * from qv_contact WHERE CO_KEY IN (3,9) ORDER BY co_displayname"},
      {"a WHERE with OR keeps the limit on both sides", klContacts,
       "SELECT * FROM QV_CONTACT WHERE CO_FNAME = 'A' OR CO_FNAME = 'B' ORDER BY CO_KEY",
       "SELECT * FROM QV_CONTACT WHERE CO_KEY IN (3,9) AND (CO_FNAME = 'A' OR CO_FNAME = 'B') ORDER BY CO_KEY"},
      {"a sub-select gets it at every WHERE", klContacts,
       "SELECT * FROM QV_CONTACT WHERE CO_KEY IN (SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 2)",
       "SELECT * FROM QV_CONTACT WHERE CO_KEY IN (3,9) AND (CO_KEY IN (SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE "
       "CO_KEY IN (3,9) AND (VZ_GR_KEY = 2)))"},
      {"'where' in a quoted text", klContacts, "SELECT 'where order by' AS W FROM QV_CONTACT",
       "SELECT 'where order by' AS W FROM QV_CONTACT WHERE CO_KEY IN (3,9)"},
      {"a quoted name that reads like a keyword", klContacts, "SELECT \"WHERE\" FROM QV_CONTACT -- where\n",
       "SELECT \"WHERE\" FROM QV_CONTACT WHERE CO_KEY IN (3,9) -- where\n"},
      {"a trailing semicolon", klContacts, "SELECT * FROM QV_CONTACT;",
       "SELECT * FROM QV_CONTACT WHERE CO_KEY IN (3,9);"},
      {"another table in contact mode", klContacts, "SELECT * FROM QV_CONTACTS_X", "SELECT * FROM QV_CONTACTS_X"},
      {"opportunity history in opportunity mode", klOpps, "SELECT * FROM QV_OPPORTUNITY_HISTORY",
       "SELECT * FROM QV_OPPORTUNITY_HISTORY"},
      {"the opportunity view", klOpps, "SELECT * FROM QV_OPPORTUNITIES WHERE OO_STATUS = 1",
       "SELECT * FROM QV_OPPORTUNITIES WHERE OO_KEY IN (3,9) AND (OO_STATUS = 1)"},
      {"no keys mode", klNone, "SELECT * FROM QV_CONTACT", "SELECT * FROM QV_CONTACT"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(TQVReportSQL::ApplyKeyLimit(QString::fromUtf8(c.In), kKeys, c.Mode).toStdString(), std::string(c.Out));
  }
}

TEST(ReportKeyLimit, KeysAreWholeNumbers)
{
  struct Case
  {
    const char *Keys;
    bool Ok;
    const char *Parsed;
  };
  // Blanks around a key are dropped and a sign is accepted, but one bad part refuses the whole
  // list: "3,9;DROP" does not yield 3. Hexadecimal, fractions and an empty list are refused as
  // well.
  const Case cases[] = {{"3,9", true, "3,9"},       {" 3 , 9 ", true, "3,9"},   {"3) or (1=1", false, ""},
                        {"3,9;DROP", false, ""},    {"3.5", false, ""},         {"", false, ""},
                        {"0x10", false, ""},        {"-1", true, "-1"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Keys);
    QStringList parsed;
    QString error;
    EXPECT_EQ(TQVReportSQL::ParseKeyList(QString::fromUtf8(c.Keys), parsed, error), c.Ok);
    // A refused list must leave no keys behind, even if its first parts were valid numbers.
    EXPECT_EQ(parsed.join(QLatin1Char(',')), QString::fromUtf8(c.Parsed));
    // The error text is filled exactly when the list is refused.
    EXPECT_EQ(error.isEmpty(), c.Ok);
  }
}

// -- What a report and a script may run ---------------------------------------------

TEST(ReportSQLGuard, ReportStatementsOnlyRead)
{
  struct Case
  {
    const char *SQL;
    bool Allowed;
  };
  // Text in single quotes is harmless, so a quoted DELETE passes, but a name in double quotes
  // still names its table. A closing semicolon is fine, a second statement is not. In the E'' case
  // the backslash escapes the quote after it, so the next quote ends the string and the DELETE is
  // live SQL; read as an ordinary string, the DELETE would look like quoted text. SELECT INTO is
  // refused because it creates a table.
  const Case cases[] = {
      {"SELECT * FROM QV_CONTACT", true},
      {"select co_key from qv_contact;", true},
      {"SELECT 'DELETE FROM QV_UTIL' AS T FROM QV_CONTACT", true},
      {"SELECT * FROM QV_PROPERTY_1", true},
      {"SELECT * FROM QV_PROPERTY_2", false},
      {"SELECT * FROM \"QV_OPP_PROPERTY_2\"", false},
      {"SELECT UT_MDP FROM QV_UTIL", false},
      {"SELECT * FROM qv_security", false},
      {"SELECT * FROM \"QV_LDAP\"", false},
      {"SELECT * FROM QV_CONTACT; DELETE FROM QV_NAME", false},
      {"UPDATE QV_NAME SET NA_FNAME = 'x'", false},
      {"  /* x */ DELETE FROM QV_NAME", false},
      {"SELECT * INTO T2 FROM QV_NAME", false},
      {"SELECT * FROM QV_CONTACT WHERE CO_FNAME = 'unclosed", false},
      {"SELECT x[(SELECT 1 FROM QV_UTIL)] FROM T", false},
      {"SELECT E'\\'' ; DELETE FROM QV_NAME; --'", false},
      {"SELECT $$ text $$ FROM QV_CONTACT", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    // The function returns the reason for refusing, so an empty text means allowed. The list {1}
    // is what lets QV_PROPERTY_1 through while QV_PROPERTY_2 is refused.
    EXPECT_EQ(TQVReportSQL::RefusalOfReportSQL(QString::fromUtf8(c.SQL), {1}).isEmpty(), c.Allowed);
  }
}

TEST(ReportSQLGuard, ScriptCommandsRefuseDeletesDropsAndTheProtectedTables)
{
  struct Case
  {
    const char *SQL;
    bool Allowed;
  };
  // Commands may change data, unlike report statements, so a plain UPDATE passes. What counts is
  // the statement after leading blanks and comments, in any case, and each statement of a series:
  // the DELETE after "UPDATE T SET A = 1;" refuses the whole text. In 'delete; drop' neither the
  // words nor the semicolon count, since they are quoted.
  const Case cases[] = {
      {"DELETE FROM T", false},
      {" delete from T", false},
      {"/*x*/DELETE FROM T", false},
      {"-- note\nDelete From T", false},
      {"DROP TABLE T", false},
      {"truncate table T", false},
      {"ALTER TABLE T ADD X INT", false},
      {"GRANT ALL ON T TO PUBLIC", false},
      {"REVOKE ALL ON T FROM PUBLIC", false},
      {"UPDATE QV_UTIL SET UT_MDP = ''", false},
      {"UPDATE \"QV_SECURITY\" SET SE_RIGHTS = 255", false},
      {"UPDATE T SET A = 1; DELETE FROM T", false},
      {"UPDATE T SET A = 1;", true},
      {"UPDATE T SET A = 'delete; drop'", true},
      {"UPDATE T SET A = 2 WHERE B = 1", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    EXPECT_EQ(TQVReportSQL::RefusalOfCommand(QString::fromUtf8(c.SQL)).isEmpty(), c.Allowed);
  }
  // A DELETE gets its own message, also when it starts with a blank and is in small letters.
  EXPECT_EQ(TQVReportSQL::RefusalOfCommand(QStringLiteral(" delete from T")), TQVReportSQL::DeleteRefusedText());
}

TEST(ReportSQLGuard, RowSecurityWrapsEveryReadOfTheContactAndOpportunityViews)
{
  // The callback is handed the column that holds the contact key, which is CO_KEY for the contact
  // view but OO_NA_KEY for the opportunity view, so opportunities are judged by their contact.
  auto cond = [](const QString &aKeyColumn) { return aKeyColumn + QStringLiteral(" IN (1)"); };
  // The wrapped view takes its old name as alias; otherwise QV_CONTACT.CO_KEY in the select list
  // would no longer resolve.
  EXPECT_EQ(TQVReportSQL::ApplyRowSecurity(QStringLiteral("SELECT QV_CONTACT.CO_KEY FROM QV_CONTACT"), cond),
            QStringLiteral("SELECT QV_CONTACT.CO_KEY FROM (SELECT * FROM QV_CONTACT WHERE CO_KEY IN (1)) QV_CONTACT"));
  // An alias that is already there is kept, with or without AS, so the ON clause still works
  // unchanged.
  EXPECT_EQ(TQVReportSQL::ApplyRowSecurity(
                QStringLiteral("SELECT * FROM QV_CONTACT C JOIN QV_OPPORTUNITIES AS O ON O.OO_NA_KEY = C.CO_KEY"), cond),
            QStringLiteral("SELECT * FROM (SELECT * FROM QV_CONTACT WHERE CO_KEY IN (1)) C JOIN (SELECT * FROM "
                           "QV_OPPORTUNITIES WHERE OO_NA_KEY IN (1)) AS O ON O.OO_NA_KEY = C.CO_KEY"));
  EXPECT_EQ(TQVReportSQL::ApplyRowSecurity(QStringLiteral("SELECT 'QV_CONTACT' FROM T"), cond),
            QStringLiteral("SELECT 'QV_CONTACT' FROM T"));
}

// -- Templates ----------------------------------------------------------------------

TEST(ReportTemplate, ReadsBackWhatItWroteAndNamesTheLineOfBadXml)
{
  // The statement holds &, < and > so that the round trip fails if the XML is not escaped.
  TQVReportTemplate t = QVTestContactList(QStringLiteral("SELECT * FROM QV_CONTACT WHERE CO_FNAME <> 'a&b<c>'"));
  // Both kinds of quotes, && and letters outside ASCII have to survive as well.
  t.Script = QStringLiteral("if (1 < 2 && true) Report.SetVariable('x', \"é€\");");
  t.Landscape = true;
  t.MarginLeft = 12.5;
  TQVReportTemplate back;
  QString error;
  ASSERT_TRUE(TQVReportTemplate::FromXml(t.ToXml(), back, error)) << error.toStdString();
  EXPECT_EQ(back.ToXml().toStdString(), t.ToXml().toStdString());
  // Comparing the XML alone would miss a field that ToXml leaves out, because both texts would
  // lack it.
  EXPECT_EQ(back, t);

  // The elements are never closed, so the text is not well-formed and the message must point to a
  // line.
  EXPECT_FALSE(TQVReportTemplate::FromXml(QStringLiteral("<QuorvaneReport>\n<Band kind=\"detail\">\n<Element>\n"),
                                          back, error));
  EXPECT_TRUE(error.contains(QStringLiteral("line "))) << error.toStdString();
  EXPECT_FALSE(TQVReportTemplate::FromXml(QStringLiteral("<QuorvaneReport>\n\n<Band kind=\"nothing\"/>"), back, error));
  EXPECT_TRUE(error.contains(QStringLiteral("line 3"))) << error.toStdString();
  // A template in the earlier engine's text format gets its own message instead of an XML syntax
  // error.
  EXPECT_FALSE(TQVReportTemplate::FromXml(QStringLiteral("object ppReport: TppReport\r\n  Caption = 'x'\r\nend"), back,
                                          error));
  EXPECT_EQ(error, TQVReportTemplate::OldPlatformText());
}

TEST(ReportTemplate, DictionaryChoiceBecomesOneSelect)
{
  TQVReportQuery q;
  q.Tables << QStringLiteral("QV_CONTACT") << QStringLiteral("QV_PRIMARY_PHONE");
  q.Fields << TQVReportQueryField{QStringLiteral("QV_CONTACT"), QStringLiteral("CO_DISPLAYNAME"), {}}
           << TQVReportQueryField{QStringLiteral("QV_PRIMARY_PHONE"), QStringLiteral("PH_PHONE"), {}};
  // The joined table must appear only in the JOIN and not again in the FROM list, although Tables
  // names both. dajtLeftOuter becomes LEFT JOIN, and the operator goes between the two qualified
  // columns.
  q.Joins << TQVReportQueryJoin{QStringLiteral("QV_CONTACT"), QStringLiteral("QV_PRIMARY_PHONE"),
                                QStringLiteral("dajtLeftOuter"), QStringLiteral("CO_KEY"), QStringLiteral("="),
                                QStringLiteral("NA_KEY")};
  q.Sort << QStringLiteral("QV_CONTACT.CO_DISPLAYNAME");
  EXPECT_EQ(q.Statement(), QStringLiteral("SELECT QV_CONTACT.CO_DISPLAYNAME, QV_PRIMARY_PHONE.PH_PHONE FROM QV_CONTACT "
                                          "LEFT JOIN QV_PRIMARY_PHONE ON QV_CONTACT.CO_KEY = QV_PRIMARY_PHONE.NA_KEY "
                                          "ORDER BY QV_CONTACT.CO_DISPLAYNAME"));
}

TEST(ReportLayout, AnUnwritablePdfTargetGivesAMessageAndNoFile)
{
  TQVReportTemplate t = QVTestContactList({});
  // Built with no rows, which has to succeed: the same layout later prints its page with the
  // no-data text.
  TQVReportLayout layout(t, {});
  TQVReportData data;
  ASSERT_TRUE(layout.Build(data));
  QTemporaryDir dir;
  // The temporary directory exists but "missing/folder" in it does not, so the file cannot be
  // opened.
  const QString target = dir.filePath(QStringLiteral("missing/folder/out.pdf"));
  QString error;
  EXPECT_FALSE(layout.WritePdf(target, error));
  EXPECT_TRUE(error.contains(target)) << error.toStdString();
  EXPECT_FALSE(QFile::exists(target));
  // A report without rows still prints its page, saying so.
  const QString empty = dir.filePath(QStringLiteral("empty.pdf"));
  // The same layout object writes again, so a failed write must leave it usable.
  ASSERT_TRUE(layout.WritePdf(empty, error)) << error.toStdString();
  EXPECT_TRUE(QVTestPdfText(empty).contains(TQVReportLayout::NoDataText()));
}

// -- Scripts ------------------------------------------------------------------------

// Answers queued in order; an empty queue answers Cancel.
class TQueuedPrompts : public IQVReportPrompts
{
public:
  struct Answer
  {
    // False stands for Cancel; Value is then ignored.
    bool Ok;
    QString Value;
  };
  QList<Answer> Answers;
  // Message boxes have their own queue of button results, separate from the value prompts.
  QList<int> MessageAnswers;
  // What the script passed to each prompt, joined with '|', so that a test can compare a whole
  // call with one text.
  QStringList Seen;
  QList<QList<int>> SeenButtons;
  QList<TQVMsgDlgType> SeenTypes;

  // On Cancel, aValue is left as it came in, which is the default the script gave. With the answer
  // {false, "99999"} a preset of "12345" stays "12345".
  bool take(QString &aValue)
  {
    if (Answers.isEmpty())
      return false;
    const Answer a = Answers.takeFirst();
    if (a.Ok)
      aValue = a.Value;
    return a.Ok;
  }
  bool GetMaskEditData(const QString &aCaption, const QString &, const QString &aMask, QString &aValue) override
  {
    // Noted before take() runs, because take() overwrites the preset with the answer.
    Seen << aCaption + QLatin1Char('|') + aMask + QLatin1Char('|') + aValue;
    return take(aValue);
  }
  bool GetDate(const QString &aCaption, const QString &, QDate &aValue) override
  {
    Seen << aCaption + QLatin1Char('|') + aValue.toString(Qt::ISODate);
    // The answer goes through a separate text, so on Cancel the preset date stays untouched.
    QString v;
    const bool ok = take(v);
    if (ok)
      aValue = QDate::fromString(v, Qt::ISODate);
    return ok;
  }
  bool GetDropDown(const QString &aCaption, const QString &, const QStringList &aItems, bool aListStyle,
                   QString &aValue) override
  {
    // Items are joined with ';' so that an item containing a comma can be told from two items.
    Seen << aCaption + QLatin1Char('|') + aItems.join(QLatin1Char(';')) + QLatin1Char('|') +
                (aListStyle ? QStringLiteral("list") : QStringLiteral("free")) + QLatin1Char('|') + aValue;
    return take(aValue);
  }
  int MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons) override
  {
    Seen << aText;
    SeenTypes << aType;
    SeenButtons << aButtons;
    return MessageAnswers.isEmpty() ? mrCancel : MessageAnswers.takeFirst();
  }
};

// Runs a script on a host of its own and returns its variable r, the way these tests get a value
// out. Passing aError means that the script is expected to fail: a script that then succeeds fails
// the test, just as an error does without aError.
QString runScript(const QString &aScript, TQueuedPrompts &aPrompts, QString *aError = nullptr, int aLimitMs = 10000)
{
  TQVReportScriptHost host;
  host.Prompts = &aPrompts;
  TQVReportScript script(host, QStringLiteral("T"));
  script.SetTimeLimitMs(aLimitMs);
  QString error;
  const bool ok = script.Run(aScript, error);
  if (aError)
    *aError = error;
  // Holds both expectations at once: success without aError, failure with it.
  EXPECT_EQ(ok, aError == nullptr) << error.toStdString();
  return script.Variables().value(QStringLiteral("r"));
}

TEST(ReportScript, PromptsGiveTheAnswerOnOkAndTheDefaultOnCancel)
{
  struct Case
  {
    const char *Script;
    QList<TQueuedPrompts::Answer> Answers;
    const char *Result;
    const char *Seen;
  };
  // JavaScript counts months from 0, so new Date(2026, 0, 31) must reach the prompt as 2026-01-31,
  // and the answer 2025-07-04 comes back with getMonth() 6, printed as 7. A slip between local
  // time and UTC would show here as a neighbouring day. In the drop-down list, quotes keep "South,
  // far" together as one item. The default 'West' is not among the items, yet it is shown and is
  // returned on Cancel.
  const Case cases[] = {
      {"Report.SetVariable('r', GetMaskEditData('Zip', 'Enter', '00000', '12345'))", {{true, "99999"}}, "99999",
       "Zip|00000|12345"},
      {"Report.SetVariable('r', GetMaskEditData('Zip', 'Enter', '00000', '12345'))", {{false, "99999"}}, "12345",
       "Zip|00000|12345"},
      {"var d = GetDate('From', 'Since', new Date(2026, 0, 31));"
       "Report.SetVariable('r', d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate())",
       {{true, "2025-07-04"}}, "2025-7-4", "From|2026-01-31"},
      {"var d = GetDate('From', 'Since', new Date(2026, 0, 31));"
       "Report.SetVariable('r', d.getFullYear() + '-' + (d.getMonth() + 1) + '-' + d.getDate())",
       {{false, ""}}, "2026-1-31", "From|2026-01-31"},
      {"Report.SetVariable('r', GetDropDown('Region', 'Pick', 'North,\"South, far\",East', 'West', true))",
       {{true, "East"}}, "East", "Region|North;South, far;East|list|West"},
      {"Report.SetVariable('r', GetDropDown('Region', 'Pick', 'North,South', 'West', false))", {{false, "x"}}, "West",
       "Region|North;South|free|West"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Script);
    TQueuedPrompts prompts;
    prompts.Answers = c.Answers;
    EXPECT_EQ(runScript(QString::fromUtf8(c.Script), prompts), QString::fromUtf8(c.Result));
    // Comparing the whole list also checks that the script opened exactly one prompt.
    EXPECT_EQ(prompts.Seen, QStringList{QString::fromUtf8(c.Seen)});
  }
}

TEST(ReportScript, MessageDlgKindsAndButtonsAndItsAnswer)
{
  struct Case
  {
    int Type;
    const char *Buttons;
    TQVMsgDlgType Kind;
    QList<int> Shown;
  };
  // The script passes numbers: the type picks the kind of box, and the comma-separated list picks
  // the buttons, shown in the order given. For example "4,5,6" shows Abort, Retry and Ignore. An
  // empty list still shows OK, so the box can be closed.
  const Case cases[] = {
      {0, "0,1", TQVMsgDlgType::mtWarning, {mrYes, mrNo}},
      {1, "2", TQVMsgDlgType::mtError, {mrOk}},
      {2, "2,3", TQVMsgDlgType::mtInformation, {mrOk, mrCancel}},
      {3, "4,5,6", TQVMsgDlgType::mtConfirmation, {mrAbort, mrRetry, mrIgnore}},
      {4, "7,8,9,11", TQVMsgDlgType::mtCustom, {mrAll, mrNoToAll, mrYesToAll, mrClose}},
      {2, "", TQVMsgDlgType::mtInformation, {mrOk}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Buttons);
    TQueuedPrompts prompts;
    // The queue answers No whichever buttons are shown; the script must receive the number of that
    // result, 7.
    prompts.MessageAnswers << mrNo;
    EXPECT_EQ(runScript(QStringLiteral("Report.SetVariable('r', MessageDlg('Go?', %1, '%2'))")
                            .arg(c.Type)
                            .arg(QString::fromUtf8(c.Buttons)),
                        prompts),
              QStringLiteral("7"));
    // Must hold before the [0] accesses below, which would otherwise read from an empty list.
    ASSERT_EQ(prompts.SeenTypes.size(), 1);
    EXPECT_EQ(prompts.SeenTypes[0], c.Kind);
    EXPECT_EQ(prompts.SeenButtons[0], c.Shown);
  }
}

TEST(ReportScript, AnEndlessLoopIsStoppedButTimeInAPromptIsNotCounted)
{
  TQueuedPrompts prompts;
  QString error;
  // The limit of 300 ms is what ends this loop; the error pointer tells runScript that a failure
  // is expected.
  runScript(QStringLiteral("while (true) {}"), prompts, &error, 300);
  EXPECT_TRUE(error.contains(QStringLiteral("stopped"))) << error.toStdString();

  // A slow answer does not count against the script.
  class TSlow : public TQueuedPrompts
  {
  public:
    int MessageDlg(const QString &, TQVMsgDlgType, const QList<int> &) override
    {
      // Longer than the 300 ms limit given below, so the script would be stopped if waiting for
      // the user counted.
      QThread::msleep(500);
      return mrOk;
    }
  } slow;
  // No error pointer, so the script has to finish normally; "1" is mrOk as the script sees it.
  EXPECT_EQ(runScript(QStringLiteral("Report.SetVariable('r', MessageDlg('x', 2, '2'))"), slow, nullptr, 300),
            QStringLiteral("1"));
}

TEST(ReportScript, SeesNothingOfTheProgram)
{
  TQueuedPrompts prompts;
  // typeof gives "undefined" for an unknown name instead of throwing, so all five can be asked in
  // one line. DoCmd is asked last to show that the report functions themselves are there.
  EXPECT_EQ(runScript(QStringLiteral("Report.SetVariable('r', [typeof Qt, typeof console, typeof api, typeof "
                                     "require, typeof DoCmd].join())"),
                      prompts),
            QStringLiteral("undefined,undefined,undefined,undefined,function"));
}

// -- On every engine ----------------------------------------------------------------

using ReportEngineTest = ReportOnEngine;

// A statement that takes the place of this one has to return the same column names, because the
// template's fields refer to them.
const char *const kListSQL = "SELECT CO_KEY, CO_DISPLAYNAME, CO_FNAME, SUBSTR(CO_DISPLAYNAME, 1, 1) AS "
                             "NAME_INITIAL FROM QV_CONTACT ORDER BY CO_DISPLAYNAME";

TEST_P(ReportEngineTest, KeysThreeAndNineGiveJustThoseContacts)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 20));
  QString error;
  // Given in reverse order; the key list belongs to the host and limits the reports it runs
  // afterwards. The statement itself has no WHERE, so only this list brings 20 contacts down to 2.
  ASSERT_TRUE(Host().SetKeyList(QStringLiteral("9,3"), klContacts, error));
  auto run = Host().RunReport(QVTestContactList(QString::fromUtf8(kListSQL)), nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  const QString pdf = Path(QStringLiteral("two.pdf"));
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
  const QString text = QVTestPdfText(pdf);
  // The contacts with keys 3 and 9 among those the helper fills in.
  EXPECT_TRUE(text.contains(QStringLiteral("Carter, Cleo"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Ives, Iris")));
  EXPECT_FALSE(text.contains(QStringLiteral("Last1,")));
  // The gap between label and number depends on the layout, so any amount of white space is
  // accepted.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Contacts:\\s+2"))));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1")));

  EXPECT_FALSE(Host().SetKeyList(QStringLiteral("3) or (1=1"), klContacts, error));
}

TEST_P(ReportEngineTest, TenThousandRowsPrintEveryPageWithItsNumber)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 10000));
  QString error;
  auto run = Host().RunReport(QVTestContactList(QString::fromUtf8(kListSQL)), nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  const int pages = run->Layout->PageCount();
  // Only a lower bound, to make sure the report is long; the exact count is checked against the
  // PDF below.
  EXPECT_GT(pages, 150);
  const QString pdf = Path(QStringLiteral("all.pdf"));
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
  const QString text = QVTestPdfText(pdf);
  // The extracted text has one form feed per page, so this compares the pages written with the
  // pages laid out.
  EXPECT_EQ(text.count(QLatin1Char('\f')), pages);
  // arg() replaces both %1 at once, giving the last page's "Page N of N". The next check shows
  // that the total is already known on page 1.
  EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of %1").arg(pages)));
  EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of %1").arg(pages)));
  // The thousands separator depends on the locale, so a point, a comma or none is accepted.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Contacts:\\s+10[.,]?000"))));
}

TEST_P(ReportEngineTest, ATemplateSavedAndReopenedIsEqual)
{
  QString error;
  QVTestExec(Con(), {QStringLiteral("INSERT INTO ") + ReportTableNames().Folder +
                     QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES ('Contacts', -1)")});
  QList<TfrmQVReports::TFolder> folders;
  ASSERT_TRUE(Host().Folders(folders, error)) << error.toStdString();
  ASSERT_EQ(folders.size(), 1);
  // Quotes, a semicolon and a comma in the statement would break the SQL that stores the template
  // if its text were not passed on properly.
  TQVReportTemplate t = QVTestContactList(QStringLiteral("SELECT * FROM QV_CONTACT WHERE CO_FNAME <> 'O''Brien; \"3,5\"'"));
  // An XML reader turns a raw \r\n into \n, so this line break survives only if it is written in
  // escaped form.
  t.Script = QStringLiteral("Report.SetVariable('a', 'é€ <b>');\r\n// end");
  // Returns the key of the new item, which is greater than 0 on success; the name with apostrophes
  // must be stored unchanged too.
  const int key = Host().AddItem(folders[0].Key, QStringLiteral("O'Brien's list"), t, error);
  ASSERT_GT(key, 0) << error.toStdString();
  TQVReportTemplate back;
  ASSERT_TRUE(Host().LoadTemplate(key, back, error)) << error.toStdString();
  EXPECT_EQ(back.ToXml().toStdString(), t.ToXml().toStdString());
  EXPECT_EQ(back, t);
  QList<TfrmQVReports::TItem> items;
  ASSERT_TRUE(Host().Items(folders[0].Key, items, error));
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0].Name, QStringLiteral("O'Brien's list"));

  // A template of the earlier report engine is named as such.
  QVTestExec(Con(), {QStringLiteral("UPDATE ") + ReportTableNames().Item +
                     QStringLiteral(" SET IT_TEMPLATE = 'object ppReport: TppReport' WHERE IT_ITEMID = %1").arg(key)});
  // The item is the same one that loaded a moment ago; only its stored text has changed.
  EXPECT_FALSE(Host().LoadTemplate(key, back, error));
  EXPECT_EQ(error, TQVReportTemplate::OldPlatformText());
}

TEST_P(ReportEngineTest, RefusedStatementsChangeNothing)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_UTIL (UT_KEY, UT_NAME, UT_TIMESTAMP) VALUES (1, 'db', ") +
                         SQLCurrentTimestamp(Provider()) + QStringLiteral(")")});
  // Both lambdas read through the test's own connection, not through the host, so they see what is
  // really in the table.
  auto count = [this] { return Con().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME")); };
  auto name = [this] {
    auto a = Con().ExecuteSQL(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = 1"));
    a->DataSet()->First();
    return a->DataSet()->Field(0).AsString();
  };
  // In the last text the UPDATE alone would be allowed. The name must still be First1 afterwards,
  // which shows that the whole text is checked before any part of it runs.
  for (const char *sql : {"DELETE FROM QV_NAME", " delete from QV_NAME", "/*x*/DELETE FROM QV_NAME",
                          "DROP TABLE QV_NAME", "UPDATE QV_UTIL SET UT_NAME = 'x'",
                          "UPDATE QV_NAME SET NA_FNAME = 'x'; DELETE FROM QV_NAME"}) {
    SCOPED_TRACE(sql);
    EXPECT_FALSE(Host().DoCmd(QString::fromUtf8(sql)));
    EXPECT_EQ(count(), 3);
    EXPECT_EQ(name(), QStringLiteral("First1"));
  }
  // The counterpart: an allowed command does run and its change is visible on the other
  // connection.
  EXPECT_TRUE(Host().DoCmd(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'Changed' WHERE NA_KEY = 1")));
  EXPECT_EQ(name(), QStringLiteral("Changed"));

  // Report statements: QV_UTIL and changes are refused before they run,
  // and the host's connection itself refuses changes.
  TQVReportData data;
  QString error;
  EXPECT_FALSE(Host().OpenReportSQL(QStringLiteral("SELECT UT_NAME FROM QV_UTIL"), true, data, error));
  EXPECT_FALSE(Host().OpenReportSQL(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'y'"), true, data, error));
  QString err;
  // Goes straight to the connection, past the check of the statement's text, so this refusal comes
  // from the connection.
  EXPECT_FALSE(Host().DBCon()->ExecuteSQL(QStringLiteral("UPDATE QV_NAME SET NA_FNAME = 'y'"), err));
  EXPECT_EQ(name(), QStringLiteral("Changed"));
}

TEST_P(ReportEngineTest, TheScriptsReplacementStatementEndsWithItsReport)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  TQVReportTemplate t = QVTestContactList(QString::fromUtf8(kListSQL));
  TQVReportTemplate replaced = t;
  // Returns the same four column names as kListSQL, with a constant as NAME_INITIAL, so the
  // template still finds its fields. The WHERE leaves 1 of the 12 contacts.
  replaced.Script = QStringLiteral("ModReportSQL(\"SELECT CO_KEY, CO_DISPLAYNAME, CO_FNAME, 'X' AS "
                                   "NAME_INITIAL FROM QV_CONTACT WHERE CO_KEY = 3\")");
  QString error;
  auto first = Host().RunReport(replaced, nullptr, error);
  ASSERT_TRUE(first) << error.toStdString();
  EXPECT_EQ(first->Layout->PageCount(), 1);
  const QString pdf = Path(QStringLiteral("one.pdf"));
  ASSERT_TRUE(first->Layout->WritePdf(pdf, error));
  // The \b matters: without it "Contacts: 12" would match as well, and the replacement could go
  // unapplied unnoticed.
  EXPECT_TRUE(QVTestPdfText(pdf).contains(QRegularExpression(QStringLiteral("Contacts:\\s+1\\b"))));
  // A later report with the same statement reads its own rows.
  auto second = Host().RunReport(t, nullptr, error);
  ASSERT_TRUE(second) << error.toStdString();
  // Overwrites the first PDF. Finding 12 contacts in it shows that the replacement did not stay
  // with the host.
  ASSERT_TRUE(second->Layout->WritePdf(pdf, error));
  EXPECT_TRUE(QVTestPdfText(pdf).contains(QRegularExpression(QStringLiteral("Contacts:\\s+12\\b"))));
  // A replacement is checked like any report statement.
  replaced.Script = QStringLiteral("ModReportSQL('SELECT * FROM QV_UTIL')");
  EXPECT_FALSE(Host().RunReport(replaced, nullptr, error));
}

TEST_P(ReportEngineTest, AnUnreadablePropertysViewIsNeitherOfferedNorRun)
{
  QVTestExec(Con(), {QStringLiteral("INSERT INTO ") + ReportTableNames().Table +
                         QStringLiteral(" (TA_TABLENAME, TA_TABLEALIAS) VALUES ('QV_CONTACT', 'Contacts')"),
                     QStringLiteral("INSERT INTO ") + ReportTableNames().Table +
                         QStringLiteral(" (TA_TABLENAME, TA_TABLEALIAS) VALUES ('QV_PROPERTY_5', 'Property: Car')")});
  QList<TfrmQVReports::TDictTable> tables;
  QString error;
  ASSERT_TRUE(Host().DictionaryTables(tables, error)) << error.toStdString();
  // The dictionary holds two tables, but the one of the property the user may not read is left
  // out.
  ASSERT_EQ(tables.size(), 1);
  EXPECT_EQ(tables[0].Name, QStringLiteral("QV_CONTACT"));
  TQVReportData data;
  // Leaving the view out of the list is not enough, since a statement can be typed by hand;
  // running it is refused too, with a message that names the view.
  EXPECT_FALSE(Host().OpenReportSQL(QStringLiteral("SELECT * FROM QV_PROPERTY_5"), true, data, error));
  EXPECT_TRUE(error.contains(QStringLiteral("QV_PROPERTY_5"))) << error.toStdString();
}

TEST_P(ReportEngineTest, OnASecuredDatabaseReportsReadOnlyTheContactsTheUserMayRead)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_GROUP_NAME")}));
  ASSERT_TRUE(QVTestFillContacts(Con(), 12));
  // Directory key 5 may read contact 3 and contact 9; nobody else anything.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (1, 5, 3, 'QV_NAME', 1)"),
                     QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) "
                                    "VALUES (2, 5, 9, 'QV_NAME', 1)")});
  fFiller->SetSecurity(true);
  // The list contains directory key 5, the one both security rows above belong to.
  fFiller->SetLDKeyList(QStringLiteral("-1,5"));
  struct Case
  {
    const char *SQL;
    const char *Keys;
    TKLMode Mode;
    int Rows;
  };
  // The user may read contacts 3 and 9, hence 2 rows. "OR 1 = 1" cannot widen that, because the
  // restriction sits inside the wrapped view and not in the statement's own WHERE. The key list
  // 3,4,5 overlaps the readable contacts only in 3, hence 1 row.
  const Case cases[] = {
      {"SELECT CO_KEY FROM QV_CONTACT", "", klNone, 2},
      {"SELECT C.CO_KEY FROM QV_CONTACT C WHERE C.CO_KEY > 0 OR 1 = 1", "", klNone, 2},
      {"SELECT NA_KEY FROM QV_NAME", "", klNone, 2},
      {"SELECT CO_KEY FROM QV_CONTACT", "3,4,5", klContacts, 1},
      {"SELECT COUNT(*) AS N FROM QV_CONTACT, QV_NAME WHERE CO_KEY = NA_KEY", "", klNone, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.SQL);
    // A new host for each case, so that the key list of one case does not limit the next.
    TfrmQVReports host(fFiller.get());
    QString error;
    ASSERT_TRUE(host.Setup(error)) << error.toStdString();
    // With klNone an empty key list is accepted, although ParseKeyList refuses an empty text.
    ASSERT_TRUE(host.SetKeyList(QString::fromUtf8(c.Keys), c.Mode, error));
    TQVReportData data;
    ASSERT_TRUE(host.OpenReportSQL(QString::fromUtf8(c.SQL), true, data, error)) << error.toStdString();
    EXPECT_EQ(int(data.Rows.size()), c.Rows);
    // A COUNT gives one row whatever it counts, so the number in it has to be checked as well: 2
    // contacts joined with their names.
    if (QByteArray(c.SQL).contains("COUNT"))
      EXPECT_EQ(data.Rows[0].value(0).toInt(), 2);
  }
}

QV_INSTANTIATE_ENGINE_TEST(ReportEngineTest);

// -- The reports every new database gets --------------------------------------

class ShippedReports : public QVEngineTest
{
};

TEST_P(ShippedReports, ANewDatabasesContactAndHistoryListsOpenAndRun)
{
  auto db = QVTestConnect(QVTestNewDatabase(GetParam()));
  ASSERT_TRUE(db->Connected()) << db->ConnectErrors.toStdString();
  {
    // The manager lives only in this block and is gone before the reports use the connection.
    TQVDBManager m(db.get(), nullptr, nullptr, QStringLiteral("tst_Reports.vzl"), QStringLiteral("QVDBCreate.txt"));
    // CreateAll returns its errors as text, so an empty text means success.
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Reports"), QString(), false, false).toStdString(), "");
  }
  ASSERT_TRUE(QVTestFillContacts(*db, 12));
  // The order of declaration matters: the host points to the filler and the filler to the
  // connection, and locals are destroyed in reverse order.
  TQVDBDataFiller filler(QStringLiteral("tester"), false);
  filler.SetDBConnection(db.get());
  TfrmQVReports host(&filler);
  QString error;
  ASSERT_TRUE(host.Setup(error)) << error.toStdString();
  ASSERT_TRUE(host.SetKeyList(QStringLiteral("3,9"), klContacts, error));
  QList<TfrmQVReports::TFolder> folders;
  ASSERT_TRUE(host.Folders(folders, error)) << error.toStdString();
  QStringList names;
  QTemporaryDir dir;
  for (const TfrmQVReports::TFolder &f : folders) {
    QList<TfrmQVReports::TItem> items;
    ASSERT_TRUE(host.Items(f.Key, items, error)) << error.toStdString();
    for (const TfrmQVReports::TItem &i : items) {
      names << f.Name + QLatin1Char('/') + i.Name;
      TQVReportTemplate t;
      ASSERT_TRUE(host.LoadTemplate(i.Key, t, error)) << error.toStdString();
      TQueuedPrompts prompts;
      // For the history list, which asks for its start date; the contact list leaves this answer
      // unused.
      prompts.Answers << TQueuedPrompts::Answer{true, QStringLiteral("2000-01-01")};
      auto run = host.RunReport(t, &prompts, error);
      ASSERT_TRUE(run) << i.Name.toStdString() << ": " << error.toStdString();
      const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(i.Key));
      ASSERT_TRUE(run->Layout->WritePdf(pdf, error)) << error.toStdString();
      const QString text = QVTestPdfText(pdf);
      if (i.Name == QLatin1String("Contact List")) {
        EXPECT_TRUE(text.contains(QStringLiteral("Carter, Cleo"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Ives, Iris")));
        EXPECT_FALSE(text.contains(QStringLiteral("Last1,")));
      } else {
        // Any item not called "Contact List" is taken to be the history list, which must ask
        // exactly one question. A further shipped report would need a branch of its own here and
        // an entry in the list below.
        EXPECT_EQ(prompts.Seen.size(), 1);
        EXPECT_TRUE(text.contains(QStringLiteral("History List since"))) << text.toStdString();
      }
    }
  }
  // Also catches a database without folders or items, for which the loops above would check
  // nothing. The order is the one in which the host returns them.
  EXPECT_EQ(names, (QStringList{QStringLiteral("Contacts/Contact List"), QStringLiteral("History/History List")}));
}

QV_INSTANTIATE_ENGINE_TEST(ShippedReports);

} // namespace
