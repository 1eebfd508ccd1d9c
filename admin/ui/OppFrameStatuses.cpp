/*
 * Shows the opportunity statuses as checkable rows and edits the age and colour rule of the
 * selected one. Each row carries only its status GUID, and SelectedStatus looks the object up
 * again whenever it is needed. Age and colour edits go straight into the rule, while row order,
 * check marks and the initial and completed choices live in the widgets until SaveStatuses
 * collects them. fillStatuses rebuilds the widgets from the manager's list, so AddStatus and
 * EditStatus save pending changes before they start. fSLMod records pending changes, and
 * AgeChanged writes nothing to a rule while fFilling is set.
 */
#include "OppFrame.h"
#include "QVDateEntry.h"

#include "CU.h"
#include "FilterTemplateFrame.h"
#include "OppSetup.h"
#include "PTSFrame.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPrompts.h"
#include "QVDateTime.h"
#include "QVUtils.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rule colours are stored blue-green-red; a high byte 0xFF names a system
// colour (highlight and its text).
QColor toQColor(TColor aColor, const QPalette &aPalette)
{
  // The unsigned cast keeps the mask test independent of the sign of TColor. A system colour other
  // than QVclHighlightText is shown as the highlight background.
  if ((static_cast<quint32>(aColor) & 0xFF000000u) == 0xFF000000u)
    return aColor == QVclHighlightText ? aPalette.color(QPalette::HighlightedText)
                                       : aPalette.color(QPalette::Highlight);
  // Red sits in the low byte: 0x0080FF gives red 255, green 128, blue 0.
  return QColor(aColor & 0xFF, (aColor >> 8) & 0xFF, (aColor >> 16) & 0xFF);
}

// Leaves the high byte zero, so a system colour that went through toQColor comes back as the plain
// palette colour, not as a system name.
TColor toTColor(const QColor &aColor)
{
  return static_cast<TColor>(aColor.red() | (aColor.green() << 8) | (aColor.blue() << 16));
}

} // namespace

// ---------------------------------------------------------------------------
// The page's status list

void TfrmOpp::fillStatuses()
{
  fFilling = true;
  // Read before the clear, which drops the current row; the GUID finds the same status again even
  // if its position has changed.
  const QString guid = SelectedStatus() ? SelectedStatus()->GuidKey() : QString();
  lbStatus->clear();
  cbInitial->clear();
  cbCompleted->clear();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  TQVOppStatusList *list = manager ? manager->OppStatusList() : nullptr;
  QStringList names;
  // A missing initial or completed status leaves its combo blank, while a lost selection falls
  // back to the first row.
  int initial = -1, completed = -1, select = 0;
  for (int i = 0; list && i < list->Count(); ++i) {
    TQVOppStatus *status = list->GetTQVOppStatus(i);
    auto *item = new QListWidgetItem(status->Name(), lbStatus);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    // With drops onto a row refused, a dragged status can only land between rows.
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    item->setCheckState(status->Active() ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, status->GuidKey());
    names << status->Name();
    if (status->StatusType() == ostInitial && initial < 0)
      initial = i;
    if (status->StatusType() == ostCompleted && completed < 0)
      completed = i;
    if (status->GuidKey() == guid)
      select = i;
  }
  cbInitial->addItems(names);
  cbCompleted->addItems(names);
  cbInitial->setCurrentIndex(initial);
  cbCompleted->setCurrentIndex(completed);
  lbStatus->setCurrentRow(lbStatus->count() ? select : -1);
  fFilling = false;
  statusSelected();
}

TQVOppStatus *TfrmOpp::SelectedStatus() const
{
  QListWidgetItem *item = lbStatus->currentItem();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  return item && manager ? manager->OppStatusList()->OppStatusByGuid(item->data(Qt::UserRole).toString()) : nullptr;
}

void TfrmOpp::statusSelected()
{
  TQVOppStatus *status = SelectedStatus();
  btnStatusRemove->setEnabled(status);
  btnStatusEdit->setEnabled(status);
  seAge->setEnabled(status);
  // Restored rather than set to false, because this can run inside a fill whose guard must stay
  // up.
  const bool filling = fFilling;
  fFilling = true;
  seAge->setValue(status && !status->Rule()->DeletionFlag() ? status->Rule()->Age() : 0);
  fFilling = filling;
  // Called directly because setValue emits nothing when two statuses share the same age, yet
  // buttons and preview must still follow the new selection.
  AgeChanged(seAge->value());
}

// An age of 0 means no colour rule: colour buttons and preview go off and the rule is left alone.
// A positive age also revives a rule flagged for deletion.
void TfrmOpp::AgeChanged(int aAge)
{
  const bool on = aAge > 0 && SelectedStatus();
  btnForeground->setEnabled(on);
  btnBackground->setEnabled(on);
  tlPreview->setEnabled(on);
  if (on && !fFilling) {
    SelectedStatus()->Rule()->SetDeletionFlag(false);
    SelectedStatus()->Rule()->SetAge(aAge);
    fSLMod = true;
  }
  paintPreview();
}

