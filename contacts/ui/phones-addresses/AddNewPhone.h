#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class TQVPhoneList;

// Adds one phone number to a contact's phone list, optionally as its
// primary phone. Stays open with what was typed until the phone is added.
class TfrmAddNewPhone : public QDialog
{
  Q_OBJECT

public:
  // aList is not owned.
  explicit TfrmAddNewPhone(TQVPhoneList *aList, QWidget *aParent = nullptr);

  QComboBox *Description() const { return fDescription; }
  QComboBox *CountryCode() const { return fCountryCode; }
  QLineEdit *AreaCode() const { return fAreaCode; }
  QLineEdit *Phone() const { return fPhone; }
  QLineEdit *Extension() const { return fExtension; }
  QCheckBox *SetPrimary() const { return fSetPrimary; }

  void Save();

private:
  void CountryCodeLeft();

  TQVPhoneList *fList;
  QComboBox *fDescription;
  QComboBox *fCountryCode;
  QLineEdit *fAreaCode;
  QLineEdit *fPhone;
  QLineEdit *fExtension;
  QCheckBox *fSetPrimary;
};

// Both check the Modify right on the contact first and return true when a
// phone was added.
bool ShowAddNewPhoneForList(TQVPhoneList *aList);
bool ShowAddNewPhone(int aNAKey);
