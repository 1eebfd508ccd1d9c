/*
 * Turns contact keys into entries of a recipient list, either one contact with an address picked
 * through a callback or a whole batch without asking. Both ways check the user's right through the
 * e-mail core before the shared list model gets an entry. Names, addresses and group or filter
 * members come from the global data module, and the lookups give up early when there is none.
 * Refusals of a single contact come back as a result code with a message, while a batch gathers
 * its unusable contacts in the list model for the caller to report afterwards.
 */
#include "AddressBookCore.h"

#include "EmailCore.h"
#include "QVDataModule.h"
#include "VZUtils.h"

#include <QEventLoop>

// Neither object is owned: the list is held by reference and the filler by pointer, so both must
// outlive this one.
TQVAddressBookCore::TQVAddressBookCore(TQVDBDataFiller *aFiller, TQVRecipListModel &aList)
    : fFiller(aFiller), fList(aList)
{
}

QString TQVAddressBookCore::AlreadyAddedText()
{
  return tr("This contact has already been added to the recipient list.  ") +
         tr("To add other email addresses for this contact to the recipient ") +
         tr("list right-click on this contact's entry in the recipient ") +
         tr("list and select the secondary email address you wish to add.");
}

QString TQVAddressBookCore::NoEmailsText()
{
  return tr("This Contact has no Email addresses.");
}

QString TQVAddressBookCore::NoValidEmailsText()
{
  return tr("The following Contacts do not have valid email addresses.  If you want these contacts to be added to "
            "the email list make sure they have an email address and add the Group or Filter again.");
}

TQVAddressBookCore::TAddResult TQVAddressBookCore::AddContact(int aNAKey, TQVRecipType aType,
                                                              const TChooser &aChoose, QString &aMessage)
{
  // Clearing first means that a cancelled choice, or a missing data module, returns with an empty
  // message, so callers must not expect text with every failure.
  aMessage.clear();
  if (fList.IsContactInRecipList(aNAKey)) {
    aMessage = AlreadyAddedText();
    return abListed;
  }
  TQVDatamod *datamod = QVDatamod();
  if (!datamod)
    return abNoEmail;
  const QString name = datamod->GetContactDisplayNameFromKey(aNAKey);
  // The same right as every other way of adding a recipient: its mail is
  // filed in the contact's history.
  if (!TSendEmailCore::MayAddRecipient(fFiller, aNAKey, name)) {
    aMessage = TSendEmailCore::NoModifyRightText(fFiller);
    return abNoRight;
  }
  TDblStrList emails;
  datamod->GetContactEmailsFromKey(aNAKey, emails);
  if (emails.L1.isEmpty()) {
    aMessage = NoEmailsText();
    return abNoEmail;
  }
  // An empty callback counts as a cancelled choice. The range check below guards the two at()
  // calls, which also need L2 to be as long as L1.
  const int chosen = aChoose ? aChoose(emails) : -1;
  if (chosen < 0 || chosen >= emails.L1.size())
    return abCancelled;
  fList.AddNewRecip(aNAKey, aType, -1, false, true, emails.L1.at(chosen), emails.L2.at(chosen), name,
                    datamod->GetConTypeFromKey(aNAKey));
  return abAdded;
}

void TQVAddressBookCore::AddKeyList(const QStringList &aNAKeys, TQVRecipType aType)
{
  // Starts empty so that it ends up holding this batch's contacts alone; read it before the next
  // call.
  fList.HasNoEmailList.clear();
  for (const QString &text : aNAKeys) {
    bool ok = false;
    const int key = text.trimmed().toInt(&ok);
    if (!ok)
      continue;
    // Keeps the window drawn on a long list; the user's input waits, so
    // no second addition starts in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    TQVRecipCont r;
    bool invalid = false;
    // The two flags give three outcomes: neither set means refused, usable with a description
    // means added, and everything else, a usable address lacking a description included, goes to
    // HasNoEmailList.
    const bool usable = TSendEmailCore::RecipFromKey(fFiller, key, r, invalid);
    if (!usable && !invalid)
      continue; // refused for the right: the security log has it
    fList.IsSuppressed = true;
    if (usable && !r.EmailDesc.isEmpty())
      fList.AddNewRecip(key, aType, -1, false, true, r.EmailDesc, r.Email, r.DisplayName, r.ConType);
    else
      fList.HasNoEmailList << QStringList{QString::number(key), QStringLiteral("0"), r.DisplayName};
    // Lowered again before the next pass handles events, so the flag covers nothing but the change
    // to the list.
    fList.IsSuppressed = false;
  }
}

bool TQVAddressBookCore::GroupMembers(int aGRKey, QStringList &aNAKeys)
{
  TQVDatamod *datamod = QVDatamod();
  return datamod && datamod->GenerateNAKeyListFromGRKey(aNAKeys, aGRKey);
}

bool TQVAddressBookCore::FilterMembers(int aFIKey, QStringList &aNAKeys)
{
  TQVDatamod *datamod = QVDatamod();
  return datamod && datamod->GenerateNAKeyListFromFIKey(aNAKeys, aFIKey);
}

QStringList TQVAddressBookCore::FurtherAddressCaptions(int aNAKey, const QStringList &aSelected)
{
  QStringList captions;
  TQVDatamod *datamod = QVDatamod();
  if (!datamod)
    return captions;
  TDblStrList emails;
  datamod->GetContactEmailsFromKey(aNAKey, emails);
  for (int i = 0; i < emails.L1.size(); ++i) {
    const QString caption = emails.L1.at(i) + QStringLiteral(": ") + emails.L2.at(i);
    // The whole caption is compared, so aSelected must hold texts built in exactly this form;
    // another spacing would offer the address again.
    if (!aSelected.contains(caption))
      captions << caption;
  }
  return captions;
}

void TQVAddressBookCore::SplitAddressCaption(const QString &aCaption, QString &aDesc, QString &aAddress)
{
  // "&Home: x" gives "Home" and "x". Without a colon the whole caption is the description and the
  // address stays empty.
  const int colon = aCaption.indexOf(QLatin1Char(':'));
  aDesc = colon < 0 ? aCaption : aCaption.left(colon);
  if (aDesc.startsWith(QLatin1Char('&')))
    aDesc.remove(0, 1);
  const int sep = aCaption.indexOf(QLatin1String(": "));
  aAddress = sep < 0 ? QString() : aCaption.mid(sep + 2);
}

QString TQVAddressBookCore::RecipientKeysText() const
{
  QStringList keys;
  // Entries without IsPrim add no line. Keys 3 and 7 give "3", a line feed and "7", with no line
  // feed at the end.
  for (const TQVRecipCont &r : fList.Records())
    if (r.IsPrim)
      keys << QString::number(r.NAKey);
  return keys.join(QLatin1Char('\n'));
}
