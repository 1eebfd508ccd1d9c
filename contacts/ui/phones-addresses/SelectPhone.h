#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQVContactWithAddresses;
class TQVDBDataFiller;

// What the phone choice answered on OK.
struct TSelectedPhone
{
  QString CountryCode;
  QString AreaCode;
  // The number part alone (what is dialled).
  QString PhoneNum;
  // The formatted number, with the description in front when asked for.
  QString PhoneText;
  QString MemberName;
  int MemberKey = -1;
};

// "Phone Selection Dialog": the contacts of an organisation on the left
// (a company with its person, or with all its members), the phones of the
// focused one on the right. Only contacts the user may read are listed.
class TfrmSelectPhone : public QDialog
{
  Q_OBJECT

public:
  // aForContact: the contact's own phones with its company; else every
  // member of its company. aIncludeDesc: the phone text carries the
  // description.
  TfrmSelectPhone(TQVDBDataFiller *aFiller, bool aForContact, bool aIncludeDesc, QWidget *aParent = nullptr);
  ~TfrmSelectPhone() override;

  void Load(int aNAKey);

  // Hidden columns of the member tree after the display name.
  enum TMemberColumn
  {
    tlcMemberDisplayName,
    tlcMemberNAKey,
    tlcMemberConType,
    tlcMemberSalutation,
    tlcMemberFName,
    tlcMemberMName,
    tlcMemberLName,
    tlcMemberGeneration,
    tlcMemberGender,
    tlcMemberCreationDate,
  };
  enum TPhoneColumn
  {
    tlcPhoneDisplayDesc,
    tlcCountryCode,
    tlcAreaCode,
    tlcPhoneNum,
    tlcPhoneDisplay,
  };

  // "&OK": only with a phone row focused.
  void OKClick();
  void AddPhoneClick();
  int FocusedKey() const;
  // The focused phone and member; valid after OK.
  TSelectedPhone Selected() const;

  // The add-phone step; by default the dialog for a contact key.
  std::function<bool(int aNAKey)> fAddPhone;

  QTreeWidget *tlMembers = nullptr;
  QTreeWidget *tlPhones = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnAddPhone = nullptr;

private:
  void createWidgets();
  QTreeWidgetItem *addMember(QTreeWidgetItem *aParent, int aNAKey, int aType);
  void showPhones();

  TQVDBDataFiller *fFiller;
  bool fForContact;
  bool fIncludeDesc;
  int fNAKey = -1;
  // Key to the filled person or company, with its phones.
  std::map<int, std::unique_ptr<TQVContactWithAddresses>> fSubContactDataList;
};

// The modal routines; true on OK with the chosen phone.
bool SelectContactPhoneWithDesc(int aNAKey, TQVDBDataFiller *aFiller, QString &aPhoneText);
bool SelectContactPhone(int aNAKey, TQVDBDataFiller *aFiller, QString &aPhoneText, bool aWithDesc);
bool SelectContactPhoneParts(int aNAKey, TQVDBDataFiller *aFiller, QString &aCountryCode, bool aWithDesc,
                             QString &aPhoneText, QString &aAreaCode);
bool SelectMemberPhone(int aNAKey, TQVDBDataFiller *aFiller, QString &aMemberName, int &aMemberKey,
                       QString &aPhoneText);
bool SelectMemberPhoneParts(int aNAKey, TQVDBDataFiller *aFiller, QString &aMemberName, int &aMemberKey,
                            QString &aPhoneText, QString &aAreaCode, QString &aCountryCode);
// The choice as a whole, for dialling (the number part); false on cancel.
bool SelectPhone(int aNAKey, TQVDBDataFiller *aFiller, bool aForContact, bool aIncludeDesc, TSelectedPhone &aPhone);
