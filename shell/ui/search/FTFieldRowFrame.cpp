/*
 * Lets the user enter one search condition and turns it into SQL. The row owns a text field, a
 * drop-down list and two date fields from the start, and an Init overload sets the mode, keeps the
 * field's description and shows the editor that fits. Which editors are hidden is therefore part
 * of the row's state: GetSQLText takes its value from the one on show. An Init has to come before
 * GetSQLText, and the field or property object passed to it must outlive the row's use, since its
 * operator and type are read again when the SQL is built.
 */
#include "FTFieldRowFrame.h"
#include "QVDateEntry.h"

#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVFilter.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "Records.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

// A date editor shows its minimum as "no date".
const QDate kNoDate(1899, 12, 30);

// kNoDate has to be the minimum as well as the starting date, because Qt shows the special text
// just at the minimum. The editor then looks blank, and dateSet treats that same date as no entry.
// The special text is a space because an empty one would switch the feature off.
QDateEdit *makeDateEdit(QWidget *aParent, const char *aName)
{
  auto *edit = new QDateEdit(aParent);
  edit->setDisplayFormat(QVDateTime::ShortDateFormat());
  edit->setObjectName(QLatin1String(aName));
  edit->setCalendarPopup(true);
  edit->setMinimumDate(kNoDate);
  edit->setSpecialValueText(QStringLiteral(" "));
  edit->setDate(kNoDate);
  QVTypedDateEntry(edit);
  return edit;
}

} // namespace

TfrmFTFieldRow::TfrmFTFieldRow(QWidget *aParent) : QWidget(aParent)
{
  createWidgets();
}

TfrmFTFieldRow::~TfrmFTFieldRow() = default;

void TfrmFTFieldRow::createWidgets()
{
  auto *layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 1, 0, 1);
  layout->setSpacing(0);
  pnlLabel = new QWidget(this);
  pnlLabel->setObjectName(QStringLiteral("pnlLabel"));
  auto *labelLayout = new QHBoxLayout(pnlLabel);
  labelLayout->setContentsMargins(3, 0, 3, 0);
  lblFieldAlias = new QLabel(pnlLabel);
  lblFieldAlias->setObjectName(QStringLiteral("lblFieldAlias"));
  labelLayout->addWidget(lblFieldAlias);
  // The same width that setLabel gives to short labels, so the editors of several rows line up.
  pnlLabel->setFixedWidth(111);
  layout->addWidget(pnlLabel);

  pnlField = new QWidget(this);
  pnlField->setObjectName(QStringLiteral("pnlField"));
  auto *fieldLayout = new QHBoxLayout(pnlField);
  fieldLayout->setContentsMargins(0, 0, 3, 0);
  fieldLayout->setSpacing(3);
  edValue = new QLineEdit(pnlField);
  edValue->setObjectName(QStringLiteral("edValue"));
  pedValue = new QComboBox(pnlField);
  pedValue->setObjectName(QStringLiteral("pedValue"));
  // Sends the list's mouse presses through eventFilter below.
  pedValue->installEventFilter(this);
  dedValue1 = makeDateEdit(pnlField, "dedValue1");
  dedValue2 = makeDateEdit(pnlField, "dedValue2");
  for (QWidget *w : {static_cast<QWidget *>(edValue), static_cast<QWidget *>(pedValue),
                     static_cast<QWidget *>(dedValue1), static_cast<QWidget *>(dedValue2)})
    fieldLayout->addWidget(w, 1);
  layout->addWidget(pnlField, 1);
  lblFieldAlias->setBuddy(edValue);
  // The text field stands in until an Init chooses the editor.
  showEditor(edValue);
}

