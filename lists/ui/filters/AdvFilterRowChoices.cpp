// A filter row's choices: what its second and third lists, its operator and its joining word offer as
// the one before changes.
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

// Adapts the row to the entry picked in the second list. A separator is refused, a tab passes the
// choice on to the third list, and an item settles the field flags, the operators and the value
// editor at once.
void TfrmAdvFilterRow::pedLevel2Change()
{
  {
    // Clearing a combo box changes its current index. The blocker keeps that signal from running a
    // handler while the row is half changed.
    const QSignalBlocker b(pedLevel3);
    pedLevel3->clear();
  }
  const int index = pedLevel2->currentIndex();
  if (index < 0)
    return;
  const TEntry *e = currentEntry();
  if (!e || e->Kind == TEntry::Separator) {
    QApplication::beep();
    const QSignalBlocker b(pedLevel2);
    // A separator cannot be filtered on, so the choice is undone with signals blocked, which keeps
    // this handler from being entered again. The list reopens only on a visible row with fNoEvent
    // off, so filling a row from code pops nothing up.
    pedLevel2->setCurrentIndex(-1);
    if (!fNoEvent && isVisible())
      pedLevel2->showPopup();
    return;
  }
  // A tab does not yet say what kind of value is compared, so the flags and operators wait for
  // pedLevel3Change.
  if (e->Kind == TEntry::Tab) {
    TQVTab *tab = PropMan ? PropMan->TabByKey(e->TabKey) : nullptr;
    const QSignalBlocker b(pedLevel3);
    pedLevel3->addItems(tab ? tab->ListOfPropNames() : QStringList());
    // Adding items to an empty combo box selects the first one, so this makes sure no property
    // counts as chosen until the user picks one.
    pedLevel3->setCurrentIndex(-1);
    pedLevel3->show();
    if (!fNoEvent && isVisible())
      pedLevel3->showPopup();
    return;
  }
  pedLevel3->hide();
  // All four flags are cleared before one is set, because pedOperatorChange tests the date flag
  // first. Left over from a date item, it would make a group item offer date periods.
  fDateField = fDropDownField = fStringField = fGroupMembership = false;
  const TQVAdvItemKind kind = e->Item->Kind;
  fillOperators(QVAdvFilterItems::OperatorsOf(kind));
  {
    const QSignalBlocker b(pedValue);
    pedValue->clear();
    // A property with an editable list may have left the combo box open to typing, so it is made
    // read-only again.
    pedValue->setEditable(false);
  }
  switch (kind) {
  case TQVAdvItemKind::Text:
  case TQVAdvItemKind::TextBlank:
  case TQVAdvItemKind::Number:
    fStringField = true;
    setValueEditors(true, false, false, 0);
    break;
  case TQVAdvItemKind::Date:
  case TQVAdvItemKind::DateBlank:
    fDateField = true;
    // No editor is shown for a date yet, since the operator decides which one is needed;
    // pedOperatorChange then shows it.
    setValueEditors(false, false, false, 0);
    break;
  case TQVAdvItemKind::Group:
    fGroupMembership = true;
    FillGroupCombo(pedValue, GroupMan ? GroupMan->GroupList() : nullptr);
    setValueEditors(false, true, false, 0);
    break;
  case TQVAdvItemKind::OppTemplate:
  case TQVAdvItemKind::OppType:
  case TQVAdvItemKind::OppStatus: {
    fDropDownField = true;
    TQVOppManager *opp = DataFiller ? DataFiller->OpportunityManager() : nullptr;
    if (kind == TQVAdvItemKind::OppTemplate)
      FillOppTemplateCombo(pedValue, opp ? opp->OppTemplateList() : nullptr);
    else if (kind == TQVAdvItemKind::OppType)
      FillOppTypeCombo(pedValue, opp ? opp->OppTypeList() : nullptr);
    else
      FillOppStatusCombo(pedValue, opp ? opp->OppStatusList() : nullptr);
    setValueEditors(false, true, false, 0);
    break;
  }
  case TQVAdvItemKind::HistoryKind:
    fDropDownField = true;
    FillHistoryKindList(pedValue);
    setValueEditors(false, true, false, 0);
    break;
  case TQVAdvItemKind::EventKind:
    fDropDownField = true;
    FillEventKindList(pedValue);
    setValueEditors(false, true, false, 0);
    break;
  }
  // If an operator is still selected after the refill, the value editor is fitted to it at once.
  // Otherwise the user is led to the operator list.
  if (pedOperator->currentIndex() >= 0)
    pedOperatorChange();
  else if (!fNoEvent && isVisible())
    pedOperator->showPopup();
}

