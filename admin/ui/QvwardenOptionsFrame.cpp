/*
 * Edits the options of a database, with a tree on the left that chooses a page of the stack on the
 * right. InitFrame() takes the database and LoadOptions() copies the values from fOptions into the
 * controls; SaveOptions() goes the other way through takeControls() and then writes them. Most
 * controls sit in maps keyed by option code, so loops can load and save them. List options use a
 * small editor that changes only its own entries until the page is saved. A directory account
 * taken over by the user waits in fLDAPUsername and fLDAPPassword until a save succeeds.
 */
#include "QvwardenOptionsFrame.h"

#include "DMUU.h"
#include "GetLDAPInfo.h"
#include "QVBusyCursor.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVEncrypt.h"
#include "QVPrompts.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "VZLDAPS.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeWidget>
#include <QVBoxLayout>

TQvwardenOptionsRegRdr::TQvwardenOptionsRegRdr() : TVZFormRegRdr(QStringLiteral("frmQvwardenOptions"), 0, 0) {}

// ---------------------------------------------------------------------------
// TQVOptionListEditor

TQVOptionListEditor::TQVOptionListEditor(const TTexts &aTexts, QWidget *aParent) : QWidget(aParent), fTexts(aTexts)
{
  auto *layout = new QHBoxLayout(this);
  lbList = new QListWidget(this);
  lbList->setObjectName(QStringLiteral("lbList"));
  // The list gets the key presses first, so eventFilter() can offer the button commands from the
  // keyboard.
  lbList->installEventFilter(this);
  layout->addWidget(lbList, 1);
  auto *buttons = new QVBoxLayout;
  auto *add = new QPushButton(tr("&Add"), this);
  fEdit = new QPushButton(tr("&Edit"), this);
  fDelete = new QPushButton(tr("&Delete"), this);
  fUp = new QPushButton(tr("&Up"), this);
  fDown = new QPushButton(tr("Do&wn"), this);
  for (QPushButton *b : {add, fEdit, fDelete, fUp, fDown})
    buttons->addWidget(b);
  // An empty default question means the list has no defaults. The button is then not created, and
  // the Ctrl+J and Ctrl+K keys are off too.
  if (!fTexts.DefaultQuestion.isEmpty()) {
    auto *def = new QPushButton(tr("De&fault"), this);
    buttons->addWidget(def);
    connect(def, &QPushButton::clicked, this, &TQVOptionListEditor::DefaultClick);
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TQVOptionListEditor::AddClick);
  connect(fEdit, &QPushButton::clicked, this, &TQVOptionListEditor::EditClick);
  connect(fDelete, &QPushButton::clicked, this, &TQVOptionListEditor::DeleteClick);
  connect(fUp, &QPushButton::clicked, this, [this] { Move(-1); });
  connect(fDown, &QPushButton::clicked, this, [this] { Move(1); });
  connect(lbList, &QListWidget::currentRowChanged, this, &TQVOptionListEditor::updateButtons);
  updateButtons();
}

QStringList TQVOptionListEditor::Entries() const
{
  QStringList entries;
  for (int i = 0; i < lbList->count(); ++i)
    entries << lbList->item(i)->text();
  return entries;
}

// Replaces the whole list. No row is current after clear(), so the buttons that need one are
// brought up to date here.
void TQVOptionListEditor::SetEntries(const QStringList &aEntries)
{
  lbList->clear();
  lbList->addItems(aEntries);
  updateButtons();
}

void TQVOptionListEditor::updateButtons()
{
  const bool chosen = lbList->currentRow() >= 0;
  for (QPushButton *b : {fEdit, fDelete, fUp, fDown})
    b->setEnabled(chosen);
}

