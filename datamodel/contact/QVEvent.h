#pragma once

#include "QVItem.h"

#include <memory>

// The kind of an event (EV_TYPE).
enum TQVEventType : int {
  etScheduledTask = 1,
  etNote = 3,
  etAssignedTask = 4,
  etScheduledAppointment = 11,
  etAssignedAppointment = 12,
  etScheduledCallBack = 15,
  etAssignedCallBack = 16,
};

// The row of QV_NAME_EVENT that ties an event to its contact.
class TQVEventNameLink : public TQVItem
{
public:
  int EventKey() const { return fEventKey; }
  void SetEventKey(int aValue) { Change(fEventKey, aValue); }
  int NameKey() const { return fNameKey; }
  void SetNameKey(int aValue) { Change(fNameKey, aValue); }

  // Its stored columns: the event's key, then the contact's.
  static const TQVRecordColumns &Columns();
  const TQVRecordColumns *ColumnDescription() const override { return &Columns(); }

private:
  int fEventKey = 0;
  int fNameKey = 0;
};

// A task, appointment, call-back or note reminder (QV_EVENT). Its contact
// is given by its name link, written after the event so that it carries
// the event's final key.
class TQVEvent : public TQVItemSecurity
{
public:
  TQVEvent();
  ~TQVEvent() override;

  int EventType() const { return fEventType; }
  void SetEventType(int aValue) { Change(fEventType, aValue); }
  TDateTime BeginDate() const { return fBeginDate; }
  void SetBeginDate(TDateTime aValue) { Change(fBeginDate, aValue); }
  TDateTime EndDate() const { return fEndDate; }
  void SetEndDate(TDateTime aValue) { Change(fEndDate, aValue); }
  int Priority() const { return fPriority; }
  void SetPriority(int aValue) { Change(fPriority, aValue); }
  const QString &Phone() const { return fPhone; }
  void SetPhone(const QString &aValue) { Change(fPhone, aValue); }
  const QString &Subject() const { return fSubject; }
  void SetSubject(const QString &aValue) { Change(fSubject, aValue); }
  const QString &Location() const { return fLocation; }
  void SetLocation(const QString &aValue) { Change(fLocation, aValue); }
  const QString &BodyText() const { return fBodyText; }
  void SetBodyText(const QString &aValue) { Change(fBodyText, aValue); }
  // The id and time stamp of the mail-system item that mirrors the event.
  const QString &ExtId() const { return fExtID; }
  void SetExtId(const QString &aValue) { Change(fExtID, aValue); }
  TDateTime ExtTimeStamp() const { return fExtTimeStamp; }
  void SetExtTimeStamp(TDateTime aValue) { Change(fExtTimeStamp, aValue); }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  bool TaskCompleted() const { return fTaskCompleted; }
  void SetTaskCompleted(bool aValue) { Change(fTaskCompleted, aValue); }

  // The name link, made on first use.
  TQVEventNameLink *NameEventLink();
  bool HasNameEventLink() const { return fNameEvent != nullptr; }
  int NameKey() { return NameEventLink()->NameKey(); }
  void SetNameKey(int aValue) { NameEventLink()->SetNameKey(aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  // A changed link is a change of its event.
  bool GetModified() const override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;
  void DetermineRights() override;

protected:
  // Re-reads the columns the statement set: the four date-times of the
  // event row, named by the table's column prefix ("EV_", "OE_").
  bool RefreshEventDates(TQVQuery *aDS, const QString &aTable, const QString &aPrefix);

  std::unique_ptr<TQVEventNameLink> fNameEvent;
  int fEventType = 0;
  TDateTime fBeginDate = 0;
  TDateTime fEndDate = 0;
  int fPriority = 0;
  QString fPhone;
  QString fSubject;
  QString fLocation;
  QString fBodyText;
  QString fExtID;
  TDateTime fExtTimeStamp = 0;
  QString fCreator;
  bool fTaskCompleted = false;
};

class TQVEventList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVEvent, GetEvent)

public:
  explicit TQVEventList(TQVItem *aParent, TQVItemClass aItemClassRef = QVItemClass<TQVEvent>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  TQVEvent *EventByKey(int aDBKey) const { return static_cast<TQVEvent *>(ItemByKey(aDBKey)); }
};
