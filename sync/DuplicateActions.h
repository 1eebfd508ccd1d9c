#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TQVADOConnection;
class TQVCompanyData;
class TQVContactData;
class TQVContactWithAddresses;
class TQVDatamod;
class TQVDBDataFiller;
class TQVGroup;
class TQVPersonData;

// One duplicate recorded during a run.
struct ADupList
{
  QString DisplayName;
  QString CompanyName;
  QString DuplicateGroup;
};

// What one ImportContact call did with the pair it was given.
struct TDupImportResult
{
  bool CompanySaved = false;
  bool CompanyDuplicate = false;
  int CompanyKey = -1;
  bool PersonSaved = false;
  bool PersonDuplicate = false;
  int PersonKey = -1;
  // The person's control value once saved (the existing contact's when it
  // was appended to or overwritten).
  QString PersonControl;
};

// Saving contacts that come in from outside (a mail system's folder or
// book, an import) without making duplicates blindly: an incoming contact
// is compared with the stored ones by the criteria the user ticked, and a
// duplicate is handled by the chosen collision action.
//
// A variant that keeps the duplicate group, the flag and the duplicate rows
// elsewhere overrides ActiveDupGroup and AddToDupList; one that names its
// destination group differently resolves it and calls ImportContact with
// the key.
class TDupAction
{
public:
  enum TCollisionAction
  {
    caCreateDuplicate = 0,
    caAppend = 1,
    caOverwrite = 2,
    caIgnore = 3,
  };

  // Works on the data module's filler and lookups (the program's module
  // when none is given).
  explicit TDupAction(TQVDatamod *aDatamod = nullptr);
  virtual ~TDupAction();
  TDupAction(const TDupAction &) = delete;
  TDupAction &operator=(const TDupAction &) = delete;

  // The group that collects duplicates (not owned) and whether it is used.
  // Its name is taken when it is set: the group manager may reload its
  // list during a run, so the run finds the group again by that name.
  TQVGroup *DupGroup() const { return fDupGroup; }
  void SetDupGroup(TQVGroup *aValue);
  const QString &DupGroupName() const { return fDupGroupName; }
  bool UseDupGroup() const { return fUseDupGroup; }
  void SetUseDupGroup(bool aValue) { fUseDupGroup = aValue; }

  int Action() const { return fAction; }
  // The criteria and the action of the run; called once at its start.
  void SetUpDuplicateActions(int aAction, bool aDisplayName, bool aGenQual, bool aAddress, bool aPhone, bool aEmail);
  // The duplicate query as built for the ticked criteria, its values
  // shown as "?".
  const QString &SQL() const { return fSQL; }

  // One incoming person and the company named with it (either may be
  // nullptr or empty). A GroupKey other than -1 is the group every saved
  // contact joins. Problems go into Messages; the run goes on.
  TDupImportResult ImportContact(TQVPersonData *aPersonData, TQVCompanyData *aCompanyData, int GroupKey);

  // The first stored contact the incoming one duplicates: its key, -1 for
  // none, -2 when the look-up failed (the reason in aError).
  int FindDuplicate(TQVContactData *aContact, QString *aError = nullptr);
  // The statement the last FindDuplicate sent, its values as "?" (to see
  // how the engine plans it).
  const QString &LastLookupSQL() const { return fLastLookupSQL; }

  // Records a duplicate row while a duplicate group is in use.
  virtual void AddToDupList(TQVContactData *aContactData);
  const QList<ADupList> &DupList() const { return fDupList; }
  void ClearDupList() { fDupList.clear(); }

  // What went wrong, one line per problem, naming the contact.
  const QStringList &Messages() const { return fMessages; }
  void ClearMessages() { fMessages.clear(); }

  // Counter of the names given to nameless contacts ("No Name 0", ...).
  int NoNameNum = 0;

  // How far the lists and the counter had come, and back to that point:
  // rows whose writes were taken back and are written again are listed
  // and named once.
  struct TMark
  {
    qsizetype Messages = 0;
    qsizetype DupList = 0;
    int NoName = 0;
  };
  TMark Mark() const { return {fMessages.size(), fDupList.size(), NoNameNum}; }
  void BackTo(const TMark &aMark);

  // Cuts a number too long for its field into country code, area code and
  // number (see the .cpp); false when it is left as it is.
  static bool SplitPhoneNumber(const QString &aText, QString &aCountryCode, QString &aAreaCode, QString &aNumber);
  static void SplitLongPhoneNumbers(TQVContactWithAddresses *aContact);

protected:
  // The group duplicates go into, found again in the group manager's
  // list; nullptr when duplicates are not flagged.
  virtual TQVGroup *ActiveDupGroup();
  virtual void ReportProblem(const QString &aText);

  TQVDBDataFiller *Filler() const;
  TQVADOConnection *Connection() const;
  TQVDatamod *Datamod() const;

private:
  bool companyToImport(TQVCompanyData *aCompany, int &aDupKey);
  bool personToImport(TQVPersonData *aPerson, int &aDupKey);
  // Applies the action to a duplicate; true when the contact is to be
  // saved. aIsPerson tells the two halves apart.
  bool applyAction(TQVContactData *aContact, int aDupKey, bool aIsPerson);
  bool mayModify(int aKey, const TQVContactData *aContact);
  void prepareForSave(TQVContactWithAddresses *aContact);
  void addToDupGroup(int aKey, const QString &aName);
  void addToGroup(int aKey, int aGroupKey, const QString &aName);
  bool hasCompanyLink(int aPersonKey);
  QString nameOf(const TQVContactData *aContact) const;

  TQVDatamod *fDatamod;
  TQVGroup *fDupGroup = nullptr;
  QString fDupGroupName;
  bool fUseDupGroup = false;
  QString fSQL;
  int fAction = caCreateDuplicate;
  bool fCheckDisplayName = false;
  bool fCheckGenQual = false;
  bool fCheckAddress = false;
  bool fCheckPhone = false;
  bool fCheckEmail = false;
  // Whether the connection's database keeps indexed upper-cased copies of
  // the address columns the check compares, asked once per connection.
  TQVADOConnection *fCopiesAskedOf = nullptr;
  bool fUpperCasedCopies = false;
  // The duplicate statement per count of streets, phones and e-mails.
  QHash<quint64, QString> fDupSQL;
  QString fLastLookupSQL;
  QList<ADupList> fDupList;
  QStringList fMessages;

  // The four flags of the pair under way.
  bool fPersonDup = false;
  bool fCompanyDup = false;
  bool fPersonHasName = false;
  bool fPersonLinked = false;
  // The stored contact an appended record was merged into, saved in place
  // of the incoming one.
  std::unique_ptr<TQVContactData> fMerged;
};
