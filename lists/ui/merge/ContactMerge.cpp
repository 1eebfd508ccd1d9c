/*
 * Runs the contact merge wizard from the choice of a base contact to the final merge. The keys
 * handed in become candidate rows; leaving the first page loads the base record and sorts the
 * other keys into the merge list, and their records are loaded next. The later pages work on these
 * records in memory, and the last step hands the base record, the merge keys and the listed group
 * and member keys to TQVContactMerge::RunMerge. One flag keeps the window open while that run
 * works on its records, and another keeps a second run from starting.
 */
#include "ContactMerge.h"

#include "internal/ContactMergeRows_p.h"
#include "internal/QVCommaText_p.h"

#include "CU.h"
#include "CustomMsg.h"
#include "QVColumnEdit.h"
#include "QVBusyCursor.h"
#include "QVContact.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVSecurity.h"
#include "Records.h"
#include "uScrollBox.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TQVMergePropertyFrame::~TQVMergePropertyFrame() = default;

namespace {

// Shown by fillContactList each time it loads the list; typesError replaces it when the contact
// types differ.
const char *const kBaseInstructions =
    "!!!PLEASE READ!!!  The contact merge wizard needs a base contact to continue.  The base contact is the contact "
    "which will receive all of the information from the other contacts selected to be merged.  The contact with the "
    "greatest number of child records will automatically be selected as the base contact.  Double click on a contact "
    "to select it as the base contact.  Then click Next to proceed with the merge process.  NOTE:  Once you have "
    "started the merge process you can not go back and select a different base contact.  If you discover that you "
    "selected the wrong base contact, cancel and reopen the merge wizard.";

} // namespace

bool ShowContactMerge(TQVDBDataFiller *aDataFiller, const QStringList &aNAKeyList,
                      const TQVMergePropertyFrameMaker &aPropertyFrameMaker, const QString &aSource)
{
  // Exactly MaxContacts keys still open the wizard; only a larger list is refused.
  if (aNAKeyList.size() > TQVContactMerge::MaxContacts) {
    CustomMessageDlg(TQVContactMerge::TooManyContactsText(int(aNAKeyList.size())), mtInformation, mbOK);
    return true;
  }
  // The window has no parent and deletes itself on closing, so no pointer to it is kept here.
  auto *form = new TfrmContactMerge(QVRecords(), aDataFiller, aNAKeyList, aPropertyFrameMaker);
  form->SetSourceText(aSource);
  form->show();
  return true;
}

