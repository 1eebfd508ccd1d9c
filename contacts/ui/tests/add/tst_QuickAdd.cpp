/*
 * Exercises the quick contact page, from typed keys to stored rows, and then the row lists it is
 * built from. The window tests share a fixture that opens a database, puts settings into a memory
 * hive and replaces the pick list and contact opener with recording or fixed replies. They type a
 * contact, script the answers to the duplicate questions, click a save button and read the tables
 * back through new connections. Settings, properties and locale are prepared before window() is
 * called, since the page is built from them. The list tests need no database and work on bare
 * parent widgets.
 */
#include "CU.h"
#include "QAAddrFrame.h"
#include "QAFrameLists.h"
#include "QAPhoneFrame.h"
#include "QAPropFrame.h"
#include "QVDatamodTestSupport.h"
#include "QVFakeFillerRights.h"
#include "QVGridFixture.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "QuickAdd.h"
#include "FullAdd.h"
#include "QVDBDataFiller.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QTest>

#include "uScrollBox.h"
#include "QVTestDatabaseHost.h"

namespace {

class QuickAddWindow : public QVDatamodEngineTest
{
protected:
  // The contact utilities' windows, scripted per test.
  TQVTestDatabaseHost DatabaseHost;
  void SetUp() override
  {
    // The base class may skip or fail here, and that ends only its own function; the check that
    // follows keeps the rest from running without a database.
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVRecords().MailUserName = QStringLiteral("ann.user");
    // Comes after the memory hive is installed, so that the setting is written there and not to
    // the hive used before.
    TQVRegRdr reg;
    reg.SetQAOppYes(false);
    DatabaseHost.ListPicker = [](const QString &, const QString &, const QStringList &, bool) { return 0; };
    // Key and tab are joined by a space, so an empty tab leaves a trailing one: key 12 without a
    // tab is recorded as "12 ".
    DatabaseHost.ContactOpener = [this](int aKey, const QString &aTab, int) { Opened << QStringLiteral("%1 %2").arg(aKey).arg(aTab); };
    Prompts.DefaultAnswer = mrNo;
  }
  void TearDown() override
  {
    // The page holds on to the module's data filler, so it is destroyed before the base class
    // closes the database.
    fWindow.reset();
    // The default locale belongs to the whole process. Resetting it here covers a test that
    // changed it and then stopped at a failed assertion.
    QLocale::setDefault(QLocale::c());
    QVRecords().MailUserName.clear();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  TfrmQuickAdd *window(TQVContactType aType = ctPerson)
  {
    // Replaces and destroys any earlier window, so pointers to it or its fields end here.
    fWindow = std::make_unique<TfrmQuickAdd>(Module->DataFiller());
    fWindow->Prepare(aType);
    fWindow->show();
    QApplication::processEvents();
    return fWindow.get();
  }
  // Types Ann Lee with a Home phone and an e-mail on the Home address row.
  void typeAnnLee(TfrmQuickAdd *w)
  {
    // Key clicks add to what is in the field, so the name fields must be empty; after a successful
    // save the page has emptied itself. The phone and e-mail go into the last of the four rows.
    QTest::keyClicks(w->edFName, QStringLiteral("Ann"));
    QTest::keyClicks(w->edLName, QStringLiteral("Lee"));
    w->fPhoneRowList->Row(3)->edPhone->setText(QStringLiteral("555-0101"));
    w->fAddrRowList->Row(3)->edEmail->setText(QStringLiteral("ann@example.com"));
  }
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    // Also used to read one integer, such as a revision number or a linked key; -1 means that the
    // statement failed or found no row.
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  int annLees() { return count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = 'Ann Lee'")); }

  std::unique_ptr<TfrmQuickAdd> fWindow;
  QStringList Opened;
};

TEST_P(QuickAddWindow, AnnLeeIsSavedWithHerPhoneAndEmailAndThePageEmptiesForTheNext)
{
  TfrmQuickAdd *w = window();
  EXPECT_EQ(w->fPhoneRowList->Count(), 4);
  EXPECT_EQ(w->fAddrRowList->Count(), 4);
  typeAnnLee(w);
  // The display name follows the typed names.
  EXPECT_EQ(w->edDisplayName->text(), QStringLiteral("Ann Lee"));
  // The preselected primary says that it is the company's, and the note
  // above the groups says what the checks do.
  QRadioButton *checked = nullptr;
  // Finds the preselected choice by its button, because the caption shown is longer than the entry
  // in Items: the button adds an explanation in brackets to "Company P.E.A.".
  for (QRadioButton *b : w->rgPrim[qaPrimEmail]->findChildren<QRadioButton *>())
    if (b->isChecked())
      checked = b;
  ASSERT_NE(checked, nullptr);
  EXPECT_EQ(checked->text(), QStringLiteral("Company P.E.A. (the company's primary e-mail address)"));
  EXPECT_EQ(w->PrimGroup(qaPrimEmail).Items.last(), QStringLiteral("Company P.E.A."));
  EXPECT_TRUE(w->lblPrimNote->text().contains(QStringLiteral("company's primaries are checked")));
  w->grab().save(QStringLiteral("/tmp/qv_quick_add.png"));
  QTest::mouseClick(w->btnSave, Qt::LeftButton);
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  const int key = w->LastSavedNAKey();
  // A window that has saved nothing reports 0, so a key above 0 means a contact was written.
  ASSERT_GT(key, 0);
  const QString k = QString::number(key);
  EXPECT_EQ(annLees(), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = ") + k), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CREATOR = 'ann.user' AND NA_KEY = ") + k), 1);
  // The page shows four phone and four address rows, but only the filled one of each may be
  // stored.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = ") + k), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = ") + k), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_TYPE = 200 AND PR_NA_KEY = ") + k), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_TYPE = 101 AND PR_NA_KEY = ") + k), 1);
  // Ready for the next contact, with every description offered again.
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->edDisplayName->text().isEmpty());
  EXPECT_TRUE(w->fPhoneRowList->Row(3)->edPhone->text().isEmpty());
  EXPECT_EQ(w->PrimGroup(qaPrimPhone).Items.size(), 5);
  // A close after a save reports OK without asking.
  EXPECT_TRUE(w->close());
  EXPECT_EQ(w->result(), QDialog::Accepted);
}

