#include "QVMailSentSignal.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <memory>

namespace {
std::unique_ptr<QDBusConnection> &announceBus()
{
  static std::unique_ptr<QDBusConnection> bus;
  return bus;
}
} // namespace

void QVSetMailAnnounceBus(const QDBusConnection *aBus)
{
  announceBus() = aBus ? std::make_unique<QDBusConnection>(*aBus) : nullptr;
}

void QVAnnounceMailSent(const QString &aMailbox, const QString &aMessageId, const QString &aClassName)
{
  QDBusMessage signal = QDBusMessage::createSignal(QVMailBus::Path, QVMailBus::Interface, QVMailBus::ItemSent);
  signal << aMailbox << aMessageId << aClassName;
  if (announceBus()) {
    announceBus()->send(signal);
    return;
  }
  // Without a named bus nothing is announced: asking for the session bus
  // would otherwise try to start one.
  if (!qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
    return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (bus.isConnected())
    bus.send(signal);
}
