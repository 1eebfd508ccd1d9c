/*
 * Fills a tree with property fields from a property manager and keeps a check mark on each field
 * row. InitFrame stores the manager and contact type, then picks a search mode, which builds the
 * rows either flat by name or nested by type and tab. Each field row carries its key in a hidden
 * column; type and tab rows have none, and that is how the rest of the code tells them apart.
 * Clicks and the space bar end in ToggleRow, which updates the row and the caller's key list
 * together. A rebuild discards the rows, so that list is what carries marks over to the new ones.
 */
#include "PropVSFrame.h"
#include "QVBusyCursor.h"

#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "Records.h"
#include "internal/QVCommaText_p.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Stored in the rows and compared exactly, so they are data and must not be translated.
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");
// The check text a row holds; the tree shows it as a check box.
constexpr int CheckTextRole = Qt::UserRole + 1;

} // namespace

TfrmPropVSFrame::TfrmPropVSFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmPropVSFrame"));
  createWidgets();
}

TfrmPropVSFrame::~TfrmPropVSFrame() = default;

void TfrmPropVSFrame::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pnlSearchMode = new QWidget(this);
  pnlSearchMode->setObjectName(QStringLiteral("pnlSearchMode"));
  auto *panelLayout = new QHBoxLayout(pnlSearchMode);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  rgPropertySearch = new QGroupBox(tr("Search for Property by:"), pnlSearchMode);
  rgPropertySearch->setObjectName(QStringLiteral("rgPropertySearch"));
  auto *radios = new QHBoxLayout(rgPropertySearch);
  rbByName = new QRadioButton(tr("&Property Name"), rgPropertySearch);
  rbByTab = new QRadioButton(tr("&Tab"), rgPropertySearch);
  radios->addWidget(rbByName);
  radios->addWidget(rbByTab);
  radios->addStretch(1);
  panelLayout->addWidget(rgPropertySearch);
  layout->addWidget(pnlSearchMode);

  tlPropFields = new QTreeWidget(this);
  tlPropFields->setObjectName(QStringLiteral("tlPropFields"));
  tlPropFields->setColumnCount(3);
  tlPropFields->setHeaderLabels({tr("Selected"), tr("Property Field Name"), QStringLiteral("PI_KEY")});
  tlPropFields->setColumnHidden(tlcPIKey, true);
  tlPropFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlPropFields->header()->setSectionResizeMode(tlccSelected, QHeaderView::ResizeToContents);
  tlPropFields->header()->setStretchLastSection(false);
  tlPropFields->header()->setSectionResizeMode(tlcPropFieldDesc, QHeaderView::Stretch);
  // Mouse events reach the viewport while key presses reach the tree itself, so both need the
  // filter.
  tlPropFields->viewport()->installEventFilter(this);
  tlPropFields->installEventFilter(this);
  layout->addWidget(tlPropFields, 1);

  // A switch makes both buttons emit toggled; acting only on the one turned on gives a single
  // rebuild. Before InitFrame there is no manager and nothing to build.
  connect(rbByName, &QRadioButton::toggled, this, [this](bool aOn) {
    if (aOn && fPropMan)
      rebuild();
  });
  connect(rbByTab, &QRadioButton::toggled, this, [this](bool aOn) {
    if (aOn && fPropMan)
      rebuild();
  });
}

