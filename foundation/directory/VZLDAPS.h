#pragma once

#include "QVProperty.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

class QTimer;
struct ldap;

// Directory kinds as the settings name them.
inline const QString LDAPTypeADS = QStringLiteral("Active Directory Services");
inline const QString LDAPTypeNDS = QStringLiteral("Novell Directory Services");

// The directory connection settings kept under the "LDAP" key. Passwords
// are held in the clear only in memory; the store encodes them.
struct TLDAPSettings
{
  QString LDAPType;
  QString LDAPServer;
  int LDAPPort = 389;
  QString LDAPUsername;
  QString LDAPPassword;
  QString LDAPBase;
  int LDAPTimeout = 0;
  QString FWHost;
  int FWPort = 0;
  QString FWUsername;
  QString FWPassword;
  bool FWAutoDetect = false;
  int FWType = 0;
  QString SSLCertStore = QStringLiteral("MY");
  QString SSLCertPassword;
  QString SSLCertSubject;
  int SSLCertType = 0;

  bool operator==(const TLDAPSettings &) const = default;
};

// Where the directory settings live. Reading fails (false) when the key or
// a value is missing; the values read before the failure stay in aSettings.
class TLDAPSettingsStore
{
public:
  virtual ~TLDAPSettingsStore() = default;
  virtual bool LoadLDAPSettings(TLDAPSettings &aSettings) = 0;
  virtual bool SaveLDAPSettings(const TLDAPSettings &aSettings, QString &aError) = 0;
  // "LoginUserName": the user name last used to log in to the directory.
  virtual bool ReadLoginUserName(QString &aName) = 0;
  virtual bool WriteLoginUserName(const QString &aName, QString &aError) = 0;
};

// A store that keeps everything in memory; tests and programs without a
// settings file use it.
class TLDAPMemorySettingsStore : public TLDAPSettingsStore
{
public:
  bool LoadLDAPSettings(TLDAPSettings &aSettings) override;
  bool SaveLDAPSettings(const TLDAPSettings &aSettings, QString &aError) override;
  bool ReadLoginUserName(QString &aName) override;
  bool WriteLoginUserName(const QString &aName, QString &aError) override;

  bool HasSettings = false;
  TLDAPSettings Settings;
  bool HasLoginUserName = false;
  QString LoginUserName;
};

// The settings under the product key's "LDAP" key of the settings store;
// passwords in their stored (encoded) form.
class TLDAPRegistrySettingsStore : public TLDAPSettingsStore
{
public:
  bool LoadLDAPSettings(TLDAPSettings &aSettings) override;
  bool SaveLDAPSettings(const TLDAPSettings &aSettings, QString &aError) override;
  bool ReadLoginUserName(QString &aName) override;
  bool WriteLoginUserName(const QString &aName, QString &aError) override;
};

// The store every client uses unless it is handed one: the settings store
// of the current user, unless the program or a test sets another.
TLDAPSettingsStore &LDAPSettingsStore();
void SetLDAPSettingsStore(TLDAPSettingsStore *aStore);

// A server certificate that could not be verified.
struct TLDAPCertificate
{
  QByteArray Encoded; // DER
  QString Subject;
  QString Issuer;
  QString Status;      // why it is not trusted
  QByteArray Fingerprint; // SHA-256 of Encoded
};

// What the directory client must ask or tell the user. The program supplies
// the windows; without one, messages go to the log and untrusted
// certificates are refused.
class TLDAPUserInterface
{
public:
  virtual ~TLDAPUserInterface() = default;
  virtual void ShowMessage(const QString &aText) = 0;
  // Caption "Server Certificate Verification Failure", text
  // TLDAPS::CertificatePromptText; true on Yes.
  virtual bool AcceptServerCertificate(const TLDAPCertificate &aCert) = 0;
};
TLDAPUserInterface *LDAPUserInterface();
void SetLDAPUserInterface(TLDAPUserInterface *aUI);

