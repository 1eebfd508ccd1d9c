#pragma once

#include <QString>

class TQVAddressList;
class TQVPhoneList;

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
};
