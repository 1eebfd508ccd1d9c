/*
 * Shows the focused opportunity's amounts, status, estimated date and property pages, and writes
 * back what the user changes in the four main fields. showOpp fills the editors, then the history
 * or event list that is in front, then the property pages. The entry handlers look up the focused
 * opportunity, put the stored value back when writing is not allowed, ignore unchanged input and
 * pass a real change to saveOpp. A failed save ends in Reload, so a handler touches its editor
 * afterwards only on success. fRememberedStatus carries the status last shown or saved from
 * showOpp to StatusPicked.
 */
#include "ContactOpp.h"
#include "QVDateEntry.h"
#include "QVDateTime.h"
#include "PlaceReceiveCall.h"
#include "QVBusyCursor.h"
#include "QVIcons.h"
#include "internal/ContactTabLists.h"
#include "internal/RuleRowDelegate.h"
#include "internal/TreeLayout.h"

#include "CU.h"
#include "ContactHistoryRules.h"
#include "ContactOppRules.h"
#include "HistoryNote.h"
#include "IQVOutputHost.h"
#include "QVCollaboration.h"
#include "QVContact.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVMainState.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVOptionManager.h"
#include "QVOption.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "PropertyRows.h"
#include "QVUtils.h"
#include "Records.h"
#include "RichEditor.h"
#include "SelectOppTemplate.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// The focused opportunity's values and property pages.

void TfrmContactOpp::createValueGrid()
{
  auto *left = new QWidget(splDetail);
  auto *leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  vgMain = new QTableWidget(4, 2, left);
  vgMain->setObjectName(QStringLiteral("vgMain"));
  vgMain->horizontalHeader()->hide();
  vgMain->verticalHeader()->hide();
  vgMain->horizontalHeader()->setStretchLastSection(true);
  // The table's own editing is off; values are changed through the cell widgets placed in column 1
  // below.
  vgMain->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const QStringList captions{tr("Amount Discussed"), tr("Amount Closed"), tr("Status"), tr("Est Completion Date")};
  for (int r = 0; r < 4; ++r) {
    auto *item = new QTableWidgetItem(captions.at(r));
    item->setFlags(Qt::ItemIsEnabled);
    vgMain->setItem(r, 0, item);
  }
  // One validator, owned by the frame, serves both amount editors. It only limits what can be
  // typed; AmountEntered still parses the text and can refuse it.
  const auto *amountValidator =
      new QRegularExpressionValidator(QRegularExpression(TContactOppRules::AmountPattern()), this);
  edDollarsDiscussed = new QLineEdit(vgMain);
  edDollarsDiscussed->setObjectName(QStringLiteral("edDollarsDiscussed"));
  edDollarsClosed = new QLineEdit(vgMain);
  edDollarsClosed->setObjectName(QStringLiteral("edDollarsClosed"));
  for (QLineEdit *e : {edDollarsDiscussed, edDollarsClosed}) {
    e->setValidator(amountValidator);
    e->setFrame(false);
  }
  pedStatus = new QComboBox(vgMain);
  pedStatus->setObjectName(QStringLiteral("pedStatus"));
  pedStatus->setMaxVisibleItems(10);
  dedESTDate = new QLineEdit(vgMain);
  dedESTDate->setObjectName(QStringLiteral("dedESTDate"));
  dedESTDate->setFrame(false);
  dedESTDate->setPlaceholderText(QVDateTime::ShortDateFormat());
  vgMain->setCellWidget(0, 1, edDollarsDiscussed);
  vgMain->setCellWidget(1, 1, edDollarsClosed);
  vgMain->setCellWidget(2, 1, pedStatus);
  vgMain->setCellWidget(3, 1, dedESTDate);
  // Room for four rows plus 4 pixels: rows 30 high give a limit of 124. The factor has to follow
  // the row count above.
  vgMain->setMaximumHeight(vgMain->rowHeight(0) * 4 + 4);
  leftLayout->addWidget(vgMain);
  pcProps = new QTabWidget(left);
  pcProps->setObjectName(QStringLiteral("pcProps"));
  leftLayout->addWidget(pcProps, 1);
  fPropRows = new TQVPropertyRows(fDatamod, pcProps, this);
}

