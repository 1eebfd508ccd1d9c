// The mail-side companion of Quorvane. Started at login once registered:
// it logs in to the user's post office, shows the mailbox with the
// "Quorvane" menu and files mail into the running Quorvane through its
// automation service on the user's session bus.
//
//   qvbridge               run (once per user)
//   qvbridge --register    start at login from now on
//   qvbridge --unregister  no longer start at login

#include "AddIn.h"
#include "AddinDialogs.h"
#include "AddinRegistration.h"
#include "HelpRouter.h"
#include "QVBridgeExplorer.h"
#include "SentMailWatch.h"
#include "PostOfficeSettings.h"
#include "PostOfficeWindows.h"
#include "QVAppIdentity.h"
#include "QVCommandLine.h"
#include "QVRegRdr.h"
#include "Services.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QTextStream>

namespace {

int registration(const QStringList &aArgs)
{
  QTextStream out(stdout), err(stderr);
  QString error;
  const QString folder = QVAddinAutostartFolder();
  if (aArgs.contains(QLatin1String("--register"))) {
    if (!QVAddinRegister(QFileInfo(QCoreApplication::applicationFilePath()).absoluteFilePath(), folder, error)) {
      err << "qvbridge: " << error << "\n";
      return 1;
    }
    out << "qvbridge starts at login: " << QVAddinAutostartFile(folder) << "\n";
    return 0;
  }
  if (!QVAddinUnregister(folder, error)) {
    err << "qvbridge: " << error << "\n";
    return 1;
  }
  out << "qvbridge no longer starts at login.\n";
  return 0;
}

} // namespace

int main(int argc, char **argv)
{
  const TQVProgramUsage usage{
      .Program = QStringLiteral("qvbridge"),
      .Synopsis = QStringLiteral("[--register | --unregister]"),
      .Description = QStringLiteral(
          "The mail-side companion of Quorvane: logs in to this user's post office, shows\n"
          "the mailbox with its \"Quorvane\" menu and files mail into the running Quorvane\n"
          "(qv) as history. Without an option it runs (once per user)."),
      .Options = QStringLiteral("  --register             Start qvbridge at every login from now on, and end.\n"
                                "  --unregister           No longer start it at login, and end.\n"),
      .KnownOption = [](const QString &aOption) {
        return aOption == QLatin1String("--register") || aOption == QLatin1String("--unregister");
      }};
  if (const int rc = QVAnswerCommandLine(argc, argv, usage); rc >= 0)
    return rc;
  const QStringList args = [&] {
    QStringList a;
    for (int i = 1; i < argc; ++i)
      a << QString::fromLocal8Bit(argv[i]);
    return a;
  }();
  if (args.contains(QLatin1String("--register")) || args.contains(QLatin1String("--unregister"))) {
    QCoreApplication app(argc, argv);
    QVSetAppIdentity();
    return registration(args);
  }

  QApplication app(argc, argv);
  QVSetAppIdentity();
  QApplication::setApplicationDisplayName(QStringLiteral("Quorvane"));
  // About/Help opens the main program's installed help pages.
  THTMLhelpRouter helpRouter;

  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"),
                          QStringLiteral("The session bus is not available: %1").arg(bus.lastError().message()));
    return 1;
  }
  if (!TqvAddIn::ClaimInstance(bus))
    return 0; // one runs already for this user

  TQvbridgeServices services;
  TQVAddinWindowsUI ui;
  TqvAddIn addin(bus, ui);
  addin.SetDatamodSetup([&services](TQVDatamod &aDatamod) { services.InstallDatamod(aDatamod); });
  addin.MainProgram().InitMainProgramPath();

  TQVPostOfficeAccess access = TQVPostOfficeSettings::Load(nullptr);
  if (access.Location.IsEmpty()) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"),
                          QStringLiteral("No post office is set up for you. Start Quorvane once, or set one up "
                                         "with \"qvpostoffice use\"."));
    return 1;
  }
  TQVPostOfficeLoginPrompt prompt(access.Login, [](const QString &aLogin, const QString &aPassword) {
    TQVPostOfficeSettings::SaveLogin(aLogin, aPassword);
  });
  TQVKeptLoginPrompt kept(prompt, access.Login, access.Password);
  TGWApiSession session(access.Location, &kept);
  // Outside addresses are taken in the form the user's setting names, as in
  // qv, so that mail to them goes out (or waits in the outbox) rather than
  // being refused as unknown.
  const QString prefix = TQVRegRdr().INetMailSetting().trimmed();
  session.SetINetPrefix(prefix.isEmpty() ? QStringLiteral("SMTP:") : prefix);
  // The mail application whose contact folder "Address Book Add Update"
  // keeps in step, logged in as the same user.
  TOLApiApplication olApp(access.Location, &kept);
  try {
    session.LoginOrAsk(access.Login, access.Password);
    olApp.ConnectOrAsk(kept.Login, kept.Password);
  } catch (const TQVMailError &e) {
    QMessageBox::critical(nullptr, QStringLiteral("Error"), e.Text());
    return 1;
  }
  addin.SetOLApp(&olApp);
  const TGWApiAccountPtr account = session.RootAccount();
  addin.OnConnection({account->Owner().DisplayName, account->Owner().EmailAddress});
  // Mail the user sends from qv or the post office's own windows.
  TQVSentMailWatch sentElsewhere(bus, account, addin);

  std::function<void()> openExplorer;
  openExplorer = [&] {
    // The mail system of the database qv has open names the windows.
    QApplication::setApplicationDisplayName(addin.ProgramTitle());
    auto *w = new TfrmQVBridgeExplorer(account, addin, openExplorer);
    w->show();
  };
  openExplorer();
  const int rc = app.exec();
  addin.OnDisconnection();
  return rc;
}
