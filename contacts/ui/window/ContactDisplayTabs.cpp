/*
 * Keeps one contact record behind a row of tabs and carries it between the tab widgets and the
 * database. The constructor builds the pages; CreateContactData or CreatecontactData then fills
 * fRecord, and giveParts hands each tab its share of it. Edits reach the database by two routes:
 * tabs call back into saveNow while the window is open, and SaveContactInfo commits what is still
 * in the editors and saves when the host closes. Both routes settle clashes with other users in
 * resolvingConflicts, and neither writes once fInputDropped is set.
 */
#include "ContactDisplayTabs.h"
#include "internal/ContactIcons.h"

#include "CU.h"
#include "ContactCommentsDisplay.h"
#include "ContactGroupsDisplay.h"
#include "ContactEventsDisplay.h"
#include "ContactHistoryDisplay.h"
#include "ContactMembersDisplay.h"
#include "ContactNameDisplay.h"
#include "ContactOpp.h"
#include "ContactPADisplay.h"
#include "ContactPropertyFrame.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVRegRdr.h"
#include "QVUtils.h"
#include "Records.h"
#include "SaveConflict.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmContactDisplayTabs::TfrmContactDisplayTabs(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmContactDisplayTabs"));
  createWidgets();
  // The flag starts out true in the class, so a page change during construction fills nothing.
  // From here on pcContactChange reacts.
  fCreating = false;
}

TfrmContactDisplayTabs::~TfrmContactDisplayTabs() = default;

QStringList TfrmContactDisplayTabs::TabNames()
{
  // These are lookup keys, not captions: each must equal the qvTabName property createWidgets sets
  // on its page, and they stay untranslated. The placeholder page is left out.
  return {QStringLiteral("Name"),     QStringLiteral("Phone & Address"), QStringLiteral("Groups"),
          QStringLiteral("History"),  QStringLiteral("Events"),          QStringLiteral("Comments"),
          QStringLiteral("Opportunity"), QStringLiteral("Members"),      QStringLiteral("Properties")};
}

void TfrmContactDisplayTabs::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pcContact = new QTabWidget(this);
  pcContact->setObjectName(QStringLiteral("pcContact"));
  pcContact->setFocusPolicy(Qt::StrongFocus);
  layout->addWidget(pcContact);
  frmContactNameDisplay = new TfrmContactNameDisplay(fDatamod, fRecords, pcContact);
  tsName = frmContactNameDisplay;
  // Lookups go by this property because captions vary: tr() may translate them, and the
  // opportunity page takes its caption from the database's words.
  tsName->setProperty("qvTabName", QStringLiteral("Name"));
  pcContact->addTab(tsName, tr("Name"));
  frmContactPADisplay = new TfrmContactPADisplay(pcContact);
  frmContactPADisplay->setProperty("qvTabName", QStringLiteral("Phone & Address"));
  // A single ampersand in a tab caption marks a shortcut letter, so it is doubled here to show as
  // "Phone & Address"; the property above keeps the single one.
  pcContact->addTab(frmContactPADisplay, tr("Phone && Address"));
  frmContactGroupsDisplay = new TfrmContactGroupsDisplay(fDatamod, pcContact);
  frmContactGroupsDisplay->setProperty("qvTabName", QStringLiteral("Groups"));
  pcContact->addTab(frmContactGroupsDisplay, tr("Groups"));
  frmContactHistoryDisplay = new TfrmContactHistoryDisplay(fRecords, pcContact);
  frmContactHistoryDisplay->setProperty("qvTabName", QStringLiteral("History"));
  pcContact->addTab(frmContactHistoryDisplay, tr("History"));
  frmContactEventsDisplay = new TfrmContactEventsDisplay(fRecords, pcContact);
  frmContactEventsDisplay->setProperty("qvTabName", QStringLiteral("Events"));
  pcContact->addTab(frmContactEventsDisplay, tr("Events"));
  frmContactCommentsDisplay = new TfrmContactCommentsDisplay(pcContact);
  frmContactCommentsDisplay->setProperty("qvTabName", QStringLiteral("Comments"));
  pcContact->addTab(frmContactCommentsDisplay, tr("Comments"));
  frmContactOpp = new TfrmContactOpp(fDatamod, fRecords, pcContact);
  frmContactOpp->setProperty("qvTabName", QStringLiteral("Opportunity"));
  pcContact->addTab(frmContactOpp, fRecords.DBWordOr(2404, "Opportunities"));
  frmContactMembersDisplay = new TfrmContactMembersDisplay(fDatamod, fRecords, pcContact);
  frmContactMembersDisplay->setProperty("qvTabName", QStringLiteral("Members"));
  pcContact->addTab(frmContactMembersDisplay, tr("Members"));
  frmContactProperty = new TfrmContactProperty(fDatamod, pcContact);
  tsProperties = frmContactProperty;
  tsProperties->setProperty("qvTabName", QStringLiteral("Properties"));
  pcContact->addTab(tsProperties, tr("Properties"));
  // The page a project window opens at; it has no tab name, so no setting
  // or caller can reach it.
  tsNone = new QWidget(pcContact);
  tsNone->setObjectName(QStringLiteral("tsNone"));
  pcContact->addTab(tsNone, tr("None"));
  QVSetContactTabIcons(pcContact);
  // Connected last because adding the first page makes it current and emits currentChanged, at a
  // time when the later page pointers are still null.
  connect(pcContact, &QTabWidget::currentChanged, this, &TfrmContactDisplayTabs::pcContactChange);
}

