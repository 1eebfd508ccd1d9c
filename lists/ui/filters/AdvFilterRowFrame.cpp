/*
 * Holds one editable line of an advanced filter and converts it both ways between widgets and a
 * saved text line. FillDropDownLists loads the boxes and keeps fEntries in step with pedLevel2, so
 * a list index can be turned back into a fixed item or a property tab. CurrentLine reads the
 * widgets; GetSQLData checks the row and returns its text, while GetSQLText hands the same text to
 * the SQL builder without prompting. FillFromSQLData goes the other way, setting the boxes from
 * left to right so that change handlers run before later boxes are searched.
 */
#include "AdvFilterRowFrame.h"

#include "QVDateEntry.h"
#include "QVDateTime.h"
#include "AdvFilterRowList.h"
#include "CustomMsg.h"
#include "PhoneAddrFilterCommon.h"
#include "QVAdvFilterItems.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVSavedFilterSQL.h"
#include "Records.h"

#include <QCoreApplication>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QRegularExpression>
#include <QSpinBox>

namespace {

// Day numbers count from this date, so 1 January 1900 is serial 2 and the date itself is 0, which
// stands for no date.
const QDate kSerialZero(1899, 12, 30);

QString label(int aCode, const char *aBuiltIn)
{
  return aCode > 0 ? QVRecords().DBWordOr(aCode, aBuiltIn) : QString::fromUtf8(aBuiltIn);
}

QDateEdit *dateBox(QWidget *aParent)
{
  auto *box = new QDateEdit(aParent);
  box->setDisplayFormat(QVDateTime::ShortDateFormat());
  box->setCalendarPopup(true);
  // Qt shows the special value text only while the box is at its minimum, so the minimum has to be
  // the same date as serial 0 for an unset box to look blank.
  box->setMinimumDate(kSerialZero);
  // Serial 0 is the empty box.
  box->setSpecialValueText(QStringLiteral(" "));
  box->setDate(kSerialZero);
  QVTypedDateEntry(box, QCoreApplication::translate("TfrmAdvFilterRow", "Date"));
  return box;
}

} // namespace

TfrmAdvFilterRow::TfrmAdvFilterRow(QWidget *aOwner) : QWidget(aOwner)
{
  // Without a data module the three pointers stay null. Later uses of PropMan test it first, and
  // the row then offers no property tabs.
  if (TQVDatamod *datamod = QVDatamod())
    DataFiller = datamod->DataFiller();
  if (DataFiller) {
    PropMan = DataFiller->PropertyManager();
    GroupMan = DataFiller->GroupManager();
  }
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(4, 2, 4, 2);
  grid->setVerticalSpacing(1);
  lblContactFilter = new QLabel(tr("Contact Filter"), this);
  lblLevel2 = new QLabel(tr("Search Item"), this);
  lblOperator = new QLabel(tr("Operator"), this);
  lblEnd = new QLabel(tr("Line Options"), this);
  pedContactFilter = new QComboBox(this);
  pedLevel2 = new QComboBox(this);
  pedLevel2->setMaxVisibleItems(25);
  pedLevel3 = new QComboBox(this);
  pedLevel3->hide();
  pedOperator = new QComboBox(this);
  pedOperator->setMaxVisibleItems(13);
  edValue = new QLineEdit(this);
  pedValue = new QComboBox(this);
  pedValue->hide();
  sedDays = new QSpinBox(this);
  sedDays->setRange(0, 99999);
  sedDays->hide();
  dedDate = dateBox(this);
  dedDate->hide();
  dedDate2 = dateBox(this);
  dedDate2->hide();
  pedEnd = new QComboBox(this);
  for (QLabel *l : {lblContactFilter, lblLevel2, lblOperator, lblEnd})
    l->setBuddy(nullptr);
  lblContactFilter->setBuddy(pedContactFilter);
  lblLevel2->setBuddy(pedLevel2);
  lblOperator->setBuddy(pedOperator);
  lblEnd->setBuddy(pedEnd);

  pedContactFilter->setMinimumWidth(110);
  pedLevel2->setMinimumWidth(150);
  pedOperator->setMinimumWidth(150);
  edValue->setMinimumWidth(140);
  pedEnd->setMinimumWidth(110);
  auto *level = new QHBoxLayout;
  level->setSpacing(4);
  level->addWidget(pedLevel2, 1);
  level->addWidget(pedLevel3, 1);
  // All value editors share one grid cell. setValueEditors picks which of them show, so the
  // columns stay in place when the operator changes.
  auto *values = new QHBoxLayout;
  values->setSpacing(4);
  values->addWidget(edValue, 2);
  values->addWidget(sedDays);
  values->addWidget(pedValue, 2);
  values->addWidget(dedDate, 1);
  values->addWidget(dedDate2, 1);
  grid->addWidget(lblContactFilter, 0, 0);
  grid->addWidget(lblLevel2, 0, 1);
  grid->addWidget(lblOperator, 0, 2);
  grid->addWidget(lblEnd, 0, 4);
  grid->addWidget(pedContactFilter, 1, 0);
  grid->addLayout(level, 1, 1);
  grid->addWidget(pedOperator, 1, 2);
  grid->addLayout(values, 1, 3);
  grid->addWidget(pedEnd, 1, 4);
  grid->setColumnStretch(0, 2);
  grid->setColumnStretch(1, 4);
  grid->setColumnStretch(2, 3);
  grid->setColumnStretch(3, 4);
  grid->setColumnStretch(4, 2);

  connect(pedContactFilter, &QComboBox::currentIndexChanged, this, &TfrmAdvFilterRow::pedContactFilterChange);
  connect(pedLevel2, &QComboBox::currentIndexChanged, this, &TfrmAdvFilterRow::pedLevel2Change);
  connect(pedLevel3, &QComboBox::currentIndexChanged, this, &TfrmAdvFilterRow::pedLevel3Change);
  connect(pedOperator, &QComboBox::currentIndexChanged, this, &TfrmAdvFilterRow::pedOperatorChange);
  // activated fires for a choice made by the user and not for setCurrentIndex, unlike the signal
  // used for the other boxes. Code that sets a line option and wants its effect must call
  // pedEndChange itself, as FillFromSQLData does.
  connect(pedEnd, &QComboBox::activated, this, &TfrmAdvFilterRow::pedEndChange);
  for (QComboBox *box : {pedContactFilter, pedLevel2, pedLevel3, pedOperator, pedValue, pedEnd})
    box->installEventFilter(this);
}

