/*
 * Implements the LDAP client on libldap, the stores for its settings and the helpers that read
 * DNs. Bind opens a connection, has an unverified server certificate confirmed, and logs in while
 * pumping events. Search sends a request and returns; a timer then drives poll, which hands
 * entries to replaceable handlers that collect tab-separated lines in tslDNList. finishSearch ends
 * the run and emits SearchFinished, which releases GetDNList, and LoadTreeList turns the lines
 * into a tree. Handlers may close or delete the client, so QPointer guards follow many of the
 * callbacks.
 */
#include "VZLDAPS.h"

#include "internal/LDAPDN_p.h"
#include "QVEncrypt.h"
#include "QVSettingsNames.h"
#include "Records.h"
#include "VZRegistry.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QPointer>
#include <QSet>
#include <QSslCertificate>
#include <QTimer>
#include <QtDebug>

#include <ldap.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

// Texts the client shows; the certificate prompt's pieces stand apart so a
// translator can replace each.
const char *const kLoginNotSuccessful = QT_TRANSLATE_NOOP("TLDAPS", "Login not successful: ");
const char *const kCertProvided = QT_TRANSLATE_NOOP("TLDAPS", "Server provided the following certificate");
const char *const kCertIssuer = QT_TRANSLATE_NOOP("TLDAPS", "    Issuer: ");
const char *const kCertSubject = QT_TRANSLATE_NOOP("TLDAPS", "    Subject: ");
const char *const kCertProblems =
    QT_TRANSLATE_NOOP("TLDAPS", "The following problems have been determined for this certificate: ");
const char *const kCertContinue = QT_TRANSLATE_NOOP("TLDAPS", "Would you like to continue the connection?");
const char *const kSizeLimit = QT_TRANSLATE_NOOP(
    "TLDAPS", "The directory holds more matching entries than the %1 that were read; only those are shown. "
              "Narrow the search to see the rest.");
const char *const kTimeLimit = QT_TRANSLATE_NOOP(
    "TLDAPS", "The directory did not answer within %1 seconds; the search was stopped and only the entries "
              "read so far are shown.");
const char *const kHostNotFound = QT_TRANSLATE_NOOP("TLDAPS", "Host not found: %1 (11001)");
const char *const kCertRefused = QT_TRANSLATE_NOOP("TLDAPS", "The server certificate was not accepted.");
const char *const kNotConnected = QT_TRANSLATE_NOOP("TLDAPS", "Not connected to the directory.");

// Built on first use, so it does not depend on the order in which static objects of other files
// are initialised.
TLDAPRegistrySettingsStore &defaultStore()
{
  static TLDAPRegistrySettingsStore store;
  return store;
}

QString ldapKey()
{
  return QVRegKey::Root + QLatin1Char('\\') + QVRegKey::LDAP;
}

// Null means the registry store. Neither pointer is owned or deleted here, so whoever sets one
// must keep the object alive while clients may use it.
TLDAPSettingsStore *gStore = nullptr;
TLDAPUserInterface *gUI = nullptr;

// SHA-256 fingerprints accepted in this process. They live in memory, so a restart asks the user
// again.
QSet<QByteArray> &acceptedCertificates()
{
  static QSet<QByteArray> set;
  return set;
}

// The server's own diagnostic is put in brackets after the library's text, and left out when empty
// or identical, so the same words are not shown twice.
QString describe(int aCode, const QString &aDiagnostic)
{
  QString d = QString::fromUtf8(ldap_err2string(aCode));
  if (!aDiagnostic.isEmpty() && aDiagnostic != d)
    d += QStringLiteral(" (") + aDiagnostic + QLatin1Char(')');
  return d;
}

// libldap allocates the text, so it is copied and then released with ldap_memfree. It must be read
// before the handle is unbound.
QString diagnosticOf(LDAP *aLD)
{
  char *msg = nullptr;
  if (ldap_get_option(aLD, LDAP_OPT_DIAGNOSTIC_MESSAGE, &msg) != LDAP_OPT_SUCCESS || !msg)
    return {};
  const QString r = QString::fromUtf8(msg);
  ldap_memfree(msg);
  return r;
}

// A blocking name lookup that checks resolution alone; whether anything listens on the host shows
// later in connectHandle.
bool hostKnown(const QString &aHost)
{
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *res = nullptr;
  const int rc = getaddrinfo(aHost.toUtf8().constData(), nullptr, &hints, &res);
  if (res)
    freeaddrinfo(res);
  return rc == 0;
}

} // namespace

// --- settings stores --------------------------------------------------------

bool TLDAPMemorySettingsStore::LoadLDAPSettings(TLDAPSettings &aSettings)
{
  if (!HasSettings)
    return false;
  aSettings = Settings;
  return true;
}

bool TLDAPMemorySettingsStore::SaveLDAPSettings(const TLDAPSettings &aSettings, QString &)
{
  Settings = aSettings;
  HasSettings = true;
  return true;
}

bool TLDAPMemorySettingsStore::ReadLoginUserName(QString &aName)
{
  if (!HasLoginUserName)
    return false;
  aName = LoginUserName;
  return true;
}

bool TLDAPMemorySettingsStore::WriteLoginUserName(const QString &aName, QString &)
{
  LoginUserName = aName;
  HasLoginUserName = true;
  return true;
}

