/*
 * Shows a company's sub organizations and its members in two lists, one above the other, and lets
 * the user link, unlink, open and merge contacts. makePanel builds both halves from the same code,
 * and the aSubOrgs flag then selects the list throughout. Init supplies the company key, each show
 * fills both lists from the database, and changes are followed by a refill, so the rows are not
 * edited in place. Column 0 holds the contact key as text, and the actions and drags read it from
 * there. A company key below 0 means no company: the lists stay empty, and adding and dropping are
 * refused.
 */
#include "ContactMembersDisplay.h"

#include "QVDateTime.h"
#include "CU.h"
#include "ContactDisplay.h"
#include "ContactDrop.h"
#include "QVContactDragData.h"
#include "QVContactPicker.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "IQVOutputHost.h"
#include "QVPrompts.h"
#include "Records.h"
#include "VZ.h"
#include "internal/GroupRowImages.h"
#include "internal/TreeLayout.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// These names are used for restoring and storing the layouts. The members' name is also tested in
// showEvent to learn whether the user has a saved layout.
const QString kMembersLayout = QStringLiteral("tlMembers");
const QString kSubOrgsLayout = QStringLiteral("tlSubOrgs");

QString companyWord(const TQVRecords &aRecords)
{
  return aRecords.DBWordOr(2002, "Organization");
}

QString subCompanyWord(const TQVRecords &aRecords)
{
  return aRecords.DBWordOr(2003, "Sub Organization");
}

// A stored creation time in the user's short date and time.
QString creationText(const QString &aStored)
{
  QDateTime stamp = QDateTime::fromString(aStored, Qt::ISODate);
  // The pattern is exactly 19 characters long: 10 for the date, 1 for the space and 8 for the
  // time. Cutting the text there drops whatever follows the seconds, which would otherwise make
  // the match fail.
  if (!stamp.isValid())
    stamp = QDateTime::fromString(aStored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  // A text that fits neither form is shown as stored, so an unusual value remains visible and an
  // empty one remains empty.
  if (!stamp.isValid())
    return aStored;
  const QLocale locale;
  return QVDateTime::ShortDateText(stamp.date(), locale) + QLatin1Char(' ') +
         locale.toString(stamp.time(), QLocale::ShortFormat);
}

// Rows sort by their column's kind: dates as dates, the rest as text; a
// row without a value keeps its place against the others.
class TMemberItem : public QStandardItem
{
public:
  TMemberItem(const QString &aText, bool aIsDate) : QStandardItem(aText), fIsDate(aIsDate) {}
  bool operator<(const QStandardItem &aOther) const override
  {
    if (text().isEmpty() || aOther.text().isEmpty())
      return false;
    // The order passed is always ascending. For a descending sort the Qt model swaps the two items
    // itself, so passing the real direction would reverse the result twice.
    int compare = 0;
    if (fIsDate)
      TVZ::CompareDateValues(text(), aOther.text(), compare, Qt::AscendingOrder);
    else
      TVZ::CompareASCIIValues(text(), aOther.text(), compare, Qt::AscendingOrder);
    return compare < 0;
  }

private:
  bool fIsDate;
};

// Rows dragged out carry the keys of their contacts, so that a group tree
// or another company's list reads the contact and not a column's text.
class TContactRowModel : public QStandardItemModel
{
public:
  TContactRowModel(int aColumns, QObject *aParent) : QStandardItemModel(0, aColumns, aParent) {}
  // Offering this one type keeps the cell texts out of the drag, so a target that reads plain text
  // finds nothing to take.
  QStringList mimeTypes() const override { return {QVContactKeysMimeType()}; }
  QMimeData *mimeData(const QModelIndexList &aIndexes) const override
  {
    // A dragged row arrives as one index per selected cell. The key is read from column 0
    // whichever cell the index names, and the contains test reduces three cells of one row to a
    // single key. Rows whose key is not a number are left out.
    QList<int> keys;
    for (const QModelIndex &index : aIndexes) {
      bool isNumber = false;
      const int key = item(index.row(), 0)->text().toInt(&isNumber);
      if (isNumber && !keys.contains(key))
        keys << key;
    }
    return QVNewContactKeysMimeData(keys);
  }
};

// The values must be in column order, because their position decides both the column and which
// item compares as a date. The items have no owner until the caller appends them to a model.
QList<QStandardItem *> rowItems(const QStringList &aValues, int aDateColumn)
{
  QList<QStandardItem *> items;
  for (int i = 0; i < aValues.size(); ++i) {
    auto *item = new TMemberItem(aValues.at(i), i == aDateColumn);
    // Without this a double click could start editing the cell, while in these lists it is meant
    // to open the contact.
    item->setEditable(false);
    items << item;
  }
  return items;
}

// The words are compared exactly, including case: "Female" gives 1 and "Male" gives 0, while
// "female", an empty text or another word gives 6.
int genderImage(const QString &aGender)
{
  if (aGender == QLatin1String("Female"))
    return 1;
  if (aGender == QLatin1String("Male"))
    return 0;
  return 6;
}

QTreeView *makeTree(QWidget *aParent, const QString &aName, QStandardItemModel *aModel)
{
  QTreeView *tree = QVNewRowList(aParent, aName, aModel);
  // Several rows can be selected for merging or dragging, whereas opening and breaking work on the
  // current row alone.
  tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree->setDragEnabled(true);
  tree->setDragDropMode(QAbstractItemView::DragOnly);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // Drops are taken by the tab itself, which knows the company.
  tree->viewport()->setAcceptDrops(true);
  return tree;
}

} // namespace

