#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Directory kinds of a connection.
enum TLDAPType { ltNDS = 0, ltADS = 1 };

// Codes of the database-wide directory options.
enum : int {
  QVOptLDAPServer = 11001,
  QVOptLDAPPort = 11002,
  QVOptLDAPServerType = 11003,
  QVOptLDAPUsername = 11004,
  QVOptLDAPPassword = 11005,
  QVOptLDAPBaseSearchContext = 11006,
};

// What the binding needs of the directory client: its settings, a bind, a
// base-object read of one entry, and the groups of a user.
class TQVDirectoryClient
{
public:
  virtual ~TQVDirectoryClient();

  // Reloads the stored directory settings (changes saved meanwhile apply).
  virtual void LoadSettings() = 0;
  virtual QString ServerName() const = 0;
  virtual int Port() const = 0;
  // Points the client at a server and port for the following binds.
  virtual void SetServer(const QString &aServer, int aPort) = 0;
  // "Active Directory Services" or "Novell Directory Services".
  virtual QString LDAPType() const = 0;
  virtual QString LDAPBase() const = 0;
  // Closes a connection that is still open.
  virtual void Unbind() = 0;
  // Connects and binds as aDN; the directory's result code (0 success)
  // and its description.
  virtual int Bind(const QString &aDN, const QString &aPassword, QString &aDescription) = 0;
  // The DN list lines (DN, a tab, further columns) of a base-object search
  // of aDN for "objectClass=*" on the bound connection.
  virtual QStringList ReadEntry(const QString &aDN) = 0;
  // The user's groups: one line per group, the group's DN before the first
  // tab.
  virtual QString PersonsGroupsList(const QString &aUserDN) = 0;
};

// The database's directory options (11001 to 11006), read and saved
// through the option manager of the open database.
class TQVDirectoryOptions
{
public:
  virtual ~TQVDirectoryOptions();
  // The stored value, or the option's built-in default.
  virtual QString OptionValue(int aCode) = 0;
  // Sets and saves the option at once; false when the save failed.
  virtual bool SaveOptionValue(int aCode, const QString &aValue) = 0;
};

// The settings of a database entry that the binding remembers.
class TQVDirectorySettings
{
public:
  virtual ~TQVDirectorySettings();
  // "LDAP Distinguished Name" of the entry; empty when none.
  virtual QString RememberedDN(const QString &aRegDBName) = 0;
  virtual void RememberDN(const QString &aRegDBName, const QString &aDN) = 0;
  // The login name of the person running the program.
  virtual QString WindowsUserName() = 0;
};

// What the binding passes to the login windows.
struct TQVDirectoryLoginRequest
{
  QString Host;
  int Port = 0;
  QString SearchDN;
  QString SearchPwd;
  QString SearchBaseContext;
};

// The windows of the binding, supplied by the window library.
class TQVLDAPLoginUI
{
public:
  virtual ~TQVLDAPLoginUI();
  // The modal "Get Directory Information" dialog; true when closed with OK
  // (the directory settings are then saved).
  virtual bool GetDirectoryInformation() = 0;
  // "Directory Service Login" (aWizard false, aDN prefilled) or "Directory
  // Service Login Wizard" (aWizard true, aDN the user's login name). On OK
  // the chosen DN and password come back and the program-wide login DN and
  // password are set; false when cancelled.
  virtual bool DirectoryLogin(bool aWizard, const TQVDirectoryLoginRequest &aRequest, QString &aDN,
                              QString &aPassword) = 0;
};

// True when two DNs name the same entry: parsed with the directory
// library, attribute types and values compared without case, escapes and
// spacing normalised. False when either is no valid DN.
bool QVSameDN(const QString &aDN1, const QString &aDN2);

// The form in which a DN is compared for its rights key: what the directory
// itself treats as one spelling (attribute types without case, blanks around
// separators, escapes) made one, and the values kept exactly, so that names
// differing in case or accents never share rights. A text that is no DN is
// kept as it stands.
QString QVRightsKeyDN(const QString &aDN);