// Key presses carrying any character, as a keyboard of the user's
// language sends them.
void typeKeys(QWidget *aWidget, const QString &aText)
{
  // Each character travels as the event's text with an unknown key code, so no key has to exist
  // for it. The loop takes one UTF-16 unit at a time, which suits the names used here; a character
  // needing a surrogate pair would arrive as two events.
  for (const QChar c : aText)
    QTest::sendKeyEvent(QTest::Click, aWidget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The display name is composed from names in any script, and a display
// name the user then types over it replaces it rather than doubling it.
TEST_P(QuickAddWindow, TheDisplayNameIsComposedForEveryNameAndTypingOverItReplacesIt)
{
  TfrmQuickAdd *w = window();
  const struct
  {
    const char *First, *Last, *Display;
  } cases[] = {{"Rita", "Offline", "Rita Offline"},
               {"Søren", "Kierkegård", "Søren Kierkegård"},
               {"Þóra", "Ümit-Éloïse", "Þóra Ümit-Éloïse"},
               {"美咲", "佐藤", "美咲 佐藤"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Display);
    // Both names are emptied so that each case composes its display name from nothing but its own
    // text.
    w->edFName->clear();
    w->edLName->clear();
    typeKeys(w->edFName, QString::fromUtf8(c.First));
    typeKeys(w->edLName, QString::fromUtf8(c.Last));
    EXPECT_EQ(w->edDisplayName->text(), QString::fromUtf8(c.Display));
    // A name that arrives without key presses (a paste, an input method)
    // composes too.
    w->edLName->clear();
    w->edLName->insert(QString::fromUtf8(c.Last));
    EXPECT_EQ(w->edDisplayName->text(), QString::fromUtf8(c.Display));
  }
  w->edFName->clear();
  w->edLName->clear();
  QTest::keyClicks(w->edFName, QStringLiteral("Rita"));
  QTest::keyClicks(w->edLName, QStringLiteral("Offline"));
  w->activateWindow();
  // Focus events reach only widgets of an active window, and the replacing of the composed name is
  // tested by moving the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  w->edLName->setFocus();
  // Clicks near the right edge, as a user would to type after the text. If the composed name were
  // not replaced, the keys below would give "Rita OfflineRita Offline".
  QTest::mouseClick(w->edDisplayName, Qt::LeftButton, {}, QPoint(w->edDisplayName->width() - 4, 5));
  QApplication::processEvents();
  QTest::keyClicks(w->edDisplayName, QStringLiteral("Rita Offline"));
  EXPECT_EQ(w->edDisplayName->text(), QStringLiteral("Rita Offline"));
  QTest::mouseClick(w->btnSave, Qt::LeftButton);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = 'Rita Offline'")), 1);
  // A display name of the user's own is kept when they click into it again.
  QTest::keyClicks(w->edDisplayName, QStringLiteral("Ann"));
  // Moves the focus away so that the next click enters the field anew. The user's "Ann" must
  // survive it: with " Lee" typed after it the field reads "Ann Lee", while a replaced text would
  // leave only " Lee".
  w->edFName->setFocus();
  QTest::mouseClick(w->edDisplayName, Qt::LeftButton);
  QApplication::processEvents();
  QTest::keyClicks(w->edDisplayName, QStringLiteral(" Lee"));
  EXPECT_EQ(w->edDisplayName->text(), QStringLiteral("Ann Lee"));
}

TEST_P(QuickAddWindow, ADuplicateOfferedAndTakenOpensTheExistingContactAndWritesNothing)
{
  TfrmQuickAdd *w = window();
  typeAnnLee(w);
  QTest::mouseClick(w->btnSave, Qt::LeftButton);
  // The first save supplies the contact that the next two attempts run into.
  const int first = w->LastSavedNAKey();
  ASSERT_GT(first, 0);

  // Cancel in the question stops the save; the page stays as typed.
  typeAnnLee(w);
  Prompts.Answers = {mrCancel};
  QTest::mouseClick(w->btnSave, Qt::LeftButton);
  EXPECT_EQ(annLees(), 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->edDisplayName->text(), QStringLiteral("Ann Lee"));

  // Yes: the existing contact opens instead and the window closes.
  Prompts.Answers = {mrYes};
  // Nothing is retyped here: the page still holds what Cancel left in it.
  QTest::mouseClick(w->btnSave, Qt::LeftButton);
  EXPECT_EQ(annLees(), 1);
  // The trailing space is the empty tab name, so the contact opens without a particular tab being
  // asked for.
  EXPECT_EQ(Opened, QStringList{QStringLiteral("%1 ").arg(first)});
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(w->result(), QDialog::Accepted);
  // This window saved the contact itself, so its last saved key was already this one and must stay
  // so.
  EXPECT_EQ(w->LastSavedNAKey(), first);
}

TEST_P(QuickAddWindow, ThePickedOneOfTwoCompaniesOfOneNameIsLinked)
{
  QVTestExec(NewCon(), {QVGridFixture::Name(970, "", "", "Acme", "", 2, 1),
                        QVGridFixture::Name(971, "", "", "Acme", "", 2, 1)});
  // Both keys take a turn: a link made by looking up the name would find the same company twice
  // and fail in one of the rounds.
  for (int company : {971, 970}) {
    TfrmQuickAdd *w = window();
    // The entry is found by the key stored with it, as the text "Acme" fits both.
    const int at = w->ledCompany->findData(company);
    ASSERT_GE(at, 0);
    w->ledCompany->setCurrentIndex(at);
    typeAnnLee(w);
    // The second round meets the Ann Lee written by the first. Turning down the offers makes the
    // page write a new contact, whose link can then be checked.
    Prompts.Answers = {mrNo, mrNo};
    QTest::mouseClick(w->btnSave, Qt::LeftButton);
    const int key = w->LastSavedNAKey();
    ASSERT_GT(key, 0);
    // Reads a key, not a count: the link row holds the company in NL_NA_KEY and the new person in
    // NL_NA_SUB_KEY.
    EXPECT_EQ(count(QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = %1").arg(key)), company);
  }
}

TEST_P(QuickAddWindow, AFailedSaveIsReportedAndTheWindowKeepsItsInput)
{
  // Contact 960 already has the e-mail address, and the unique index makes the database refuse a
  // second one, so the save fails while writing and not at a check of the page.
  QVTestExec(NewCon(), {QVGridFixture::Name(960, "", "", "Other", "", 1, 1),
                        QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, "
                                       "AD_CONTROL) VALUES (960, 960, 'Work', 'ann@example.com', 0, 'a960')"),
                        QStringLiteral("CREATE UNIQUE INDEX IX_TEST_EMAIL ON QV_ADDRESS (AD_EMAIL)")});
  TfrmQuickAdd *w = window();
  typeAnnLee(w);
  Prompts.Answers = {mrNo}; // not the contact the e-mail search finds
  // The button that would also close the window, so its staying open is due to the failure.
  QTest::mouseClick(w->btnSaveClose, Qt::LeftButton);
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(Prompts.Texts.last().startsWith(QStringLiteral("The contact could not be saved.")))
      << Prompts.Texts.last().toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->ClosedWithOK());
  EXPECT_EQ(w->LastSavedNAKey(), 0);
  EXPECT_EQ(w->edDisplayName->text(), QStringLiteral("Ann Lee"));
  EXPECT_EQ(w->fAddrRowList->Row(3)->edEmail->text(), QStringLiteral("ann@example.com"));
  // The name must not remain without its address: a failed save leaves no part of the contact
  // behind.
  EXPECT_EQ(annLees(), 0);
  // Closing now asks first, as nothing was saved.
  Prompts.Texts.clear();
  Prompts.Answers = {mrNo};
  // close() returns false when the window refuses, here because the question is answered with No.
  EXPECT_FALSE(w->close());
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Are you sure you want to cancel Quick Add?")});
}

TEST_P(QuickAddWindow, ADateTypedUnderAGermanLocaleIsStoredAsThatDay)
{
  QVTestExec(NewCon(), {QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES "
                                       "(970, 'Birthday', 3, 4, 'pi970')"),
                        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES "
                                       "(971, 'Referred by', 2, 3, 'pi971')")});
  // The properties were inserted by plain SQL, so the filler has to read again before the page can
  // offer them.
  Module->DataFiller()->Refresh();
  TQVRegRdr reg;
  // The order of the keys is the order of the rows: 970 becomes row 0 with the date field, 971
  // becomes row 1 with the lookup field.
  reg.SetQAPersonProperties({QStringLiteral("970"), QStringLiteral("971")});
  // Set before the window is built, so that its date field takes the German order of day, month
  // and year.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  TfrmQuickAdd *w = window();
  ASSERT_EQ(w->fPropRowList->Count(), 2);
  TfrmQAProp *date = w->fPropRowList->Row(0);
  EXPECT_TRUE(date->med->isVisible());
  EXPECT_TRUE(w->fPropRowList->Row(1)->led->isVisible());
  typeAnnLee(w);
  // Only digits are typed; the field supplies the dots, turning 31122024 into 31.12.2024.
  QTest::keyClicks(date->med, QStringLiteral("31122024"));
  EXPECT_EQ(date->med->text(), QStringLiteral("31.12.2024"));
  w->sbxMain->ensureWidgetVisible(w->cedOpenOpportunity);
  QApplication::processEvents();
  w->grab().save(QStringLiteral("/tmp/qv_quick_add_props.png"));
  QTest::mouseClick(w->btnSave, Qt::LeftButton);
  const int key = w->LastSavedNAKey();
  ASSERT_GT(key, 0) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  auto a = NewCon().ExecuteSQL(QStringLiteral("SELECT PD_DATE FROM QV_PDATA WHERE PD_PI_KEY = 970 AND PD_NA_KEY = ") +
                               QString::number(key));
  ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First()) << a->ExecErrors.toStdString();
  // With 31 as the day, a swap of day and month could not pass unnoticed, as there is no month 31.
  EXPECT_EQ(QVDateTime::ToQDateTime(a->DataSet()->Field(0).AsDateTime()).date(), QDate(2024, 12, 31));
  // The lookup row with nothing chosen stores no link.
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_PDATA WHERE PD_PI_KEY = 971")), 0);
}