// The certificates the user accepted in this program run, by fingerprint.
bool LDAPCertificateAccepted(const QByteArray &aFingerprint);
void LDAPAcceptCertificate(const QByteArray &aFingerprint);
void LDAPForgetAcceptedCertificates();

enum TLDAPSSLStartMode { sslNone, sslAutomatic };
enum TLDAPSearchScope { ssBaseObject, ssSingleLevel, ssWholeSubtree };

// One node of the directory tree that LoadTreeList lays out; Parent is the
// index of the parent node in the same vector, -1 for a top-level node.
// Nodes come in tree order (a parent before its children).
struct TLDAPTreeNode
{
  QString ShortName;
  QString FullName;
  QString ObjectClass;
  int ImageIndex = 6;
  int Parent = -1;
};
using TLDAPTreeNodes = std::vector<TLDAPTreeNode>;

// The directory client: binds with the stored settings, runs searches on
// the caller's thread without blocking it (results are polled from the event
// loop and reported through the On... handlers), and collects every result
// as a DN-list line "DN<tab>image<tab>class".
class TLDAPS : public QObject
{
  Q_OBJECT
  QV_PROPERTY(QString, LDAPType, {})
  QV_PROPERTY(QString, LDAPBase, {})
  QV_PROPERTY(bool, LDAPConnectedOK, false)
  QV_PROPERTY(bool, SSLNotAcceptedFirstTime, false)
  // Bind identity and search base, as the component kept them.
  QV_PROPERTY(QString, BindDN, {})
  QV_PROPERTY(QString, Password, {})
  QV_PROPERTY(QString, SearchDN, {})
  QV_PROPERTY(TLDAPSearchScope, SearchScope, ssWholeSubtree)
  QV_PROPERTY(TLDAPSSLStartMode, SSLStartMode, sslNone)
  // Most entries one search returns; the server's own limit may be lower.
  QV_PROPERTY(int, SizeLimit, 1000)
  // Longest wait for a search or a bind when the settings' time-out is 0.
  QV_PROPERTY(int, DefaultTimeLimit, 60)

public:
  explicit TLDAPS(TLDAPSettingsStore *aStore = nullptr, QObject *aParent = nullptr);
  ~TLDAPS() override;

  // Settings of the connection (server, port, time-out, firewall, client
  // certificate) as last loaded or set.
  const TLDAPSettings &Settings() const { return fSettings; }
  void SetSettings(const TLDAPSettings &aSettings);
  QString ServerName() const { return fSettings.LDAPServer; }
  int Port() const { return fSettings.LDAPPort; }
  void SetPort(int aPort);
  // The firewall type and the port that goes with it (SOCKS 1080,
  // tunnel 80, none 0).
  void SetFirewallType(int aType);
  int Timeout() const { return fSettings.LDAPTimeout; }
  void SetTimeout(int aSeconds) { fSettings.LDAPTimeout = aSeconds; }

  bool LoadFromRegistry();
  void SaveToRegistry();
  TLDAPSettingsStore &Store() { return *fStore; }

  // Connects and authenticates with BindDN and Password. Reports through
  // OnConnected (status 0 only when authenticated) and OnResult; returns
  // LDAPConnectedOK.
  bool Bind();
  // Starts a search from SearchDN with SearchScope; results arrive through
  // the event loop. False when no search could be started.
  bool Search(const QString &aFilter);
  void Interrupt();
  void Unbind();
  bool Connected() const { return fLD != nullptr; }
  bool Searching() const { return fSearchMsgId >= 0; }

  // Waits (the event loop running) until the last search completed, then
  // the DN list as lines joined with CR LF.
  QString GetDNList();
  const QStringList &DNList() const { return tslDNList; }
  QStringList &DNList() { return tslDNList; }
  bool SearchComplete() const { return fSearchComplete; }
  // How the last search ended: result code, whether a limit cut it short.
  int LastResultCode() const { return fLastResultCode; }
  QString LastErrorText() const { return fLastErrorText; }
  bool SizeLimitReached() const { return fSizeLimitReached; }
  bool TimeLimitReached() const { return fTimeLimitReached; }
  // The sentence telling the user that a limit cut the last search short;
  // empty when none did.
  QString LimitMessage() const;