TfrmAdvFilterRow::~TfrmAdvFilterRow() = default;

double TfrmAdvFilterRow::DateToSerial(const QDateEdit *aBox)
{
  return double(kSerialZero.daysTo(aBox->date()));
}

// The cast drops any part of a day: 45000.75 sets the same date as 45000. Serial 0 blanks the box.
void TfrmAdvFilterRow::SetSerial(QDateEdit *aBox, double aSerial)
{
  aBox->setDate(kSerialZero.addDays(qint64(aSerial)));
}

bool TfrmAdvFilterRow::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // A left press on a closed list opens it.
  if (aEvent->type() == QEvent::MouseButtonPress) {
    auto *box = qobject_cast<QComboBox *>(aWatched);
    auto *mouse = static_cast<QMouseEvent *>(aEvent);
    if (box && mouse->button() == Qt::LeftButton && !box->view()->isVisible() && box->isEnabled()) {
      box->showPopup();
      // The press is consumed here; passing it on would let the combo box handle the same click a
      // second time.
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// Must run before FillDropDownLists, which copies these heading texts into the list. The index set
// here is a starting value that FillDropDownLists replaces with the real position.
void TfrmAdvFilterRow::UseContactDescriptions()
{
  cffd_PersonPropertySeparator = QStringLiteral("--- ") + label(2001, "Person") + QStringLiteral(" Property ---");
  cffd_CompanyPropertySeparator =
      QStringLiteral("--- ") + label(2002, "Organization") + QStringLiteral(" Property ---");
  cffd_OppPropertySeparator = QStringLiteral("--- ") + label(2404, "Opportunities") + QStringLiteral(" Property ---");
  cfii_PersonPropertySeparator = 65;
}

// Rebuilds the lists from scratch. Each item added to pedLevel2 needs exactly one entry appended
// to fEntries, headings included, because currentEntry uses the list index directly as the
// fEntries index.
void TfrmAdvFilterRow::FillDropDownLists()
{
  // Clearing and filling a combo box changes its current index. Without the blockers the change
  // handlers would run against half-filled lists.
  const QSignalBlocker b1(pedContactFilter), b2(pedLevel2), b3(pedOperator), b4(pedEnd);
  pedContactFilter->clear();
  pedContactFilter->addItems({tr("All Contacts"), label(2001, "Person"), label(2002, "Organization")});
  fEntries.clear();
  pedLevel2->clear();
  int count = 0;
  const TQVAdvFilterItem *items = QVAdvFilterItems::Items(count);
  for (int i = 0; i < count; ++i) {
    // A heading takes a list position of its own, so list and item numbers drift apart: if the
    // first item has a heading, the heading is at 0 and the item at 1.
    if (items[i].SectionBefore) {
      fEntries << TEntry{};
      pedLevel2->addItem(QString::fromUtf8(items[i].SectionBefore));
    }
    TEntry e;
    e.Kind = TEntry::Fixed;
    e.Item = &items[i];
    fEntries << e;
    pedLevel2->addItem(label(items[i].LabelCode, items[i].Caption));
  }
  auto section = [this](const QString &aText) {
    fEntries << TEntry{};
    pedLevel2->addItem(aText);
    // The heading was just appended, so its index is the new size less one: with 66 entries before
    // it, it sits at 66.
    return int(fEntries.size()) - 1;
  };
  // Adds the property tabs of one type under the heading added just before. With no property
  // manager or tab list the heading stays with nothing below it.
  auto tabs = [this](int aType, int aLabel, const char *aBuiltIn) {
    if (!PropMan || !PropMan->Tabs())
      return;
    TQVTabList *list = PropMan->Tabs();
    for (int i = 0; i < list->Count(); ++i) {
      auto *tab = static_cast<TQVTab *>(list->GetiItem(i));
      if (!tab || int(tab->TabType()) != aType)
        continue;
      TEntry e;
      e.Kind = TEntry::Tab;
      e.TabKey = tab->DBKey();
      e.TabType = aType;
      e.TabName = tab->Name();
      fEntries << e;
      pedLevel2->addItem(label(aLabel, aBuiltIn) + QStringLiteral(": ") + tab->Name());
    }
  };
  cfii_PersonPropertySeparator = section(cffd_PersonPropertySeparator);
  tabs(1, 2001, "Person");
  cfii_CompanyPropertySeparator = section(cffd_CompanyPropertySeparator);
  tabs(2, 2002, "Organization");
  cfii_OppPropertySeparator = section(cffd_OppPropertySeparator);
  tabs(4, 2404, "Opportunities");
  // A combo box selects its first item as soon as it is filled, so the choice is taken back to
  // make the row start with no search item.
  pedLevel2->setCurrentIndex(-1);
  FillTextOperatorList(pedOperator);
  FillLineOptionList(pedEnd);
  pedEnd->setCurrentIndex(5);
}

void TfrmAdvFilterRow::SetContactFilterToAllNoEvent()
{
  const QSignalBlocker b(pedContactFilter);
  pedContactFilter->setCurrentIndex(0);
}

void TfrmAdvFilterRow::SetLineOptiontoEndNoEvent()
{
  SetLineOptionNoEvent(5);
}

void TfrmAdvFilterRow::SetLineOptionNoEvent(int aIndex)
{
  const QSignalBlocker b(pedEnd);
  pedEnd->setCurrentIndex(aIndex);
}

// Leaves only the operator box visible and reloads it with the and/or choices. The flag makes
// CurrentLine and GetSQLData ignore the hidden boxes.
void TfrmAdvFilterRow::MakeRowGroupSeparator()
{
  for (QWidget *w : std::initializer_list<QWidget *>{lblContactFilter, lblLevel2, lblOperator, lblEnd,
                                                     pedContactFilter, pedLevel2, pedLevel3, edValue, pedValue,
                                                     sedDays, dedDate, dedDate2, pedEnd})
    w->hide();
  fRowIsGroupSeparator = true;
  const QSignalBlocker b(pedOperator);
  FillAndOrList(pedOperator);
}

// Null when nothing is selected. The pointer leads into fEntries, so it must not be kept across a
// call to FillDropDownLists.
const TfrmAdvFilterRow::TEntry *TfrmAdvFilterRow::currentEntry() const
{
  const int i = pedLevel2->currentIndex();
  return i >= 0 && i < fEntries.size() ? &fEntries[i] : nullptr;
}

TQVPropDef *TfrmAdvFilterRow::currentPropDef() const
{
  const TEntry *e = currentEntry();
  if (!e || e->Kind != TEntry::Tab || !PropMan)
    return nullptr;
  // The pedLevel3 index is used directly as an index into the tab's property definitions. That box
  // must therefore list them all in the same order, with no headings or skipped entries.
  TQVTab *tab = PropMan->TabByKey(e->TabKey);
  const int i = pedLevel3->currentIndex();
  if (!tab || i < 0 || !tab->PropertyDefs() || i >= tab->PropertyDefs()->Count())
    return nullptr;
  return static_cast<TQVPropDef *>(tab->PropertyDefs()->GetiItem(i));
}

// aDates is the number of date boxes to show: 0 for none, 1 for dedDate, 2 for both, as a range
// needs.
void TfrmAdvFilterRow::setValueEditors(bool aText, bool aList, bool aDays, int aDates)
{
  edValue->setVisible(aText);
  pedValue->setVisible(aList);
  sedDays->setVisible(aDays);
  dedDate->setVisible(aDates >= 1);
  dedDate2->setVisible(aDates >= 2);
}

void TfrmAdvFilterRow::fillOperators(const QStringList &aList)
{
  const QString current = pedOperator->currentText();
  const QSignalBlocker b(pedOperator);
  pedOperator->clear();
  pedOperator->addItems(aList);
  // The operator is carried over by its text, since its position may differ in the new list. If
  // the new list lacks it, indexOf gives -1 and the box is left empty, which GetSQLData then
  // reports. Signals are blocked, so pedOperatorChange does not run from here.
  pedOperator->setCurrentIndex(aList.indexOf(current));
}

void TfrmAdvFilterRow::pedContactFilterChange() {}

// Reads the editors whether they are visible or not, so a value typed before the operator was
// changed is still part of the line.
TAdvFilterLine TfrmAdvFilterRow::CurrentLine() const
{
  TAdvFilterLine l;
  // A separator carries nothing but its flag and its and/or word.
  if (fRowIsGroupSeparator) {
    l.GroupSeparator = true;
    l.Operator = pedOperator->currentText();
    return l;
  }
  const int kind = pedContactFilter->currentIndex();
  l.ContactKind = kind >= 0 && kind < QVAdvFilterItems::ContactKindKeys().size()
                      ? QVAdvFilterItems::ContactKindKeys().at(kind)
                      : QString();
  // A heading or an empty selection leaves the key empty. A fixed item gives its own key, and a
  // tab gives its database key in digits, so a tab with key 12 is written as "12".
  l.ItemKey.clear();
  if (const TEntry *e = currentEntry()) {
    if (e->Kind == TEntry::Fixed)
      l.ItemKey = QLatin1String(e->Item->Key);
    else if (e->Kind == TEntry::Tab)
      l.ItemKey = QString::number(e->TabKey);
  }
  if (TQVPropDef *def = currentPropDef())
    l.PropKey = QString::number(def->DBKey());
  l.Operator = pedOperator->currentText();
  l.ListValue = pedValue->currentText();
  l.TextValue = edValue->text();
  l.Days = QString::number(sedDays->value());
  l.Date1 = QVFilterSerialText(DateToSerial(dedDate));
  l.Date2 = QVFilterSerialText(DateToSerial(dedDate2));
  l.LineOption = QVAdvFilterItems::LineOptionKey(pedEnd->currentIndex());
  return l;
}

// Returns false every time, so that a check can show its message and fail in one statement.
bool TfrmAdvFilterRow::tell(const QString &aMessage)
{
  CustomMessageDlg(aMessage, mtInformation, mbOK);
  return false;
}

// Checks from left to right and stops at the first gap, so the user sees one message at a time.
// aSQLData is written only when the row passes.
bool TfrmAdvFilterRow::GetSQLData(QString &aSQLData)
{
  const TAdvFilterLine l = CurrentLine();
  if (!fRowIsGroupSeparator) {
    const int kind = pedContactFilter->currentIndex();
    // FillDropDownLists offers indexes 0 to 2; index 3 exists only after FillFromSQLData has added
    // the project kind.
    if (kind < 0 || kind > 3)
      return tell(tr("Please, select filter"));
  }
  if (pedOperator->currentIndex() < 0 || l.Operator.isEmpty())
    return tell(tr("Please, select Operator"));
  if (!fRowIsGroupSeparator) {
    // Untouched day and date boxes read as "0", so a value counts as missing only when both texts
    // are blank and all three numbers are "0". A disabled edValue skips the check.
    if (edValue->isEnabled() && l.ListValue.trimmed().isEmpty() && l.TextValue.trimmed().isEmpty() &&
        l.Days == QLatin1String("0") && l.Date1 == QLatin1String("0") && l.Date2 == QLatin1String("0"))
      return tell(tr("Please, enter a value"));
    if (l.LineOption.isEmpty())
      return tell(tr("Please, select line option"));
  }
  aSQLData = l.ToLine();
  return true;
}

bool TfrmAdvFilterRow::GetSQLText(QString &aSQLFrom, QString &aSQLWhere, TADOProviderType aProvider)
{
  int option = -1;
  QString reason;
  // The line option and the reason for a failure are dropped here; the caller learns only whether
  // the line could be built.
  return TQVSavedFilterSQL::AdvancedLineSQL(CurrentLine().ToLine(), aProvider, PropMan, aSQLFrom, aSQLWhere, option,
                                            reason);
}

void TfrmAdvFilterRow::GetSQLEnglish(QString &) const {}

// Expects FillDropDownLists to have run, as the saved keys are looked up in its lists. Text that
// does not parse leaves the row as it was.
void TfrmAdvFilterRow::FillFromSQLData(const QString &aSQLData)
{
  TAdvFilterLine l;
  if (!l.FromLine(aSQLData))
    return;
  if (l.GroupSeparator) {
    MakeRowGroupSeparator();
    const QSignalBlocker b(pedOperator);
    pedOperator->setCurrentIndex(QVAdvFilterItems::AndOr().indexOf(l.Operator));
    return;
  }
  // Raised while the boxes are loaded and lowered again before the line option is applied. Signals
  // are not blocked meanwhile, so the change handlers still run.
  fNoEvent = true;
  const int kind = QVAdvFilterItems::ContactKindKeys().indexOf(l.ContactKind);
  if (kind >= 0) {
    // The project kind is reached only from saved data.
    while (pedContactFilter->count() <= kind)
      pedContactFilter->addItem(label(2003, "Project"));
    pedContactFilter->setCurrentIndex(kind);
  }
  int entry = -1;
  // Fixed keys are tried first. The text is compared with tab keys only if it is a number and no
  // fixed item matched.
  for (int i = 0; i < fEntries.size() && entry < 0; ++i)
    if (fEntries[i].Kind == TEntry::Fixed && l.ItemKey == QLatin1String(fEntries[i].Item->Key))
      entry = i;
  bool ok = false;
  const int tabKey = l.ItemKey.toInt(&ok);
  for (int i = 0; ok && i < fEntries.size() && entry < 0; ++i)
    if (fEntries[i].Kind == TEntry::Tab && fEntries[i].TabKey == tabKey)
      entry = i;
  // A changed index runs pedLevel2Change at once, so this has to come before the search in
  // pedLevel3 and in the operator list.
  if (entry >= 0)
    pedLevel2->setCurrentIndex(entry);
  const int defKey = l.PropKey.toInt(&ok);
  TQVPropDef *def = ok && PropMan ? PropMan->PropDefByKey(defKey) : nullptr;
  if (def) {
    const int i = pedLevel3->findText(def->Name());
    if (i >= 0)
      pedLevel3->setCurrentIndex(i);
  }
  const int op = pedOperator->findText(l.Operator);
  pedOperator->setCurrentIndex(op);
  // setCurrentIndex signals only a real change. If the saved operator was already selected the
  // handler would not run, so it is called directly before the values are set.
  if (op >= 0)
    pedOperatorChange();
  const int value = pedValue->findText(l.ListValue);
  // A saved value missing from the list is kept as typed text if the box is editable; otherwise
  // the box is left with no selection.
  if (value >= 0 || !pedValue->isEditable())
    pedValue->setCurrentIndex(value);
  else
    pedValue->setEditText(l.ListValue);
  edValue->setText(l.TextValue);
  // Text that is not a number becomes 0, and the spin box limits the result to its range of 0 to
  // 99999.
  sedDays->setValue(l.Days.toInt());
  SetSerial(dedDate, QVFilterSerialValue(l.Date1));
  SetSerial(dedDate2, QVFilterSerialValue(l.Date2));
  fNoEvent = false;
  const int option = QVAdvFilterItems::LineOptionIndexOfKey(l.LineOption);
  if (option >= 0) {
    pedEnd->setCurrentIndex(option);
    // Called by hand because setting the index does not emit activated.
    // TAdvFilterRowList::FillFromSQLData relies on this call for the row that takes the next saved
    // line.
    pedEndChange();
  }
}
