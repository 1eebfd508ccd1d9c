/*
 * Drives the dialogs that add a phone, an e-mail or an entry description to a contact, filling
 * their fields and calling Save() directly instead of showing them. The outcome is read from the
 * dialog's result(), from the list it was given, and from the texts TScriptedPrompter collects
 * while its Answers stand in for the user. The last test pastes through the clipboard instead,
 * once per database engine, with that engine's column sizes installed beforehand.
 */
#include "AddNewDesc.h"
#include "AddNewEmail.h"
#include "AddNewPhone.h"

#include "QVContact.h"
#include "QVDBManager.h"
#include "QVTextColumns.h"
#include "QVPhoneAddress.h"
#include "QVSecurityTestSupport.h"
#include "WinUtils.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

void RecordContactMessages(QStringList *aMessages);

namespace {

// A contact being made in full add: nothing is written, so the dialogs
// work on memory alone.
struct NewPerson
{
  // Starts with one phone, "Home", so a Count() of 1 later means nothing was added and 2 means the
  // dialog added its entry.
  NewPerson()
  {
    TQVPhone *home = Person.Phones()->New();
    home->SetDescription(QStringLiteral("Home"));
    home->SetPhoneNum(QStringLiteral("555 0100"));
  }
  // The dialogs get a pointer to this person's list, so it has to be declared before them and
  // outlive them.
  TQVPersonData Person;
};

} // namespace

TEST(AddNewPhoneDialog, DuplicateIgnoringCaseIsRefusedAndTheInputStays)
{
  TScriptedPrompter prompter;
  NewPerson p;
  TfrmAddNewPhone dialog(p.Person.Phones());
  // Differs from the existing "Home" only in case, which is enough for a clash.
  dialog.Description()->setEditText(QStringLiteral("home"));
  dialog.Phone()->setText(QStringLiteral("555 0199"));
  dialog.Save();
  // A dialog that was never accepted keeps its initial result, so a refusal shows as "not
  // Accepted".
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  ASSERT_EQ(prompter.Texts.size(), 1);
  EXPECT_EQ(prompter.Texts.first(), QStringLiteral("A phone number with this description already exists for this "
                                                   "contact.  Please choose a different description."));
  EXPECT_EQ(dialog.Description()->currentText(), QStringLiteral("home"));
  EXPECT_EQ(dialog.Phone()->text(), QStringLiteral("555 0199"));
  EXPECT_EQ(p.Person.Phones()->Count(), 1);
}

TEST(AddNewPhoneDialog, BlankNumberIsAddedOnlyOnYes)
{
  TScriptedPrompter prompter;
  NewPerson p;
  TfrmAddNewPhone dialog(p.Person.Phones());
  dialog.Description()->setEditText(QStringLiteral("Mobile"));
  // The same dialog is saved twice: No leaves it open with the count at 1, and Yes then accepts it
  // and brings the count to 2. The answer has to be in place before Save() asks.
  prompter.Answers = {mrNo};
  dialog.Save();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(p.Person.Phones()->Count(), 1);
  prompter.Answers = {mrYes};
  dialog.Save();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(p.Person.Phones()->Count(), 2);
}

TEST(AddNewPhoneDialog, MobileAsPrimaryAndCountryCodeFromTheList)
{
  TScriptedPrompter prompter;
  NewPerson p;
  TfrmAddNewPhone dialog(p.Person.Phones());
  dialog.Description()->setEditText(QStringLiteral("Mobile"));
  // findText() matches the whole text and its case by default and returns -1 when nothing fits,
  // hence the check before the index is used.
  const int canada = dialog.CountryCode()->findText(QStringLiteral("Canada - 1,"));
  ASSERT_GE(canada, 0);
  dialog.CountryCode()->setCurrentIndex(canada);
  // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the test emits
  // it. The dialog then swaps "Canada - 1," for the bare code "1".
  Q_EMIT dialog.CountryCode()->activated(canada);
  EXPECT_EQ(dialog.CountryCode()->currentText(), QStringLiteral("1"));
  dialog.Phone()->setText(QStringLiteral("555 0123"));
  dialog.SetPrimary()->setChecked(true);
  dialog.Save();
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << prompter.Texts.join(QLatin1Char('|')).toStdString();
  TQVPhone *primary = p.Person.Phones()->PrimPhone();
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->Description(), QStringLiteral("Mobile"));
  EXPECT_EQ(primary->CountryCode(), QStringLiteral("1"));
}

