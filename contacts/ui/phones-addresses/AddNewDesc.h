#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class TQVAddressList;
class TQVPhoneList;

// Asks for the description of a new entry, refusing one the contact
// already uses (in any letter case).
class TfrmAddNewDesc : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmAddNewDesc(QWidget *aParent = nullptr);

  // Lists to check against; either may be null, neither is owned.
  void SetAddressList(const TQVAddressList *aList) { fAddressList = aList; }
  void SetPhoneList(const TQVPhoneList *aList) { fPhoneList = aList; }
  void SetFieldCaption(const QString &aCaption);
  void SetChoices(const QStringList &aChoices);

  QComboBox *Description() const { return fDescription; }
  void Save();

private:
  const TQVAddressList *fAddressList = nullptr;
  const TQVPhoneList *fPhoneList = nullptr;
  QLabel *fCaption;
  QComboBox *fDescription;
};

// True on OK with the typed description in aDesc.
bool AskAddressDescription(TQVAddressList *aList, QString &aDesc);
