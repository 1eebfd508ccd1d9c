/*
 * Wraps the main program's automation interface as blocking D-Bus calls. Create looks up who owns
 * the service and binds the object to that owner; the public methods pack their arguments in order
 * and go through call, which returns the reply's values or throws EQVAutomationError. Methods with
 * results check the number of values before they touch the caller's variables.
 */
#include "ZEBClient.h"

#include "QVAddinNames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

std::unique_ptr<TQVZEBObject> TQVZEBObject::Create(const QDBusConnection &aBus)
{
  if (!aBus.isConnected())
    throw EQVAutomationError(QStringLiteral("The session bus is not available: %1").arg(aBus.lastError().message()));
  // The owner is the bus's unique connection name, such as :1.42, which a restarted program does
  // not get again.
  const QDBusReply<QString> owner = aBus.interface()->serviceOwner(QVAddinBus::ZEBService);
  if (!owner.isValid() || owner.value().isEmpty())
    throw EQVAutomationError(QStringLiteral("Quorvane's automation object could not be created: %1")
                                 .arg(owner.error().message()));
  return std::unique_ptr<TQVZEBObject>(new TQVZEBObject(aBus, owner.value()));
}

QVariantList TQVZEBObject::call(const QString &aMethod, const QVariantList &aArgs, int aTimeoutMs)
{
  QDBusMessage msg = QDBusMessage::createMethodCall(fOwner, QVAddinBus::ZEBPath, QVAddinBus::ZEBInterface, aMethod);
  msg.setArguments(aArgs);
  // Blocks the calling thread without running its event loop, for up to an hour by default. A
  // timeout also comes back as an error message and so throws.
  const QDBusMessage reply = fBus.call(msg, QDBus::Block, aTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage)
    throw EQVAutomationError(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
  return reply.arguments();
}

void TQVZEBObject::IsRunning()
{
  // The reply's content is ignored: returning at all means the object answers, and an exception
  // means it does not, after at most about five seconds.
  call(QStringLiteral("IsRunning"), {}, AliveTimeoutMs);
}

void TQVZEBObject::c_PrepareForSingleEmail(int aForContacts, int aEmailCount)
{
  call(QStringLiteral("c_PrepareForSingleEmail"), {aForContacts, aEmailCount});
}

void TQVZEBObject::c_AddSingleEmail(int aIncoming, const QString &aNameList, const QString &aEmailList,
                                    const QString &aSubject, const QString &aBody, const QString &aEntryID,
                                    const QString &aSendDate, const QString &aAttachmentNameList)
{
  // Each value's C++ type fixes its D-Bus type: one int and seven strings give the signature
  // isssssss. Changing a parameter's type or place changes what the other side receives.
  call(QStringLiteral("c_AddSingleEmail"),
       {aIncoming, aNameList, aEmailList, aSubject, aBody, aEntryID, aSendDate, aAttachmentNameList});
}

void TQVZEBObject::c_FinalizeSingleEmail()
{
  call(QStringLiteral("c_FinalizeSingleEmail"), {});
}

void TQVZEBObject::c_ProcessOLCmd(int aCmd, int aCmd2, const QString &aEntryID, const QString &aNAControl,
                                  const QString &aQVDB, int aOppKey)
{
  call(QStringLiteral("c_ProcessOLCmd"), {aCmd, aCmd2, aEntryID, aNAControl, aQVDB, aOppKey});
}

void TQVZEBObject::c_GetCurrentDBConStrEx(QString &aProviderType, QString &aServer, QString &aUserName,
                                          QString &aPassword, QString &aDBName)
{
  const QVariantList out = call(QStringLiteral("c_GetCurrentDBConStrEx"),
                                {aProviderType, aServer, aUserName, aPassword, aDBName}, AliveTimeoutMs);
  if (out.size() != 5)
    throw EQVAutomationError(QStringLiteral("c_GetCurrentDBConStrEx answered %1 values instead of 5").arg(out.size()));
  aProviderType = out[0].toString();
  aServer = out[1].toString();
  aUserName = out[2].toString();
  aPassword = out[3].toString();
  aDBName = out[4].toString();
}

void TQVZEBObject::c_AddUpdateAddressBook()
{
  call(QStringLiteral("c_AddUpdateAddressBook"), {});
}

void TQVZEBObject::c_SelectGroup(const QString &aPrompt, int &aGroupKey, QString &aGroupName)
{
  // Three values go out but two come back, since the prompt is input only; the key and the name
  // are therefore out[0] and out[1].
  const QVariantList out = call(QStringLiteral("c_SelectGroup"), {aPrompt, aGroupKey, aGroupName});
  if (out.size() != 2)
    throw EQVAutomationError(QStringLiteral("c_SelectGroup answered %1 values instead of 2").arg(out.size()));
  aGroupKey = out[0].toInt();
  aGroupName = out[1].toString();
}