// Keeps a reference to aRecords and a plain pointer to aDataFiller, so both must outlive the
// window. The widgets have to exist before goTo and fillContactList use them, and the base page
// must be current before a base is chosen, because ChooseBase does nothing on another page.
TfrmContactMerge::TfrmContactMerge(const TQVRecords &aRecords, TQVDBDataFiller *aDataFiller,
                                   const QStringList &aNAKeyList,
                                   const TQVMergePropertyFrameMaker &aPropertyFrameMaker, QWidget *aParent)
    : QWidget(aParent, Qt::Window), fRecords(aRecords), fDataFiller(aDataFiller), fNAKeyList(aNAKeyList),
      fPropertyFrameMaker(aPropertyFrameMaker)
{
  setObjectName(QStringLiteral("frmContactMerge"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Contact Merge"));
  createWidgets();
  connectSignals();
  resize(760, 520);
  goTo(pgBaseContact);
  fillContactList();
  if (!TQVContactMerge::SameType(fCandidates))
    typesError();
  else
    chooseBaseAnew();
}

// Defaulted here because the header only forward-declares the contact class, and the unique_ptr
// members need its full type to delete their records.
TfrmContactMerge::~TfrmContactMerge() = default;

int TfrmContactMerge::Page() const
{
  return pcMerge->currentIndex();
}

// Null until leaveBasePage has loaded the base; the window keeps ownership.
TQVContactData *TfrmContactMerge::BaseRecord() const
{
  return fBase.get();
}

TQVContactWithAddresses *TfrmContactMerge::base() const
{
  return fBase.get();
}

// The pointers are borrowed from fContactList and end with its next clearing.
QList<TQVContactWithAddresses *> TfrmContactMerge::merges() const
{
  QList<TQVContactWithAddresses *> result;
  for (const auto &contact : fContactList)
    result << contact.get();
  return result;
}

// ---------------------------------------------------------------------------
// Closing

void TfrmContactMerge::keyPressEvent(QKeyEvent *aEvent)
{
  if (aEvent->key() == Qt::Key_Escape) {
    // Closing frees the records the run works on.
    if (!fRunning)
      close();
    // Accepted during a run too, so Escape then does nothing at all.
    aEvent->accept();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

void TfrmContactMerge::closeEvent(QCloseEvent *aEvent)
{
  // The run pumps events, so a request to close can arrive in the middle of it. Closing would
  // delete this window and the records still in use.
  if (fRunning) {
    aEvent->ignore();
    return;
  }
  QWidget::closeEvent(aEvent);
}

bool TfrmContactMerge::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aEvent->type() == QEvent::MouseButtonDblClick) {
    // The position of the edit in its list is also the field number to copy. The cast pointer is
    // only compared with the list entries, and a widget found in neither list goes on to the base
    // class.
    const int addr = int(edMergeAddr.indexOf(static_cast<QLineEdit *>(aWatched)));
    if (addr >= 0) {
      CopyMergeAddressField(addr);
      return true;
    }
    const int phone = int(edMergePhone.indexOf(static_cast<QLineEdit *>(aWatched)));
    if (phone >= 0) {
      CopyMergePhoneField(phone);
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void TfrmContactMerge::cancel()
{
  close();
}

// ---------------------------------------------------------------------------
// Navigation

void TfrmContactMerge::goTo(TPage aPage)
{
  pcMerge->setCurrentIndex(aPage);
  btnNext->setText(aPage == pgNonVisual ? tr("&Finish") : tr("&Next >"));
  // Filled on each arrival, so that copies made after going back are taken into account. After a
  // run the records no longer match the database, so the list is left alone.
  if (aPage == pgNonVisual && !fDone)
    fillUncopied();
}

void TfrmContactMerge::fillUncopied()
{
  lbUncopied->clear();
  // Without a base record the list is empty.
  const QStringList lines = base() ? TQVContactMerge::UncopiedItems(*base(), merges()) : QStringList();
  lbUncopied->addItems(lines);
  lbUncopied->setVisible(!lines.isEmpty());
  lblUncopied->setText(
      lines.isEmpty()
          ? tr("The base contact holds a copy of every phone, address, e-mail address and property value of the "
               "merge contacts.")
          : tr("These phones, addresses, e-mail addresses and property values of the merge contacts are not on the "
               "base contact and will be deleted with the merge contacts. To keep one, go < Back and copy it to "
               "the base contact."));
}

void TfrmContactMerge::SetSourceText(const QString &aText)
{
  lblSource->setText(aText);
  lblSource->setVisible(!aText.isEmpty());
}

void TfrmContactMerge::next()
{
  // A page is filled after goTo has switched to it, and only on the way forward; back() just
  // switches pages.
  switch (Page()) {
  case pgBaseContact:
    if (leaveBasePage()) {
      goTo(pgName);
      {
        // The inner block limits the busy cursor to the loading of the records.
        TQVBusyCursor busy;
        fContactList.clear();
        for (const QString &key : fMergeKeyList) {
          std::unique_ptr<TQVContactData> contact = fDataFiller->FillContactDataByKey(
              key.toInt(), foPhone | foAddress | foCompany | foProperties | foGroups, 0, 0);
          // Ownership moves to fContactList only when the cast succeeds. A contact of another
          // class, or none, is passed over, and the local pointer frees what it still holds.
          if (auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(contact.get())) {
            contact.release();
            fContactList.emplace_back(withAddresses);
          }
        }
      }
      fillNamePage();
    }
    break;
  case pgName:
    // From the address page on there is a page to return to; back() disables the button again on
    // reaching the name page.
    btnBack->setEnabled(true);
    // The name fields are written when the page is left, before the next page shows.
    writeNameFields();
    goTo(pgAddress);
    fillAddressPage();
    break;
  case pgAddress:
    goTo(pgPhone);
    fillPhonePage();
    break;
  case pgPhone:
    goTo(pgProperty);
    fillPropertyPage();
    break;
  case pgProperty:
    goTo(pgGroup);
    fillGroupPage();
    break;
  case pgGroup:
    // Only a company has a member page; for other types the wizard goes straight to the finish
    // page, and back() skips it in the same way.
    if (fConType == ctCompany) {
      goTo(pgMember);
      fillMemberPage();
    } else {
      goTo(pgNonVisual);
    }
    break;
  case pgMember:
    goTo(pgNonVisual);
    break;
  case pgNonVisual:
    runMerge();
    break;
  }
}

void TfrmContactMerge::back()
{
  switch (Page()) {
  case pgAddress:
    goTo(pgName);
    // The base contact cannot be chosen again.
    btnBack->setEnabled(false);
    break;
  case pgPhone:
    goTo(pgAddress);
    break;
  case pgProperty:
    goTo(pgPhone);
    break;
  case pgGroup:
    goTo(pgProperty);
    break;
  case pgMember:
    goTo(pgGroup);
    break;
  case pgNonVisual:
    goTo(fConType == ctCompany ? pgMember : pgGroup);
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// Base page

void TfrmContactMerge::fillContactList()
{
  // Rebuilds rows and candidates together from fNAKeyList, so both must be cleared first. A key
  // that cannot be loaded gets no row.
  tlContacts->clear();
  fCandidates.clear();
  TQVADOConnection *con = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  for (const QString &key : fNAKeyList) {
    TQVMergeCandidate candidate;
    if (TQVContactMerge::LoadCandidate(con, key.toInt(), candidate))
      addContactRow(candidate);
  }
  // The first candidate stands for all, since typesError locks the page when the types differ.
  fConType = fCandidates.isEmpty() ? ctUnknownConType : TQVContactType(fCandidates.first().ConType);
  mmInstructions->setPlainText(tr(kBaseInstructions));
}

void TfrmContactMerge::addContactRow(const TQVMergeCandidate &aCandidate)
{
  fCandidates << aCandidate;
  // The order of the texts is the column order: key, name, company, one column for each count,
  // then the total.
  QStringList texts = {QString::number(aCandidate.Key), aCandidate.DisplayName, aCandidate.OrgName};
  for (int count : aCandidate.Counts)
    texts << QString::number(count);
  texts << QString::number(aCandidate.Total());
  auto *item = new QTreeWidgetItem(tlContacts, texts);
  item->setData(0, KeyRole, aCandidate.Key);
  // This role lies clear of the shared item roles, which end at Qt::UserRole + 5.
  item->setData(0, Qt::UserRole + 10, aCandidate.Picture);
}

void TfrmContactMerge::typesError()
{
  mmInstructions->setPlainText(
      tr("Error:  The contact merge wizard can not merge contacts of different types.  ") +
      tr("Please close the wizard and select a set of contacts that are all of the same type."));
  btnBack->setEnabled(false);
  btnNext->setEnabled(false);
  // The disabled tree also serves as the lock that ChooseBase, AddContact and RemoveContact test,
  // so only closing is left to the user.
  tlContacts->setEnabled(false);
  edBaseContact->setEnabled(false);
  btnCancel->setText(tr("&Close"));
}

void TfrmContactMerge::chooseBaseAnew()
{
  // Reset before choosing: if no candidate is found, or the user may not modify the one found, no
  // base is set and leaveBasePage refuses to go on.
  fBaseKey = -1;
  edBaseContact->clear();
  const int best = TQVContactMerge::ChooseBase(fCandidates);
  if (best >= 0)
    ChooseBase(fCandidates.at(best).Key);
}

void TfrmContactMerge::ChooseBase(int aKey)
{
  if (aKey <= 0 || Page() != pgBaseContact || !tlContacts->isEnabled())
    return;
  // A refusal leaves the base chosen before in place.
  if (!mayModify(aKey)) {
    CustomMessageDlg(tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact "
                        "your Quorvane Administrator to obtain access to modify this contact.")
                         .arg(directoryName()),
                     mtError, mbOK);
    return;
  }
  fBaseKey = aKey;
  // Key 42 with the name Ann Lee reads: Contact Key: 42 "Ann Lee". leaveBasePage also takes an
  // empty field as no base chosen.
  edBaseContact->setText(tr("Contact Key: ") + QString::number(aKey) + QLatin1Char(' ') + QLatin1Char('"') +
                         displayNameOf(aKey) + QLatin1Char('"'));
  for (int i = 0; i < tlContacts->topLevelItemCount(); ++i)
    if (tlContacts->topLevelItem(i)->data(0, KeyRole).toInt() == aKey)
      tlContacts->setCurrentItem(tlContacts->topLevelItem(i));
}

void TfrmContactMerge::OpenContact()
{
  if (QTreeWidgetItem *item = tlContacts->currentItem())
    TCU::OpenContact(item->data(0, KeyRole).toInt(), QString(), -1);
}

void TfrmContactMerge::AddContact()
{
  if (Page() != pgBaseContact || !tlContacts->isEnabled())
    return;
  // The limit holds however the contacts came in.
  if (fNAKeyList.size() >= TQVContactMerge::MaxContacts) {
    // The count includes the contact about to be added, so a list of ten is reported as eleven.
    CustomMessageDlg(TQVContactMerge::TooManyContactsText(int(fNAKeyList.size()) + 1), mtInformation, mbOK);
    return;
  }
  int key = -1;
  // The picker offers companies or persons to suit the list's type; an unknown type, as with an
  // empty list, gives persons.
  if (!PickContact(key, fConType == ctCompany ? pckCompanies : pckPersons, true) || key <= 0)
    return;
  if (fNAKeyList.contains(QString::number(key)))
    return;
  TQVMergeCandidate candidate;
  if (!TQVContactMerge::LoadCandidate(fDataFiller ? fDataFiller->DBConnection() : nullptr, key, candidate))
    return;
  // The key joins the list only after its candidate has loaded, so a failed load changes nothing.
  // The chosen base stays, even if the new contact has more child records.
  fNAKeyList << QString::number(key);
  addContactRow(candidate);
}

void TfrmContactMerge::RemoveContact()
{
  QTreeWidgetItem *item = tlContacts->currentItem();
  if (!item || Page() != pgBaseContact || !tlContacts->isEnabled())
    return;
  if (CustomMessageDlg(tr("Do you want to remove the currently selected contact from the merge process?"),
                       mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  // Read before the row goes, as both ways below destroy the item.
  const int key = item->data(0, KeyRole).toInt();
  fNAKeyList.removeAll(QString::number(key));
  fMergeKeyList.removeAll(QString::number(key));
  // Without its base the list is loaded again from the remaining keys and a new base is chosen.
  // Clearing the tree has already deleted the item by then, so this branch must return before the
  // delete at the end.
  if (key == fBaseKey) {
    fillContactList();
    if (!TQVContactMerge::SameType(fCandidates))
      typesError();
    else
      chooseBaseAnew();
    return;
  }
  for (qsizetype i = 0; i < fCandidates.size(); ++i)
    if (fCandidates.at(i).Key == key) {
      fCandidates.removeAt(i);
      break;
    }
  // Deleting the item also takes its row out of the tree.
  delete item;
}

bool TfrmContactMerge::leaveBasePage()
{
  if (fBaseKey <= 0 || edBaseContact->text().isEmpty()) {
    CustomMessageDlg(tr("You must select a base contact before continuing."), mtError, mbOK | mbCancel);
    return false;
  }
  // Loaded with the same parts as the merge contacts, so that the pages find the same kinds of
  // data on both sides.
  std::unique_ptr<TQVContactData> loaded =
      fDataFiller->FillContactDataByKey(fBaseKey, foPhone | foAddress | foCompany | foProperties | foGroups, 0, 0);
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(loaded.get());
  if (!withAddresses) {
    CustomMessageDlg(tr("Base contact has not been selected."), mtError, mbOK);
    return false;
  }
  // Released only after the cast has succeeded; before that, the early return frees the record
  // through the local pointer.
  loaded.release();
  fBase.reset(withAddresses);
  // Built afresh on each attempt, so a refused attempt leaves no keys behind for the next one.
  // Keys 5, 7 and 9 with base 7 give 5 and 9.
  fMergeKeyList.clear();
  QStringList refused;
  for (const QString &key : fNAKeyList)
    if (key.toInt() > 0 && key.toInt() != fBaseKey) {
      fMergeKeyList << key;
      // The loop goes on after a refusal, so one message names all contacts the user may not
      // delete.
      if (!mayDelete(key.toInt()))
        refused << displayNameOf(key.toInt());
    }
  if (!refused.isEmpty()) {
    CustomMessageDlg(tr("The current user ") + QLatin1Char('"') + directoryName() + QStringLiteral("\" ") +
                         tr("does not have sufficient rights to the selected merge contacts.  ") +
                         tr("The current user lacks delete rights to these contacts: ") +
                         QVCommaText::Join(refused) + QLatin1Char('.'),
                     mtError, mbOK);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Rights and names

bool TfrmContactMerge::mayModify(int aKey)
{
  // Without a data filler the answer is no, here and in mayDelete.
  return fDataFiller && TQVSecurity::GetModify(fDataFiller->ItemRights(QStringLiteral("QV_NAME"), aKey));
}

bool TfrmContactMerge::mayDelete(int aKey)
{
  return fDataFiller && TQVSecurity::GetDelete(fDataFiller->ItemRights(QStringLiteral("QV_NAME"), aKey));
}

// Empty when there is no data filler or no rights model.
QString TfrmContactMerge::directoryName() const
{
  IQVFillerRights *rights = fDataFiller ? fDataFiller->RightsModel() : nullptr;
  return rights ? rights->LDAPDN(fDataFiller->QVLDAPCon()) : QString();
}

QString TfrmContactMerge::displayNameOf(int aKey) const
{
  for (const TQVMergeCandidate &candidate : fCandidates)
    if (candidate.Key == aKey)
      return candidate.DisplayName;
  // A contact that is no candidate is named by its key.
  return QString::number(aKey);
}

// ---------------------------------------------------------------------------
// The run

void TfrmContactMerge::runMerge()
{
  // A finished run, even a failed one, cannot be repeated from the same window.
  if (fRunning || fDone || !fBase)
    return;
  for (QWidget *widget : fProgressWidgets)
    widget->show();
  btnBack->setEnabled(false);
  btnNext->setEnabled(false);
  btnCancel->setEnabled(false);
  // Must be set before the events are pumped, or a waiting close request could delete the window
  // here.
  fRunning = true;
  QCoreApplication::processEvents();

  TQVContactMergeInput input;
  input.BaseKey = fBaseKey;
  // Only lent to the run; fBase still owns the record.
  input.BaseRecord = fBase.get();
  for (const QString &key : fMergeKeyList)
    input.MergeKeys << key.toInt();
  // Groups and members are taken from the rows of the base's trees, so what these lists hold at
  // this moment is what the run receives.
  for (int i = 0; i < tlBaseGroupDesc->topLevelItemCount(); ++i)
    input.GroupKeys << tlBaseGroupDesc->topLevelItem(i)->data(0, KeyRole).toInt();
  for (int i = 0; i < tlBaseMemberDesc->topLevelItemCount(); ++i)
    input.MemberKeys << tlBaseMemberDesc->topLevelItem(i)->data(0, KeyRole).toInt();
  // These callbacks use this window, which the refusal to close keeps alive until RunMerge
  // returns.
  input.MayModify = [this](int aKey) { return mayModify(aKey); };
  input.MayDelete = [this](int aKey) { return mayDelete(aKey); };
  input.DisplayName = [this](int aKey) { return displayNameOf(aKey); };
  input.Progress = [this](const QString &aTask, int aTaskPct, int aOverall) {
    lblTask->setText(aTask);
    pbTask->setValue(aTaskPct);
    pbOverall->setValue(aOverall);
    // Lets the labels and bars repaint during the run, which blocks the event loop; this is also
    // where user input can come in halfway.
    QCoreApplication::processEvents();
  };
  QString error;
  bool ok = false;
  {
    // The cursor is restored at the end of the block, before a message box can open.
    TQVBusyCursor busy;
    ok = TQVContactMerge::RunMerge(fDataFiller, input, error);
  }
  fRunning = false;
  // What the pages copied was written or rolled back with the rest; the
  // records no longer match the database either way.
  fDone = true;
  btnCancel->setEnabled(true);
  btnCancel->setText(tr("&Close"));
  if (!ok) {
    lblTask->setText(tr("The contacts were not merged."));
    CustomMessageDlg(error, mtError, mbOK);
  }
}
