/*
 * Keeps the program's single mail-system session, its root account and the logged-in flag in
 * file-level variables, and offers the mail operations that work on them. A login goes through
 * login(), which opens the session from the stored access, fetches the account and reports its
 * owner; a mail error on the way drops all three together. Item and folder lookups ask Account()
 * first and turn TQVMailError into an empty answer, while the custom-field writer and the
 * recipient setters let it reach the caller. Client actions such as the calendar take another
 * path, as command texts run by TGWApiCommander.
 */
#include "GW.h"

#include "QVRegRdr.h"
#include "WinUtils.h"

#include <memory>

namespace {

TQVPostOfficeAccess gAccess;

// Stands between every session of the program and the program's login
// window: a login the user gives once is used by every later session of
// this run (the mail-system session, the mailbox reader, a reconnect after
// another database opens), so nobody is asked twice. Whether it is kept on
// disk stays the window's choice.
class TKeepingPrompt : public TQVMailLoginPrompt
{
public:
  // Not owned; QVPostOfficePrompt() sets it anew from gAccess.Prompt on each call.
  TQVMailLoginPrompt *Window = nullptr;

  bool Ask(QString &aLogin, QString &aPassword, const QString &aProblem) override
  {
    return Window && Window->Ask(aLogin, aPassword, aProblem);
  }
  void Accepted(const QString &aLogin, const QString &aPassword) override
  {
    gAccess.Login = aLogin;
    gAccess.Password = aPassword;
    if (Window)
      Window->Accepted(aLogin, aPassword);
  }
};
TKeepingPrompt gKeepingPrompt;

std::unique_ptr<TGWApiSession> gSession;
TGWApiAccountPtr gAccount;
bool gLoggedIn = false;

void dropSession()
{
  // The account was obtained from the session, so it is let go first.
  gAccount.reset();
  gSession.reset();
  gLoggedIn = false;
}

// Runs one command; a returned text is shown after aPrefix.
int runCommand(const QString &aCommand, const QString &aPrefix = QString())
{
  TGWApiCommander commander;
  QString result;
  const int answer = commander.Execute(aCommand, result);
  if (!result.isEmpty())
    TWinUtils::ShowMessage(aPrefix + result);
  return answer;
}

} // namespace

namespace {
std::function<void()> gLoginFollowUp;
} // namespace

void QVSetPostOfficeAccess(const TQVPostOfficeAccess &aAccess)
{
  gAccess = aAccess;
  dropSession();
  // Work waiting for the last database's post office is not this one's.
  gLoginFollowUp = nullptr;
}

TQVMailLoginPrompt *QVPostOfficePrompt()
{
  gKeepingPrompt.Window = gAccess.Prompt;
  return gAccess.Prompt ? &gKeepingPrompt : nullptr;
}

const TQVPostOfficeAccess &QVPostOfficeAccess()
{
  return gAccess;
}

namespace {

// Logs in when not logged in yet (aAsk: asking as needed), then answers the
// owner; any failure leaves no session behind.
bool login(bool aAsk, QString &aEmailAddress, QString &aDisplayName)
{
  // Remembered before gLoggedIn changes, because the follow-up below runs only for a login that
  // opened a session, not for a call that found one open.
  const bool opening = !gLoggedIn;
  if (!gLoggedIn) {
    // Without asking, both name and password must be at hand; a mailbox with an empty password can
    // therefore be opened only through the asking path.
    if (gAccess.Location.IsEmpty() || (!aAsk && (gAccess.Login.isEmpty() || gAccess.Password.isEmpty())))
      return false;
    gSession = std::make_unique<TGWApiSession>(gAccess.Location, aAsk ? QVPostOfficePrompt() : nullptr);
    // Outside addresses are taken in the form the user's setting names,
    // so that mail to them waits in the outbox rather than being refused.
    const QString prefix = TQVRegRdr().INetMailSetting().trimmed();
    gSession->SetINetPrefix(prefix.isEmpty() ? QStringLiteral("SMTP:") : prefix);
    try {
      if (aAsk)
        gSession->LoginOrAsk(gAccess.Login, gAccess.Password);
      else
        gSession->Login(gAccess.Login, gAccess.Password);
      gLoggedIn = true;
    } catch (const TQVMailError &) {
      dropSession();
      return false;
    }
  }
  // Runs for an open session too: account and owner are read afresh on each call, and a mail error
  // here closes a session that had been working, so the next call logs in again.
  try {
    gAccount = gSession->RootAccount();
    const TGWApiOwner owner = gAccount->Owner();
    aEmailAddress = owner.EmailAddress;
    aDisplayName = owner.DisplayName;
  } catch (const TQVMailError &) {
    dropSession();
    return false;
  }
  // By now session, account and flag are all set, so the follow-up may use the TGW functions; if
  // it logs in itself, gLoggedIn is already true and the follow-up is not started a second time.
  if (opening && gLoginFollowUp)
    gLoginFollowUp();
  return true;
}

} // namespace

