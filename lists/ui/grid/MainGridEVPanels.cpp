/*
 * Shows one contact in a vertical splitter of three panels: two trees over item models and a table
 * of property rows. The TExecuteContactEV object works on both models and holds the rows;
 * RefreshExtendedView gives it the connection and the key, and it gets fillPropertyRows as a
 * callback to rebuild the table. The editors in the table remember a row number, not a row, and
 * send their text through commitRow, which sets the value and then saves it. LayoutExtendedView
 * decides which panels show and in what order, and must run after the widgets exist.
 */
#include "MainGridEVPanels.h"

#include "CustomMsg.h"
#include "ExtendedViewText.h"
#include "IQVListsHost.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVExecuteEV.h"
#include "QVPropertyDef.h"
#include "QVRegRdr.h"
#include "VZUtils.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Starting heights in the fixed order phone, address, properties, whatever order the user gives
// the panels. LayoutExtendedView picks the entry by comparing panel pointers, so the order here
// and there must agree.
constexpr int kDefaultHeights[3] = {72, 90, 105};
// Serves twice: as the minimum height of each panel and as the limit below which SetPanelHeight
// ignores a request.
constexpr int kMinPanelHeight = 30;

// Returns a read-only tree without a model; the caller sets one. Qt's parent ownership deletes the
// tree, so callers keep a plain pointer.
QTreeView *makeTree(QWidget *aParent, const char *aName)
{
  auto *tree = new QTreeView(aParent);
  tree->setObjectName(QLatin1String(aName));
  tree->setHeaderHidden(true);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  tree->setUniformRowHeights(true);
  tree->setIndentation(10);
  // A number or an address wider than the pane is scrolled to, never cut:
  // "1 509-555-0…" cannot be dialled by the reader.
  tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The scroll bar must not widen the pane the user sized.
  tree->setMinimumWidth(1);
  // A stretched last section would be fitted to the space left and its text cut. With this off,
  // the columns keep the content widths given in RefreshExtendedView and the scroll bar can
  // appear.
  tree->header()->setStretchLastSection(false);
  tree->setTextElideMode(Qt::ElideNone);
  // Blue text on the button face, as the other trees of the program.
  QPalette p = tree->palette();
  p.setColor(QPalette::Base, p.color(QPalette::Button));
  p.setColor(QPalette::Text, QColor(0x00, 0x00, 0x99));
  tree->setPalette(p);
  return tree;
}

// Puts the content alone into a named panel. Adding it to the layout makes the panel its parent,
// so hiding or moving the panel takes the content along.
QWidget *wrap(QWidget *aParent, const char *aName, QWidget *aContent)
{
  auto *panel = new QWidget(aParent);
  panel->setObjectName(QLatin1String(aName));
  auto *l = new QVBoxLayout(panel);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(aContent);
  panel->setMinimumHeight(kMinPanelHeight);
  return panel;
}

} // namespace

// The order matters: contactEV takes the two models, so createWidgets comes first, and
// LayoutExtendedView needs the panels. The menu actions may be made before contactEV because they
// use it when triggered, not when created.
TMainGridEVPanels::TMainGridEVPanels(TQVDatamod &aDatamod, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("pnlExtended"));
  createWidgets();
  createActions();
  contactEV = std::make_unique<TExecuteContactEV>(fPhoneModel, fAddrModel, [this] { fillPropertyRows(); });
  // isVisibleTo(this) asks whether a panel would show if this strip did, so the answer holds even
  // while the strip or its window is still hidden.
  contactEV->SetShown([this] { return pnlPhone->isVisibleTo(this); }, [this] { return pnlAddr->isVisibleTo(this); },
                      [this] { return pnlProp->isVisibleTo(this); });
  LayoutExtendedView();
}

// Defined here because the header merely forward-declares TExecuteContactEV, and unique_ptr needs
// the full type to delete it. As a member it goes before the QWidget base deletes its children, so
// the models it was given still exist at that point.
TMainGridEVPanels::~TMainGridEVPanels() = default;

