#pragma once

#include "GWApi.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>

class TqvAddIn;

// Mail the user sends from other programs reaches the add-in as the post
// office's announcement on the session bus and is handled as mail sent
// here. Only the user's own mailbox counts, the item is read from the post
// office under the add-in's login, and the add-in's own sends (which it
// handles itself) are skipped.
class TQVSentMailWatch : public QObject
{
  Q_OBJECT

public:
  TQVSentMailWatch(QDBusConnection aBus, TGWApiAccountPtr aAccount, TqvAddIn &aAddin, QObject *aParent = nullptr);
  bool Listening() const { return fListening; }

private Q_SLOTS:
  void onItemSent(const QString &aMailbox, const QString &aMessageId, const QString &aClassName,
                  const QDBusMessage &aMessage);

private:
  QDBusConnection fBus;
  TGWApiAccountPtr fAccount;
  TqvAddIn &fAddin;
  bool fListening = false;
};
