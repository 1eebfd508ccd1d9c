/*
 * Folds one contact into another in two ways. MergeContacts changes the main contact in memory and
 * fills only its gaps, from names through addresses and phones to property values.
 * OverwriteContacts keeps the imported data but gives it the database keys and control values of
 * the stored contact, so that a later save meets the existing rows. Entries are paired by
 * description for addresses and phones, and by definition key for properties. Neither method saves
 * anything itself.
 */
#include "ContactMergeUtil.h"

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPropertyManager.h"

#include <vector>

namespace {

// Lists the views whose values can be copied. Under any other view a merged property is still
// created where the main contact has none, but without a value.
bool carriesValue(int aView)
{
  return aView == QVPropView::EditField || aView == QVPropView::DropDownEditable ||
         aView == QVPropView::DropDownReadOnly || aView == QVPropView::DateField;
}

bool holdsValue(const TQVProperty *aProp, int aView)
{
  // Dates have no empty text to test, so a date value of 0 counts as not set.
  if (aView == QVPropView::DateField)
    return aProp->DateValue() != 0;
  return !aProp->StringValue().isEmpty();
}

void copyValue(TQVProperty *aTarget, const TQVProperty *aSource, int aView)
{
  if (aView == QVPropView::DateField)
    aTarget->SetDateValue(aSource->DateValue());
  else if (aView == QVPropView::EditField || aView == QVPropView::DropDownEditable ||
           aView == QVPropView::DropDownReadOnly)
    aTarget->SetStringValue(aSource->StringValue());
}

// Only an empty field is filled, each on its own: a main contact with a first name but no last
// name keeps the first and takes the other's last name.
void fillEmpty(TQVContactData *aMain, const TQVContactData *aMerge)
{
  if (aMain->Salutation().isEmpty())
    aMain->SetSalutation(aMerge->Salutation());
  if (aMain->FirstName().isEmpty())
    aMain->SetFirstName(aMerge->FirstName());
  if (aMain->MiddleName().isEmpty())
    aMain->SetMiddleName(aMerge->MiddleName());
  if (aMain->LastName().isEmpty())
    aMain->SetLastName(aMerge->LastName());
  if (aMain->DisplayName().isEmpty())
    aMain->SetDisplayName(aMerge->DisplayName());
  if (aMain->Generation().isEmpty())
    aMain->SetGeneration(aMerge->Generation());
  if (aMain->Gender().isEmpty())
    aMain->SetGender(aMerge->Gender());
}

bool hasAddressDescription(TQVAddressList *aList, const QString &aDesc)
{
  for (int i = 0; i < aList->Count(); ++i)
    if (aList->GetAddress(i)->Description() == aDesc)
      return true;
  return false;
}

void mergeAddresses(TQVContactWithAddresses *aMain, TQVContactWithAddresses *aMerge)
{
  TQVAddressList *target = aMain->Addresses();
  TQVAddressList *source = aMerge->Addresses();
  for (int i = 0; i < source->Count(); ++i) {
    const TQVAddress *from = source->GetAddress(i);
    // The test runs against the growing target list, so of two source addresses both described as
    // "Home" only the first is taken when the main contact has none.
    if (hasAddressDescription(target, from->Description()))
      continue;
    TQVAddress *to = target->New();
    if (!to)
      continue;
    // Only the contents are copied. The source's key and control value stay behind, because this
    // is a new entry of the main contact.
    to->SetDescription(from->Description());
    to->SetAddr(from->Addr());
    to->SetCity(from->City());
    to->SetState(from->State());
    to->SetZip(from->Zip());
    to->SetCountry(from->Country());
    to->SetEmail(from->Email());
    to->SetUrl(from->Url());
  }
}

void mergePhones(TQVContactWithAddresses *aMain, TQVContactWithAddresses *aMerge)
{
  TQVPhoneList *target = aMain->Phones();
  TQVPhoneList *source = aMerge->Phones();
  for (int i = 0; i < source->Count(); ++i) {
    const TQVPhone *from = source->GetPhone(i);
    // As with addresses, a phone the main contact already has under this description wins, even
    // when the numbers differ.
    if (target->PhoneByDescription(from->Description()))
      continue;
    TQVPhone *to = target->New();
    if (!to)
      continue;
    to->SetDescription(from->Description());
    to->SetCountryCode(from->CountryCode());
    to->SetAreaCode(from->AreaCode());
    to->SetPhoneNum(from->PhoneNum());
    to->SetExt(from->Ext());
  }
}

void mergeProperties(TQVContactData *aMain, TQVContactData *aMerge, TQVPropertyManager *aPropMan)
{
  TQVPropertyList *target = aMain->Properties();
  TQVPropertyList *source = aMerge->Properties();
  // Removal waits until the loop is over. Deleting at once would move the next property into
  // position i, and the loop would step past it.
  std::vector<TQVProperty *> dropped;
  for (int i = 0; i < source->Count(); ++i) {
    TQVProperty *from = source->GetProperty(i);
    const int defKey = from->PropDefKey();
    // The source's view serves for both sides, since only target properties with the same
    // definition key are compared.
    const int view = TCMU::PropertyView(from, aPropMan);
    bool hasValue = false;
    TQVProperty *lastEmpty = nullptr;
    for (int j = 0; j < target->Count(); ++j) {
      TQVProperty *candidate = target->GetProperty(j);
      if (candidate->PropDefKey() != defKey)
        continue;
      // One value is enough to keep the main contact's data, so the search stops there.
      if (holdsValue(candidate, view)) {
        hasValue = true;
        break;
      }
      // An empty property of the same definition is reused instead of adding another. If two
      // source values share definition 7 and the main contact holds one empty entry for it, the
      // first value fills that entry, and the second then meets a value and is dropped.
      lastEmpty = candidate;
    }
    if (hasValue) {
      dropped.push_back(from);
      continue;
    }
    TQVProperty *to = lastEmpty;
    if (!to) {
      to = static_cast<TQVProperty *>(target->NewItem());
      if (!to)
        continue;
      to->SetDescription(from->Description());
      to->SetPropDefKey(defKey);
      if (from->PropDef())
        to->SetPropDef(from->PropDef());
    }
    if (carriesValue(view))
      copyValue(to, from, view);
  }
  for (TQVProperty *p : dropped) {
    // The position is looked up anew for each property because every deletion shifts the ones
    // behind it.
    const int index = source->IndexOf(p);
    if (index >= 0)
      source->Delete(index);
  }
}

} // namespace