TEST(AddNewPhoneDialog, TypedCountryCodeStaysAsTyped)
{
  NewPerson p;
  TfrmAddNewPhone dialog(p.Person.Phones());
  dialog.CountryCode()->setEditText(QStringLiteral("44"));
  // setEditText() doesn't emit editingFinished(), which is what leaving the field would do, so it
  // is emitted here.
  Q_EMIT dialog.CountryCode()->lineEdit()->editingFinished();
  EXPECT_EQ(dialog.CountryCode()->currentText(), QStringLiteral("44"));
}

TEST(AddNewEmailDialog, FirstEmailIsPrimaryAndOnlyEmailOnlyNamesClash)
{
  TScriptedPrompter prompter;
  TQVPersonData person;
  // A postal entry without an e-mail. It takes index 0, so the first accepted e-mail entry is at
  // index 1.
  TQVAddress *office = person.Addresses()->New();
  office->SetDescription(QStringLiteral("Office"));
  office->SetCity(QStringLiteral("Austin"));

  TfrmAddNewEmail first(person.Addresses());
  first.Description()->setText(QStringLiteral("office"));
  first.Email()->setText(QStringLiteral("o@example.com"));
  first.Save();
  ASSERT_EQ(first.result(), QDialog::Accepted) << "a postal entry's name may be reused";
  EXPECT_EQ(person.Addresses()->PrimEmail(), person.Addresses()->GetAddress(1));

  TfrmAddNewEmail second(person.Addresses());
  // The entry added above is called "office" and has an e-mail, so this name clashes, although the
  // same name next to the postal entry alone did not.
  second.Description()->setText(QStringLiteral("OFFICE"));
  second.Email()->setText(QStringLiteral("x@example.com"));
  second.Save();
  EXPECT_NE(second.result(), QDialog::Accepted);
  EXPECT_EQ(prompter.Texts.size(), 1);
  EXPECT_EQ(second.Email()->text(), QStringLiteral("x@example.com"));
  EXPECT_EQ(person.Addresses()->Count(), 2);

  // The description still clashes, yet the last message is about the empty e-mail.
  second.Email()->clear();
  second.Save();
  EXPECT_EQ(prompter.Texts.last(), QStringLiteral("Please enter email adress."));
}

TEST(AddNewEmailDialog, NoListIsReported)
{
  QStringList reports;
  TWinUtils::SetMessageHandler([&reports](const QString &aText) { reports << aText; });
  QString desc;
  QString email;
  // Without a list the call returns false, and the report names "DisplayAddNewEmail" rather than
  // the function called here.
  EXPECT_FALSE(ShowAddNewEmailForList(nullptr, desc, email));
  // The handler holds a reference to the local list, so it is removed before the first ASSERT,
  // which could leave the test early.
  TWinUtils::SetMessageHandler(nullptr);
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports.first().contains(QStringLiteral("Address list was not valid.")));
  EXPECT_TRUE(reports.first().contains(QStringLiteral("DisplayAddNewEmail")));
}

