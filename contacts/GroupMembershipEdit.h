#pragma once

#include <QCoreApplication>
#include <QSet>
#include <QString>
#include <QStringList>

class TQVADOConnection;
class TQVDBDataFiller;
class TQVGroup;

// The texts of one group's row, as the groups tab and the membership
// editor show it.
struct TQVGroupRowText
{
  QString Key;
  QString Description;
  QString TypeText;
  QString Creator;
  QString Modified;
  int Image = 0; // 1 private, 0 otherwise
};
TQVGroupRowText QVGroupRowText(const TQVGroup *aGroup);

// The memberships the group-membership editor changes: which boxes are
// checked now against what the contact (or the caller's list) held when
// the editor opened. Saving touches only the groups whose box ends other
// than it started, so an unchanged membership row is never rewritten.
class TQVGroupMembershipEdit
{
  Q_DECLARE_TR_FUNCTIONS(TQVGroupMembershipEdit)

public:
  enum TMode
  {
    gsmContact = 0,
    gsmList = 1
  };

  // Contact mode: the contact's group keys when the editor opened.
  void StartContactMode(int aNAKey, const QStringList &aCDGroups);
  // List mode on the caller's key list, which only Save changes.
  void StartListMode(QStringList *aSelectedGRKeyList);

  TMode Mode() const { return fMode; }
  int NAKey() const { return fNAKey; }
  // A read-only editor shows the memberships and changes none.
  bool ReadOnly() const { return fReadOnly; }
  void SetReadOnly(bool aValue) { fReadOnly = aValue; }

  bool IsChecked(const QString &aKey) const { return fChecked.contains(aKey); }
  // Flips the box of a group of the manager's list; false (nothing
  // recorded) when read-only or for any other key.
  bool Toggle(const QString &aKey, bool aKnownGroup);
  // A group deleted while the editor is open has no membership to save.
  void Forget(const QString &aKey);

  // The net changes, in aGroupOrder (the keys in the list's order).
  QStringList KeysToAdd(const QStringList &aGroupOrder) const;
  QStringList KeysToRemove(const QStringList &aGroupOrder) const;

  // Applies the final state. Contact mode joins and leaves through the
  // membership helpers; list mode replaces the caller's list by the
  // checked keys. The changes are one transaction: a change the engine
  // fails takes all of them back (NothingSaved), while a change refused
  // for the user's rights (written to the security log) leaves the others
  // saved. False when a change was refused or failed; aFailedKeys then
  // holds those group keys.
  bool Save(TQVADOConnection *aADOCon, TQVDBDataFiller *aDataFiller, const QStringList &aGroupOrder,
            QStringList &aFailedKeys);
  // The last Save wrote nothing, because a change failed.
  bool NothingSaved() const { return fNothingSaved; }

private:
  TMode fMode = gsmContact;
  int fNAKey = -1;
  bool fReadOnly = false;
  bool fNothingSaved = false;
  QStringList *fSelectedGRKeyList = nullptr;
  QSet<QString> fInitial;
  QSet<QString> fChecked;
};
