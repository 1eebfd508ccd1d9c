#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class TQVAddressList;

// Adds one e-mail address to a contact's address list, optionally as its
// primary e-mail. Stays open with what was typed until it is added.
class TfrmAddNewEmail : public QDialog
{
  Q_OBJECT

public:
  // aList is not owned.
  explicit TfrmAddNewEmail(TQVAddressList *aList, QWidget *aParent = nullptr);

  QLineEdit *Description() const { return fDescription; }
  QLineEdit *Email() const { return fEmail; }
  QCheckBox *SetPrimary() const { return fSetPrimary; }

  void Save();

private:
  TQVAddressList *fList;
  QLineEdit *fDescription;
  QLineEdit *fEmail;
  QCheckBox *fSetPrimary;
};

// Both check the Modify right on the contact first. The list form hands
// back what was typed for the caller's own rows.
bool ShowAddNewEmailForList(TQVAddressList *aList, QString &aDesc, QString &aEmail);
bool DisplayAddNewEmail(int aNAKey);
