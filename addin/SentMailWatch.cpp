/*
 * Listens on the bus for announcements of sent mail and passes those that come from another
 * connection and name the user's own mailbox to the add-in's ItemSend, as items read from the
 * account.
 */
#include "SentMailWatch.h"

#include "AddIn.h"
#include "QVMailSentSignal.h"

TQVSentMailWatch::TQVSentMailWatch(QDBusConnection aBus, TGWApiAccountPtr aAccount, TqvAddIn &aAddin,
                                   QObject *aParent)
    : QObject(aParent), fBus(std::move(aBus)), fAccount(std::move(aAccount)), fAddin(aAddin)
{
  // The empty service name accepts the signal from any sender; the slot's trailing QDBusMessage is
  // what lets the handler see who sent it.
  fListening = fBus.connect(QString(), QVMailBus::Path, QVMailBus::Interface, QVMailBus::ItemSent, this,
                            SLOT(onItemSent(QString, QString, QString, QDBusMessage)));
}

void TQVSentMailWatch::onItemSent(const QString &aMailbox, const QString &aMessageId, const QString &,
                                  const QDBusMessage &aMessage)
{
  if (aMessage.service() == fBus.baseService())
    return;
  if (aMailbox.compare(fAccount->Login(), Qt::CaseInsensitive) != 0)
    return;
  try {
    TGWApiMessagePtr m = fAccount->GetMessage(aMessageId);
    TOLApiItem item(fAccount, m->Item(), oldfInbox);
    fAddin.ItemSend(item);
  } catch (const TQVMailError &) {
    // Gone again, or not this user's to read: nothing to file.
  }
}
