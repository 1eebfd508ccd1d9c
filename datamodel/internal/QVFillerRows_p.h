#pragma once

#include "QVDBAccess.h"
#include "QVDateTime.h"

#include <QString>
#include <stdexcept>

// Reading the current row of a query into a record: a missing column is an
// error (it names the column); NULL reads as empty text or 0 unless the
// caller asks whether the column holds a value first.
class TQVRowError : public std::runtime_error
{
public:
  explicit TQVRowError(const QString &aMessage) : std::runtime_error(aMessage.toStdString()) {}
  QString Message() const { return QString::fromStdString(what()); }
};

class TQVRow
{
public:
  explicit TQVRow(const TQVQuery &aDS) : fDS(aDS) {}

  bool Has(const char *aName) const { return fDS.HasField(QLatin1String(aName)); }
  TQVField Field(const char *aName) const
  {
    TQVField f = fDS.FieldByName(QLatin1String(aName));
    if (!f.Exists())
      throw TQVRowError(QStringLiteral("Field '%1' not found").arg(QLatin1String(aName)));
    return f;
  }
  bool IsNull(const char *aName) const { return Field(aName).IsNull(); }
  QString Str(const char *aName) const { return Field(aName).AsString(); }
  int Int(const char *aName) const { return Field(aName).AsInteger(); }
  double Float(const char *aName) const { return Field(aName).AsFloat(); }
  TDateTime Date(const char *aName) const { return Field(aName).AsDateTime(); }
  // Any non-zero value is true, NULL false.
  bool Truth(const char *aName) const { return Field(aName).AsInteger() != 0; }
  // True only for the value 1.
  bool One(const char *aName) const { return Field(aName).AsInteger() == 1; }

private:
  const TQVQuery &fDS;
};

#include "QVColumns.h"
#include "QVDBDataFiller.h"
#include "QVItem.h"
#include "QVLogs.h"

// Reads every described column of the row into the record. It runs while
// the record is filled (creation mode), so the members take the values
// without marking a change.
inline void QVReadColumns(TQVItem &aItem, const TQVRecordColumns &aColumns, const TQVRow &aRow)
{
  for (const TQVColumnDesc &c : aColumns.Columns())
    switch (c.Kind) {
    case TQVColumnKind::Key: aItem.SetDBKey(aRow.Int(c.Name)); break;
    case TQVColumnKind::Owner: aItem.SetOwnerDBKey(aRow.Int(c.Name)); break;
    case TQVColumnKind::Text: c.Text(aItem) = aRow.Str(c.Name); break;
    case TQVColumnKind::Int: c.Int(aItem) = aRow.Int(c.Name); break;
    case TQVColumnKind::Guid: aItem.SetGuidKey(aRow.Str(c.Name)); break;
    case TQVColumnKind::Stamp: aItem.SetTimeStamp(aRow.Date(c.Name)); break;
    }
}

// The row-reader protocol: nothing is read from a closed query or past its
// end; the record is filled in creation mode so that nothing is marked
// modified; a rights-carrying record asks for its rights unless a list
// load applies them to the whole list afterwards. An error leaves its
// message on the record, which stays in creation mode.
template <class TRead>
bool QVReadRecord(TQVDBDataFiller *aFiller, TQVItem *aItem, TQVQuery *aDS, TRead &&aRead)
{
  if (!aItem || !aDS || !aDS->Active() || aDS->Eof())
    return false;
  aItem->SetFiller(aFiller);
  aItem->SetWriteMode(wmCreation);
  try {
    aRead(TQVRow(*aDS));
    if (aFiller && aFiller->ApplySecurity())
      if (auto secured = dynamic_cast<TQVItemSecurity *>(aItem))
        secured->DetermineRights();
  } catch (const TQVRowError &e) {
    aItem->SetExecError(e.Message());
    return false;
  }
  aItem->SetWriteMode(wmLocal);
  return true;
}

// Switches the per-record rights off while a list load reads its rows.
class TNoRowRights
{
public:
  explicit TNoRowRights(TQVDBDataFiller *aFiller) : fFiller(aFiller), fOld(aFiller->ApplySecurity())
  {
    fFiller->SetApplySecurity(false);
  }
  ~TNoRowRights() { fFiller->SetApplySecurity(fOld); }

private:
  TQVDBDataFiller *fFiller;
  bool fOld;
};


// Runs a list load: the statement on the query, room for the rows plus a
// margin, one new record per row read by aRead. A failed statement or a
// row that cannot be read stops the load and leaves the message (after
// aPrefix) in the list's ExecError; records read so far stay.
template <class TRead>
inline bool QVLoadRows(TQVQuery *aDS, const QString &aSQL, TQVList *aList, int aMargin, const QString &aPrefix,
                     TRead &&aRead, bool aKeepOpen = false)
{
  aDS->Close();
  aDS->SetSQL(aSQL);
  if (!aDS->Open()) {
    aList->SetExecError(aPrefix + aDS->LastError());
    TQVSQLLog::Log(aSQL, aDS->LastError());
    return false;
  }
  aDS->First();
  aList->SetCapacity(aList->Count() + aDS->RecordCount() + aMargin);
  bool ok = true;
  while (!aDS->Eof()) {
    TQVItem *item = aList->NewItem();
    if (!aRead(item, aDS)) {
      aList->SetExecError(aPrefix + (item ? item->ExecError() : QString()));
      ok = false;
      break;
    }
    aDS->Next();
  }
  if (!aKeepOpen)
    aDS->Close();
  return ok;
}