void TGW::SetLoginFollowUp(std::function<void()> aFollowUp)
{
  gLoginFollowUp = std::move(aFollowUp);
}

bool TGW::LoginToGW(QString &aEmailAddress, QString &aDisplayName)
{
  return login(true, aEmailAddress, aDisplayName);
}

bool TGW::LoginToGWNoPrompt(QString &aEmailAddress, QString &aDisplayName)
{
  return login(false, aEmailAddress, aDisplayName);
}

bool TGW::SwitchLogin(QString &aEmailAddress, QString &aDisplayName)
{
  if (gAccess.Location.IsEmpty() || !gAccess.Prompt)
    return false;
  // The trial asks until the post office accepts an answer or the user
  // cancels; only then does the session change hands.
  TQVKeptLoginPrompt kept(*gAccess.Prompt);
  // The trial session is separate and ends with this block; until it has succeeded, gSession and
  // gAccess are untouched.
  try {
    TGWApiSession trial(gAccess.Location, &kept);
    trial.Login();
  } catch (const TQVMailError &) {
    return false;
  }
  const TQVPostOfficeAccess previous = gAccess;
  const bool wasLoggedIn = gLoggedIn;
  // The old session is moved aside, not closed, since a failed login() calls dropSession(), which
  // would otherwise destroy it. The flag must be cleared as well, or login() would take the
  // session as open and skip the new login.
  auto session = std::move(gSession);
  auto account = std::move(gAccount);
  gLoggedIn = false;
  gAccess.Login = kept.Login;
  gAccess.Password = kept.Password;
  if (login(false, aEmailAddress, aDisplayName))
    return true;
  gAccess = previous;
  gSession = std::move(session);
  gAccount = std::move(account);
  gLoggedIn = wasLoggedIn;
  return false;
}

bool TGW::Logout()
{
  dropSession();
  return true;
}

bool TGW::LoggedIn()
{
  return gLoggedIn && gAccount;
}

TGWApiSession *TGW::Session()
{
  // Not owned by the caller; the pointer ends with the next dropSession(), for example on Logout()
  // or a change of access.
  return gSession.get();
}

TGWApiAccountPtr TGW::Account()
{
  return gLoggedIn ? gAccount : nullptr;
}

TGWApiMessagePtr TGW::GetGWMessage(const QString &aMsgId)
{
  if (!Account())
    return nullptr;
  try {
    return gAccount->GetMessage(aMsgId);
  } catch (const TQVMailError &) {
    return nullptr;
  }
}

TGWApiMessagePtr TGW::GetGWMessageFromProxy(const QString &aMsgId, const QString &aOwnerEmail)
{
  if (!Account() || !gSession)
    return nullptr;
  try {
    return gSession->Proxy(aOwnerEmail)->GetMessage(aMsgId);
  } catch (const TQVMailError &) {
    return nullptr;
  }
}

bool TGW::IsEmailIncoming(const TGWApiMessagePtr &aMessage)
{
  return aMessage && aMessage->BoxType() == mboxIncoming;
}

QStringList TGW::EmailCommands(const QString &aAddresses)
{
  QStringList commands{QStringLiteral("NewMail()")};
  // Addresses are split at commas without trimming: "a,b" gives NewMail(), one TextSetTo for a,
  // one for b and FocusSet(9), four commands in that order.
  for (const QString &address : aAddresses.split(QLatin1Char(',')))
    commands << QStringLiteral("TextSetTo(") + TGWApiCommander::Quote(address) + QStringLiteral(";TRUE)");
  commands << QStringLiteral("FocusSet(9)");
  return commands;
}

bool TGW::Email(const QString &aAddresses)
{
  for (const QString &command : EmailCommands(aAddresses))
    runCommand(command);
  return true;
}

bool TGW::EmailMult(const QStringList &aAddresses)
{
  TGWApiMessagePtr draft = CreateDraftMail(QStringLiteral("GW.MESSAGE.MAIL"));
  if (!draft)
    return false;
  try {
    for (const QString &a : aAddresses)
      if (!a.trimmed().isEmpty())
        draft->AddRecipient(a.trimmed());
  } catch (const TQVMailError &) {
    return false;
  }
  runCommand(QStringLiteral("ItemOpen(") + TGWApiCommander::Quote(draft->MessageId()) + QStringLiteral(")"));
  return true;
}