bool TLDAPRegistrySettingsStore::LoadLDAPSettings(TLDAPSettings &s)
{
  TVZRegistry reg;
  if (!reg.OpenKeyReadOnly(ldapKey()))
    return false;
  // In the stored order; a missing number ends the reading, and what was
  // read before stays.
  try {
    // Each password goes through DecodeString here and through EncodeString in SaveLDAPSettings;
    // the two sides must change together or stored passwords become unreadable.
    s.LDAPType = reg.ReadString(QVRegValue::LDAPType);
    s.LDAPServer = reg.ReadString(QVRegValue::LDAPServer);
    s.LDAPPort = reg.ReadInteger(QVRegValue::LDAPPort);
    s.LDAPUsername = reg.ReadString(QVRegValue::LDAPUsername);
    s.LDAPPassword = TQVEncryption::DecodeString(reg.ReadString(QVRegValue::LDAPPassword));
    s.LDAPBase = reg.ReadString(QVRegValue::LDAPBase);
    s.LDAPTimeout = reg.ReadInteger(QVRegValue::LDAPTimeout);
    s.FWHost = reg.ReadString(QVRegValue::FWHost);
    s.FWPort = reg.ReadInteger(QVRegValue::FWPort);
    s.FWUsername = reg.ReadString(QVRegValue::FWUsername);
    s.FWPassword = TQVEncryption::DecodeString(reg.ReadString(QVRegValue::FWPassword));
    s.FWAutoDetect = reg.ReadBool(QVRegValue::FWAutoDetect);
    s.FWType = reg.ReadInteger(QVRegValue::FWType);
    s.SSLCertStore = reg.ReadString(QVRegValue::SSLCertStore);
    s.SSLCertPassword = TQVEncryption::DecodeString(reg.ReadString(QVRegValue::SSLCertPassword));
    s.SSLCertSubject = reg.ReadString(QVRegValue::SSLCertSubject);
    s.SSLCertType = reg.ReadInteger(QVRegValue::SSLCertType);
  } catch (const ERegistryException &) {
    return false;
  }
  return true;
}

bool TLDAPRegistrySettingsStore::SaveLDAPSettings(const TLDAPSettings &s, QString &aError)
{
  TVZRegistry reg;
  try {
    // The second argument asks for the key to be created, so a first save works before any
    // settings exist.
    if (!reg.OpenKey(ldapKey(), true)) {
      aError = QStringLiteral("The key %1 cannot be opened.").arg(ldapKey());
      return false;
    }
    reg.WriteString(QVRegValue::LDAPType, s.LDAPType);
    reg.WriteString(QVRegValue::LDAPServer, s.LDAPServer);
    reg.WriteInteger(QVRegValue::LDAPPort, s.LDAPPort);
    reg.WriteString(QVRegValue::LDAPUsername, s.LDAPUsername);
    reg.WriteString(QVRegValue::LDAPPassword, TQVEncryption::EncodeString(s.LDAPPassword));
    reg.WriteString(QVRegValue::LDAPBase, s.LDAPBase);
    reg.WriteInteger(QVRegValue::LDAPTimeout, s.LDAPTimeout);
    reg.WriteString(QVRegValue::FWHost, s.FWHost);
    reg.WriteInteger(QVRegValue::FWPort, s.FWPort);
    reg.WriteString(QVRegValue::FWUsername, s.FWUsername);
    reg.WriteString(QVRegValue::FWPassword, TQVEncryption::EncodeString(s.FWPassword));
    reg.WriteBool(QVRegValue::FWAutoDetect, s.FWAutoDetect);
    reg.WriteInteger(QVRegValue::FWType, s.FWType);
    reg.WriteString(QVRegValue::SSLCertStore, s.SSLCertStore);
    reg.WriteString(QVRegValue::SSLCertPassword, TQVEncryption::EncodeString(s.SSLCertPassword));
    reg.WriteString(QVRegValue::SSLCertSubject, s.SSLCertSubject);
    reg.WriteInteger(QVRegValue::SSLCertType, s.SSLCertType);
  } catch (const ERegistryException &e) {
    aError = e.Message();
    return false;
  }
  return true;
}

bool TLDAPRegistrySettingsStore::ReadLoginUserName(QString &aName)
{
  TVZRegistry reg;
  try {
    // Checking for the value keeps "no name stored" (false, aName untouched) apart from a stored
    // empty name (true).
    if (!reg.OpenKeyReadOnly(ldapKey()) || !reg.ValueExists(QVRegValue::LoginUserName))
      return false;
    aName = reg.ReadString(QVRegValue::LoginUserName);
  } catch (const ERegistryException &) {
    return false;
  }
  return true;
}

bool TLDAPRegistrySettingsStore::WriteLoginUserName(const QString &aName, QString &aError)
{
  TVZRegistry reg;
  try {
    if (!reg.OpenKey(ldapKey(), true)) {
      aError = QStringLiteral("The key %1 cannot be opened.").arg(ldapKey());
      return false;
    }
    reg.WriteString(QVRegValue::LoginUserName, aName);
  } catch (const ERegistryException &e) {
    aError = e.Message();
    return false;
  }
  return true;
}

// A client built without its own store takes the address of this result in its constructor, so
// SetLDAPSettingsStore affects clients made afterwards, not existing ones.
TLDAPSettingsStore &LDAPSettingsStore()
{
  return gStore ? *gStore : defaultStore();
}

void SetLDAPSettingsStore(TLDAPSettingsStore *aStore)
{
  gStore = aStore;
}

TLDAPUserInterface *LDAPUserInterface()
{
  return gUI;
}

void SetLDAPUserInterface(TLDAPUserInterface *aUI)
{
  gUI = aUI;
}

// An empty fingerprint identifies no certificate and counts as not accepted, whatever the set
// holds.
bool LDAPCertificateAccepted(const QByteArray &aFingerprint)
{
  return !aFingerprint.isEmpty() && acceptedCertificates().contains(aFingerprint);
}

void LDAPAcceptCertificate(const QByteArray &aFingerprint)
{
  if (!aFingerprint.isEmpty())
    acceptedCertificates().insert(aFingerprint);
}

void LDAPForgetAcceptedCertificates()
{
  acceptedCertificates().clear();
  QVRecords().ServerCertificateAccepted = false;
}

// --- the client -------------------------------------------------------------