void TMainGridEVPanels::createWidgets()
{
  setMinimumWidth(20);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pnlEVLeft = new QSplitter(Qt::Vertical, this);
  pnlEVLeft->setObjectName(QStringLiteral("pnlEVLeft"));
  // Dragging a handle cannot shrink a panel to nothing; it stops at the panel's minimum height.
  pnlEVLeft->setChildrenCollapsible(false);
  pnlEVLeft->setHandleWidth(3);
  layout->addWidget(pnlEVLeft);

  fPhoneModel = new QStandardItemModel(this);
  fAddrModel = new QStandardItemModel(this);
  tlPhone = makeTree(this, "tlPhone");
  tlPhone->setModel(fPhoneModel);
  tlAddr = makeTree(this, "tlAddr");
  tlAddr->setModel(fAddrModel);
  // Column 0 takes the caption, column 1 the editor widget. Rows are added by fillPropertyRows.
  inspecProp = new QTableWidget(0, 2, this);
  inspecProp->setObjectName(QStringLiteral("inspecProp"));
  inspecProp->horizontalHeader()->hide();
  inspecProp->verticalHeader()->hide();
  inspecProp->setColumnWidth(0, 92);
  inspecProp->horizontalHeader()->setStretchLastSection(true);
  // The table's own item editing stays off because values are edited through the widgets set into
  // column 1.
  inspecProp->setEditTriggers(QAbstractItemView::NoEditTriggers);
  inspecProp->setWordWrap(true);

  pnlPhone = wrap(this, "pnlPhone", tlPhone);
  pnlAddr = wrap(this, "pnlAddr", tlAddr);
  pnlProp = wrap(this, "pnlProp", inspecProp);
  for (QWidget *p : {pnlPhone, pnlAddr, pnlProp})
    pnlEVLeft->addWidget(p);
}

void TMainGridEVPanels::createActions()
{
  // The index is read when an action runs, not when the menu is built. It is invalid if the tree
  // has no current row.
  auto focusedPhone = [this] { return tlPhone->currentIndex(); };
  auto focusedAddr = [this] { return tlAddr->currentIndex(); };
  pmPhone = new QMenu(this);
  pmPhone->setObjectName(QStringLiteral("pmPhone"));
  pmPhone->addAction(tr("Copy Phone(s)"), this, [this, focusedPhone] {
    // An empty result leaves the clipboard as it was, while the two list commands below write to
    // it whatever they get.
    if (auto text = TEVCopyText::CopyPhones(*fPhoneModel, focusedPhone()))
      copy(*text);
  });
  pmPhone->addAction(tr("Copy Phone List"), this,
                     [this, focusedPhone] { copy(TEVCopyText::CopyPhoneList(*fPhoneModel, focusedPhone())); });
  pmPhone->addAction(tr("Copy All Phone(s)"), this, [this] { copy(TEVCopyText::CopyAllPhones(*fPhoneModel)); });
  pmPhone->addAction(tr("Dial Phone"), this, [this] { dialFocused(); });

  pmAddr = new QMenu(this);
  pmAddr->setObjectName(QStringLiteral("pmAddr"));
  pmAddr->addAction(tr("Copy Address"), this, [this, focusedAddr] {
    if (auto text = TEVCopyText::CopyAddress(*fAddrModel, focusedAddr()))
      copy(*text);
  });
  pmAddr->addAction(tr("Copy URL"), this, [this, focusedAddr] {
    if (auto text = TEVCopyText::CopyField(*fAddrModel, focusedAddr(), TEVCopyText::afURL))
      copy(*text);
  });
  pmAddr->addAction(tr("Copy Email"), this, [this, focusedAddr] {
    if (auto text = TEVCopyText::CopyField(*fAddrModel, focusedAddr(), TEVCopyText::afEmail))
      copy(*text);
  });
  pmAddr->addAction(tr("Copy All Emails"), this,
                    [this] { copy(TEVCopyText::CopyAllFields(*fAddrModel, TEVCopyText::afEmail)); });
  pmAddr->addAction(tr("Copy All Addresses"), this, [this] { copy(TEVCopyText::CopyAllAddresses(*fAddrModel)); });
  pmAddr->addAction(tr("Copy All URLs"), this,
                    [this] { copy(TEVCopyText::CopyAllFields(*fAddrModel, TEVCopyText::afURL)); });

  // For a scroll area the requested position is in viewport coordinates, so it is mapped through
  // the viewport and not the tree.
  connect(tlPhone, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aAt) { pmPhone->popup(tlPhone->viewport()->mapToGlobal(aAt)); });
  connect(tlAddr, &QWidget::customContextMenuRequested, this,
          [this](const QPoint &aAt) { pmAddr->popup(tlAddr->viewport()->mapToGlobal(aAt)); });
  connect(tlPhone, &QTreeView::doubleClicked, this, [this] { dialFocused(); });
}