int TCMU::PropertyView(const TQVProperty *aProp, TQVPropertyManager *aPropMan)
{
  // A property's own definition goes first; the manager is asked only for values that carry none.
  if (aProp->PropDef())
    return aProp->PropDef()->View();
  if (aPropMan)
    if (TQVPropDef *def = aPropMan->PropDefByKey(aProp->PropDefKey()))
      return def->View();
  return 0;
}

void TCMU::MergeContacts(TQVContactData *aMainCD, TQVContactData *aMergeCD, TQVPropertyManager *aPropMan)
{
  if (!aMainCD || !aMergeCD)
    return;
  auto *main = dynamic_cast<TQVContactWithAddresses *>(aMainCD);
  auto *merge = dynamic_cast<TQVContactWithAddresses *>(aMergeCD);
  // Both contacts must be of the kind with addresses. This is settled before the first change, so
  // an unsuitable pair is left as it was.
  if (!main || !merge)
    return;
  if (!aPropMan && aMainCD->Filler())
    aPropMan = aMainCD->Filler()->PropertyManager();
  fillEmpty(aMainCD, aMergeCD);
  mergeAddresses(main, merge);
  mergePhones(main, merge);
  mergeProperties(aMainCD, aMergeCD, aPropMan);
}

bool TCMU::OverwriteContacts(TQVContactData *aImportCD, int Name_DBKey, TQVDBDataFiller *aFiller)
{
  // Only positive keys can stand for a stored contact, so 0 or less is refused before anything is
  // read.
  if (!aImportCD || !aFiller || Name_DBKey <= 0)
    return false;
  // Loads the parts that are matched below. The stored contact is a local copy that ends with this
  // method, so only keys and control values are taken from it.
  std::unique_ptr<TQVContactData> stored =
      aFiller->FillContactDataByKey(Name_DBKey, foPhone | foAddress | foCompany | foProperties, 0, 0);
  if (!stored)
    return false;
  aImportCD->SetDBKey(Name_DBKey);
  // The stored control value stays: other databases and the mail systems
  // know the contact by it.
  aImportCD->SetGuidKey(stored->GuidKey());
  auto *to = dynamic_cast<TQVContactWithAddresses *>(aImportCD);
  auto *from = dynamic_cast<TQVContactWithAddresses *>(stored.get());
  if (to && from) {
    TQVAddressList *addresses = to->Addresses();
    for (int i = 0; i < addresses->Count(); ++i) {
      TQVAddress *a = addresses->GetAddress(i);
      // The kind is part of the match, so an e-mail entry "Home" does not take over the row of a
      // postal address "Home".
      if (TQVAddress *match = from->Addresses()->ItemByDescription(a->Description(), a->IsEmail())) {
        a->SetDBKey(match->DBKey());
        a->SetGuidKey(match->GuidKey());
      }
    }
    TQVPhoneList *phones = to->Phones();
    for (int i = 0; i < phones->Count(); ++i) {
      TQVPhone *p = phones->GetPhone(i);
      if (TQVPhone *match = from->Phones()->PhoneByDescription(p->Description())) {
        p->SetDBKey(match->DBKey());
        p->SetGuidKey(match->GuidKey());
      }
    }
    // A primary the import sets replaces the stored one's row instead of
    // adding a second primary of that kind.
    auto keepLink = [](TQVPrimary *aNew, TQVPrimary *aOld) {
      // A link the import did not set keeps its own keys, and a stored link without a positive key
      // has no row to take over.
      if (aNew && aNew->Modified() && aOld && aOld->DBKey() > 0) {
        aNew->SetDBKey(aOld->DBKey());
        aNew->SetGuidKey(aOld->GuidKey());
      }
    };
    keepLink(to->Phones()->PPNLink(), from->Phones()->PPNLink());
    keepLink(to->Phones()->PFNLink(), from->Phones()->PFNLink());
    keepLink(to->Addresses()->PMALink(), from->Addresses()->PMALink());
    keepLink(to->Addresses()->PEALink(), from->Addresses()->PEALink());
  }
  // Properties are matched outside the block above, so they are handled for contacts without
  // addresses too.
  TQVPropertyList *props = aImportCD->Properties();
  for (int i = 0; i < props->Count(); ++i) {
    TQVProperty *p = props->GetProperty(i);
    if (TQVProperty *match = stored->Properties()->PropertyByPropDefKey(p->PropDefKey())) {
      p->SetDBKey(match->DBKey());
      p->SetGuidKey(match->GuidKey());
    }
  }
  return true;
}
