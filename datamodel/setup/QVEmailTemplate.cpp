/*
 * Writes e-mail templates and their folders to the database. Each record builds an update or an
 * insert depending on its key, and both kinds stamp the row with the server's current time. The
 * two lists share one save routine that leaves the records' own folder keys alone. Small helpers
 * decide how empty texts, missing parents and flags appear in the SQL.
 */
#include "QVEmailTemplate.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"

#include <QStringList>

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

// An empty text is stored as NULL.
QString textOrNull(const QString &aText)
{
  // A text of blanks is not empty and is stored as it is.
  return aText.isEmpty() ? QStringLiteral("null") : SQLQuotedStr(aText);
}

// A root folder has no parent: NULL, which the folder's foreign key
// accepts, rather than a key no folder has.
QString parentKeyText(int aKey)
{
  // Keys -1 and 0 both give null, key 7 gives 7.
  return aKey <= 0 ? QStringLiteral("null") : num(aKey);
}

QString flagText(bool aValue)
{
  // Flags are stored as one-character texts, hence the quotes inside the literal.
  return aValue ? QStringLiteral("'1'") : QStringLiteral("'0'");
}

// The list save without giving every record the list's owner key: pending
// deletions first, then every changed record, each tried even after one
// failed; a failed deletion fails the save as well.
bool saveKeepingOwnerKeys(TQVList &aList, TQVQuery *aDS)
{
  // The outcome of the deletions is the starting value, and nothing below sets it back to true. If
  // the second of three changed records fails, the third is still saved and the result is false.
  bool result = aList.DeleteFromDB(aDS);
  for (int i = 0; i < aList.Count(); ++i) {
    TQVItem *item = aList.GetiItem(i);
    if (item && item->Modified() && !item->SaveToDB(aDS))
      result = false;
  }
  return result;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVETFolder

QString TQVETFolder::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  // The current-time expression depends on the database provider, which is taken from the query.
  const TADOProviderType provider = ProviderOf(aDS);
  if (fDBKey > 0)
    return QStringLiteral("UPDATE ") + QStringLiteral("QV_ETFOLDERS") + QStringLiteral(" Set ") +
           QStringLiteral("EF_PARENT_KEY") + QStringLiteral(" = ") + parentKeyText(ParentKey()) +
           QStringLiteral(",EF_DESC = ") + SQLQuotedStr(fDescription) + QStringLiteral(",EF_CONTROL = ") +
           SQLQuotedStr(fGuidKey) + QStringLiteral(",EF_TIMESTAMP = ") + SQLCurrentTimestamp(provider) +
           QStringLiteral(" WHERE ") + QStringLiteral("EF_KEY") + QStringLiteral(" = ") + num(fDBKey);
  // A folder without a positive key is new and needs its key before the insert text can be put
  // together.
  fInsertKey = MakePrimKey(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("INSERT into QV_ETFOLDERS (EF_KEY,EF_PARENT_KEY,EF_DESC,EF_CONTROL,EF_TIMESTAMP) ") +
         QStringLiteral("Values (") + num(fInsertKey) + QLatin1Char(',') + parentKeyText(ParentKey()) + QLatin1Char(',') +
         SQLQuotedStr(fDescription) + QLatin1Char(',') + SQLQuotedStr(fGuidKey) + QLatin1Char(',') +
         SQLCurrentTimestamp(provider) + QStringLiteral(") ");
}

bool TQVETFolder::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVEmailTemplate

void TQVEmailTemplate::Assign(const TQVItem &aItem)
{
  // The base class copies the common part first. If the source is not an e-mail template the cast
  // gives null and only that part is copied.
  TQVItem::Assign(aItem);
  if (auto other = dynamic_cast<const TQVEmailTemplate *>(&aItem)) {
    // A copy keeps who made the template and when, besides its texts.
    fCreator = other->fCreator;
    // The members are set directly, without passing through the setters and their Change call.
    fCreationDate = other->fCreationDate;
    fSubject = other->fSubject;
    fHeaders = other->fHeaders;
    fPlainText = other->fPlainText;
    fPrivate = other->fPrivate;
    fActive = other->fActive;
  }
}

QString TQVEmailTemplate::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  const TADOProviderType provider = ProviderOf(aDS);
  const QString name = textOrNull(fDescription);
  // The creator is quoted even when empty, whereas name, subject, headers and plain text turn into
  // null.
  const QString creator = SQLQuotedStr(fCreator);
  const QString subject = textOrNull(fSubject);
  const QString headers = textOrNull(fHeaders);
  const QString plain = textOrNull(fPlainText);
  const QString priv = flagText(fPrivate);
  const QString active = flagText(fActive);
  const QString now = SQLCurrentTimestamp(provider);
  // The update leaves ET_CREATION_DATE out, so the date given at the insert survives later saves.
  if (fDBKey > 0)
    return QStringLiteral("update QV_EMAILTEMPLATE set ET_EF_KEY = ") + num(FolderKey()) +
           QStringLiteral(", ET_DESC = ") + name + QStringLiteral(", ET_CREATOR = ") + creator +
           QStringLiteral(", ET_SUBJECT = ") + subject + QStringLiteral(", ET_HEADERS = ") + headers +
           QStringLiteral(", ET_PLAINTEXT = ") + plain + QStringLiteral(", ET_PRIVATE_FLAG = ") + priv +
           QStringLiteral(", ET_ACTIVE = ") + active + QStringLiteral(", ET_CONTROL = ") + SQLQuotedStr(fGuidKey) +
           QStringLiteral(", ET_TIMESTAMP = ") + now + QLatin1Char(' ') + QStringLiteral("WHERE ") +
           QStringLiteral("ET_KEY") + QStringLiteral(" = ") + num(fDBKey);
  fInsertKey = MakePrimKey(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("ET_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  // The twelve values stand in the order of the twelve columns below. The current time appears
  // twice, for ET_CREATION_DATE and then ET_TIMESTAMP.
  const QStringList values = {num(fInsertKey), num(FolderKey()), name,   creator,
                              subject,         headers,           plain,  priv,
                              active,          SQLQuotedStr(fGuidKey), now, now};
  return QStringLiteral("insert into QV_EMAILTEMPLATE (ET_KEY, ET_EF_KEY, ET_DESC, ET_CREATOR, ET_SUBJECT, "
                        "ET_HEADERS, ET_PLAINTEXT, ET_PRIVATE_FLAG, ET_ACTIVE, ET_CONTROL, ET_CREATION_DATE, "
                        "ET_TIMESTAMP) ") +
         QStringLiteral("values (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
}

bool TQVEmailTemplate::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("ET_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// Lists

bool TQVETFolderList::SaveToDB(TQVQuery *aDS)
{
  return saveKeepingOwnerKeys(*this, aDS);
}

bool TQVEmailTemplateList::SaveToDB(TQVQuery *aDS)
{
  return saveKeepingOwnerKeys(*this, aDS);
}

void TQVETFolder::TextColumns(TQVTextColumns &aColumns)
{
  // Only the description is listed; the GUID in EF_CONTROL is not, though MakeSQL writes it as
  // text.
  aColumns.Table(QStringLiteral("QV_ETFOLDERS"))
      .Add(QStringLiteral("EF_DESC"), fDescription);
}

void TQVEmailTemplate::TextColumns(TQVTextColumns &aColumns)
{
  // These are the template's texts without the two flags and the GUID. A new text member needs an
  // entry here as well as in both statements of MakeSQL.
  aColumns.Table(QStringLiteral("QV_EMAILTEMPLATE"))
      .Add(QStringLiteral("ET_DESC"), fDescription)
      .Add(QStringLiteral("ET_CREATOR"), fCreator)
      .Add(QStringLiteral("ET_SUBJECT"), fSubject)
      .Add(QStringLiteral("ET_HEADERS"), fHeaders)
      .Add(QStringLiteral("ET_PLAINTEXT"), fPlainText);
}