bool TfrmFTFieldRow::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // A press anywhere on a list that only takes its items opens the list.
  if (aWatched == pedValue && aEvent->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent *>(aEvent)->button() == Qt::LeftButton && !pedValue->isEditable() &&
      !pedValue->view()->isVisible()) {
    pedValue->showPopup();
    // The press is used up here; passed on, it would reach the combo box as well, which has its
    // own handling for opening the list.
    return true;
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// Shows one editor and hides the others. The second date is hidden in each case, so a caller that
// wants a range must show it afterwards. The label's buddy moves along, so that it refers to the
// editor on show.
void TfrmFTFieldRow::showEditor(QWidget *aEditor)
{
  edValue->setVisible(aEditor == edValue);
  pedValue->setVisible(aEditor == pedValue);
  dedValue1->setVisible(aEditor == dedValue1);
  dedValue2->setVisible(false);
  lblFieldAlias->setBuddy(aEditor);
}

// The second date appears for BETWEEN alone. It has to be set after showEditor, which hides it.
void TfrmFTFieldRow::showDates(const QString &aOperatorCode)
{
  showEditor(dedValue1);
  dedValue2->setVisible(aOperatorCode == QLatin1String("BETWEEN"));
}

void TfrmFTFieldRow::setDropDown(const QStringList &aItems, bool aTyped)
{
  pedValue->clear();
  pedValue->setEditable(aTyped);
  pedValue->addItems(aItems);
  // Qt selects the first item when items are added to an empty list. Without this reset an
  // untouched row would search for that item.
  pedValue->setCurrentIndex(-1);
  showEditor(pedValue);
}

void TfrmFTFieldRow::setLabel(const QString &aText)
{
  lblFieldAlias->setText(aText);
  lblFieldAlias->setToolTip(aText);
  // Wide labels widen their panel, up to a limit.
  const int right = 3 + lblFieldAlias->sizeHint().width();
  // With a text width of 100, right is 103 and the panel keeps 111. A width of 150 gives 153 and a
  // panel of 156, and a width of 250 would give 256 but is held at 200.
  pnlLabel->setFixedWidth(right >= 108 ? qMin(right + 3, 200) : 111);
}

// Sets the row up from a plain column name and operator. The group description gets a list of
// groups to choose from; other columns get the text field, whatever their type.
void TfrmFTFieldRow::Init(const QString &aFieldName, const QString &aLabel, TQVDBDataFiller *aDataFiller,
                          TAdvFilterFieldType aFieldType, const QString &aOperator)
{
  fFieldMode = fmDefault;
  fFieldName = aFieldName;
  fOperator = aOperator;
  fFieldType = aFieldType;
  fDataFiller = aDataFiller;
  if (aFieldName == QLatin1String("GR_DESCRIPTION") && aFieldType == afftString) {
    // Empties and shows the list before RefreshGroupList fills it. That call reads fDataFiller,
    // which is why the members are set first.
    setDropDown({}, false);
    RefreshGroupList();
  } else {
    showEditor(edValue);
  }
  setLabel(aLabel);
}

void TfrmFTFieldRow::InitContactFilter()
{
  fFieldMode = fmContactFilter;
  const QString person = QVRecords().DBWordOr(2001, "Person");
  QString all = QStringLiteral("All Contacts");
  // The order is fixed: GetSQLText writes the index itself as the contact type, so person must
  // stay at 1 and organization at 2.
  setDropDown({all, person, QVRecords().DBWordOr(2002, "Organization")}, false);
  setLabel(tr("Contact Filter"));
}

// Sets the row up from a filter field. The operator is looked at here to decide on the second
// date, so a change from or to BETWEEN needs another Init to show.
void TfrmFTFieldRow::Init(TQVFilterField *aField, TQVDBDataFiller *aDataFiller)
{
  fFieldMode = fmGeneral;
  fFF = aField;
  fDataFiller = aDataFiller;
  const QString type = aField->FieldType();
  if (type == QLatin1String("DATE"))
    showDates(aField->FilterDetail()->QVOperator());
  else
    showEditor(edValue);
  setLabel(CheckFieldNameDescriptions(aField->FieldAlias()));
}

// The template, type and status columns offer the names that the opportunity manager knows.
// Without a manager these columns fall through to the date or text editor, so the row can still be
// used.
void TfrmFTFieldRow::Init(TQVOppFilterField *aField, TQVDBDataFiller *aDataFiller)
{
  fFieldMode = fmGeneral;
  fFF = aField;
  fDataFiller = aDataFiller;
  const QString column = aField->FieldName();
  TQVOppManager *opps = aDataFiller ? aDataFiller->OpportunityManager() : nullptr;
  QStringList names;
  if (opps && column == QLatin1String("OT_OPP_CODE")) {
    for (int i = 0; i < opps->OppTemplateList()->Count(); ++i)
      names << opps->OppTemplateList()->GetOppTemplate(i)->Name();
    setDropDown(names, false);
  } else if (opps && column == QLatin1String("OY_NAME")) {
    for (int i = 0; i < opps->OppTypeList()->Count(); ++i)
      names << opps->OppTypeList()->GetOppType(i)->Name();
    setDropDown(names, false);
  } else if (opps && column == QLatin1String("OS_DESCRIPTION")) {
    for (int i = 0; i < opps->OppStatusList()->Count(); ++i)
      names << opps->OppStatusList()->GetTQVOppStatus(i)->Name();
    setDropDown(names, false);
  } else if (aField->FieldType() == QLatin1String("DATE")) {
    showDates(aField->FilterDetail()->QVOperator());
  } else {
    showEditor(edValue);
  }
  setLabel(aField->FieldAlias());
}

// Sets the row up from a property definition, with the editor following the property's view.
// Drop-downs are offered for text, whole and decimal numbers; a drop-down view of another type
// gets the text field.
void TfrmFTFieldRow::Init(TQVPropDef *aPropDef)
{
  fFieldMode = fmProperty;
  fPF = aPropDef;
  const int view = aPropDef->View();
  const TQVPropType type = aPropDef->PropType();
  const bool plain = type == ptString || type == ptInteger || type == ptFloat;
  if (view == QVPropView::DateField) {
    // Opportunity properties keep their operator in a detail object of their own. GetSQLText makes
    // the same choice, and the two must agree or a range would lose its second date.
    showDates(aPropDef->FFMode() == ffOP ? aPropDef->OPFilterDetail()->QVOperator()
                                         : aPropDef->QVFilterDetail()->QVOperator());
  } else if ((view == QVPropView::DropDownEditable || view == QVPropView::DropDownReadOnly) && plain) {
    // The choices are stored one to a line with any line ending, and blank lines are dropped:
    // "Red\r\nBlue\n\nGreen" gives three items.
    setDropDown(aPropDef->List().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts),
                view == QVPropView::DropDownEditable);
  } else {
    showEditor(edValue);
  }
  setLabel(aPropDef->Description());
}

