/*
 * Reads from the settings where crash reports go and posts a report there as a form message. The
 * address is normalised on reading, and an empty one means that nothing is sent, which
 * DoSendReport checks before it builds the message.
 */
#include "CrashReportSend.h"

#include "QVCrashReport.h"
#include "QVSettingsNames.h"
#include "VZRegistry.h"

#include <QUrl>

QString TQVCrashReportTarget::Host() const
{
  return QUrl(Address).host();
}

// Returns an empty string for blank input, an invalid URL, a missing host or a scheme other than
// http and https.
QString TQVCrashReportTarget::NormalizeAddress(const QString &aEndpoint)
{
  QString text = aEndpoint.trimmed();
  if (text.isEmpty())
    return {};
  if (!text.contains(QStringLiteral("://")))
    text.prepend(QStringLiteral("https://"));
  QUrl url(text);
  if (!url.isValid() || url.host().isEmpty() ||
      (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 &&
       url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) != 0))
    return {};
  // Only a missing or bare "/" path gets the receiver's path; a path given in the settings is
  // kept.
  if (url.path().isEmpty() || url.path() == QLatin1String("/"))
    url.setPath(QStringLiteral("/BugReports/MessageReceiver.cgi"));
  return url.toString();
}

TQVCrashReportTarget TQVCrashReportTarget::FromSettings()
{
  TQVCrashReportTarget target;
  TVZRegistry reg;
  if (!reg.OpenKeyReadOnly(QVRegKey::Root + QLatin1Char('\\') + QVCrashReportReg::Key))
    return target;
  try {
    target.Address = NormalizeAddress(reg.ReadStringDef(QVCrashReportReg::Endpoint, QString()));
    target.Recipient = reg.ReadStringDef(QVCrashReportReg::Recipient, QString());
  } catch (const std::exception &) {
    // A failed read of either value clears the address, so the target counts as not set.
    target.Address.clear();
  }
  // Tested on the normalised address, where a bare host already has https; an empty address leaves
  // this true.
  target.Encrypted = !target.Address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive);
  return target;
}

QString QVCrashReportSubject(const QString &aProgram)
{
  return QStringLiteral("Bug report from ") + aProgram;
}

bool DoSendReport(const QString &aMessage, const QString &aSubject, const std::vector<TAttachedFile> &aAttachments,
                  const QString &aMailTo, const QString &aAddress, QString *aError)
{
  // aError is optional and is written here only when given.
  if (aAddress.isEmpty()) {
    if (aError)
      *aError = QStringLiteral("No address for reports is set.");
    return false;
  }
  TMsgBase msg;
  msg.AddFieldValuePair(QStringLiteral("MailBody"), aMessage);
  msg.AddFieldValuePair(QStringLiteral("MailSubject"), aSubject);
  msg.AddFieldValuePair(QStringLiteral("MailTo"), aMailTo);
  for (const TAttachedFile &a : aAttachments)
    msg.AttachContent(a.FileName, a.FileContent, a.Hexed);
  return msg.SendViaHTTP(aAddress, 0, aError);
}
