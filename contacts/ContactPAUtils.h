#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TQVADOConnection;
class TQVAddress;
class TQVAddressList;
class TQVPhone;
class TQVContactWithAddresses;
class TQVPhoneList;

// What the add-phone dialog hands over.
struct TNewPhoneFields
{
  QString Desc;
  QString CountryCode;
  QString AreaCode;
  QString PhoneNum;
  QString Ext;
};

// Why a new phone or e-mail cannot be added as typed.
enum TPANewCheck
{
  pncOK,
  pncEmptyDesc,
  pncDuplicateDesc,
  pncEmptyPhone, // a phone without a number: the user is asked, not refused
  pncEmptyEmail,
};

// The rules of the phone and address tab and its add dialogs that need no
// window: which entry becomes a contact's primary one when it has none, and
// when a new description clashes with one the contact already uses.
//
// The primary defaults change the lists in memory only. Whoever holds the
// contact decides whether it may and will be written; merely looking at a
// contact must never write it.
class TContactPAUtils
{
public:
  TContactPAUtils() = delete;

  // With no primary phone: the contact's first phone, or with no phone at
  // all the company's primary phone (kept as inherited). aCompanyList may
  // be null. True when a primary was set.
  static bool DefaultPrimaryPhone(TQVPhoneList &aList, const TQVPhoneList *aCompanyList);
  // With no primary mailing address: the first entry that is not e-mail
  // only, or with no such entry the company's primary mailing address.
  static bool DefaultPrimaryAddress(TQVAddressList &aList, const TQVAddressList *aCompanyList);
  // With no primary e-mail: the first entry with an e-mail, or with no such
  // entry the company's primary e-mail.
  static bool DefaultPrimaryEmail(TQVAddressList &aList, const TQVAddressList *aCompanyList);

  // Descriptions are names the user tells apart by reading, so "home" and
  // "Home" are one description: every test below ignores letter case.
  static bool PhoneDescTaken(const TQVPhoneList &aList, const QString &aDesc);
  // aEmailOnly limits the test to e-mail-only entries (the add-e-mail
  // dialog); otherwise every entry of the list counts.
  static bool AddressDescTaken(const TQVAddressList &aList, const QString &aDesc, bool aEmailOnly);

  // Takes an e-mail address off the contact: an e-mail-only entry goes
  // (kept among the list's deleted items until the save); an entry that also
  // holds a postal address keeps that and loses only its e-mail. A removed
  // primary e-mail is replaced as DefaultPrimaryEmail would choose.
  static void RemoveEmail(TQVAddressList &aList, TQVAddress *aEntry, const TQVAddressList *aCompanyList);

  // An entry as the contact summary shows it, one line each: the street
  // address; city, ", " and state, then a tab and the postal code; the
  // country; the e-mail; the web site. Empty parts and lines are left out.
  static QString SummaryAddressText(const TQVAddress &aEntry);

  // -- Adding one phone or e-mail -------------------------------------------
  static TPANewCheck CheckNewPhone(const TQVPhoneList &aList, const TNewPhoneFields &aFields);
  // Only e-mail-only entries clash: a postal entry may share its name.
  static TPANewCheck CheckNewEmail(const TQVAddressList &aList, const QString &aDesc, const QString &aEmail);

  // Appends the phone and, for a stored contact (owner key 0 or more) with
  // a connection, writes the list at once. A failed write takes the phone
  // out of the list again, so a second try adds it only once; the reason
  // is in aError and the result is null.
  static TQVPhone *AddPhone(TQVPhoneList &aList, TQVADOConnection *aConnection, const TNewPhoneFields &aFields,
                            bool aSetPrimary, QString &aError);
  // The same for an e-mail-only entry. The contact's first e-mail address
  // is made its primary e-mail whether asked or not.
  static TQVAddress *AddEmail(TQVAddressList &aList, TQVADOConnection *aConnection, const QString &aDesc,
                              const QString &aEmail, bool aSetPrimary, QString &aError);

  // The user's Modify right on a contact; without it the user is told so
  // (by directory name) and the result is false.
  static bool CheckModifyRight(int aNAKey);

  // -- The open database ------------------------------------------------------
  // The configured descriptions (6100 phones, 6200 addresses); empty
  // without a database.
  static QStringList DescriptionChoices(int aOptionCode);
  // The program's connection, or null without a database.
  static TQVADOConnection *Connection();
  // A person or company with only the parts asked for (fill options);
  // null for any other contact type or key.
  static std::unique_ptr<TQVContactWithAddresses> LoadContactParts(int aNAKey, int aFillOptions);
};
