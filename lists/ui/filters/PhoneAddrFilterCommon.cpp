/*
 * Fills combo boxes with the operators, periods, kinds and database lists that filter rows offer.
 * The fixed lists come from QVAdvFilterItems and the others from item descriptions, and both kinds
 * end in one helper that replaces the old entries and clears the selection. Callers that need a
 * starting choice set it after filling.
 */
#include "PhoneAddrFilterCommon.h"

#include "QVAdvFilterItems.h"
#include "QVGroup.h"
#include "QVOpportunitySetup.h"

#include <QComboBox>

namespace {

// A null box is ignored, so callers may pass a control they do not have.
void fill(QComboBox *aBox, const QStringList &aEntries)
{
  if (!aBox)
    return;
  aBox->clear();
  aBox->addItems(aEntries);
  // Qt selects the first entry when items are added to an empty box; this takes that selection
  // back.
  aBox->setCurrentIndex(-1);
}

// A null list gives an empty box. Null items are skipped, so after one of them a box index no
// longer equals the list index.
void fillDescriptions(QComboBox *aBox, TQVList *aList)
{
  QStringList entries;
  for (int i = 0; aList && i < aList->Count(); ++i)
    if (TQVItem *item = aList->GetiItem(i))
      entries << item->Description();
  fill(aBox, entries);
}

} // namespace

void FillTextOperatorList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::TextOperators());
}

void FillTextOperatorListWithBlank(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::TextOperatorsWithBlank());
}

void FillDateOperatorList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::DateOperators());
}

void FillDateOperatorListWithBlank(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::DateOperatorsWithBlank());
}

void FillEqualityOperatorList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::EqualityOperators());
}

void FillEqualityOperatorListWithBlank(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::EqualityOperatorsWithBlank());
}

void FillMembershipOperatorList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::MembershipOperators());
}

void FillAndOrList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::AndOr());
  // fill accepts a null box, but this call after it needs its own check.
  if (aBox)
    aBox->setCurrentIndex(0);
}

void FillRelativeDateList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::Periods());
}

void FillHistoryKindList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::HistoryKinds());
}

void FillEventKindList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::EventKinds());
}

void FillLineOptionList(QComboBox *aBox)
{
  fill(aBox, QVAdvFilterItems::LineOptions());
}

void FillGroupCombo(QComboBox *aBox, TQVGroupList *aList)
{
  fillDescriptions(aBox, aList);
}

void FillOppTemplateCombo(QComboBox *aBox, TQVOppTemplateList *aList)
{
  fillDescriptions(aBox, aList);
}

void FillOppStatusCombo(QComboBox *aBox, TQVOppStatusList *aList)
{
  fillDescriptions(aBox, aList);
}

void FillOppTypeCombo(QComboBox *aBox, TQVOppTypeList *aList)
{
  fillDescriptions(aBox, aList);
}
