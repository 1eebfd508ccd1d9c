#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include <memory>
#include <stdexcept>

// A failed call on the main program's automation object: the text is the
// bus's error message, which the commands show.
class EQVAutomationError : public std::runtime_error
{
public:
  explicit EQVAutomationError(const QString &aMessage)
      : std::runtime_error(aMessage.toStdString()), fMessage(aMessage)
  {}
  const QString &Message() const { return fMessage; }

private:
  QString fMessage;
};

// The main program's automation object as the add-in holds it: bound to
// the connection that owned "Quorvane.ZEB" when it was made, so that an
// object held across a restart of the main program stops answering, as a
// stale automation object does, and a fresh one is made.
// Arguments go in the interface's order; what a method gives back by
// reference comes back as the reply's values, in order.
class TQVZEBObject
{
public:
  // Raises when no program owns the service name.
  static std::unique_ptr<TQVZEBObject> Create(const QDBusConnection &aBus);

  const QString &Owner() const { return fOwner; }

  void IsRunning();
  void c_PrepareForSingleEmail(int aForContacts, int aEmailCount);
  void c_AddSingleEmail(int aIncoming, const QString &aNameList, const QString &aEmailList, const QString &aSubject,
                        const QString &aBody, const QString &aEntryID, const QString &aSendDate,
                        const QString &aAttachmentNameList);
  void c_FinalizeSingleEmail();
  void c_ProcessOLCmd(int aCmd, int aCmd2, const QString &aEntryID, const QString &aNAControl, const QString &aQVDB,
                      int aOppKey);
  // The five values of the open database's connection, each left as given
  // when no database is open. The password stays in memory only.
  void c_GetCurrentDBConStrEx(QString &aProviderType, QString &aServer, QString &aUserName, QString &aPassword,
                              QString &aDBName);
  // The main program's own contact-folder synchronisation window; returns
  // when the user closes it.
  void c_AddUpdateAddressBook();
  // The group choice the add-in offers before a contact sync.
  void c_SelectGroup(const QString &aPrompt, int &aGroupKey, QString &aGroupName);

  // Calls that open windows in the main program wait for them; the quick
  // question whether it is alive does not.
  static constexpr int AliveTimeoutMs = 5000;
  static constexpr int WorkTimeoutMs = 60 * 60 * 1000;

private:
  TQVZEBObject(const QDBusConnection &aBus, QString aOwner) : fBus(aBus), fOwner(std::move(aOwner)) {}
  QVariantList call(const QString &aMethod, const QVariantList &aArgs, int aTimeoutMs = WorkTimeoutMs);

  QDBusConnection fBus;
  QString fOwner;
};
