#pragma once

#include "OLApi.h"

#include <QCoreApplication>
#include <memory>

// The small wrapper through which the dispatcher uses the other mail
// system for what has a twin in TGW.
class TOL
{
  Q_DECLARE_TR_FUNCTIONS(TOL)

public:
  // Keeps the given application object; without one, makes its own from
  // the post office the program set up.
  explicit TOL(TOLApiApplication *aOLApp = nullptr);
  ~TOL();
  TOL(const TOL &) = delete;
  TOL &operator=(const TOL &) = delete;

  // Connects and takes the user's address and name from the mailbox it
  // logged in to; false, with "Unable to connect to Outlook: " and the
  // reason shown, when either is missing or the connection fails.
  bool LoginToOutlook(QString &aEmailAddress, QString &aDisplayName);
  // The same without showing anything: the reason comes back in aError.
  bool Connect(QString &aEmailAddress, QString &aDisplayName, QString &aError);
  bool LoginToOutlookNoPrompt(QString &aEmailAddress, QString &aDisplayName);
  bool Logout();
  bool Email(const QString &aAddresses);
  TOLApiItemPtr GetOLMessage(const QString &aEntryID, const QString &aStoreID);
  static bool IsEmailIncoming(const TOLApiItemPtr &aItem);

  TOLApiApplication *OLApp() const { return fOLApp; }

private:
  TOLApiApplication *fOLApp;
  std::unique_ptr<TOLApiApplication> fOwnApp;
};