TLDAPS::TLDAPS(TLDAPSettingsStore *aStore, QObject *aParent)
    : QObject(aParent), fStore(aStore ? aStore : &LDAPSettingsStore())
{
  fPollTimer = new QTimer(this);
  // poll runs every 20 ms, but the timer is started by Search and stopped when the search ends, so
  // an idle client costs no ticks.
  fPollTimer->setInterval(20);
  connect(fPollTimer, &QTimer::timeout, this, &TLDAPS::poll);
  installDefaultHandlers();
  // Missing settings read as the defaults; they are written only when the
  // user saves the directory settings, so that merely making a client (as
  // every opening of a database does) never writes the settings file.
  LoadFromRegistry();
  fLDAPConnectedOK = false;
  fSSLNotAcceptedFirstTime = false;
}

TLDAPS::~TLDAPS()
{
  // Releases the handle directly instead of through Unbind, so no handler is called and no
  // SearchFinished is emitted from an object being destroyed.
  if (fLD) {
    if (fSearchMsgId >= 0)
      ldap_abandon_ext(fLD, fSearchMsgId, nullptr, nullptr);
    ldap_unbind_ext_s(fLD, nullptr, nullptr);
    fLD = nullptr;
  }
}

// Callers may replace any of these. A replacement takes over the default's duties too: without
// DefaultSearchResult nothing is added to tslDNList, and without DefaultSearchComplete the
// connection stays open after a search.
void TLDAPS::installDefaultHandlers()
{
  OnConnected = [this](int c, const QString &d) { DefaultConnected(c, d); };
  OnResult = [this](int m, const QString &dn, int c, const QString &d) { DefaultResult(m, dn, c, d); };
  OnSearchResult = [this](int m, const QString &dn) { DefaultSearchResult(m, dn); };
  OnSearchComplete = [this](int m, const QString &dn, int c, const QString &d) { DefaultSearchComplete(m, dn, c, d); };
  OnSSLServerAuthentication = [this](const TLDAPCertificate &cert, bool &accept) {
    DefaultSSLServerAuthentication(cert, accept);
  };
}

// Type and base are also kept in fields of their own, which SaveToRegistry writes back. The port
// goes through SetPort so that the TLS mode follows it.
void TLDAPS::SetSettings(const TLDAPSettings &aSettings)
{
  fSettings = aSettings;
  fLDAPType = aSettings.LDAPType;
  fLDAPBase = aSettings.LDAPBase;
  SetPort(aSettings.LDAPPort);
}

// The port alone decides on encryption: 636 gives ldaps from the first byte, another port such as
// 389 gives plain ldap.
void TLDAPS::SetPort(int aPort)
{
  fSettings.LDAPPort = aPort;
  fSSLStartMode = aPort == 636 ? sslAutomatic : sslNone;
}

// Setting the type overwrites the firewall port: types 1 and 2 give 1080, type 3 gives 80, others
// 0. A custom port therefore has to be set after the type.
void TLDAPS::SetFirewallType(int aType)
{
  fSettings.FWType = aType;
  fSettings.FWPort = aType == 1 || aType == 2 ? 1080 : aType == 3 ? 80 : 0;
}

bool TLDAPS::LoadFromRegistry()
{
  // Starting from the current settings means values the store does not deliver keep what they had.
  // The result is applied even when loading reports false.
  TLDAPSettings s = fSettings;
  const bool ok = fStore->LoadLDAPSettings(s);
  SetSettings(s);
  // A user logged in to the directory binds as himself, not as the
  // service account of the settings.
  fBindDN = QVRecords().DirectoryLoginDN.isEmpty() ? s.LDAPUsername : QVRecords().DirectoryLoginDN;
  fPassword = QVRecords().DirectoryLoginPassword.isEmpty() ? s.LDAPPassword : QVRecords().DirectoryLoginPassword;
  return ok;
}

void TLDAPS::SaveToRegistry()
{
  // The service account is written, never the directory login of the user
  // that may be bound at the moment.
  TLDAPSettings s = fSettings;
  s.LDAPType = fLDAPType;
  s.LDAPBase = fLDAPBase;
  QString err;
  fStore->SaveLDAPSettings(s, err);
}

// Zero or a negative stored timeout means the default. The same number limits connecting, the bind
// and the search.
int TLDAPS::timeLimitSeconds() const
{
  return fSettings.LDAPTimeout > 0 ? fSettings.LDAPTimeout : fDefaultTimeLimit;
}

void TLDAPS::reportError(int aCode, const QString &aText)
{
  fLastResultCode = aCode;
  fLastErrorText = aText;
  if (OnError)
    OnError(aCode, aText);
}

