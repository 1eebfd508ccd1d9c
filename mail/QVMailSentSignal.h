#pragma once

#include <QString>

class QDBusConnection;

// Mail that leaves a mailbox is announced on the user's own session bus,
// so that the user's other programs (the mail-side companion of qv) learn
// of mail sent from any program. The signal names the item only; a
// receiver reads it from the post office under its own login.
namespace QVMailBus {
inline const QString Path = QStringLiteral("/PostOffice");
inline const QString Interface = QStringLiteral("Quorvane.PostOffice");
inline const QString ItemSent = QStringLiteral("ItemSent");
} // namespace QVMailBus

// Sends ItemSent(mailbox login, message id of the sent copy, class). Only
// where a session bus is named in the environment (no bus is started for
// it), or on the bus a test set.
void QVAnnounceMailSent(const QString &aMailbox, const QString &aMessageId, const QString &aClassName);
// Tests direct the announcements to a bus of their own; nullptr returns to
// the session bus.
void QVSetMailAnnounceBus(const QDBusConnection *aBus);
