// The colleague of the two-user tests, in a program of its own: logs in to
// the post office, reads every item of the program's classes that arrived
// in the mailbox, accepts it (which tells the sender) and reports what it
// read, one line per item:
//   <task type>\t<subject>\t<sender's display name>\t<from text>\t<RTF body, Base64>\t<task key>
//
//   qv_collaboration_peer <location> <login>
// The passwords come in the environment (QV_PO_SERVER_PASSWORD,
// QV_PO_PASSWORD).
#include "QVCollaboration.h"
#include "QVTask.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 3)
    return 2;
  TQVPostOfficeAccess access;
  access.Location = TQVPostOfficeLocation::FromText(args.at(1), qEnvironmentVariable("QV_PO_SERVER_PASSWORD"));
  access.Login = args.at(2);
  access.Password = qEnvironmentVariable("QV_PO_PASSWORD");
  QVSetPostOfficeAccess(access);
  QString email, name;
  if (!TGW::LoginToGWNoPrompt(email, name)) {
    QTextStream(stderr) << "login failed\n";
    return 1;
  }
  QTextStream out(stdout);
  for (const TGWApiMessagePtr &m : TGW::Account()->RootFolder()->Messages()) {
    if (m->BoxType() != mboxIncoming)
      continue;
    std::unique_ptr<TQVTask> task = TQVEmail::CreateTaskObjFromGWMessage(m);
    if (!task)
      continue;
    // As the colleague's Accept does: the sender is told.
    QString problem;
    if (!TEvents::AcceptEvent(m->MessageId(), &problem) || !problem.isEmpty())
      QTextStream(stderr) << "accept: " << problem << '\n';
    out << task->TaskType() << '\t' << task->Subject() << '\t' << m->Sender().DisplayName << '\t' << task->Sender
        << '\t' << QString::fromLatin1(task->RtfMesg().toUtf8().toBase64()) << '\t' << task->TaskKey() << '\n';
  }
  TGW::Logout();
  return 0;
}
