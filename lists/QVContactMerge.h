#pragma once

#include <QList>
#include <QString>

#include <functional>

class TQVADOConnection;
class TQVAddress;
class TQVAddressList;
class TQVDBDataFiller;
class TQVContactData;
class TQVEmailItem;
class TQVEmailList;
class TQVContactWithAddresses;
class TQVPhone;
class TQVPhoneList;
class TQVPropDef;
class TQVProperty;
class TQVPropertyList;

// What the merge wizard hands to the run: the surviving contact, the ones
// folded into it and the memberships chosen on its pages.
struct TQVContactMergeInput
{
  int BaseKey = -1;
  // The base record with everything copied into it on the pages; saved
  // first when given.
  TQVContactData *BaseRecord = nullptr;
  QList<int> MergeKeys;
  QList<int> GroupKeys;
  QList<int> MemberKeys;
  // The user's rights; without them the run asks nobody and refuses.
  std::function<bool(int aKey)> MayModify;
  std::function<bool(int aKey)> MayDelete;
  // Display names for the refusal text; the key when not given.
  std::function<QString(int aKey)> DisplayName;
  // Task text, task percent, overall percent.
  std::function<void(const QString &, int, int)> Progress;
};

// One row of the wizard's base-contact list.
struct TQVMergeCandidate
{
  int Key = -1;
  QString DisplayName;
  QString OrgName;
  int ConType = 0;
  int Picture = 0;
  // Addresses, phones, histories, events, opportunities, groups, members
  // and property values, in the list's column order.
  QList<int> Counts;
  int Total() const;
};

class TQVContactMerge
{
public:
  static constexpr int MaxContacts = 10;
  // The refusal when more contacts are chosen than can be merged at once.
  static QString TooManyContactsText(int aCount);
  // Reads the row of one contact with its child-row counts (a count that
  // fails counts 0); false for a key below 1 or a contact that is not there.
  static bool LoadCandidate(TQVADOConnection *aCon, int aKey, TQVMergeCandidate &aCandidate);
  // The contact with the most child rows; on equal totals the earlier one.
  // -1 for an empty list.
  static int ChooseBase(const QList<TQVMergeCandidate> &aCandidates);
  // All of the contact type of the first.
  static bool SameType(const QList<TQVMergeCandidate> &aCandidates);

  // Copy rules of the wizard's pages. An address matches a base address
  // of the same description and kind (e-mail or postal); a phone one of
  // the same description.
  enum TAddressField { afAddr, afCity, afState, afZip, afCountry, afEmail, afUrl };
  enum TPhoneField { pfCountryCode, pfAreaCode, pfPhone, pfExt };
  // The base's matching address when it has one (aAdded false), else a new
  // copy of the merge address added to the base's list.
  static TQVAddress *CopyAddress(TQVAddressList *aBase, const TQVAddress &aMerge, bool &aAdded);
  // One field into the matching base address; nullptr when the base has
  // none.
  static TQVAddress *CopyAddressField(TQVAddressList *aBase, const TQVAddress &aMerge, TAddressField aField);
  static QString AddressField(const TQVAddress &aAddress, TAddressField aField);
  static TQVPhone *CopyPhone(TQVPhoneList *aBase, const TQVPhone &aMerge, bool &aAdded);
  static TQVPhone *CopyPhoneField(TQVPhoneList *aBase, const TQVPhone &aMerge, TPhoneField aField);
  static QString PhoneField(const TQVPhone &aPhone, TPhoneField aField);
  // An e-mail row of the contact's separate e-mail list: the base's row that
  // holds the same address under any description (aAdded false), else a new
  // copy with the merge row's description. Two descriptions alike say
  // nothing of the addresses behind them, so only the address matches.
  static TQVEmailItem *CopyEmail(TQVEmailList *aBase, const TQVEmailItem &aMerge, bool &aAdded);
  // "Base contact does not have a corresponding "<description>" address."
  // (or phone).
  static QString NoCorrespondingText(const QString &aDescription, bool aPhone);
  // A merge contact's value of aDef into the base's value of the same
  // definition (made when missing): text, list and date views copy the
  // text, linked-contact views the linked key; other views copy nothing
  // and give nullptr.
  static TQVProperty *CopyPropertyValue(TQVPropertyList *aBase, int aBaseKey, TQVPropDef *aDef, TQVProperty &aMerge);
  // Whether a definition of that view can be copied.
  static bool CopiesText(int aView);
  static bool CopiesLink(int aView);

  // What the merge contacts hold that the base holds no copy of, one line
  // per item ("<contact>: phone "Cell" 555 0101"): phones, addresses,
  // e-mail addresses and property values. These go with the merge
  // contacts, so the wizard names them before the run. A phone or address
  // counts as kept when the base has the same number or address under any
  // description.
  static QStringList UncopiedItems(TQVContactWithAddresses &aBase, const QList<TQVContactWithAddresses *> &aMerges);

  // Folds the merge contacts into the base in one transaction: the base is
  // saved, the memberships written, histories, events, opportunities,
  // licence headers and invoices moved and the merge contacts deleted. On
  // any failure everything is rolled back and aError says which step
  // failed; a refusal for lack of rights writes nothing.
  static bool RunMerge(TQVDBDataFiller *aDataFiller, const TQVContactMergeInput &aInput, QString &aError);
};
