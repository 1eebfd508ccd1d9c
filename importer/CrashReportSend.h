#pragma once

#include "UniMsgClasses.h"

#include <QString>
#include <vector>

// Where crash reports go, from the settings (QVCrashReportReg).
struct TQVCrashReportTarget
{
  QString Address; // empty: reports are not sent
  QString Recipient;
  bool Encrypted = true;

  bool IsSet() const { return !Address.isEmpty(); }
  // The host alone, for telling the user where a report would go.
  QString Host() const;

  static TQVCrashReportTarget FromSettings();
  // A bare host gets https and the receiver's path; "http://" stays plain.
  static QString NormalizeAddress(const QString &aEndpoint);
};

// "Bug report from " and the sending program.
QString QVCrashReportSubject(const QString &aProgram);

// Posts the report: the fields "MailBody", "MailSubject" and "MailTo" and
// each attachment (from memory). True only when the receiver answered 200.
bool DoSendReport(const QString &aMessage, const QString &aSubject, const std::vector<TAttachedFile> &aAttachments,
                  const QString &aMailTo, const QString &aAddress, QString *aError = nullptr);
