/*
 * Runs the Quick Add window, which can write several new people or companies one after another
 * before it closes. The entry functions check the right to create contacts, then construct the
 * window, call Prepare for the contact type and run it modally. Prepare shows the fields and
 * builds the rows the settings and option lists ask for; Input() gathers the page into one
 * TQuickAddInput, which SaveContact checks, writes and then clears away. fClosedWithOK and
 * fLastSavedNAKey carry the outcome across saves, and closeEvent turns the flag into the dialog's
 * result.
 */
#include "QuickAdd.h"

#include "FormGeometry.h"
#include "CU.h"
#include "FormUtilities.h"
#include "QAAddrFrame.h"
#include "QAFrameLists.h"
#include "QAPhoneFrame.h"
#include "QAPropFrame.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVLogs.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSQL.h"
#include "QVSecurity.h"
#include "Records.h"
#include "uScrollBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Adding the editor to the panel's layout makes the panel its parent. Prepare relies on that: it
// shows or hides a field together with its caption through the editor's parentWidget().
QWidget *labelled(QWidget *aParent, const QString &aCaption, QWidget *aEditor)
{
  auto *panel = new QWidget(aParent);
  auto *box = new QVBoxLayout(panel);
  box->setContentsMargins(0, 0, 0, 0);
  box->setSpacing(1);
  auto *label = new QLabel(aCaption, panel);
  label->setBuddy(aEditor);
  box->addWidget(label);
  box->addWidget(aEditor);
  return panel;
}

QWidget *rowPanel(QWidget *aParent, const char *aName)
{
  auto *panel = new QWidget(aParent);
  panel->setObjectName(QString::fromLatin1(aName));
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  return panel;
}

QWidget *rowsPanel(QWidget *aParent, const char *aName)
{
  auto *panel = new QWidget(aParent);
  panel->setObjectName(QString::fromLatin1(aName));
  auto *rows = new QVBoxLayout(panel);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->addStretch(1);
  return panel;
}

// Both tables are indexed by TQAPrimKind, as is kCompanyEntries further down, so all three must
// keep the same order.
const char *const kPrimNames[qaPrimCount] = {"rgPPN", "rgPFN", "rgPMA", "rgPEA"};
const char *const kPrimTitles[qaPrimCount] = {
    QT_TRANSLATE_NOOP("TfrmQuickAdd", "Primary Phone Number"), QT_TRANSLATE_NOOP("TfrmQuickAdd", "Primary Fax Number"),
    QT_TRANSLATE_NOOP("TfrmQuickAdd", "Primary Mailing Address"),
    QT_TRANSLATE_NOOP("TfrmQuickAdd", "Primary Email Address")};

} // namespace

bool QuickAddContact(int aConType)
{
  int key = 0;
  return QuickAddContactGetKey(aConType, key);
}

// aKey is written only when the window is accepted; otherwise the caller's value stays as it was.
// A type other than company opens the window for a person.
bool QuickAddContactGetKey(int aConType, int &aKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!TQuickAddContact::CheckCreateRight(filler))
    return false;
  TfrmQuickAdd window(filler);
  window.Prepare(aConType == ctCompany ? ctCompany : ctPerson);
  const bool ok = window.exec() == QDialog::Accepted;
  if (ok)
    aKey = window.LastSavedNAKey();
  return ok;
}

TfrmQuickAdd::TfrmQuickAdd(TQVDBDataFiller *aDataFiller, QWidget *aParent)
    : QDialog(aParent), fDataFiller(aDataFiller), fQuickAddRegRdr(std::make_unique<TQuickAddRegRdr>()),
      fQVRegRdr(std::make_unique<TQVRegRdr>())
{
  setObjectName(QStringLiteral("frmQuickAdd"));
  setWindowTitle(tr("Quick Add"));
  setModal(true);
  // The widgets have to exist first, because connectSignals uses their pointers.
  createWidgets();
  connectSignals();
}

TfrmQuickAdd::~TfrmQuickAdd()
{
  // Covers a window destroyed without having gone through closeEvent. storePlace does its work
  // once, so a second call does no harm.
  storePlace();
}

