/*
 * Lets the user browse, edit, move and pick stored email templates and their folders. What the
 * trees show is read as plain rows through TQVEmailTemplateStore, while changes are made on the
 * records held by the filler's EmailTemplateManager and written with SaveItem. The keys and GUIDs
 * kept in the tree items link the two: a handler takes one from the current item, finds the
 * record, saves it and reads the rows again. A change of folder reloads the template list, and a
 * change of template reloads the preview. The free functions at the end run the dialogs modally
 * and hand back the choice.
 */
#include "EmailTemplates.h"

#include "ComposeMail.h"
#include "CU.h"
#include "DMUU.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVEmailTemplate.h"
#include "QVEmailTemplateManager.h"
#include "QVEmailTemplateStore.h"
#include "QVPrompts.h"
#include "Records.h"
#include "RichEditor.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QUuid>
#include <QVBoxLayout>

#include <map>

namespace {

void showError(const QString &aText)
{
  QVMessageDlg(aText, TQVMsgDlgType::mtError, {mrOk});
}

// Shared by the browser and the folder picker. A free function has no tr of its own, so the
// heading is translated in the browser's context for both.
QTreeWidget *folderTree(QWidget *aParent)
{
  auto *tree = new QTreeWidget(aParent);
  tree->setObjectName(QStringLiteral("tvFolders"));
  tree->setHeaderLabels({TfrmEmailTemplateSelect::tr("Folder Name")});
  tree->setRootIsDecorated(true);
  return tree;
}

QPushButton *button(QWidget *aParent, const char *aName, const QString &aText)
{
  auto *b = new QPushButton(aText, aParent);
  b->setObjectName(QString::fromLatin1(aName));
  return b;
}

QString dateText(TDateTime aValue)
{
  // A value of 0 counts as no date and shows as a blank cell.
  return aValue == 0 ? QString() : QVDateTime::ToQDateTime(aValue).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

// Rebuilds the tree from the stored folders and makes aFocusKey current if it is among them.
// Answers false with an empty tree when there is no filler, which is silent, or when the read
// fails, which is shown. In a tree whose currentItemChanged is connected, clearing and focusing
// may run the connected slot while this method is still at work.
bool TETFolderTree::Fill(TQVDBDataFiller *aFiller, QTreeWidget *aTree, int aFocusKey)
{
  aTree->clear();
  std::vector<TQVETFolderRow> rows;
  QString error;
  if (!aFiller || !TQVEmailTemplateStore::ReadFolders(aFiller->DBConnection(), rows, error)) {
    if (aFiller)
      showError(error);
    return false;
  }
  std::map<int, QTreeWidgetItem *> items;
  // All items are made before any is placed, so a child may come before its parent in the rows.
  // With key 5 under parent 2 listed first and key 2 under parent -1 second, the next loop still
  // finds item 2 and hangs 5 below it.
  for (const TQVETFolderRow &r : rows) {
    auto *item = new QTreeWidgetItem({r.Name});
    item->setData(0, Qt::UserRole, r.Key);
    // Two identities are kept: the key serves FocusedKey and reads from the database, the GUID
    // finds the folder's record for editing and deleting.
    item->setData(0, Qt::UserRole + 1, r.GUID);
    items[r.Key] = item;
  }
  for (const TQVETFolderRow &r : rows) {
    auto parent = items.find(r.ParentKey);
    // A folder whose parent is not among the rows goes to the top level, so it stays reachable.
    // One that names itself as parent is placed there too, since an item cannot be its own child.
    if (parent != items.end() && r.ParentKey != r.Key)
      parent->second->addChild(items[r.Key]);
    else
      aTree->addTopLevelItem(items[r.Key]);
  }
  aTree->expandAll();
  auto focus = items.find(aFocusKey);
  if (focus != items.end())
    aTree->setCurrentItem(focus->second);
  return true;
}

// Answers -1 when no folder is current, the same value AddFolder uses as the owner of a root
// folder.
int TETFolderTree::FocusedKey(QTreeWidget *aTree)
{
  QTreeWidgetItem *item = aTree->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// -- Browser ---------------------------------------------------------------

TfrmEmailTemplateSelect::TfrmEmailTemplateSelect(TQVDBDataFiller *aFiller, const QString &aUserName,
                                                 QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fUserName(aUserName), tvFolders(folderTree(this)),
      lvTemplates(new QTreeWidget(this)), frmPreview(new TfrmComposeMail(this))
{
  setObjectName(QStringLiteral("frmEmailTemplateSelect"));
  setWindowTitle(tr("Select an Email Template"));
  lvTemplates->setObjectName(QStringLiteral("lvTemplates"));
  lvTemplates->setRootIsDecorated(false);
  lvTemplates->setHeaderLabels({tr("Template Description"), tr("Creator"), tr("Active"), tr("Private"),
                                tr("Creation Date"), tr("Modified Date")});
  // The preview is the same frame the editor uses, locked: text cannot be typed, the header button
  // is hidden and the header box is greyed.
  frmPreview->InitFrame(aFiller);
  frmPreview->SetReadOnly(true);
  frmPreview->EnableHeaders(false);

  auto *addRoot = button(this, "btnAddRootFolder", tr("Add Root Folder"));
  auto *addFolder = button(this, "btnAddFolder", tr("&Add Folder"));
  btnEditFolder = button(this, "btnEditFolder", tr("&Edit Folder"));
  btnDeleteFolder = button(this, "btnDeleteFolder", tr("&Delete Folder"));
  auto *addTemplate = button(this, "btnAddTemplate", tr("Add &Template"));
  btnEditTemplate = button(this, "btnEditTemplate", tr("Edit Te&mplate"));
  btnDeleteTemplate = button(this, "btnDeleteTemplate", tr("Delete Tem&plate"));
  btnMoveTemplate = button(this, "btnMoveTemplate", tr("Mo&ve to Folder"));
  auto *ok = button(this, "btnOK", tr("&OK"));
  ok->setDefault(true);
  auto *cancel = button(this, "btnCancel", tr("&Cancel"));

  auto *left = new QWidget(this);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(tvFolders, 1);
  auto *folderButtons = new QHBoxLayout;
  for (QPushButton *b : {addRoot, addFolder, btnEditFolder, btnDeleteFolder})
    folderButtons->addWidget(b);
  leftLayout->addLayout(folderButtons);
  auto *right = new QSplitter(Qt::Vertical, this);
  auto *listPane = new QWidget(right);
  auto *listLayout = new QVBoxLayout(listPane);
  listLayout->setContentsMargins(0, 0, 0, 0);
  listLayout->addWidget(lvTemplates, 1);
  auto *templateButtons = new QHBoxLayout;
  for (QPushButton *b : {addTemplate, btnEditTemplate, btnDeleteTemplate, btnMoveTemplate})
    templateButtons->addWidget(b);
  templateButtons->addStretch(1);
  listLayout->addLayout(templateButtons);
  right->addWidget(listPane);
  right->addWidget(frmPreview);
  auto *split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(1, 2);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  bottom->addWidget(ok);
  bottom->addWidget(cancel);
  layout->addLayout(bottom);

  // The same commands in each list's context menu.
  const auto menu = [](QWidget *aOn, const QList<QPair<QString, std::function<void()>>> &aItems) {
    // With this policy Qt builds the context menu from the widget's own actions, so adding them to
    // the widget is enough.
    aOn->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const auto &[text, run] : aItems) {
      auto *a = new QAction(text, aOn);
      QObject::connect(a, &QAction::triggered, aOn, run);
      aOn->addAction(a);
    }
  };
  // These actions are not disabled along with the buttons, so the handlers must test for a current
  // folder or a known record themselves.
  menu(tvFolders, {{tr("Add Root Folder"), [this] { AddFolder(true); }},
                   {tr("&Add Folder"), [this] { AddFolder(false); }},
                   {tr("&Edit Folder"), [this] { EditFolder(); }},
                   {tr("&Delete Folder"), [this] { DeleteFolder(); }}});
  menu(lvTemplates, {{tr("&Add Template"), [this] { AddTemplate(); }},
                     {tr("&Delete Template"), [this] { DeleteTemplate(); }},
                     {tr("&Edit Template"), [this] { EditTemplate(); }},
                     {tr("&Move to Folder"), [this] { MoveTemplate(); }}});

  connect(addRoot, &QPushButton::clicked, this, [this] { AddFolder(true); });
  connect(addFolder, &QPushButton::clicked, this, [this] { AddFolder(false); });
  connect(btnEditFolder, &QPushButton::clicked, this, &TfrmEmailTemplateSelect::EditFolder);
  connect(btnDeleteFolder, &QPushButton::clicked, this, &TfrmEmailTemplateSelect::DeleteFolder);
  connect(addTemplate, &QPushButton::clicked, this, &TfrmEmailTemplateSelect::AddTemplate);
  connect(btnEditTemplate, &QPushButton::clicked, this, &TfrmEmailTemplateSelect::EditTemplate);
  connect(btnDeleteTemplate, &QPushButton::clicked, this, &TfrmEmailTemplateSelect::DeleteTemplate);
  connect(btnMoveTemplate, &QPushButton::clicked, this, &TfrmEmailTemplateSelect::MoveTemplate);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Connected before the first ReadFolders, so that making a folder current there already loads
  // its templates.
  connect(tvFolders, &QTreeWidget::currentItemChanged, this, &TfrmEmailTemplateSelect::ReadTemplates);
  connect(lvTemplates, &QTreeWidget::currentItemChanged, this, &TfrmEmailTemplateSelect::TemplateChanged);
  connect(lvTemplates, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

  resize(900, 600);
  ReadFolders();
  // Without folders there may be no change of current item to react to; this direct call then sets
  // the empty state of list, preview and buttons.
  ReadTemplates();
}

int TfrmEmailTemplateSelect::FocusedTemplateKey() const
{
  QTreeWidgetItem *item = lvTemplates->currentItem();
  return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

// Reloads the folders and keeps the user's place. The focused key is taken before Fill clears the
// tree; if that folder is gone, the first top-level folder becomes current instead.
void TfrmEmailTemplateSelect::ReadFolders()
{
  const int focus = FocusedFolderKey();
  TETFolderTree::Fill(fFiller, tvFolders, focus);
  if (!tvFolders->currentItem() && tvFolders->topLevelItemCount() > 0)
    tvFolders->setCurrentItem(tvFolders->topLevelItem(0));
  const bool folder = tvFolders->currentItem() != nullptr;
  btnEditFolder->setEnabled(folder);
  btnDeleteFolder->setEnabled(folder);
}

// Reloads the template list for the current folder, makes its first row current and refreshes the
// preview. Without a folder nothing is read and the list stays empty.
void TfrmEmailTemplateSelect::ReadTemplates()
{
  lvTemplates->clear();
  const bool folder = tvFolders->currentItem() != nullptr;
  btnEditFolder->setEnabled(folder);
  btnDeleteFolder->setEnabled(folder);
  std::vector<TQVETRow> rows;
  QString error;
  // The folder test comes first for a reason: with a null filler Fill leaves the tree empty, so
  // fFiller is not used here in that case.
  if (folder && !TQVEmailTemplateStore::ReadTemplates(fFiller->DBConnection(), FocusedFolderKey(), fUserName, rows,
                                                      error))
    showError(error);
  for (const TQVETRow &r : rows) {
    auto *item = new QTreeWidgetItem({r.Description, r.Creator, r.Active ? tr("Yes") : tr("No"),
                                      r.Private ? tr("Yes") : tr("No"), dateText(r.Created), dateText(r.Modified)});
    // The row carries all that the preview needs: key and subject in column 0, headers in column
    // 1, body in column 2. TemplateChanged and FocusedTemplateKey read these same places, so they
    // have to change together.
    item->setData(0, Qt::UserRole, r.Key);
    item->setData(0, Qt::UserRole + 1, r.Subject);
    item->setData(1, Qt::UserRole, r.Headers);
    item->setData(2, Qt::UserRole, r.Body);
    lvTemplates->addTopLevelItem(item);
  }
  if (lvTemplates->topLevelItemCount() > 0)
    lvTemplates->setCurrentItem(lvTemplates->topLevelItem(0));
  // Making a row current already leads here through the signal, but an empty list needs the direct
  // call to blank the preview and disable the template buttons.
  TemplateChanged();
}

// Fills the preview from the values stored in the current row, without another read from the
// database. With no row, the three parts are blanked so that the last template does not linger.
void TfrmEmailTemplateSelect::TemplateChanged()
{
  QTreeWidgetItem *item = lvTemplates->currentItem();
  frmPreview->SetSubject(item ? item->data(0, Qt::UserRole + 1).toString() : QString());
  frmPreview->SetHeaders(item ? item->data(1, Qt::UserRole).toString() : QString());
  frmPreview->LoadFromString(item ? item->data(2, Qt::UserRole).toString() : QString());
  for (QPushButton *b : {btnEditTemplate, btnDeleteTemplate, btnMoveTemplate})
    b->setEnabled(item != nullptr);
}

namespace {

// Saves a list through the data filler; a failure is shown with the first
// record's reason.
bool saveList(TQVDBDataFiller *aFiller, TQVList *aList, const QString &aFailure)
{
  // A false answer from SaveItem counts as a failure only while the list still reports a modified
  // item.
  if (aFiller->SaveItem(aList) || !aList->ModifiedItem())
    return true;
  QString why = aList->ExecError();
  // The list's own reason comes first; if it is empty, the records are searched in order and the
  // loop stops at the first one that has a reason.
  for (int i = 0; why.isEmpty() && i < aList->Count(); ++i)
    why = aList->GetiItem(i)->ExecError();
  showError(aFailure.arg(why));
  return false;
}

} // namespace

bool TfrmEmailTemplateSelect::saveFolders()
{
  return saveList(fFiller, fFiller->EmailTemplateManager()->ETFolderList(),
                  tr("Unable to save the email template folders: %1"));
}

bool TfrmEmailTemplateSelect::saveTemplates()
{
  return saveList(fFiller, fFiller->EmailTemplateManager()->EmailTemplateList(),
                  tr("Unable to save the email templates: %1"));
}

// Makes the record first and asks for its name afterwards, so a cancelled prompt has to take the
// record out again. An owner of -1 puts the folder at the root; otherwise it goes below the
// focused folder.
void TfrmEmailTemplateSelect::AddFolder(bool aRoot)
{
  TQVETFolderList *folders = fFiller->EmailTemplateManager()->ETFolderList();
  TQVETFolder *folder = folders->New();
  folder->SetOwnerDBKey(aRoot ? -1 : FocusedFolderKey());
  const QString guid = folder->GuidKey();
  QString name;
  if (!TCU::GetNewETFolder(name)) {
    folders->DeleteByGUID(guid);
    // The dropped folder was never stored, so it must not stay among the deletions either.
    folders->DeletedItems().Clear();
    return;
  }
  folder->SetDescription(name);
  if (saveFolders())
    ReadFolders();
}

void TfrmEmailTemplateSelect::EditFolder()
{
  QTreeWidgetItem *item = tvFolders->currentItem();
  if (!item)
    return;
  // The tree item is only a picture of a row; its GUID leads to the record that can be changed and
  // saved.
  TQVETFolder *folder =
      fFiller->EmailTemplateManager()->ETFolderList()->ETFolderByGuid(item->data(0, Qt::UserRole + 1).toString());
  if (!folder)
    return;
  // The name goes in and out through the same variable, so the prompt receives the present name
  // and hands back the new one.
  QString name = folder->Description();
  if (!TCU::GetNewETFolder(name))
    return;
  folder->SetDescription(name);
  if (saveFolders())
    ReadFolders();
}

void TfrmEmailTemplateSelect::DeleteFolder()
{
  QTreeWidgetItem *item = tvFolders->currentItem();
  if (!item)
    return;
  const QString name = item->text(0);
  bool empty = false;
  QString error;
  // The database is asked, because the tree holds folders only and cannot tell whether templates
  // are stored in this one. The question comes before the confirmation, so the user is not asked
  // to confirm a deletion that would then be refused.
  if (!TQVEmailTemplateStore::FolderIsEmpty(fFiller->DBConnection(), FocusedFolderKey(), empty, error)) {
    showError(error);
    return;
  }
  if (!empty) {
    showError(tr("The \"%1\" folder can not be deleted because it is not empty.").arg(name));
    return;
  }
  if (!TCU::ConfirmETFolderDeletion(name))
    return;
  // The item is used here for the last time: ReadFolders below clears the tree and destroys it.
  fFiller->EmailTemplateManager()->ETFolderList()->DeleteByGUID(item->data(0, Qt::UserRole + 1).toString());
  saveFolders();
  // Both lists are read again whether or not the save worked, so the screen goes back to what the
  // database holds.
  ReadFolders();
  ReadTemplates();
}

// The editor works on a record that is already in the manager's list. If the editor is not
// accepted, the record is removed by the GUID noted beforehand and cleared from the deletions, as
// in AddFolder.
void TfrmEmailTemplateSelect::AddTemplate()
{
  TQVEmailTemplateList *templates = fFiller->EmailTemplateManager()->EmailTemplateList();
  TQVEmailTemplate *t = templates->New();
  const QString guid = t->GuidKey();
  if (ShowAddEditEmailTemplate(fFiller, t, fUserName, true, FocusedFolderKey())) {
    ReadTemplates();
    return;
  }
  templates->DeleteByGUID(guid);
  templates->DeletedItems().Clear();
}

void TfrmEmailTemplateSelect::EditTemplate()
{
  TQVEmailTemplate *t = fFiller->EmailTemplateManager()->EmailTemplateList()->EmailTemplateByKey(FocusedTemplateKey());
  // The record may not be found for the focused row, and then nothing opens. The rows are separate
  // copies of the stored values, so an accepted edit shows up only after they are read again.
  if (t && ShowAddEditEmailTemplate(fFiller, t, t->Creator(), false, FocusedFolderKey()))
    ReadTemplates();
}

void TfrmEmailTemplateSelect::DeleteTemplate()
{
  TQVEmailTemplateList *templates = fFiller->EmailTemplateManager()->EmailTemplateList();
  TQVEmailTemplate *t = templates->EmailTemplateByKey(FocusedTemplateKey());
  if (!t || !TCU::ConfirmEmailTemplateDeletion(t->Description()))
    return;
  templates->DeleteByGUID(t->GuidKey());
  saveTemplates();
  ReadTemplates();
}

void TfrmEmailTemplateSelect::MoveTemplate()
{
  TQVEmailTemplate *t = fFiller->EmailTemplateManager()->EmailTemplateList()->EmailTemplateByKey(FocusedTemplateKey());
  int folder = -1;
  // The picker can be accepted with no folder current, which gives -1. That is refused here, so a
  // template is not moved to a place without a folder.
  if (!t || !SelectETFolder(fFiller, folder) || folder < 0)
    return;
  t->SetOwnerDBKey(folder);
  if (fFiller->SaveItem(t))
    ReadTemplates();
  else
    showError(tr("Unable to save the email template \"%1\": %2").arg(t->Description(), t->ExecError()));
}

// -- Editor ------------------------------------------------------------------

TfrmAddEditET::TfrmAddEditET(TQVDBDataFiller *aFiller, TQVEmailTemplate *aTemplate, const QString &aCreator,
                             bool aCreate, int aFolderKey, QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fTemplate(aTemplate), fFields(new QStandardItemModel(this)),
      tlFields(new QTreeView(this)), edDescription(new QLineEdit(this)), edCreator(new QLineEdit(this)),
      cbActive(new QCheckBox(tr("Template is Active"), this)), cbPrivate(new QCheckBox(tr("Template is Private"), this)),
      frmCompose(new TfrmComposeMail(this))
{
  setObjectName(QStringLiteral("frmAddEditET"));
  setWindowTitle(tr("Email Template"));
  tlFields->setObjectName(QStringLiteral("tlFields"));
  edDescription->setObjectName(QStringLiteral("edDescription"));
  edCreator->setObjectName(QStringLiteral("edCreator"));
  edCreator->setReadOnly(true);
  cbActive->setObjectName(QStringLiteral("cbActive"));
  cbPrivate->setObjectName(QStringLiteral("cbPrivate"));
  tlFields->setModel(fFields);
  tlFields->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto *spell = button(this, "btnSpellCheck", tr("&Spell Check"));
  auto *save = button(this, "btnSave", tr("&Save"));
  auto *saveAs = button(this, "btnSaveAs", tr("Save &as"));
  auto *cancel = button(this, "btnCancel", tr("&Cancel"));

  auto *right = new QWidget(this);
  auto *form = new QFormLayout;
  form->addRow(tr("Description"), edDescription);
  form->addRow(tr("Creator"), edCreator);
  auto *flags = new QHBoxLayout;
  flags->addWidget(cbActive);
  flags->addWidget(cbPrivate);
  flags->addStretch(1);
  flags->addWidget(spell);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(form);
  rightLayout->addLayout(flags);
  rightLayout->addWidget(frmCompose, 1);
  auto *split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(tlFields);
  split->addWidget(right);
  split->setStretchFactor(1, 3);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(split, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton *b : {save, saveAs, cancel})
    buttons->addWidget(b);
  layout->addLayout(buttons);

  frmCompose->InitFrame(aFiller);
  aTemplate->SetOwnerDBKey(aFolderKey);
  edCreator->setText(aCreator);
  if (aCreate) {
    cbActive->setChecked(true);
    cbPrivate->setChecked(true);
  } else {
    cbPrivate->setChecked(aTemplate->PrivateFlag());
    cbActive->setChecked(aTemplate->Active());
    edDescription->setText(aTemplate->Description());
    edCreator->setText(aTemplate->Creator());
    frmCompose->SetSubject(aTemplate->Subject());
    frmCompose->SetHeaders(aTemplate->Headers());
    frmCompose->LoadFromString(aTemplate->PlainText());
  }
  // Without a known creator nobody could ever see a private template again.
  if (edCreator->text().trimmed().isEmpty()) {
    cbPrivate->setChecked(false);
    cbPrivate->setEnabled(false);
  }
  // The tree is expanded and its column sized after the model is filled, since both work on the
  // rows present at that moment.
  TDMUU::FillFieldList(aFiller, fFields);
  tlFields->expandAll();
  tlFields->resizeColumnToContents(0);

  connect(tlFields, &QTreeView::doubleClicked, this, &TfrmAddEditET::InsertField);
  connect(spell, &QPushButton::clicked, this, [this] { frmCompose->Message()->SpellCheck(); });
  // The dialog closes only after a save that worked; otherwise it stays open with what was typed.
  // Save as follows the same rule.
  connect(save, &QPushButton::clicked, this, [this] {
    if (Save())
      accept();
  });
  connect(saveAs, &QPushButton::clicked, this, [this] {
    if (SaveAs())
      accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(900, 620);
}

void TfrmAddEditET::InsertField()
{
  // An empty code means the current row has nothing to insert. Otherwise the code goes into the
  // body, never the subject, and the focus follows it so that typing can go on there.
  const QString code = TDMUU::GetCurrentField(tlFields->currentIndex());
  if (code.isEmpty())
    return;
  frmCompose->Insert(code);
  frmCompose->Message()->setFocus();
}

// Moves the field values into whichever record fTemplate points to. SaveAs relies on this to fill
// its copy, so new fields added here reach both ways of saving.
void TfrmAddEditET::copyToRecord()
{
  fTemplate->SetPrivateFlag(cbPrivate->isChecked() && !edCreator->text().trimmed().isEmpty());
  fTemplate->SetActive(cbActive->isChecked());
  fTemplate->SetDescription(edDescription->text());
  fTemplate->SetCreator(edCreator->text());
  fTemplate->SetSubject(frmCompose->Subject());
  // The frame works with LF between lines while the record gets CR LF; SetHeaders turns them back
  // on loading. Lines "A" and "B" are stored as "A\r\nB", with no line end after the last.
  fTemplate->SetHeaders(frmCompose->HeaderLines().join(QStringLiteral("\r\n")));
  fTemplate->SetPlainText(frmCompose->SaveToString());
}

bool TfrmAddEditET::Save()
{
  copyToRecord();
  if (fFiller->SaveItem(fTemplate))
    return true;
  showError(tr("Unable to save the email template \"%1\": %2").arg(fTemplate->Description(), fTemplate->ExecError()));
  return false;
}

// Stores the edited values as a new template under a name asked for first. Cancelling the prompt
// answers false before any record is made, so the editor simply stays open.
bool TfrmAddEditET::SaveAs()
{
  QString name = edDescription->text();
  if (!TCU::GetNewEmailTemplateName(name))
    return false;
  // The copy is a record of its own, so the row it came from keeps its
  // values even if this save fails.
  auto *copy = fFiller->EmailTemplateManager()->EmailTemplateList()->New();
  const QString guid = copy->GuidKey();
  TQVEmailTemplate *original = fTemplate;
  // copyToRecord writes to fTemplate, so the pointer is turned to the copy for that one call and
  // set back at once. The original record does not receive the edited values.
  fTemplate = copy;
  copyToRecord();
  fTemplate = original;
  copy->SetOwnerDBKey(original->FolderKey());
  // Must come after copyToRecord, which has just set the description from the edit field, that is,
  // the name before the prompt.
  copy->SetDescription(name);
  // The copy gets no database key, and the GUID it was made with, so nothing ties it to the row of
  // the original.
  copy->SetDBKey(-1);
  copy->SetGuidKey(guid);
  if (fFiller->SaveItem(copy))
    return true;
  showError(tr("Unable to save the email template \"%1\": %2").arg(name, copy->ExecError()));
  // A copy that could not be saved is taken out of the list and the deletions again; the editor
  // stays open for another try.
  fFiller->EmailTemplateManager()->EmailTemplateList()->DeleteByGUID(guid);
  fFiller->EmailTemplateManager()->EmailTemplateList()->DeletedItems().Clear();
  return false;
}

// -- Folder picker -------------------------------------------------------------

TfrmETFolderSelect::TfrmETFolderSelect(TQVDBDataFiller *aFiller, QWidget *aParent)
    : QDialog(aParent), tvFolders(folderTree(this))
{
  setObjectName(QStringLiteral("frmETFolderSelect"));
  setWindowTitle(tr("Select Folder"));
  auto *ok = button(this, "btnOK", tr("&OK"));
  ok->setDefault(true);
  auto *cancel = button(this, "btnCancel", tr("&Cancel"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(tvFolders, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(tvFolders, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  // An accepted dialog does not promise a folder: with none in the tree, or none current, there is
  // no key to give. MoveTemplate tests for this.
  TETFolderTree::Fill(aFiller, tvFolders);
  resize(320, 400);
}

// True means that the dialog was accepted, not that a template was found: with no row current the
// lookup is made with key -1. Callers should test aTemplate too. A record that is found belongs to
// the filler's list.
bool SelectEmailTemplate(TQVDBDataFiller *aFiller, TQVEmailTemplate *&aTemplate)
{
  aTemplate = nullptr;
  TfrmEmailTemplateSelect dlg(aFiller, QVCreatorName());
  if (dlg.exec() != QDialog::Accepted)
    return false;
  aTemplate = aFiller->EmailTemplateManager()->EmailTemplateList()->EmailTemplateByKey(dlg.FocusedTemplateKey());
  return true;
}

// True means the template is already stored, since the editor accepts only after Save or SaveAs
// has worked. Callers then just read their rows again.
bool ShowAddEditEmailTemplate(TQVDBDataFiller *aFiller, TQVEmailTemplate *aTemplate, const QString &aCreator,
                              bool aCreate, int aFolderKey)
{
  TfrmAddEditET dlg(aFiller, aTemplate, aCreator, aCreate, aFolderKey);
  return dlg.exec() == QDialog::Accepted;
}

bool SelectETFolder(TQVDBDataFiller *aFiller, int &aFolderKey)
{
  TfrmETFolderSelect dlg(aFiller);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // Set only on accept, so a cancelled picker leaves the caller's value alone.
  aFolderKey = dlg.FocusedKey();
  return true;
}