void TfrmContactDisplayTabs::SetCDMode()
{
  frmContactNameDisplay->SetCDMode();
  frmContactPADisplay->SetCDMode();
  frmContactGroupsDisplay->SetCDMode();
  frmContactProperty->SetCDMode();
}

void TfrmContactDisplayTabs::SetQAMode()
{
  // Sets the mode of the tabs only. fRecord.QuickAddMode(), which saveNow and SaveContactInfo
  // test, is not changed here.
  frmContactNameDisplay->SetQAMode();
  frmContactPADisplay->SetQAMode();
  frmContactGroupsDisplay->SetQAMode();
  frmContactProperty->SetQAMode();
}

// Runs after fRecord has been loaded or created, because the tabs receive pointers to objects the
// record holds. After a failed load there may be no contact, so the parts taken from it are passed
// as null rather than read through a null pointer.
void TfrmContactDisplayTabs::giveParts()
{
  frmContactNameDisplay->Init(&fRecord, fCDChangeDescsSubComp, fCDChangeDescsMainComp, fCompanyDispName,
                              fPersonDispName, [this] { saveNow(); });
  frmContactCommentsDisplay->Init(fRecord.Contact());
  // The cast gives null both for a missing contact and for a type without addresses; the phone and
  // address lists are then null too.
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(fRecord.Contact());
  TQVPersonData *person = fRecord.Person();
  // Company() is called only when the person's company exists already; otherwise the tab gets null
  // company lists.
  TQVCompanyData *company = person && person->IsCompanyCreated() ? person->Company() : nullptr;
  frmContactPADisplay->Init(withAddresses ? withAddresses->Phones() : nullptr, company ? company->Phones() : nullptr,
                            person ? person->GetGenderType() : gtUnknown, fPrimEmailLabel, fPrimPhoneLabel,
                            fRecord.ConType(), fRecord.Contact() ? fRecord.Contact()->Histories() : nullptr,
                            company ? company->Addresses() : nullptr,
                            withAddresses ? withAddresses->Addresses() : nullptr);
  frmContactPADisplay->SetSaveNow([this] { saveNow(); });
  frmContactGroupsDisplay->Init(fRecord.Contact());
  // The name fields hold the record's values even while another tab is
  // shown first: closing commits them, and empty editors would blank the
  // stored name.
  frmContactNameDisplay->FillFormWithNameInfo();
  TQVContactData *contact = fRecord.Contact();
  // A project keeps no history; a new contact has no name to show yet.
  frmContactHistoryDisplay->Init(fRecord.ConType(),
                                 fRecord.ConType() == ctProject || !contact ? nullptr : contact->Histories(),
                                 fRecord.QuickAddMode() || !contact ? QString() : contact->DisplayName());
  frmContactEventsDisplay->Init(fRecord.ConType(), fRecord.Person(), fRecord.Project(), fRecord.Company());
  frmContactProperty->Init(contact ? contact->Properties() : nullptr, fRecord.ConType());
  // A project, and a new contact, have no opportunities here.
  const bool opps = contact && !fRecord.QuickAddMode() && fRecord.ConType() != ctProject;
  // The tab gets its Init in every case; a null list is what tells it that there are no
  // opportunities to show.
  frmContactOpp->Init(fDatamod.DataFiller(), fRecord.ConType(), fOppKey,
                      contact ? contact->DisplayName() : QString(), opps ? contact->Opportunities() : nullptr);
  // The record is marked before saving, so that SaveChanges inside saveNow already finds the mark.
  frmContactProperty->SetValueSaved([this] {
    fRecord.MarkRevised();
    saveNow();
  });
}