// Opens a new handle and returns an LDAP result code. fLD is set on success alone; on failure the
// handle is freed here and the reason left in aDiagnostic. aRequireCert says how strictly libldap
// checks the server certificate.
int TLDAPS::connectHandle(int aRequireCert, QString &aDiagnostic)
{
  closeHandle();
  QString host = fSettings.LDAPServer.trimmed();
  if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
    host = QLatin1Char('[') + host + QLatin1Char(']');
  const bool ssl = fSSLStartMode == sslAutomatic;
  const QByteArray uri =
      (QString::fromLatin1(ssl ? "ldaps://" : "ldap://") + host + QLatin1Char(':') + QString::number(Port()))
          .toUtf8();
  LDAP *ld = nullptr;
  int rc = ldap_initialize(&ld, uri.constData());
  if (rc != LDAP_SUCCESS)
    return rc;
  const int version = LDAP_VERSION3;
  ldap_set_option(ld, LDAP_OPT_PROTOCOL_VERSION, &version);
  // libldap would otherwise follow referrals to other servers by itself; switched off, they reach
  // poll as search references.
  ldap_set_option(ld, LDAP_OPT_REFERRALS, LDAP_OPT_OFF);
  timeval network{timeLimitSeconds(), 0};
  ldap_set_option(ld, LDAP_OPT_NETWORK_TIMEOUT, &network);
  ldap_set_option(ld, LDAP_OPT_TIMEOUT, &network);
  if (ssl) {
    ldap_set_option(ld, LDAP_OPT_X_TLS_REQUIRE_CERT, &aRequireCert);
    // A client certificate kept as a PEM file holding certificate and key.
    if (fSettings.SSLCertType == 6 && !fSettings.SSLCertStore.trimmed().isEmpty()) {
      const QByteArray file = fSettings.SSLCertStore.trimmed().toLocal8Bit();
      ldap_set_option(ld, LDAP_OPT_X_TLS_CERTFILE, file.constData());
      ldap_set_option(ld, LDAP_OPT_X_TLS_KEYFILE, file.constData());
    }
    // Builds a client-side TLS context from the options set so far. It has to come after them,
    // because TLS options set later would not enter this context.
    const int newContext = 0;
    ldap_set_option(ld, LDAP_OPT_X_TLS_NEWCTX, &newContext);
  }
  // ldap_initialize does no network traffic. Connecting here brings out network and certificate
  // errors before Bind sends a name or password.
  rc = ldap_connect(ld);
  if (rc != LDAP_SUCCESS) {
    aDiagnostic = diagnosticOf(ld);
    ldap_unbind_ext_s(ld, nullptr, nullptr);
    return rc;
  }
  fLD = ld;
  if (OnConnectionStatus)
    OnConnectionStatus(QStringLiteral("Connected"), 0, QString::fromUtf8(uri));
  return LDAP_SUCCESS;
}

// Ends a running search silently: SearchFinished is not emitted, so a GetDNList that is waiting
// would not wake. Unbind calls Interrupt first for that reason.
void TLDAPS::closeHandle()
{
  if (!fLD)
    return;
  if (fSearchMsgId >= 0) {
    ldap_abandon_ext(fLD, fSearchMsgId, nullptr, nullptr);
    fSearchMsgId = -1;
  }
  fPollTimer->stop();
  ldap_unbind_ext_s(fLD, nullptr, nullptr);
  fLD = nullptr;
}

// Leaves an open connection in fLD and returns true, or sets fLastResultCode and aError. In TLS
// mode a failed first attempt may be followed by a second, unverified one that asks about the
// certificate.
bool TLDAPS::openConnection(QString &aError)
{
  const QString host = fSettings.LDAPServer.trimmed();
  if (host.isEmpty() || !hostKnown(host)) {
    fLastResultCode = 11001;
    aError = tr(kHostNotFound).arg(host);
    return false;
  }
  QPointer<TLDAPS> self(this);
  QString diag;
  int rc = connectHandle(LDAP_OPT_X_TLS_DEMAND, diag);
  if (rc != LDAP_SUCCESS && fSSLStartMode == sslAutomatic) {
    // Connect once more without verifying, only to see the certificate the
    // server offers; nothing is sent before the user accepted it.
    QString diag2;
    if (connectHandle(LDAP_OPT_X_TLS_ALLOW, diag2) == LDAP_SUCCESS) {
      berval der{0, nullptr};
      // The certificate comes as DER bytes in memory owned by the caller, so it is copied before
      // being freed. The fingerprint is taken over exactly these bytes, so a renewed certificate
      // counts as a different one.
      if (ldap_get_option(fLD, LDAP_OPT_X_TLS_PEERCERT, &der) == LDAP_OPT_SUCCESS && der.bv_val) {
        TLDAPCertificate cert;
        cert.Encoded = QByteArray(der.bv_val, int(der.bv_len));
        ldap_memfree(der.bv_val);
        cert.Fingerprint = QCryptographicHash::hash(cert.Encoded, QCryptographicHash::Sha256);
        const QSslCertificate qcert(cert.Encoded, QSsl::Der);
        cert.Subject = qcert.subjectDisplayName();
        cert.Issuer = qcert.issuerDisplayName();
        // The reason comes from the first, verifying attempt, since the second one succeeded and
        // has no error to show.
        cert.Status = diag.isEmpty() ? QString::fromUtf8(ldap_err2string(rc)) : diag;
        fSSLNotAcceptedFirstTime = true;
        if (OnSSLStatus)
          OnSSLStatus(cert.Status);
        bool accept = false;
        if (OnSSLServerAuthentication)
          OnSSLServerAuthentication(cert, accept);
        if (!self)
          return false;
        // On acceptance the connection already open in fLD, the one whose certificate was shown,
        // is kept and used for the login.
        if (accept) {
          rc = LDAP_SUCCESS;
        } else {
          closeHandle();
          rc = LDAP_CONNECT_ERROR;
          diag = tr(kCertRefused);
        }
      } else {
        // Without a certificate to show there is nothing to ask, so the first attempt's error is
        // reported.
        closeHandle();
      }
    }
  }
  if (rc != LDAP_SUCCESS) {
    fLastResultCode = rc;
    aError = describe(rc, diag);
    return false;
  }
  if (fSSLStartMode == sslAutomatic && OnSSLStatus)
    OnSSLStatus(QStringLiteral("TLS session established"));
  return true;
}

