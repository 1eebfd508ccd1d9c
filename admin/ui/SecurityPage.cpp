/*
 * Shows and edits access rights in three columns: the default rights, the directory tree, and the
 * rights of the entry chosen in that tree. A change of entry runs ShowDirectoryEntryRights, which
 * decides by the entry's class whether there is something to show and fills the lists. The add,
 * edit and delete methods write to the database and then call fillEntryLists to read the rights
 * back. InitFrame has to supply the data module first; without it the entry lists stay empty and
 * locked. fActiveTree remembers which of the two rights lists a deletion is meant for.
 */
#include "SecurityPage.h"

#include "BrowseDir.h"
#include "EditRightsDlg.h"
#include "NewRightsWiz.h"
#include "QVDataModule.h"
#include "QVLDAP.h"
#include "QVLDAPCon.h"
#include "QVPrompts.h"
#include "QVSecurity.h"
#include "VZWidgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Columns of GFModel, in the order of the header labels set in fillEntryLists. The range up to
// gfcDN is hidden there, so a new visible column belongs after it.
enum TGFColumn { gfcSEKey = 0, gfcRights, gfcDN, gfcFeature, gfcAccess };

// Position links these names to the areas lists in FillDefaultRightsTree and EditDefaultRights and
// to the variants in the latter, so they have to be reordered together.
const char *const kRootNodes[] = {"General Features", "Contact Access", "Groups", "Properties"};

// Turns one bit of the mask into text: with only read and write set, Write gives True and Delete
// gives False. A name not in the table gives an empty string.
QString accessText(int aRights, const QString &aName)
{
  static const QList<QPair<QString, int>> bits = {{QStringLiteral("Read"), QVRightRead},
                                                  {QStringLiteral("Write"), QVRightWrite},
                                                  {QStringLiteral("Delete"), QVRightDelete},
                                                  {QStringLiteral("Modify"), QVRightModify},
                                                  {QStringLiteral("DMU"), QVRightDMU},
                                                  {QStringLiteral("Printing"), QVRightPrinting},
                                                  {QStringLiteral("Remote Sync"), QVRightRemoteSync}};
  for (const auto &bit : bits)
    if (bit.first == aName)
      return (aRights & bit.second) ? QStringLiteral("True") : QStringLiteral("False");
  return {};
}

} // namespace

TfrmSecurity::TfrmSecurity(TLDAPSettingsStore *aStore, QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("tsSecurity"));
  // Has to exist before createWidgets, which puts it into the splitter and connects to its tree.
  frmBrowseDir = new TfrmBrowseDir(aStore, this);
  // These function members read fDatamod and fRootAccess when they are called, not now, so they
  // work with what InitFrame sets later. When one returns false, its caller saves nothing.
  NewRightsFn = [this](const QString &aDN, TQVNewRightsResult &aResult) {
    return ShowNewRightsWizard(fDatamod, aDN, fRootAccess.get(), aResult, this);
  };
  EditDefaultFn = [this](const QString &aCaption, int aVariant, int &aRights) {
    return ShowEditRights(aCaption, aVariant, aRights, this);
  };
  EditAssignedFn = [this](const QString &aCategory, const QString &aItem, int &aRights, TQVRootRights *aRoot) {
    return ShowEditRights(aCategory, aItem, aRights, aRoot, this);
  };
  createWidgets();
  ShowDirectoryEntryRights();
}

TfrmSecurity::~TfrmSecurity() = default;

