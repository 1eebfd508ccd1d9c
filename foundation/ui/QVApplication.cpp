#include "QVApplication.h"

#include "QVCrashReport.h"

#include <exception>

TQVApplication::TQVApplication(int &argc, char **argv) : QApplication(argc, argv)
{
  setStyleSheet(QVFocusFrameStyleSheet());
}

QString QVFocusFrameStyleSheet()
{
  // One width in both states: a width that changed with the focus would
  // need the view laid out again.
  return QStringLiteral("QAbstractItemView { border: 2px solid palette(midlight); } "
                        "QAbstractItemView:focus { border: 2px solid palette(highlight); }");
}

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
