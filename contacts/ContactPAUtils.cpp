#include "ContactPAUtils.h"

#include "QVPhoneAddress.h"

namespace {

bool sameDesc(const QString &aLeft, const QString &aRight)
{
  return aLeft.compare(aRight, Qt::CaseInsensitive) == 0;
}

} // namespace

bool TContactPAUtils::DefaultPrimaryPhone(TQVPhoneList &aList, const TQVPhoneList *aCompanyList)
{
  if (aList.PrimPhone())
    return false;
  TQVPhone *phone = aList.Count() > 0 ? aList.GetPhone(0) : nullptr;
  if (!phone && aCompanyList)
    phone = aCompanyList->PrimPhone();
  if (!phone)
    return false;
  aList.SetPrimPhone(phone);
  return true;
}

bool TContactPAUtils::DefaultPrimaryAddress(TQVAddressList &aList, const TQVAddressList *aCompanyList)
{
  if (aList.PrimAddress())
    return false;
  TQVAddress *address = aList.FirstAddress();
  if (!address && aCompanyList)
    address = aCompanyList->PrimAddress();
  if (!address)
    return false;
  aList.SetPrimAddress(address);
  return true;
}

bool TContactPAUtils::DefaultPrimaryEmail(TQVAddressList &aList, const TQVAddressList *aCompanyList)
{
  if (aList.PrimEmail())
    return false;
  TQVAddress *address = aList.FirstEmail();
  if (!address && aCompanyList)
    address = aCompanyList->PrimEmail();
  if (!address)
    return false;
  aList.SetPrimEmail(address);
  return true;
}

bool TContactPAUtils::PhoneDescTaken(const TQVPhoneList &aList, const QString &aDesc)
{
  for (int i = 0; i < aList.Count(); ++i)
    if (const TQVPhone *phone = aList.GetPhone(i); phone && sameDesc(phone->Description(), aDesc))
      return true;
  return false;
}

bool TContactPAUtils::AddressDescTaken(const TQVAddressList &aList, const QString &aDesc, bool aEmailOnly)
{
  for (int i = 0; i < aList.Count(); ++i) {
    const TQVAddress *address = aList.GetAddress(i);
    if (address && (!aEmailOnly || address->IsEmail()) && sameDesc(address->Description(), aDesc))
      return true;
  }
  return false;
}
