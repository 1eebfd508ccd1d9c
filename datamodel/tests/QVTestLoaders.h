/*
 * Loads the phones, addresses, primary links, histories and events of one contact from the tables
 * into record lists. Each loader runs its query through open, walks the rows and sets fields by
 * column name. Every record is switched to wmCreation before its first setter and to wmLocal after
 * its last, so the order within each block matters. Addresses loads the entries of a list, while
 * PrimaryAddresses fills the two links that the same list holds.
 */
#pragma once

// A minimal stand-in for the data filler's row readers, enough to load what
// the record tests saved: each reader fills a record in creation mode so
// that nothing is marked modified, exactly as the filler does.

#include "QVEvent.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"

#include <gtest/gtest.h>

namespace QVTestLoad {

// A failed open is recorded as a test failure with the statement and the query's error, and the
// query is still returned. EXPECT is used because gtest's ASSERT macros need a function that
// returns void.
inline std::unique_ptr<TQVQuery> open(TQVADOConnection &aCon, const QString &aSQL)
{
  auto q = aCon.MakeQuery();
  q->SetSQL(aSQL);
  EXPECT_TRUE(q->Open()) << aSQL.toStdString() << "\n" << q->LastError().toStdString();
  // Puts the query on its first row, which the loops below rely on: they test Eof and call Next
  // without a First of their own.
  q->First();
  return q;
}

inline QString str(const TQVQuery &q, const char *aName)
{
  return q.FieldByName(QString::fromLatin1(aName)).AsString();
}
inline int num(const TQVQuery &q, const char *aName)
{
  return q.FieldByName(QString::fromLatin1(aName)).AsInteger();
}
inline TDateTime dt(const TQVQuery &q, const char *aName)
{
  return q.FieldByName(QString::fromLatin1(aName)).AsDateTime();
}

inline void readPhone(const TQVQuery &q, TQVPhone &p)
{
  p.SetWriteMode(wmCreation);
  p.SetDBKey(num(q, "PH_KEY"));
  p.SetOwnerDBKey(num(q, "PH_NA_KEY"));
  p.SetDescription(str(q, "PH_DESCRIPTION"));
  p.SetPhoneNum(str(q, "PH_PHONE"));
  p.SetExt(str(q, "PH_EXTENSION"));
  p.SetCountryCode(str(q, "PH_COUNTRYCODE"));
  p.SetAreaCode(str(q, "PH_AREACODE"));
  p.SetPhoneRO(num(q, "PH_RO"));
  p.SetGuidKey(str(q, "PH_CONTROL"));
  p.SetTimeStamp(dt(q, "PH_TIMESTAMP"));
  p.SetWriteMode(wmLocal);
}

inline void Phones(TQVADOConnection &aCon, int aContactKey, TQVPhoneList &aList)
{
  // Loading into a used list replaces its entries instead of adding to them. Ordering by key gives
  // a fixed order, so tests can address entries by index.
  aList.Clear();
  auto q = open(aCon, QStringLiteral("Select * from QV_PHONE Where PH_NA_KEY = %1 ORDER BY PH_KEY").arg(aContactKey));
  for (; !q->Eof(); q->Next())
    readPhone(*q, *aList.New());
}

inline void Addresses(TQVADOConnection &aCon, int aContactKey, TQVAddressList &aList)
{
  aList.Clear();
  auto q = open(aCon, QStringLiteral("Select * from QV_ADDRESS Where AD_NA_KEY = %1 ORDER BY AD_KEY").arg(aContactKey));
  for (; !q->Eof(); q->Next()) {
    TQVAddress &a = *aList.New();
    a.SetWriteMode(wmCreation);
    a.SetDBKey(num(*q, "AD_KEY"));
    a.SetOwnerDBKey(num(*q, "AD_NA_KEY"));
    a.SetDescription(str(*q, "AD_DESCRIPTION"));
    a.SetAddr(str(*q, "AD_ADDR"));
    a.SetCity(str(*q, "AD_CITY"));
    a.SetState(str(*q, "AD_STATE"));
    a.SetZip(str(*q, "AD_ZIP"));
    a.SetCountry(str(*q, "AD_COUNTRY"));
    a.SetUrl(str(*q, "AD_URL"));
    a.SetEmail(str(*q, "AD_EMAIL"));
    a.SetAddrRO(num(*q, "AD_RO"));
    a.SetGuidKey(str(*q, "AD_CONTROL"));
    a.SetTimeStamp(dt(*q, "AD_TIMESTAMP"));
    a.SetWriteMode(wmLocal);
  }
}

inline void readPrimary(const TQVQuery &q, TQVPrimary &p)
{
  p.SetWriteMode(wmCreation);
  p.SetDBKey(num(q, "PR_KEY"));
  p.SetOwnerDBKey(num(q, "PR_NA_KEY"));
  p.SetAD_PH_KEY(num(q, "PR_AD_PH_KEY"));
  p.SetPrimType(num(q, "PR_TYPE"));
  p.SetGuidKey(str(q, "PR_CONTROL"));
  p.SetTimeStamp(dt(q, "PR_TIMESTAMP"));
  p.SetWriteMode(wmLocal);
}

inline void PrimaryAddresses(TQVADOConnection &aCon, int aContactKey, TQVAddressList &aList)
{
  // The list is not cleared, since only its links are filled here. If two rows had the same type,
  // the one read last would stay in the link.
  auto q = open(aCon, QStringLiteral("SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY = %1 AND PR_TYPE IN (100,101)")
                          .arg(aContactKey));
  // Type 100 fills PMALink; 101, the only other type the query lets through, fills PEALink.
  for (; !q->Eof(); q->Next())
    readPrimary(*q, num(*q, "PR_TYPE") == 100 ? *aList.PMALink() : *aList.PEALink());
}

inline void readHistory(const TQVQuery &q, TQVHistory &h)
{
  h.SetWriteMode(wmCreation);
  h.SetDBKey(num(q, "HI_KEY"));
  h.SetOwnerDBKey(num(q, "HI_NA_KEY"));
  h.SetStoredHistType(num(q, "HI_TYPE"));
  h.SetDate(dt(q, "HI_DATE"));
  h.SetSubject(str(q, "HI_SUBJECT"));
  h.SetCreator(str(q, "HI_CREATOR"));
  h.SetMsgInfo(str(q, "HI_MSGINFO"));
  h.SetGuidKey(str(q, "HI_CONTROL"));
  h.SetTimeStamp(dt(q, "HI_TIMESTAMP"));
  // The joined row also carries the note, which is a record with a write mode of its own and is
  // switched separately.
  TQVNote &n = *h.HistNote();
  n.SetWriteMode(wmCreation);
  n.SetDBKey(num(q, "NO_KEY"));
  n.SetNote(str(q, "NO_NOTE"));
  n.SetNoteRO(num(q, "NO_RO"));
  n.SetPhoneCallLength(q.FieldByName(QStringLiteral("NO_LENGTH")).AsFloat());
  n.SetGuidKey(str(q, "NO_CONTROL"));
  n.SetTimeStamp(dt(q, "NO_TIMESTAMP"));
  n.SetWriteMode(wmLocal);
  h.SetRights(QVFullItemRights);
  h.SetWriteMode(wmLocal);
}

inline void Histories(TQVADOConnection &aCon, int aContactKey, TQVHistoryList &aList)
{
  aList.Clear();
  // The join leaves out a history without a matching note, so readHistory can count on a note for
  // each row.
  auto q = open(aCon, QStringLiteral("SELECT * FROM QV_HISTORY, QV_NOTE WHERE HI_NA_KEY = %1 AND HI_NO_KEY = NO_KEY "
                                     "ORDER BY HI_KEY")
                          .arg(aContactKey));
  for (; !q->Eof(); q->Next())
    readHistory(*q, *aList.New());
}

inline void Events(TQVADOConnection &aCon, int aContactKey, TQVEventList &aList)
{
  aList.Clear();
  // Starts from the contact's links, so an event shared by several contacts is loaded for each of
  // them with that contact's own link.
  auto q = open(aCon, QStringLiteral("select * from QV_NAME_EVENT,QV_EVENT where NE_NA_KEY = %1 and NE_EV_KEY = EV_KEY "
                                     "ORDER BY EV_KEY")
                          .arg(aContactKey));
  for (; !q->Eof(); q->Next()) {
    TQVEvent &e = *aList.New();
    e.SetWriteMode(wmCreation);
    // The link is filled and switched back first, while the event itself stays in wmCreation until
    // the end of the loop body.
    TQVEventNameLink &l = *e.NameEventLink();
    l.SetWriteMode(wmCreation);
    l.SetDBKey(num(*q, "NE_KEY"));
    l.SetEventKey(num(*q, "NE_EV_KEY"));
    l.SetNameKey(num(*q, "NE_NA_KEY"));
    l.SetGuidKey(str(*q, "NE_CONTROL"));
    l.SetTimeStamp(dt(*q, "NE_TIMESTAMP"));
    l.SetWriteMode(wmLocal);
    e.SetDBKey(num(*q, "EV_KEY"));
    e.SetEventType(num(*q, "EV_TYPE"));
    e.SetExtId(str(*q, "EV_EXT_ID"));
    e.SetExtTimeStamp(dt(*q, "EV_EXT_TIMESTAMP"));
    e.SetBeginDate(dt(*q, "EV_BEGIN_DATE"));
    e.SetEndDate(dt(*q, "EV_END_DATE"));
    e.SetPriority(num(*q, "EV_PRIORITY"));
    e.SetPhone(str(*q, "EV_PHONE"));
    e.SetSubject(str(*q, "EV_SUBJECT"));
    e.SetLocation(str(*q, "EV_LOCATION"));
    e.SetBodyText(str(*q, "EV_MEMO"));
    e.SetGuidKey(str(*q, "EV_CONTROL"));
    e.SetCreator(str(*q, "EV_CREATOR"));
    e.SetTimeStamp(dt(*q, "EV_TIMESTAMP"));
    // Null and 0 both give false and 1 gives true. For any other number, such as 2, the setter is
    // not called and the event keeps its initial state.
    const TQVField done = q->FieldByName(QStringLiteral("EV_TASKCOMPLETED"));
    if (done.IsNull() || done.AsInteger() == 0)
      e.SetTaskCompleted(false);
    else if (done.AsInteger() == 1)
      e.SetTaskCompleted(true);
    e.SetRights(QVFullItemRights);
    e.SetWriteMode(wmLocal);
  }
}

} // namespace QVTestLoad
