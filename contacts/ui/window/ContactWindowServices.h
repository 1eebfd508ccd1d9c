#pragma once

#include "QVContactServices.h"

// The contact services this program has windows for; the rest answer as
// not available.
class TQVContactWindowServices : public TQVContactServices
{
public:
  bool QuickAddContact(TQVContactType aType) override;
  bool ShowAddNewPhone(int aNAKey) override;
  bool DisplayAddNewEmail(int aNAKey) override;
  bool ShowContactSummary(int aNAKey) override;
  bool ShowGroupSelection(int aNAKey) override;
  TQVPickResult PickOppTemplates(QList<int> &aOTKeys) override;
  TQVPickResult ShowQuickFilterSaveAsGroup(int &aGRKey) override;
  TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                            bool &aVisibleToAll) override;
  bool ImportOpportunityData(int aNAKey) override;
  bool CreateOppImportTemplate() override;

  // Calls, dialling (through the program's TQVTapi) and the phone choices.
  TQVPickResult SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText) override;
  TQVPickResult SelectContactPhone(int aNAKey, QString &aPhoneText, bool aWithDesc) override;
  TQVPickResult SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aPhoneText) override;
  bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) override;
  bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                  const QString &aOppDesc, const QString &aCalleeName,
                                  const QString &aPhoneText) override;
  TQVPickResult ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCallListName, const QString &aDisplayName,
                                                int &aHIKey, QString &aSubject, const QString &aPhoneText) override;
  bool DialContact(int aNAKey, const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone) override;
  bool DialContactChoosingPhone(int aNAKey) override;
  bool DialOpp(int aNAKey, int aOOKey, const QString &aOppDesc) override;
  bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller) override;
};

class TQVTapi;
// Gives the telephony data module its windows: the phone choices and the
// call forms.
void QVInstallTapiWindows(TQVTapi &aTapi);
