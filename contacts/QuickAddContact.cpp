/*
 * Checks the input of a quick-add page and turns it into one saved person or company.
 * CheckDisplayName and CheckDuplicates leave the input alone, while Save builds the contact in
 * memory, settles its primary entries and writes it through SaveItem. The primary choices are tied
 * to their entries by text: PrepareGroups fills them with row descriptions, and Save matches the
 * selected text against the company item or the new contact's own entries. Save runs neither the
 * rights check nor the name and duplicate checks, so its caller has to do so beforehand.
 */
#include "QuickAddContact.h"

#include "CU.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSQL.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "Records.h"

namespace {

// The question texts of one primary kind, kept untranslated and passed through trQA when used. The
// table below is indexed by TQAPrimKind, so its rows must stay in the order of that enum; a null
// Title means the kind is never asked about.
struct TPrimTexts
{
  const char *Title;
  const char *LastPiece;
  const char *MiddlePiece;
};

// Fax has no question: it only ever takes the company's or none.
const TPrimTexts kPrimTexts[qaPrimCount] = {
    {QT_TRANSLATE_NOOP("TQuickAddContact", "Select a Primary Phone Number"),
     QT_TRANSLATE_NOOP("TQuickAddContact", "select a different Primary Phone Number."),
     QT_TRANSLATE_NOOP("TQuickAddContact", " doesn't have a Primary Phone Number.  ")},
    {nullptr, nullptr, nullptr},
    {QT_TRANSLATE_NOOP("TQuickAddContact", "Select a Primary Mailing Address"),
     QT_TRANSLATE_NOOP("TQuickAddContact", "select a different Primary Mailing Address."),
     QT_TRANSLATE_NOOP("TQuickAddContact", " doesn't have a Primary Mailing Address.  ")},
    {QT_TRANSLATE_NOOP("TQuickAddContact", "Select a Primary Email Address"),
     QT_TRANSLATE_NOOP("TQuickAddContact", "select a different Primary Email Address."),
     QT_TRANSLATE_NOOP("TQuickAddContact", " doesn't have a Primary Email Address.  ")},
};

// QT_TRANSLATE_NOOP only marks a literal for translation; the lookup happens here at run time. The
// context name must equal the one in the marks, or the texts stay untranslated.
QString trQA(const char *aText)
{
  return QCoreApplication::translate("TQuickAddContact", aText);
}

QString companyWord()
{
  return QVRecords().DBWordOr(2002, "Organization");
}

// Asks which of the remembered descriptions becomes the primary; the
// question has no Cancel and is asked until it is answered. -1 when there
// is nothing to choose from.
int choosePrimary(TQAPrimKind aKind, const QStringList &aDescs, const QString &aText)
{
  if (aDescs.isEmpty() || !kPrimTexts[aKind].Title)
    return -1;
  int picked = -1;
  // A negative pick repeats the question. Testing for a picker on each round keeps the loop from
  // running on where none exists; the result is then -1, as for an empty list.
  while (picked < 0 && TCU::HasListPicker())
    picked = TCU::PickFromList(trQA(kPrimTexts[aKind].Title), aText, aDescs, false);
  return picked;
}

// The company's primary record of a kind, or nullptr.
TQVItem *companyPrimary(TQVCompanyData &aCompany, TQAPrimKind aKind)
{
  switch (aKind) {
  case qaPrimPhone:
    return aCompany.Phones()->PrimPhone();
  case qaPrimFax:
    return aCompany.Phones()->PrimFax();
  case qaPrimMailing:
    return aCompany.Addresses()->PrimAddress();
  case qaPrimEmail:
    return aCompany.Addresses()->PrimEmail();
  default:
    return nullptr;
  }
}

// The casts are unchecked: the item must be a phone for the phone and fax kinds and an address for
// the other two. companyPrimary and ownEntry return items that match the kind they were given, so
// pass the same kind to both calls.
void setPrimary(TQVContactWithAddresses &aContact, TQAPrimKind aKind, TQVItem *aItem)
{
  switch (aKind) {
  case qaPrimPhone:
    aContact.Phones()->SetPrimPhone(static_cast<TQVPhone *>(aItem));
    break;
  case qaPrimFax:
    aContact.Phones()->SetPrimFax(static_cast<TQVPhone *>(aItem));
    break;
  case qaPrimMailing:
    aContact.Addresses()->SetPrimAddress(static_cast<TQVAddress *>(aItem));
    break;
  case qaPrimEmail:
    aContact.Addresses()->SetPrimEmail(static_cast<TQVAddress *>(aItem));
    break;
  default:
    break;
  }
}

// The contact's own entry a primary choice names. The mailing address is
// an entry with a postal part; the e-mail address is an entry that holds
// an e-mail, also when it holds a postal address too.
TQVItem *ownEntry(TQVContactWithAddresses &aContact, TQAPrimKind aKind, const QString &aDesc)
{
  if (aKind == qaPrimPhone || aKind == qaPrimFax)
    return aContact.Phones()->PhoneByDescription(aDesc);
  TQVAddressList *list = aContact.Addresses();
  for (int i = 0; i < list->Count(); ++i) {
    TQVAddress *address = list->GetAddress(i);
    if (address->Description() != aDesc)
      continue;
    // An entry with the right description but the wrong content does not end the search, as a
    // later one of the same name may fit. The first that fits wins; without one the result is
    // nullptr and no primary is set.
    if (aKind == qaPrimMailing ? !address->IsEmail() : !address->IsEmailEmpty())
      return address;
  }
  return nullptr;
}

} // namespace