bool TfrmPropVSFrame::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == tlPropFields->viewport() && aEvent->type() == QEvent::MouseButtonRelease) {
    auto *e = static_cast<QMouseEvent *>(aEvent);
    const QModelIndex index = tlPropFields->indexAt(e->position().toPoint());
    if (e->button() == Qt::LeftButton && index.isValid() && index.column() == tlccSelected) {
      QTreeWidgetItem *item = tlPropFields->itemFromIndex(index);
      tlPropFields->setCurrentItem(item);
      ToggleRow(item);
      // The release ends here, so the tree does not handle it as well. Clicks on the other columns
      // pass through and only select.
      return true;
    }
  } else if (aWatched == tlPropFields && aEvent->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent *>(aEvent)->key() == Qt::Key_Space) {
    // The keyboard's way to the same toggle.
    if (QTreeWidgetItem *item = tlPropFields->currentItem())
      ToggleRow(item);
    return true;
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

void TfrmPropVSFrame::InitFrame(TQVPropertyManager *aPropMan)
{
  // The manager and type must be set before SetSearchMode, which can build the tree at once.
  fPropMan = aPropMan;
  fConType = ctUnknownConType;
  SetSearchMode(0);
}

void TfrmPropVSFrame::InitFrame(TQVPropertyManager *aPropMan, TQVContactType aConType)
{
  fPropMan = aPropMan;
  fConType = aConType;
  if (aConType != ctOpportunity)
    pnlSearchMode->hide();
  SetSearchMode(1);
}

int TfrmPropVSFrame::SearchMode() const
{
  return rbByTab->isChecked() ? 1 : 0;
}

// Any value other than 1 means by name. On first use neither button is checked, so setChecked
// fires the toggle that builds; when InitFrame runs again in the same mode, no toggle would come
// and the rows would stay those of the earlier manager.
void TfrmPropVSFrame::SetSearchMode(int aMode)
{
  QRadioButton *target = aMode == 1 ? rbByTab : rbByName;
  if (target->isChecked())
    rebuild(); // no toggle signal: build here
  else
    target->setChecked(true);
}

void TfrmPropVSFrame::rebuild()
{
  TQVBusyCursor busy;
  if (SearchMode() == 1)
    buildByTab();
  else
    buildByName();
  // New rows start unchecked, so the marks are put back from the caller's list after each build.
  checkCurrentSelection();
}

QTreeWidgetItem *TfrmPropVSFrame::addField(QTreeWidgetItem *aParent, const QString &aName, int aKey)
{
  // The parent row or the tree owns the item, and clear() in the next build frees it; don't keep
  // row pointers across a rebuild.
  auto *item = aParent ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(tlPropFields);
  item->setText(tlcPropFieldDesc, aName);
  item->setText(tlcPIKey, QString::number(aKey));
  // The frame flips check marks itself (a tab row flips its fields).
  item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
  setCheckText(item, QString());
  return item;
}

void TfrmPropVSFrame::buildByName()
{
  tlPropFields->clear();
  tlPropFields->setRootIsDecorated(false);
  if (!fPropMan)
    return;
  TQVPropDefsList *defs = fPropMan->PropDefs();
  for (int i = 0; defs && i < defs->Count(); ++i) {
    TQVPropDef *def = defs->GetPropDef(i);
    addField(nullptr, def->Description(), def->DBKey());
  }
}

void TfrmPropVSFrame::buildByTab()
{
  tlPropFields->clear();
  tlPropFields->setRootIsDecorated(true);
  if (!fPropMan)
    return;
  // Indexed by contact type. A slot left null means that type is not shown, and its tabs are
  // skipped below: for ctPerson only the person row exists, and for ctUnknownConType the person
  // and organization rows do, but no opportunity row.
  QTreeWidgetItem *typeRows[5] = {};
  auto typeRow = [this](const char *aBuiltIn, int aCode) {
    auto *item = new QTreeWidgetItem(tlPropFields);
    item->setText(tlcPropFieldDesc, QVRecords().DBWordOr(aCode, aBuiltIn));
    return item;
  };
  if (fConType == ctUnknownConType || fConType == ctPerson)
    typeRows[ctPerson] = typeRow("Person", 2001);
  if (fConType == ctUnknownConType || fConType == ctCompany)
    typeRows[ctCompany] = typeRow("Organization", 2002);
  if (fConType == ctOpportunity)
    typeRows[ctOpportunity] = typeRow("Opportunity", 2404);
  TQVTabList *tabs = fPropMan->Tabs();
  for (int i = 0; tabs && i < tabs->Count(); ++i) {
    TQVTab *tab = tabs->GetTab(i);
    const int type = int(tab->TabType());
    // The range check comes first because the tab type is used as an index into the five slots.
    if (type < 0 || type > 4 || !typeRows[type])
      continue;
    auto *tabRow = new QTreeWidgetItem(typeRows[type]);
    tabRow->setText(tlcPropFieldDesc, tab->Description());
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int j = 0; defs && j < defs->Count(); ++j)
      addField(tabRow, defs->GetPropDef(j)->Description(), defs->GetPropDef(j)->DBKey());
  }
  // Runs last, since it opens only rows that already exist.
  tlPropFields->expandAll();
}

QString TfrmPropVSFrame::CheckText(const QTreeWidgetItem *aItem)
{
  return aItem ? aItem->data(tlccSelected, CheckTextRole).toString() : QString();
}

