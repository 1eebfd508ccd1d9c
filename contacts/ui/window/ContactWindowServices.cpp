/*
 * Connects the host's requests for contact windows to the free functions that open them. Methods
 * that need the data module or its filler fetch it at the time of the call and pass it on. Where
 * the user picks something, the answer becomes qprOK or qprCancel, or a bool with the chosen
 * parts. Requests that merely show a window return true even if nothing could be opened, so true
 * there means handled, not shown.
 */
#include "ContactWindowServices.h"

#include "AddNewEmail.h"
#include "AddNewPhone.h"
#include "ContactMerge.h"
#include "ContactPropertyFrame.h"
#include "ContactSummary.h"
#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactOpp.h"
#include "GroupSelection.h"
#include "OppImportWindows.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroupManager.h"
#include "PlaceReceiveCall.h"
#include "QVTapiDataMod.h"
#include "QuickAdd.h"
#include "QuickFilterSave.h"
#include "SelectPhone.h"
#include "SelectOppTemplate.h"

namespace
{

// These are the host's way in; the windows they open receive the module or
// filler from here.
TQVDBDataFiller *dataFiller()
{
  // Asked for at each call instead of being kept. The result is null while there is no data
  // module, and callers either test it or hand the null on.
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

} // namespace

// The leading :: matters here and in the methods below: inside the class the plain name finds the
// member itself, which hides the free function of the same name.
bool QVContactWindows::ShowAddNewPhone(int aNAKey)
{
  ::ShowAddNewPhone(aNAKey);
  return true;
}

bool QVContactWindows::DisplayAddNewEmail(int aNAKey)
{
  ::DisplayAddNewEmail(aNAKey);
  return true;
}

bool QVContactWindows::QuickAddContact(TQVContactType aType)
{
  ::QuickAddContact(int(aType));
  return true;
}

bool QVContactWindows::ShowContactSummary(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  // Without a data module nothing opens. With a module but no filler the summary still opens, with
  // a null list.
  if (datamod)
    ::ShowContactSummary(*datamod, aNAKey, filler ? filler->CSAList() : nullptr);
  return true;
}

bool QVContactWindows::ShowGroupSelection(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  // A filler can only have come from a module, so this test also covers the use of *datamod below.
  // A negative key names no stored contact and opens nothing.
  if (!filler || !filler->GroupManager() || aNAKey < 0)
    return true;
  ::ShowGroupSelection(*datamod, filler->GroupManager(), aNAKey);
  return true;
}

TQVPickResult QVContactWindows::PickOppTemplates(QList<int> &aOTKeys)
{
  QStringList keys;
  if (!::PickOppTemplates(dataFiller(), keys))
    return qprCancel;
  // Cleared only after the user has confirmed, so a cancel leaves the caller's list as it was. The
  // picker returns keys as text: "12" and "30" become 12 and 30.
  aOTKeys.clear();
  for (const QString &key : keys)
    aOTKeys << key.toInt();
  return qprOK;
}

TQVPickResult QVContactWindows::ShowQuickFilterSaveAsGroup(int &aGRKey)
{
  TQVDBDataFiller *filler = dataFiller();
  return ::ShowQuickFilterSaveAsGroup(filler ? filler->GroupManager() : nullptr, aGRKey) ? qprOK : qprCancel;
}

TQVPickResult QVContactWindows::ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                                                    bool &aVisibleToAll)
{
  return ::ShowQuickFilterSaveAsFilter(aTaken, aDescription, aVisibleToAll) ? qprOK : qprCancel;
}

bool QVContactWindows::ImportOpportunityData(int aNAKey)
{
  TQVDBDataFiller *filler = dataFiller();
  // With no filler the wizard is not started, and the request still counts as handled. Further
  // down, the reload happens only if the wizard returns true and the contact has a window open.
  if (!filler)
    return true;
  // The new opportunities are written by the wizard; the contact's open
  // window shows them.
  if (ShowOppImportWizard(*filler, aNAKey))
    if (TfrmContactDisplay *window = TfrmContactDisplay::FindWindow(aNAKey))
      if (window->Tabs() && window->Tabs()->frmContactOpp)
        window->Tabs()->frmContactOpp->Reload();
  return true;
}

bool QVContactWindows::CreateOppImportTemplate()
{
  if (TQVDBDataFiller *filler = dataFiller())
    ShowOppImportTemplate(*filler);
  return true;
}

TQVPickResult QVContactWindows::SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText)
{
  return ::SelectContactPhoneWithDesc(aNAKey, dataFiller(), aPhoneText) ? qprOK : qprCancel;
}

TQVPickResult QVContactWindows::SelectContactPhone(int aNAKey, QString &aPhoneText, bool aWithDesc)
{
  return ::SelectContactPhone(aNAKey, dataFiller(), aPhoneText, aWithDesc) ? qprOK : qprCancel;
}

TQVPickResult QVContactWindows::SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey,
                                                         QString &aPhoneText)
{
  return ::SelectMemberPhone(aNAKey, dataFiller(), aMemberName, aMemberKey, aPhoneText) ? qprOK : qprCancel;
}

bool QVContactWindows::ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType,
                                                    const QString &aPhoneText)
{
  // A refusal has been shown by the routine itself.
  ::ShowPlaceReceiveCall(aType, aNAKey, aPhoneText);
  return true;
}

