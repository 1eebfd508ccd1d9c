#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

// The test SMTP server (tests/data/smtp_sink.py) in a process of its own,
// and what it received, read back with python3's email package.
class TSmtpSink
{
public:
  // Extra arguments go to the script (--auth, --refuse, --cert ...).
  explicit TSmtpSink(const QStringList &aArgs = {})
  {
    fProcess.start(QStringLiteral("/usr/bin/python3"),
                   QStringList{QStringLiteral(QV_OUTPUT_TEST_DATA "/smtp_sink.py"), QStringLiteral("--out"),
                               fDir.path()} +
                       aArgs);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(fDir.filePath(QStringLiteral("port"))) && t.elapsed() < 15000 &&
           fProcess.state() != QProcess::NotRunning)
      QThread::msleep(20);
    QFile f(fDir.filePath(QStringLiteral("port")));
    if (f.open(QIODevice::ReadOnly))
      fPort = f.readAll().trimmed().toInt();
  }
  ~TSmtpSink()
  {
    fProcess.kill();
    fProcess.waitForFinished(5000);
  }

  int Port() const { return fPort; }
  QString Dir() const { return fDir.path(); }
  QString ServerErrors() { return QString::fromUtf8(fProcess.readAllStandardError()); }

  // The received messages' files, in the order they came.
  QStringList Messages() const
  {
    QStringList out;
    for (const QString &n : QDir(fDir.path()).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name))
      out << fDir.filePath(n);
    return out;
  }
  int Lines(const QString &aName) const
  {
    QFile f(fDir.filePath(aName));
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
  }
  QString Text(const QString &aName) const
  {
    QFile f(fDir.filePath(aName));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  // The envelope of a message: from, rcpt, tls, auth.
  static QJsonObject Envelope(const QString &aEml)
  {
    QFile f(QString(aEml).replace(QStringLiteral(".eml"), QStringLiteral(".json")));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
  }

  // The message as python's email package reads it: "headers" (name,
  // value pairs, decoded), "parts" (content types in walk order), "plain",
  // "html", "attachments".
  static QJsonObject Read(const QString &aEml)
  {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import email,json,sys\n"
                            "from email import policy\n"
                            "m=email.message_from_bytes(open(sys.argv[1],'rb').read(),policy=policy.default)\n"
                            "b=lambda k:(lambda p:p.get_content() if p else None)(m.get_body((k,)))\n"
                            "print(json.dumps({'headers':[[k,str(v)] for k,v in m.items()],"
                            "'parts':[x.get_content_type() for x in m.walk()],'plain':b('plain'),'html':b('html'),"
                            "'attachments':[x.get_filename() for x in m.iter_attachments()]}))\n"),
             aEml});
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  }
  // Every value of a header, in order.
  static QStringList Header(const QJsonObject &aMail, const QString &aName)
  {
    QStringList out;
    for (const QJsonValue &v : aMail.value(QStringLiteral("headers")).toArray())
      if (v.toArray().at(0).toString().compare(aName, Qt::CaseInsensitive) == 0)
        out << v.toArray().at(1).toString();
    return out;
  }

private:
  QTemporaryDir fDir;
  QProcess fProcess;
  int fPort = 0;
};

// A self-signed certificate for 127.0.0.1 made with openssl: cert.pem and
// key.pem in the given folder; false when openssl failed.
inline bool QVMakeTestCertificate(const QString &aDir)
{
  QProcess p;
  p.start(QStringLiteral("openssl"),
          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
           QStringLiteral("-nodes"), QStringLiteral("-keyout"), aDir + QStringLiteral("/key.pem"),
           QStringLiteral("-out"), aDir + QStringLiteral("/cert.pem"), QStringLiteral("-days"), QStringLiteral("2"),
           QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
           QStringLiteral("subjectAltName=IP:127.0.0.1")});
  return p.waitForFinished(60000) && p.exitCode() == 0;
}