bool TfrmContactDisplayTabs::CreateContactData(TQVContactType aType, int aKey, int aOppKey)
{
  // Stored before giveParts runs, which passes it on to the opportunity tab.
  fOppKey = aOppKey;
  int months = 36;
  {
    // The block ends the reader's life before the database load starts. The value read replaces
    // the 36 above and limits how much history Load is asked for.
    TQVRegRdr reg;
    months = reg.CDHistoryAmount();
  }
  const bool ok = fRecord.Load(fDatamod.DataFiller(), aType, aKey, months);
  // The members tab works from the company's key instead of a part of the record, so it is set up
  // here and not in giveParts.
  if (aType == ctCompany)
    frmContactMembersDisplay->Init(aKey);
  // Even a failed load hands over what the record holds, so the window can show it; the tabs and
  // the record are then locked against changes.
  giveParts();
  if (!ok)
    SetReadOnlyMode();
  return ok;
}

void TfrmContactDisplayTabs::CreatecontactData(TQVContactType aType)
{
  fRecord.CreateNew(aType);
  giveParts();
}

QWidget *TfrmContactDisplayTabs::GeTcxTabSheetFromTabDesc(const QString &aTabName) const
{
  // The placeholder is skipped by pointer because its missing property reads as an empty string:
  // an empty aTabName would otherwise match it instead of falling through to the Name tab.
  for (int i = 0; i < pcContact->count(); ++i)
    if (pcContact->widget(i) != tsNone && pcContact->widget(i)->property("qvTabName").toString() == aTabName)
      return pcContact->widget(i);
  return tsName;
}

QString TfrmContactDisplayTabs::TabName(QWidget *aTab) const
{
  return aTab ? aTab->property("qvTabName").toString() : QString();
}

void TfrmContactDisplayTabs::SetActivePage(QWidget *aTab)
{
  // QTabWidget signals only a real change of page. When aTab is already current, is null or is not
  // one of the pages, the handler is called directly, so the page in front is still filled.
  if (aTab && pcContact->indexOf(aTab) >= 0 && pcContact->currentWidget() != aTab)
    pcContact->setCurrentWidget(aTab); // fills through the change handler
  else
    pcContactChange(pcContact->currentIndex());
}

