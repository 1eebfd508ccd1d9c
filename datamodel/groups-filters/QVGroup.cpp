/*
 * Builds the SQL that saves groups, call lists and their memberships, and deletes them again.
 * MakeSQL gives an UPDATE for a key above 0 and otherwise an INSERT with a new key put in
 * fInsertKey; empty text means there is nothing to write or no key could be had. RefreshAfterSave
 * then reads the time stamp back from the written row. Groups and call lists are deleted through
 * one shared transaction that differs only in the member table, while a membership deletes just
 * its own row.
 */
#include "QVGroup.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"
#include "internal/QVSaveTransaction_p.h"

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

// Takes the time stamp the server wrote.
std::function<void(const TQVQuery &)> stampReader(TQVItem &aItem, const char *aColumn)
{
  // The column name is copied into the returned function, but the record is held by reference, so
  // the function must not be called after the record is gone.
  const QString column = QString::fromLatin1(aColumn);
  return [&aItem, column](const TQVQuery &aDS) { aItem.SetTimeStamp(aDS.FieldByName(column).AsDateTime()); };
}

// Whether the row of the key is no longer there (another user removed it);
// false also when the table cannot be asked.
bool rowGone(TQVQuery *aDS, const QString &aTable, const QString &aKeyField, int aKey)
{
  if (!aDS)
    return false;
  aDS->Close();
  aDS->ClearBindValues();
  aDS->SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + aTable + QStringLiteral(" WHERE ") + aKeyField +
              QStringLiteral(" = ") + num(aKey));
  // COUNT(*) yields one row even when nothing matches, so a removed record shows as N = 0. A
  // failed Open or an absent row ends the && chain early and gives false.
  const bool gone = aDS->Open() && aDS->First() && aDS->FieldByName(QStringLiteral("N")).AsInteger() == 0;
  aDS->Close();
  aDS->SetSQL(QString());
  return gone;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVGroup

TQVGroupManager *TQVGroup::GroupManager()
{
  // A manager that was set or found before is kept. While there is none, every call looks again,
  // so a group that joins a list later still finds the filler's manager.
  if (!fGroupManager && OwnerList()) {
    TQVDBDataFiller *filler = OwnerList()->Filler();
    if (filler)
      fGroupManager = filler->GroupManager();
  }
  return fGroupManager;
}

QString TQVGroup::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType provider = ProviderOf(aDS);
  // A key above 0 stands for an existing row. A call list with key 12 and type qvgtContactCLPublic
  // gives GR_PRIVATE_FLAG = 2 and WHERE GR_KEY = 12.
  if (fDBKey > 0)
    return QStringLiteral("UPDATE QV_GROUPS Set GR_DESCRIPTION = ") + SQLQuotedStr(fDescription) +
           QStringLiteral(",GR_CREATOR = ") + SQLQuotedStr(fCreator) + QStringLiteral(",GR_PRIVATE_FLAG = ") +
           num(fGroupType) + QStringLiteral(",GR_CONTROL = ") + SQLQuotedStr(fGuidKey) +
           QStringLiteral(",GR_TIMESTAMP = ") + SQLCurrentTimestamp(provider) + QStringLiteral(" WHERE ") +
           QStringLiteral("GR_KEY") + QStringLiteral(" = ") + num(fDBKey);
  // The new key goes to fInsertKey, and fDBKey is left alone here because the INSERT has not run
  // yet. A negative result means no key was had, so no statement is built.
  fInsertKey = MakePrimKey(QStringLiteral("QV_GROUPS"), QStringLiteral("GR_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT into QV_GROUPS (GR_KEY,GR_DESCRIPTION,GR_CREATOR,GR_PRIVATE_FLAG,GR_CONTROL,"
                        "GR_TIMESTAMP) ") +
         QStringLiteral("Values (") + num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(fDescription) +
         QLatin1Char(',') + SQLQuotedStr(fCreator) + QLatin1Char(',') + num(fGroupType) + QLatin1Char(',') +
         SQLQuotedStr(fGuidKey) + QLatin1Char(',') + SQLCurrentTimestamp(provider) + QStringLiteral(") ");
}

bool TQVGroup::RefreshAfterSave(TQVQuery *aDS)
{
  // MakeSQL puts the stamp in as an SQL expression, so the record learns its value only by reading
  // the row back.
  return RefreshColumns(aDS, QStringLiteral("QV_GROUPS"), QStringLiteral("GR_KEY"), {QStringLiteral("GR_TIMESTAMP")},
                        stampReader(*this, "GR_TIMESTAMP"));
}