void TMainGridEVPanels::copy(const QString &aText)
{
  QApplication::clipboard()->setText(aText);
}

// value() returns an empty string for a part that is missing, so a list of one entry passes that
// entry and two empty strings. If the host returns false, the user is told that dialling is not
// available.
void TMainGridEVPanels::dialFocused()
{
  const QStringList parts = TEVCopyText::DialParts(*fPhoneModel, tlPhone->currentIndex());
  if (!QVListsHostOrNone().DialContact(contactEV->NAKey(), parts.value(0), parts.value(1),
                                                  parts.value(2)))
    CustomMessageDlg(ContactNotAvailableText(tr("Dial Phone")), mtInformation, mbOK);
}

// The default branch covers evpProp, so any value other than phone and address means the
// properties panel and the result is not null once the widgets exist.
QWidget *TMainGridEVPanels::panel(TEVPanel aPanel) const
{
  switch (aPanel) {
  case evpPhone:
    return pnlPhone;
  case evpAddr:
    return pnlAddr;
  default:
    return pnlProp;
  }
}

// In the settings list, item 1 of an entry is the panel's name and item 2 is "1" if it shows.
// Entries move the panels into place one after another; a panel the list does not name ends up
// behind them, hidden.
void TMainGridEVPanels::LayoutExtendedView()
{
  TQVRegRdr reg;
  const TDblStrList &info = reg.EVContactInfo();
  const QHash<QString, QWidget *> byName = {
      {QStringLiteral("Phone"), pnlPhone}, {QStringLiteral("Address"), pnlAddr}, {QStringLiteral("Properties"), pnlProp}};
  for (QWidget *p : {pnlPhone, pnlAddr, pnlProp})
    p->hide();
  // The panels take the order of the list; the last shown one fills the
  // rest of the strip, the others keep their starting heights.
  QList<QWidget *> shown;
  int position = 0;
  for (int i = 0; i < info.Count(); ++i) {
    QWidget *p = byName.value(info.GetItem(1, i));
    // Skips unknown names and repeats. With Address, Phone, Address, the first two take places 0
    // and 1 and position becomes 2; the second Address is found at index 0, below 2, and is passed
    // over.
    if (!p || pnlEVLeft->indexOf(p) < position)
      continue;
    pnlEVLeft->insertWidget(position++, p);
    if (info.GetItem(2, i) == QLatin1String("1"))
      shown << p;
  }
  QList<int> sizes;
  // Hidden panels get an entry too, because setSizes matches sizes to widgets by splitter index.
  for (int i = 0; i < pnlEVLeft->count(); ++i) {
    QWidget *p = pnlEVLeft->widget(i);
    const bool visible = shown.contains(p);
    p->setVisible(visible);
    // Testing visible first also keeps last() from being called on an empty list when no panel
    // shows.
    const bool last = visible && p == shown.last();
    pnlEVLeft->setStretchFactor(i, last ? 1 : 0);
    sizes << (last ? QWIDGETSIZE_MAX / 4 : kDefaultHeights[p == pnlPhone ? 0 : p == pnlAddr ? 1 : 2]);
  }
  pnlEVLeft->setSizes(sizes);
}

// The splitter gives 0 for a hidden panel; the widget's own height is returned then.
int TMainGridEVPanels::PanelHeight(TEVPanel aPanel) const
{
  QWidget *p = panel(aPanel);
  const int index = pnlEVLeft->indexOf(p);
  const QList<int> sizes = pnlEVLeft->sizes();
  return index >= 0 && index < sizes.size() && sizes.at(index) > 0 ? sizes.at(index) : p->height();
}

