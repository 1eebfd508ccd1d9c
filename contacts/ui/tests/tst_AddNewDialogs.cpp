/*
 * Drives the dialogs that add a phone number, an email address or a description to a contact,
 * without running them modally. A test fills the fields, calls Save and then compares the dialog's
 * result, the prompts gathered by TScriptedPrompter and the contact's own list. A refused Save
 * leaves the dialog usable, so several tests correct the input or change the scripted answer and
 * call Save again on the same object. The contacts are built in memory, and their lists are handed
 * to the dialogs by pointer.
 */
#include "AddNewDesc.h"
#include "AddNewEmail.h"
#include "AddNewPhone.h"

#include "QVContact.h"
#include "QVPhoneAddress.h"
#include "QVSecurityTestSupport.h"
#include "WinUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// A contact being made in full add: nothing is written, so the dialogs
// work on memory alone.
struct NewPerson
{
  NewPerson()
  {
    // One phone is there from the start, so a later Count of 1 means nothing was added and 2 means
    // the new one was.
    TQVPhone *home = Person.Phones()->New();
    home->SetDescription(QStringLiteral("Home"));
    home->SetPhoneNum(QStringLiteral("555 0100"));
  }
  TQVPersonData Person;
};

} // namespace

TEST(AddNewPhoneDialog, DuplicateIgnoringCaseIsRefusedAndTheInputStays)
{
  // Declared before the dialog, so it is destroyed after it.
  TScriptedPrompter prompter;
  NewPerson p;
  TfrmAddNewPhone dialog(p.Person.Phones());
  dialog.Description()->setEditText(QStringLiteral("home"));
  dialog.Phone()->setText(QStringLiteral("555 0199"));
  dialog.Save();
  // A QDialog that has not been finished already reports Rejected, so a refusal can be told only
  // by the result not being Accepted.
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
  // The same dialog is saved twice: No must leave it open with its input, so that Yes can add that
  // entry without further typing.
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
  // findText compares the whole text, so the comma belongs to the list entry; a missing entry
  // gives -1.
  const int canada = dialog.CountryCode()->findText(QStringLiteral("Canada - 1,"));
  ASSERT_GE(canada, 0);
  dialog.CountryCode()->setCurrentIndex(canada);
  // setCurrentIndex does not emit activated, which Qt keeps for a choice by the user. Without this
  // line the handler that cuts "Canada - 1," down to "1" would not run.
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
  // setEditText does not finish an edit, so the signal is sent by hand; "44" must come through the
  // handler unchanged.
  Q_EMIT dialog.CountryCode()->lineEdit()->editingFinished();
  EXPECT_EQ(dialog.CountryCode()->currentText(), QStringLiteral("44"));
}

TEST(AddNewEmailDialog, FirstEmailIsPrimaryAndOnlyEmailOnlyNamesClash)
{
  TScriptedPrompter prompter;
  TQVPersonData person;
  // This entry takes index 0 and has no email, so the first email added below lands at index 1.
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
  // By now "office" exists with an email as well, so the same name in another case clashes. The
  // count stays 2: the postal entry and the first email.
  second.Description()->setText(QStringLiteral("OFFICE"));
  second.Email()->setText(QStringLiteral("x@example.com"));
  second.Save();
  EXPECT_NE(second.result(), QDialog::Accepted);
  EXPECT_EQ(prompter.Texts.size(), 1);
  EXPECT_EQ(second.Email()->text(), QStringLiteral("x@example.com"));
  EXPECT_EQ(person.Addresses()->Count(), 2);

  // The description still clashes, yet the last prompt must be the one about the missing email.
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
  EXPECT_FALSE(ShowAddNewEmailForList(nullptr, desc, email));
  // Cleared ahead of the ASSERT, which leaves the function on failure; the handler holds a
  // reference to the local list.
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
  mail->SetDescription(QStringLiteral("Work mail"));
  mail->SetEmail(QStringLiteral("w@example.com"));
  TfrmAddNewDesc dialog;
  dialog.SetAddressList(person.Addresses());
  dialog.SetChoices({QStringLiteral("Home"), QStringLiteral("Work")});

  // A blank description is refused silently, unlike a duplicate, which prompts once.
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
