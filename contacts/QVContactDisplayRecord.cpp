/*
 * Holds the one contact a display window works on and decides whether and how it is saved. Load()
 * or CreateNew() fills the pointer that matches the current contact type, and the other methods
 * reach it through Contact(). Both also take a snapshot of the name fields, against which
 * SaveOnClose() decides whether the revision goes up. All saving runs through save(), which
 * refuses after a failed load, without the right to modify or without changes. After a conflict
 * the caller settles it with ResolveSaveConflicts() and saves again.
 */
#include "QVContactDisplayRecord.h"

#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVPhoneAddress.h"
#include "QVPropertyValue.h"

#include <exception>
#include <initializer_list>

TQVContactDisplayRecord::TQVContactDisplayRecord() = default;
TQVContactDisplayRecord::~TQVContactDisplayRecord() = default;

TQVContactData *TQVContactDisplayRecord::Contact() const
{
  // The type picks the pointer, so fCurrentConType must be set together with the object. Null
  // means nothing was loaded or created; the result stays owned by this record.
  switch (fCurrentConType) {
  case ctPerson:
    return fPerson.get();
  case ctCompany:
    return fCompany.get();
  case ctProject:
    return fProject.get();
  default:
    return nullptr;
  }
}

TQVContactAscCompData *TQVContactDisplayRecord::AscComp() const
{
  if (fCurrentConType == ctPerson)
    return fPerson.get();
  if (fCurrentConType == ctCompany)
    return fCompany.get();
  // Projects have no company association, so callers must expect null even when a contact is
  // present.
  return nullptr;
}

namespace {
// The lists a record holds, for change and error checks.
std::vector<TQVList *> listsOf(TQVContactData *aContact)
{
  // Needs a non-null contact. Entries may be null, which the callers test. Phones, addresses and
  // emails are added only when the contact's class has them.
  std::vector<TQVList *> lists{aContact->Histories(), aContact->Events(), aContact->Properties(),
                               aContact->Partptn(), aContact->Opportunities()};
  if (auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(aContact)) {
    lists.push_back(withAddresses->Phones());
    lists.push_back(withAddresses->Addresses());
    lists.push_back(withAddresses->Emails());
  }
  return lists;
}
} // namespace

QString TQVContactDisplayRecord::partErrors() const
{
  // Gathers the error of the contact and those of its lists, one per line; an empty result means
  // that each part was read.
  TQVContactData *contact = Contact();
  if (!contact)
    return {};
  QStringList errors;
  if (!contact->ExecError().isEmpty())
    errors << contact->ExecError();
  for (TQVList *list : listsOf(contact))
    if (list && !list->ExecError().isEmpty())
      errors << list->ExecError();
  return errors.join(QLatin1Char('\n'));
}

bool TQVContactDisplayRecord::Load(TQVDBDataFiller *aFiller, TQVContactType aType, int aKey, int aHistoryMonths)
{
  // Everything of the previous contact is dropped first, so a failed load cannot show old data
  // under the new key.
  fQuickAddMode = false;
  fLoadFailed = false;
  fLastError.clear();
  fPerson.reset();
  fCompany.reset();
  fProject.reset();
  fCurrentConType = aType;
  const TDateTime now = QVDateTime::Now();
  // One day past now, so entries dated later today are still in the range.
  const TDateTime histTo = now + 1;
  // A month counts as 30 days: 6 months reach back 180 days.
  const TDateTime histFrom = now - double(aHistoryMonths) * 30;
  const auto options = TQVFillOptionsSet(ContactDisplayFillOptions);
  try {
    if (!aFiller)
      fLastError = tr("No database is open.");
    else if (aType == ctPerson)
      fPerson = aFiller->FillPersonDataByKey(aKey, options, histFrom, histTo);
    else if (aType == ctCompany)
      fCompany = aFiller->FillCompanyDataByKey(aKey, options, histFrom, histTo);
    else if (aType == ctProject)
      fProject = aFiller->FillProjectDataByKey(aKey, options, histFrom, histTo);
  } catch (const std::exception &e) {
    // An exception becomes a message and takes the same failure path as the other errors.
    fLastError = QString::fromLocal8Bit(e.what());
  }
  // Also reached for a type that none of the branches above handles.
  if (fLastError.isEmpty() && !Contact())
    fLastError = tr("The contact could not be found; another user may have deleted it.");
  // The filler can return a contact although one of its lists failed; saving such a partial
  // contact is what fLoadFailed prevents.
  if (fLastError.isEmpty())
    fLastError = partErrors();
  if (!fLastError.isEmpty()) {
    fLoadFailed = true;
    fLastError = tr("The contact could not be loaded completely. It is shown as far as it was read and will not "
                    "be saved.") +
                 QLatin1Char('\n') + fLastError;
    return false;
  }
  // Taken only after a complete load, as the values later name changes are measured against.
  rememberNameValues();
  return true;
}