// Heights under 30 are ignored. The splitter keeps its overall size, so the others give way:
// asking for 120 in 72, 90, 300 requests 492 where 462 are available, and the heights read back
// later can differ from those asked for.
void TMainGridEVPanels::SetPanelHeight(TEVPanel aPanel, int aHeight)
{
  const int index = pnlEVLeft->indexOf(panel(aPanel));
  QList<int> sizes = pnlEVLeft->sizes();
  if (index < 0 || index >= sizes.size() || aHeight < kMinPanelHeight)
    return;
  sizes[index] = aHeight;
  pnlEVLeft->setSizes(sizes);
}

bool TMainGridEVPanels::PanelShown(TEVPanel aPanel) const
{
  return panel(aPanel)->isVisibleTo(const_cast<TMainGridEVPanels *>(this));
}

void TMainGridEVPanels::RefreshExtendedView(int aNAKey)
{
  // Key 0 counts as a contact here; a negative key or no connection empties the view.
  if (aNAKey < 0 || !fDatamod.DBConnection()) {
    contactEV->Clear();
    return;
  }
  TQVRegRdr reg;
  contactEV->Init(fDatamod.DBConnection(), aNAKey, reg.EVContactProperties());
  // Expanding comes before the columns are measured, since rows under a closed branch would not
  // count towards the width.
  tlPhone->expandAll();
  tlAddr->expandAll();
  // Country code, area code and number are there for dialling only.
  for (int c = evpcCountryCode; c <= evpcPhone; ++c)
    tlPhone->setColumnHidden(c, true);
  for (QTreeView *tree : {tlPhone, tlAddr})
    for (int c = 0; c < tree->model()->columnCount(); ++c)
      if (!tree->isColumnHidden(c))
        tree->resizeColumnToContents(c);
}

// Rebuilds the whole table from contactEV's rows; table row r stands for entry r of
// PropertyRows(), and the editors rely on that match.
void TMainGridEVPanels::fillPropertyRows()
{
  // Replacing an editor can take its focus away and make it report an edit. The flag makes
  // commitRow drop such a report, which would otherwise land on a row of the new list.
  fFilling = true;
  inspecProp->clearContents();
  const QList<TEVPropertyRow> &rows = contactEV->PropertyRows();
  inspecProp->setRowCount(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r) {
    auto *caption = new QTableWidgetItem(rows.at(r).Caption);
    caption->setData(Qt::UserRole, rows.at(r).PIKey);
    caption->setToolTip(rows.at(r).Caption);
    inspecProp->setItem(r, 0, caption);
    // The table takes ownership of the editor and drops the one that was in the cell before.
    inspecProp->setCellWidget(r, 1, editorFor(r));
  }
  inspecProp->resizeRowsToContents();
  fFilling = false;
}

