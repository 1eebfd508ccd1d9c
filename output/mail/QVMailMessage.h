#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

// One outgoing message of the mass mailer, built as MIME text: UTF-8
// throughout, Date and Message-ID set here (the SMTP transport adds
// neither). With an HTML body the message is multipart/mixed holding a
// multipart/alternative of text/plain and text/html, then one part per
// attachment; without one, the plain body comes first.
struct TQVMailMessage
{
  QString FromName;
  QString FromAddress;
  QString ReplyTo;
  QString To;
  QString Subject;
  // Extra header lines, each "Name: value", already checked by
  // QVCheckHeaderLine.
  QStringList Headers;
  QString PlainBody;
  QString HTMLBody;
  // Paths of files to attach.
  QStringList Attachments;
  // Asks for a read receipt to the From address.
  bool ReturnReceipt = false;
};

class QVMail
{
  Q_DECLARE_TR_FUNCTIONS(QVMail)

public:
  QVMail() = delete;

// The message as the server receives it (CR LF line ends); empty with the
// reason in aError when an attachment cannot be read.
static QByteArray Build(const TQVMailMessage &aMessage, QString *aError = nullptr);

// The bare address when the text holds exactly one mailbox and nothing
// else (no list, no line break); else empty.
static QString SingleAddress(const QString &aText);

// Checks one header line the user wrote. True and the line's name and
// value when it is "Name: value" with a name the mailer does not write
// itself; otherwise false and the reason in aReason.
static bool CheckHeaderLine(const QString &aLine, QString &aName, QString &aValue, QString &aReason);

// Line breaks and other control characters of a value merged into a
// header or an address become blanks, so a value cannot start a header.
static QString HeaderSafe(const QString &aValue);
};