TEST_P(QuickAddWindow, WithoutTheRightToCreateContactsNeitherWindowOpens)
{
  auto rights = std::make_unique<TFakeFillerRights>();
  rights->CanCreate = false;
  // The rights are moved into the filler, so CanCreate has to be set beforehand; rights is null
  // afterwards.
  Module->DataFiller()->SetRightsModel(std::move(rights));
  Module->DBConnection()->SetSecurity(true);
  // An arbitrary start value: still 5 after the call, it shows that a refusal leaves the caller's
  // key alone.
  int key = 5;
  EXPECT_FALSE(QuickAddContactGetKey(1, key));
  EXPECT_FALSE(ShowFullAdd(2));
  EXPECT_EQ(key, 5);
  const QString refusal = QStringLiteral("The current user, \"cn=clerk,o=test\" has not been given access to create "
                                         "contacts.  Please contact your Quorvane Administrator to obtain access to "
                                         "create contacts.");
  // Two equal texts, one from each window, so neither refusal is silent or reported twice.
  EXPECT_EQ(Prompts.Texts, (QStringList{refusal, refusal}));
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

QV_INSTANTIATE_ENGINE_TEST(QuickAddWindow);

// -- Frame lists --------------------------------------------------------------

TEST(QAFrameLists, RowsAreNamedInTurnAndAListWithoutParentAddsNothing)
{
  QWidget parent;
  // The list gets its parent widget first; AddRow then returns the index of the new row, counting
  // from 0.
  TQAPhoneFrameList phones(&parent);
  EXPECT_EQ(phones.AddRow(QStringLiteral("Home"), nullptr), 0);
  EXPECT_EQ(phones.AddRow(QStringLiteral("Cell"), nullptr), 1);
  EXPECT_EQ(phones.Row(1)->objectName(), QStringLiteral("frmFrameRow1"));
  EXPECT_EQ(phones.Row(1)->lblDesc->text(), QStringLiteral("Cell"));
  // Without a settings reader only the description shows.
  EXPECT_TRUE(phones.Row(0)->pnlParts[TQAPhoneValues::qpPhone]->isHidden());
  TQAPhoneFrameList orphan(nullptr);
  // Without a parent there is nothing to place a row in, so -1 is returned and the count stays 0.
  EXPECT_EQ(orphan.AddRow(QStringLiteral("Home"), nullptr), -1);
  EXPECT_EQ(orphan.Count(), 0);
}

TEST(QAFrameLists, AStateNameBecomesItsAbbreviationWhenTheFieldIsLeft)
{
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  {
    // The inner block destroys the reader and the list before the hive they were made under is
    // removed.
    TQVRegRdr reg;
    QWidget parent;
    TQAAddrFrameList list(&parent, nullptr);
    list.AddRow(QStringLiteral("Home"), &reg);
    TfrmQAAddr *row = list.Row(0);
    row->pedState->setEditText(QStringLiteral("Texas"));
    // setEditText does not emit editingFinished, so leaving the field is imitated here; that is
    // the moment the name is exchanged.
    Q_EMIT row->pedState->lineEdit()->editingFinished();
    EXPECT_EQ(row->pedState->currentText(), QStringLiteral("TX"));
    row->pedState->setEditText(QStringLiteral("Atlantis"));
    Q_EMIT row->pedState->lineEdit()->editingFinished();
    // A text that is no known state stays as typed and is not cleared.
    EXPECT_EQ(row->pedState->currentText(), QStringLiteral("Atlantis"));
  }
  QVRegistryHives::SetCurrentUser(nullptr);
}

} // namespace
