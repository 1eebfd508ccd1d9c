/*
 * Sets up what windowed programs share: widget style, directory user interface and error box.
 */
#include "QVWindows.h"

#include "CustomMsg.h"
#include "LDAPUserInterface.h"
#include "WinUtils.h"

#include <QApplication>
#include <QStyleFactory>

void QVInitWindows(QApplication &aApp)
{
  if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    aApp.setStyle(fusion);
  // Static, because the pointer handed over must outlive this call.
  static TLDAPWidgetUserInterface ldapUI;
  SetLDAPUserInterface(&ldapUI);
}

void QVInstallMessageBoxHandler()
{
  TWinUtils::SetMessageHandler([](const QString &aText) { CustomMessageDlg(aText, mtError, mbOK); });
}
