#pragma once

#include "QVRecip.h"
#include "VZFormRegRdr.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <functional>

class TDblStrList;
class TQVDBDataFiller;

// What the address book does apart from its widgets: it adds contacts of
// the grid and members of groups and filters to a recipient list, and
// offers a recipient's further addresses.
class TQVAddressBookCore
{
  Q_DECLARE_TR_FUNCTIONS(TfrmQVAddressBook)

public:
  TQVAddressBookCore(TQVDBDataFiller *aFiller, TQVRecipListModel &aList);

  enum TAddResult
  {
    abAdded = 0,
    abListed,    // already a recipient
    abNoRight,   // the user may not modify the contact
    abNoEmail,   // the contact has no address
    abCancelled, // the user chose no address
  };
  // Picks one of the contact's addresses (description, address pairs):
  // the index, or -1 for none.
  using TChooser = std::function<int(const TDblStrList &aEmails)>;
  // One contact chosen in the grid, with the address the user picks; the
  // message for the user when it was not added.
  TAddResult AddContact(int aNAKey, TQVRecipType aType, const TChooser &aChoose, QString &aMessage);

  // Several contacts (selected rows, or a group's or filter's members), each
  // by its primary address and under the rules of adding by key; the
  // others (no usable address or description) are collected in the list's
  // HasNoEmailList, without a message per contact.
  void AddKeyList(const QStringList &aNAKeys, TQVRecipType aType);
  // The keys of a group's or a filter's members; false when they could not
  // be read.
  static bool GroupMembers(int aGRKey, QStringList &aNAKeys);
  static bool FilterMembers(int aFIKey, QStringList &aNAKeys);

  // The "Email Addresses..." items of a contact: each of its addresses not
  // among aSelected, as "description: address".
  static QStringList FurtherAddressCaptions(int aNAKey, const QStringList &aSelected);
  // The description and address of such an item's caption (an access-key
  // "&" the menu put in front skipped).
  static void SplitAddressCaption(const QString &aCaption, QString &aDesc, QString &aAddress);

  // The recipients' contact keys, one per line.
  QString RecipientKeysText() const;

  static QString AlreadyAddedText();
  static QString NoEmailsText();
  static QString NoValidEmailsText();

private:
  TQVDBDataFiller *fFiller;
  TQVRecipListModel &fList;
};
