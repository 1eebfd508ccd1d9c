/*
 * Picks a contact's primary phone, address and e-mail, checks and adds new entries, and reaches
 * the program's data module for rights, option lists and contact data. CheckNewPhone or
 * CheckNewEmail should run first, because AddPhone and AddEmail do not test the fields themselves.
 * Both adds build the entry in the list, pass it to writeIfStored, and set the primary only after
 * that succeeded, with a second write. Nothing is kept here between calls; the changes live in the
 * lists passed in.
 */
#include "ContactPAUtils.h"

#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPhoneAddress.h"
#include "QVPrompts.h"
#include "QVSecurity.h"

#include <QCoreApplication>

namespace {

// The class declares no tr of its own, so its members find this one; the context string is the key
// translations are looked up under.
QString tr(const char *aText)
{
  return QCoreApplication::translate("TContactPAUtils", aText);
}

// Writes the list when its contact is stored; an in-memory contact (quick
// add) is written with the whole contact later.
bool writeIfStored(TQVList &aList, TQVItem &aNewItem, TQVADOConnection *aConnection, QString &aError)
{
  // An owner key of -1, or no connection, returns true with nothing written and aError untouched:
  // true means no failure, not that the data is in the database.
  if (aList.OwnerDBKey() < 0 || !aConnection)
    return true;
  std::unique_ptr<TQVQuery> query = aConnection->MakeQuery();
  if (aList.SaveToDB(query.get()))
    return true;
  // The entry's own error comes before the list's, and the fixed text fills in when both are
  // empty, so the caller has a reason to show.
  aError = !aNewItem.ExecError().isEmpty() ? aNewItem.ExecError() : aList.ExecError();
  if (aError.isEmpty())
    aError = tr("The database did not accept the change.");
  return false;
}

// Takes a just-added entry out again after its first write failed; one
// that never got a key is dropped harmlessly by the next save.
void withdraw(TQVList &aList, TQVItem *aItem)
{
  aList.Delete(aList.IndexOf(aItem));
}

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

void TContactPAUtils::RemoveEmail(TQVAddressList &aList, TQVAddress *aEntry, const TQVAddressList *aCompanyList)
{
  // An entry from another list, such as the company's, is not found here and stays untouched.
  if (!aEntry || aList.IndexOf(aEntry) < 0)
    return;
  // Noted before the change, since the list may stop naming the entry as its primary once it is
  // deleted.
  const bool wasPrimary = aList.PrimEmail() == aEntry;
  if (aEntry->IsEmail())
    aList.Delete(aList.IndexOf(aEntry));
  else
    aEntry->SetEmail(QString());
  if (!wasPrimary)
    return;
  // Searching after the removal keeps the old address from being picked again. DefaultPrimaryEmail
  // would not do here: it gives up as long as PrimEmail still returns an entry.
  TQVAddress *next = aList.FirstEmail();
  if (!next && aCompanyList)
    next = aCompanyList->PrimEmail();
  if (next)
    aList.SetPrimEmail(next);
}

QString TContactPAUtils::SummaryAddressText(const TQVAddress &aEntry)
{
  // Separators go in only between parts that exist: Austin, TX and 78701 give "Austin, TX", a tab
  // and "78701"; without the city it is "TX", a tab and "78701"; a postal code alone gets no tab.
  QString place = aEntry.City();
  if (!aEntry.State().isEmpty())
    place += (place.isEmpty() ? QString() : QStringLiteral(", ")) + aEntry.State();
  if (!aEntry.Zip().isEmpty())
    place += (place.isEmpty() ? QString() : QStringLiteral("\t")) + aEntry.Zip();
  QStringList lines;
  // The street is copied because replace works in place; its CRLF breaks become the plain line
  // feeds the parts are joined with.
  for (const QString &line : {QString(aEntry.Addr()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")), place,
                              aEntry.Country(), aEntry.Email(), aEntry.Url()})
    if (!line.isEmpty())
      lines << line;
  return lines.join(QLatin1Char('\n'));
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

TPANewCheck TContactPAUtils::CheckNewPhone(const TQVPhoneList &aList, const TNewPhoneFields &aFields)
{
  // The number is tested last, so pncEmptyPhone also tells that the description is filled in and
  // free; a caller whose user agrees to go on need not check it again.
  if (aFields.Desc.isEmpty())
    return pncEmptyDesc;
  if (PhoneDescTaken(aList, aFields.Desc))
    return pncDuplicateDesc;
  if (aFields.PhoneNum.isEmpty())
    return pncEmptyPhone;
  return pncOK;
}

TPANewCheck TContactPAUtils::CheckNewEmail(const TQVAddressList &aList, const QString &aDesc, const QString &aEmail)
{
  if (aEmail.isEmpty())
    return pncEmptyEmail;
  if (aDesc.isEmpty())
    return pncEmptyDesc;
  if (AddressDescTaken(aList, aDesc, true))
    return pncDuplicateDesc;
  return pncOK;
}

TQVPhone *TContactPAUtils::AddPhone(TQVPhoneList &aList, TQVADOConnection *aConnection,
                                    const TNewPhoneFields &aFields, bool aSetPrimary, QString &aError)
{
  aError.clear();
  TQVPhone *phone = aList.New();
  if (!phone) {
    aError = tr("The phone number could not be created.");
    return nullptr;
  }
  phone->SetDescription(aFields.Desc);
  phone->SetCountryCode(aFields.CountryCode);
  phone->SetAreaCode(aFields.AreaCode);
  phone->SetPhoneNum(aFields.PhoneNum);
  phone->SetExt(aFields.Ext);
  if (!writeIfStored(aList, *phone, aConnection, aError)) {
    withdraw(aList, phone);
    return nullptr;
  }
  // Set only once the phone is stored, so a failed first write leaves no primary pointing at a
  // withdrawn entry; the link then needs a write of its own.
  if (aSetPrimary) {
    aList.SetPrimPhone(phone);
    // The phone itself is stored by now; only the primary link is missing,
    // and the user is told so without losing the phone.
    if (!writeIfStored(aList, *phone, aConnection, aError))
      aError = tr("The phone number was saved but could not be made the primary phone number: %1").arg(aError);
  }
  // A phone can come back with text in aError, when only the primary link failed; callers must
  // look at both.
  return phone;
}

TQVAddress *TContactPAUtils::AddEmail(TQVAddressList &aList, TQVADOConnection *aConnection, const QString &aDesc,
                                      const QString &aEmail, bool aSetPrimary, QString &aError)
{
  aError.clear();
  // The contact's first e-mail address is its primary one; a postal entry
  // without an e-mail does not count.
  const bool wasEmpty = aList.EmailsCount() == 0;
  // Added after the count above, or the new entry could count itself and not pass as the first.
  TQVAddress *address = aList.New();
  if (!address) {
    aError = tr("The email address could not be created.");
    return nullptr;
  }
  address->SetDescription(aDesc);
  address->SetEmail(aEmail);
  if (!writeIfStored(aList, *address, aConnection, aError)) {
    withdraw(aList, address);
    return nullptr;
  }
  if (aSetPrimary || wasEmpty) {
    aList.SetPrimEmail(address);
    if (!writeIfStored(aList, *address, aConnection, aError))
      aError = tr("The email address was saved but could not be made the primary email address: %1").arg(aError);
  }
  return address;
}

bool TContactPAUtils::CheckModifyRight(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  // Without a data module the right counts as missing, and the message below shows an empty user
  // name, as it does without a directory connection.
  if (datamod &&
      TQVSecurity::GetModify(datamod->GetEffectiveRights(datamod->DBConnection(), aNAKey, QStringLiteral("QV_NAME"))))
    return true;
  const QString user = datamod && datamod->LDAPCon() ? datamod->LDAPCon()->LDAPDN() : QString();
  QVMessageDlg(tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact your "
                  "Quorvane Administrator to obtain access to modify this contact.")
                 .arg(user),
               TQVMsgDlgType::mtWarning, {mrOk});
  return false;
}

QStringList TContactPAUtils::DescriptionChoices(int aOptionCode)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  TQVOptionManager *options = filler ? filler->OptionManager() : nullptr;
  TQVOptionList *list = options ? options->OptionsByCode(aOptionCode) : nullptr;
  return list ? list->OptionList() : QStringList();
}

TQVADOConnection *TContactPAUtils::Connection()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DBConnection() : nullptr;
}

std::unique_ptr<TQVContactWithAddresses> TContactPAUtils::LoadContactParts(int aNAKey, int aFillOptions)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!filler)
    return nullptr;
  // The filler came from the data module, so datamod is not null from here on. The int must hold
  // TQVFillOptionsSet values.
  const auto options = static_cast<TQVFillOptionsSet>(aFillOptions);
  switch (datamod->GetConTypeFromKey(aNAKey)) {
  case 1:
    return filler->FillPersonDataByKey(aNAKey, options, 0, 0);
  case 2:
    return filler->FillCompanyDataByKey(aNAKey, options, 0, 0);
  default:
    return nullptr;
  }
}