// Proves the current user's identity in the directory when a secured
// database is opened.
class TQVLDAPCon
{
public:
  // On the system's directory client with the stored directory settings.
  // Without aSettings the binding keeps the remembered DN in the settings
  // of the database entry.
  TQVLDAPCon(TQVDirectorySettings *aSettings, TQVDirectoryOptions *aOptions, TQVLDAPLoginUI *aUI);
  TQVLDAPCon(std::unique_ptr<TQVDirectoryClient> aClient, TQVDirectorySettings *aSettings,
             TQVDirectoryOptions *aOptions, TQVLDAPLoginUI *aUI);
  ~TQVLDAPCon();
  TQVLDAPCon(const TQVLDAPCon &) = delete;
  TQVLDAPCon &operator=(const TQVLDAPCon &) = delete;

  // Logs the user in and checks the login; also kept in Connected().
  bool Bind(const QString &aDBName);

  void evLDAPSConnected(int aStatusCode, const QString &aDescription);
  void evLDAPSResult(int aResultCode, const QString &aDescription);

  // The groups of the bound user, one line per group; empty until a Bind
  // succeeded.
  QString PersonsGroupsList();

  TQVDirectoryClient *Client() const { return fLDAPS.get(); }
  void SetOptions(TQVDirectoryOptions *aOptions) { fOptions = aOptions; }
  void SetUI(TQVLDAPLoginUI *aUI) { fUI = aUI; }

  const QString &RegDBName() const { return fRegDBName; }
  void SetRegDBName(const QString &aValue) { fRegDBName = aValue; }
  TLDAPType LDAPType() const { return fLDAPType; }
  void SetLDAPType(TLDAPType aValue) { fLDAPType = aValue; }
  const QString &LDAPHost() const { return fLDAPHost; }
  void SetLDAPHost(const QString &aValue) { fLDAPHost = aValue; }
  int LDAPPort() const { return fLDAPPort; }
  void SetLDAPPort(int aValue) { fLDAPPort = aValue; }
  const QString &LDAPSearchDN() const { return fSearchDN; }
  void SetLDAPSearchDN(const QString &aValue) { fSearchDN = aValue; }
  const QString &LDAPSearchPwd() const { return fSearchPwd; }
  void SetLDAPSearchPwd(const QString &aValue) { fSearchPwd = aValue; }
  const QString &LDAPSearchBaseContext() const { return fSearchBaseContext; }
  void SetLDAPSearchBaseContext(const QString &aValue) { fSearchBaseContext = aValue; }
  const QString &LDAPDN() const { return fDN; }
  void SetLDAPDN(const QString &aValue) { fDN = aValue; }
  const QString &LDAPDNPwd() const { return fDNPwd; }
  void SetLDAPDNPwd(const QString &aValue) { fDNPwd = aValue; }
  bool Connected() const { return fConnected; }
  // In the administrator program a login records the directory server
  // and its kind in the database's options; elsewhere a login only reads
  // them, and a database without a stored server cannot be logged in to.
  bool Administrator() const { return fAdministrator; }
  void SetAdministrator(bool aValue) { fAdministrator = aValue; }
  // The result code of the last directory answer.
  int ResultCode() const { return fResultCode; }

private:
  bool login();
  bool checkLogin(const QString &aPassword);
  // False when the database names no directory server.
  bool useDatabaseServer();
  void writeOptions();

  std::unique_ptr<TQVDirectoryClient> fLDAPS;
  std::unique_ptr<TQVDirectorySettings> fOwnedSettings;
  TQVDirectorySettings *fQVReg;
  TQVDirectoryOptions *fOptions;
  TQVLDAPLoginUI *fUI;
  bool fConnectedOK = false;
  QString fRefDBName;
  int fResultCode = 0;
  bool fLDAPSResultReceived = false;
  TLDAPType fLDAPType = ltNDS;
  QString fLDAPHost;
  int fLDAPPort = 0;
  QString fSearchDN;
  QString fSearchPwd;
  QString fSearchBaseContext;
  QString fDN;
  QString fDNPwd;
  QString fRegDBName;
  bool fConnected = false;
  bool fAdministrator = false;
};