void TfrmSecurity::createWidgets()
{
  auto *layout = new QHBoxLayout(this);
  auto *splitter = new QSplitter(Qt::Horizontal, this);
  layout->addWidget(splitter);

  // A widget built with the splitter as its parent is added to it at once, so the order of
  // construction gives the columns: defaults 0, directory 1, rights 2. The stretch factors at the
  // end rely on these numbers.
  auto *defaults = new QGroupBox(tr("Default Rights"), splitter);
  auto *defaultsLayout = new QVBoxLayout(defaults);
  tlRootRights = new QTreeWidget(defaults);
  tlRootRights->setObjectName(QStringLiteral("tlRootRights"));
  tlRootRights->setHeaderLabels({tr("Category"), tr("Access")});
  defaultsLayout->addWidget(tlRootRights);
  connect(tlRootRights, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem *aItem) { EditDefaultRights(aItem); });

  splitter->addWidget(frmBrowseDir);
  connect(frmBrowseDir->tlDir, &QTreeWidget::currentItemChanged, this, [this] { ShowDirectoryEntryRights(); });

  auto *right = new QWidget(splitter);
  auto *rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto *assigned = new QGroupBox(tr("Assigned Rights"), right);
  auto *assignedLayout = new QVBoxLayout(assigned);
  auto *entry = new QHBoxLayout;
  entry->addWidget(new QLabel(tr("Entry Rights"), assigned), 1);
  btnAdd = new QPushButton(tr("&Add"), assigned);
  btnAdd->setObjectName(QStringLiteral("btnAddRight"));
  btnAdd->setToolTip(tr("Add New Access Right"));
  btnDelete = new QPushButton(tr("&Delete"), assigned);
  btnDelete->setObjectName(QStringLiteral("btnDeleteRight"));
  btnDelete->setToolTip(tr("Delete Selected Access Right"));
  entry->addWidget(btnAdd);
  entry->addWidget(btnDelete);
  assignedLayout->addLayout(entry);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmSecurity::AddRight);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmSecurity::DeleteRights);

  assignedLayout->addWidget(new QLabel(tr("General Features Rights"), assigned));
  GFModel = new QStandardItemModel(this);
  tlGFar = new QTreeView(assigned);
  tlGFar->setObjectName(QStringLiteral("tlGFar"));
  tlGFar->setModel(GFModel);
  tlGFar->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlGFar->setMaximumHeight(110);
  assignedLayout->addWidget(tlGFar);
  assignedLayout->addWidget(new QLabel(tr("Contact Access/Group/Property Rights"), assigned));
  AssignedModel = new QStandardItemModel(this);
  tlAssignedRights = new QTreeView(assigned);
  tlAssignedRights->setObjectName(QStringLiteral("tlAssignedRights"));
  tlAssignedRights->setModel(AssignedModel);
  // DeleteRights asks for selectedRows, which reports only rows selected across their full width,
  // so the selection has to work by rows.
  tlAssignedRights->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tlAssignedRights->setSelectionBehavior(QAbstractItemView::SelectRows);
  tlAssignedRights->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The key columns are hidden: the tree hangs on the category column.
  tlAssignedRights->setTreePosition(arcCategory);
  assignedLayout->addWidget(tlAssignedRights, 1);
  rightLayout->addWidget(assigned, 3);
  connect(tlAssignedRights, &QTreeView::activated, this,
          [this](const QModelIndex &aIndex) { EditAssignedRight(aIndex); });
  connect(tlGFar, &QTreeView::activated, this, [this](const QModelIndex &aIndex) { EditGenFeatureRight(aIndex); });
  // A click on a button can take the focus off the list, so the list pressed last is remembered
  // for DeleteRights.
  connect(tlAssignedRights, &QTreeView::pressed, this, [this] { fActiveTree = tlAssignedRights; });
  connect(tlGFar, &QTreeView::pressed, this, [this] { fActiveTree = tlGFar; });
  // Insert and Delete work on the focused list from the keyboard.
  for (QTreeView *view : {tlAssignedRights, tlGFar}) {
    // With the default window-wide context, the same key on two lists would be ambiguous and
    // neither shortcut would be activated. WidgetShortcut limits each to the list that has the
    // focus. The handler sets fActiveTree itself, because the focus may have come by the Tab key
    // without a press.
    auto *insert = new QShortcut(QKeySequence(Qt::Key_Insert), view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(insert, &QShortcut::activated, this, [this, view] {
      fActiveTree = view;
      AddRight();
    });
    auto *del = new QShortcut(QKeySequence(Qt::Key_Delete), view, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this, view] {
      fActiveTree = view;
      DeleteRights();
    });
  }

  // Attaches a context menu to a list. The entries are copied into the handler, because the menu
  // is built anew at each request, after this function has ended. An empty caption stands for a
  // separator, and the actions are enabled only if the list is at that moment.
  auto menuFor = [this](QTreeView *aView, const QList<QPair<QString, std::function<void()>>> &aEntries) {
    aView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(aView, &QWidget::customContextMenuRequested, this, [this, aView, aEntries](const QPoint &aPos) {
      fActiveTree = aView;
      QMenu menu(aView);
      for (const auto &entry : aEntries) {
        if (entry.first.isEmpty())
          menu.addSeparator();
        else
          menu.addAction(entry.first, this, entry.second)->setEnabled(aView->isEnabled());
      }
      menu.exec(aView->viewport()->mapToGlobal(aPos));
    });
  };
  menuFor(tlAssignedRights, {{tr("Add New Access Right"), [this] { AddRight(); }},
                             {QString(), {}},
                             {tr("Delete Selected Access Right"), [this] { DeleteRights(); }},
                             {tr("Delete All Assigned Rights"), [this] { DeleteAllRights(); }}});
  menuFor(tlGFar, {{tr("Add General Features Access Rights"), [this] { AddRight(); }},
                   {QString(), {}},
                   {tr("Delete General Features Access Rights"), [this] { DeleteRights(); }}});

  gbInherited = new QGroupBox(tr("Inherited Rights"), right);
  gbInherited->setObjectName(QStringLiteral("gbInherited"));
  auto *inheritedLayout = new QVBoxLayout(gbInherited);
  tlInheritedRights = new QTreeWidget(gbInherited);
  tlInheritedRights->setObjectName(QStringLiteral("tlInheritedRights"));
  tlInheritedRights->setColumnCount(3);
  tlInheritedRights->setHeaderLabels({tr("Member of"), tr("DN"), tr("Class")});
  tlInheritedRights->setColumnHidden(1, true);
  inheritedLayout->addWidget(tlInheritedRights);
  rightLayout->addWidget(gbInherited, 2);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 1);
  splitter->setStretchFactor(2, 2);
}

