/*
 * Logs a user in against a directory server and confirms that the DN typed in belongs to an entry
 * there. Bind settles which server is asked, login shows the window until checkLogin accepts the
 * DN and password or the user gives up, and only then are the options and the remembered DN
 * written. fDN and fConnected carry the outcome on to PersonsGroupsList. The server named in the
 * database's options overrides the client's stored settings, so it has to be applied again after
 * each reload of them. The two free functions compare DNs and bring them to one spelling.
 */
#include "QVLDAPCon.h"

#include "QVLDAPSDirectoryClient.h"
#include "QVPrompts.h"
#include "QVRegDirectorySettings.h"

#include <QCoreApplication>

#include <ldap.h>

namespace {

QString tr(const char *aText)
{
  return QCoreApplication::translate("TQVLDAPCon", aText);
}

// Stands in when the stored port is no number or lies outside 1 to 65535.
constexpr int kDefaultLDAPPort = 389;

// One attribute-value pair of a parsed DN, both sides folded for
// comparison.
struct FoldedAVA
{
  QString Type;
  QString Value;
  bool operator==(const FoldedAVA &) const = default;
};

// Appends one list per RDN in the order written: "CN=Help  Desk,O=Sales" gives {cn, help desk} and
// then {o, sales}. An empty text counts as no DN.
bool parseDN(const QString &aDN, QList<QList<FoldedAVA>> &aRDNs)
{
  const QByteArray utf8 = aDN.trimmed().toUtf8();
  if (utf8.isEmpty())
    return false;
  LDAPDN dn = nullptr;
  if (ldap_str2dn(utf8.constData(), &dn, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS || !dn)
    return false;
  for (int i = 0; dn[i]; ++i) {
    QList<FoldedAVA> rdn;
    for (int j = 0; dn[i][j]; ++j) {
      const LDAPAVA *ava = dn[i][j];
      const QString type = QString::fromUtf8(ava->la_attr.bv_val, static_cast<qsizetype>(ava->la_attr.bv_len));
      const QString value =
          QString::fromUtf8(ava->la_value.bv_val, static_cast<qsizetype>(ava->la_value.bv_len));
      rdn.append({type.toLower(), value.simplified().toCaseFolded()});
    }
    aRDNs.append(rdn);
  }
  // The QStrings hold their own copies, so the parsed DN can be released here.
  ldap_dnfree(dn);
  return true;
}

} // namespace

TQVDirectoryClient::~TQVDirectoryClient() = default;
TQVDirectoryOptions::~TQVDirectoryOptions() = default;
TQVDirectorySettings::~TQVDirectorySettings() = default;
TQVLDAPLoginUI::~TQVLDAPLoginUI() = default;

bool QVSameDN(const QString &aDN1, const QString &aDN2)
{
  // The lists are compared in order, so the same parts in another sequence make a different DN.
  QList<QList<FoldedAVA>> a, b;
  if (!parseDN(aDN1, a) || !parseDN(aDN2, b))
    return false;
  return a == b;
}

// Parses the DN, lowers the attribute types in place and writes it out again, which also settles
// blanks and escapes: "CN=Help Desk, O=Sales" becomes "cn=Help Desk,o=Sales". Unlike QVSameDN it
// leaves the case of values alone.
QString QVRightsKeyDN(const QString &aDN)
{
  const QByteArray utf8 = aDN.trimmed().toUtf8();
  LDAPDN dn = nullptr;
  if (utf8.isEmpty() || ldap_str2dn(utf8.constData(), &dn, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS || !dn)
    return aDN;
  // Attribute types are descriptors or numeric OIDs, ASCII either way.
  for (int i = 0; dn[i]; ++i)
    for (int j = 0; dn[i][j]; ++j) {
      // Lowering ASCII letters keeps the length, so the parsed buffer can be changed directly.
      berval &type = dn[i][j]->la_attr;
      for (ber_len_t k = 0; k < type.bv_len; ++k)
        if (type.bv_val[k] >= 'A' && type.bv_val[k] <= 'Z')
          type.bv_val[k] = char(type.bv_val[k] - 'A' + 'a');
    }
  char *text = nullptr;
  QString key = aDN;
  if (ldap_dn2str(dn, &text, LDAP_DN_FORMAT_LDAPV3) == LDAP_SUCCESS && text)
    key = QString::fromUtf8(text);
  ldap_memfree(text);
  ldap_dnfree(dn);
  return key;
}

TQVLDAPCon::TQVLDAPCon(TQVDirectorySettings *aSettings, TQVDirectoryOptions *aOptions, TQVLDAPLoginUI *aUI)
    : TQVLDAPCon(std::make_unique<TQVLDAPSDirectoryClient>(), aSettings, aOptions, aUI)
{
}

// Takes over the client; settings, options and window objects passed in stay the caller's and must
// outlive this object. Only settings created here are owned.
TQVLDAPCon::TQVLDAPCon(std::unique_ptr<TQVDirectoryClient> aClient, TQVDirectorySettings *aSettings,
                       TQVDirectoryOptions *aOptions, TQVLDAPLoginUI *aUI)
    : fLDAPS(std::move(aClient)), fQVReg(aSettings), fOptions(aOptions), fUI(aUI)
{
  if (!fQVReg) {
    fOwnedSettings = std::make_unique<TQVRegDirectorySettings>();
    fQVReg = fOwnedSettings.get();
  }
  if (fLDAPS)
    fLDAPHost = fLDAPS->ServerName();
}

TQVLDAPCon::~TQVLDAPCon() = default;

void TQVLDAPCon::evLDAPSConnected(int aStatusCode, const QString &aDescription)
{
  Q_UNUSED(aDescription);
  fConnectedOK = aStatusCode == 0;
}

void TQVLDAPCon::evLDAPSResult(int aResultCode, const QString &aDescription)
{
  // The code is kept for checkLogin to read; any code but 0 is also shown to the user.
  fResultCode = aResultCode;
  if (aResultCode != 0)
    QVMessageDlg(tr("Login not successful: ") + QString::number(aResultCode) + QStringLiteral(": ") + aDescription,
                 TQVMsgDlgType::mtError, {mrOk});
  fLDAPSResultReceived = true;
}

QString TQVLDAPCon::PersonsGroupsList()
{
  // Groups are only looked up for a DN the directory has vouched for, and
  // in the directory the database names.
  if (!fLDAPS || !fConnected || fDN.isEmpty())
    return {};
  // checkLogin has closed its connection, so the client binds afresh for the group search and
  // needs the right server first.
  useDatabaseServer();
  return fLDAPS->PersonsGroupsList(fDN);
}

// A user must not be able to pick the directory that vouches for them: when
// the database names its directory server, every login binds there.
bool TQVLDAPCon::useDatabaseServer()
{
  if (!fOptions || !fLDAPS)
    return false;
  const QString server = fOptions->OptionValue(QVOptLDAPServer).trimmed();
  if (server.isEmpty())
    return false;
  bool ok = false;
  // "636" is kept, while "abc", "0" and "70000" fall back to 389.
  int port = fOptions->OptionValue(QVOptLDAPPort).trimmed().toInt(&ok);
  if (!ok || port <= 0 || port > 65535)
    port = kDefaultLDAPPort;
  fLDAPS->SetServer(server, port);
  fLDAPHost = server;
  return true;
}

bool TQVLDAPCon::Bind(const QString &aDBName)
{
  // Cleared before anything can fail, so that after a failed second Bind no groups are read on the
  // strength of the first.
  fConnected = false;
  fRefDBName = aDBName;
  fRegDBName = aDBName;
  if (!fLDAPS)
    return false;
  // Outside the administrator program the user's own directory settings
  // never decide which server vouches for them.
  if (!useDatabaseServer() && !fAdministrator) {
    QVMessageDlg(tr("This database is secured, but the directory server it uses has not been set up yet.  Please "
                    "ask your system administrator to open the database once with the Database Administrator."),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  bool ok = false;
  // Without a known host the administrator is asked for the directory settings; the dialog saves
  // them, so the client must reload before its server name is read.
  if (!fLDAPHost.isEmpty()) {
    ok = login();
  } else if (fUI && fUI->GetDirectoryInformation()) {
    fLDAPS->LoadSettings();
    fLDAPHost = fLDAPS->ServerName();
    ok = login();
  }
  fConnected = ok;
  return ok;
}

bool TQVLDAPCon::login()
{
  for (;;) {
    // Read again on each round. A DN is remembered only after a successful login, so a mistyped
    // one is not offered at the next try.
    const QString remembered = fQVReg ? fQVReg->RememberedDN(fRegDBName) : QString();
    const bool wizard = remembered.isEmpty();
    fDN = wizard ? (fQVReg ? fQVReg->WindowsUserName() : QString()) : remembered;
    TQVDirectoryLoginRequest request;
    request.Host = fLDAPHost;
    request.Port = fLDAPPort;
    request.SearchDN = fSearchDN;
    request.SearchPwd = fSearchPwd;
    request.SearchBaseContext = fSearchBaseContext;
    QString dn = fDN;
    QString password;
    if (!fUI || !fUI->DirectoryLogin(wizard, request, dn, password))
      return false;
    // checkLogin binds with fDN, so the chosen DN must be in place before the call.
    fDN = dn;
    fDNPwd = password;
    if (checkLogin(password))
      break;
    if (QVMessageDlg(tr("Connection to directory failed.  Do you want to try again?"), TQVMsgDlgType::mtError,
                     {mrYes, mrNo, mrCancel}) != mrYes)
      return false;
  }
  writeOptions();
  if (fQVReg)
    fQVReg->RememberDN(fRegDBName, fDN);
  return true;
}

bool TQVLDAPCon::checkLogin(const QString &aPassword)
{
  // The old connection and the old results go first, so that nothing left from an earlier attempt
  // can make this one pass.
  fLDAPS->Unbind();
  fLDAPSResultReceived = false;
  fResultCode = 0;
  fConnectedOK = false;
  // An empty password makes an unauthenticated bind, which some servers
  // accept for any DN.
  if (aPassword.isEmpty()) {
    QVMessageDlg(tr("Login not successful: the password is empty."), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  // The order matters: LoadSettings brings back the stored server, which the database's own must
  // then replace.
  fLDAPS->LoadSettings();
  useDatabaseServer();
  QString description;
  const int code = fLDAPS->Bind(fDN, aPassword, description);
  // A result code of -1 or below means no connection was made at all.
  evLDAPSConnected(code < 0 ? code : 0, description);
  evLDAPSResult(code, description);
  if (!fConnectedOK || fResultCode != 0)
    return false;
  // A successful bind is not enough: the directory must also return the entry under the DN that
  // was typed, so a server that accepts the bind without showing such an entry is refused.
  const QStringList lines = fLDAPS->ReadEntry(fDN);
  fLDAPS->Unbind();
  if (lines.isEmpty())
    return false;
  return QVSameDN(lines.first().section(QLatin1Char('\t'), 0, 0), fDN);
}

// The user's own bind DN and password are never written here: options
// 11004 and 11005 are shared by every user of the database and keep what
// the administrator stored.
void TQVLDAPCon::writeOptions()
{
  if (!fOptions || !fAdministrator)
    return;
  const QString type = fLDAPS->LDAPType();
  // Any other type text leaves the stored option as it was.
  if (type == QStringLiteral("Novell Directory Services") || type == QStringLiteral("Active Directory Services"))
    fOptions->SaveOptionValue(QVOptLDAPServerType, type);
  fOptions->SaveOptionValue(QVOptLDAPServer, fLDAPS->ServerName());
  fOptions->SaveOptionValue(QVOptLDAPPort, QString::number(fLDAPS->Port()));
  fOptions->SaveOptionValue(QVOptLDAPBaseSearchContext, fLDAPS->LDAPBase());
}