// Logs in with fBindDN and fPassword and returns when the outcome is known. If no connection is
// made, OnError and OnConnected report it; if the server answers or the wait fails, OnConnected
// and then OnResult do. Events are processed meanwhile, so other code of the program can run
// inside this call.
bool TLDAPS::Bind()
{
  if (fLD) {
    Interrupt();
    Unbind();
  }
  fLDAPConnectedOK = false;
  fLastResultCode = 0;
  fLastErrorText.clear();
  QPointer<TLDAPS> self(this);
  QString err;
  if (!openConnection(err)) {
    if (!self)
      return false;
    const int code = fLastResultCode;
    reportError(code, err);
    if (OnConnected)
      OnConnected(code, err);
    return false;
  }
  const QByteArray dn = fBindDN.toUtf8();
  QByteArray pw = fPassword.toUtf8();
  // cred points into pw without copying, so pw must stay alive and unchanged until the request is
  // sent.
  berval cred{ber_len_t(pw.size()), pw.data()};
  int msgid = -1;
  int rc = ldap_sasl_bind(fLD, dn.isEmpty() ? nullptr : dn.constData(), LDAP_SASL_SIMPLE, &cred, nullptr,
                          nullptr, &msgid);
  QString diag;
  if (rc == LDAP_SUCCESS) {
    // With a limit of 15 seconds the wait ends after 15000 ms and the request is abandoned.
    const QDeadlineTimer deadline(qint64(timeLimitSeconds()) * 1000);
    LDAPMessage *res = nullptr;
    for (;;) {
      // Waiting in slices of 20 ms lets processEvents run in between, so the window keeps
      // repainting.
      timeval tv{0, 20000};
      const int t = ldap_result(fLD, msgid, LDAP_MSG_ALL, &tv, &res);
      if (t > 0)
        break;
      if (t < 0) {
        ldap_get_option(fLD, LDAP_OPT_RESULT_CODE, &rc);
        diag = diagnosticOf(fLD);
        break;
      }
      if (deadline.hasExpired()) {
        ldap_abandon_ext(fLD, msgid, nullptr, nullptr);
        rc = LDAP_TIMEOUT;
        break;
      }
      QCoreApplication::processEvents();
      if (!self)
        return false;
      // An event handled above may have unbound the client; the handle is then gone and this login
      // has no result.
      if (!fLD)
        return false;
    }
    if (res) {
      // Two results are told apart: the return value says whether the message could be parsed,
      // code holds the server's verdict. The final 1 makes libldap free res.
      int code = LDAP_OTHER;
      char *errmsg = nullptr;
      if (ldap_parse_result(fLD, res, &code, nullptr, &errmsg, nullptr, nullptr, 1) == LDAP_SUCCESS) {
        rc = code;
        if (errmsg) {
          diag = QString::fromUtf8(errmsg);
          ldap_memfree(errmsg);
        }
      } else {
        rc = LDAP_OTHER;
      }
    }
  } else {
    diag = diagnosticOf(fLD);
  }
  const QString desc = describe(rc, diag);
  fLastResultCode = rc;
  fLDAPConnectedOK = rc == LDAP_SUCCESS;
  // A refused login does not keep its connection, so Search afterwards reports "not connected"
  // instead of searching without the login.
  if (rc != LDAP_SUCCESS) {
    fLastErrorText = desc;
    closeHandle();
  }
  if (OnConnected)
    OnConnected(rc, desc);
  if (!self)
    return false;
  if (OnResult)
    OnResult(msgid, fBindDN, rc, desc);
  if (!self)
    return false;
  return rc == LDAP_SUCCESS;
}

// Starts a search on the bound connection and returns at once; true means it was sent, not that it
// found anything. An earlier search is interrupted and its lines are dropped.
bool TLDAPS::Search(const QString &aFilter)
{
  Interrupt();
  tslDNList.clear();
  fSearchComplete = false;
  fSizeLimitReached = false;
  fTimeLimitReached = false;
  fLastResultCode = 0;
  fLastErrorText.clear();
  if (!fLD) {
    // Marking the search complete lets GetDNList return at once instead of waiting for a signal
    // that would not come.
    fSearchComplete = true;
    reportError(LDAP_SERVER_DOWN, tr(kNotConnected));
    return false;
  }
  const QByteArray base = fSearchDN.toUtf8();
  const QByteArray filter = aFilter.toUtf8();
  char objectClass[] = "objectClass";
  // The DN comes with every entry, and the default handlers need the class alone, so asking for
  // this one attribute keeps large answers small. The names are writable arrays because libldap
  // takes char **.
  char *attrs[] = {objectClass, nullptr};
  timeval limit{timeLimitSeconds(), 0};
  int scope = LDAP_SCOPE_SUBTREE;
  if (fSearchScope == ssBaseObject)
    scope = LDAP_SCOPE_BASE;
  else if (fSearchScope == ssSingleLevel)
    scope = LDAP_SCOPE_ONELEVEL;
  int msgid = -1;
  const int rc = ldap_search_ext(fLD, base.constData(), scope, filter.isEmpty() ? nullptr : filter.constData(),
                                 attrs, 0, nullptr, nullptr, &limit, fSizeLimit, &msgid);
  if (rc != LDAP_SUCCESS) {
    fSearchComplete = true;
    reportError(rc, describe(rc, diagnosticOf(fLD)));
    return false;
  }
  // An id of zero or above means a search is running; poll, Interrupt and closeHandle go by this.
  fSearchMsgId = msgid;
  // The server stops at the time limit itself; the extra seconds only
  // cover a server that does not answer at all.
  fSearchDeadline = QDeadlineTimer(qint64(timeLimitSeconds() + 2) * 1000);
  fPollTimer->start();
  return true;
}