void TQAPrimGroup::RemoveItem(const QString &aText)
{
  // The selection is remembered as text because removal shifts the positions. With Home, Work,
  // Mobile and index 2, removing Home leaves Mobile selected at index 1; removing Mobile itself
  // gives -1. A text that is not in the list changes nothing.
  const QString selected = SelectedText();
  const int at = Items.indexOf(aText);
  if (at < 0)
    return;
  Items.removeAt(at);
  ItemIndex = selected.isEmpty() ? -1 : Items.indexOf(selected);
}

bool TQuickAddContact::CheckCreateRight(TQVDBDataFiller *aFiller)
{
  // Without a filler there are no rights to read, so the answer is no, and no message is shown.
  if (!aFiller)
    return false;
  if (TQVSecurity::GetWrite(aFiller->AreaRights(TQVRightsArea::Contacts)))
    return true;
  IQVFillerRights *rights = aFiller->RightsModel();
  QVMessageDlg(tr("The current user, \"%1\" has not been given access to create contacts.  Please contact your "
                  "Quorvane Administrator to obtain access to create contacts.")
                   .arg(rights ? rights->LDAPDN(aFiller->QVLDAPCon()) : QString()),
               TQVMsgDlgType::mtInformation, {mrOk});
  return false;
}

// The text is both the item shown and the mark Save looks for in a person's groups. A row
// description equal to it would therefore be taken for the company's entry.
QString TQuickAddContact::CompanyItem(TQAPrimKind aKind)
{
  switch (aKind) {
  case qaPrimPhone:
    return QStringLiteral("Company P.P.N.");
  case qaPrimFax:
    return QStringLiteral("Company P.F.N.");
  case qaPrimMailing:
    return QStringLiteral("Company P.M.A.");
  case qaPrimEmail:
    return QStringLiteral("Company P.E.A.");
  default:
    return {};
  }
}

void TQuickAddContact::PrepareGroups(TQVContactType aConType, const QStringList &aPhoneDescs,
                                     const QStringList &aAddrDescs, TQAPrimGroup aGroups[qaPrimCount])
{
  for (int k = 0; k < qaPrimCount; ++k) {
    TQAPrimGroup &group = aGroups[k];
    group.Items = (k == qaPrimPhone || k == qaPrimFax) ? aPhoneDescs : aAddrDescs;
    if (aConType == ctPerson) {
      group.Items << CompanyItem(TQAPrimKind(k));
      // The company item was just appended, so it sits at the last index: three phone rows give
      // index 3. A company has no such item and starts at 0, or at -1 when there are no rows.
      group.ItemIndex = int(group.Items.size()) - 1;
    } else {
      group.ItemIndex = group.Items.isEmpty() ? -1 : 0;
    }
  }
}

QString TQuickAddContact::CheckDisplayName(const TQuickAddInput &aInput)
{
  if (!aInput.DisplayName.isEmpty())
    return {};
  return tr("The Display Name field must be filled out before closing the form.")
      .replace(QStringLiteral("Display Name"), QVRecords().DBWordOr(2106, "Display Name"));
}

