#include "ContactWindowServices.h"

#include "AddNewEmail.h"
#include "AddNewPhone.h"
#include "ContactSummary.h"
#include "GroupSelection.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QuickAdd.h"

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