// Swaps a known field label for the database's own word: "City" leads to code 2302 and the word
// stored for it. A label that is not in the table, or whose word is empty, comes back unchanged.
QString TfrmFTFieldRow::CheckFieldNameDescriptions(const QString &aAlias)
{
  static const QHash<QString, int> codes = {
      {QStringLiteral("Contact Organization Name"), 2002}, {QStringLiteral("Salutation"), 2101},
      {QStringLiteral("First Name"), 2102},                {QStringLiteral("Middle Name"), 2103},
      {QStringLiteral("Last Name"), 2104},                 {QStringLiteral("Generational Qualifier"), 2105},
      {QStringLiteral("Display Name"), 2106},              {QStringLiteral("Gender"), 2107},
      {QStringLiteral("Country Code"), 2201},              {QStringLiteral("Area Code"), 2202},
      {QStringLiteral("Phone Number"), 2203},              {QStringLiteral("Extension"), 2204},
      {QStringLiteral("Address"), 2301},                   {QStringLiteral("City"), 2302},
      {QStringLiteral("State"), 2303},                     {QStringLiteral("Zip"), 2304},
      {QStringLiteral("Country"), 2305},                   {QStringLiteral("Email"), 2306},
      {QStringLiteral("URL"), 2307}};
  const auto it = codes.constFind(aAlias);
  if (it == codes.constEnd())
    return aAlias;
  const QString word = QVRecords().DBWord(it.value());
  return word.isEmpty() ? aAlias : word;
}

// GetSQLText passes this text to SQLGenerate as the operator, so the wording takes part in
// building the query and is more than a caption. A code without an entry is returned as it is.
QString TfrmFTFieldRow::OperatorText(const QString &aCode)
{
  static const QHash<QString, QString> texts = {
      {QStringLiteral("EQ"), QStringLiteral("is equal to =")},
      {QStringLiteral("LTE"), QStringLiteral("is less than or equal to <=")},
      {QStringLiteral("GTE"), QStringLiteral("is greater than or equal to >=")},
      {QStringLiteral("LIKE"), QStringLiteral("contains []")},
      {QStringLiteral("BEFORE"), QStringLiteral("is before or on date <=")},
      {QStringLiteral("AFTER"), QStringLiteral("is on or after date >=")},
      {QStringLiteral("BETWEEN"), QStringLiteral("is between date (...)")},
      {QStringLiteral("Member Of"), QStringLiteral("Member of (member)")}};
  return texts.value(aCode, aCode);
}