TGWApiMessagePtr TGW::CreateDraftMail(const QString &aMessageClass)
{
  TGWApiFolderPtr folder = CreateGetFolder(QStringLiteral("Work In Progress"), QString());
  if (!folder)
    return nullptr;
  try {
    return folder->AddMessage(aMessageClass);
  } catch (const TQVMailError &) {
    return nullptr;
  }
}

TGWApiFolderPtr TGW::CreateGetFolder(const QString &aFolderName, const QString &aDescription)
{
  if (!Account())
    return nullptr;
  try {
    TGWApiFolderPtr root = gAccount->RootFolder();
    // Only folders directly under the root are compared, ignoring case; the description counts
    // only when the folder is created.
    for (const TGWApiFolderPtr &f : root->Folders())
      if (f->Name().compare(aFolderName, Qt::CaseInsensitive) == 0)
        return f;
    return root->AddFolder(aFolderName, aDescription);
  } catch (const TQVMailError &) {
    return nullptr;
  }
}

void TGW::CreateFillCustField(const QString &aFieldName, const QString &aValue, const TGWApiMessagePtr &aMsg)
{
  // Tested before the item: an empty value writes nothing and raises nothing, even when there is
  // no item.
  if (aValue.isEmpty())
    return;
  if (!aMsg)
    throw TQVMailError(QStringLiteral("No item."));
  // Upper case here and in GetCustFieldValue(), so a field written under one spelling is found
  // under another.
  const QString name = aFieldName.toUpper();
  TGWApiAccountPtr account = aMsg->Account();
  if (!account->HasFieldDefinition(name, 1))
    account->AddFieldDefinition(name, 1);
  aMsg->AddField(name, 1, aValue);
}

QString TGW::GetCustFieldValue(const QString &aFieldName, const TGWApiMessagePtr &aMsg)
{
  if (!aMsg)
    return {};
  try {
    aMsg->Refresh();
    return aMsg->FieldValue(aFieldName.toUpper(), 1);
  } catch (const TQVMailError &) {
    return {};
  }
}

void TGW::SetRecipientsNCC(const TQVNameCompletion &aNCC, const TGWApiMessagePtr &aMsg)
{
  if (!aMsg)
    throw TQVMailError(QStringLiteral("No item."));
  for (const TQVNameEntry &e : aNCC) {
    // A distribution list is added by its address, other entries by display name; the list type is
    // matched ignoring case.
    if (e.EMailType.compare(QLatin1String("MAPIPDL"), Qt::CaseInsensitive) == 0)
      aMsg->AddRecipient(e.EMailAddress);
    else
      aMsg->AddRecipientByDisplayName(e.DisplayName);
  }
}

void TGW::SetRecipientsAB(const TQVNameCompletion &aAB, const TGWApiMessagePtr &aMsg)
{
  SetRecipientsNCC(aAB, aMsg);
}

QString TGW::GetRecipList(const TGWApiMessagePtr &aMsg)
{
  QString text;
  if (!aMsg)
    return text;
  // Each name ends with a semicolon, the last too: a recipient shown as Sales and one with only
  // the address info give "Sales;info;".
  for (const TQVMailRecipient &r : aMsg->Item().Recipients)
    text += (r.DisplayName.isEmpty() ? r.Address : r.DisplayName) + QLatin1Char(';');
  return text;
}

int TGW::CalendarOffset(const QDate &aDate, const QDate &aToday)
{
  int offset = int(aToday.daysTo(aDate));
  // Past dates are moved one further: yesterday is -1 day away and gives -2, today gives 0 and
  // tomorrow 1.
  if (offset < 0)
    --offset;
  return offset;
}

void TGW::OpenGwCalendar(const QDate &aDate)
{
  TGWApiCommander commander;
  QString result;
  if (!commander.Execute(QStringLiteral("OpenCalendar()"), result)) {
    TWinUtils::ShowMessage(result.isEmpty() ? tr("2 Error opening calendar") : tr("Error opening calendar - ") + result);
    return;
  }
  // The offset is a whole number: the same text in every language.
  runCommand(QStringLiteral("DateRelativeGoto(%1)").arg(CalendarOffset(aDate, QDate::currentDate())));
}

void TGW::RefreshClient()
{
  runCommand(QStringLiteral("Refresh()"));
}

void TGW::OpenGWPrintCalendar()
{
  TGWApiCommander commander;
  QString result;
  if (!commander.Execute(QStringLiteral("PrintCalendarDlg()"), result))
    TWinUtils::ShowMessage(result.isEmpty() ? tr("2 Error opening Print calendar")
                                            : tr("Error opening Print calendar - ") + result);
}
