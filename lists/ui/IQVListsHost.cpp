/*
 * Holds the one pointer through which the contact lists reach the windows of the program around
 * them, with a fallback for when none is set. QVSetListsHost writes the pointer and QVListsHost
 * returns it as it is, null included, while QVListsHostOrNone turns null into a shared fallback
 * object, so its callers need no check. The fallback opens nothing: its openers without a return
 * value show a message themselves, and its other window calls report the refusal in their result.
 * Group and call-list membership differs, as it goes on to the open database.
 */
#include "IQVListsHost.h"

#include "CustomMsg.h"
#include "ListWindowHooks.h"
#include "QVDataModule.h"
#include "QVUtils.h"

#include <QCoreApplication>

IQVListsHost::~IQVListsHost() = default;

namespace {

// Returns a reference to the pointer itself, so QVSetListsHost can assign through it. Being local
// to the function, the static is ready at the first call, even one made while other statics are
// still being set up.
IQVListsHost *&installed()
{
  static IQVListsHost *host = nullptr;
  return host;
}

void tellNotAvailable()
{
  CustomMessageDlg(QVListWindows::NotAvailableText(), mtInformation, mbOK);
}

} // namespace

void TQVListsHostNotAvailable::OpenGroupView(int)
{
  tellNotAvailable();
}

// False means that no window was raised, so an open-or-front caller goes on to OpenGroupView, and
// the message appears once, from there.
bool TQVListsHostNotAvailable::FrontGroupView(int)
{
  return false;
}

void TQVListsHostNotAvailable::ShowFilterViewByKey(int)
{
  tellNotAvailable();
}

bool TQVListsHostNotAvailable::FrontFilterView(int)
{
  return false;
}

void TQVListsHostNotAvailable::OpenCallListView(int)
{
  tellNotAvailable();
}

bool TQVListsHostNotAvailable::FrontCallListView(int)
{
  return false;
}

void TQVListsHostNotAvailable::ShowFilterViewForNewFilter(const QString &, const QString &, const QString &, TQVFilterOutput, TQVFilterType)
{
  tellNotAvailable();
}

void TQVListsHostNotAvailable::ShowFilterViewForFilter(int, const QString &, const QString &, TQVFilterOutput, TQVFilterType, const QString &)
{
  tellNotAvailable();
}

TQVOppGridView *TQVListsHostNotAvailable::CreateOppGridView(QWidget *)
{
  return nullptr;
}

bool TQVListsHostNotAvailable::QuickAddContact(TQVContactType)
{
  return false;
}

bool TQVListsHostNotAvailable::ShowGroupSelection(int)
{
  return false;
}

bool TQVListsHostNotAvailable::ShowAddNewPhone(int)
{
  return false;
}

bool TQVListsHostNotAvailable::DisplayAddNewEmail(int)
{
  return false;
}

TQVPickResult TQVListsHostNotAvailable::SelectContactPhoneWithDesc(int, QString &)
{
  return qprNotAvailable;
}

bool TQVListsHostNotAvailable::ShowPlaceReceiveCall(int, TPlaceReceiveCallType, const QString &)
{
  return false;
}

bool TQVListsHostNotAvailable::DialContact(int, const QString &, const QString &, const QString &)
{
  return false;
}

bool TQVListsHostNotAvailable::DialContactChoosingPhone(int)
{
  return false;
}

bool TQVListsHostNotAvailable::DialOpp(int, int, const QString &)
{
  return false;
}

TQVPickResult TQVListsHostNotAvailable::SelectContactPhone(int, QString &, bool)
{
  return qprNotAvailable;
}

TQVPickResult TQVListsHostNotAvailable::SelectMemberPhone(int, QString &, int &, QString &)
{
  return qprNotAvailable;
}

bool TQVListsHostNotAvailable::ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType, int, int, int, const QString &, const QString &, const QString &)
{
  return false;
}

TQVPickResult TQVListsHostNotAvailable::ShowPlaceReceiveCallForCallList(int, const QString &, const QString &, int &aHIKey, QString &, const QString &)
{
  // Set even though nothing ran, because callers rely on -1 for "no history saved". The subject is
  // left as the caller passed it.
  aHIKey = -1;
  return qprNotAvailable;
}

bool TQVListsHostNotAvailable::ShowContactSummary(int)
{
  return false;
}

bool TQVListsHostNotAvailable::ShowContactMerge(const QStringList &, TQVDBDataFiller *, const QString &)
{
  return false;
}

bool TQVListsHostNotAvailable::AddContactToGroup(int aNAKey, int aGRKey)
{
  return QVListsAddContactToGroup(aNAKey, aGRKey);
}

bool TQVListsHostNotAvailable::AddContactToCallListNoSecurity(int aNAKey, int aCLKey)
{
  return QVListsAddContactToCallListNoSecurity(aNAKey, aCLKey);
}

TQVPickResult TQVListsHostNotAvailable::ShowQuickFilterSaveAsGroup(int &)
{
  return qprNotAvailable;
}

TQVPickResult TQVListsHostNotAvailable::ShowQuickFilterSaveAsFilter(const QStringList &, QString &, bool &)
{
  return qprNotAvailable;
}

TQVPickResult TQVListsHostNotAvailable::PickOppTemplates(QList<int> &)
{
  return qprNotAvailable;
}

bool TQVListsHostNotAvailable::ImportOpportunityData(int)
{
  return false;
}

bool TQVListsHostNotAvailable::CreateOppImportTemplate()
{
  return false;
}

IQVListsHost *QVListsHost()
{
  return installed();
}

void QVSetListsHost(IQVListsHost *aHost)
{
  // Only the pointer is stored, so the host must live as long as it is installed. Passing nullptr
  // brings QVListsHostOrNone back to the fallback.
  installed() = aHost;
}

IQVListsHost &QVListsHostOrNone()
{
  // Built at the first call and kept until the program ends, so the reference stays valid. The
  // choice below is made afresh on each call, so a host installed later is found by the next call
  // but not through a reference kept from before.
  static TQVListsHostNotAvailable none;
  return installed() ? *installed() : none;
}

bool QVListsAddContactToGroup(int aNAKey, int aGRKey)
{
  TQVDatamod *datamod = QVDatamod();
  // False here looks the same to the caller as a refusal from the data layer.
  if (!datamod || !datamod->DataFiller())
    return false;
  return TQVUtils::AddContactToGroup(datamod->DBConnection(), datamod->DataFiller(), aNAKey, aGRKey);
}

bool QVListsAddContactToCallListNoSecurity(int aNAKey, int aCLKey)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->DataFiller())
    return false;
  return TQVUtils::AddContactToCallListNoSecurity(datamod->DataFiller(), aNAKey, aCLKey);
}

QString ContactNotAvailableText(const QString &aWhat)
{
  QString what = aWhat;
  // Works on a copy because the argument is const. A caption such as "Add &Phone" becomes "Add
  // Phone" in the message.
  what.remove(QLatin1Char('&'));
  return QCoreApplication::translate("TQVContactServices", "\"%1\" is not available in this version of Quorvane.")
      .arg(what);
}