void TfrmContactOpp::clearDetail()
{
  tlHistory->clear();
  tlEvents->clear();
  reNote->SetText(QString());
  lblTypeStatus->setText(tr("Type - Status"));
  if (fUseMetaFields) {
    // Without the blocker, resetting the index would emit the combo box's change signals as if a
    // status had been picked.
    const QSignalBlocker b(pedStatus);
    edDollarsDiscussed->clear();
    edDollarsClosed->clear();
    dedESTDate->clear();
    pedStatus->setCurrentIndex(-1);
  }
  fPropRows->Clear();
}

void TfrmContactOpp::showOpp(TQVOpp *aOpp)
{
  lblTypeStatus->setText(aOpp->OppType() + QStringLiteral(" - ") + aOpp->Status());
  if (fUseMetaFields) {
    const QSignalBlocker b(pedStatus);
    // A status that is not in the list gives index -1 and a blank box, while fRememberedStatus
    // still takes the stored text.
    pedStatus->setCurrentIndex(pedStatus->findText(aOpp->Status()));
    fRememberedStatus = aOpp->Status();
    edDollarsDiscussed->setText(TContactOppRules::AmountText(aOpp->DollarsDiscussed()));
    edDollarsClosed->setText(TContactOppRules::AmountText(aOpp->DollarsClosed()));
    // Values up to 1 count as no date and leave the field empty; DateEntered stores 0 when the
    // field is cleared.
    dedESTDate->setText(aOpp->EstimatedCompletionDate() > 1 ? dateText(aOpp->EstimatedCompletionDate()) : QString());
  }
  // Only the list of the tab in front is read here, which spares a database read for the hidden
  // one.
  if (pcHistEvent->currentWidget() == tlEvents)
    fillEvents();
  else
    fillHistory();
  buildPropertyPages(aOpp);
}

// Clears the old pages first, so an opportunity without a known template shows none. A template is
// found only through fFiller, so past the check on tmpl both fFiller and aOpp are non-null.
void TfrmContactOpp::buildPropertyPages(TQVOpp *aOpp)
{
  fPropRows->Clear();
  TQVOppManager *man = fFiller ? fFiller->OpportunityManager() : nullptr;
  TQVOppTemplate *tmpl =
      man && aOpp ? man->OppTemplateList()->OppTemplateByKey(aOpp->OppTemplateKey()) : nullptr;
  if (!tmpl)
    return;
  {
    TQVBusyCursor busy;
    fFiller->FillOppPropertyList(aOpp->DBKey(), aOpp->Properties());
  }
  // Values and the read-only state are handed over before Build creates the pages from the
  // template's tabs.
  fPropRows->SetValues(aOpp->Properties(), aOpp->DBKey());
  fPropRows->SetReadOnly(fReadOnly);
  fPropRows->Build(tmpl->PropertyTabList());
}

bool TfrmContactOpp::saveOpp(TQVOpp *aOpp)
{
  if (fFiller->SaveItem(aOpp)) {
    updateFocusedRow(aOpp);
    return true;
  }
  // Say why, then show what is stored: the record is read again.
  QVMessageDlg(tr("The opportunity could not be saved.") + QStringLiteral("\n") + aOpp->ExecError(),
               TQVMsgDlgType::mtError, {mrOk});
  // The key is noted before Reload so that the same opportunity can be focused again.
  fOppKeyToFocus = aOpp->DBKey();
  Reload();
  return false;
}

// Brings the tree row in line with a saved opportunity without refilling the tree. The row is
// matched by the key in colID, so nothing changes if the focus has moved to another row. Only
// status and the two amounts are rewritten.
void TfrmContactOpp::updateFocusedRow(TQVOpp *aOpp)
{
  QTreeWidgetItem *item = tlOpp->currentItem();
  if (!item || item->text(colID) != QString::number(aOpp->DBKey()))
    return;
  item->setText(colStatus, aOpp->Status());
  item->setText(colDiscussed, TContactOppRules::AmountText(aOpp->DollarsDiscussed()));
  item->setText(colClosed, TContactOppRules::AmountText(aOpp->DollarsClosed()));
  lblTypeStatus->setText(aOpp->OppType() + QStringLiteral(" - ") + aOpp->Status());
}

