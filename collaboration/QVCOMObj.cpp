/*
 * Offers the running program to other programs as an object on the session bus, and manages the
 * service files through which the bus can start it. The exported calls check the caller's user
 * before doing any work; some are also refused when the database is set for the other mail system.
 * What passes is handed to the command runners, the e-mail import, the database module or the
 * host's windows. A batch of single e-mails takes three steps: prepare, add each one, finalize.
 * The free functions at the end read the command line and write or remove the service files.
 */
#include "QVCOMObj.h"

#include "ImportGWEmail.h"
#include "QVCollaboration.h"
#include "QVDBAccess.h"
#include "QVDataModule.h"
#include "QVPrompts.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace {

// One flag for the whole process, changed only through SetZEBStartedByAutomation.
bool gStartedByAutomation = false;

// D-Bus wants error names made of dotted parts; by this one a caller can tell a missing feature
// from a refused user.
const char *const kNotAvailableError = "Quorvane.Error.NotAvailable";

} // namespace

// QDBusConnection has no default constructor, so fBus holds a stand-by connection until Register
// assigns the real one; fRegistered keeps Unregister from using it before that.
TZEB::TZEB(QObject *aParent) : QObject(aParent), fBus(QString()) {}

TZEB::~TZEB()
{
  Unregister();
}

bool TZEB::Register(const QDBusConnection &aBus, QString &aError)
{
  // A repeated call first gives up the earlier registration. This must happen while fBus is still
  // the old bus, as Unregister works on fBus.
  Unregister();
  if (!aBus.isConnected()) {
    aError = tr("The session bus is not available: %1").arg(aBus.lastError().message());
    return false;
  }
  fBus = aBus;
  // The object is exported before a name is claimed, because calls can arrive as soon as a name is
  // owned. Only slots marked scriptable become visible on the bus.
  if (!fBus.registerObject(QLatin1String(ObjectPath), this, QDBusConnection::ExportScriptableSlots)) {
    aError = tr("The automation object could not be offered: %1").arg(fBus.lastError().message());
    return false;
  }
  // Set before the names are claimed, so that Unregister also cleans up when the first name was
  // obtained and the second is taken.
  fRegistered = true;
  for (const char *name : {ServiceName, ProgIdServiceName}) {
    if (!fBus.registerService(QLatin1String(name))) {
      // The text is built before Unregister, whose own bus calls could replace the last error.
      aError = tr("The name %1 is taken on the session bus: %2")
                   .arg(QLatin1String(name), fBus.lastError().message());
      Unregister();
      return false;
    }
  }
  return true;
}

void TZEB::Unregister()
{
  if (!fRegistered)
    return;
  fBus.unregisterService(QLatin1String(ServiceName));
  fBus.unregisterService(QLatin1String(ProgIdServiceName));
  fBus.unregisterObject(QLatin1String(ObjectPath));
  fRegistered = false;
}

// One record serves the whole process: it is made at the first call, and the next command
// overwrites the fields of the one before.
TCmdRec &TZEB::CmdRec()
{
  static TCmdRec rec;
  return rec;
}

TOLCmdRec &TZEB::OLCmdRec()
{
  static TOLCmdRec rec;
  return rec;
}

// Calls made inside the process pass at once. For a bus call the sender's user id is compared with
// this process's effective one: running as 1000, a sender of 1000 is served and one of 1001 gets
// AccessDenied. The error reply takes the place of the slot's normal reply, so after false a slot
// just returns and must send nothing more.
bool TZEB::callerAllowed()
{
  if (!calledFromDBus())
    return true;
  // The bus daemon knows each peer's user from its socket credentials; a
  // peer whose user cannot be told is treated as a stranger.
  QDBusConnectionInterface *bus = connection().interface();
  const QDBusReply<uint> uid = bus ? bus->serviceUid(message().service()) : QDBusReply<uint>();
  if (uid.isValid() && uid.value() == static_cast<uint>(::geteuid()))
    return true;
  sendErrorReply(QDBusError::AccessDenied, tr("Quorvane serves only programs of its own user."));
  return false;
}

// True when the database is set for aMode, after the user has been told; aMode is thus the mode
// that refuses the call, not the one it needs. Without a collaboration object the mode counts as
// cmNone, so a call that refuses cmOL goes on.
bool TZEB::refusedIn(TQVCollaborationMode aMode)
{
  const TQVCollaboration *collaboration = TQVCollaboration::Current();
  const TQVCollaborationMode mode = collaboration ? collaboration->Mode() : cmNone;
  if (mode != aMode)
    return false;
  if (aMode == cmOL)
    QVMessageDlg(tr("The Quorvane database is set for OUTLOOK.  You are using GroupWise.  This operation cannot "
                    "continue."),
                 TQVMsgDlgType::mtWarning, {mrOk});
  else
    QVMessageDlg(tr("The Quorvane database is set for GROUPWISE.  You are using Outlook.  This operation cannot "
                    "continue."),
                 TQVMsgDlgType::mtWarning, {mrOk});
  return true;
}

