#pragma once

#include <QString>
#include <QStringList>

// Reports of unexpected errors: an error that escapes an event handler and a
// fatal signal are written to the folder "Crash Reports" under the log
// folder, with secrets cut out, and offered to the user, who alone decides
// whether one leaves the machine. Sending and the question are the
// program's: it installs an IQVCrashReportUI; without one, reports only stay
// in the folder.

namespace QVCrashReportReg {
// Relative to the product key.
inline const QString Key = QStringLiteral("Options\\Crash Reports");
// The address reports are posted to ("https://host" or a whole address;
// "http://..." posts unencrypted). Unset: reports are not sent.
inline const QString Endpoint = QStringLiteral("Report Endpoint");
// The e-mail address the posted report names as its recipient.
inline const QString Recipient = QStringLiteral("Report Recipient");
} // namespace QVCrashReportReg

// Asks the user about one report and sends it on consent.
class IQVCrashReportUI
{
public:
  virtual ~IQVCrashReportUI() = default;
  // aReport is the text as saved (secrets cut); aFile the saved file.
  // aAtStart: a report of an earlier run, offered when the program starts.
  virtual void OfferReport(const QString &aReport, const QString &aFile, bool aAtStart) = 0;
};

void QVSetCrashReportUI(IQVCrashReportUI *aUI);
IQVCrashReportUI *QVCrashReportUI();

// The folder of saved reports, ending with "/".
QString QVCrashReportFolder();

// The text with passwords, connection strings and credentials in
// addresses replaced, so that no report shown, saved or sent holds them.
QString QVCutSecrets(const QString &aText);

// The name of the running program (its file name), for report subjects.
QString QVProgramName();

// Installs handlers for fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGABRT): each writes the signal and a backtrace to a report of this
// process in the report folder, then lets the signal end the program.
void QVInstallFatalSignalHandlers();

// Saves a report of an error that escaped (its text, the program, the
// time, where it was caught) and offers it through the installed UI.
// Returns the saved file, or empty when it could not be written.
QString QVReportUnexpectedError(const QString &aWhat);

// Reports of earlier runs that were never offered (a fatal signal ends a
// program before it can ask).
QStringList QVPendingCrashReports();
// Offers each pending report through the installed UI and marks it
// offered; the file stays in the folder.
void QVOfferPendingCrashReports();