void TfrmContactOpp::AmountEntered(bool aClosed, const QString &aText)
{
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fUseMetaFields)
    return;
  QLineEdit *editor = aClosed ? edDollarsClosed : edDollarsDiscussed;
  const double stored = aClosed ? opp->DollarsClosed() : opp->DollarsDiscussed();
  // Without write permission the typed text is replaced by the stored amount, so the cell never
  // shows a value that was not kept.
  if (!mayWrite()) {
    editor->setText(TContactOppRules::AmountText(stored));
    return;
  }
  double amount = 0;
  QString error;
  if (!TContactOppRules::AmountFromText(aText, amount, error)) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    editor->setText(TContactOppRules::AmountText(stored));
    return;
  }
  // The cell shows what is stored, so a typed "25,000" reads back as the
  // amount it was taken for.
  editor->setText(TContactOppRules::AmountText(amount));
  // Leaving the cell without a real change writes nothing: with 25000 stored, a typed "25,000"
  // only gets its text normalised.
  if (amount == stored)
    return;
  if (aClosed)
    opp->SetDollarsClosed(amount);
  else
    opp->SetDollarsDiscussed(amount);
  saveOpp(opp);
}

void TfrmContactOpp::DateEntered(const QString &aText)
{
  TQVOpp *opp = FocusedOpp();
  if (!opp || !fUseMetaFields)
    return;
  // Reads the opportunity at each call, so it gives the old date when input is refused and the new
  // one after a save.
  const auto shown = [opp] {
    return opp->EstimatedCompletionDate() > 1 ? dateText(opp->EstimatedCompletionDate()) : QString();
  };
  if (!mayWrite()) {
    dedESTDate->setText(shown());
    return;
  }
  TDateTime date = 0;
  // Fewer than two characters after trimming count as an empty field: date stays 0, which clears
  // the stored date.
  if (aText.trimmed().size() >= 2) {
    const QDate typed = QVDateTime::ReadShortDate(aText);
    if (!typed.isValid()) {
      QVMessageDlg(aText + tr(" is not valid."), TQVMsgDlgType::mtError, {mrOk});
      dedESTDate->setText(shown());
      return;
    }
    date = QVDateTime::FromDate(typed);
  }
  // Only the day is compared, so a time part in the stored value is no change. The second test
  // covers a cleared field over a stored 1: 0 and 1 differ as numbers, but both mean no date.
  if (date == QVDateTime::DateOf(opp->EstimatedCompletionDate()) || (date == 0 && opp->EstimatedCompletionDate() <= 1)) {
    dedESTDate->setText(shown());
    return;
  }
  opp->SetEstimatedCompletionDate(date);
  if (saveOpp(opp))
    dedESTDate->setText(shown());
}

void TfrmContactOpp::StatusPicked(const QString &aName)
{
  TQVOpp *opp = FocusedOpp();
  if (!opp || aName == fRememberedStatus)
    return;
  // Puts the box back to the remembered status with signals blocked, so the correction is not
  // taken for another pick.
  const auto fallBack = [this] {
    const QSignalBlocker b(pedStatus);
    pedStatus->setCurrentIndex(pedStatus->findText(fRememberedStatus));
  };
  if (!mayWrite()) {
    fallBack();
    return;
  }
  // The history note comes before the status change: if it is not added, the status stays as it
  // was and the box falls back.
  if (!AddOppHistoryNote(opp->DBKey(), TContactOppRules::StatusChangeSubject(fRememberedStatus, aName))) {
    fallBack();
    return;
  }
  opp->SetStatus(aName);
  // The remembered status moves on only after a successful save, as the next change note names it
  // as the old status.
  if (saveOpp(opp))
    fRememberedStatus = aName;
  if (pcHistEvent->currentWidget() == tlHistory)
    fillHistory();
}
