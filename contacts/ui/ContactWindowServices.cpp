#include "ContactWindowServices.h"

#include "AddNewEmail.h"
#include "AddNewPhone.h"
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
