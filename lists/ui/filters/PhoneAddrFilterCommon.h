#pragma once

class QComboBox;
class TQVGroupList;
class TQVOppTemplateList;
class TQVOppStatusList;
class TQVOppTypeList;

// The choice lists of the phone/address filter and the advanced filter
// rows. Each clears the box and adds its entries; only FillAndOrList
// selects one. The texts are stored in saved filters as they stand.
void FillTextOperatorList(QComboBox *aBox);
void FillTextOperatorListWithBlank(QComboBox *aBox);
void FillDateOperatorList(QComboBox *aBox);
void FillDateOperatorListWithBlank(QComboBox *aBox);
void FillEqualityOperatorList(QComboBox *aBox);
void FillEqualityOperatorListWithBlank(QComboBox *aBox);
void FillMembershipOperatorList(QComboBox *aBox);
void FillAndOrList(QComboBox *aBox);
void FillRelativeDateList(QComboBox *aBox);
void FillHistoryKindList(QComboBox *aBox);
void FillEventKindList(QComboBox *aBox);
void FillLineOptionList(QComboBox *aBox);
void FillGroupCombo(QComboBox *aBox, TQVGroupList *aList);
void FillOppTemplateCombo(QComboBox *aBox, TQVOppTemplateList *aList);
void FillOppStatusCombo(QComboBox *aBox, TQVOppStatusList *aList);
void FillOppTypeCombo(QComboBox *aBox, TQVOppTypeList *aList);
