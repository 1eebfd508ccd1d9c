#pragma once

#include "QVContactType.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVItem.h"
#include "QVOpportunity.h"
#include "QVPhoneAddress.h"
#include "QVPropertyValue.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQVSaveSnapshot;
class TQVCompanyData;

enum TQVGenderType { gtMale = 0, gtFemale = 1, gtUnknown = 2 };

// Rights of a contact on a database without row security: read, delete
// and modify.
constexpr TQVRightsMask QVUnsecuredContactRights = 13;

// A participation entry, held in memory only.
class TQVPartptn : public TQVItem
{
public:
  TDateTime Date() const { return fDate; }
  void SetDate(TDateTime aValue) { Change(fDate, aValue); }
  int ModuleKey() const { return fMOKey; }
  void SetModuleKey(int aValue) { Change(fMOKey, aValue); }
  const QString &Subject() const { return fDescription; }
  void SetSubject(const QString &aValue) { SetDescription(aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  TDateTime fDate = 0;
  int fMOKey = 0;
};

class TQVPartptnList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVPartptn, GetPartptn)

public:
  explicit TQVPartptnList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVPartptn>()) {}
};

// The membership of a person (or sub-organisation) in a company: one row
// of QV_NAME_LINK.
class TQVNameLink : public TQVItem
{
public:
  TQVNameLink();

  // The member (NL_NA_SUB_KEY).
  int ContactKey() const { return fContactKey; }
  void SetContactKey(int aValue) { Change(fContactKey, aValue); }
  // The company (NL_NA_KEY).
  int CompanyKey() const { return fCompanyKey; }
  void SetCompanyKey(int aValue) { Change(fCompanyKey, aValue); }

  // NL_KEY of the member's stored link; -1 when there is none or it cannot
  // be read.
  int FindNameLinkKey(TQVQuery *aDS);

  // Set when the member was read from its rows without a link: a link
  // found at the save was then stored by another user since.
  void SetReadWithoutRow(bool aValue) { fReadWithoutRow = aValue; }

  // Its stored columns: the company's key, then the member's.
  static const TQVRecordColumns &Columns();
  const TQVRecordColumns *ColumnDescription() const override { return &Columns(); }
  QString MakeSQL(TQVQuery *aDS) override;

protected:
  // The UPDATE's columns: the company, then the member.
  std::unique_ptr<TQVItem> ReadStoredVersion(TQVQuery *aDS) override;
  bool MeetRowInPlace(TQVQuery *aDS) override;
  // The companies by their names.
  void DescribeConflict(TQVSaveConflict &aConflict, TQVQuery *aDS) override;

private:
  std::unique_ptr<TQVNameLink> readRow(TQVQuery *aDS, int aKey);

  int fContactKey = -1;
  int fCompanyKey = -1;
  bool fReadWithoutRow = false;
};

// One contact: a row of QV_NAME with the lists that hang off it. Saving
// writes the contact and everything it holds in one transaction: all of it
// or none of it.
class TQVContactData : public TQVItemSecurity, public TQVContactKind
{
public:
  TQVContactData();
  ~TQVContactData() override;

  // Each list is made on first use, owned by the contact.
  TQVHistoryList *Histories();
  TQVEventList *Events();
  TQVPropertyList *Properties();
  TQVPartptnList *Partptn();
  TQVOppList *Opportunities();
  // Keys of the contact's groups.
  QStringList &Groups() { return fGroups; }