// Collects the wanted searches first and then runs them in a fixed order: display name,
// generational qualifier, phones, e-mails. The first Cancel, or the first Yes that comes with a
// contact, ends the run, so later searches and the company question are skipped. aExistingKey is
// written only together with qadOpenExisting.
TQADuplicateOutcome TQuickAddContact::CheckDuplicates(TQVDBDataFiller *aFiller, TQVRegRdr &aRegRdr,
                                                      const TQuickAddInput &aInput, int &aExistingKey)
{
  struct TSearch
  {
    QString Value;
    int Kind;
  };
  std::vector<TSearch> searches;
  if (aRegRdr.QADupName())
    searches.push_back({aInput.DisplayName.trimmed(), sqDisplayName});
  if (aRegRdr.QADupGeneral())
    searches.push_back({aInput.GenQual.trimmed(), sqGenerational});
  if (aRegRdr.QADupPhone())
    for (const TQAPhoneValues &phone : aInput.Phones)
      searches.push_back({phone.Parts[TQAPhoneValues::qpPhone], sqPhone});
  if (aRegRdr.QADupEmail())
    for (const TQAAddrValues &address : aInput.Addresses)
      searches.push_back({address.Parts[TQAAddrValues::qaEmail], sqEMail});
  for (const TSearch &search : searches) {
    // Blank rows and unfilled names are collected too and drop out here, so an empty value is
    // never searched for.
    if (search.Value.isEmpty())
      continue;
    int key = -1;
    const int answer = TCU::FindAndSelectDuplicate(aFiller, search.Value, search.Kind, key);
    // Cancel in a Yes/No/Cancel question stops what was asked about.
    if (answer == mrCancel)
      return qadStop;
    // A Yes without a key has nothing to open and is treated like a No: the next search follows.
    if (answer == mrYes && key >= 0) {
      aExistingKey = key;
      return qadOpenExisting;
    }
  }
  TQVDatamod *datamod = QVDatamod();
  if (datamod && datamod->GetCompanyNAKeyFromDisplayName(aInput.DisplayName) > 0) {
    // The word for a company is replaced before the name is inserted. The other way round, a name
    // such as "Acme Company" would be altered in the question as well.
    const QString question = tr("There is already a(n) Company named \"%1\".  Do you want to create this Company "
                                "anyway?")
                                 .replace(QStringLiteral("Company"), companyWord())
                                 .arg(aInput.DisplayName);
    if (!TCU::DisplayConfirmationDlg(question, 0))
      return qadStop;
  }
  return qadGoOn;
}

