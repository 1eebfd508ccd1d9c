#include "ContactWindowServices.h"

#include "AddNewEmail.h"
#include "AddNewPhone.h"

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