// Builds the root rights from the module's connection, then binds the directory. A null module or
// connection leaves fRootAccess null and the default tree empty, but does not by itself make the
// result false: that tells only whether the directory is bound and connected. A directory failure
// is reported, and the default rights are filled all the same.
bool TfrmSecurity::InitFrame(TQVDatamod *aDatamod)
{
  fDatamod = aDatamod;
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  fRootAccess = con ? std::make_unique<TQVRootAccess>(con) : nullptr;
  const bool bound = frmBrowseDir->InitFrame();
  if (!bound || !frmBrowseDir->ConnectedOK())
    QVMessageDlg(tr("Unable to connect to directory service through LDAP.  Please check your connection "
                    "information in Quorvane Options."),
                 TQVMsgDlgType::mtError, {mrOk});
  FillDefaultRightsTree();
  ShowDirectoryEntryRights();
  return bound && frmBrowseDir->ConnectedOK();
}

void TfrmSecurity::EnableComponents()
{
  // Must come before ShowDirectoryEntryRights, which returns early while the browser is disabled.
  frmBrowseDir->setEnabled(true);
  tlRootRights->setEnabled(true);
  ShowDirectoryEntryRights();
}

void TfrmSecurity::DisableComponents()
{
  frmBrowseDir->setEnabled(false);
  tlRootRights->setEnabled(false);
  clearEntryLists();
  setEntryListsEnabled(false);
}

void TfrmSecurity::FillDefaultRightsTree()
{
  tlRootRights->clear();
  if (!fRootAccess)
    return;
  const QList<TQVRootRights *> areas = {fRootAccess->GenFeaturesAccess(), fRootAccess->ContactAccess(),
                                        fRootAccess->GroupAccess(), fRootAccess->PropertyAccess()};
  // Top-level row i stands for area i, and EditDefaultRights finds the area again from that
  // position. Each child is one right the area uses, with its state taken from the area's mask.
  for (int i = 0; i < areas.size(); ++i) {
    auto *root = new QTreeWidgetItem(tlRootRights, {tr(kRootNodes[i])});
    for (const QString &name : areas.at(i)->UsedRights())
      new QTreeWidgetItem(root, {name, accessText(areas.at(i)->Rights(), name)});
  }
  tlRootRights->expandAll();
  tlRootRights->resizeColumnToContents(0);
}