  const QString &Salutation() const { return fSalutation; }
  void SetSalutation(const QString &aValue) { Change(fSalutation, aValue); }
  const QString &Title() const { return fTitle; }
  void SetTitle(const QString &aValue) { Change(fTitle, aValue); }
  const QString &FirstName() const { return fFirstName; }
  void SetFirstName(const QString &aValue) { Change(fFirstName, aValue); }
  const QString &LastName() const { return fLastName; }
  void SetLastName(const QString &aValue) { Change(fLastName, aValue); }
  const QString &MiddleName() const { return fMiddleName; }
  void SetMiddleName(const QString &aValue) { Change(fMiddleName, aValue); }
  const QString &Generation() const { return fGeneration; }
  void SetGeneration(const QString &aValue) { Change(fGeneration, aValue); }
  const QString &DisplayName() const { return fDisplayName; }
  void SetDisplayName(const QString &aValue) { Change(fDisplayName, aValue); }
  const QString &Gender() const { return fGender; }
  void SetGender(const QString &aValue) { Change(fGender, aValue); }
  TDateTime CreationDate() const { return fCreationDate; }
  void SetCreationDate(TDateTime aValue) { Change(fCreationDate, aValue); }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  const QString &Comment() const { return fComment; }
  void SetComment(const QString &aValue) { Change(fComment, aValue); }
  TQVContactType ConType() const override { return fConType; }
  void SetConType(TQVContactType aValue) { Change(fConType, aValue); }
  int Revision() const { return fRevision; }
  void SetRevision(int aValue) { Change(fRevision, aValue); }
  bool Active() const { return fActive; }
  void SetActive(bool aValue) { Change(fActive, aValue); }
  // A new row takes CreationDate instead of the current time.
  bool UseCreateDate() const { return fUseCreateDate; }
  void SetUseCreateDate(bool aValue) { fUseCreateDate = aValue; }
  // Statements write TimeStamp instead of the current time.
  bool UseTimestamp() const { return fUseTimestamp; }
  void SetUseTimestamp(bool aValue) { fUseTimestamp = aValue; }

  // "Female" and "Male" exactly; anything else is unknown.
  TQVGenderType GetGenderType() const;

  bool RefreshAfterSave(TQVQuery *aDS) override;
  // Contacts are deleted by the data filler only.
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  // The whole contact in one transaction. On failure nothing is written,
  // the records keep their changes (so saving again writes them) and
  // ExecError says why.
  bool SaveToDB(TQVQuery *aDS) final;
  // The name row alone: one UPDATE (the contact's other records count for
  // themselves).
  bool SavesInOneStatement() const override { return fDBKey > 0 && !fDeletionFlag; }
  void DetermineRights() override;

  // The records a save of this contact writes, for putting them back when
  // the save is rolled back.
  virtual void SnapshotParts(TQVSaveSnapshot &aSnapshot);

protected:
  // Adds what the save writes besides the records already there (the
  // creation note), before the records' state is taken.
  virtual void PrepareSave();
  // The save steps inside the transaction; false stops the save.
  virtual bool SaveParts(TQVQuery *aDS);
  // Whether SaveParts, as the contact stands, writes nothing besides the
  // records SnapshotParts hands over (which say for themselves whether
  // they write). A class whose SaveParts writes more says when.
  virtual bool SavesOnlyItsRecords() const { return true; }
  bool SaveList(TQVList *aList, TQVQuery *aDS);
  void AddCreationNote();
  // A new note of the contact's history, written with the contact.
  TQVHistory *AddNote(const QString &aSubject, const QString &aText);

  template <class L>
  L *OwnedList(std::unique_ptr<L> &aList);

  std::unique_ptr<TQVHistoryList> fHistories;
  std::unique_ptr<TQVEventList> fEvents;
  std::unique_ptr<TQVPropertyList> fProperties;
  std::unique_ptr<TQVPartptnList> fPartptn;
  std::unique_ptr<TQVOppList> fOpps;
  QStringList fGroups;
  QString fSalutation;
  QString fFirstName;
  QString fLastName;
  QString fMiddleName;
  QString fGeneration;
  QString fDisplayName;
  QString fGender;
  TDateTime fCreationDate = 0;
  QString fCreator;
  QString fComment;
  TQVContactType fConType = ctUnknownConType;
  int fRevision = 0;
  bool fUseCreateDate = false;
  bool fUseTimestamp = false;
  // Whether the last statement built for the row was its INSERT.
  bool fWrittenAsInsert = false;
  // The name row's UPDATE columns.
  QStringList UpdateColumnValues() const override;
  void TakeColumnValue(int aIndex, const TQVItem &aFrom) override;
  QString fTitle;
  bool fActive = false;
  // The creation note added for the pending first save, if any.
  TQVHistory *fCreationNote = nullptr;
};