void TLDAPS::poll()
{
  // A handler may run an event loop of its own, and the timer then fires again inside it. fPolling
  // keeps that nested tick from reading messages while the outer one is still at work.
  if (fPolling || fSearchMsgId < 0 || !fLD)
    return;
  QPointer<TLDAPS> self(this);
  fPolling = true;
  // A batch per timer tick keeps the window responsive on large results.
  for (int n = 0; n < 200 && self && fLD && fSearchMsgId >= 0; ++n) {
    const int msgid = fSearchMsgId;
    LDAPMessage *msg = nullptr;
    timeval zero{0, 0};
    const int t = ldap_result(fLD, msgid, LDAP_MSG_ONE, &zero, &msg);
    // The deadline is looked at when no message is waiting, so entries that have already arrived
    // are still read. Abandoning comes before finishSearch, whose handler may close the handle.
    if (t == 0) {
      if (fSearchDeadline.hasExpired()) {
        ldap_abandon_ext(fLD, msgid, nullptr, nullptr);
        fTimeLimitReached = true;
        finishSearch(msgid, fSearchDN, LDAP_TIMELIMIT_EXCEEDED, describe(LDAP_TIMELIMIT_EXCEEDED, {}));
      }
      break;
    }
    if (t < 0) {
      int code = LDAP_SERVER_DOWN;
      ldap_get_option(fLD, LDAP_OPT_RESULT_CODE, &code);
      finishSearch(msgid, fSearchDN, code, describe(code, diagnosticOf(fLD)));
      break;
    }
    switch (ldap_msgtype(msg)) {
    case LDAP_RES_SEARCH_ENTRY: {
      char *dn = ldap_get_dn(fLD, msg);
      fResultDN = dn ? QString::fromUtf8(dn) : QString();
      ldap_memfree(dn);
      fAttrs.clear();
      BerElement *ber = nullptr;
      // One row per value, with the attribute name on the first row alone: objectClass with top,
      // person and user gives ("objectClass", "top"), ("", "person"), ("", "user"). The object
      // class readers below rely on this.
      for (char *a = ldap_first_attribute(fLD, msg, &ber); a; a = ldap_next_attribute(fLD, msg, ber)) {
        berval **vals = ldap_get_values_len(fLD, msg, a);
        const QString type = QString::fromUtf8(a);
        for (int i = 0; vals && vals[i]; ++i)
          fAttrs.emplace_back(i == 0 ? type : QString(),
                              QString::fromUtf8(vals[i]->bv_val, int(vals[i]->bv_len)));
        ldap_value_free_len(vals);
        ldap_memfree(a);
      }
      // The 0 frees the cursor but not the buffer, which belongs to the message and goes with
      // ldap_msgfree.
      if (ber)
        ber_free(ber, 0);
      if (OnSearchResult)
        OnSearchResult(msgid, fResultDN);
      break;
    }
    case LDAP_RES_SEARCH_REFERENCE: {
      char **refs = nullptr;
      if (ldap_parse_reference(fLD, msg, &refs, nullptr, 0) == LDAP_SUCCESS && refs) {
        const QPointer<TLDAPS> guard(this);
        for (int i = 0; refs[i] && guard; ++i)
          if (OnSearchResultReference)
            OnSearchResultReference(msgid, QString::fromUtf8(refs[i]));
        ldap_memvfree(reinterpret_cast<void **>(refs));
      }
      break;
    }
    case LDAP_RES_SEARCH_RESULT: {
      int code = LDAP_OTHER;
      char *matched = nullptr;
      char *errmsg = nullptr;
      // The message is not freed here (final 0), since the common ldap_msgfree after the switch
      // does it. If parsing fails, code stays LDAP_OTHER and the search ends as an error.
      ldap_parse_result(fLD, msg, &code, &matched, &errmsg, nullptr, nullptr, 0);
      const QString diag = errmsg ? QString::fromUtf8(errmsg) : QString();
      ldap_memfree(matched);
      ldap_memfree(errmsg);
      // Both flags must be set before finishSearch, because the completion handler builds its
      // LimitMessage from them.
      if (code == LDAP_SIZELIMIT_EXCEEDED)
        fSizeLimitReached = true;
      if (code == LDAP_TIMELIMIT_EXCEEDED)
        fTimeLimitReached = true;
      finishSearch(msgid, fSearchDN, code, describe(code, diag));
      break;
    }
    default:
      break;
    }
    ldap_msgfree(msg);
  }
  // After a handler deleted the client the member must not be touched.
  if (self)
    fPolling = false;
}

// The state is settled before the handler runs. With the id already cleared, an Unbind in the
// handler finds no search to interrupt, so SearchFinished is emitted once. It comes after the
// handler, so GetDNList resumes when the handler's work is done.
void TLDAPS::finishSearch(int aMessageId, const QString &aDN, int aResultCode, const QString &aDescription)
{
  fSearchMsgId = -1;
  fPollTimer->stop();
  fSearchComplete = true;
  fLastResultCode = aResultCode;
  if (aResultCode != LDAP_SUCCESS)
    fLastErrorText = aDescription;
  QPointer<TLDAPS> self(this);
  if (OnSearchComplete)
    OnSearchComplete(aMessageId, aDN, aResultCode, aDescription);
  if (self)
    Q_EMIT SearchFinished();
}

// Stops a running search without calling OnSearchComplete. Lines collected so far stay in
// tslDNList, and SearchFinished still goes out so that a waiting GetDNList returns with them.
void TLDAPS::Interrupt()
{
  if (fSearchMsgId < 0)
    return;
  if (fLD)
    ldap_abandon_ext(fLD, fSearchMsgId, nullptr, nullptr);
  fSearchMsgId = -1;
  fPollTimer->stop();
  fSearchComplete = true;
  Q_EMIT SearchFinished();
}

// Does nothing without a handle, so a repeated call does not announce a second disconnect.
void TLDAPS::Unbind()
{
  if (!fLD)
    return;
  Interrupt();
  closeHandle();
  if (OnDisconnected)
    OnDisconnected(0, QStringLiteral("Disconnected"));
}

