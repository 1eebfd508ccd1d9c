/*
 * Tests the extended view that lists a contact's or an opportunity's phones, addresses, property
 * rows and history in Qt item models and a text document. The fixture opens a database, adds its
 * own contacts through NewCon(), and the views then read them through the connection of Module.
 * Stored values are checked by filling a second view and reading its rows, not by querying tables.
 * Linked properties ask a scripted picker, which is registered globally for the length of a test.
 */
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVExecuteEV.h"
#include "QVGridFixture.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVUtils.h"

#include <gtest/gtest.h>

#include <QStandardItemModel>
#include <QTextDocument>

namespace {

// Answers for the contact picker without a window: a negative Key plays the user cancelling, any
// other Key is the contact picked. The requested kind is recorded in both cases, so a test can
// check what the view asked for.
class PickOne : public IQVContactPicker
{
public:
  bool PickContact(int &aContactKey, int aContactKind, bool) override
  {
    Kinds << aContactKind;
    // On cancel aContactKey is left as the caller set it.
    if (Key < 0)
      return false;
    aContactKey = Key;
    return true;
  }
  int Key = -1;
  QList<int> Kinds;
};

// Reads the first aColumns cells of the row that aItem stands in. A child item is a single cell,
// so its neighbours are reached through the model by the same row and parent. A cell that does not
// exist reads as an empty string.
QStringList texts(const QStandardItem *aItem, int aColumns, const QStandardItemModel &aModel)
{
  QStringList out;
  const QModelIndex index = aItem->index();
  for (int c = 0; c < aColumns; ++c)
    out << aModel.index(index.row(), c, index.parent()).data().toString();
  return out;
}

// A person under the new database's sample company, with a phone and a
// three-line street of its own.
class ExtendedView : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // tested here before the database is used.
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() reports an error as text; an empty string means it succeeded.
    ASSERT_EQ(open(), QString());
    // The sample company's key is looked up rather than assumed, since the link row below and its
    // phones depend on it. Contact type 2 is a company.
    auto company = NewCon().ExecuteSQL(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTYPE = 2"));
    ASSERT_TRUE(company->ExecSuccess && company->DataSet()->First());
    Company = company->DataSet()->Field(0).AsInteger();
    // The seventh argument of Name is the contact type: 901 and 902 are persons (1), 904 is a
    // project (3). Only 901 is linked to the company and has a phone and an address. Its street
    // holds real CR LF breaks, which the address tree must split into lines.
    QVTestExec(NewCon(),
               {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                QVGridFixture::Name(902, "Bob", "Baker", "Baker, Bob", "Male", 1, 1),
                QVGridFixture::Name(904, "", "", "Zed Project", "", 3, 1),
                QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (901, "
                               "%1, 901, 'l901')")
                    .arg(Company),
                QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, "
                               "PH_PHONE, PH_RO, PH_CONTROL) VALUES (901, 901, 'Mobile', '1', '212', '555-0101', 0, "
                               "'f901')"),
                QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_EMAIL, "
                               "AD_RO, AD_CONTROL) VALUES (901, 901, 'Home', '%1', 'Springfield', "
                               "'alice@example.com', 0, 'a901')")
                    .arg(QStringLiteral("Elm 1\r\nBuilding B\r\nFloor 3"))});
    // The picker is registered by address and lives in the fixture, so TearDown must take it out
    // again before the fixture is destroyed.
    QVSetContactPicker(&Picker);
  }
  // Runs also when SetUp returned early.
  void TearDown() override
  {
    QVSetContactPicker(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Gives a property's database key as text, the form in which Init takes its list. An unknown
  // name fails the test and gives an empty string instead of following a null pointer.
  QString key(const char *aName)
  {
    TQVPropDef *def = Module->DataFiller()->PropertyManager()->PropDefByName(QLatin1String(aName));
    EXPECT_NE(def, nullptr) << aName;
    return def ? QString::number(def->DBKey()) : QString();
  }
  // Finds a property row by caption, or gives -1 when the view does not list it. The index holds
  // only until the rows are filled again.
  int row(const TExecuteContactEV &aEV, const char *aCaption)
  {
    for (int i = 0; i < aEV.PropertyRows().size(); ++i)
      if (aEV.PropertyRows().at(i).Caption == QLatin1String(aCaption))
        return i;
    return -1;
  }
  // The rows a fresh view shows for the contact: what is stored.
  QStringList shownValues(int aNAKey, const QStringList &aKeys)
  {
    // The view has models and rows of its own, so text that was typed into the tested view but
    // never saved cannot show up here.
    QStandardItemModel phones, addresses;
    TExecuteContactEV ev(&phones, &addresses);
    ev.Init(Module->DBConnection(), aNAKey, aKeys);
    QStringList out;
    for (const TEVPropertyRow &r : ev.PropertyRows())
      out << r.Caption + QLatin1Char('=') + r.Text;
    return out;
  }

  int Company = -1;
  PickOne Picker;
};

TEST_P(ExtendedView, APersonShowsItsOwnAndItsCompanysPhonesAndAddresses)
{
  QStandardItemModel phones, addresses;
  TExecuteContactEV ev(&phones, &addresses);
  ev.Init(Module->DBConnection(), 901, {});
  // One top-level row for the person and one for the company it is linked to.
  ASSERT_EQ(phones.rowCount(), 2);
  EXPECT_EQ(phones.item(0)->text(), QStringLiteral("Contact Phones"));
  EXPECT_EQ(phones.item(1)->text(), QStringLiteral("Organization"));
  ASSERT_EQ(phones.item(0)->rowCount(), 1);
  // The columns are description, formatted number, country code, area code and phone.
  EXPECT_EQ(texts(phones.item(0)->child(0), 5, phones),
            (QStringList{QStringLiteral("Mobile"), TQVUtils::CalcPhoneNumber("1", "212", "555-0101", ""),
                         QStringLiteral("1"), QStringLiteral("212"), QStringLiteral("555-0101")}));
  EXPECT_EQ(phones.item(1)->rowCount(), 4) << "the sample company's four phones";

  ASSERT_EQ(addresses.rowCount(), 2);
  EXPECT_EQ(addresses.item(0)->text(), QStringLiteral("Contact Address"));
  ASSERT_EQ(addresses.item(0)->rowCount(), 1);
  QStandardItem *home = addresses.item(0)->child(0);
  EXPECT_EQ(home->text(), QStringLiteral("Home"));
  ASSERT_EQ(home->rowCount(), 7);
  // The street's first line beside its label, the two others below it.
  EXPECT_EQ(texts(home->child(0), 2, addresses), (QStringList{QStringLiteral("Address"), QStringLiteral("Elm 1")}));
  // The three-line street gives one row with "Elm 1" and two children with an empty label,
  // "Building B" and "Floor 3".
  ASSERT_EQ(home->child(0)->rowCount(), 2);
  EXPECT_EQ(texts(home->child(0)->child(0), 2, addresses), (QStringList{QString(), QStringLiteral("Building B")}));
  EXPECT_EQ(texts(home->child(0)->child(1), 2, addresses), (QStringList{QString(), QStringLiteral("Floor 3")}));
  EXPECT_EQ(texts(home->child(1), 2, addresses), (QStringList{QStringLiteral("City"), QStringLiteral("Springfield")}));
  EXPECT_EQ(texts(home->child(5), 2, addresses),
            (QStringList{QStringLiteral("Email"), QStringLiteral("alice@example.com")}));
  EXPECT_EQ(addresses.item(1)->child(0)->text(), QStringLiteral("Main Office"));

  // A hidden panel is cleared, not filled; a key of no contact changes
  // nothing.
  bool phonesShown = false;
  // The first callback governs the phones. The empty ones leave their panels shown, so the
  // addresses keep their two rows after the next Init.
  ev.SetShown([&] { return phonesShown; }, {}, {});
  ev.Init(Module->DBConnection(), 901, {});
  EXPECT_EQ(phones.rowCount(), 0);
  EXPECT_EQ(addresses.rowCount(), 2);
  ev.Init(Module->DBConnection(), 777, {});
  EXPECT_EQ(ev.NAKey(), 901);
}

TEST_P(ExtendedView, PropertyRowsFollowTheTabsOfTheContactsType)
{
  // Five keys go in, but "x" is no key and yields no row for either contact.
  const QStringList keys{key("Title"), key("President"), key("Account"), key("Contact Type"), QStringLiteral("x")};
  QStandardItemModel phones, addresses;
  // Counts the calls of the view's callback; one Init must give exactly one.
  int filled = 0;
  TExecuteContactEV ev(&phones, &addresses, [&] { ++filled; });
  ev.Init(Module->DBConnection(), 901, keys);
  EXPECT_EQ(filled, 1);
  QStringList captions;
  for (const TEVPropertyRow &r : ev.PropertyRows())
    captions << r.Caption;
  // President is a company property; a person does not list it.
  EXPECT_EQ(captions, (QStringList{QStringLiteral("Title"), QStringLiteral("Account"), QStringLiteral("Contact Type")}));
  EXPECT_EQ(ev.PropertyRows().at(2).Items.size(), 4);
  EXPECT_FALSE(ev.PropertyRows().at(0).ReadOnly);

  // A project uses the company tabs.
  ev.Init(Module->DBConnection(), 904, keys);
  // The same view is filled again, so these captions also show that the person's rows were
  // replaced and not added to. Title now drops out and President appears.
  captions.clear();
  for (const TEVPropertyRow &r : ev.PropertyRows())
    captions << r.Caption;
  EXPECT_EQ(captions,
            (QStringList{QStringLiteral("President"), QStringLiteral("Account"), QStringLiteral("Contact Type")}));
}

TEST_P(ExtendedView, EditedValuesAreStoredOnLeavingTheRow)
{
  // "Account" as a number, to see the number rules.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_PID SET PI_TYPE = 2 WHERE PI_NAME = 'Account'")});
  // The type was changed directly in the table, so the property definitions must be reloaded
  // before the view can treat Account as a number.
  Module->DataFiller()->PropertyManager()->Reload();
  const QStringList keys{key("Title"), key("Account"), key("Assistant")};
  QStandardItemModel phones, addresses;
  TExecuteContactEV ev(&phones, &addresses);
  ev.Init(Module->DBConnection(), 901, keys);
  const int title = row(ev, "Title"), account = row(ev, "Account"), assistant = row(ev, "Assistant");
  ASSERT_TRUE(title >= 0 && account >= 0 && assistant >= 0);
  QString error;

  // Leaving a row nobody changed writes nothing.
  const quint64 before = Module->DBConnection()->StatementCount();
  // An unchanged row counts as success; the equal statement count proves that nothing was sent to
  // the database.
  EXPECT_TRUE(ev.SaveRow(title, error));
  EXPECT_EQ(Module->DBConnection()->StatementCount(), before);

  // An edit takes two steps: SetRowText checks and accepts the text, SaveRow stores it.
  EXPECT_TRUE(ev.SetRowText(title, QStringLiteral("CEO"), error));
  EXPECT_TRUE(ev.SaveRow(title, error)) << error.toStdString();
  EXPECT_TRUE(ev.SetRowText(account, QStringLiteral("42"), error));
  EXPECT_TRUE(ev.SaveRow(account, error)) << error.toStdString();
  EXPECT_EQ(shownValues(901, keys),
            (QStringList{QStringLiteral("Title=CEO"), QStringLiteral("Account=42"), QStringLiteral("Assistant=")}));

  // A text that is no number is refused with its message; the value stays.
  EXPECT_FALSE(ev.SetRowText(account, QStringLiteral("4x2"), error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("\"4x2\" is not a valid value for this property field.  Error: ")))
      << error.toStdString();
  // The refused text leaves nothing to store, so saving succeeds and the fresh view still reads
  // 42.
  EXPECT_TRUE(ev.SaveRow(account, error));
  EXPECT_EQ(shownValues(901, keys).at(1), QStringLiteral("Account=42"));
  // Clearing the number stores "no value".
  EXPECT_TRUE(ev.SetRowText(account, QString(), error));
  EXPECT_TRUE(ev.SaveRow(account, error));
  EXPECT_EQ(shownValues(901, keys).at(1), QStringLiteral("Account="));

  // A linked row picks a person, shows its name, and removes the link.
  Picker.Key = 902;
  // Picking stores the link at once: the fresh view below shows "Baker, Bob" with no SaveRow in
  // between. RemoveLinked works the same way.
  EXPECT_TRUE(ev.PickLinked(assistant, error)) << error.toStdString();
  EXPECT_EQ(Picker.Kinds, QList<int>{pckPersons});
  EXPECT_EQ(ev.PropertyRows().at(assistant).Text, QStringLiteral("Baker, Bob"));
  EXPECT_EQ(ev.LinkedKey(assistant), 902);
  EXPECT_EQ(shownValues(901, keys).at(2), QStringLiteral("Assistant=Baker, Bob"));
  EXPECT_FALSE(ev.SetRowText(assistant, QStringLiteral("typed"), error)) << "linked rows take no typing";
  EXPECT_TRUE(ev.RemoveLinked(assistant, error));
  EXPECT_EQ(ev.LinkedKey(assistant), -1);
  EXPECT_EQ(shownValues(901, keys).at(2), QStringLiteral("Assistant="));
  // Cancelling the picker changes nothing.
  Picker.Key = -1;
  EXPECT_FALSE(ev.PickLinked(assistant, error));
  EXPECT_EQ(ev.LinkedKey(assistant), -1);
}

TEST_P(ExtendedView, AnOpportunityShowsItsNewestHistoryEntries)
{
  // The history rows hang on an opportunity of contact 901, which needs its type, template and
  // status. Each history row points to a note of the same key. The entries are dated 1, 3 and 5
  // February, and only the middle note is RTF.
  QVTestExec(NewCon(),
             {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (77, 'Licence')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) VALUES (77, 77, "
                             "'LIC')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION, OS_TYPE, OS_ACTIVE, OS_ORDER) "
                             "VALUES (77, 'Open', 1, 1, 77)"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                             "OO_OS_KEY, OO_CONTROL) VALUES (77, 901, 77, 'alice', 'Open', 77, 'o77')"),
              QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (901, 'First talk', 0, "
                             "'n901')"),
              QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (902, '{\\rtf1 Offer "
                             "sent}', 0, 'n902')"),
              QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (903, 'Signed', 0, "
                             "'n903')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                             "OH_SUBJECT, OH_CONTROL) VALUES (901, 77, 901, 3, '2026-02-01 09:00:00', 'Talk', 'oh901')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                             "OH_SUBJECT, OH_CONTROL) VALUES (902, 77, 902, 3, '2026-02-03 09:00:00', 'Offer', "
                             "'oh902')"),
              QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                             "OH_SUBJECT, OH_CONTROL) VALUES (903, 77, 903, 3, '2026-02-05 09:00:00', 'Close', "
                             "'oh903')")});
  QStandardItemModel props, phones, addresses;
  QTextDocument history;
  QStringList rtfRead;
  // Stands in for the RTF reader: it records what it was given and writes fixed plain text, so the
  // test does not depend on RTF being parsed.
  TExecuteOppEV ev(&props, &phones, &addresses, &history, [&](QTextDocument &aDoc, const QString &aRTF) {
    rtfRead << aRTF;
    aDoc.setPlainText(QStringLiteral("Offer sent"));
  });
  // The final 2 limits the history, so of the three entries only "Close" and "Offer" remain,
  // newest first.
  ev.FillEV(Module->DBConnection(), 901, 77, {}, 2);
  ASSERT_EQ(ev.Histories().size(), 2);
  EXPECT_TRUE(ev.Histories().at(0).Heading.endsWith(QStringLiteral(" : Close")));
  EXPECT_TRUE(ev.Histories().at(1).Heading.endsWith(QStringLiteral(" : Offer")));
  EXPECT_TRUE(ev.Histories().at(1).RTF);
  // Only the note that starts as RTF goes through the reader; "Signed" is taken as plain text.
  EXPECT_EQ(rtfRead.size(), 1);
  const QString text = history.toPlainText();
  EXPECT_TRUE(text.contains(QStringLiteral("Signed")));
  EXPECT_TRUE(text.contains(QStringLiteral("Offer sent")));
  EXPECT_FALSE(text.contains(QStringLiteral("rtf1")));
  EXPECT_FALSE(text.contains(QStringLiteral("First talk")));
  // One line of 52 dashes for each entry. QString::count also counts overlapping matches, so a
  // single line of 53 dashes would already count as two.
  EXPECT_EQ(text.count(QString(52, QLatin1Char('-'))), 2);
  // The opportunity's phone tree has description and number only.
  EXPECT_EQ(phones.columnCount(), 2);
  EXPECT_EQ(phones.item(0)->rowCount(), 1);
}

// Tests written with TEST_P run only once their suite is instantiated.
QV_INSTANTIATE_ENGINE_TEST(ExtendedView);

} // namespace