TfrmContactMembersDisplay::TfrmContactMembersDisplay(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmContactMembersDisplay"));
  createWidgets();
}

TfrmContactMembersDisplay::~TfrmContactMembersDisplay() = default;

// Each call creates one half and stores its widgets in that half's members. The other half's
// members are still null until its own call, so code that touches both must wait for both.
QWidget *TfrmContactMembersDisplay::makePanel(bool aSubOrgs)
{
  auto *panel = new QWidget(this);
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  auto *bar = new QHBoxLayout;
  auto button = [panel, bar](const QString &aName) {
    auto *b = new QToolButton(panel);
    b->setObjectName(aName);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(b);
    return b;
  };
  auto *total = new QLabel(panel);
  auto *count = new QLabel(QStringLiteral("0"), panel);
  QToolButton *add = button(aSubOrgs ? QStringLiteral("btnAddSubOrg") : QStringLiteral("btnAddMember"));
  QToolButton *breakIt = button(aSubOrgs ? QStringLiteral("btnBreakSubOrg") : QStringLiteral("btnBreakMember"));
  QToolButton *refresh = button(aSubOrgs ? QStringLiteral("btnRefreshSubOrgs") : QStringLiteral("btnRefreshMembers"));
  breakIt->setText(tr("Break Association"));
  refresh->setText(tr("Refresh"));
  bar->addStretch(1);
  bar->addWidget(total);
  bar->addSpacing(6);
  bar->addWidget(count);
  layout->addLayout(bar);

  auto *menu = new QMenu(panel);
  // The text is empty for now because the wording depends on the half. createWidgets sets it for
  // members and setCaptions for sub organizations.
  QAction *addItem = menu->addAction(QString());
  QAction *breakItem = menu->addAction(tr("&Break Association"));
  QAction *refreshItem = menu->addAction(tr("&Refresh"));
  QAction *openItem = menu->addAction(tr("&Open Selected Contact"));
  QAction *mergeItem = menu->addAction(tr("&Merge Selected Contacts"));

  // From here on the shared code uses the local tree, and only this branch knows which members
  // belong to which half.
  QTreeView *tree = nullptr;
  if (aSubOrgs) {
    fSubOrgs = new TContactRowModel(scCount, this);
    tree = tlSubOrgs = makeTree(panel, QStringLiteral("tlSubOrgs"), fSubOrgs);
    btnAddSubOrg = add;
    btnBreakSubOrg = breakIt;
    btnRefreshSubOrgs = refresh;
    lblTotalSubOrgs = total;
    lblSubOrgCount = count;
    pmSubOrgs = menu;
    actAddSubOrg = addItem;
    actBreakSubOrg = breakItem;
  } else {
    fMembers = new TContactRowModel(mcCount, this);
    tree = tlMembers = makeTree(panel, QStringLiteral("tlMembers"), fMembers);
    btnAddMember = add;
    btnBreakMember = breakIt;
    btnRefreshMembers = refresh;
    lblTotalMembers = total;
    lblMemberCount = count;
    pmMembers = menu;
    actAddMember = addItem;
    actBreakMember = breakItem;
  }
  // Drag events are delivered to the viewport and not to the tree, so the filter has to sit there.
  // eventFilter tells the lists apart by that object.
  tree->viewport()->installEventFilter(this);
  layout->addWidget(tree, 1);

  // Button and menu item lead to the same method, which makes its own checks. The flag is captured
  // by value, since the parameter is gone by the time of a click.
  connect(add, &QToolButton::clicked, this, [this, aSubOrgs] { AddContacts(aSubOrgs); });
  connect(addItem, &QAction::triggered, this, [this, aSubOrgs] { AddContacts(aSubOrgs); });
  connect(breakIt, &QToolButton::clicked, this, [this, aSubOrgs] { BreakAssociation(aSubOrgs); });
  connect(breakItem, &QAction::triggered, this, [this, aSubOrgs] { BreakAssociation(aSubOrgs); });
  auto fill = [this, aSubOrgs] { aSubOrgs ? FillSubOrgs() : FillMembers(); };
  connect(refresh, &QToolButton::clicked, this, fill);
  connect(refreshItem, &QAction::triggered, this, fill);
  connect(openItem, &QAction::triggered, this, [this, aSubOrgs] { OpenSelectedContact(aSubOrgs); });
  connect(mergeItem, &QAction::triggered, this, [this, aSubOrgs] { MergeSelectedContacts(aSubOrgs); });
  connect(tree, &QTreeView::doubleClicked, this, [this, aSubOrgs] { OpenSelectedContact(aSubOrgs); });
  connect(tree, &QTreeView::customContextMenuRequested, this,
          [tree, menu](const QPoint &aAt) { menu->popup(tree->viewport()->mapToGlobal(aAt)); });
  return panel;
}