// Ignores the index and asks for the current widget. Pages without a branch here, such as groups
// and comments, get their content from Init. The others are refilled at each activation, except
// the properties page.
void TfrmContactDisplayTabs::pcContactChange(int)
{
  if (fCreating)
    return;
  if (pcContact->currentWidget() == tsName)
    frmContactNameDisplay->FillFormWithNameInfo();
  else if (pcContact->currentWidget() == frmContactPADisplay)
    frmContactPADisplay->FillFormWithInfo();
  else if (pcContact->currentWidget() == frmContactHistoryDisplay)
    frmContactHistoryDisplay->FillTreeList();
  else if (pcContact->currentWidget() == frmContactEventsDisplay)
    frmContactEventsDisplay->FillFormWithEventInfo();
  else if (pcContact->currentWidget() == frmContactOpp)
    frmContactOpp->FillTreeList();
  else if (pcContact->currentWidget() == tsProperties && !fPropertiesFilled) {
    // Properties are filled once, at the first visit. The flag is set before filling, so a page
    // change during the fill cannot start a second one.
    fPropertiesFilled = true;
    frmContactProperty->FillPropertyTabs();
  }
}

void TfrmContactDisplayTabs::SetReadOnlyMode()
{
  fRecord.SetCanModify(false);
  frmContactNameDisplay->SetReadOnlyMode();
  frmContactPADisplay->SetReadOnlyMode();
  frmContactCommentsDisplay->SetReadOnlyMode();
  frmContactMembersDisplay->SetReadOnlyMode();
  frmContactProperty->SetReadOnlyMode();
  frmContactOpp->SetReadOnlyMode();
}

void TfrmContactDisplayTabs::DropInput()
{
  // saveNow looks only at fInputDropped, while SaveContactInfo stops on either flag. Nothing in
  // this class sets them back.
  fInputDropped = true;
  fSaveContact = false;
}

void TfrmContactDisplayTabs::saveNow()
{
  // A new contact is not written field by field; its first save is the one in SaveContactInfo.
  if (fRecord.QuickAddMode() || fInputDropped)
    return;
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  // The first attempt runs while the arguments are evaluated; the lambda serves only for repeats
  // after a conflict. A conflict question the user cancels also comes back as srFailed and is
  // reported below.
  const auto result = resolvingConflicts(fRecord.SaveChanges(filler), [this, filler] { return fRecord.SaveChanges(filler); });
  if (result == TQVContactDisplayRecord::srFailed && fReportSaveError)
    fReportSaveError(fRecord.LastError());
}

TQVContactDisplayRecord::TSaveResult
TfrmContactDisplayTabs::resolvingConflicts(TQVContactDisplayRecord::TSaveResult aResult,
                                           const std::function<TQVContactDisplayRecord::TSaveResult()> &aSaveAgain)
{
  // Repeats because the new attempt can meet yet another change. For example, srConflict, an
  // answer and then srSaved ends after one round. srConflict itself never leaves this method: the
  // loop ends on another result or returns srFailed.
  while (aResult == TQVContactDisplayRecord::srConflict) {
    TQVConflictChoice choice;
    if (!TfrmSaveConflict::Ask(fRecord.SaveConflicts(), choice, this)) {
      // Nothing was written; the window keeps the user's input and the
      // next save meets the other user's change again.
      return TQVContactDisplayRecord::srFailed;
    }
    // The choice goes into the record before the next attempt, which would otherwise start from
    // the same unresolved conflict.
    fRecord.ResolveSaveConflicts(choice);
    aResult = aSaveAgain();
    if (choice == TQVConflictChoice::KeepTheirs)
      // The fields show the values kept; the tab that saved may be
      // inside its own change signal, so it is refilled afterwards.
      QMetaObject::invokeMethod(this, [this] { ShowRecordValues(); }, Qt::QueuedConnection);
  }
  return aResult;
}

void TfrmContactDisplayTabs::ShowRecordValues()
{
  frmContactNameDisplay->FillFormWithNameInfo();
  frmContactCommentsDisplay->Init(fRecord.Contact());
  frmContactPADisplay->FillFormWithInfo();
}

