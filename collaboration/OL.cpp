/*
 * Wraps one mail application object for logging in, opening a draft and fetching a stored item. A
 * TQVMailError raised below is turned here into returned text or a message window, while other
 * exceptions pass through. Connect does the login, and LoginToOutlook only adds the message to it.
 */
#include "OL.h"

#include "GW.h"
#include "WinUtils.h"

TOL::TOL(TOLApiApplication *aOLApp) : fOLApp(aOLApp)
{
  // An object handed in is not owned and must outlive this one; only the one made here is freed
  // with it.
  if (!fOLApp) {
    fOwnApp = std::make_unique<TOLApiApplication>(QVPostOfficeAccess().Location, QVPostOfficePrompt());
    fOLApp = fOwnApp.get();
  }
}

TOL::~TOL() = default;

bool TOL::Connect(QString &aEmailAddress, QString &aDisplayName, QString &aError)
{
  try {
    fOLApp->ConnectOrAsk(QVPostOfficeAccess().Login, QVPostOfficeAccess().Password);
    const TOLApiUser user = fOLApp->GetNamespace(QStringLiteral("MAPI"))->CurrentUser();
    // The throw lands in the catch below, so a nameless mailbox fails like a lost connection, with
    // both outputs untouched.
    if (user.Address.isEmpty() || user.Name.isEmpty())
      throw TQVMailError(tr("The mailbox has no name or no address."));
    aEmailAddress = user.Address;
    aDisplayName = user.Name;
    return true;
  } catch (const TQVMailError &e) {
    aError = e.Text();
    return false;
  }
}

bool TOL::LoginToOutlook(QString &aEmailAddress, QString &aDisplayName)
{
  QString error;
  if (Connect(aEmailAddress, aDisplayName, error))
    return true;
  TWinUtils::ShowMessage(tr("Unable to connect to Outlook: ") + error);
  return false;
}

bool TOL::LoginToOutlookNoPrompt(QString &, QString &)
{
  return true;
}

bool TOL::Logout()
{
  fOLApp->Disconnect();
  return true;
}

bool TOL::Email(const QString &aAddresses)
{
  try {
    TOLApiItemPtr item = fOLApp->CreateItem(olkMail);
    item->SetTo(aAddresses);
    item->Display(false);
    return true;
  } catch (const TQVMailError &e) {
    // Only this exact text, in whatever case, counts as success.
    if (e.Text().toLower() == QLatin1String("incorrect function"))
      return true;
    TWinUtils::ShowMessage(e.Text());
    return false;
  }
}

TOLApiItemPtr TOL::GetOLMessage(const QString &aEntryID, const QString &aStoreID)
{
  try {
    return fOLApp->GetNamespace(QStringLiteral("MAPI"))->GetItemFromID(aEntryID, aStoreID);
  } catch (const TQVMailError &e) {
    TWinUtils::ShowMessage(e.Text());
    return nullptr;
  }
}

bool TOL::IsEmailIncoming(const TOLApiItemPtr &aItem)
{
  return aItem && !aItem->ReceivedByName().isEmpty();
}
