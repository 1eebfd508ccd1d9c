/*
 * Gives callers one object to ask for contact dialogs, dialling and pickers, with defaults that
 * open nothing and answer false or not available. Instance hands out the object set by
 * SetInstance, or a built-in one when none is set. Adding a contact to a group or call list is the
 * exception: these defaults do the work through the data module.
 */
#include "QVContactServices.h"

#include "QVDataModule.h"
#include "QVUtils.h"

namespace {
// Returns a reference to the pointer so that SetInstance can assign through it; the pointer starts
// as null on first use.
TQVContactServices *&installed()
{
  static TQVContactServices *services = nullptr;
  return services;
}
} // namespace

TQVContactServices::~TQVContactServices() = default;

TQVContactServices &TQVContactServices::Instance()
{
  static TQVContactServices builtIn;
  // Looked up on each call, so setting null brings the built-in object back.
  return installed() ? *installed() : builtIn;
}

void TQVContactServices::SetInstance(TQVContactServices *aServices)
{
  // Only the pointer is stored and the previous object is not deleted, so the caller must keep the
  // object alive while it is installed.
  installed() = aServices;
}

QString TQVContactServices::NotAvailableText(const QString &aWhat)
{
  QString what = aWhat;
  // Lets a menu caption be passed as it is: "&Dial" is shown as "Dial".
  what.remove(QLatin1Char('&'));
  return tr("\"%1\" is not available in this version of Quorvane.").arg(what);
}

bool TQVContactServices::QuickAddContact(TQVContactType) { return false; }
bool TQVContactServices::ShowGroupSelection(int) { return false; }
bool TQVContactServices::ShowAddNewPhone(int) { return false; }
bool TQVContactServices::DisplayAddNewEmail(int) { return false; }
TQVPickResult TQVContactServices::SelectContactPhoneWithDesc(int, QString &) { return qprNotAvailable; }
bool TQVContactServices::ShowPlaceReceiveCall(int, TPlaceReceiveCallType, const QString &) { return false; }
bool TQVContactServices::DialContact(int, const QString &, const QString &, const QString &) { return false; }
bool TQVContactServices::DialContactChoosingPhone(int) { return false; }
bool TQVContactServices::DialOpp(int, int, const QString &) { return false; }
TQVPickResult TQVContactServices::SelectContactPhone(int, QString &, bool) { return qprNotAvailable; }
TQVPickResult TQVContactServices::SelectMemberPhone(int, QString &, int &, QString &) { return qprNotAvailable; }
bool TQVContactServices::ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType, int, int, int, const QString &,
                                                    const QString &, const QString &)
{
  return false;
}
TQVPickResult TQVContactServices::ShowPlaceReceiveCallForCallList(int, const QString &, const QString &, int &aHIKey,
                                                                  QString &, const QString &)
{
  // Set even though no call was made, so the caller does not go on with an old key.
  aHIKey = -1;
  return qprNotAvailable;
}
bool TQVContactServices::ShowContactSummary(int) { return false; }
bool TQVContactServices::ShowContactMerge(const QStringList &, TQVDBDataFiller *) { return false; }
bool TQVContactServices::AddContactToGroup(int aNAKey, int aGRKey)
{
  // Without a data module or data filler the answer is false, the same as for an add that failed.
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->DataFiller())
    return false;
  return TQVUtils::AddContactToGroup(datamod->DBConnection(), datamod->DataFiller(), aNAKey, aGRKey);
}

bool TQVContactServices::AddContactToCallListNoSecurity(int aNAKey, int aCLKey)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->DataFiller())
    return false;
  return TQVUtils::AddContactToCallListNoSecurity(datamod->DataFiller(), aNAKey, aCLKey);
}
TQVPickResult TQVContactServices::ShowQuickFilterSaveAsGroup(int &) { return qprNotAvailable; }
TQVPickResult TQVContactServices::ShowQuickFilterSaveAsFilter(const QStringList &, QString &, bool &)
{
  return qprNotAvailable;
}
TQVPickResult TQVContactServices::PickOppTemplates(QList<int> &) { return qprNotAvailable; }
bool TQVContactServices::ImportOpportunityData(int) { return false; }
bool TQVContactServices::CreateOppImportTemplate() { return false; }
