#pragma once

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The kinds of recipient of the program's own mail.
enum TQVRecipType
{
  qvrtTo = 0,
  qvrtCC = 1,
  qvrtBCC = 2,
};

// One recipient. ConType: 1 to 3 a contact, 4 a group expanded when the
// mail is sent, 10 and 11 a group, 20 and 21 a filter, 100 an address not
// in the database (NAKey -10).
struct TQVRecipCont
{
  int NAKey = -1;
  TQVRecipType RecipType = qvrtTo;
  int ConType = 1;
  QString DisplayName;
  QString Email;
  QString EmailDesc;
  bool IsPrim = true;      // a recipient of its own, or a further address of the one before
  bool SuccessAdd = false; // placed in the list; after a send: accepted by the post office
};

// What a recipient list holds and which additions it admits, apart from
// the tree that shows it: records in order (a recipient followed by its
// further addresses), the keys of the contacts and of the groups and
// filters listed, the recipient that further addresses go under, and the
// recipients left out for a blank address while messages are suppressed.
class TQVRecipListModel
{
  Q_DECLARE_TR_FUNCTIONS(TQVRecipList)

public:
  // Why an addition was refused; rrNone when it was added.
  enum TRefusal
  {
    rrNone = 0,
    rrListed,
    rrNoAddress,
    rrNoParent,
  };

  static bool IsContact(int aConType) { return aConType >= 1 && aConType <= 3; }
  static bool IsGroup(int aConType) { return aConType == 10 || aConType == 11; }
  static bool IsFilter(int aConType) { return aConType == 20 || aConType == 21; }
  static bool IsGroupOrFilter(int aConType) { return IsGroup(aConType) || IsFilter(aConType); }

  const QList<TQVRecipCont> &Records() const { return fRecords; }
  QList<TQVRecipCont> &Records() { return fRecords; }
  void SetRecords(const QList<TQVRecipCont> &aRecords);

  bool IsSuppressed = false;
  // Key, 0, display name of each recipient left out for a blank address
  // while suppressed.
  QList<QStringList> HasNoEmailList;

  // Adds a record by the admission rules. aPosition >= 0 reuses that
  // record; otherwise a recipient goes at the end and a further address
  // right after the focused recipient's last address. The refusal message
  // is shown unless suppressed. Answers the record's position, or -1.
  int AddNewRecip(int aNAKey, TQVRecipType aType, int aPosition, bool aSuccessAdd, bool aIsPrim,
                  const QString &aEmailDesc, const QString &aEmail, const QString &aDisplayName, int aConType,
                  TRefusal *aRefusal = nullptr);
  int AddNewRecip(const TQVRecipCont &aRecord, int aPosition, TRefusal *aRefusal = nullptr);
  // An address typed in that names no contact.
  int AddNonListedEmail(const QString &aEmail, TQVRecipType aType);

  // The recipient a record belongs to (itself for a recipient), -1 for none.
  int RecipientOf(int aPosition) const;
  // The positions of a recipient and its further addresses.
  QList<int> Block(int aPosition) const;
  // Changes the type of the recipients at the positions (with their
  // further addresses).
  void ChangeRecipType(const QList<int> &aPositions, TQVRecipType aType);
  // Removes the records at the positions (a recipient with its further
  // addresses); its key leaves the key lists.
  void Delete(const QList<int> &aPositions);
  void ClearRecipList();

  bool IsContactInRecipList(int aNAKey) const { return fContactKeys.contains(aNAKey); }
  bool IsGroupInRecipList(int aKey) const { return fGroupKeys.contains(aKey); }
  // The focused record: further addresses are added to its recipient.
  int Focused() const { return fFocused; }
  void SetFocused(int aPosition) { fFocused = aPosition; }

  static QString RecipText(const TQVRecipCont &aRecord);
  static QString AddressText(const TQVRecipCont &aRecord);
  // The image of a recipient by contact type.
  static int ImageIndex(int aConType);

private:
  QList<TQVRecipCont> fRecords;
  QSet<int> fGroupKeys;
  QSet<int> fContactKeys;
  int fFocused = -1;
};