void TfrmAdvFilterRow::pedLevel3Change()
{
  {
    // The operator picked for the previous property is dropped, even if no property is found
    // below.
    const QSignalBlocker b(pedOperator);
    pedOperator->setCurrentIndex(-1);
  }
  TQVPropDef *def = currentPropDef();
  if (!def)
    return;
  fDateField = fDropDownField = fStringField = fGroupMembership = false;
  const int view = def->View();
  {
    const QSignalBlocker b(pedValue);
    pedValue->clear();
    pedValue->setEditable(false);
  }
  if (view == QVPropView::DateField) {
    fDateField = true;
    fillOperators(QVAdvFilterItems::DateOperatorsWithBlank());
    setValueEditors(false, false, false, 0);
  } else if (view == QVPropView::DropDownEditable || view == QVPropView::DropDownReadOnly) {
    fDropDownField = true;
    fillOperators(QVAdvFilterItems::EqualityOperatorsWithBlank());
    const QSignalBlocker b(pedValue);
    // The property keeps its choices in one string, one to a line. Either line ending works and
    // empty lines are skipped, so "Red\r\n\r\nBlue" gives Red and Blue.
    pedValue->addItems(def->List().split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
    pedValue->setEditable(view == QVPropView::DropDownEditable);
    pedValue->setCurrentIndex(-1);
    // The value list is filled but stays hidden until an operator is chosen.
    setValueEditors(false, false, false, 0);
  } else {
    fStringField = true;
    fillOperators(QVAdvFilterItems::TextOperatorsWithBlank());
    setValueEditors(true, false, false, 0);
  }
  if (!fNoEvent && isVisible())
    pedOperator->showPopup();
}

void TfrmAdvFilterRow::pedOperatorChange()
{
  if (fRowIsGroupSeparator)
    return;
  // The blank operator disables this editor, so each change starts by enabling it again.
  edValue->setEnabled(true);
  const QString op = pedOperator->currentText();
  const int index = pedOperator->currentIndex();
  // A test for blank compares with no value, so both the text and the list choice are emptied. A
  // text editor that was showing stays in place, disabled, and a visible value list is hidden.
  if (op == QVAdvFilterItems::BlankOperator()) {
    edValue->clear();
    edValue->setEnabled(false);
    setValueEditors(edValue->isVisible(), false, false, 0);
    const QSignalBlocker b(pedValue);
    pedValue->setCurrentIndex(-1);
    pedValue->setEditText({});
    return;
  }
  if (fDateField) {
    // The date operators are told apart by position, not text, so the order of their list must
    // match these ranges. Index 3 offers the period list, index 8 passes 1 as the last argument
    // and index 11 passes 2; with nothing selected, at -1, no editor is shown.
    if (index >= 0 && index <= 5) {
      const QSignalBlocker b(pedValue);
      // The count and first text show whether the periods are already loaded. Skipping the refill
      // keeps the chosen period when the user moves between operators 0 to 5.
      if (pedValue->count() != QVAdvFilterItems::Periods().size() ||
          pedValue->itemText(0) != QVAdvFilterItems::Periods().first())
        FillRelativeDateList(pedValue);
      setValueEditors(false, true, true, 0);
    } else if (index >= 6 && index <= 10) {
      setValueEditors(false, false, false, 1);
    } else if (index == 11) {
      setValueEditors(false, false, false, 2);
    } else {
      setValueEditors(false, false, false, 0);
    }
    return;
  }
  if (fDropDownField || fGroupMembership) {
    setValueEditors(false, true, false, 0);
    if (!fNoEvent && isVisible())
      pedValue->showPopup();
    return;
  }
  setValueEditors(true, false, false, 0);
  if (!fNoEvent && edValue->isEnabled() && isVisible())
    edValue->setFocus();
}

// Turns the joining word, by its position in the list, into a change of the rows. The work is left
// to the row list, which is given this row's index, so fRowIndex must match the row's place there.
// The first two words lead to the same call, and no selection, at -1, changes nothing.
void TfrmAdvFilterRow::pedEndChange()
{
  if (!RowList)
    return;
  switch (pedEnd->currentIndex()) {
  case 0:
  case 1:
    RowList->AddRowAfterLast(fRowIndex);
    break;
  case 2:
    RowList->InsertRowAt(fRowIndex);
    break;
  case 3:
    RowList->DeleteRowAt(fRowIndex);
    break;
  case 4:
    RowList->AddGroupAfterLast(fRowIndex);
    break;
  case 5:
    RowList->EndAtRow(fRowIndex);
    break;
  default:
    break;
  }
}