// Writes the text that the code reads and the check state that the user sees, so marks should
// change only through here. Empty and "False" both show as unchecked.
void TfrmPropVSFrame::setCheckText(QTreeWidgetItem *aItem, const QString &aText)
{
  aItem->setData(tlccSelected, CheckTextRole, aText);
  aItem->setData(tlccSelected, Qt::CheckStateRole, aText == kTrue ? Qt::Checked : Qt::Unchecked);
}

void TfrmPropVSFrame::CheckPreviouslyUsedProps(QStringList *aPropKeys)
{
  // Keeps the pointer, not a copy: ToggleRow writes to this list directly. With nullptr, clicks
  // change only the rows.
  fCurrentSelectProps = aPropKeys;
  checkCurrentSelection();
}

void TfrmPropVSFrame::checkCurrentSelection()
{
  if (!fCurrentSelectProps)
    return;
  // Only adds marks and never clears one. The iterator visits nested rows too, so this works for
  // both layouts.
  for (QTreeWidgetItemIterator it(tlPropFields); *it; ++it) {
    QTreeWidgetItem *item = *it;
    const QString key = item->text(tlcPIKey);
    if (!key.isEmpty() && fCurrentSelectProps->contains(key, Qt::CaseInsensitive))
      setCheckText(item, kTrue);
  }
}

void TfrmPropVSFrame::ToggleRow(QTreeWidgetItem *aItem)
{
  if (!aItem)
    return;
  // Each field flips on its own rather than taking one common state: a tab with fields checked,
  // unchecked, checked becomes unchecked, checked, unchecked. A type row reaches its fields
  // through its tabs.
  if (aItem->childCount() > 0) {
    for (int i = 0; i < aItem->childCount(); ++i)
      ToggleRow(aItem->child(i));
    return;
  }
  const QString key = aItem->text(tlcPIKey);
  if (key.isEmpty())
    return; // a type or tab row without fields
  if (CheckText(aItem) != kTrue) {
    setCheckText(aItem, kTrue);
    if (fCurrentSelectProps && !fCurrentSelectProps->contains(key, Qt::CaseInsensitive))
      fCurrentSelectProps->append(key);
  } else {
    setCheckText(aItem, kFalse);
    // Removes every entry that matches regardless of letter case, in line with the lookup used
    // when adding and restoring; a leftover copy would check the field again at the next rebuild.
    if (fCurrentSelectProps)
      fCurrentSelectProps->removeIf([&key](const QString &k) { return k.compare(key, Qt::CaseInsensitive) == 0; });
  }
}

void TfrmPropVSFrame::FillSelectedPropKeys(QStringList &aKeys) const
{
  aKeys.clear();
  for (QTreeWidgetItemIterator it(tlPropFields); *it; ++it) {
    const QString key = (*it)->text(tlcPIKey);
    // A key that stands on two checked rows is taken once.
    if (CheckText(*it) == kTrue && !key.isEmpty() && !aKeys.contains(key))
      aKeys << key;
  }
  // Text order, not numeric: 9, 25 and 100 come out as 100, 25, 9.
  aKeys.sort();
}

void TfrmPropVSFrame::GetSelectedPropsCommaText(int aSelectMode, QString &aDescText, QString &aKeyText) const
{
  if (aSelectMode == 0) {
    aDescText = QStringLiteral("All Properties");
    return;
  }
  // Both lists grow in the same step, so a name and its key share the same position.
  QStringList names, keys;
  for (QTreeWidgetItemIterator it(tlPropFields); *it; ++it) {
    const QString key = (*it)->text(tlcPIKey);
    if (CheckText(*it) == kTrue && !key.isEmpty()) {
      names << (*it)->text(tlcPropFieldDesc);
      keys << key;
    }
  }
  aDescText = QVCommaText::Join(names);
  aKeyText = QVCommaText::Join(keys);
}

void TfrmPropVSFrame::SetEnableState(bool aEnabled)
{
  tlPropFields->setEnabled(aEnabled);
  rgPropertySearch->setEnabled(aEnabled);
  QPalette palette = tlPropFields->palette();
  // Both colours come from the application's palette, because the tree's own Base may still hold
  // the grey of an earlier call.
  palette.setColor(QPalette::Base, aEnabled ? QApplication::palette().color(QPalette::Base)
                                            : QApplication::palette().color(QPalette::Disabled, QPalette::Window));
  tlPropFields->setPalette(palette);
}