bool QVContactWindows::ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey,
                                                          int aCalleeNAKey, const QString &aOppDesc,
                                                          const QString &aCalleeName, const QString &aPhoneText)
{
  ::ShowPlaceReceiveCallForOpp(aType, aNAKey, aOOKey, aCalleeNAKey, aOppDesc, aCalleeName, aPhoneText);
  return true;
}

TQVPickResult QVContactWindows::ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCallListName,
                                                                        const QString &aDisplayName, int &aHIKey,
                                                                        QString &aSubject, const QString &aPhoneText)
{
  return ::ShowPlaceReceiveCallForCallList(aNAKey, aCallListName, aDisplayName, aHIKey, aSubject, aPhoneText)
             ? qprOK
             : qprCancel;
}

bool QVContactWindows::DialContact(TQVTapi *aTapi, int aNAKey, const QString &aCountryCode,
                                   const QString &aAreaCode, const QString &aPhone)
{
  // False says there is no telephony object to dial with. True says only that the request was
  // passed on; whether the call came about is not returned.
  if (!aTapi)
    return false;
  aTapi->DialContact(aNAKey, aCountryCode, aAreaCode, aPhone);
  return true;
}

bool QVContactWindows::DialContactChoosingPhone(TQVTapi *aTapi, int aNAKey)
{
  if (!aTapi)
    return false;
  // Passes the key alone, with no number, unlike DialContact above.
  aTapi->DialContact(aNAKey);
  return true;
}

bool QVContactWindows::DialOpp(TQVTapi *aTapi, int aNAKey, int aOOKey, const QString &aOppDesc)
{
  if (!aTapi)
    return false;
  aTapi->DialOpp(aNAKey, aOOKey, aOppDesc);
  return true;
}

bool QVContactWindows::SelectContactPhoneParts(int aNAKey, QString &aCountryCode, QString &aAreaCode,
                                               QString &aPhone)
{
  TSelectedPhone chosen;
  // The result goes into a local first, so the caller's strings stay untouched when nothing is
  // chosen. The first flag is true here and false in SelectMemberPhoneParts, which also reads the
  // member's name and key from the result.
  if (!SelectPhone(aNAKey, dataFiller(), true, false, chosen))
    return false;
  aCountryCode = chosen.CountryCode;
  aAreaCode = chosen.AreaCode;
  aPhone = chosen.PhoneNum;
  return true;
}

bool QVContactWindows::SelectMemberPhoneParts(int aNAKey, QString &aName, int &aKey, QString &aCountryCode,
                                              QString &aAreaCode, QString &aPhone)
{
  TSelectedPhone chosen;
  if (!SelectPhone(aNAKey, dataFiller(), false, false, chosen))
    return false;
  // As above, the caller's variables are written only after a choice, and then all together, so
  // name, key and number belong to the same pick.
  aName = chosen.MemberName;
  aKey = chosen.MemberKey;
  aCountryCode = chosen.CountryCode;
  aAreaCode = chosen.AreaCode;
  aPhone = chosen.PhoneNum;
  return true;
}

void QVContactWindows::ShowPlaceCall(int aNAKey, const QString &aPhoneText)
{
  ::ShowPlaceReceiveCall(prctPlace, aNAKey, aPhoneText);
}

// This caller knows the callee only by name, so -1 is passed in place of the callee's key.
void QVContactWindows::ShowPlaceOppCall(int aNAKey, int aOOKey, const QString &aOppDesc, const QString &aName,
                                        const QString &aPhoneText)
{
  ::ShowPlaceReceiveCallForOpp(prctPlace, aNAKey, aOOKey, -1, aOppDesc, aName, aPhoneText);
}

namespace {

// The merge wizard's property page: the properties tab in quick-add mode,
// so that values stay in the base record until the merge run saves it.
class TMergePropertyFrame : public TQVMergePropertyFrame
{
public:
  TMergePropertyFrame(TQVDatamod &aDatamod, QWidget *aParent) : fFrame(new TfrmContactProperty(aDatamod, aParent))
  {
    // Set at construction, so the mode is in place before Bind hands over the first property list.
    fFrame->SetQAMode();
  }
  QWidget *Widget() override { return fFrame; }
  void Bind(TQVPropertyList *aProps, TQVContactType aConType) override
  {
    // Init must come first, since filling shows the list it hands over. The contact window delays
    // the fill until the tab is visited; here it follows at once.
    fFrame->Init(aProps, aConType);
    fFrame->FillPropertyTabs();
  }
  void UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp) override
  {
    fFrame->UpdatePropertyFieldValue(aTab, aPropDef, aProp);
  }

private:
  // Not deleted by this class: the widget is created with aParent as its parent, and a Qt parent
  // deletes its children. The pointer must not be used after that parent is gone.
  TfrmContactProperty *fFrame;
};

} // namespace

bool QVContactWindows::ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aSource)
{
  TQVDatamod *datamod = QVDatamod();
  // The property page cannot be built without a module, so the merge gets an empty factory and has
  // to manage without that page.
  if (!datamod)
    return ::ShowContactMerge(aFiller, aNAKeys, {}, aSource);
  return ::ShowContactMerge(
      aFiller, aNAKeys,
      [datamod](QWidget *aParent) -> std::unique_ptr<TQVMergePropertyFrame> {
        // Each call builds a new page, and the unique_ptr makes the caller its owner. The lambda
        // holds only a pointer to the module, which must therefore live as long as the factory may
        // be called.
        return std::make_unique<TMergePropertyFrame>(*datamod, aParent);
      },
      aSource);
}