// Covers both lists, so a row dragged from members to sub organizations, or the other way, also
// counts as the tab's own.
bool TfrmContactMembersDisplay::ownList(const QObject *aSource) const
{
  return aSource == tlMembers || aSource == tlSubOrgs;
}

void TfrmContactMembersDisplay::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  fSplitter = new QSplitter(Qt::Vertical, this);
  fSplitter->setObjectName(QStringLiteral("splMembers"));
  // The order fixes the layout: sub organizations are on top at splitter index 0 and members below
  // at index 1. showEvent and hideEvent rely on it when they set and read the panel heights.
  fSplitter->addWidget(makePanel(true));
  fSplitter->addWidget(makePanel(false));
  fSplitter->setChildrenCollapsible(false);
  layout->addWidget(fSplitter);
  tlMembers->setSortingEnabled(true);
  tlSubOrgs->setSortingEnabled(true);
  tlMembers->setColumnWidth(mcDisplayName, 260);
  tlSubOrgs->setColumnWidth(scCompanyName, 260);
  btnAddMember->setText(tr("Add Contacts"));
  actAddMember->setText(tr("&Add Contact"));
  // Comes after both panels, since it writes to models, labels and buttons of each.
  setCaptions();
}

// Runs at construction and again on every show, so the database's words are looked up afresh each
// time the tab appears.
void TfrmContactMembersDisplay::setCaptions()
{
  // The captions are in the order in which FillMembers passes its values to rowItems. The two
  // lists have to change together.
  const QStringList memberCaptions{tr("Key"),
                                   fRecords.DBWordOr(2102, "First Name"),
                                   fRecords.DBWordOr(2103, "Middle Name"),
                                   fRecords.DBWordOr(2104, "Last Name"),
                                   fRecords.DBWordOr(2105, "Generational Qualifier"),
                                   fRecords.DBWordOr(2107, "Gender"),
                                   fRecords.DBWordOr(2101, "Salutation"),
                                   fRecords.DBWordOr(2106, "Display Name"),
                                   tr("Creation Date")};
  fMembers->setHorizontalHeaderLabels(memberCaptions);
  fSubOrgs->setHorizontalHeaderLabels({tr("Key"), tr("Company Name"), tr("Creation Date")});
  const QString word = subCompanyWord(fRecords);
  lblTotalSubOrgs->setText(tr("Total ") + word + QLatin1Char(':'));
  lblTotalMembers->setText(tr("Total Members:"));
  btnAddSubOrg->setText(tr("Add ") + word);
  btnAddSubOrg->setToolTip(tr("Add ") + word);
  actAddSubOrg->setText(tr("&Add ") + word);
}

// Only the key is stored. The lists keep their old rows until the next show or refresh.
void TfrmContactMembersDisplay::Init(int aCompanyNAKey)
{
  fCompanyNAKey = aCompanyNAKey;
}

void TfrmContactMembersDisplay::ClearMembersInfo()
{
  fMembers->removeRows(0, fMembers->rowCount());
  lblMemberCount->setText(QStringLiteral("0"));
}

