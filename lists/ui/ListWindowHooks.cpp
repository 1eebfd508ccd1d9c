#include "ListWindowHooks.h"

#include "QVHookTable.h"

#include "CustomMsg.h"
#include "QVDataModule.h"
#include "QVOutputServices.h"

TQVListWindowHooks &QVListWindowHooks()
{
  static TQVListWindowHooks hooks;
  return hooks;
}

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
  return datamod && datamod->LDAPCon() ? datamod->LDAPCon()->LDAPDN() : QString();
}

void TellIfNotRun(bool aRan)
{
  if (!aRan)
    CustomMessageDlg(TQVOutputServices::NotAvailableText(), mtInformation, mbOK);
}

void Run(const std::function<void()> &aHook)
{
  if (aHook)
    aHook();
  else
    CustomMessageDlg(NotAvailableText(), mtInformation, mbOK);
}

namespace {

void openOrFront(const std::function<bool(int)> &aFront, const std::function<void(int)> &aOpen, int aKey)
{
  if (aFront && aFront(aKey))
    return;
  if (aOpen)
    aOpen(aKey);
  else
    CustomMessageDlg(NotAvailableText(), mtInformation, mbOK);
}

} // namespace

void OpenOrFrontGroup(int aGRKey)
{
  openOrFront(QVListWindowHooks().FrontGroupView, QVListWindowHooks().OpenGroupView, aGRKey);
}

void OpenOrFrontFilter(int aFIKey)
{
  openOrFront(QVListWindowHooks().FrontFilterView, QVListWindowHooks().ShowFilterViewByKey, aFIKey);
}

void OpenOrFrontCallList(int aCLKey)
{
  openOrFront(QVListWindowHooks().FrontCallListView, QVListWindowHooks().OpenCallListView, aCLKey);
}

} // namespace QVListWindows

QStringList QVUnsetHooks(const TQVListWindowHooks &aHooks)
{
  return QVUnsetHookNames(aHooks,
                          QV_HOOK(TQVListWindowHooks, OpenGroupView),
                          QV_HOOK(TQVListWindowHooks, FrontGroupView),
                          QV_HOOK(TQVListWindowHooks, ShowFilterViewByKey),
                          QV_HOOK(TQVListWindowHooks, FrontFilterView),
                          QV_HOOK(TQVListWindowHooks, OpenCallListView),
                          QV_HOOK(TQVListWindowHooks, FrontCallListView),
                          QV_HOOK(TQVListWindowHooks, ShowPhoneAddrFilter),
                          QV_HOOK(TQVListWindowHooks, ShowNewAdvFilter),
                          QV_HOOK(TQVListWindowHooks, ShowFilterViewForNewFilter),
                          QV_HOOK(TQVListWindowHooks, ShowFilterViewForFilter));
}
