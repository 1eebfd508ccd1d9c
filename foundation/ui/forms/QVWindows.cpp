#include "QVWindows.h"

#include "CustomMsg.h"
#include "LDAPUserInterface.h"
#include "QVIcons.h"
#include "WinUtils.h"

#include <QApplication>
#include <QStyleFactory>
#include <QThread>

namespace {

QtMessageHandler gPreviousHandler = nullptr;
bool gShowingError = false;

void showError(const QString &aText)
{
  // A box asked for while another is showing (a report about the report)
  // only goes to the error output.
  if (gShowingError)
    return;
  gShowingError = true;
  CustomMessageDlg(aText, mtError, mbOK);
  gShowingError = false;
}

void qtMessageHandler(QtMsgType aType, const QMessageLogContext &aContext, const QString &aMessage)
{
  if (gPreviousHandler)
    gPreviousHandler(aType, aContext, aMessage);
  if (aType != QtCriticalMsg && aType != QtFatalMsg)
    return;
  auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
  if (!app)
    return;
  if (QThread::currentThread() == app->thread())
    showError(aMessage);
  else if (aType == QtCriticalMsg)
    QMetaObject::invokeMethod(app, [aMessage] { showError(aMessage); }, Qt::QueuedConnection);
}

} // namespace

void QVInitWindows(QApplication &aApp)
{
  if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    aApp.setStyle(fusion);
  QVInitIconTheme();
  static TLDAPWidgetUserInterface ldapUI;
  SetLDAPUserInterface(&ldapUI);
}

void QVInstallMessageBoxHandler()
{
  TWinUtils::SetMessageHandler([](const QString &aText) { showError(aText); });
  // Qt's critical and fatal messages too; every message still goes on to
  // the error output.
  QtMessageHandler previous = qInstallMessageHandler(qtMessageHandler);
  if (previous != qtMessageHandler)
    gPreviousHandler = previous;
}