// Works in a fixed order: test the values, build the contact, settle the primaries, save, join the
// group. Up to SaveItem all changes are in memory, so an early return leaves the database as it
// was.
bool TQuickAddContact::Save(TQVDBDataFiller *aFiller, TQuickAddInput &aInput, int aQASecrGroupKey,
                            const QString &aCreator, int &aNewKey, QString &aError)
{
  aError.clear();
  if (!aFiller) {
    aError = tr("No database is open.");
    return false;
  }
  // Every value must read before anything is built: a typed value is
  // never dropped in silence. The store leaves a NUL out of what it writes,
  // so a name holding one is refused here, where the user can mend it.
  const std::pair<QString, const QString *> names[] = {
      {tr("salutation"), &aInput.Salutation}, {tr("first name"), &aInput.FirstName},
      {tr("middle name"), &aInput.MiddleName}, {tr("last name"), &aInput.LastName},
      {tr("generational qualifier"), &aInput.GenQual}, {tr("display name"), &aInput.DisplayName}};
  for (const auto &[label, text] : names)
    if (text->contains(QChar(0))) {
      aError = tr("The %1 holds a NUL character (code 0), which cannot be stored. Remove it and save again.")
                   .arg(label);
      return false;
    }
  for (const TQAPropValues &row : aInput.Properties) {
    // The probe is a throwaway property that shows whether the row can be read. Testing all rows
    // here means an unreadable one stops the save before the user is asked about primaries.
    TQVProperty probe;
    if (!row.IsBlank() && !row.FillProperty(&probe, aError))
      return false;
  }

  std::unique_ptr<TQVContactWithAddresses> contact;
  // The shared base class lets one set of calls fill either kind. Any type other than ctPerson is
  // built as a company.
  if (aInput.ConType == ctPerson)
    contact = std::make_unique<TQVPersonData>();
  else
    contact = std::make_unique<TQVCompanyData>();
  contact->SetSalutation(aInput.Salutation);
  contact->SetFirstName(aInput.FirstName);
  contact->SetMiddleName(aInput.MiddleName);
  contact->SetLastName(aInput.LastName);
  contact->SetGeneration(aInput.GenQual);
  contact->SetGender(aInput.Gender);
  contact->SetDisplayName(aInput.DisplayName);
  contact->SetCreator(aCreator);
  // Synchronisation picks up contacts whose revision is above 0, so a new contact starts at 1.
  contact->SetRevision(1);
  contact->SetActive(aInput.Active);

  // Points into the caller's input, so removed items and changed selections remain there after the
  // return, also when the save fails.
  TQAPrimGroup *groups = aInput.Groups;
  QStringList phoneDescs, addrDescs;
  for (const TQAPhoneValues &row : aInput.Phones) {
    // A blank row creates no entry, so its description must leave both phone choices; otherwise a
    // primary could name a phone that does not exist. The descriptions of filled rows are kept for
    // the question asked further down.
    if (row.IsBlank()) {
      groups[qaPrimPhone].RemoveItem(row.Desc);
      groups[qaPrimFax].RemoveItem(row.Desc);
      continue;
    }
    row.FillPhone(contact->Phones()->New());
    phoneDescs << row.Desc;
  }
  for (const TQAAddrValues &row : aInput.Addresses) {
    if (row.IsBlank()) {
      // As with the phones, one address row feeds two choices, mailing and e-mail, and a blank one
      // leaves both.
      groups[qaPrimMailing].RemoveItem(row.Desc);
      groups[qaPrimEmail].RemoveItem(row.Desc);
      continue;
    }
    row.FillAddress(contact->Addresses()->New());
    addrDescs << row.Desc;
  }

  const bool person = aInput.ConType == ctPerson;
  bool servedByCompany[qaPrimCount] = {};
  std::unique_ptr<TQVCompanyData> company;
  // Only phones and addresses are requested, since the four primaries are taken from these two
  // lists.
  if (aInput.CompanyKey >= 0)
    company = aFiller->FillCompanyDataByKey(aInput.CompanyKey, foPhone | foAddress, 0, 0);
  // Has to come before the loop below, which reads the primaries through contact->Company().
  if (company)
    contact->SetCompany(company.get());
  // Only a person can take over a company's primaries, so the loop does not run for a company. A
  // group with another item selected is left for the second loop.
  for (int k = 0; k < qaPrimCount && person; ++k) {
    const TQAPrimKind kind = TQAPrimKind(k);
    TQAPrimGroup &group = groups[k];
    if (group.SelectedText() != CompanyItem(kind))
      continue;
    if (company) {
      // The contact's copy of the company holds the records the link names.
      if (TQVItem *primary = companyPrimary(*contact->Company(), kind)) {
        setPrimary(*contact, kind, primary);
        // The group still shows the company item, which is no entry of the contact. The flag keeps
        // the second loop from looking it up among the contact's own entries.
        servedByCompany[k] = true;
        continue;
      }
    }
    // Cleared first, so that the choice ends as none when there is nothing to pick from. This is
    // also the outcome for fax, which has no question.
    group.ItemIndex = -1;
    // The question offers the filled rows rather than group.Items, because those still contain the
    // company item that has just proved unusable.
    const QStringList &descs = (kind == qaPrimPhone || kind == qaPrimFax) ? phoneDescs : addrDescs;
    const QString text =
        company ? trQA("Associated ") + companyWord() + trQA(kPrimTexts[k].MiddlePiece ? kPrimTexts[k].MiddlePiece : "") +
                      trQA("This is a required field please select another.")
                : trQA("No associated ") + companyWord() + trQA(" was selected you will need to ") +
                      trQA(kPrimTexts[k].LastPiece ? kPrimTexts[k].LastPiece : "");
    const int picked = choosePrimary(kind, descs, text);
    // The pick is a position in descs, while ItemIndex counts in group.Items, so it is carried
    // over by its text and not by its number.
    if (picked >= 0)
      group.ItemIndex = group.Items.indexOf(descs.at(picked));
  }
  for (int k = 0; k < qaPrimCount; ++k) {
    if (servedByCompany[k] || groups[k].ItemIndex < 0)
      continue;
    // Runs after the questions, so it sees picks made there as well as the page's own selections.
    // A mailing choice naming a row that holds just an e-mail finds no entry and leaves that
    // primary unset.
    if (TQVItem *entry = ownEntry(*contact, TQAPrimKind(k), groups[k].SelectedText()))
      setPrimary(*contact, TQAPrimKind(k), entry);
  }

  TQVPropertyManager *properties = aFiller->PropertyManager();
  for (const TQAPropValues &row : aInput.Properties) {
    if (row.IsBlank())
      continue;
    TQVProperty *value = contact->Properties()->New();
    if (properties)
      if (TQVPropDef *def = properties->PropDefByKey(row.PropDefKey))
        value->SetPropDef(def);
    // The result is not looked at, as this row already passed the probe at the start.
    row.FillProperty(value, aError);
  }

  if (!aFiller->SaveItem(contact.get())) {
    aError = contact->ExecError().isEmpty() ? tr("The contact could not be saved.") : contact->ExecError();
    return false;
  }
  // Read after the save because the contact is new. aNewKey is set only on success; the contact
  // itself is freed on return, so the key is all the caller keeps.
  aNewKey = contact->DBKey();
  // The contact is saved either way; a group the user may not add to is
  // refused and the user told (the contact stays outside it).
  if (aQASecrGroupKey >= 0)
    TQVUtils::AddNewContactToGroups(aFiller->DBConnection(), aFiller, aNewKey, {QString::number(aQASecrGroupKey)});
  return true;
}