// Unlike AgeChanged, this passes an age of 0 on as well.
void TfrmOpp::StoreAge()
{
  if (TQVOppStatus *status = SelectedStatus()) {
    TQVOppSetup::StoreAge(status, seAge->value());
    fSLMod = true;
  }
}

// Recolours the second preview row, so the tree must already hold two top-level rows. Empty
// variants first remove the old colours, which is all that happens when no rule applies.
void TfrmOpp::paintPreview()
{
  QTreeWidgetItem *row = tlPreview->topLevelItem(1);
  TQVOppStatus *status = SelectedStatus();
  for (int c = 0; c < tlPreview->columnCount(); ++c) {
    row->setData(c, Qt::ForegroundRole, QVariant());
    row->setData(c, Qt::BackgroundRole, QVariant());
  }
  if (!status || seAge->value() <= 0)
    return;
  const QPalette palette = tlPreview->palette();
  const QColor text = toQColor(status->Rule()->ForegroundColor(), palette);
  const QColor back = toQColor(status->Rule()->BackgroundColor(), palette);
  const TQVOppPreviewColours shown = TQVOppSetup::PreviewColours(toTColor(text), toTColor(back));
  for (int c = 0; c < tlPreview->columnCount(); ++c) {
    row->setForeground(c, toQColor(shown.Text, palette));
    row->setBackground(c, toQColor(shown.Background, palette));
  }
}

// The chooser receives the current colour by reference and changes it; a false answer leaves the
// rule untouched.
void TfrmOpp::chooseColour(bool aForeground)
{
  TQVOppStatus *status = SelectedStatus();
  if (!status)
    return;
  TQVOppRule *rule = status->Rule();
  QColor color = toQColor(aForeground ? rule->ForegroundColor() : rule->BackgroundColor(), palette());
  if (!ChooseColorFn || !ChooseColorFn(color))
    return;
  if (aForeground)
    rule->SetForegroundColor(toTColor(color));
  else
    rule->SetBackgroundColor(toTColor(color));
  fSLMod = true;
  paintPreview();
}

void TfrmOpp::ChooseForeground()
{
  chooseColour(true);
}

void TfrmOpp::ChooseBackground()
{
  chooseColour(false);
}

// Lines are gathered in row order, so a moved row reaches the save at its new place. If the save
// fails, the messages are shown and fSLMod stays set.
bool TfrmOpp::SaveStatuses()
{
  if (!fDataFiller)
    return false;
  TQVOppStatusList *list = fDataFiller->OpportunityManager()->OppStatusList();
  QList<TQVOppStatusLine> lines;
  for (int i = 0; i < lbStatus->count(); ++i)
    if (TQVOppStatus *status = list->OppStatusByGuid(lbStatus->item(i)->data(Qt::UserRole).toString()))
      lines << TQVOppStatusLine{status, lbStatus->item(i)->checkState() == Qt::Checked};
  QStringList messages;
  if (!TQVOppSetup::SaveStatuses(fDataFiller, lines, cbInitial->currentText(), cbCompleted->currentText(),
                                 messages)) {
    for (const QString &message : messages)
      QVMessageDlg(message, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fSLMod = false;
  fillStatuses();
  return true;
}

void TfrmOpp::AddStatus()
{
  if (fSLMod && !SaveStatuses())
    return;
  if (TQVUtils::AddOppStatus(fDataFiller)) {
    fSLMod = true;
    fillStatuses();
    lbStatus->setCurrentRow(lbStatus->count() - 1);
  }
}

void TfrmOpp::EditStatus()
{
  TQVOppStatus *status = SelectedStatus();
  if (!status)
    return;
  // Copied first because a save refills the list, after which the old pointer is no longer relied
  // on.
  const QString guid = status->GuidKey();
  if (fSLMod && !SaveStatuses())
    return;
  if (TQVUtils::EditOppStatus(fDataFiller, guid)) {
    fSLMod = true;
    fillStatuses();
  }
}

void TfrmOpp::RemoveStatus()
{
  TQVOppStatus *status = SelectedStatus();
  if (!status)
    return;
  QString message;
  if (!TQVOppSetup::MayRemoveStatus(fDataFiller->DBConnection(), status, message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
    return;
  }
  if (TQVUtils::DeleteOppStatus(fDataFiller, status->GuidKey())) {
    fSLMod = true;
    fillStatuses();
  }
}

void TfrmOpp::MoveStatus(int aDelta)
{
  const int row = lbStatus->currentRow();
  const int to = row + aDelta;
  if (row < 0 || to < 0 || to >= lbStatus->count())
    return;
  fFilling = true;
  // takeItem hands over the row with its GUID and check mark. Moving row 1 by +1 inserts it at 2
  // of the shortened list, just behind the former row 2.
  QListWidgetItem *item = lbStatus->takeItem(row);
  lbStatus->insertItem(to, item);
  lbStatus->setCurrentRow(to);
  fFilling = false;
  fSLMod = true;
}