// Compares without regard to case and skips aExceptRow; -1 skips none. Changing row 2 from "Home"
// to "HOME" is therefore allowed, while adding "home" beside it is refused.
bool TQVOptionListEditor::duplicate(const QString &aText, int aExceptRow) const
{
  for (int i = 0; i < lbList->count(); ++i)
    if (i != aExceptRow && lbList->item(i)->text().compare(aText, Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

// Does nothing if there is no prompter, the prompt is cancelled or the text is empty. The new
// entry becomes current, which enables the other buttons through currentRowChanged.
void TQVOptionListEditor::AddClick()
{
  QString text;
  if (!QVPrompter() || !QVPrompter()->InputQuery(fTexts.AddTitle, fTexts.AddPrompt, text) || text.isEmpty())
    return;
  if (duplicate(text, -1)) {
    // arg() is used only if the text has a marker, because Qt prints a warning when there is
    // nothing to replace.
    QVMessageDlg(fTexts.Duplicate.contains(QLatin1String("%1")) ? fTexts.Duplicate.arg(text) : fTexts.Duplicate,
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  lbList->addItem(text);
  lbList->setCurrentRow(lbList->count() - 1);
}

void TQVOptionListEditor::EditClick()
{
  // The buttons are disabled without a current row, but the Enter key still leads here, so the row
  // is tested.
  const int row = lbList->currentRow();
  if (row < 0)
    return;
  QString text = lbList->item(row)->text();
  const QString old = text;
  if (!QVPrompter() || !QVPrompter()->InputQuery(fTexts.EditTitle, fTexts.EditPrompt, text) || text == old ||
      text.isEmpty())
    return;
  if (duplicate(text, row)) {
    QVMessageDlg(fTexts.Duplicate.contains(QLatin1String("%1")) ? fTexts.Duplicate.arg(text) : fTexts.Duplicate,
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  lbList->item(row)->setText(text);
}

// Deletes only on a clear yes; no and cancel both keep the entry. takeItem() hands the item over
// to the caller, so it has to be deleted here.
void TQVOptionListEditor::DeleteClick()
{
  const int row = lbList->currentRow();
  if (row < 0)
    return;
  const QString q = fTexts.DeleteQuestion.contains(QLatin1String("%1"))
                        ? fTexts.DeleteQuestion.arg(lbList->item(row)->text())
                        : fTexts.DeleteQuestion;
  if (QVMessageDlg(q, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
    delete lbList->takeItem(row);
  updateButtons();
}

// The defaults replace the entries instead of being added to them, so the user's own entries are
// lost from the list after a yes.
void TQVOptionListEditor::DefaultClick()
{
  if (QVMessageDlg(fTexts.DefaultQuestion, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) == mrYes)
    SetEntries(fTexts.Defaults);
}

// The target index counts after the item is taken out. Moving B down in A, B, C takes row 1,
// leaves A, C and inserts at 2, which gives A, C, B. A step past either end is ignored, and the
// moved entry stays current so that it can be moved again.
void TQVOptionListEditor::Move(int aDelta)
{
  const int row = lbList->currentRow();
  const int to = row + aDelta;
  if (row < 0 || to < 0 || to >= lbList->count())
    return;
  QListWidgetItem *item = lbList->takeItem(row);
  lbList->insertItem(to, item);
  lbList->setCurrentRow(to);
}

// Returning true keeps a handled key from the list widget, which would otherwise act on it as
// well. J and K without Ctrl are passed on, so typing can still search the list.
bool TQVOptionListEditor::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == lbList && aEvent->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(aEvent);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EditClick();
      return true;
    case Qt::Key_Insert:
      AddClick();
      return true;
    case Qt::Key_Delete:
      DeleteClick();
      return true;
    case Qt::Key_J:
      if (ctrl && !fTexts.DefaultQuestion.isEmpty()) {
        Move(-1);
        return true;
      }
      break;
    case Qt::Key_K:
      if (ctrl && !fTexts.DefaultQuestion.isEmpty()) {
        Move(1);
        return true;
      }
      break;
    default:
      break;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// ---------------------------------------------------------------------------
// TfrmQvwardenOptions

TfrmQvwardenOptions::TfrmQvwardenOptions(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmQvwardenOptions"));
  auto *layout = new QVBoxLayout(this);
  auto *splitter = new QSplitter(this);
  tlDesc = new QTreeWidget(splitter);
  tlDesc->setObjectName(QStringLiteral("tlDesc"));
  tlDesc->setHeaderHidden(true);
  pcOptions = new QStackedWidget(splitter);
  pcOptions->setObjectName(QStringLiteral("pcOptions"));
  splitter->addWidget(tlDesc);
  splitter->addWidget(pcOptions);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({220, 600});
  layout->addWidget(splitter, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  btnSave = new QPushButton(tr("&Save Options"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  bottom->addWidget(btnSave);
  layout->addLayout(bottom);
  // The pages are built before currentItemChanged is connected, so building the tree cannot switch
  // pages or read directory settings.
  createPages();
  connect(btnSave, &QPushButton::clicked, this, [this] { SaveOptions(); });
  connect(tlDesc, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aItem) {
    if (!aItem)
      return;
    // An item with children has no page of its own. Making its first child current runs this
    // handler again, and that second run shows the page.
    if (aItem->childCount() > 0) {
      aItem->setExpanded(true);
      tlDesc->setCurrentItem(aItem->child(0));
      return;
    }
    // The item's user data is the index both in the stack and in fPages, so the two must keep the
    // same order.
    const int index = aItem->data(0, Qt::UserRole).toInt();
    pcOptions->setCurrentIndex(index);
    if (fPages.value(index).first == tr("Security"))
      ReadOwnDirectorySettings();
  });
}

// Remembers page and sub-page for the next InitFrame(). The stack is still alive here, because
// child widgets are deleted later, by the base destructor.
TfrmQvwardenOptions::~TfrmQvwardenOptions()
{
  const auto page = fPages.value(pcOptions->currentIndex());
  fReg.SetLastTab(page.first);
  fReg.SetLastSubTab(page.second);
}

// Outlook leaves the choice of callbacks free. Any other choice fixes it to "Appointments" and
// shows the mail dialog group.
void TfrmQvwardenOptions::collaborationChanged()
{
  const bool outlook = cbCollaboration->currentText() == QLatin1String("Outlook");
  if (outlook) {
    cbCallbacks->setEnabled(true);
    gbEmailDialog->hide();
  } else {
    cbCallbacks->setCurrentText(QStringLiteral("Appointments"));
    cbCallbacks->setEnabled(false);
    gbEmailDialog->show();
  }
}

void TfrmQvwardenOptions::InitFrame(TQVDBDataFiller *aDataFiller, bool aGroupWiseMode)
{
  fDataFiller = aDataFiller;
  fOptions.SetDataFiller(aDataFiller);
  fSecured = aDataFiller && aDataFiller->DBConnection() && aDataFiller->DBConnection()->Security();
  LoadOptions();
  // Has to follow LoadOptions(), which ends up in collaborationChanged() and sets this visibility
  // from the combo box alone; here the mode of the running session counts too.
  gbEmailDialog->setVisible(aGroupWiseMode && cbCollaboration->currentText() != QLatin1String("Outlook"));
  if (!ShowPage(fReg.LastTab(), fReg.LastSubTab()))
    tlDesc->setCurrentItem(tlDesc->topLevelItem(0));
}

// An empty aSubPage matches the first entry with that page name. Returns false if no page fits,
// and InitFrame() then falls back to the first item of the tree.
bool TfrmQvwardenOptions::ShowPage(const QString &aPage, const QString &aSubPage)
{
  for (int i = 0; i < fPages.size(); ++i)
    if (fPages.at(i).first == aPage && (aSubPage.isEmpty() || fPages.at(i).second == aSubPage)) {
      // Only items without children are compared: missing user data reads as 0, so a parent item
      // could be taken for page 0.
      for (QTreeWidgetItemIterator it(tlDesc); *it; ++it)
        if ((*it)->childCount() == 0 && (*it)->data(0, Qt::UserRole).toInt() == i) {
          tlDesc->setCurrentItem(*it);
          return true;
        }
    }
  return false;
}

// Reading the options again also drops a directory account that was accepted but not yet saved.
void TfrmQvwardenOptions::LoadOptions()
{
  fOptions.LoadOptions();
  fLDAPUsername.clear();
  fLDAPPassword.clear();
  for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
    it.value()->setText(fOptions.Value(it.key()));
  edOpportunity->setText(fOptions.Value(2404));
  for (auto it = Checks.cbegin(); it != Checks.cend(); ++it)
    it.value()->setChecked(fOptions.BooleanValue(it.key()));
  // Any stored value other than "Outlook" is shown as GroupWise, and the text shown is what
  // takeControls() writes on the next save.
  cbCollaboration->setCurrentText(fOptions.Value(3004) == QLatin1String("Outlook") ? QStringLiteral("Outlook")
                                                                                   : QStringLiteral("GroupWise"));
  // An exclusive radio button that is checked ignores setChecked(false). Exclusivity is lifted for
  // a moment so that both buttons can show their stored state, even if both options are false.
  rbGWMailDialog->setAutoExclusive(false);
  rbQVMailDialog->setAutoExclusive(false);
  rbGWMailDialog->setChecked(fOptions.BooleanValue(3001));
  rbQVMailDialog->setChecked(fOptions.BooleanValue(3002));
  rbGWMailDialog->setAutoExclusive(true);
  rbQVMailDialog->setAutoExclusive(true);
  cbCallbacks->setCurrentText(fOptions.Value(3005));
  // Runs after the callback option has been set, so that it can override that value when the
  // choice is not Outlook.
  collaborationChanged();
  for (auto it = Lists.cbegin(); it != Lists.cend(); ++it)
    it.value()->SetEntries(fOptions.List(it.key()));
  memState->setPlainText(fOptions.List(9001).join(QLatin1Char('\n')));
  medLDAPPassword->setText(fOptions.DirectoryPassword());
  fillSections();
  fillFaxFields();
}

void TfrmQvwardenOptions::fillSections()
{
  lbAvailableSections->clear();
  lbAvailableSections->addItems(fOptions.AvailableSections());
  lbSelectedSections->clear();
  lbSelectedSections->addItems(fOptions.SelectedSections());
  // The lists have just been refilled and no section is chosen yet, so there is no height to edit.
  seHeight->setEnabled(false);
}

namespace {

// The catalogue's nodes under aParent, display text and code.
void copyFields(const QStandardItemModel &aModel, const QModelIndex &aParent, QTreeWidget *aTree,
                QTreeWidgetItem *aItem)
{
  // Recurses until a node has no rows. A null aItem marks the top level, whose nodes are attached
  // to the tree itself. Children are looked up under the display text cell, as that is the index
  // passed down as parent.
  for (int r = 0; r < aModel.rowCount(aParent); ++r) {
    const QModelIndex text = aModel.index(r, TDMUU::fcDisplayText, aParent);
    const QStringList columns{text.data().toString(),
                              aModel.index(r, TDMUU::fcMergeCode, aParent).data().toString()};
    auto *item = aItem ? new QTreeWidgetItem(aItem, columns) : new QTreeWidgetItem(aTree, columns);
    copyFields(aModel, text, aTree, item);
  }
}

} // namespace

void TfrmQvwardenOptions::fillFaxFields()
{
  // The fax pattern is merged by the mass mailer, so it offers the
  // mailer's catalogue.
  tlFaxFields->clear();
  // The model can be local because copyFields() copies its texts into tree items. The column is
  // sized after expandAll(), so nested entries count as well.
  QStandardItemModel catalogue;
  TDMUU::FillFieldList(fDataFiller, &catalogue);
  copyFields(catalogue, QModelIndex(), tlFaxFields, nullptr);
  tlFaxFields->expandAll();
  tlFaxFields->resizeColumnToContents(0);
}

// Runs each time a Security page is opened and puts the user's own directory settings over the
// loaded values; without stored settings those stay. The codes used here must be present in Edits,
// since value() gives a null pointer for a missing key.
void TfrmQvwardenOptions::ReadOwnDirectorySettings()
{
  TLDAPSettings settings;
  TLDAPSettingsStore &store = LDAPSettingsStore();
  if (!store.LoadLDAPSettings(settings))
    return;
  Edits.value(11003)->setText(settings.LDAPType);
  Edits.value(11001)->setText(settings.LDAPServer);
  Edits.value(11002)->setText(QString::number(settings.LDAPPort));
  Edits.value(11006)->setText(settings.LDAPBase);
  // The store hands the settings over decoded.
  const QString password = settings.LDAPPassword;
  // Nothing to ask if there is no account, or if it is the database's own and no other one is
  // pending. A no to the question leaves account and password as they were, but the server, port,
  // type and base set above remain.
  if (settings.LDAPUsername.isEmpty() ||
      (settings.LDAPUsername == fOptions.DirectoryUsername() && fLDAPUsername.isEmpty()))
    return;
  // The search account every program of this database logs in with: an
  // administrator's own login must not become it by accident.
  if (QVMessageDlg(tr("Your directory settings name the account \"%1\".  Every user of this database would search "
                      "the directory with this account and its password.  Store it as the search account of the "
                      "database?")
                       .arg(settings.LDAPUsername),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  fLDAPUsername = settings.LDAPUsername;
  fLDAPPassword = password;
  Edits.value(11004)->setText(fLDAPUsername);
  medLDAPPassword->setText(fLDAPPassword);
}

// Copies the controls into fOptions without writing to the database. Code 11004, the account name,
// is left out of the loop because it goes in together with its password at the end, and only if an
// account was accepted.
void TfrmQvwardenOptions::takeControls()
{
  for (auto it = Edits.cbegin(); it != Edits.cend(); ++it)
    if (it.key() != 11004)
      fOptions.SetValue(it.key(), it.value()->text());
  for (auto it = Checks.cbegin(); it != Checks.cend(); ++it)
    fOptions.SetBooleanValue(it.key(), it.value()->isChecked());
  fOptions.SetValue(3004, cbCollaboration->currentText());
  fOptions.SetBooleanValue(3001, rbGWMailDialog->isChecked());
  fOptions.SetBooleanValue(3002, rbQVMailDialog->isChecked());
  fOptions.SetValue(3005, cbCallbacks->currentText());
  for (auto it = Lists.cbegin(); it != Lists.cend(); ++it)
    fOptions.SetList(it.key(), it.value()->Entries());
  // One state per line. Blank lines at the end are dropped, so "CA", "NY" and two empty lines give
  // two entries; a blank line in the middle is kept.
  QStringList states = memState->toPlainText().split(QLatin1Char('\n'));
  while (!states.isEmpty() && states.last().trimmed().isEmpty())
    states.removeLast();
  fOptions.SetList(9001, states);
  if (!fLDAPUsername.isEmpty())
    fOptions.SetDirectoryAccount(fLDAPUsername, fLDAPPassword, true);
}

// The pending account is cleared only after a successful save. After a failure it stays, so a
// second attempt stores it again.
bool TfrmQvwardenOptions::SaveOptions()
{
  takeControls();
  bool saved;
  {
    TQVBusyCursor busy;
    saved = fOptions.SaveOptions();
  }
  if (!saved) {
    QVMessageDlg(tr("The options were not saved; the database was left as it was.") + QStringLiteral("\n\n") +
                     fOptions.LastError(),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fLDAPUsername.clear();
  fLDAPPassword.clear();
  QVMessageDlg(tr("Options have been saved successfully."), TQVMsgDlgType::mtInformation, {mrOk});
  return true;
}

void TfrmQvwardenOptions::EnableComponents()
{
  tlDesc->setEnabled(true);
  pcOptions->setEnabled(true);
  btnSave->setEnabled(true);
  tlDesc->show();
  pcOptions->show();
}

// Tree and pages are hidden as well as disabled, so no values of an earlier database stay in view;
// the save button remains visible but disabled.
void TfrmQvwardenOptions::DisableComponents()
{
  tlDesc->setEnabled(false);
  pcOptions->setEnabled(false);
  btnSave->setEnabled(false);
  tlDesc->hide();
  pcOptions->hide();
}
