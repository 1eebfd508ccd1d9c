#pragma once

#include "QVEvent.h"
#include "QVHistory.h"
#include "QVItem.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyValue.h"

#include <QString>
#include <memory>

// A history entry of an opportunity (QV_OPPORTUNITY_HISTORY), with its note
// in QV_NOTE like a contact's.
class TQVOppHistory : public TQVHistory
{
public:
  int OppDBKey() const { return OwnerDBKey(); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
};

// An event of an opportunity (QV_OPPORTUNITY_EVENT); the row carries the
// opportunity's key itself, so there is no name link.
class TQVOppEvent : public TQVEvent
{
public:
  int OppDBKey() const { return OwnerDBKey(); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;
};

// A property value of an opportunity (QV_OPPORTUNITY_PDATA): the value
// rules of a contact's, in the opportunity's table.
class TQVOppProperty : public TQVProperty
{
protected:
  const TQVPropertyColumns &Columns() const override;
};

class TQVOppPropertyList : public TQVPropertyList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppProperty, GetOppProp)

public:
  explicit TQVOppPropertyList(TQVItem *aParent = nullptr) : TQVPropertyList(aParent, QVItemClass<TQVOppProperty>()) {}
  TQVOppProperty *OppPropertyByKey(int aKey) const { return static_cast<TQVOppProperty *>(ItemByKey(aKey)); }
  TQVOppProperty *OppPropertyByPropDefKey(int aPropDefKey) const
  {
    return static_cast<TQVOppProperty *>(PropertyByPropDefKey(aPropDefKey));
  }
};

class TQVOppHistoryList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppHistory, GetOppHist)

public:
  explicit TQVOppHistoryList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVOppHistory>()) {}
  TQVOppHistory *OppHistoryByKey(int aKey) const { return static_cast<TQVOppHistory *>(ItemByKey(aKey)); }
};

class TQVOppEventList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppEvent, GetOppEvent)

public:
  explicit TQVOppEventList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVOppEvent>()) {}
  TQVOppEvent *OppEventByKey(int aKey) const { return static_cast<TQVOppEvent *>(ItemByKey(aKey)); }
  TQVOppEvent *OppEventByGuid(const QString &aGuid) const { return static_cast<TQVOppEvent *>(ItemByGUID(aGuid)); }
};

// A sales prospect recorded for a contact (QV_OPPORTUNITIES), with its own
// history, events and property values.
class TQVOpp : public TQVItem
{
public:
  TQVOpp();
  ~TQVOpp() override;

  const QString &SubmittedBy() const { return fSubmittedBy; }
  void SetSubmittedBy(const QString &aValue) { Change(fSubmittedBy, aValue); }
  const QString &SubmittedByEmail() const { return fSubmittedByEmail; }
  void SetSubmittedByEmail(const QString &aValue) { Change(fSubmittedByEmail, aValue); }
  TDateTime CreatedDate() const { return fCreatedDate; }
  void SetCreatedDate(TDateTime aValue) { Change(fCreatedDate, aValue); }
  TDateTime ModifiedDate() const { return fModifiedDate; }
  void SetModifiedDate(TDateTime aValue) { Change(fModifiedDate, aValue); }
  double DollarsDiscussed() const { return fDollarsDiscussed; }
  void SetDollarsDiscussed(double aValue) { Change(fDollarsDiscussed, aValue); }
  double DollarsClosed() const { return fDollarsClosed; }
  void SetDollarsClosed(double aValue) { Change(fDollarsClosed, aValue); }
  // 0 when none.
  TDateTime EstimatedCompletionDate() const { return fEstimatedCompletionDate; }
  void SetEstimatedCompletionDate(TDateTime aValue) { Change(fEstimatedCompletionDate, aValue); }
  // -1 when the opportunity has no template.
  int OppTemplateKey() const { return fOTKey; }
  void SetOppTemplateKey(int aValue) { Change(fOTKey, aValue); }

  // When the status last changed. Set by the user, it counts as a status
  // change: the next save stamps the current time.
  TDateTime StatusModified() const { return fStatusModified; }
  void SetStatusModified(TDateTime aValue);
  bool StatusDirty() const { return fStatusDirty; }

  // The opportunity's own copy of its current status, made on first read.
  TQVOppStatus *OppStatus();
  // Takes over another status (nullptr is ignored); the same status again
  // (same GUID) changes nothing.
  void SetOppStatus(const TQVOppStatus *aStatus);
  // The name of the current status.
  QString Status();
  // Takes over the status of that name (letter case ignored) from the
  // statuses of the data filler's opportunity manager, or from the ones
  // given, as SetOppStatus does; an unknown name changes nothing.
  void SetStatus(const QString &aName);
  void SetStatus(const QString &aName, const TQVOppStatusList *aStatuses);

  // Names of the type and template, filled by the loader.
  const QString &OppType() const { return fOppType; }
  void SetOppType(const QString &aValue) { fOppType = aValue; }
  const QString &OppTemplate() const { return fOppTemplate; }
  void SetOppTemplate(const QString &aValue) { fOppTemplate = aValue; }

  TQVOppPropertyList *Properties();
  TQVOppHistoryList *Histories();
  TQVOppEventList *Events();
  bool HasProperties() const { return fProperties != nullptr; }
  bool HasHistories() const { return fHistoryList != nullptr; }
  bool HasEvents() const { return fEventList != nullptr; }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  // A changed, new or removed property value, history entry or event is a
  // change of the opportunity.
  bool GetModified() const override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  // The row, then its property values, history and events, in one
  // transaction.
  bool SaveToDB(TQVQuery *aDS) override;

private:
  template <class L>
  L *makeList(std::unique_ptr<L> &aList);
  bool saveRowAndLists(TQVQuery *aDS);

  QString fSubmittedBy;
  TDateTime fStatusModified = 0;
  bool fStatusDirty = false;
  TDateTime fCreatedDate = 0;
  TDateTime fModifiedDate = 0;
  double fDollarsDiscussed = 0;
  double fDollarsClosed = 0;
  QString fSubmittedByEmail;
  TDateTime fEstimatedCompletionDate = 0;
  int fOTKey = -1;
  std::unique_ptr<TQVOppPropertyList> fProperties;
  std::unique_ptr<TQVOppEventList> fEventList;
  std::unique_ptr<TQVOppStatus> fOppStatus;
  QString fOppType;
  QString fOppTemplate;
  std::unique_ptr<TQVOppHistoryList> fHistoryList;
};

class TQVOppList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOpp, GetOpp)

public:
  explicit TQVOppList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVOpp>()) {}
  TQVOpp *OppByKey(int aKey) const { return static_cast<TQVOpp *>(ItemByKey(aKey)); }
  TQVOpp *OppByGuid(const QString &aGuid) const { return static_cast<TQVOpp *>(ItemByGUID(aGuid)); }
};