// A contact that can belong to a company.
class TQVContactAscCompData : public TQVContactData, public TQVCompanyListsSource
{
public:
  TQVContactAscCompData();
  ~TQVContactAscCompData() override;

  // The company object, made empty on first read.
  TQVCompanyData *Company();
  // A new company for the contact: noted in its history (unless a row is
  // being read) and copied into the contact's own company object.
  void SetCompany(const TQVCompanyData *aCompany);
  bool IsCompanyCreated() const { return fCompany != nullptr; }

  TQVNameLink *NameLink();
  void SetNameLink(const TQVNameLink *aLink);
  bool CompanyChanged() const { return fCompanyChanged; }
  void SetCompanyChanged(bool aValue) { fCompanyChanged = aValue; }
  // After a conflict on the company link resolved for the colleague's
  // company: the contact takes the company its link now names, and the
  // user's own change (its history note too) is dropped.
  void TakeStoredCompany();

  // Deletes the contact's company links on the connection. False (and the
  // reason in ExecError) when the statement fails.
  bool RemoveCompanyAssociation(TQVADOConnection *aADOCon);
  // Drops the company from the contact now and its stored links with the
  // next save, inside that save's transaction; a contact that is never
  // saved keeps its links.
  void BreakCompanyAssociation();
  bool CompanyAssociationBroken() const { return fBreakAssociation; }
  // The save that removed the links has been committed.
  void CompanyAssociationSaved() { fBreakAssociation = false; }

  void Assign(const TQVItem &aItem) override;
  void SnapshotParts(TQVSaveSnapshot &aSnapshot) override;

  TQVPhoneList *CompanyPhoneList() override;
  TQVAddressList *CompanyAddressList() override;
  TQVEmailList *CompanyEmailList() override;

protected:
  void PrepareSave() override;
  bool SaveParts(TQVQuery *aDS) override;
  // Also the company's save, the removed or changed link to it.
  bool SavesOnlyItsRecords() const override;
  void AddCompanyChangeNote(const TQVCompanyData &aNewCompany);
  // A company object that names no company (nothing was set in it).
  bool CompanyIsEmpty() const;

  std::unique_ptr<TQVCompanyData> fCompany;
  std::unique_ptr<TQVNameLink> fNameLink;
  bool fCompanyChanged = false;
  bool fBreakAssociation = false;
  // The note of the user's change of company, until it is saved.
  TQVHistory *fCompanyChangeNote = nullptr;
};

// Persons and companies: contacts with phones, addresses and e-mail
// addresses.
class TQVContactWithAddresses : public TQVContactAscCompData
{
public:
  TQVContactWithAddresses();
  ~TQVContactWithAddresses() override;

  TQVPhoneList *Phones();
  TQVAddressList *Addresses();
  TQVEmailList *Emails();

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  void SnapshotParts(TQVSaveSnapshot &aSnapshot) override;

protected:
  bool SaveParts(TQVQuery *aDS) override;

  std::unique_ptr<TQVPhoneList> fPhones;
  std::unique_ptr<TQVAddressList> fAddresses;
  std::unique_ptr<TQVEmailList> fEmails;
};

class TQVPersonData : public TQVContactWithAddresses
{
public:
  TQVPersonData();
};

class TQVCompanyData : public TQVContactWithAddresses
{
public:
  TQVCompanyData();
};

// A project: its creator sets its ConType.
class TQVProjectData : public TQVContactData
{
public:
  bool DeleteFromDB(TQVQuery *aDS) override;
};
