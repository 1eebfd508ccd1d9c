/*
 * Stages one set of values and applies it to many opportunities in one go. The main fields go into
 * fData as each is edited, while values typed on the property pages stay in the page sets' own
 * lists until Update gathers them. Update then asks for a history note if the status is to change
 * and hands everything to Apply. The constructor has to load the pairs first and create the
 * widgets second, because the pages are built from fData's pairs into the tab widget.
 */
#include "OppMassUpdate.h"

#include "ContactOppRules.h"
#include "CustomMsg.h"
#include "FormGeometry.h"
#include "HistoryNote.h"
#include "PropertyRows.h"
#include "QVBusyCursor.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPropertyDef.h"
#include "QVPropertyValueText.h"
#include "QVRegRdr.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{


} // namespace

TfrmOppMassUpdate::TfrmOppMassUpdate(TQVDatamod &aDatamod, TQVDBDataFiller &aFiller,
                                     const TOppMassUpdateData::TOppPairs &aPairs, QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod), fFiller(aFiller), fData(std::make_unique<TOppMassUpdateData>(aFiller))
{
  setObjectName(QStringLiteral("frmOppMassUpdate"));
  setWindowTitle(tr("Opportunities Mass Update"));
  TQVOptionManager *options = aFiller.OptionManager();
  // Without an option manager the main fields are shown; with one, option 6300 decides.
  fUseMetaFields = !options || options->OptionByCode(6300)->BooleanValue();
  fData->Load(aPairs);
  createWidgets();
  buildPages();
  // The default size is set first, so whatever the restore applies comes last and wins.
  resize(340, 480);
  TOppMassUpdateRegRdr reg;
  QVRestoreFormGeometry(reg, this);
}

TfrmOppMassUpdate::~TfrmOppMassUpdate()
{
  // The row sets refer to their values; they go first.
  for (TPageSet &set : fPageSets)
    set.Rows.reset();
}

