#include "ContactWindowServices.h"

#include "AddNewEmail.h"
#include "AddNewPhone.h"
#include "ContactSummary.h"
#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactOpp.h"
#include "GroupSelection.h"
#include "OppImportWindows.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroupManager.h"
#include "QuickAdd.h"
#include "QuickFilterSave.h"
#include "SelectOppTemplate.h"

bool TQVContactWindowServices::ShowAddNewPhone(int aNAKey)
{
  ::ShowAddNewPhone(aNAKey);
  return true;
}

bool TQVContactWindowServices::DisplayAddNewEmail(int aNAKey)
{
  ::DisplayAddNewEmail(aNAKey);
  return true;
}

bool TQVContactWindowServices::QuickAddContact(TQVContactType aType)
{
  ::QuickAddContact(int(aType));
  return true;
}

bool TQVContactWindowServices::ShowContactSummary(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  ::ShowContactSummary(aNAKey, filler ? filler->CSAList() : nullptr);
  return true;
}

bool TQVContactWindowServices::ShowGroupSelection(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!filler || !filler->GroupManager() || aNAKey < 0)
    return true;
  ::ShowGroupSelection(filler->GroupManager(), aNAKey);
  return true;
}

TQVPickResult TQVContactWindowServices::PickOppTemplates(QList<int> &aOTKeys)
{
  TQVDatamod *datamod = QVDatamod();
  QStringList keys;
  if (!::PickOppTemplates(datamod ? datamod->DataFiller() : nullptr, keys))
    return qprCancel;
  aOTKeys.clear();
  for (const QString &key : keys)
    aOTKeys << key.toInt();
  return qprOK;
}

TQVPickResult TQVContactWindowServices::ShowQuickFilterSaveAsGroup(int &aGRKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  return ::ShowQuickFilterSaveAsGroup(filler ? filler->GroupManager() : nullptr, aGRKey) ? qprOK : qprCancel;
}

TQVPickResult TQVContactWindowServices::ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                                                    bool &aVisibleToAll)
{
  return ::ShowQuickFilterSaveAsFilter(aTaken, aDescription, aVisibleToAll) ? qprOK : qprCancel;
}

bool TQVContactWindowServices::ImportOpportunityData(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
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

bool TQVContactWindowServices::CreateOppImportTemplate()
{
  TQVDatamod *datamod = QVDatamod();
  if (TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr)
    ShowOppImportTemplate(*filler);
  return true;
}
