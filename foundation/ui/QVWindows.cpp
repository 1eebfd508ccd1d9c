#include "QVWindows.h"

#include "LDAPUserInterface.h"

#include <QApplication>
#include <QStyleFactory>

void QVInitWindows(QApplication &aApp)
{
  if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    aApp.setStyle(fusion);
  static TLDAPWidgetUserInterface ldapUI;
  SetLDAPUserInterface(&ldapUI);
}