void TfrmQuickAdd::createWidgets()
{
  auto *outer = new QVBoxLayout(this);
  sbxMain = new TScrollBox(this);
  sbxMain->setObjectName(QStringLiteral("sbxMain"));
  outer->addWidget(sbxMain, 1);
  QWidget *page = sbxMain->Content();
  const TQVRecords &words = QVRecords();

  // The window is just the first parent; an editor moves into its caption panel when labelled()
  // adds it to the layout.
  auto line = [this](const char *aName) {
    auto *e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(aName));
    return e;
  };
  edSal = line("edSal");
  edFName = line("edFName");
  edMName = line("edMName");
  edLName = line("edLName");
  edGenQual = line("edGenQual");
  edGender = new QComboBox(this);
  edGender->setObjectName(QStringLiteral("edGender"));
  edGender->addItems({QString(), QStringLiteral("Male"), QStringLiteral("Female")});
  edDisplayName = line("edDisplayName");
  cbxActive = new QCheckBox(tr("Active"), this);
  cbxActive->setObjectName(QStringLiteral("cbxActive"));
  cbxActive->setChecked(true);
  ledCompany = new QComboBox(this);
  ledCompany->setObjectName(QStringLiteral("ledCompany"));
  ledCompany->setEditable(true);
  // A typed company name must not become a list entry, since it would have no contact key behind
  // it.
  ledCompany->setInsertPolicy(QComboBox::NoInsert);
  ledCompany->setMinimumContentsLength(24);
  btnBreakAssociation = new QPushButton(tr("Break Association"), this);
  btnBreakAssociation->setObjectName(QStringLiteral("btnBreakAssociation"));

  auto *names = new QGroupBox(page);
  auto *nameRows = new QVBoxLayout(names);
  pnlNameRow1 = rowPanel(names, "pnlNameRow1");
  pnlNameRow1->layout()->addWidget(labelled(pnlNameRow1, words.DBWordOr(2101, "Salutation"), edSal));
  pnlNameRow1->layout()->addWidget(labelled(pnlNameRow1, words.DBWordOr(2102, "First Name"), edFName));
  pnlNameRow1->layout()->addWidget(labelled(pnlNameRow1, words.DBWordOr(2103, "Middle Name"), edMName));
  pnlNameRow1->layout()->addWidget(labelled(pnlNameRow1, words.DBWordOr(2104, "Last Name"), edLName));
  pnlNameRow2 = rowPanel(names, "pnlNameRow2");
  pnlNameRow2->layout()->addWidget(labelled(pnlNameRow2, words.DBWordOr(2105, "Generational Qualifier"), edGenQual));
  pnlNameRow2->layout()->addWidget(labelled(pnlNameRow2, words.DBWordOr(2107, "Gender"), edGender));
  // QLayout itself has no addStretch. The cast is right because rowPanel gives its panels a
  // QHBoxLayout.
  static_cast<QHBoxLayout *>(pnlNameRow2->layout())->addStretch(1);
  auto *displayRow = rowPanel(names, "pnlDisplayName");
  displayRow->layout()->addWidget(labelled(displayRow, words.DBWordOr(2106, "Display Name"), edDisplayName));
  displayRow->layout()->addWidget(cbxActive);
  auto *companyRow = rowPanel(names, "pnlCompany");
  companyRow->layout()->addWidget(labelled(companyRow, words.DBWordOr(2002, "Organization"), ledCompany));
  static_cast<QHBoxLayout *>(companyRow->layout())->addWidget(btnBreakAssociation, 0, Qt::AlignBottom);
  static_cast<QHBoxLayout *>(companyRow->layout())->addStretch(1);
  for (QWidget *w : {pnlNameRow1, pnlNameRow2, displayRow, companyRow})
    nameRows->addWidget(w);
  sbxMain->AddRow(names);

  auto *phones = new QGroupBox(tr("Phone Numbers"), page);
  auto *phoneBox = new QVBoxLayout(phones);
  pnlPhones = rowsPanel(phones, "pnlPhones");
  phoneBox->addWidget(pnlPhones);
  sbxMain->AddRow(phones);
  auto *addresses = new QGroupBox(tr("Addresses"), page);
  auto *addressBox = new QVBoxLayout(addresses);
  pnlAddresses = rowsPanel(addresses, "pnlAddresses");
  addressBox->addWidget(pnlAddresses);
  sbxMain->AddRow(addresses);

  auto *prims = new QWidget(page);
  auto *primGrid = new QGridLayout(prims);
  primGrid->setContentsMargins(9, 4, 9, 4);
  lblPrimNote = new QLabel(prims);
  lblPrimNote->setObjectName(QStringLiteral("lblPrimNote"));
  lblPrimNote->setWordWrap(true);
  primGrid->addWidget(lblPrimNote, 0, 0, 1, 2);
  for (int k = 0; k < qaPrimCount; ++k) {
    rgPrim[k] = new QGroupBox(tr(kPrimTitles[k]), prims);
    rgPrim[k]->setObjectName(QString::fromLatin1(kPrimNames[k]));
    new QVBoxLayout(rgPrim[k]);
    // The note fills row 0, so the groups start in row 1, two to a row: k = 0 and 1 go to row 1, k
    // = 2 and 3 to row 2, in columns 0 and 1.
    primGrid->addWidget(rgPrim[k], 1 + k / 2, k % 2);
  }
  sbxMain->AddRow(prims);

  pnlProps = new QGroupBox(tr("Properties"), page);
  pnlProps->setObjectName(QStringLiteral("pnlProps"));
  auto *propColumns = new QHBoxLayout(pnlProps);
  pnlPropsLeft = rowsPanel(pnlProps, "pnlPropsLeft");
  pnlPropsRight = rowsPanel(pnlProps, "pnlPropsRight");
  propColumns->addWidget(pnlPropsLeft, 1);
  propColumns->addWidget(pnlPropsRight, 1);
  sbxMain->AddRow(pnlProps);

  cedOpenOpportunity = new QCheckBox(tr("Open Opportunity window after saving"), page);
  cedOpenOpportunity->setObjectName(QStringLiteral("cedOpenOpportunity"));
  auto *oppRow = new QWidget(page);
  auto *oppBox = new QHBoxLayout(oppRow);
  oppBox->setContentsMargins(9, 4, 9, 4);
  oppBox->addWidget(cedOpenOpportunity);
  sbxMain->AddRow(oppRow);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnSave = new QPushButton(tr("&Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnSaveClose = new QPushButton(tr("S&ave && Close"), this);
  btnSaveClose->setObjectName(QStringLiteral("btnSaveClose"));
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  for (QPushButton *b : {btnSave, btnSaveClose, btnCancel}) {
    // Push buttons in a dialog are auto-default, so Enter in a text field would otherwise press
    // one of them.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  outer->addLayout(buttons);

  fPhoneRowList = std::make_unique<TQAPhoneFrameList>(pnlPhones);
  fAddrRowList = std::make_unique<TQAAddrFrameList>(pnlAddresses, fDataFiller);
  // The property rows begin with the left column as parent; addPropertyRows switches the parent
  // for each row it adds.
  fPropRowList = std::make_unique<TQAPropFrameList>(pnlPropsLeft);
}

void TfrmQuickAdd::connectSignals()
{
  connect(btnSave, &QPushButton::clicked, this, [this] { SaveContact(); });
  connect(btnSaveClose, &QPushButton::clicked, this, &TfrmQuickAdd::SaveAndClose);
  connect(btnCancel, &QPushButton::clicked, this, [this] {
    // Cancel drops the mark of an earlier save, so the window asks its question and reports
    // rejection. Escape goes through reject() and leaves the mark alone.
    fClosedWithOK = false;
    close();
  });
  connect(btnBreakAssociation, &QPushButton::clicked, this, [this] {
    // Input() looks at both the selected entry and the text, so breaking the association has to
    // clear both.
    ledCompany->setCurrentIndex(-1);
    ledCompany->setEditText(QString());
  });
  // Pairs a name field with the settings method that says whether typing there composes the
  // display name. The method is called at each change rather than once here, so the answer is as
  // fresh as the reader gives it.
  const std::pair<QLineEdit *, bool (TQVRegRdr::*)()> autoFills[] = {
      {edSal, &TQVRegRdr::CAEAutoFillSalutation}, {edFName, &TQVRegRdr::CAEAutoFillFName},
      {edMName, &TQVRegRdr::CAEAutoFillMName},    {edLName, &TQVRegRdr::CAEAutoFillLName},
      {edGenQual, &TQVRegRdr::CAEAutoFillGenQual}};
  // Any change of a name field composes, however the text got there
  // (keys, an input method, a paste).
  for (const auto &[edit, setting] : autoFills)
    connect(edit, &QLineEdit::textChanged, this, [this, setting = setting] {
      // clearPage empties the fields one at a time. Without the flag, clearing the salutation
      // would compose a display name from the names still standing in the other fields.
      if (!fClearing)
        autoFill((fQVRegRdr.get()->*setting)());
    });
  edDisplayName->installEventFilter(this);
}

bool TfrmQuickAdd::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // A composed display name is taken whole when the user comes to type
  // their own, so it is replaced rather than typed onto.
  if (aWatched == edDisplayName && aEvent->type() == QEvent::FocusIn && !fComposedDisplayName.isEmpty() &&
      edDisplayName->text() == fComposedDisplayName)
    QTimer::singleShot(0, edDisplayName, [this] {
      // Selecting has to wait until the focus event is over, because a mouse click places the
      // cursor after it and would drop the selection. The text is compared again since it may have
      // changed in the meantime.
      if (edDisplayName->text() == fComposedDisplayName)
        edDisplayName->selectAll();
    });
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmQuickAdd::autoFill(bool aEnabled)
{
  if (!aEnabled)
    return;
  QString display = edDisplayName->text();
  TCU::AutoFillDisplayName(*fQVRegRdr, edSal->text(), edFName->text(), edMName->text(), edLName->text(),
                           edGenQual->text(), display);
  // The result is both shown and remembered, and eventFilter compares the two to tell a composed
  // name from one the user typed. The display name field is not among the fields that compose, so
  // setting it here does not start another round.
  edDisplayName->setText(display);
  fComposedDisplayName = display;
}

// Sets the page up for a contact type and has to run before the window is shown. The row lists are
// emptied first, so calling it again replaces the rows instead of adding to them.
void TfrmQuickAdd::Prepare(TQVContactType aConType)
{
  fConType = aConType == ctCompany ? ctCompany : ctPerson;
  const bool person = fConType == ctPerson;
  TQVRegRdr &reg = *fQVRegRdr;
  const std::pair<QLineEdit *, bool> row1[] = {
      {edSal, reg.QASalutation()}, {edFName, reg.QAFName()}, {edMName, reg.QAMName()}, {edLName, reg.QALName()}};
  bool anyRow1 = false, anyRow2 = false;
  for (const auto &[edit, shown] : row1) {
    // The parent is the caption panel from labelled(), so the caption goes with its field. For a
    // company all of these are hidden, whatever the settings say.
    edit->parentWidget()->setVisible(person && shown);
    anyRow1 = anyRow1 || (person && shown);
  }
  edGenQual->parentWidget()->setVisible(person && reg.QAGenQual());
  edGender->parentWidget()->setVisible(person && reg.QAGender());
  anyRow2 = person && (reg.QAGenQual() || reg.QAGender());
  // A row without fields is hidden as a whole so that it leaves no gap.
  pnlNameRow1->setVisible(anyRow1);
  pnlNameRow2->setVisible(anyRow2);
  // The display name serves when no name field is shown, as for a company. The search asks
  // isHidden() and not isVisible(), because before the window is on screen isVisible() is false
  // for every field.
  fFirstVisibleNameControl = edDisplayName;
  if (person)
    for (QWidget *w : std::initializer_list<QWidget *>{edSal, edFName, edMName, edLName, edGenQual, edGender})
      if (!w->parentWidget()->isHidden()) {
        fFirstVisibleNameControl = w;
        break;
      }
  fillCompanies();

  fPhoneRowList->FreeRows();
  fAddrRowList->FreeRows();
  fPhoneDescs.clear();
  fAddrDescs.clear();
  // The descriptions in option lists 6100 and 6200 decide how many phone and address rows there
  // are. Without an option manager, or without the list, that part of the page has no rows.
  if (TQVOptionManager *options = fDataFiller ? fDataFiller->OptionManager() : nullptr) {
    if (TQVOptionList *list = options->OptionsByCode(6100))
      fPhoneDescs = list->OptionList();
    if (TQVOptionList *list = options->OptionsByCode(6200))
      fAddrDescs = list->OptionList();
  }
  for (const QString &desc : std::as_const(fPhoneDescs))
    fPhoneRowList->AddRow(desc, fQVRegRdr.get());
  for (const QString &desc : std::as_const(fAddrDescs))
    fAddrRowList->AddRow(desc, fQVRegRdr.get());
  // Comes after the descriptions are read, since the entries of the primary groups are made from
  // them.
  rebuildGroups();
  addPropertyRows();
}

void TfrmQuickAdd::fillCompanies()
{
  ledCompany->clear();
  TQVADOConnection *con = fDataFiller ? fDataFiller->DBConnection() : nullptr;
  if (!con)
    return;
  TQVDatamod *datamod = QVDatamod();
  // The company list is limited by the user's rights when the connection has security on, except
  // in the mode QvwardenMode() reports.
  const bool secure = con->Security() && !(datamod && datamod->QvwardenMode());
  // fDataFiller needs no test here: without it there was no connection and the method has already
  // returned.
  TMainGridSQL builder(con->ProviderType(), secure, fDataFiller->cuLDKey(), fDataFiller->cuGroupLDKeys());
  builder.SetContactFilter(mgcfCompany);
  builder.SetSearchOn(mgsoDisplayName);
  // Inactive companies are offered as well.
  builder.SetShowInactive(true);
  const QString sql = builder.GetSQLValue();
  std::unique_ptr<TQVDBAction> action = con->ExecuteSQL(sql);
  // Without the list, contacts are still saved, only without a company.
  if (!action->ExecSuccess) {
    TQVSQLLog::Log(sql, action->ExecErrors);
    return;
  }
  TQVQuery *ds = action->DataSet();
  for (ds->First(); !ds->Eof(); ds->Next())
    ledCompany->addItem(ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString(),
                        ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger());
  // Adding the first item selected it; left so, each new contact would be tied to the first
  // company in the list.
  ledCompany->setCurrentIndex(-1);
}

void TfrmQuickAdd::addPropertyRows()
{
  fPropRowList->FreeRows();
  TQVPropertyManager *properties = fDataFiller ? fDataFiller->PropertyManager() : nullptr;
  const QStringList names =
      fConType == ctPerson ? fQVRegRdr->QAPersonProperties() : fQVRegRdr->QACompanyProperties();
  // The settings hold property keys written as text. An entry that is no number, or whose key has
  // no definition, is skipped. The definitions are collected before a row is made because the
  // column split depends on how many remain.
  std::vector<TQVPropDef *> defs;
  for (const QString &name : names) {
    bool ok = false;
    const int key = name.toInt(&ok);
    if (ok && properties)
      if (TQVPropDef *def = properties->PropDefByKey(key))
        defs.push_back(def);
  }
  // With 5 definitions half is 2, so two rows go left and three go right. GetMaxDescWidth divides
  // the rows by index in the same way, which is why they must be added in this order.
  const int half = int(defs.size()) / 2;
  for (int i = 0; i < int(defs.size()); ++i) {
    fPropRowList->SetParent(i < half ? pnlPropsLeft : pnlPropsRight);
    // fDataFiller cannot be null here, because a definition can only have come from its property
    // manager.
    fPropRowList->AddRow(fDataFiller->DBConnection(), defs[size_t(i)]);
  }
  // Needs the finished rows, as it measures the widest description in each column.
  fPropRowList->AdjustDescSpacing();
  pnlProps->setVisible(!defs.empty());
}

void TfrmQuickAdd::setPrimGroup(TQAPrimKind aKind, const TQAPrimGroup &aGroup)
{
  QGroupBox *box = rgPrim[aKind];
  // The old buttons are deleted at once and not later, because PrimGroup finds the entries by
  // searching the box for radio buttons and would count leftovers.
  for (QRadioButton *b : box->findChildren<QRadioButton *>())
    delete b;
  static const char *const kCompanyEntries[qaPrimCount] = {
      QT_TRANSLATE_NOOP("TfrmQuickAdd", "the company's primary phone"),
      QT_TRANSLATE_NOOP("TfrmQuickAdd", "the company's primary fax"),
      QT_TRANSLATE_NOOP("TfrmQuickAdd", "the company's primary mailing address"),
      QT_TRANSLATE_NOOP("TfrmQuickAdd", "the company's primary e-mail address")};
  for (int i = 0; i < aGroup.Items.size(); ++i) {
    const QString item = aGroup.Items.at(i);
    // The company's entry says what it stands for; the item itself is what
    // the save reads.
    const bool company = item == TQuickAddContact::CompanyItem(aKind);
    auto *b = new QRadioButton(company ? item + QStringLiteral(" (") + tr(kCompanyEntries[aKind]) + QLatin1Char(')')
                                       : item,
                               box);
    // The caption may carry an explanation in brackets, so the plain item is stored apart for
    // PrimGroup to read back.
    b->setProperty("qvPrimItem", item);
    // An ItemIndex outside the list leaves the group with nothing checked.
    b->setChecked(i == aGroup.ItemIndex);
    box->layout()->addWidget(b);
  }
  lblPrimNote->setText(fConType == ctPerson
                           ? tr("The checked entries become the primaries of the new contact. The company's primaries "
                                "are checked until you check one of the person's own phones or addresses here.")
                           : tr("The checked entries become the primaries of the new contact."));
}

// The reverse of setPrimGroup. Children are found in the order they were added, so the index of
// the checked button is also its index in Items. With none checked, ItemIndex keeps its initial
// value.
TQAPrimGroup TfrmQuickAdd::PrimGroup(TQAPrimKind aKind) const
{
  TQAPrimGroup group;
  const QList<QRadioButton *> buttons = rgPrim[aKind]->findChildren<QRadioButton *>();
  for (int i = 0; i < buttons.size(); ++i) {
    const QVariant item = buttons.at(i)->property("qvPrimItem");
    group.Items << (item.isValid() ? item.toString() : buttons.at(i)->text());
    if (buttons.at(i)->isChecked())
      group.ItemIndex = i;
  }
  return group;
}

void TfrmQuickAdd::rebuildGroups()
{
  TQAPrimGroup groups[qaPrimCount];
  TQuickAddContact::PrepareGroups(fConType, fPhoneDescs, fAddrDescs, groups);
  for (int k = 0; k < qaPrimCount; ++k)
    setPrimGroup(TQAPrimKind(k), groups[k]);
}

// Takes a snapshot of the page and changes nothing on it. For a company the personal name fields
// and the gender are left out, whatever they contain.
TQuickAddInput TfrmQuickAdd::Input() const
{
  TQuickAddInput input;
  input.ConType = fConType;
  const bool person = fConType == ctPerson;
  if (person) {
    input.Salutation = edSal->text();
    input.FirstName = edFName->text();
    input.MiddleName = edMName->text();
    input.LastName = edLName->text();
    input.GenQual = edGenQual->text();
    input.Gender = edGender->currentText();
  }
  input.DisplayName = edDisplayName->text();
  input.Active = cbxActive->isChecked();
  // A typed name that is no entry of the list names no company. Companies
  // may share a display name: the entry picked counts, not the first of
  // that name.
  int at = ledCompany->currentIndex();
  // The box may still point at the entry picked before the user typed something else, so its index
  // counts only while name and text agree. Take two entries called "Office" with keys 7 and 12:
  // picking the second gives 12, while typing "office" over another entry searches without regard
  // to case and gives the first, 7.
  if (at < 0 || ledCompany->itemText(at).compare(ledCompany->currentText(), Qt::CaseInsensitive) != 0)
    at = ledCompany->findText(ledCompany->currentText(), Qt::MatchFixedString);
  bool ok = false;
  const int key = at >= 0 ? ledCompany->itemData(at).toInt(&ok) : -1;
  // -1 stands for no company, whether nothing was entered or the text matched no entry.
  input.CompanyKey = ok ? key : -1;
  for (int i = 0; i < fPhoneRowList->Count(); ++i)
    input.Phones.push_back(fPhoneRowList->Row(i)->Values());
  for (int i = 0; i < fAddrRowList->Count(); ++i)
    input.Addresses.push_back(fAddrRowList->Row(i)->Values());
  for (int i = 0; i < fPropRowList->Count(); ++i)
    input.Properties.push_back(fPropRowList->Row(i)->Values());
  for (int k = 0; k < qaPrimCount; ++k)
    input.Groups[k] = PrimGroup(TQAPrimKind(k));
  return input;
}

// Goes from the cheap checks to the write: display name, duplicates, security group, then Save.
// True means a contact was written and the page is empty again for the next one. The window stays
// open, and closing it after a successful save is left to SaveAndClose.
bool TfrmQuickAdd::SaveContact()
{
  TQuickAddInput input = Input();
  const QString missing = TQuickAddContact::CheckDisplayName(input);
  if (!missing.isEmpty()) {
    QVMessageDlg(missing, TQVMsgDlgType::mtInformation, {mrOk});
    edDisplayName->setFocus();
    return false;
  }
  int existing = -1;
  switch (TQuickAddContact::CheckDuplicates(fDataFiller, *fQVRegRdr, input, existing)) {
  case qadOpenExisting:
    TCU::OpenContact(existing, QString(), -1);
    // Set before close(), so that closeQuery asks nothing and the result is Accepted. The return
    // value is still false, because no contact was written.
    fClosedWithOK = true;
    close();
    return false;
  case qadStop:
    // The page stays as it is, and the user can change it or save again.
    return false;
  case qadGoOn:
    break;
  }
  // The security group is checked anew at each save; a key that does not pass is replaced by -1
  // before it reaches Save.
  if (!TCU::CheckQAGroup(fDataFiller, fQASecrGRKey))
    fQASecrGRKey = -1;
  int key = -1;
  QString error;
  if (!TQuickAddContact::Save(fDataFiller, input, fQASecrGRKey, QVCreatorName(), key, error)) {
    // The page keeps everything typed, so the user can correct and save
    // again.
    QVMessageDlg(tr("The contact could not be saved.") + QStringLiteral("\n\n") + error, TQVMsgDlgType::mtError,
                 {mrOk});
    return false;
  }
  // A later save overwrites this, so after several contacts the caller gets the key of the last
  // one.
  fLastSavedNAKey = key;
  fClosedWithOK = true;
  if (cedOpenOpportunity->isChecked())
    TCU::OpenContact(key, QStringLiteral("Opportunity"), -1);
  clearPage();
  // clearPage does not touch the primary groups. Building them again puts the checked entries back
  // to their defaults for the next contact.
  rebuildGroups();
  // Puts the cursor where the next contact starts. Prepare chose the control.
  if (fFirstVisibleNameControl && fFirstVisibleNameControl->isVisible())
    fFirstVisibleNameControl->setFocus();
  return true;
}

void TfrmQuickAdd::SaveAndClose()
{
  // False also covers the case where an existing contact was opened and SaveContact has closed the
  // window itself.
  if (SaveContact())
    close();
}

// The Active and opportunity boxes are left as the user set them, so they carry over to the next
// contact.
void TfrmQuickAdd::clearPage()
{
  {
    // The flag falls back to its old value at the end of this inner block, so later typing
    // composes again.
    const QScopedValueRollback clearing(fClearing, true);
    for (QLineEdit *e : {edSal, edFName, edMName, edLName, edGenQual, edDisplayName})
      e->clear();
  }
  fComposedDisplayName.clear();
  // Entry 0 is the blank one, so no gender is chosen.
  edGender->setCurrentIndex(0);
  ledCompany->setCurrentIndex(-1);
  ledCompany->setEditText(QString());
  fPhoneRowList->ClearData();
  fAddrRowList->ClearData();
  fPropRowList->ClearData();
}

void TfrmQuickAdd::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  // A window can get more than one show event. The mark keeps a later one from undoing the user's
  // size, position and opportunity choice, and storePlace reads it to tell whether the window was
  // ever shown.
  if (property("qvShown").toBool())
    return;
  setProperty("qvShown", true);
  QVRestoreFormGeometry(*fQuickAddRegRdr, this);
  cedOpenOpportunity->setChecked(fQVRegRdr->QAOppYes());
  edDisplayName->setFocus();
}

// Decides whether the window may close. After a save, or once an existing contact was opened, it
// asks nothing; otherwise a display name that is not empty is what brings up the question.
bool TfrmQuickAdd::closeQuery()
{
  if (fClosedWithOK)
    return true;
  if (edDisplayName->text().isEmpty())
    return true;
  return TCU::DisplayConfirmationDlg(tr("Are you sure you want to cancel Quick Add?"), 0);
}

void TfrmQuickAdd::closeEvent(QCloseEvent *aEvent)
{
  // A refused close is ignored, which leaves the window and its modal loop running.
  if (!closeQuery()) {
    aEvent->ignore();
    return;
  }
  // The place is stored while the window is still on screen, before done() hides it.
  storePlace();
  setResult(fClosedWithOK ? QDialog::Accepted : QDialog::Rejected);
  // done() ends the loop started by exec() with the result just set. QDialog::closeEvent is not
  // called, since it calls reject(), which here leads back to close().
  QDialog::done(result());
  aEvent->accept();
}

void TfrmQuickAdd::reject()
{
  // Escape and the close box: the same question as Cancel, but an earlier
  // save still counts.
  close();
}

void TfrmQuickAdd::storePlace()
{
  // closeEvent and the destructor both come here; the first call stores the place and the second
  // does nothing. A window that was never shown has no place worth keeping and leaves the stored
  // one untouched.
  if (fPlaceStored || !property("qvShown").toBool())
    return;
  fPlaceStored = true;
  QVStoreFormGeometry(*fQuickAddRegRdr, this);
}