void TQVContactDisplayRecord::CreateNew(TQVContactType aType)
{
  // Makes HasChanges() true from the start, so a new contact is saved even if no field was
  // touched.
  fQuickAddMode = true;
  fLoadFailed = false;
  fLastError.clear();
  fCurrentConType = aType;
  fPerson.reset();
  fCompany.reset();
  fProject.reset();
  if (aType == ctPerson) {
    fPerson = std::make_unique<TQVPersonData>();
    fPerson->SetActive(true);
  } else if (aType == ctCompany) {
    fCompany = std::make_unique<TQVCompanyData>();
    fCompany->SetActive(true);
  } else if (aType == ctProject) {
    fProject = std::make_unique<TQVProjectData>();
    fProject->SetConType(ctProject);
  }
  rememberNameValues();
}

void TQVContactDisplayRecord::rememberNameValues()
{
  TQVContactData *c = Contact();
  if (!c)
    return;
  ovSalutation = c->Salutation();
  ovFirstName = c->FirstName();
  ovMiddleName = c->MiddleName();
  ovLastName = c->LastName();
  ovDisplayName = c->DisplayName();
  ovGender = c->Gender();
  // -1 stands for no company. NameChanged() works out the key in the same way, and the two must
  // stay alike or an untouched person would look changed.
  ovCompanyDBKey = (fPerson && fPerson->IsCompanyCreated()) ? fPerson->Company()->DBKey() : -1;
}

bool TQVContactDisplayRecord::NameChanged() const
{
  TQVContactData *c = Contact();
  if (!c)
    return false;
  if (c->Salutation() != ovSalutation || c->FirstName() != ovFirstName || c->MiddleName() != ovMiddleName ||
      c->LastName() != ovLastName || c->DisplayName() != ovDisplayName || c->Gender() != ovGender)
    return true;
  // For a person, moving to another company counts as a name change and so raises the revision on
  // close.
  if (fPerson) {
    const int companyKey = fPerson->IsCompanyCreated() ? fPerson->Company()->DBKey() : -1;
    return companyKey != ovCompanyDBKey;
  }
  return false;
}

bool TQVContactDisplayRecord::HasChanges() const
{
  TQVContactData *c = Contact();
  if (!c)
    return false;
  // The cheap tests come first; after them the lists, the primary links and the company
  // association are searched until one reports a change.
  if (fQuickAddMode || c->Modified())
    return true;
  for (TQVList *list : listsOf(c))
    if (list && list->ModifiedItem())
      return true;
  // A newly chosen primary changes no entry, only its link.
  if (auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(c)) {
    const TQVPhoneList *phones = withAddresses->Phones();
    const TQVAddressList *addresses = withAddresses->Addresses();
    for (const TQVPrimary *link : {phones->PPNLink(), phones->PFNLink(), addresses->PMALink(), addresses->PEALink()})
      if (link && link->Modified())
        return true;
  }
  if (TQVContactAscCompData *asc = AscComp()) {
    // The association has marks of its own, which save() clears after success.
    if (asc->CompanyAssociationBroken() || asc->CompanyChanged() || asc->NameLink()->Modified())
      return true;
    // The company object is looked at separately, as its own fields may have been edited.
    if (asc->IsCompanyCreated() && asc->Company()->Modified())
      return true;
  }
  return false;
}

void TQVContactDisplayRecord::MarkRevised()
{
  // Lifts a revision below 1 to 1 and leaves higher ones alone, so repeated calls change nothing
  // more.
  if (TQVContactData *c = Contact(); c && c->Revision() < 1)
    c->SetRevision(1);
}

