#pragma once

#include "QVCollaboration.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

// The automation interface the running program offers other programs of
// the same user on the session bus: the mail-system add-ins file e-mail,
// open contacts for their items, ask whether the program runs and borrow
// the open database's connection data.
//
// Every call arrives on the main thread between window messages. Commands
// go through the queued command records, so the caller gets its answer
// before any window opens. Calls from another user's processes are
// refused: the interface hands out the database password.
class TZEB : public QObject, protected QDBusContext
{
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "Quorvane.IZEB")

public:
  static constexpr const char *ServiceName = "Quorvane.ZEB";
  static constexpr const char *ProgIdServiceName = "qv.ZEB";
  static constexpr const char *ObjectPath = "/ZEB";
  static constexpr const char *InterfaceName = "Quorvane.IZEB";

  explicit TZEB(QObject *aParent = nullptr);
  ~TZEB() override;

  // Offers the object and takes both service names on the bus; false with
  // the reason when the bus is not there or a name is taken.
  bool Register(const QDBusConnection &aBus, QString &aError);
  void Unregister();

  // The two global command records the calls copy into.
  static TCmdRec &CmdRec();
  static TOLCmdRec &OLCmdRec();

public Q_SLOTS:
  Q_SCRIPTABLE void c_ProcessGWCmd(int Cmd, int Cmd2, const QString &GWMsgID, const QString &GWClass);
  Q_SCRIPTABLE QString c_AddIncomingEmail(const QString &GWMsgIDLst, const QString &aOwnerEmailAddress);
  Q_SCRIPTABLE void c_CloseQuorvane();
  Q_SCRIPTABLE void IsRunning();
  Q_SCRIPTABLE QString c_AddIncomingEmailManual(const QString &GWMsgIDLst, const QString &aOwnerEmailAddress);
  Q_SCRIPTABLE void c_AddSingleEmail(int aIncoming, const QString &aNameList, const QString &aEmailList,
                                     const QString &aSubject, const QString &aBody, const QString &aEntryID,
                                     const QString &aSendDate, const QString &aAttachmentNameList);
  Q_SCRIPTABLE void c_PrepareForSingleEmail(int aForContacts, int aEmailCount);
  Q_SCRIPTABLE void c_FinalizeSingleEmail();
  Q_SCRIPTABLE void c_OPAddEmail(const QString &aGWMsgIDList, const QString &aOwnerEmailAddr);
  // The by-reference values come back as the reply's values, in order.
  Q_SCRIPTABLE void c_ProcessOLCmd(int aCmd, int aCmd2, const QString &aEntryID, const QString &aNAControl,
                                   const QString &aQVDB, int aOppKey, QString &aEntryIDOut, QString &aNAControlOut,
                                   QString &aQVDBOut);
  Q_SCRIPTABLE void c_GetCurrentDBConStrEx(const QString &aProviderType, const QString &aServer,
                                           const QString &aUserName, const QString &aPassword,
                                           const QString &aDBName, QString &aProviderTypeOut, QString &aServerOut,
                                           QString &aUserNameOut, QString &aPasswordOut, QString &aDBNameOut);
  Q_SCRIPTABLE void c_AddUpdateAddressBook();
  // The contact-folder sync's group choice: the key (-1 on entry) and name
  // of the chosen group, unchanged when the user cancels.
  Q_SCRIPTABLE void c_SelectGroup(const QString &aPrompt, int aGroupKey, const QString &aGroupName,
                                  int &aGroupKeyOut, QString &aGroupNameOut);

private:
  // False (and the call answered with an error) for a caller of another
  // user; true outside a bus call.
  bool callerAllowed();
  // True when the open database's mode refuses the call; the refusal has
  // then been shown.
  bool refusedIn(TQVCollaborationMode aMode);

  QDBusConnection fBus;
  bool fRegistered = false;
};

// The command-line switches of the automation server. Matching ignores
// case and takes "/" or "-" (also "--") before the name.
enum class TZEBSwitch
{
  None,
  RegServer,
  UnregServer,
  RegServerPerUser,
  UnregServerPerUser,
  Automation // "AUTOMATION" or "EMBEDDING": a start by the bus
};
TZEBSwitch ZEBSwitchFromArguments(const QStringList &aArguments);

// The bus's service files that start the program for the two service
// names: in the users' or the current user's services folder.
QString ZEBServiceDir(bool aPerUser);
bool ZEBWriteServiceFiles(const QString &aDir, const QString &aProgram, QString &aError);
bool ZEBRemoveServiceFiles(const QString &aDir, QString &aError);
// Runs a register switch: writes or removes the files and tells how it
// went on the error stream; the program then ends with the answer (0 on
// success). -1 when the switch is none of the four.
int ZEBRunRegisterSwitch(TZEBSwitch aSwitch, const QString &aProgram);
// True when the program was started by the bus.
bool ZEBStartedByAutomation();
void SetZEBStartedByAutomation(bool aValue);