QString TfrmSecurity::EntryDN() const
{
  QTreeWidgetItem *item = frmBrowseDir->tlDir->currentItem();
  return item ? item->text(TfrmBrowseDir::tlcFullName) : QString();
}

bool TfrmSecurity::SelectEntry(const QString &aDN)
{
  for (QTreeWidgetItemIterator it(frmBrowseDir->tlDir); *it; ++it)
    if (QVSameDN((*it)->text(TfrmBrowseDir::tlcFullName), aDN)) {
      frmBrowseDir->tlDir->setCurrentItem(*it);
      // setCurrentItem reaches this method through the tree's signal only if the current item
      // changes, so the direct call covers an entry that is already chosen.
      ShowDirectoryEntryRights();
      return true;
    }
  return false;
}

// The enabled state of the two buttons also serves as a lock: AddRight, DeleteRights and
// DeleteAllRights test it, since they can be reached by key or menu as well.
void TfrmSecurity::setEntryListsEnabled(bool aEnabled)
{
  for (QWidget *w : std::initializer_list<QWidget *>{tlGFar, tlAssignedRights, tlInheritedRights, btnAdd, btnDelete})
    w->setEnabled(aEnabled);
}

void TfrmSecurity::clearEntryLists()
{
  GFModel->clear();
  AssignedModel->clear();
  tlInheritedRights->clear();
  // Clearing the models deletes their items, so the node pointers have to be dropped with them.
  fCANode = fGroupNode = fPropNode = fHistNode = fEventsNode = nullptr;
  fGFDMUNode = fGFPrintingNode = fGFRemoteSyncNode = nullptr;
}

void TfrmSecurity::ShowDirectoryEntryRights()
{
  // Locking and emptying come first, so each early return below leaves the lists in that state.
  setEntryListsEnabled(false);
  clearEntryLists();
  QTreeWidgetItem *item = frmBrowseDir->tlDir->currentItem();
  if (!item || !fDatamod || !frmBrowseDir->isEnabled())
    return;
  // The class is compared in lower case, and each kind has two accepted names. An entry of another
  // class, for instance an organizational unit, keeps the lists empty and locked.
  const QString cls = item->text(TfrmBrowseDir::tlcDescription).toLower();
  const bool person = cls == QStringLiteral("user") || cls == QStringLiteral("inetorgperson");
  const bool group = cls == QStringLiteral("group") || cls == QStringLiteral("groupofnames");
  if (!person && !group)
    return;
  setEntryListsEnabled(true);
  if (person) {
    gbInherited->setTitle(tr("Inherited Rights"));
    tlInheritedRights->headerItem()->setText(0, tr("Member of"));
  } else {
    gbInherited->setTitle(tr("Security Equal to %1").arg(TQVNewRights::DNDisplayName(EntryDN())));
    tlInheritedRights->headerItem()->setText(0, tr("Members"));
  }
  fillEntryLists();
  TLDAPTreeNodes nodes;
  if (person)
    TQVLDAP::GetPersonsGroups(nodes, EntryDN());
  else
    TQVLDAP::GetGroupsMembers(nodes, EntryDN());
  TVZUI::LoadLDAPTree(tlInheritedRights, nodes);
  tlInheritedRights->expandAll();
}

// Reads both rights lists of the current entry from the database again. The inherited list is left
// alone, because it comes from the directory and not from the stored rights. Without a connection
// or an entry the models stay as they are.
void TfrmSecurity::fillEntryLists()
{
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  const QString dn = EntryDN();
  if (!con || dn.isEmpty())
    return;
  fDatamod->GetAndFillAssignedRights(con, AssignedModel, dn, fRootAccess.get(), fCANode, fGroupNode, fPropNode,
                                     fHistNode, fEventsNode);
  AssignedModel->setHorizontalHeaderLabels({tr("SEKey"), tr("Item Key"), tr("Table"), tr("Rights"), tr("DN"),
                                            tr("Category"), tr("Item"), tr("Read"), tr("Write"), tr("Delete"),
                                            tr("Modify")});
  // The edit and delete methods read keys, mask and DN back from these columns, so they are hidden
  // and not left out. The hiding is repeated after each fill, because a cleared model has no
  // columns to hide.
  for (int c = arcSEKey; c <= arcDN; ++c)
    tlAssignedRights->setColumnHidden(c, true);
  tlAssignedRights->expandAll();
  fDatamod->GetAndFillGenFeatureRights(con, fRootAccess ? fRootAccess->GenFeaturesAccess() : nullptr, GFModel, dn,
                                       fGFDMUNode, fGFPrintingNode, fGFRemoteSyncNode);
  GFModel->setHorizontalHeaderLabels({tr("SEKey"), tr("Rights"), tr("DN"), tr("General Feature"), tr("Access")});
  for (int c = gfcSEKey; c <= gfcDN; ++c)
    tlGFar->setColumnHidden(c, true);
}

