// A second user in a process of its own: logs in to the post office given
// and sends, so that tests see two programs writing at once.
//
//   qv_postoffice_peer <location> <login> send <count> <recipient>...
//
// The server password and the mailbox password come in the environment
// (QV_PO_SERVER_PASSWORD, QV_PO_PASSWORD), never on the command line.
#include "GWApi.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 6 || args.at(3) != QLatin1String("send")) {
    QTextStream(stderr) << "usage: qv_postoffice_peer <location> <login> send <count> <recipient>...\n";
    return 2;
  }
  const TQVPostOfficeLocation location =
      TQVPostOfficeLocation::FromText(args.at(1), qEnvironmentVariable("QV_PO_SERVER_PASSWORD"));
  try {
    TGWApiSession session(location, nullptr);
    session.Login(args.at(2), qEnvironmentVariable("QV_PO_PASSWORD"));
    TGWApiAccountPtr account = session.RootAccount();
    const int count = args.at(4).toInt();
    for (int i = 0; i < count; ++i) {
      TGWApiMessagePtr draft = account->WorkFolder()->AddMessage(QStringLiteral("GW.MESSAGE.MAIL"));
      draft->Change([&](TQVMailItem &m) {
        m.Subject = QStringLiteral("%1 #%2").arg(args.at(2)).arg(i);
        m.PlainText = QStringLiteral("sent at once");
        for (int r = 5; r < args.size(); ++r)
          m.Recipients << TQVMailRecipient{args.at(r), QString(), mttTo, false};
      });
      draft->Send();
      // Between two sends the program waits for its user, as programs do.
      QCoreApplication::processEvents();
    }
  } catch (const TQVMailError &e) {
    QTextStream(stderr) << e.Text() << "\n";
    return 1;
  }
  return 0;
}
