/*
 * Routes error reports into a message box, shown on the thread of the application object and one
 * at a time.
 */
#include "QVMessageHandler.h"

#include "CustomMsg.h"
#include "WinUtils.h"

#include <QApplication>
#include <QThread>

namespace {

QtMessageHandler gPrevious = nullptr;
bool gShowing = false;

void showError(const QString &aText)
{
  // A box opened while another is showing (a report about the report)
  // only goes to the error output.
  if (gShowing)
    return;
  // The box runs its own event loop, so further reports can arrive before CustomMessageDlg
  // returns.
  gShowing = true;
  CustomMessageDlg(aText, mtError, mbOK);
  gShowing = false;
}

void handler(QtMsgType aType, const QMessageLogContext &aContext, const QString &aMessage)
{
  if (gPrevious)
    gPrevious(aType, aContext, aMessage);
  if (aType != QtCriticalMsg && aType != QtFatalMsg)
    return;
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!app)
    return;
  // From another thread a critical message is queued to the application's thread; a fatal one is
  // not, since Qt ends the program once the handler returns.
  if (QThread::currentThread() == app->thread())
    showError(aMessage);
  else if (aType == QtCriticalMsg)
    QMetaObject::invokeMethod(app, [aMessage] { showError(aMessage); }, Qt::QueuedConnection);
}

} // namespace

void QVInstallMessageHandler()
{
  gPrevious = qInstallMessageHandler(handler);
  TWinUtils::SetMessageHandler([](const QString &aText) { showError(aText); });
}