// Picks one of three editors by the row's view: a linked contact with buttons, a drop-down, or a
// plain line. The handlers capture aRow by value and look the row up again, because the reference
// taken here need not outlive a refill.
QWidget *TMainGridEVPanels::editorFor(int aRow)
{
  const TEVPropertyRow &row = contactEV->PropertyRows().at(aRow);
  if (QVPropView::IsLinked(row.View)) {
    auto *box = new QWidget;
    auto *l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    auto *text = new QLineEdit(row.Text, box);
    text->setObjectName(QStringLiteral("linked"));
    text->setReadOnly(true);
    l->addWidget(text, 1);
    auto button = [&](const char *aName, const QString &aHint, QStyle::StandardPixmap aIcon) {
      auto *b = new QToolButton(box);
      b->setObjectName(QLatin1String(aName));
      b->setToolTip(aHint);
      b->setIcon(style()->standardIcon(aIcon));
      b->setAutoRaise(true);
      l->addWidget(b);
      return b;
    };
    QToolButton *pick = button("btnPick", row.View == QVPropView::LinkedOrganizations ? tr("Pick a company")
                                                                                        : tr("Pick a contact"),
                               QStyle::SP_FileDialogContentsView);
    QToolButton *open = button("btnOpen", tr("Open the linked contact"), QStyle::SP_ArrowRight);
    QToolButton *remove = button("btnRemove", tr("Remove the link"), QStyle::SP_DialogCloseButton);
    // Read-only rows lose the buttons that change the link, but the link can still be opened.
    pick->setVisible(!row.ReadOnly);
    remove->setVisible(!row.ReadOnly);
    connect(pick, &QToolButton::clicked, this, [this, aRow, text] {
      QString error;
      // The new text is read back from the row after the pick. A failure with an empty error
      // passes silently.
      if (contactEV->PickLinked(aRow, error))
        text->setText(contactEV->PropertyRows().at(aRow).Text);
      else if (!error.isEmpty())
        CustomMessageDlg(error, mtError, mbOK);
    });
    connect(open, &QToolButton::clicked, this, [this, aRow] {
      const int key = contactEV->LinkedKey(aRow);
      // Calling an empty std::function would throw, so the opener is tested along with the key.
      if (key > 0 && fOpenContact)
        fOpenContact(key);
    });
    connect(remove, &QToolButton::clicked, this, [this, aRow, text] {
      if (CustomMessageDlg(TExecuteContactEV::RemoveQuestion(), mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
        return;
      QString error;
      if (contactEV->RemoveLinked(aRow, error))
        text->clear();
      else if (!error.isEmpty())
        CustomMessageDlg(error, mtError, mbOK);
    });
    return box;
  }
  if (row.View == QVPropView::DropDownEditable || row.View == QVPropView::DropDownReadOnly) {
    auto *combo = new QComboBox;
    combo->addItems(row.Items);
    const bool editable = row.View == QVPropView::DropDownEditable;
    combo->setEditable(editable);
    // A stored value that is not among the choices is added so that it can be shown: choices A and
    // B with the value C give C at index 2. An empty value is not added, and unless the list has
    // an empty entry the index becomes -1 and nothing is selected.
    if (combo->findText(row.Text) < 0 && !row.Text.isEmpty())
      combo->addItem(row.Text);
    combo->setCurrentIndex(combo->findText(row.Text));
    combo->setEnabled(!row.ReadOnly);
    // lineEdit() is null for a combo box that is not editable, hence the test.
    if (editable)
      connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
              [this, aRow, combo] { commitRow(aRow, combo->currentText()); });
    // activated comes from the user's choice, not from setCurrentIndex, so filling the box commits
    // nothing.
    connect(combo, &QComboBox::activated, this, [this, aRow, combo] { commitRow(aRow, combo->currentText()); });
    return combo;
  }
  auto *edit = new QLineEdit(row.Text);
  edit->setReadOnly(row.ReadOnly);
  if (row.View == QVPropView::DateField)
    edit->setPlaceholderText(QVDateTime::ShortDateFormat());
  // Fires on Return and again when the focus leaves; commitRow drops the second report because the
  // text equals the row's by then.
  connect(edit, &QLineEdit::editingFinished, this, [this, aRow, edit] { commitRow(aRow, edit->text()); });
  return edit;
}

void TMainGridEVPanels::commitRow(int aRow, const QString &aText)
{
  // An editor's row number may lie past the end of a shorter list, so it is checked before at() is
  // used.
  if (fFilling || aRow >= contactEV->PropertyRows().size() || contactEV->PropertyRows().at(aRow).ReadOnly)
    return;
  const QString before = contactEV->PropertyRows().at(aRow).Text;
  if (aText == before)
    return;
  QString error;
  // Saving comes only after the row has accepted the text. A refusal ends here, with a message if
  // a reason was given.
  if (!contactEV->SetRowText(aRow, aText, error)) {
    if (!error.isEmpty())
      CustomMessageDlg(error, mtError, mbOK);
    return;
  }
  if (!contactEV->SaveRow(aRow, error))
    CustomMessageDlg(tr("The value could not be saved.") + QLatin1Char('\n') + error, mtError, mbOK);
}
