#include "QVApplication.h"

#include "QVCrashReport.h"

#include <exception>

TQVApplication::TQVApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TQVApplication::notify(QObject *aReceiver, QEvent *aEvent)
{
  return QVDeliverReportingErrors([&] { return QApplication::notify(aReceiver, aEvent); });
}

bool QVDeliverReportingErrors(const std::function<bool()> &aDeliver)
{
  try {
    return aDeliver();
  } catch (const std::exception &e) {
    QVReportUnexpectedError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    QVReportUnexpectedError(QStringLiteral("An error of unknown kind"));
  }
  return false;
}