void TfrmContactMembersDisplay::ClearSubOrgInfo()
{
  fSubOrgs->removeRows(0, fSubOrgs->rowCount());
  lblSubOrgCount->setText(QStringLiteral("0"));
}

// The flag is needed besides the disabled controls, because a drop reaches the tab without a
// button or menu item. AddContacts, DropContacts and BreakAssociation each test it.
void TfrmContactMembersDisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  for (QToolButton *b : {btnAddMember, btnBreakMember, btnAddSubOrg, btnBreakSubOrg})
    b->setEnabled(false);
  for (QAction *a : {actAddMember, actBreakMember, actAddSubOrg, actBreakSubOrg})
    a->setEnabled(false);
}

// Rebuilds the member rows from the database and puts the focus on the first one. The wait cursor
// is set and restored as a pair, so a return added in between would leave it on.
void TfrmContactMembersDisplay::FillMembers()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Sorting is off while rows are appended and comes back afterwards, so the list is ordered once
  // and not during the fill.
  tlMembers->setSortingEnabled(false);
  ClearMembersInfo();
  if (fCompanyNAKey >= 0) {
    QStringList sal, first, middle, last, gen, display, gender, created, keys;
    // The query fills parallel lists in which position i describes one contact. Its argument order
    // differs from the column order, so the values are rearranged below.
    fDatamod.FindCompanyMembersFromCompanyKey(fDatamod.DBConnection(), fCompanyNAKey, &sal, &first, &middle, &last,
                                              &gen, &display, &gender, &created, &keys);
    // The number of keys decides the number of rows. value(i) yields an empty text where another
    // list is shorter, whereas at(i) would go out of range.
    for (int i = 0; i < keys.size(); ++i) {
      QList<QStandardItem *> items =
          rowItems({keys.value(i), first.value(i), middle.value(i), last.value(i), gen.value(i), gender.value(i),
                    sal.value(i), display.value(i), creationText(created.value(i))},
                   mcCreationDate);
      // The icon sits on the display name because the gender and name columns are hidden by
      // default.
      items.at(mcDisplayName)->setIcon(QVContactRowImage(genderImage(gender.value(i))));
      fMembers->appendRow(items);
    }
  }
  lblMemberCount->setText(QString::number(fMembers->rowCount()));
  tlMembers->setSortingEnabled(true);
  tlMembers->sortByColumn(mcDisplayName, Qt::AscendingOrder);
  if (fMembers->rowCount() > 0)
    tlMembers->setCurrentIndex(fMembers->index(0, mcDisplayName));
  QApplication::restoreOverrideCursor();
}

// Works like FillMembers with three columns, and every row gets the same image since no gender
// applies.
void TfrmContactMembersDisplay::FillSubOrgs()
{
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tlSubOrgs->setSortingEnabled(false);
  ClearSubOrgInfo();
  if (fCompanyNAKey >= 0) {
    QStringList keys, names, created;
    fDatamod.FindSubCompaniesFromCompanyKey(fDatamod.DBConnection(), fCompanyNAKey, keys, names, created);
    for (int i = 0; i < keys.size(); ++i) {
      QList<QStandardItem *> items =
          rowItems({keys.value(i), names.value(i), creationText(created.value(i))}, scCreationDate);
      items.at(scCompanyName)->setIcon(QVContactRowImage(2));
      fSubOrgs->appendRow(items);
    }
  }
  lblSubOrgCount->setText(QString::number(fSubOrgs->rowCount()));
  tlSubOrgs->setSortingEnabled(true);
  tlSubOrgs->sortByColumn(scCompanyName, Qt::AscendingOrder);
  if (fSubOrgs->rowCount() > 0)
    tlSubOrgs->setCurrentIndex(fSubOrgs->index(0, scCompanyName));
  QApplication::restoreOverrideCursor();
}

// Tells the user which contacts could not be linked. An empty list is the normal case and produces
// no message, so callers can pass their result without testing it.
void TfrmContactMembersDisplay::reportNoRights(QStringList aNAKeys)
{
  if (aNAKeys.isEmpty())
    return;
  QStringList names;
  fDatamod.GetContactDisplayNamesFromKeyList(aNAKeys, names);
  const QString message = tr("You do not have modify rights to these contacts and therefore ") +
                          tr("can not create an association to this ") + companyWord(fRecords) + QLatin1Char('.');
  if (QVOutputHostOrNone().ShowContactResultsForLists(aNAKeys, names, tr("Contact Association"), message))
    return;
  // Without the results window the names go into the message itself, so
  // the user still learns which contacts were left out.
  QVMessageDlg(message + QStringLiteral("\n\n") + names.join(QLatin1Char('\n')), TQVMsgDlgType::mtInformation,
               {mrOk});
}