  // The attributes of the search result being reported; a multi-valued
  // attribute lists its further values with an empty type.
  QString ResultDN() const { return fResultDN; }
  int AttrCount() const { return int(fAttrs.size()); }
  QString AttrType(int aIndex) const;
  QString AttrValue(int aIndex) const;
  QString GetADSDNObjectClass() const;
  QString GetNDSDNObjectClass() const;

  static bool IsADS(const QString &aBaseDN);
  static int GetADSDNObjectClassGlyph(const QString &aClass);
  static int GetNDSDNObjectClassGlyph(const QString &aClass);
  static int DNParseCount(const QString &aDN);
  static QString GetBaseFromUserDN(const QString &aDN);
  static QString CertificatePromptText(const TLDAPCertificate &aCert);
  // aValue escaped as an assertion value of a search filter (RFC 4515).
  static QString EscapeFilterValue(const QString &aValue);

  void LoadTreeList(TLDAPTreeNodes &aTree);

  // Events. The constructor installs the defaults below; users replace
  // them with their own.
  std::function<void(int aStatusCode, const QString &aDescription)> OnConnected;
  std::function<void(const QString &aConnectionEvent, int aStatusCode, const QString &aDescription)>
      OnConnectionStatus;
  std::function<void(int aStatusCode, const QString &aDescription)> OnDisconnected;
  std::function<void(int aErrorCode, const QString &aDescription)> OnError;
  std::function<void(int aMessageId, const QString &aDN, int aResultCode, const QString &aDescription)> OnResult;
  std::function<void(int aMessageId, const QString &aDN)> OnSearchResult;
  std::function<void(int aMessageId, const QString &aDN, int aResultCode, const QString &aDescription)>
      OnSearchComplete;
  std::function<void(int aMessageId, const QString &aLdapUrl)> OnSearchResultReference;
  std::function<void(const TLDAPCertificate &aCert, bool &aAccept)> OnSSLServerAuthentication;
  std::function<void(const QString &aMessage)> OnSSLStatus;

  // The default handlers, for users that add to them.
  void DefaultConnected(int aStatusCode, const QString &aDescription);
  void DefaultResult(int aMessageId, const QString &aDN, int aResultCode, const QString &aDescription);
  void DefaultSearchResult(int aMessageId, const QString &aDN);
  void DefaultSearchComplete(int aMessageId, const QString &aDN, int aResultCode, const QString &aDescription);
  void DefaultSSLServerAuthentication(const TLDAPCertificate &aCert, bool &aAccept);

Q_SIGNALS:
  void SearchFinished();

private:
  void installDefaultHandlers();
  bool openConnection(QString &aError);
  int connectHandle(int aRequireCert, QString &aDiagnostic);
  void closeHandle();
  void poll();
  void finishSearch(int aMessageId, const QString &aDN, int aResultCode, const QString &aDescription);
  int timeLimitSeconds() const;
  void reportError(int aCode, const QString &aText);

  TLDAPSettingsStore *fStore;
  TLDAPSettings fSettings;
  QStringList tslDNList;
  bool fSearchComplete = false;
  ldap *fLD = nullptr;
  QTimer *fPollTimer = nullptr;
  int fSearchMsgId = -1;
  QDeadlineTimer fSearchDeadline;
  bool fPolling = false;
  int fLastResultCode = 0;
  QString fLastErrorText;
  bool fSizeLimitReached = false;
  bool fTimeLimitReached = false;
  QString fResultDN;
  std::vector<std::pair<QString, QString>> fAttrs;
};

// The value of a DN's first component: "Ann Lee" of "cn=Ann Lee,ou=Sales".
// A text that is no DN gives the text after its first "=" (when that
// follows the first character) of the text before its first comma.
QString GetFirstRDNValue(const QString &aDN);
