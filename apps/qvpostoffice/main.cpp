// The post office's administration: mailboxes, distribution lists and
// proxy grants. A console program; passwords are read from the standard
// input (one a line, not echoed on a terminal), never from the command
// line, where other users could see them.
//
//   qvpostoffice [--location <file or connection text>] <command> ...
//     use                                   remember the location as this user's post office
//     add-mailbox <login> <display name> <address>   (password from input)
//     set-password <login>                            (password from input)
//     add-list <name> <display name> <member>...
//     add-book <login> <name>               a personal address book of the mailbox
//     grant <owner> <proxy>    revoke <owner> <proxy>
//     list

#include "PostOfficeSettings.h"
#include "QVAppIdentity.h"
#include "QVCommandLine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <termios.h>
#include <unistd.h>

namespace {

// Reads one line from standard input and returns it without the line break; at end of input the
// result is empty. Echo is switched off only on a terminal, so piped input works without a prompt.
// The prompt goes to standard error to keep standard output for results.
QString readSecret(const QString &aPrompt)
{
  QTextStream err(stderr);
  const bool tty = isatty(STDIN_FILENO);
  termios old{};
  if (tty) {
    // The stream is buffered, so without the flush the program would wait for input before the
    // prompt is visible.
    err << aPrompt << Qt::flush;
    // The settings are kept whole and only a copy loses its echo flag, so the terminal can be put
    // back exactly as it was.
    tcgetattr(STDIN_FILENO, &old);
    termios quiet = old;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  // This stream may read ahead past the first line and drops the rest when it goes. A command that
  // needed two secrets would have to share one stream between the reads.
  QTextStream in(stdin);
  const QString line = in.readLine();
  if (tty) {
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    // The user's Enter was not echoed either, so the line is ended here.
    err << "\n";
  }
  return line;
}

// Serves both the early answer to the command line and the text usage() prints. The commands
// listed here are only text; a new one also needs an entry in kCommands and a branch in main.
const TQVProgramUsage kUsage{
    .Program = QStringLiteral("qvpostoffice"),
    .Synopsis = QStringLiteral("[--location <file or connection text>] <command> ..."),
    .Description = QStringLiteral(
        "Administers the team's post office: mailboxes, distribution lists, address books\n"
        "and proxy grants. Passwords are read from standard input (one a line, not echoed\n"
        "on a terminal), never from the command line. Without --location it works on this\n"
        "user's post office (set up by qvsetup or \"use\")."),
    .Options = QStringLiteral(
        "  --location <text>      The post office's file, or a server's connection text\n"
        "                         (its password in the environment's QV_PO_SERVER_PASSWORD).\n"
        "\n"
        "Commands:\n"
        "  use                                  Make the location this user's post office.\n"
        "  add-mailbox <login> <name> <address> Add a mailbox (password from input).\n"
        "  set-password <login>                 Set a mailbox's password (from input).\n"
        "  add-list <name> <display name> <member>...  Add a distribution list.\n"
        "  add-book <login> <name>              Add a personal address book to a mailbox.\n"
        "  grant <owner> <proxy>                Let <proxy> open <owner>'s mailbox.\n"
        "  revoke <owner> <proxy>               Take that back.\n"
        "  list                                 List the mailboxes and lists.\n"
        "  failed-logins                        List names with failed logins since their last\n"
        "                                       good one: count, last failure (UTC), locked until.\n"
        "  unlock <login>                       Clear a mailbox's failed logins.\n"),
    .OptionsWithValue = {QStringLiteral("--location")},
    .OptionsBeforeFirstWordOnly = true};

// What a command takes: how many words follow it (at least, at most; -1:
// any number).
struct TCommand
{
  const char *Name;
  int MinWords;
  int MaxWords;
};
// Checked before anything is opened. A name entered here without a branch in main would pass the
// checks, do nothing and still exit with 0. For add-list the three words are the name, the display
// name and at least one member.
constexpr TCommand kCommands[] = {
    {"use", 0, 0},   {"add-mailbox", 3, 3}, {"set-password", 1, 1}, {"add-list", 3, -1},
    {"add-book", 2, 2}, {"grant", 2, 2},      {"revoke", 2, 2},       {"list", 0, 0},
    {"failed-logins", 0, 0}, {"unlock", 1, 1},
};

// Returns the exit code so that callers can write "return usage(...)". 2 stands for a wrong
// command line, 1 for a command that failed. Without a reason only the usage text is printed.
int usage(const QString &aWhy = {})
{
  QTextStream err(stderr);
  if (!aWhy.isEmpty())
    err << "qvpostoffice: " << aWhy << "\n\n";
  err << QVUsageText(kUsage);
  return 2;
}

} // namespace

int main(int argc, char **argv)
{
  // A result of 0 or more means the command line has been dealt with and is the exit code; a
  // negative one lets the program go on.
  if (const int rc = QVAnswerCommandLine(argc, argv, kUsage); rc >= 0)
    return rc;
  QCoreApplication app(argc, argv);
  QVSetAppIdentity();
  QStringList args = app.arguments().mid(1);
  QTextStream out(stdout), err(stderr);

  TQVPostOfficeAccess access = TQVPostOfficeSettings::Load(nullptr);
  TQVPostOfficeLocation location = access.Location;
  // The option counts only as the first argument. From "--location po.db list" the location takes
  // two words and "list" is left as the command.
  const bool locationGiven = args.size() >= 2 && args.first() == QLatin1String("--location");
  if (locationGiven) {
    // A server's password comes from the environment, since a command line can be seen by other
    // users.
    location = TQVPostOfficeLocation::FromText(args.at(1), qEnvironmentVariable("QV_PO_SERVER_PASSWORD"));
    args = args.mid(2);
  }
  if (args.isEmpty())
    return usage(QStringLiteral("a command is missing"));
  const QString command = args.takeFirst();
  const TCommand *known = nullptr;
  for (const TCommand &c : kCommands)
    if (command == QLatin1String(c.Name))
      known = &c;
  if (!known)
    return usage(QStringLiteral("unknown command \"%1\"").arg(command));
  // The branches below rely on this check when they use args.at() without looking at the size.
  // "grant alice" has 1 word where 2 are needed and is refused; "add-list sales Sales alice bob"
  // has 4, at least 3, and passes as there is no upper limit.
  if (args.size() < known->MinWords || (known->MaxWords >= 0 && args.size() > known->MaxWords))
    return usage(QStringLiteral("\"%1\" takes %2%3 word(s) after it, not %4")
                     .arg(command, known->MaxWords < 0 ? QStringLiteral("at least ") : QString())
                     .arg(known->MinWords)
                     .arg(args.size()));
  // Neither the option nor the stored settings named a place. The default file is used only if it
  // exists, because opening a file location can create a new post office, which a plain "list"
  // should not do.
  if (location.IsEmpty()) {
    // The file qvsetup lays down, when it is there.
    const QString file = QVDefaultPostOfficeFile();
    if (!QFileInfo::exists(file)) {
      err << "No post office is set up for this user. Run \"qvsetup\" to set up one of a single mailbox, or "
             "make one with \"qvpostoffice --location <file> use\" (or name a server's).\n";
      return 1;
    }
    location = TQVPostOfficeLocation::FromText(file);
  }

  QString error;
  // A null result leaves the reason in error, the same string the commands below fill when they
  // fail.
  auto po = TQVPostOffice::Open(location, error);
  if (!po) {
    err << error << "\n";
    return 1;
  }
  bool ok = true;
  // Stored only after the post office has opened, so a location that cannot be opened never
  // replaces the user's present one.
  if (command == QLatin1String("use")) {
    TQVPostOfficeSettings::SaveLocation(location);
    out << "This user's post office is now " << location.ToText() << ".\n";
  } else if (command == QLatin1String("add-mailbox")) {
    const QString password = readSecret(QStringLiteral("Password for %1: ").arg(args.at(0)));
    ok = po->AddMailbox(args.at(0), args.at(1), args.at(2), password, error);
  } else if (command == QLatin1String("set-password")) {
    const QString password = readSecret(QStringLiteral("New password for %1: ").arg(args.at(0)));
    TQVMailboxInfo box;
    // Distribution lists are found by name too, so the kind is checked as well; it is read only
    // once the lookup has filled box. The lookup gives no reason of its own, hence the message
    // made here.
    ok = po->FindMailbox(args.at(0), box) && box.Kind == mbkUser;
    if (!ok)
      error = QStringLiteral("There is no mailbox \"%1\".").arg(args.at(0));
    else
      ok = po->SetPassword(box.Login, password, error);
  } else if (command == QLatin1String("add-list")) {
    // Everything from the third word on is a member.
    ok = po->AddList(args.at(0), args.at(1), args.mid(2), error);
  } else if (command == QLatin1String("add-book")) {
    // Has to be passed for the new book's details, which this program does not use.
    TQVAddressBookInfo book;
    ok = po->AddAddressBook(args.at(0), args.at(1), book, error);
  } else if (command == QLatin1String("grant")) {
    ok = po->Grant(args.at(0), args.at(1), error);
  } else if (command == QLatin1String("revoke")) {
    ok = po->Revoke(args.at(0), args.at(1), error);
  } else if (command == QLatin1String("list")) {
    // Tab-separated columns. A list has MAPIPDL where a mailbox has its address, then its members,
    // as in "sales, Sales, MAPIPDL, alice,bob".
    for (const TQVMailboxInfo &m : po->Mailboxes()) {
      if (m.Kind == mbkList)
        out << m.Login << "\t" << m.DisplayName << "\tMAPIPDL\t" << m.Members.join(QLatin1Char(',')) << "\n";
      else
        out << m.Login << "\t" << m.DisplayName << "\t" << m.Address << "\n";
    }
  } else if (command == QLatin1String("failed-logins")) {
    // A name that is not locked gets "-" in the last column, so each line has four columns.
    for (const TQVPostOffice::TLoginFailures &f : po->LoginFailures())
      out << f.Name << "\t" << f.Count << "\t" << f.Last.toString(Qt::ISODate) << "\t"
          << (f.LockedUntil.isValid() ? f.LockedUntil.toString(Qt::ISODate) : QStringLiteral("-")) << "\n";
  } else if (command == QLatin1String("unlock")) {
    ok = po->ClearLoginFailures(args.at(0), error);
  }
  if (!ok) {
    err << error << "\n";
    return 1;
  }
  return 0;
}
