#pragma once

#include "GWApi.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

// Where the program finds the team's post office and how it asks the user
// to log in: filled by the program from the user's settings before a
// database opens. An empty location means no mail system here.
struct TQVPostOfficeAccess
{
  TQVPostOfficeLocation Location;
  QString Login; // the last mail-system name, offered first
  QString Password; // the remembered mailbox password, or empty
  TQVMailLoginPrompt *Prompt = nullptr;
};

void QVSetPostOfficeAccess(const TQVPostOfficeAccess &aAccess);
const TQVPostOfficeAccess &QVPostOfficeAccess();
// The prompt a session asks through: the access's prompt, with the login
// it gets accepted kept (in memory) as the access's login for the rest of
// the run, so every later session logs in without asking again. Nullptr
// when the access has no prompt.
TQVMailLoginPrompt *QVPostOfficePrompt();

// One entry of a name-completion or address-book control.
struct TQVNameEntry
{
  QString DisplayName;
  QString EMailAddress;
  QString EMailType; // "MAPIPDL" for a distribution list
};
using TQVNameCompletion = QList<TQVNameEntry>;

// The one place the program talks to the mail-system object API and its
// command interface: a session, its root account and a logged-in flag.
class TGW
{
  Q_DECLARE_TR_FUNCTIONS(TGW)

public:
  TGW() = delete;

  // Logs in (asking the user as needed) and gives the owner's address and
  // display name. A failed login leaves nothing behind: the next call tries
  // again, and every call answers false until one succeeds.
  static bool LoginToGW(QString &aEmailAddress, QString &aDisplayName);
  // The same with the remembered login only, never asking.
  static bool LoginToGWNoPrompt(QString &aEmailAddress, QString &aDisplayName);
  // Asks for a mailbox's login (the user may give a colleague's) and, once
  // the post office has accepted it, makes it the session's and the one
  // later logins use. Cancelled or refused: the current login stays.
  static bool SwitchLogin(QString &aEmailAddress, QString &aDisplayName);
  static bool Logout();
  static bool LoggedIn();
  // Run once after each login that opened a new session: work that waited
  // for the post office (items saved while it was out of reach) goes on.
  static void SetLoginFollowUp(std::function<void()> aFollowUp);

  static TGWApiSession *Session();
  static TGWApiAccountPtr Account();

  static TGWApiMessagePtr GetGWMessage(const QString &aMsgId);
  static TGWApiMessagePtr GetGWMessageFromProxy(const QString &aMsgId, const QString &aOwnerEmail);
  static bool IsEmailIncoming(const TGWApiMessagePtr &aMessage);
  static bool Email(const QString &aAddresses);
  static TGWApiMessagePtr CreateDraftMail(const QString &aMessageClass);
  static TGWApiFolderPtr CreateGetFolder(const QString &aFolderName, const QString &aDescription);
  // Raise TQVMailError; callers treat it.
  static void CreateFillCustField(const QString &aFieldName, const QString &aValue, const TGWApiMessagePtr &aMsg);
  static QString GetCustFieldValue(const QString &aFieldName, const TGWApiMessagePtr &aMsg);
  static void SetRecipientsNCC(const TQVNameCompletion &aNCC, const TGWApiMessagePtr &aMsg);
  static void SetRecipientsAB(const TQVNameCompletion &aAB, const TGWApiMessagePtr &aMsg);
  static QString GetRecipList(const TGWApiMessagePtr &aMsg);
  static void OpenGwCalendar(const QDate &aDate);
  // The offset in days the calendar command is given for a date.
  static int CalendarOffset(const QDate &aDate, const QDate &aToday);
  static void RefreshClient();
  static void OpenGWPrintCalendar();
  static bool EmailMult(const QStringList &aAddresses);

  // The commands the bridge hands the command interface, for tests.
  static QStringList EmailCommands(const QString &aAddresses);
};