bool TfrmContactDisplayTabs::SaveContactInfo()
{
  // Taking the focus away from an editor lets it finish its input first. The commits that follow
  // move the remaining text into the record, and must come before the save, which writes the
  // record and not the editors.
  pcContact->setFocus();
  frmContactNameDisplay->CommitAll();
  frmContactPADisplay->CommitPendingEdit();
  frmContactCommentsDisplay->CommitComment();
  // False here means that no save was attempted, not that one failed.
  if (!fSaveContact || fInputDropped)
    return false;
  // Read before saving, so the test below does not depend on what SaveOnClose does to the mode.
  const bool newContact = fRecord.QuickAddMode();
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  const auto result = resolvingConflicts(fRecord.SaveOnClose(filler, QVCreatorName()),
                                         [this, filler] { return fRecord.SaveOnClose(filler, QVCreatorName()); });
  // Group membership follows only after the contact itself was saved. A chosen security group
  // joins the list as text, so key 7 is added as "7"; -1 means none was chosen.
  if (newContact && result == TQVContactDisplayRecord::srSaved) {
    if (fQASecrGroupKey >= 0)
      frmContactGroupsDisplay->fGroupKeyList << QString::number(fQASecrGroupKey);
    frmContactGroupsDisplay->SaveQAGroupMembership();
  }
  return result != TQVContactDisplayRecord::srFailed;
}

bool TfrmContactDisplayTabs::CompanyNameExists()
{
  TQVCompanyData *company = fRecord.Company();
  if (!company)
    return false;
  const int key = fDatamod.GetCompanyNAKeyFromDisplayName(company->DisplayName());
  // A match on the company's own key is no duplicate: for stored company 12, finding 12 gives
  // false and finding 15 gives true.
  return key > 0 && key != company->DBKey();
}

bool TfrmContactDisplayTabs::OkayToSave()
{
  // The name is tested first, so a blank name ends the check before CheckQAGroup runs. The group
  // key it is given is the one SaveContactInfo uses later.
  return DisplayNameFilled() && TCU::CheckQAGroup(fDatamod.DataFiller(), fQASecrGroupKey);
}

bool TfrmContactDisplayTabs::DisplayNameFilled()
{
  pcContact->setFocus();
  frmContactNameDisplay->CommitAll();
  TQVContactData *c = fRecord.Contact();
  // With no contact there is no name to demand, so the answer is true; a name of spaces only
  // counts as empty.
  return !c || !c->DisplayName().trimmed().isEmpty();
}

bool TfrmContactDisplayTabs::ContactIsFilledOut()
{
  frmContactNameDisplay->CommitAll();
  TQVContactData *c = fRecord.Contact();
  if (!c)
    return false;
  // The list holds addresses, so these getters must return references to stored strings. One
  // non-blank name is enough; failing that, a single phone or address counts, for types that have
  // them.
  for (const QString *s : {&c->DisplayName(), &c->FirstName(), &c->MiddleName(), &c->LastName()})
    if (!s->trimmed().isEmpty())
      return true;
  if (auto *w = dynamic_cast<TQVContactWithAddresses *>(c))
    return w->Phones()->Count() > 0 || w->Addresses()->Count() > 0;
  return false;
}

void TfrmContactDisplayTabs::SetNameTabFocused()
{
  // isVisible() also needs every parent to be shown, so before the window appears, or with another
  // tab in front, the focus request goes to the display name.
  if (frmContactNameDisplay->edtSalutation->isVisible())
    frmContactNameDisplay->edtSalutation->setFocus();
  else
    frmContactNameDisplay->edtDisplayName->setFocus();
}

void TfrmContactDisplayTabs::ClearNameDisp()
{
  frmContactNameDisplay->ClearNameInfo();
}

bool TfrmContactDisplayTabs::PlaceCallClick()
{
  return frmContactPADisplay->miPlaceCallClick();
}