TEST(AddNewDescDialog, EveryEntryCountsInAnyCase)
{
  TScriptedPrompter prompter;
  TQVPersonData person;
  TQVAddress *mail = person.Addresses()->New();
  // This entry has only an e-mail, yet its name counts as taken here.
  mail->SetDescription(QStringLiteral("Work mail"));
  mail->SetEmail(QStringLiteral("w@example.com"));
  TfrmAddNewDesc dialog;
  dialog.SetAddressList(person.Addresses());
  dialog.SetChoices({QStringLiteral("Home"), QStringLiteral("Work")});

  // A blank description is refused silently: the dialog isn't accepted and no prompt appears.
  dialog.Description()->setEditText(QString());
  dialog.Save();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_TRUE(prompter.Texts.isEmpty());

  dialog.Description()->setEditText(QStringLiteral("WORK MAIL"));
  dialog.Save();
  EXPECT_NE(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(prompter.Texts.size(), 1);

  dialog.Description()->setEditText(QStringLiteral("Home"));
  dialog.Save();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(person.Addresses()->Count(), 1) << "the dialog only asks; the tab creates the entry";
}

// The dialogs' fields take what their columns take on each engine: a paste
// of 303 characters is refused whole with one message naming the limit,
// and a paste that just fits is taken.
TEST(AddNewDialogs, APasteLongerThanTheColumnIsRefusedWholeOnEveryEngine)
{
  QStringList messages;
  RecordContactMessages(&messages);
  for (TADOProviderType provider : {ptSQLite, ptPostgreSQL, ptMySQL}) {
    SCOPED_TRACE(int(provider));
    // Sizes are installed before the dialogs are built, so that a limit taken during construction
    // is already this engine's.
    QVInstallSchemaColumnSizes(provider);
    NewPerson p;
    TfrmAddNewPhone phone(p.Person.Phones());
    TfrmAddNewEmail email(p.Person.Addresses());
    struct Case
    {
      QLineEdit *Edit;
      const char *Table;
      const char *Column;
    };
    const Case cases[] = {{phone.Description()->lineEdit(), "QV_PHONE", "PH_DESCRIPTION"},
                          {phone.AreaCode(), "QV_PHONE", "PH_AREACODE"},
                          {phone.Phone(), "QV_PHONE", "PH_PHONE"},
                          {phone.Extension(), "QV_PHONE", "PH_EXTENSION"},
                          {email.Description(), "QV_ADDRESS", "AD_DESCRIPTION"},
                          {email.Email(), "QV_ADDRESS", "AD_EMAIL"}};
    for (const Case &c : cases) {
      SCOPED_TRACE(c.Column);
      const int limit = QVColumnLimit(QLatin1String(c.Table), QLatin1String(c.Column));
      // With a limit of 0 the paste that just fits would be empty and prove nothing.
      ASSERT_GT(limit, 0);
      // Clears the messages first, so that their count belongs to this paste alone, and selects
      // everything, so that the paste replaces the field's text instead of adding to it.
      auto paste = [&](const QString &aText) {
        messages.clear();
        QGuiApplication::clipboard()->setText(aText);
        c.Edit->selectAll();
        QTest::keyClick(c.Edit, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
      };
      // The old text tells a refusal from a cut: a shortened paste would leave a run of x here
      // instead of "kept".
      c.Edit->setText(QStringLiteral("kept"));
      paste(QString(303, QLatin1Char('x')));
      EXPECT_EQ(c.Edit->text(), QStringLiteral("kept"));
      ASSERT_EQ(messages.size(), 1);
      EXPECT_TRUE(messages[0].contains(QStringLiteral("at most %1 characters").arg(limit))) << messages[0].toStdString();
      // Exactly at the limit, the longest text that must pass without a message.
      paste(QString(limit, QLatin1Char('y')));
      EXPECT_EQ(c.Edit->text(), QString(limit, QLatin1Char('y')));
      EXPECT_TRUE(messages.isEmpty());
    }
  }
  // Ends the recording into the local list; the next line drops the sizes installed by the loop's
  // last round, so later tests don't inherit them.
  RecordContactMessages(nullptr);
  QVClearColumnSizes();
}
