/*
 * Small helpers for the list windows: fixed messages, reads from the data module that allow for
 * its absence, and calls that ask the lists host to raise an open window before opening one.
 */
#include "ListWindowHooks.h"

#include "CustomMsg.h"
#include "QVDataModule.h"
#include "IQVOutputHost.h"

namespace QVListWindows {

QString NotAvailableText()
{
  return QCoreApplication::translate("QVListWindows", "This window is not available in this version of Quorvane.");
}

QString EmailNotAvailableText()
{
  return QCoreApplication::translate("QVListWindows",
                                     "E-mail to a group, filter or call list is not available in this version of "
                                     "Quorvane.");
}

TQVDBDataFiller *DataFiller()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

QString CurrentDN()
{
  TQVDatamod *datamod = QVDatamod();
  // The directory connection is tested before its name is read. Without a data module or a
  // connection the result is an empty string.
  return datamod && datamod->LDAPCon() ? datamod->LDAPCon()->LDAPDN() : QString();
}

void TellIfNotRun(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(QVOutputNotAvailableText(), mtInformation, mbOK);
}

void OpenOrFrontGroup(int aGRKey)
{
  IQVListsHost &host = QVListsHostOrNone();
  // Asking first avoids a second window for the same key. Without an installed host the answer is
  // false, and OpenGroupView then shows the not-available message.
  if (!host.FrontGroupView(aGRKey))
    host.OpenGroupView(aGRKey);
}

void OpenOrFrontFilter(int aFIKey)
{
  IQVListsHost &host = QVListsHostOrNone();
  if (!host.FrontFilterView(aFIKey))
    host.ShowFilterViewByKey(aFIKey);
}

void OpenOrFrontCallList(int aCLKey)
{
  IQVListsHost &host = QVListsHostOrNone();
  if (!host.FrontCallListView(aCLKey))
    host.OpenCallListView(aCLKey);
}

} // namespace QVListWindows