bool TQVContactDisplayRecord::phonesChanged() const
{
  // dynamic_cast of a null pointer gives null, so this covers both no contact and one without
  // phones.
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(Contact());
  if (!withAddresses)
    return false;
  const TQVPhoneList *phones = withAddresses->Phones();
  if (phones->ModifiedItem())
    return true;
  for (const TQVPrimary *link : {phones->PPNLink(), phones->PFNLink()})
    if (link && link->Modified())
      return true;
  return false;
}

TQVContactDisplayRecord::TSaveResult TQVContactDisplayRecord::save(TQVDBDataFiller *aFiller)
{
  TQVContactData *c = Contact();
  // Leaves fLastError as it is, so the message of a failed load stays readable.
  if (!c || fLoadFailed || !fCanModify || !HasChanges())
    return srNothingToSave;
  if (!aFiller) {
    fLastError = tr("No database is open.");
    return srFailed;
  }
  // Must come before SaveItem() so that the revision is written with this save.
  if (phonesChanged())
    MarkRevised();
  if (!aFiller->SaveItem(c)) {
    // A failed save counts as a conflict when items report one; the caller can then offer a choice
    // instead of just an error.
    if (!SaveConflicts().empty()) {
      fLastError = tr("Another user changed the same fields of this contact since you opened it.");
      return srConflict;
    }
    fLastError = c->ExecError().isEmpty() ? tr("The contact could not be saved.") : c->ExecError();
    return srFailed;
  }
  fLastError.clear();
  // The key is taken after the save because a new contact has none before. Leaving quick-add mode
  // makes later saves treat it as an existing contact.
  fContactDBKey = c->DBKey();
  fQuickAddMode = false;
  if (TQVContactAscCompData *asc = AscComp()) {
    // Without clearing both marks HasChanges() would stay true and the next close would save
    // again.
    asc->CompanyAssociationSaved();
    asc->SetCompanyChanged(false);
  }
  return srSaved;
}

std::vector<TQVItem *> TQVContactDisplayRecord::SaveConflicts() const
{
  TQVContactData *c = Contact();
  return c ? QVItemsWithSaveConflict(c) : std::vector<TQVItem *>{};
}

void TQVContactDisplayRecord::ResolveSaveConflicts(TQVConflictChoice aChoice)
{
  // Works on its own list of items, so settling one does not disturb the loop. Nothing is written
  // here; the caller has to save again.
  for (TQVItem *item : SaveConflicts()) {
    const bool companyLink = dynamic_cast<TQVNameLink *>(item) != nullptr;
    item->ResolveSaveConflict(aChoice);
    // The colleague's company chosen: the person shows it, and the save
    // writes nothing of the user's own choice.
    if (companyLink && aChoice == TQVConflictChoice::KeepTheirs)
      if (TQVContactAscCompData *asc = AscComp())
        asc->TakeStoredCompany();
  }
}

TQVContactDisplayRecord::TSaveResult TQVContactDisplayRecord::SaveChanges(TQVDBDataFiller *aFiller)
{
  // The name snapshot is not renewed here, so a name saved this way still differs from it when
  // SaveOnClose() compares.
  return save(aFiller);
}

TQVContactDisplayRecord::TSaveResult TQVContactDisplayRecord::SaveOnClose(TQVDBDataFiller *aFiller,
                                                                          const QString &aCreator)
{
  TQVContactData *c = Contact();
  if (!c || fLoadFailed || !fCanModify)
    return srNothingToSave;
  // Kept so that a failed try can be undone below.
  const int revision = c->Revision();
  const bool wasNew = fQuickAddMode;
  if (wasNew) {
    // Creator and first revision are set again on each try, always to the same values, so a new
    // contact needs no undoing.
    c->SetCreator(aCreator);
    c->SetRevision(1);
  } else if (NameChanged()) {
    // With revision 4 a changed name gives 5. If the save fails it returns to 4, and the next
    // close gives 5 again, not 6.
    c->SetRevision(revision + 1);
  }
  const TSaveResult result = save(aFiller);
  if ((result == srFailed || result == srConflict) && !wasNew) {
    // The window stays open: a later close raises the revision once only.
    c->SetRevision(revision);
  }
  // Renewed only after success; following a failure the name must still count as changed.
  if (result == srSaved)
    rememberNameValues();
  return result;
}
