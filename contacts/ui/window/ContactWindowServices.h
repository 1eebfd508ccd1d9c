#pragma once

#include "IQVListsHost.h"

class TQVTapi;

// The contact windows and dialogs, as a program's host opens them for the
// lists, the main window and the contact window itself.
namespace QVContactWindows {
bool QuickAddContact(TQVContactType aType);
bool ShowAddNewPhone(int aNAKey);
bool DisplayAddNewEmail(int aNAKey);
bool ShowContactSummary(int aNAKey);
bool ShowGroupSelection(int aNAKey);
TQVPickResult PickOppTemplates(QList<int> &aOTKeys);
TQVPickResult ShowQuickFilterSaveAsGroup(int &aGRKey);
TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                          bool &aVisibleToAll);
bool ImportOpportunityData(int aNAKey);
bool CreateOppImportTemplate();

// Calls, dialling (through the telephony module the program passes; false
// without one) and the phone choices.
TQVPickResult SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText);
TQVPickResult SelectContactPhone(int aNAKey, QString &aPhoneText, bool aWithDesc);
TQVPickResult SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aPhoneText);
bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText);
bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                const QString &aOppDesc, const QString &aCalleeName,
                                const QString &aPhoneText);
TQVPickResult ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCallListName, const QString &aDisplayName,
                                              int &aHIKey, QString &aSubject, const QString &aPhoneText);
bool DialContact(TQVTapi *aTapi, int aNAKey, const QString &aCountryCode, const QString &aAreaCode,
                 const QString &aPhone);
bool DialContactChoosingPhone(TQVTapi *aTapi, int aNAKey);
bool DialOpp(TQVTapi *aTapi, int aNAKey, int aOOKey, const QString &aOppDesc);
bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aSource = {});

// Dialling's windows: the phone choices (true on OK, with the chosen
// phone's parts) and the call forms.
bool SelectContactPhoneParts(int aNAKey, QString &aCountryCode, QString &aAreaCode, QString &aPhone);
bool SelectMemberPhoneParts(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aCountryCode,
                            QString &aAreaCode, QString &aPhone);
void ShowPlaceCall(int aNAKey, const QString &aPhoneText);
void ShowPlaceOppCall(int aNAKey, int aOOKey, const QString &aOppDesc, const QString &aContactName,
                      const QString &aPhoneText);
} // namespace QVContactWindows