void TfrmContactMembersDisplay::AddContacts(bool aSubOrgs)
{
  if (fReadOnly || fCompanyNAKey < 0)
    return;
  QStringList picked;
  // A false return ends the method before anything is linked or refilled.
  if (!PickContacts(picked, aSubOrgs ? pckCompanies : pckPersons, true))
    return;
  QStringList noRights;
  for (const QString &text : picked) {
    const int key = text.toInt();
    // The company cannot be linked to itself: with company 7, a picked key 7 is passed over and
    // not reported either. The tests stand before the call, so only a contact that was tried and
    // refused ends up in noRights.
    if (key >= 0 && key != fCompanyNAKey && !TCU::MakeContactMemberofCompany(fDatamod.DataFiller(), fCompanyNAKey, key))
      noRights << text;
  }
  reportNoRights(noRights);
  // The picker offered one kind of contact, so only that kind's list is read again.
  aSubOrgs ? FillSubOrgs() : FillMembers();
}

// False means that nothing was attempted. True means the drop was processed, even if some or all
// of the contacts were refused and reported.
bool TfrmContactMembersDisplay::DropContacts(const QList<int> &aKeys, bool aSubOrgs)
{
  if (fReadOnly || fCompanyNAKey < 0 || aKeys.isEmpty())
    return false;
  QStringList keys;
  for (int key : aKeys)
    keys << QString::number(key);
  QStringList noRights;
  TCU::AddCompanyMembersSubOrgsFromGridDropped(fDatamod.DataFiller(), keys, fCompanyNAKey, noRights);
  reportNoRights(noRights);
  // Dropped contacts can be persons or companies whichever list they land on, so both lists are
  // read again. aSubOrgs only decides which comes first.
  if (aSubOrgs) {
    FillSubOrgs();
    FillMembers();
  } else {
    FillMembers();
    FillSubOrgs();
  }
  return true;
}

void TfrmContactMembersDisplay::BreakAssociation(bool aSubOrgs)
{
  if (fReadOnly)
    return;
  QTreeView *tree = listOf(aSubOrgs);
  QStandardItemModel *model = aSubOrgs ? fSubOrgs : fMembers;
  // The current row is used and not the selection, so one association is broken per call even when
  // several rows are marked.
  const QModelIndex current = tree->currentIndex();
  if (!current.isValid())
    return;
  // Key and name are read before the dialog and the refill, since the refill removes the row they
  // come from.
  const int key = model->item(current.row(), 0)->text().toInt();
  const QString name = model->item(current.row(), aSubOrgs ? int(scCompanyName) : int(mcDisplayName))->text();
  if (TCU::DisplayConfirmationDlg(tr("Do you want to break the association between \"%1\" and its associated ")
                                          .arg(name) +
                                      companyWord(fRecords) + QLatin1Char('?'),
                                  0)) {
    QString error;
    // The message appears only when the removal fails and also supplies an error text.
    if (!TCU::RemoveCompanyContactAssociation(fDatamod.DataFiller(), fCompanyNAKey, key, &error) && !error.isEmpty())
      QVMessageDlg(tr("The association between \"%1\" and its associated %2 could not be broken: %3")
                       .arg(name, companyWord(fRecords), error),
                   TQVMsgDlgType::mtError, {mrOk});
  }
  // Runs after a refused confirmation too, so the list is brought up to date in either case.
  aSubOrgs ? FillSubOrgs() : FillMembers();
}

void TfrmContactMembersDisplay::OpenSelectedContact(bool aSubOrgs)
{
  QTreeView *tree = listOf(aSubOrgs);
  QStandardItemModel *model = aSubOrgs ? fSubOrgs : fMembers;
  const QModelIndex current = tree->currentIndex();
  if (model->rowCount() == 0 || !current.isValid())
    return;
  bool isNumber = false;
  const int key = model->item(current.row(), 0)->text().toInt(&isNumber);
  // A text that is not a number would convert to 0, which looks like a key, so isNumber is tested
  // as well as the range.
  if (isNumber && key >= 0)
    OpenContact(key, QString(), -1);
}