bool TQVGroup::DeleteGroupRows(TQVQuery *aDS, const QString &aMemberTable, const QString &aMemberGroupColumn)
{
  // A group that was never saved has no rows: nothing to delete is no
  // failure.
  if (fDBKey < 0 || !aDS)
    return true;
  // The rights rows go first and together with the group: a later group
  // that takes this key must not find rights nobody gave it.
  TQVSaveTransaction trans(aDS);
  // Without a transaction the four deletes could not be undone together, so none of them is tried.
  if (!trans.Started()) {
    fExecError = TQVSaveTransaction::NotStartedError();
    return false;
  }
  const QString groups = QStringLiteral("QV_GROUPS");
  // The first delete that fails stops the chain and Finish receives false. Members go before the
  // QV_GROUPS row, so no step leaves a membership pointing at a missing group.
  const bool ok = DeleteSecurityRows(groups, aDS) && DeleteSecurityRows(QStringLiteral("NAME_MEMBER"), aDS) &&
                  DeleteRow(aMemberTable, aMemberGroupColumn, aDS) && DeleteRow(groups, QStringLiteral("GR_KEY"), aDS);
  if (trans.Finish(ok))
    return true;
  // If ok is still true, all four deletes passed and only Finish failed, so the text is set here.
  // After a failed delete, fExecError is not overwritten.
  if (ok)
    fExecError = QStringLiteral("Failed to delete record from ") + groups +
                 QStringLiteral(": the database did not commit the deletion.");
  return false;
}

bool TQVGroup::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteGroupRows(aDS, QStringLiteral("QV_GROUP_NAME"), QStringLiteral("VZ_GR_KEY"));
}

void TQVGroup::DetermineRights()
{
  TQVDBDataFiller *filler = Filler();
  if (filler && filler->Security())
    SetRights(EffectiveRights(QStringLiteral("QV_GROUPS"), QVUnsecuredGroupRights));
  else
    SetRights(QVUnsecuredGroupRights);
}

// ---------------------------------------------------------------------------
// TQVCallList

bool TQVCallList::DeleteFromDB(TQVQuery *aDS)
{
  // The inherited version would clear QV_GROUP_NAME and leave the members of the call list behind,
  // since they are kept in a table of their own.
  return DeleteGroupRows(aDS, QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("CL_GR_KEY"));
}

// ---------------------------------------------------------------------------
// TQVGroupNameLink

QString TQVGroupNameLink::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType provider = ProviderOf(aDS);
  // Both foreign keys are written again, so a membership can move to another group and keep its
  // VZ_KEY.
  if (fDBKey > 0)
    return QStringLiteral("UPDATE QV_GROUP_NAME Set VZ_GR_KEY = ") + num(fGroupKey) +
           QStringLiteral(",VZ_NA_KEY = ") + num(fNameKey) + QStringLiteral(",VZ_CONTROL = ") +
           SQLQuotedStr(fGuidKey) + QStringLiteral(",VZ_TIMESTAMP = ") + SQLCurrentTimestamp(provider) +
           QStringLiteral(" WHERE ") + QStringLiteral("VZ_KEY") + QStringLiteral(" = ") + num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_GROUP_NAME"), QStringLiteral("VZ_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT into QV_GROUP_NAME (VZ_KEY,VZ_GR_KEY,VZ_NA_KEY,VZ_CONTROL,VZ_TIMESTAMP) ") +
         QStringLiteral("Values (") + num(fInsertKey) + QLatin1Char(',') + num(fGroupKey) + QLatin1Char(',') +
         num(fNameKey) + QLatin1Char(',') + SQLQuotedStr(fGuidKey) + QLatin1Char(',') +
         SQLCurrentTimestamp(provider) + QStringLiteral(") ");
}

bool TQVGroupNameLink::RefreshAfterSave(TQVQuery *aDS)
{
  // The second test runs only when the read-back failed. It turns that failure into success if the
  // row is gone; if the row is still there, the failure stands.
  return RefreshColumns(aDS, QStringLiteral("QV_GROUP_NAME"), QStringLiteral("VZ_KEY"),
                        {QStringLiteral("VZ_TIMESTAMP")}, stampReader(*this, "VZ_TIMESTAMP")) ||
         WrittenThenRemoved(aDS, QStringLiteral("QV_GROUP_NAME"), QStringLiteral("VZ_KEY"));
}