void TfrmSecurity::AddRight()
{
  const QString dn = EntryDN();
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  if (dn.isEmpty() || !con || !btnAdd->isEnabled())
    return;
  TQVNewRightsResult result;
  // The wizard is not told which list was active, so adding works the same way from both.
  if (!NewRightsFn || !NewRightsFn(dn, result))
    return;
  TQVNewRights::Save(con, dn, result);
  fillEntryLists();
}

// Fetches another column of the row aIndex is on, whichever column was activated. aIndex has to
// belong to aModel; a column that does not exist there gives null.
QStandardItem *TfrmSecurity::cell(QStandardItemModel *aModel, const QModelIndex &aIndex, int aColumn) const
{
  const QModelIndex index = aIndex.sibling(aIndex.row(), aColumn);
  return index.isValid() ? aModel->itemFromIndex(index) : nullptr;
}

// Finds the category by its translated caption, so the captions here have to equal those in
// AssignedModel. Null means there is no root object for the category, which EditAssignedRight
// reports to the user.
TQVRootRights *TfrmSecurity::categoryRoot(const QString &aCategory) const
{
  if (!fRootAccess)
    return nullptr;
  if (aCategory == tr("Contact Access"))
    return fRootAccess->ContactAccess();
  if (aCategory == tr("Groups"))
    return fRootAccess->GroupAccess();
  if (aCategory == tr("Properties"))
    return fRootAccess->PropertyAccess();
  return nullptr;
}

void TfrmSecurity::EditDefaultRights(QTreeWidgetItem *aItem)
{
  if (!aItem || !aItem->parent() || aItem->parent()->parent() || !tlRootRights->isEnabled() || !fRootAccess)
    return;
  const int area = tlRootRights->indexOfTopLevelItem(aItem->parent());
  // Indexed like areas: a row under Groups is area 2, so the dialog gets variant 1 and the mask of
  // GroupAccess. The area's whole mask is edited, whichever of its rows was activated.
  static const int variants[] = {-1, 0, 1, 5};
  const QList<TQVRootRights *> areas = {fRootAccess->GenFeaturesAccess(), fRootAccess->ContactAccess(),
                                        fRootAccess->GroupAccess(), fRootAccess->PropertyAccess()};
  if (area < 0 || area >= areas.size())
    return;
  int rights = areas.at(area)->Rights();
  if (EditDefaultFn && EditDefaultFn(aItem->parent()->text(0), variants[area], rights)) {
    areas.at(area)->SetRights(rights);
    areas.at(area)->SaveRights();
    // Rebuilding the tree deletes aItem, so it must not be used from here on.
    FillDefaultRightsTree();
  }
  fillEntryLists();
}