void TfrmContactMembersDisplay::MergeSelectedContacts(bool aSubOrgs)
{
  QTreeView *tree = listOf(aSubOrgs);
  QStandardItemModel *model = aSubOrgs ? fSubOrgs : fMembers;
  QStringList keys;
  // selectedRows gives one index per fully selected row, so each key is added once however many
  // columns the row has.
  for (const QModelIndex &row : tree->selectionModel()->selectedRows(0))
    keys << model->item(row.row(), 0)->text();
  if (keys.isEmpty()) {
    QVMessageDlg(tr("There are no contacts selected"), TQVMsgDlgType::mtInformation, {mrOk});
    return;
  }
  // The text tells the merge window where the contacts came from. With three members selected it
  // reads "These are the 3 contacts selected in the members list."
  const QString source = tr("These are the %1 contacts selected in the %2 list.")
                             .arg(keys.size())
                             .arg(aSubOrgs ? tr("sub-organizations") : tr("members"));
  if (!QVListsHostOrNone().ShowContactMerge(keys, fDatamod.DataFiller(), source))
    QVMessageDlg(ContactNotAvailableText(tr("Merge Selected Contacts")), TQVMsgDlgType::mtInformation,
                 {mrOk});
}

// Watches both viewports and turns a drop into DropContacts for the list it landed on. Events that
// the drag helper does not handle go on to the base class.
bool TfrmContactMembersDisplay::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // This test has to come first. The sub organization viewport is filtered before tlMembers
  // exists, and the condition below does not touch tlMembers once subOrgs is true.
  const bool subOrgs = aWatched == tlSubOrgs->viewport();
  if (!subOrgs && aWatched != tlMembers->viewport())
    return QWidget::eventFilter(aWatched, aEvent);
  // Only rows dragged from a contact grid carry contact keys; this tab's
  // own rows are linked already.
  const bool handled = QVHandleContactDragEvent(
      aEvent,
      [this](const QPoint &, const QObject *aSource, bool) {
        return !fReadOnly && fCompanyNAKey >= 0 && !ownList(aSource);
      },
      [this, subOrgs](const QPoint &, const QList<int> &aKeys) { DropContacts(aKeys, subOrgs); });
  return handled || QWidget::eventFilter(aWatched, aEvent);
}

void TfrmContactMembersDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  setCaptions();
  // The one-time part restores columns and panel heights. It sits in the show event because it
  // needs the splitter's height.
  if (!fShownOnce) {
    fShownOnce = true;
    // The restore comes before the default hiding below, which applies only where no layout was
    // saved and so cannot override the user's choice.
    QVRestoreTreeLayout(ContactMembersDisplayRegRdr, kMembersLayout, tlMembers, mcKey);
    QVRestoreTreeLayout(ContactMembersDisplayRegRdr, kSubOrgsLayout, tlSubOrgs, scKey);
    // The name parts stay hidden unless the user's layout shows them.
    if (!ContactMembersDisplayRegRdr.ValueExists(kMembersLayout))
      for (int column = mcFirstName; column <= mcSalutation; ++column)
        tlMembers->setColumnHidden(column, true);
    const int memberHeight = ContactMembersDisplayRegRdr.MemberPanelHeight();
    const int total = fSplitter->height();
    // With a height of 500 and a stored member height of 200 the panels get 300 and 200. If the
    // stored height does not fit, the splitter's own division stays.
    if (total > memberHeight)
      fSplitter->setSizes({total - memberHeight, memberHeight});
  }
  // Both lists are read on every show, which is how a new company key from Init or a change made
  // elsewhere becomes visible.
  FillMembers();
  FillSubOrgs();
}

void TfrmContactMembersDisplay::hideEvent(QHideEvent *aEvent)
{
  // Before the first show the saved layout has not been loaded, and storing then would replace it
  // with defaults.
  if (fShownOnce) {
    const QList<int> sizes = fSplitter->sizes();
    // A height of 0 is not stored, since restoring it would give the member list no room on the
    // next first show.
    if (sizes.size() == 2 && sizes.at(1) > 0)
      ContactMembersDisplayRegRdr.SetMemberPanelHeight(sizes.at(1));
    QVStoreTreeLayout(ContactMembersDisplayRegRdr, kMembersLayout, tlMembers);
    QVStoreTreeLayout(ContactMembersDisplayRegRdr, kSubOrgsLayout, tlSubOrgs);
  }
  QWidget::hideEvent(aEvent);
}