// The table and key column are parameters so that call list memberships can use this too. The
// lookup goes by fDBKey, so after an insert the new key must already be in it: a key that was
// never saved matches no row and would count as removed.
bool TQVGroupNameLink::WrittenThenRemoved(TQVQuery *aDS, const QString &aTable, const QString &aKeyField)
{
  // The membership was written; another user took it away before its time
  // stamp could be read. The save did what it was asked, and says so.
  if (!rowGone(aDS, aTable, aKeyField, fDBKey))
    return false;
  // An error left by the failed read-back must not stay beside a successful result.
  fExecError.clear();
  return true;
}

bool TQVGroupNameLink::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_GROUP_NAME"), QStringLiteral("VZ_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVCallListName

TQVCallListName::TQVCallListName()
{
  // The base class starts both keys at 0, a call list entry at -1. They are assigned directly and
  // not through the setters, so Change does not run for a new record.
  fGroupKey = -1;
  fNameKey = -1;
}

QString TQVCallListName::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType provider = ProviderOf(aDS);
  // Both statements need this text: a history key of 57 is written as 57, and -1 becomes an SQL
  // null.
  const QString history = fHIKey == -1 ? QStringLiteral("null") : num(fHIKey);
  if (fDBKey > 0)
    return QStringLiteral("update QV_CALLLIST_NAME set CL_GR_KEY = ") + num(fGroupKey) +
           QStringLiteral(", CL_NA_KEY = ") + num(fNameKey) + QStringLiteral(", CL_HI_KEY = ") + history +
           QStringLiteral(", CL_CONTROL = ") + SQLQuotedStr(fGuidKey) + QStringLiteral(", CL_TIMESTAMP = ") +
           SQLCurrentTimestamp(provider) + QStringLiteral(" where ") + QStringLiteral("CL_KEY") +
           QStringLiteral(" = ") + num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("CL_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("insert into QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_HI_KEY, CL_CONTROL, "
                        "CL_TIMESTAMP) ") +
         QStringLiteral("values (") + num(fInsertKey) + QStringLiteral(", ") + num(fGroupKey) +
         QStringLiteral(", ") + num(fNameKey) + QStringLiteral(", ") + history + QStringLiteral(", ") +
         SQLQuotedStr(fGuidKey) + QLatin1Char(',') + SQLCurrentTimestamp(provider) + QStringLiteral(") ");
}

bool TQVCallListName::RefreshAfterSave(TQVQuery *aDS)
{
  return RefreshColumns(aDS, QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("CL_KEY"),
                        {QStringLiteral("CL_TIMESTAMP")}, stampReader(*this, "CL_TIMESTAMP")) ||
         WrittenThenRemoved(aDS, QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("CL_KEY"));
}

// Only the membership row is deleted; the history entry named by CL_HI_KEY is not touched from
// here.
bool TQVCallListName::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("CL_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVGroupList, TQVCallListList

TQVGroupList::TQVGroupList(TQVItem *aParent, TQVItemClass aItemClassRef) : TQVList(aParent, aItemClassRef) {}

TQVGroupManager *TQVGroupList::GroupManager()
{
  TQVDBDataFiller *filler = Filler();
  if (!fGroupManager && filler)
    fGroupManager = filler->GroupManager();
  return fGroupManager;
}

const QStringList &TQVGroupList::GroupDescriptions()
{
  // The result refers to a member that the next call clears and refills, so a caller who needs the
  // names for longer must copy them. Null entries are skipped, so a position here can differ from
  // the index in the list.
  fDescList.clear();
  for (const auto &item : fList)
    if (item)
      fDescList << item->Description();
  return fDescList;
}

// The item class makes new entries TQVCallList objects, which the static casts in CallListByName
// and CallListByKey rely on.
TQVCallListList::TQVCallListList(TQVItem *aParent) : TQVGroupList(aParent, QVItemClass<TQVCallList>()) {}

TQVCallListManager *TQVCallListList::CallListManager()
{
  // This manager is kept apart from the inherited fGroupManager, so setting one does not set the
  // other.
  TQVDBDataFiller *filler = Filler();
  if (!fCallListManager && filler)
    fCallListManager = filler->CallListManager();
  return fCallListManager;
}

void TQVGroup::TextColumns(TQVTextColumns &aColumns)
{
  // These are the members MakeSQL writes to the same columns, so the two must be changed together.
  // Call lists inherit both, as their rows are in QV_GROUPS as well.
  aColumns.Table(QStringLiteral("QV_GROUPS"))
      .Add(QStringLiteral("GR_DESCRIPTION"), fDescription)
      .Add(QStringLiteral("GR_CREATOR"), fCreator);
}