void TZEB::c_ProcessGWCmd(int Cmd, int Cmd2, const QString &GWMsgID, const QString &GWClass)
{
  if (!callerAllowed())
    return;
  // The mode check lies inside the try as well, since its message window could raise too. Qt does
  // not support exceptions leaving a slot that its event loop called.
  try {
    if (refusedIn(cmOL))
      return;
    TCmdRec &rec = CmdRec();
    rec.Cmd = Cmd;
    rec.Cmd2 = Cmd2;
    rec.MsgId = GWMsgID;
    rec.MsgClass = GWClass;
    TGWCommand::Run(rec);
  } catch (...) {
    // A command from outside never fails its caller.
  }
}

QString TZEB::c_AddIncomingEmail(const QString &GWMsgIDLst, const QString &aOwnerEmailAddress)
{
  // The order matters: a caller of another user gets only the error reply, and no mode warning
  // appears on the screen.
  if (!callerAllowed() || refusedIn(cmOL))
    return QString();
  ImportGWEmailAutoContacts(GWMsgIDLst, aOwnerEmailAddress);
  // The answer is empty on every path, so the caller cannot tell from it what was imported.
  return QString();
}

void TZEB::c_CloseQuorvane()
{
  // Nothing is closed here. The check is made for its reply alone: a caller of another user gets
  // the access error, others a plain success.
  callerAllowed();
}

void TZEB::IsRunning()
{
  if (!callerAllowed())
    return;
  // Waiting events are handled before the reply goes out, so other slots may run inside this call.
  QCoreApplication::processEvents();
}

QString TZEB::c_AddIncomingEmailManual(const QString &GWMsgIDLst, const QString &aOwnerEmailAddress)
{
  if (!callerAllowed() || refusedIn(cmOL))
    return QString();
  ImportGWEmailManualContacts(GWMsgIDLst, aOwnerEmailAddress);
  return QString();
}

void TZEB::c_AddSingleEmail(int aIncoming, const QString &aNameList, const QString &aEmailList,
                            const QString &aSubject, const QString &aBody, const QString &aEntryID,
                            const QString &aSendDate, const QString &aAttachmentNameList)
{
  // The add-in's batches are taken in GroupWise mode too: its e-mails come
  // as text and need no mail-system session of that mode.
  if (!callerAllowed())
    return;
  TOLEMail email;
  email.OLIncoming = aIncoming != 0;
  email.OLNameList = aNameList;
  email.OLEMailList = aEmailList;
  email.OLSubject = aSubject;
  email.OLBody = aBody;
  email.OLEntryID = aEntryID;
  email.OLSendDate = aSendDate;
  email.OLAttachmentNameList = aAttachmentNameList;
  // An e-mail that cannot be filed is listed when the batch ends; the call
  // itself succeeds so that the caller goes on with the rest.
  AddOLEmail(email);
}

// Starts a batch and must come before its c_AddSingleEmail calls; c_FinalizeSingleEmail ends it.
// The target picks the option and the option's value the mode: 0 files automatically, 1 manually.
// With aForContacts 1 and OLAddContacts 1 the mode is eiOLManualContacts; with aForContacts 0 and
// OLAddOpportunities 0 it is eiOLAutoOpps.
void TZEB::c_PrepareForSingleEmail(int aForContacts, int aEmailCount)
{
  if (!callerAllowed())
    return;
  const TQVCollaboration *collaboration = TQVCollaboration::Current();
  const TQVCollaborationMode collaborationMode = collaboration ? collaboration->Mode() : cmNone;
  // A GroupWise database files the add-in's batch by the add-in's options.
  ReadEmailImportOptions(collaborationMode == cmGW ? cmOL : collaborationMode);
  const TQVEmailImportOptions &o = EmailImportOptions();
  const int value = aForContacts > 0 ? o.OLAddContacts : o.OLAddOpportunities;
  // With another option value no batch is prepared, and the caller is not told.
  if (value != 0 && value != 1)
    return;
  const TEIMode mode = aForContacts > 0 ? (value == 0 ? eiOLAutoContacts : eiOLManualContacts)
                                        : (value == 0 ? eiOLAutoOpps : eiOLManualOppsContacts);
  PrepareOLEmailImport(mode, aEmailCount);
}

void TZEB::c_FinalizeSingleEmail()
{
  if (!callerAllowed())
    return;
  FinalizeOLEmailImport();
}

