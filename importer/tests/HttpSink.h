/*
 * Runs a Python HTTP server as a child process for tests and reads back what it received. Both
 * sides meet in a temporary folder: the server's port is read from a file there, and each post is
 * found as a ".body" file with a ".json" file of the same name beside it. A test takes a path from
 * Posts and hands it to Bytes, Request or ReadForm.
 */
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

// The test HTTP server (tests/data/http_sink.py) in a process of its own,
// answering every post with one status, and the posted forms read back
// with python3's email package.
class THttpSink
{
public:
  // Returns once the port file exists, the process has ended or 15 seconds have passed. If no port
  // could be read, Port stays 0, so a test can check it before posting.
  explicit THttpSink(int aStatus = 200)
  {
    fProcess.start(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral(QV_IMPORTER_TEST_DATA "/http_sink.py"), QStringLiteral("--out"), fDir.path(),
                    QStringLiteral("--status"), QString::number(aStatus)});
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(fDir.filePath(QStringLiteral("port"))) && t.elapsed() < 15000 &&
           fProcess.state() != QProcess::NotRunning)
      QThread::msleep(20);
    QFile f(fDir.filePath(QStringLiteral("port")));
    if (f.open(QIODevice::ReadOnly))
      fPort = f.readAll().trimmed().toInt();
  }
  ~THttpSink()
  {
    // The server is stopped here, before the members go, so it no longer uses the folder when that
    // is removed.
    fProcess.kill();
    fProcess.waitForFinished(5000);
  }

  int Port() const { return fPort; }
  QString Url(const QString &aPath = QStringLiteral("/BugReports/MessageReceiver.cgi")) const
  {
    // The path is filled in last, so a percent sequence in it is not taken for a placeholder.
    return QStringLiteral("http://127.0.0.1:%1%2").arg(fPort).arg(aPath);
  }

  QStringList Posts() const
  {
    QStringList out;
    // Sorted by file name, so the order of the list depends on how the server names its files.
    for (const QString &n : QDir(fDir.path()).entryList({QStringLiteral("*.body")}, QDir::Files, QDir::Name))
      out << fDir.filePath(n);
    return out;
  }
  static QByteArray Bytes(const QString &aFile)
  {
    QFile f(aFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  static QJsonObject Request(const QString &aBody)
  {
    // A missing or unreadable file gives empty bytes and therefore an empty object.
    return QJsonDocument::fromJson(Bytes(QString(aBody).replace(QStringLiteral(".body"), QStringLiteral(".json"))))
        .object();
  }

  // The form as python's email package reads it under the request's
  // Content-Type: "fields" (name to text, in order as "order"), "files"
  // (a list of [field name, file name, content type, content, content
  // hex-decoded]).
  static QJsonObject ReadForm(const QString &aBody)
  {
    // The boundary stands only in this header, not in the stored body, so the script puts the
    // header line back in front before parsing.
    const QString type = Request(aBody).value(QStringLiteral("headers")).toObject().value(QStringLiteral("Content-Type")).toString();
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import email,json,sys,binascii\n"
                 "from email import policy\n"
                 "raw=('Content-Type: '+sys.argv[2]+'\\r\\n\\r\\n').encode()+open(sys.argv[1],'rb').read()\n"
                 "m=email.message_from_bytes(raw,policy=policy.HTTP)\n"
                 "f={};o=[];files=[]\n"
                 "for x in m.iter_parts():\n"
                 " n=x.get_param('name',header='content-disposition')\n"
                 " fn=x.get_filename()\n"
                 " b=x.get_payload(decode=True)\n"
                 " if fn is None:\n"
                 "  f[n]=b.decode('utf-8');o.append(n)\n"
                 " else:\n"
                 "  files.append([n,fn,x.get_content_type(),b.decode('latin-1'),binascii.unhexlify(b).decode('latin-1')])\n"
                 "print(json.dumps({'fields':f,'order':o,'files':files}))\n"),
             aBody, type});
    // The script also hex-decodes each file's content. Content that is not hex makes it fail
    // without printing, and the result is an empty object.
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  }

private:
  QTemporaryDir fDir;
  QProcess fProcess;
  int fPort = 0;
};