void TfrmSecurity::EditAssignedRight(const QModelIndex &aIndex)
{
  if (!aIndex.isValid() || !aIndex.parent().isValid() || !tlAssignedRights->isEnabled())
    return;
  QStandardItem *mask = cell(AssignedModel, aIndex, arcMask);
  if (!mask || mask->text().isEmpty())
    return;
  // aIndex.parent() points at the column the children hang on, which need not be the category
  // column, so the category text is fetched from the parent's own row.
  QStandardItem *parent = AssignedModel->itemFromIndex(aIndex.parent().sibling(aIndex.parent().row(), arcCategory));
  TQVRootRights *root = categoryRoot(parent ? parent->text() : QString());
  if (!root) {
    QVMessageDlg(tr("Could not find root rights object."), TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  // The dialog works on this copy, and the new mask reaches the database only through
  // SaveAssignedRights. The key cells are read before the refill, after which aIndex may be stale.
  int rights = mask->text().toInt();
  if (!EditAssignedFn || !EditAssignedFn(cell(AssignedModel, aIndex, arcCategory)->text(),
                                         cell(AssignedModel, aIndex, arcItem)->text(), rights, root))
    return;
  TQVSecurity::SaveAssignedRights(fDatamod->DBConnection(), cell(AssignedModel, aIndex, arcDN)->text(),
                                  cell(AssignedModel, aIndex, arcSEKey)->text().toInt(),
                                  cell(AssignedModel, aIndex, arcItemKey)->text().toInt(),
                                  cell(AssignedModel, aIndex, arcItemTable)->text(), rights);
  fillEntryLists();
}

void TfrmSecurity::EditGenFeatureRight(const QModelIndex &aIndex)
{
  if (!aIndex.isValid() || !tlGFar->isEnabled() || !fRootAccess)
    return;
  QStandardItem *mask = cell(GFModel, aIndex, gfcRights);
  if (!mask || mask->text().isEmpty())
    return;
  int rights = mask->text().toInt();
  if (!EditAssignedFn || !EditAssignedFn(tr("General Features"), QString(), rights, fRootAccess->GenFeaturesAccess()))
    return;
  // A general features right is not tied to an item, so -1 and a fixed table name stand where
  // EditAssignedRight passes the item key and table of the row.
  TQVSecurity::SaveAssignedRights(fDatamod->DBConnection(), cell(GFModel, aIndex, gfcDN)->text(),
                                  cell(GFModel, aIndex, gfcSEKey)->text().toInt(), -1, QStringLiteral("GENFEATURES"),
                                  rights);
  fillEntryLists();
}

void TfrmSecurity::DeleteRights()
{
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  if (!con || !btnDelete->isEnabled())
    return;
  // The general features list deletes its one current row. Any other value of fActiveTree means
  // the assigned list, where several selected rows can go at once.
  if (fActiveTree == tlGFar) {
    const QModelIndex index = tlGFar->currentIndex();
    QStandardItem *key = index.isValid() ? cell(GFModel, index, gfcSEKey) : nullptr;
    if (key && !key->text().isEmpty() &&
        TQVSecurity::ConfirmGenFeatureDeletion(cell(GFModel, index, gfcDN)->text()))
      TQVSecurity::DeleteAssignedRight(con, key->text());
    fillEntryLists();
    return;
  }
  QList<QStandardItem *> selected;
  const QModelIndexList rows = tlAssignedRights->selectionModel()->selectedRows(arcCategory);
  for (const QModelIndex &index : rows)
    selected << AssignedModel->itemFromIndex(index);
  const QList<int> keys = TQVNewRights::SelectedRightKeys(selected);
  if (keys.isEmpty())
    return;
  // Looks for the first selected row below a category, passing over the headings, to take the DN
  // and names from. It is used without a test, so a non-empty key list must mean that such a row
  // is selected.
  QStandardItem *first = nullptr;
  for (QStandardItem *item : selected)
    if (item && item->parent() && !first)
      first = item;
  const QString dn = first->parent()->child(first->row(), arcDN)->text();
  bool yes = false;
  // A single right is confirmed by its category and item; for several, one question about the
  // entry covers the whole selection.
  if (keys.size() == 1)
    yes = TQVSecurity::ConfirmARDeletion(first->parent()->child(first->row(), arcCategory)->text(),
                                         first->parent()->child(first->row(), arcItem)->text(), dn);
  else
    yes = TQVSecurity::ConfirmSelectedARDeletion(dn);
  if (yes)
    for (int key : keys)
      TQVSecurity::DeleteAssignedRight(con, QString::number(key));
  fillEntryLists();
}

// Works on the DN of the current entry and ignores both the selection and fActiveTree. The lists
// are read again even if the user declines.
void TfrmSecurity::DeleteAllRights()
{
  TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr;
  const QString dn = EntryDN();
  if (!con || dn.isEmpty() || !btnDelete->isEnabled())
    return;
  if (TQVSecurity::ConfirmAllARDeletion(dn))
    TQVSecurity::DeleteAllAssignedRights(con, dn);
  fillEntryLists();
}