QString TfrmFTFieldRow::TableOfColumn(const QString &aColumn, int aPropDefKey)
{
  static const QHash<QString, QString> tables = {
      {QStringLiteral("CO"), QStringLiteral("QV_CONTACT")},
      {QStringLiteral("PH"), QStringLiteral("QV_PHONE")},
      {QStringLiteral("AD"), QStringLiteral("QV_ADDRESS")},
      {QStringLiteral("HI"), QStringLiteral("QV_HISTORY")},
      {QStringLiteral("EV"), QStringLiteral("QV_EVENT")},
      {QStringLiteral("GR"), QStringLiteral("QV_GROUPS")},
      {QStringLiteral("OY"), QStringLiteral("QV_OPPORTUNITY_TYPE")},
      {QStringLiteral("OO"), QStringLiteral("QV_OPPORTUNITIES")},
      {QStringLiteral("OS"), QStringLiteral("QV_OPPORTUNITY_STATUS")},
      {QStringLiteral("OT"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE")},
      {QStringLiteral("OH"), QStringLiteral("QV_OPPORTUNITY_HISTORY")},
      {QStringLiteral("OE"), QStringLiteral("QV_OPPORTUNITY_EVENT")}};
  // The part before the first underscore names the table: CO_CONTYPE gives "CO" and so QV_CONTACT.
  // Property values have one table per definition, so PV_DATA with key 7 gives QV_PROPERTY_7. An
  // unknown prefix gives an empty name.
  const QString prefix = aColumn.section(QLatin1Char('_'), 0, 0);
  if (prefix == QLatin1String("PV"))
    return QStringLiteral("QV_PROPERTY_") + QString::number(aPropDefKey);
  if (prefix == QLatin1String("OPV"))
    return QStringLiteral("QV_OPP_PROPERTY_") + QString::number(aPropDefKey);
  return tables.value(prefix);
}

int TfrmFTFieldRow::ContactFilterIndex() const
{
  return pedValue->currentIndex();
}

// An index outside the list is ignored, so -1 does not clear the choice.
void TfrmFTFieldRow::SetContactFilterIndex(int aIndex)
{
  if (aIndex >= 0 && aIndex < pedValue->count())
    pedValue->setCurrentIndex(aIndex);
}

bool TfrmFTFieldRow::dateSet(const QDateEdit *aEdit)
{
  return aEdit->date().isValid() && aEdit->date() != kNoDate;
}

// Gives the date as a number without decimals, or an empty string if none is entered. GetSQLText
// takes the empty string to mean that there is no condition.
QString TfrmFTFieldRow::dateValue(const QDateEdit *aEdit)
{
  return dateSet(aEdit) ? QString::number(QVDateTime::FromDate(aEdit->date()), 'f', 0) : QString();
}

// A provider set on the row wins over that of the open connection. With neither, the type stays
// unknown.
TADOProviderType TfrmFTFieldRow::provider() const
{
  if (fProvider != ptUnknownProvider)
    return fProvider;
  TQVDatamod *datamod = QVDatamod();
  return datamod && datamod->DBConnection() ? datamod->DBConnection()->ProviderType() : ptUnknownProvider;
}

// Appends this row's tables to aFrom and its condition to aWhere. Each condition ends in " AND ",
// so rows can be added one after another and the caller has one trailing " AND " to deal with. A
// row without a usable value leaves both strings as they were.
void TfrmFTFieldRow::GetSQLText(QString &aFrom, QString &aWhere)
{
  if (fFieldMode == fmContactFilter) {
    const int index = pedValue->currentIndex();
    // Index 0 stands for all contacts and -1 for no choice; neither limits the search.
    if (index == 1 || index == 2)
      aWhere += QStringLiteral(" CO_CONTYPE = ") + QString::number(index) + QStringLiteral(" AND ");
    return;
  }
  QString value1, value2;
  // isHidden tells whether this editor itself was hidden. isVisible would also be false while a
  // parent is not on show, and the value would then be taken from the wrong editor.
  if (!edValue->isHidden())
    value1 = edValue->text();
  else if (!pedValue->isHidden())
    value1 = pedValue->currentText();
  else
    value1 = dateValue(dedValue1);
  if (!dedValue2->isHidden()) {
    // A reversed or half-filled range adds no condition.
    if (dateSet(dedValue1) && dateSet(dedValue2) && dedValue1->date() <= dedValue2->date())
      value2 = dateValue(dedValue2);
    // A range from 5 March to 1 March leaves value2 empty and ends here, while equal dates pass as
    // a range of one day. If just the second date is filled, value1 is empty and the next test
    // ends the call.
    if (!value1.isEmpty() && value2.isEmpty())
      return;
  }
  if (value1.isEmpty())
    return;

  QString column, table, op;
  TAdvFilterFieldType kind = afftString;
  switch (fFieldMode) {
  case fmDefault:
    column = fFieldName;
    table = TableOfColumn(column);
    op = fOperator;
    // The group chosen is searched by its key, never by a name that
    // another user's private group may share.
    if (column == QLatin1String("GR_DESCRIPTION") && !pedValue->isHidden()) {
      // Text without a chosen entry has no key to search by, so the row adds nothing.
      if (pedValue->currentIndex() < 0 || !pedValue->currentData().isValid())
        return;
      // The table was worked out from the description column and still fits, since both columns
      // start with GR.
      column = QStringLiteral("GR_KEY");
      value1 = QString::number(pedValue->currentData().toInt());
    }
    break;
  case fmGeneral: {
    // Columns starting with NA are searched under the CO prefix, so NA_X becomes CO_X. The change
    // must come before TableOfColumn, which has no entry for NA.
    column = fFF->FieldName();
    if (column.startsWith(QLatin1String("NA")))
      column = QStringLiteral("CO") + column.mid(2);
    table = TableOfColumn(column);
    op = fFF->FilterDetail()->QVOperator();
    const QString type = fFF->FieldType();
    kind = type == QLatin1String("INT") || type == QLatin1String("FLOAT") ? afftNumber
           : type == QLatin1String("DATE")                                 ? afftDate
                                                                            : afftString;
    break;
  }
  case fmProperty: {
    const bool opp = fPF->FFMode() == ffOP;
    column = opp ? QStringLiteral("OPV_DATA") : QStringLiteral("PV_DATA");
    table = TableOfColumn(column, fPF->DBKey());
    op = opp ? fPF->OPFilterDetail()->QVOperator() : fPF->QVFilterDetail()->QVOperator();
    const int view = fPF->View();
    const bool number = fPF->PropType() == ptInteger || fPF->PropType() == ptFloat;
    // A date view counts as a date whatever the property's type. A number is compared as a number
    // in the edit and drop-down views, and the remaining cases are compared as text.
    if (view == QVPropView::DateField)
      kind = afftDate;
    else if ((view == QVPropView::EditField || view == QVPropView::DropDownEditable ||
              view == QVPropView::DropDownReadOnly) &&
             number)
      kind = afftNumber;
    break;
  }
  default:
    return;
  }
  // "*" and "?" are the panel's wildcards; "%" and "_" are searched for as
  // typed. A row whose condition comes out empty is left out whole, joins
  // and all.
  const QString from = aFrom;
  const QString where = aWhere;
  if (TAdvFilterSQL::SQLGenerate(provider(), table, column, OperatorText(op), value1, value2, kind, aFrom, aWhere,
                                 false, op == QLatin1String("LIKE"))) {
    aWhere += QStringLiteral(" AND ");
  } else {
    aFrom = from;
    aWhere = where;
  }
}

void TfrmFTFieldRow::ClearSearchCriteria()
{
  edValue->clear();
  dedValue1->setDate(kNoDate);
  dedValue2->setDate(kNoDate);
  // The contact filter keeps its choice when the other entries are cleared.
  if (fFieldMode != fmContactFilter) {
    // Typed text that matches no item already has index -1, so setting the index again would not
    // remove it; the text has to be cleared by itself.
    if (pedValue->isEditable())
      pedValue->setEditText(QString());
    pedValue->setCurrentIndex(-1);
  }
}

// Reads the groups anew for the current user and keeps the chosen one if it is still there.
// Without a data filler the list is left as it is.
void TfrmFTFieldRow::RefreshGroupList()
{
  if (!fDataFiller)
    return;
  TQVGroupList *groups = fDataFiller->GroupManager()->GroupList();
  // This is the group manager's own list and not a copy, so other code that reads it sees the
  // refilled groups too.
  groups->Clear();
  fDataFiller->FillGroupList(fDataFiller->UserName(), groups);
  // Each entry keeps its group's key: a public and a private group may
  // share a name that differs in letter case only.
  const QVariant chosen = pedValue->currentData();
  pedValue->clear();
  for (int i = 0; i < groups->Count(); ++i)
    pedValue->addItem(groups->GetGroup(i)->Description(), groups->GetGroup(i)->DBKey());
  // findData gives -1 if the chosen group has gone. The explicit -1 undoes Qt's selection of the
  // first added item if nothing was chosen before.
  pedValue->setCurrentIndex(chosen.isValid() ? pedValue->findData(chosen) : -1);
}