void TZEB::c_OPAddEmail(const QString &aGWMsgIDList, const QString &aOwnerEmailAddr)
{
  if (!callerAllowed() || refusedIn(cmOL))
    return;
  ImportGWEmailManualOpps(aGWMsgIDList, aOwnerEmailAddr);
}

void TZEB::c_ProcessOLCmd(int aCmd, int aCmd2, const QString &aEntryID, const QString &aNAControl,
                          const QString &aQVDB, int aOppKey, QString &aEntryIDOut, QString &aNAControlOut,
                          QString &aQVDBOut)
{
  // The outputs are set before the first check, so they hold the caller's own values on every way
  // out.
  aEntryIDOut = aEntryID;
  aNAControlOut = aNAControl;
  aQVDBOut = aQVDB;
  if (!callerAllowed())
    return;
  try {
    TOLCmdRec &rec = OLCmdRec();
    rec.Cmd = aCmd;
    rec.Cmd2 = aCmd2;
    rec.EntryID = aEntryID;
    rec.NAControl = aNAControl;
    rec.QVDB = aQVDB;
    // Keys start at 1 here: 7 stays 7, while 0 and -5 both become -1.
    rec.OppKey = aOppKey > 0 ? aOppKey : -1;
    TOLCommand::Run(rec);
  } catch (...) {
    // A command from outside never fails its caller.
  }
}

void TZEB::c_GetCurrentDBConStrEx(const QString &aProviderType, const QString &aServer, const QString &aUserName,
                                  const QString &aPassword, const QString &aDBName, QString &aProviderTypeOut,
                                  QString &aServerOut, QString &aUserNameOut, QString &aPasswordOut,
                                  QString &aDBNameOut)
{
  // The caller's values are the answer until an open connection is found; then all five are
  // replaced together, so the two sets are not mixed.
  aProviderTypeOut = aProviderType;
  aServerOut = aServer;
  aUserNameOut = aUserName;
  aPasswordOut = aPassword;
  aDBNameOut = aDBName;
  if (!callerAllowed())
    return;
  TQVDatamod *datamod = QVDatamod();
  TQVADOConnection *con = datamod ? datamod->DBConnection() : nullptr;
  if (!con || !con->Connected())
    return;
  aProviderTypeOut = TQVDatamod::ProviderTypeToString(con->ProviderType());
  aServerOut = con->Server();
  aUserNameOut = con->UserName();
  aPasswordOut = con->Password();
  aDBNameOut = con->DatabaseName();
}

void TZEB::c_AddUpdateAddressBook()
{
  if (!callerAllowed())
    return;
  // The contact-folder sync is a window of the program's; without it the
  // user hears what the sync entry of the main window says (the same
  // translation).
  if (IQVCollaborationHost *host = QVCollaborationHost())
    host->ShowOutlookContactSync();
  else
    QVMessageDlg(QCoreApplication::translate("QVSyncServices", "%1 is not available in this version of Quorvane.")
                     .arg(QCoreApplication::translate("QVSyncServices", "The Outlook contact synchronization")),
                 TQVMsgDlgType::mtInformation, {mrOk});
}

void TZEB::c_SelectGroup(const QString &aPrompt, int aGroupKey, const QString &aGroupName, int &aGroupKeyOut,
                         QString &aGroupNameOut)
{
  aGroupKeyOut = aGroupKey;
  aGroupNameOut = aGroupName;
  if (!callerAllowed())
    return;
  IQVCollaborationHost *host = QVCollaborationHost();
  if (!host) {
    // An error reply makes sense only while a bus call is being answered; a caller inside the
    // process just finds its key and name unchanged.
    if (calledFromDBus())
      sendErrorReply(QLatin1String(kNotAvailableError), TQVCollaboration::NotAvailableText());
    return;
  }
  // The picker works on copies, so whatever it does to them before answering false does not reach
  // the caller.
  int key = aGroupKey;
  QString name = aGroupName;
  if (host->PickGroupWithName(aPrompt, key, name)) {
    aGroupKeyOut = key;
    aGroupNameOut = name;
  }
}

// --- Switches and service files ------------------------------------------------------