// Creates the controls once and parents them to the dialog or the grid, so Qt deletes them. The
// main-field grid is built even when fUseMetaFields is false and is only hidden, so its editor
// pointers are valid either way.
void TfrmOppMassUpdate::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *hint = new QLabel(tr("Select values you'd like to update and click Update button"), this);
  hint->setWordWrap(true);
  layout->addWidget(hint);

  vgMain = new QTableWidget(4, 1, this);
  vgMain->setObjectName(QStringLiteral("vgMain"));
  vgMain->horizontalHeader()->hide();
  vgMain->horizontalHeader()->setStretchLastSection(true);
  vgMain->setVerticalHeaderLabels(
      {tr("Amount Discussed"), tr("Amount Closed"), tr("Status"), tr("Est Completion Date")});
  // Builds one amount editor. The validator keeps editingFinished from firing on Enter while the
  // text does not fit the pattern, and AmountEdited still parses what gets through. The inner
  // lambda copies edit and aProp because both are gone when this function returns.
  const auto amount = [this](const char *aName, TBasicProperty aProp) {
    auto *edit = new QLineEdit(vgMain);
    edit->setObjectName(QLatin1String(aName));
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(TContactOppRules::AmountPattern()), edit));
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, aProp] { AmountEdited(aProp, edit->text()); });
    return edit;
  };
  edtDiscussed = amount("edtDiscussed", bpAmountDiscussed);
  edtClosed = amount("edtClosed", bpAmountClosed);
  cbStatus = new QComboBox(vgMain);
  cbStatus->setObjectName(QStringLiteral("cbStatus"));
  cbStatus->setMaxVisibleItems(10);
  if (TQVOppStatusList *statuses = fFiller.OpportunityManager()->OppStatusList())
    for (int i = 0; i < statuses->Count(); ++i)
      if (statuses->GetTQVOppStatus(i)->Active())
        cbStatus->addItem(statuses->GetTQVOppStatus(i)->Description());
  // Adding items to an empty combo box selects the first one, so the selection is removed here.
  // The box then starts blank, and a status is staged only when the user picks one, since
  // activated is not emitted for changes made in code.
  cbStatus->setCurrentIndex(-1);
  connect(cbStatus, &QComboBox::activated, this, [this] { StatusEdited(cbStatus->currentText()); });
  edtEstDate = new QLineEdit(vgMain);
  edtEstDate->setObjectName(QStringLiteral("edtEstDate"));
  edtEstDate->setPlaceholderText(TQVPropertyValueText::DateText(QVDateTime::Now()));
  connect(edtEstDate, &QLineEdit::editingFinished, this, [this] { DateEdited(edtEstDate->text()); });
  vgMain->setCellWidget(0, 0, edtDiscussed);
  vgMain->setCellWidget(1, 0, edtClosed);
  vgMain->setCellWidget(2, 0, cbStatus);
  vgMain->setCellWidget(3, 0, edtEstDate);
  // The header length is the sum of the four row heights; adding the frame at top and bottom makes
  // the grid just tall enough to show each row without scrolling.
  vgMain->setFixedHeight(vgMain->verticalHeader()->length() + 2 * vgMain->frameWidth());
  vgMain->setVisible(fUseMetaFields);
  layout->addWidget(vgMain);

  pcProps = new QTabWidget(this);
  pcProps->setObjectName(QStringLiteral("pcProps"));
  layout->addWidget(pcProps, 1);

  auto *buttons = new QHBoxLayout;
  btnAddNote = new QPushButton(tr("Add History Note"), this);
  btnAddNote->setObjectName(QStringLiteral("btnAddNote"));
  btnUpdate = new QPushButton(tr("Update"), this);
  btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
  btnClose = new QPushButton(tr("Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  buttons->addWidget(btnAddNote);
  buttons->addStretch(1);
  buttons->addWidget(btnUpdate);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  connect(btnAddNote, &QPushButton::clicked, this, &TfrmOppMassUpdate::AddHistoryNote);
  connect(btnUpdate, &QPushButton::clicked, this, &TfrmOppMassUpdate::Update);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Creates one page set per distinct template among the pairs. With pairs (1, 7), (2, 7), (3, 9),
// template 7 is handled once and then 9. A key without a template gets no pages, but its
// opportunities stay in fData.
void TfrmOppMassUpdate::buildPages()
{
  const TQVBusyCursor busy;
  TQVOppTemplateList *templates = fFiller.OpportunityManager()->OppTemplateList();
  QStringList names;
  QList<int> seen;
  for (const auto &pair : fData->Pairs()) {
    if (seen.contains(pair.second))
      continue;
    seen << pair.second;
    TQVOppTemplate *t = templates ? templates->OppTemplateByKey(pair.second) : nullptr;
    if (!t)
      continue;
    TPageSet set;
    set.TemplateKey = pair.second;
    set.Values = std::make_unique<TQVOppPropertyList>();
    set.Rows = std::make_unique<TQVPropertyRows>(fDatamod, pcProps, this);
    // Rows works on a plain pointer to Values, so the list has to outlive it. Moving the set into
    // the vector later is harmless, as both objects stay at their heap addresses.
    set.Rows->SetValues(set.Values.get());
    set.Rows->SetDeferSave(true);
    set.Rows->SetMassUpdate(true);
    // The tab count before and after Append gives the set's page range. If the first template adds
    // three tabs and the second two, their ranges are 0 to 2 and 3 to 4. A template whose tab
    // names were all taken gets PageCount 0.
    set.FirstPage = pcProps->count();
    // A tab name an earlier template already has, in any case, gets no
    // second page.
    set.Rows->Append(t->PropertyTabList(), [&names](TQVTab *aTab) {
      if (names.contains(aTab->Description(), Qt::CaseInsensitive))
        return false;
      names << aTab->Description();
      return true;
    });
    set.PageCount = pcProps->count() - set.FirstPage;
    fPageSets.push_back(std::move(set));
  }
  if (pcProps->count() > 0)
    pcProps->setCurrentIndex(0);
}

// Finds the set whose half-open range holds the index. With FirstPage 3 and PageCount 2, pages 3
// and 4 match and 5 does not. Ranges do not overlap, so the first match is the only one.
int TfrmOppMassUpdate::TemplateOfPage(int aIndex) const
{
  for (const TPageSet &set : fPageSets)
    if (aIndex >= set.FirstPage && aIndex < set.FirstPage + set.PageCount)
      return set.TemplateKey;
  return -1;
}

// Stages an amount for Update. Blank text goes to ClearBasic instead of being stored as zero,
// unlike a blank date, which is stored as 0. Text that cannot be parsed is reported and leaves
// fData as it was.
bool TfrmOppMassUpdate::AmountEdited(TBasicProperty aProp, const QString &aText)
{
  if (aText.trimmed().isEmpty()) {
    fData->ClearBasic(aProp);
    return true;
  }
  double value = 0;
  QString error;
  if (!TContactOppRules::AmountFromText(aText, value, error)) {
    CustomMessageDlg(tr("Value ") + QLatin1Char('"') + aText + QLatin1Char('"') + tr(" is not valid."), mtError,
                     mbOK);
    return false;
  }
  fData->SetBasic(aProp, value);
  return true;
}

// Stages the completion date. Blank text skips the parse and leaves date at 0, the value that
// stands for no date.
bool TfrmOppMassUpdate::DateEdited(const QString &aText)
{
  double date = 0;
  if (aText.trimmed().size() >= 2 && !TQVPropertyValueText::DateFromText(aText.trimmed(), date)) {
    CustomMessageDlg(tr("Value ") + QLatin1Char('"') + aText + QLatin1Char('"') + tr(" is not valid."), mtError,
                     mbOK);
    return false;
  }
  // A cleared date clears it on every opportunity.
  fData->SetBasic(bpEstCompletionDate, date);
  return true;
}

// The status is staged by its description, the same text the combo box lists, and Update later
// builds the note subject from it.
void TfrmOppMassUpdate::StatusEdited(const QString &aStatus)
{
  fData->SetBasic(bpStatus, aStatus);
}

// Works on the keys of all loaded opportunities, independently of Update and of any staged values.
// The message appears only if the call reports success.
void TfrmOppMassUpdate::AddHistoryNote()
{
  if (AddOppHistoryNoteToKeys(fData->OppKeys(), tr("Mass Update")))
    CustomMessageDlg(tr("History Note is successfully added"), mtInformation, mbOK);
}

// Collects the page values, settles the note for a status change, then applies everything in one
// call. The window stays open afterwards, whatever the outcome.
void TfrmOppMassUpdate::Update()
{
  // The values typed on the pages, per template of the page.
  for (const TPageSet &set : fPageSets)
    for (int i = 0; i < set.Values->Count(); ++i) {
      TQVProperty *value = set.Values->GetProperty(i);
      // Only values the user changed are recorded; untouched rows must not overwrite what the
      // opportunities hold.
      if (value->Modified())
        fData->RecordProperty(TOppMassUpdateData::RecordFromValue(set.TemplateKey, *value));
    }
  THistoryNoteValues note;
  bool withNote = false;
  if (fData->UpdateBasicProps() && fData->Basic(bpStatus).Modified) {
    CustomMessageDlg(tr("You updated the status field, so you have to enter History note for that update"),
                     mtInformation, mbOK);
    withNote = AskHistoryNoteValues(
        TOppMassUpdateData::StatusNoteSubject(fData->Basic(bpStatus).Value.toString()), note);
    // A status change needs its note. If the user declines, only the status is withdrawn, and the
    // amounts, date and properties are still applied.
    if (!withNote)
      fData->ClearBasic(bpStatus);
  }
  TOppMassUpdateData::TResult result;
  {
    // The inner block ends the busy cursor before the message boxes below open.
    const TQVBusyCursor busy;
    result = fData->Apply(withNote ? &note : nullptr);
  }
  // Refusals are reported before the result is checked, so the user sees them even when the update
  // as a whole failed.
  if (!result.Refused.isEmpty())
    CustomMessageDlg(TOppMassUpdateData::RefusedText(result.Refused), mtWarning, mbOK);
  if (!result.Ok) {
    CustomMessageDlg(tr("The opportunities were not updated; nothing was changed.") + QStringLiteral("\n\n") +
                         result.Error,
                     mtError, mbOK);
    return;
  }
  CustomMessageDlg(tr("Properties were updated"), mtInformation, mbOK);
}

// Accepting and rejecting both end in done, including the Close button and Escape, so this one
// override stores the geometry for each way out.
void TfrmOppMassUpdate::done(int aResult)
{
  TOppMassUpdateRegRdr reg;
  QVStoreFormGeometry(reg, this);
  QDialog::done(aResult);
}

// Does nothing, without a message, if there is no data module, no filler or no pair. The filler is
// taken from the same data module, as the constructor requires.
void ShowOppMassUpdate(const TOppMassUpdateData::TOppPairs &aPairs)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!filler || aPairs.isEmpty())
    return;
  TfrmOppMassUpdate window(*datamod, *filler, aPairs, QApplication::activeWindow());
  window.exec();
}