QString TLDAPS::GetDNList()
{
  // Waits in a nested event loop, which the poll timer needs to make progress. No event is handled
  // between this test and the connect, so the signal cannot slip by unnoticed. With no search
  // running the present list is returned at once.
  if (!fSearchComplete && fSearchMsgId >= 0) {
    QEventLoop loop;
    connect(this, &TLDAPS::SearchFinished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return tslDNList.join(QStringLiteral("\r\n"));
}

// Empty when neither limit was met. The size limit is tested first and names the number of lines
// actually collected.
QString TLDAPS::LimitMessage() const
{
  if (fSizeLimitReached)
    return tr(kSizeLimit).arg(tslDNList.size());
  if (fTimeLimitReached)
    return tr(kTimeLimit).arg(timeLimitSeconds());
  return {};
}

QString TLDAPS::AttrType(int aIndex) const
{
  return aIndex >= 0 && aIndex < AttrCount() ? fAttrs[size_t(aIndex)].first : QString();
}

QString TLDAPS::AttrValue(int aIndex) const
{
  return aIndex >= 0 && aIndex < AttrCount() ? fAttrs[size_t(aIndex)].second : QString();
}

QString TLDAPS::GetADSDNObjectClass() const
{
  // The last of the leading objectClass values is the most specific class.
  QString result;
  // Rows without a name continue the attribute before them, so the walk goes on until another
  // named attribute: top, person, organizationalPerson, user gives "user".
  for (const auto &[type, value] : fAttrs) {
    const QString t = type.trimmed().toLower();
    if (!t.isEmpty() && t != QLatin1String("objectclass"))
      break;
    result = value;
  }
  return result;
}

QString TLDAPS::GetNDSDNObjectClass() const
{
  QString result;
  // Counts rows that carry the name, which poll gives to an attribute's first value:
  // inetOrgPerson, organizationalPerson, top gives "inetOrgPerson".
  for (const auto &[type, value] : fAttrs)
    if (type.trimmed().toLower() == QLatin1String("objectclass"))
      result = value;
  return result;
}

// Judged by the DN's form, not by the stored directory kind: "ou=Sales,dc=example,dc=com" is true,
// "ou=Sales,o=Example" is false.
bool TLDAPS::IsADS(const QString &aBaseDN)
{
  return GetBaseFromUserDN(aBaseDN).toLower().contains(QLatin1String("dc="));
}

int TLDAPS::GetADSDNObjectClassGlyph(const QString &aClass)
{
  // The position is the image number less one, so reordering the list changes the icons: "group"
  // gives 3, an unlisted class 6.
  static const char *const classes[] = {"container", "organizationalunit", "group", "user", "computer"};
  const QString c = aClass.trimmed().toLower();
  for (int i = 0; i < 5; ++i)
    if (c == QLatin1String(classes[i]))
      return i + 1;
  return 6;
}

int TLDAPS::GetNDSDNObjectClassGlyph(const QString &aClass)
{
  static const char *const classes[] = {"organization", "organizationalunit", "groupofnames", "inetorgperson",
                                        "computer"};
  const QString c = aClass.trimmed().toLower();
  for (int i = 0; i < 5; ++i)
    if (c == QLatin1String(classes[i]))
      return i + 1;
  return 6;
}

int TLDAPS::DNParseCount(const QString &aDN)
{
  QStringList rdns;
  if (QVDN::Split(aDN, rdns))
    return int(rdns.size());
  // A text that does not split as a DN is counted by its commas, so it still gets a depth of at
  // least 1 for the tree.
  return int(aDN.count(QLatin1Char(','))) + 1;
}

// Cuts the DN at its first o or dc part: "cn=Ann,ou=Sales,dc=example,dc=com" gives
// "dc=example,dc=com". Without such a part, or when the text is no DN, it comes back unchanged.
QString TLDAPS::GetBaseFromUserDN(const QString &aDN)
{
  QStringList rdns;
  if (!QVDN::Split(aDN, rdns))
    return aDN;
  for (qsizetype i = 0; i < rdns.size(); ++i) {
    const QString attr = QVDN::AttributeOf(rdns[i]);
    if (attr == QLatin1String("o") || attr == QLatin1String("dc"))
      return i == 0 ? aDN : rdns.mid(i).join(QLatin1Char(','));
  }
  return aDN;
}

QString TLDAPS::CertificatePromptText(const TLDAPCertificate &aCert)
{
  return tr(kCertProvided) + QStringLiteral("\n\n") + tr(kCertIssuer) + aCert.Issuer + QLatin1Char('\n') +
         tr(kCertSubject) + aCert.Subject + QStringLiteral("\n\n") + tr(kCertProblems) + QLatin1Char('\n') +
         aCert.Status + QStringLiteral("\n\n") + tr(kCertContinue);
}

QString TLDAPS::EscapeFilterValue(const QString &aValue)
{
  QByteArray utf8 = aValue.toUtf8();
  berval in{ber_len_t(utf8.size()), utf8.data()};
  berval out{0, nullptr};
  // Empty input and a failed conversion both give an empty text. The output is allocated by the
  // library and freed with ber_memfree after copying.
  if (ldap_bv2escaped_filter_value(&in, &out) != 0 || !out.bv_val)
    return {};
  const QString r = QString::fromUtf8(out.bv_val, int(out.bv_len));
  ber_memfree(out.bv_val);
  return r;
}

// Rebuilds the hierarchy from the flat lines by looking up each DN's parent among the results.
// Entries whose parent was not found by the search become top-level nodes. For "ou=A,dc=x" and
// "cn=u,ou=A,dc=x" the tree holds ou=A with parent -1, then cn=u with parent 0.
void TLDAPS::LoadTreeList(TLDAPTreeNodes &aTree)
{
  aTree.clear();
  if (tslDNList.isEmpty())
    return;
  // Siblings keep this order in the tree. The sort changes tslDNList itself, so a later GetDNList
  // returns the sorted lines.
  tslDNList.sort(Qt::CaseInsensitive);
  int passes = 0;
  for (const QString &line : std::as_const(tslDNList))
    if (!line.trimmed().isEmpty())
      passes = std::max(passes, DNParseCount(line.section(QLatin1Char('\t'), 0, 0).trimmed()));

  struct Row
  {
    QString dn, cls, norm, parentNorm;
    int image = 6, depth = 0;
  };
  std::vector<Row> rows;
  for (const QString &line : std::as_const(tslDNList)) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    Row r;
    r.dn = parts.value(0).trimmed();
    if (r.dn.isEmpty())
      continue;
    r.image = parts.value(1).trimmed().toInt();
    r.cls = parts.value(2).trimmed();
    r.depth = DNParseCount(r.dn);
    r.norm = QVDN::Normalized(r.dn);
    // The parent is the DN without its first part; a single-part DN has none. Text that does not
    // split falls back to what follows its first comma.
    QStringList rdns;
    if (QVDN::Split(r.dn, rdns))
      r.parentNorm = rdns.size() > 1 ? QVDN::Normalized(rdns.mid(1).join(QLatin1Char(','))) : QString();
    else
      r.parentNorm = r.dn.section(QLatin1Char(','), 1).trimmed().toLower();
    rows.push_back(r);
  }

  // Children lists per node, so that the result comes in tree order.
  std::vector<int> topLevel;
  // children, nodeRows and the indexes in byDN share one numbering. nodeRows points into rows, so
  // rows must not grow from here on.
  std::vector<std::vector<int>> children;
  std::vector<const Row *> nodeRows;
  QHash<QString, int> byDN;
  // Going from the shortest DNs to the longest puts a parent into byDN before its children look
  // for it.
  for (int d = 1; d <= passes; ++d) {
    for (const Row &r : rows) {
      if (r.depth != d)
        continue;
      const int index = int(nodeRows.size());
      nodeRows.push_back(&r);
      children.emplace_back();
      const auto parent = r.parentNorm.isEmpty() ? byDN.constEnd() : byDN.constFind(r.parentNorm);
      if (parent != byDN.constEnd())
        children[size_t(*parent)].push_back(index);
      else
        topLevel.push_back(index);
      // When a DN occurs twice both become nodes, but the first one receives the children.
      if (!byDN.contains(r.norm))
        byDN.insert(r.norm, index);
    }
  }
  std::function<void(int, int)> addNode = [&](int aNode, int aParent) {
    const Row &r = *nodeRows[size_t(aNode)];
    TLDAPTreeNode n;
    n.FullName = r.dn;
    QStringList rdns;
    n.ShortName = QVDN::Split(r.dn, rdns) && !rdns.isEmpty() ? rdns.first() : r.dn.section(QLatin1Char(','), 0, 0);
    n.ObjectClass = r.cls;
    n.ImageIndex = r.image;
    n.Parent = aParent;
    // The node's index is fixed before its children are appended, so a parent stands ahead of its
    // children in aTree and Parent refers to an earlier element.
    const int self = int(aTree.size());
    aTree.push_back(n);
    for (int c : children[size_t(aNode)])
      addNode(c, self);
  };
  for (int t : topLevel)
    addNode(t, -1);
}

// --- default handlers -------------------------------------------------------

void TLDAPS::DefaultConnected(int aStatusCode, const QString &)
{
  fLDAPConnectedOK = aStatusCode == 0;
}

// Speaks up on failure alone; without a user interface, as in a run with no window, the text goes
// to the log.
void TLDAPS::DefaultResult(int, const QString &, int aResultCode, const QString &aDescription)
{
  if (aResultCode == 0)
    return;
  const QString text = tr(kLoginNotSuccessful) + QString::number(aResultCode) + QStringLiteral(": ") + aDescription;
  if (TLDAPUserInterface *ui = LDAPUserInterface())
    ui->ShowMessage(text);
  else
    qWarning().noquote() << text;
}

void TLDAPS::DefaultSearchResult(int, const QString &aDN)
{
  QString cls;
  int image;
  if (IsADS(fLDAPBase)) {
    cls = GetADSDNObjectClass();
    image = GetADSDNObjectClassGlyph(cls);
  } else {
    cls = GetNDSDNObjectClass();
    image = GetNDSDNObjectClassGlyph(cls);
  }
  // The field order DN, image, class is what LoadTreeList splits on; change both together.
  tslDNList << aDN + QLatin1Char('\t') + QString::number(image) + QLatin1Char('\t') + cls;
}

void TLDAPS::DefaultSearchComplete(int, const QString &, int, const QString &)
{
  fSearchComplete = true;
  // Closing before the message is shown keeps the connection from staying open while the user
  // reads it. It also means a client with this handler needs a new Bind for its next search; the
  // collected lines remain.
  Unbind();
  const QString limit = LimitMessage();
  if (limit.isEmpty())
    return;
  if (TLDAPUserInterface *ui = LDAPUserInterface())
    ui->ShowMessage(limit);
  else
    qWarning().noquote() << limit;
}

void TLDAPS::DefaultSSLServerAuthentication(const TLDAPCertificate &aCert, bool &aAccept)
{
  // Only the very certificate the user accepted is taken again without
  // asking; any other untrusted certificate is asked about anew.
  if (LDAPCertificateAccepted(aCert.Fingerprint)) {
    aAccept = true;
    return;
  }
  TLDAPUserInterface *ui = LDAPUserInterface();
  // Without a user interface nobody can be asked, so the certificate is refused.
  aAccept = ui && ui->AcceptServerCertificate(aCert);
  if (aAccept) {
    LDAPAcceptCertificate(aCert.Fingerprint);
    QVRecords().ServerCertificateAccepted = true;
  }
}

// --- free functions ---------------------------------------------------------

QString GetFirstRDNValue(const QString &aDN)
{
  QString value;
  if (QVDN::FirstValue(aDN, value))
    return value;
  // A fallback for text that is no proper DN: "Ann,x" gives "Ann", and a leading "cn=" would be
  // cut as well. Text with neither comma nor equals sign is returned as it is.
  QString s = aDN;
  const qsizetype comma = s.indexOf(QLatin1Char(','));
  if (comma > 0)
    s = s.left(comma).trimmed();
  const qsizetype eq = s.indexOf(QLatin1Char('='));
  if (eq > 0)
    s = s.mid(eq + 1);
  return s;
}