TZEBSwitch ZEBSwitchFromArguments(const QStringList &aArguments)
{
  // A register switch is answered as soon as it is met, but automation is only remembered, so a
  // later register switch wins: "/AUTOMATION /REGSERVER" gives RegServer.
  TZEBSwitch result = TZEBSwitch::None;
  for (int i = 1; i < aArguments.size(); ++i) {
    QString arg = aArguments.at(i);
    if (!arg.startsWith(QLatin1Char('/')) && !arg.startsWith(QLatin1Char('-')))
      continue;
    // Strips each leading slash or dash, so "/RegServer" and "--regserver" mean the same. A path
    // such as "/home/x" becomes "HOME/X" and matches nothing.
    while (arg.startsWith(QLatin1Char('/')) || arg.startsWith(QLatin1Char('-')))
      arg.remove(0, 1);
    arg = arg.toUpper();
    if (arg == QLatin1String("REGSERVER"))
      return TZEBSwitch::RegServer;
    if (arg == QLatin1String("UNREGSERVER"))
      return TZEBSwitch::UnregServer;
    if (arg == QLatin1String("REGSERVERPERUSER"))
      return TZEBSwitch::RegServerPerUser;
    if (arg == QLatin1String("UNREGSERVERPERUSER"))
      return TZEBSwitch::UnregServerPerUser;
    if (arg == QLatin1String("AUTOMATION") || arg == QLatin1String("EMBEDDING"))
      result = TZEBSwitch::Automation;
  }
  return result;
}

QString ZEBServiceDir(bool aPerUser)
{
  if (aPerUser)
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dbus-1/services");
  // The folder shared by all users, where writing usually needs administrator rights.
  return QStringLiteral("/usr/share/dbus-1/services");
}

namespace {

QString serviceFilePath(const QString &aDir, const char *aName)
{
  return QDir(aDir).filePath(QLatin1String(aName) + QStringLiteral(".service"));
}

// The bus splits Exec= on blanks and takes quotes and backslashes as
// escapes, so the path is quoted with those escaped.
QString quotedExec(const QString &aProgram)
{
  QString p = aProgram;
  // Backslashes go first; otherwise the ones added before quotes would be doubled. From a"b comes
  // a\"b, while the other order would give a\\"b.
  p.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  p.replace(QLatin1Char('"'), QStringLiteral("\\\""));
  return QLatin1Char('"') + p + QLatin1Char('"');
}

} // namespace

bool ZEBWriteServiceFiles(const QString &aDir, const QString &aProgram, QString &aError)
{
  if (!QDir().mkpath(aDir)) {
    aError = QCoreApplication::translate("TZEB", "The folder %1 could not be made.").arg(aDir);
    return false;
  }
  // One file for each bus name, both starting the same program. If the second fails, the first
  // stays in place.
  for (const char *name : {TZEB::ServiceName, TZEB::ProgIdServiceName}) {
    QSaveFile file(serviceFilePath(aDir, name));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
      aError = QCoreApplication::translate("TZEB", "%1 could not be written: %2")
                   .arg(file.fileName(), file.errorString());
      return false;
    }
    // The switch written here is the one ZEBSwitchFromArguments reads as Automation at the start.
    // Both values go into one arg call, so a "%1" inside the program's path is not taken for a
    // placeholder.
    const QString text = QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2 /AUTOMATION\n")
                             .arg(QLatin1String(name), quotedExec(aProgram));
    file.write(text.toUtf8());
    // QSaveFile writes to a temporary file and puts it in place only here. A failed write shows up
    // as a failed commit and leaves an existing file as it was.
    if (!file.commit()) {
      aError = QCoreApplication::translate("TZEB", "%1 could not be written: %2")
                   .arg(file.fileName(), file.errorString());
      return false;
    }
  }
  return true;
}

bool ZEBRemoveServiceFiles(const QString &aDir, QString &aError)
{
  for (const char *name : {TZEB::ServiceName, TZEB::ProgIdServiceName}) {
    QFile file(serviceFilePath(aDir, name));
    // A file that is not there counts as removed, so unregistering twice succeeds.
    if (file.exists() && !file.remove()) {
      aError = QCoreApplication::translate("TZEB", "%1 could not be removed: %2")
                   .arg(file.fileName(), file.errorString());
      return false;
    }
  }
  return true;
}

// Answers an exit code: 0 when done, 1 when it failed with the reason on stderr, and -1 when the
// switch is not a register switch and nothing was touched.
int ZEBRunRegisterSwitch(TZEBSwitch aSwitch, const QString &aProgram)
{
  const bool perUser = aSwitch == TZEBSwitch::RegServerPerUser || aSwitch == TZEBSwitch::UnregServerPerUser;
  const QString dir = ZEBServiceDir(perUser);
  QString error;
  bool ok = false;
  switch (aSwitch) {
  case TZEBSwitch::RegServer:
  case TZEBSwitch::RegServerPerUser:
    ok = ZEBWriteServiceFiles(dir, aProgram, error);
    break;
  case TZEBSwitch::UnregServer:
  case TZEBSwitch::UnregServerPerUser:
    ok = ZEBRemoveServiceFiles(dir, error);
    break;
  default:
    return -1;
  }
  if (!ok) {
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

bool ZEBStartedByAutomation()
{
  return gStartedByAutomation;
}

void SetZEBStartedByAutomation(bool aValue)
{
  gStartedByAutomation = aValue;
}
