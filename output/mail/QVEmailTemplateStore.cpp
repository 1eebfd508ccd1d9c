/*
 * Reads email template folders and templates for display, with SQL run directly on the caller's
 * connection. Each call returns false on failure with the message in aError, and leaves aError
 * alone on success. Fields are read by column position, so a SELECT and the Field numbers below it
 * must change together.
 */
#include "QVEmailTemplateStore.h"

#include "QVDBAccess.h"

#include <memory>

namespace {

// The statement appears with its ? marks, so bound values such as the user name are not in the
// message.
QString accessError(const QString &aSQL, const QString &aError)
{
  return TQVEmailTemplateStore::tr("Unable to access email template folder information.") + QStringLiteral("\r\nSQL: ") +
         aSQL + QStringLiteral("\r\nError: ") + aError;
}

} // namespace

bool TQVEmailTemplateStore::ReadFolders(TQVADOConnection *aCon, std::vector<TQVETFolderRow> &aRows, QString &aError)
{
  aRows.clear();
  const QString sql = QStringLiteral("SELECT EF_KEY, EF_PARENT_KEY, EF_DESC, EF_CONTROL FROM QV_ETFOLDERS ORDER BY EF_DESC");
  TQVQuery q(aCon);
  q.SetSQL(sql);
  if (!q.Open()) {
    aError = accessError(sql, q.LastError());
    return false;
  }
  for (bool row = q.First(); row; row = q.Next()) {
    TQVETFolderRow r;
    r.Key = q.Field(0).AsInteger();
    // A NULL parent becomes -1, the same value a new row starts with.
    r.ParentKey = q.Field(1).IsNull() ? -1 : q.Field(1).AsInteger();
    r.Name = q.Field(2).AsString();
    r.GUID = q.Field(3).AsString();
    aRows.push_back(r);
  }
  return true;
}

bool TQVEmailTemplateStore::ReadTemplates(TQVADOConnection *aCon, int aFolderKey, const QString &aUserName,
                                          std::vector<TQVETRow> &aRows, QString &aError)
{
  aRows.clear();
  // Trimming only decides whether there is a name; the name is bound as given, blanks included.
  const bool named = !aUserName.trimmed().isEmpty();
  const QString sql =
      QStringLiteral("SELECT ET_KEY, ET_DESC, ET_CREATOR, ET_ACTIVE, ET_PRIVATE_FLAG, ET_CREATION_DATE, ET_TIMESTAMP, "
                     "ET_SUBJECT, ET_HEADERS, ET_PLAINTEXT FROM QV_EMAILTEMPLATE WHERE ET_EF_KEY = ? AND ET_ACTIVE = 1 "
                     "AND (ET_PRIVATE_FLAG = 0") +
      (named ? QStringLiteral(" OR (ET_PRIVATE_FLAG = 1 AND ET_CREATOR = ?)") : QString()) +
      QStringLiteral(") ORDER BY ET_DESC");
  TQVQuery q(aCon);
  q.SetSQL(sql);
  q.AddBindValue(aFolderKey);
  // Must follow the same condition as the SQL text, or marks and values would not match in number.
  // The folder key comes first, as its mark does.
  if (named)
    q.AddBindValue(aUserName);
  if (!q.Open()) {
    aError = accessError(sql, q.LastError());
    return false;
  }
  for (bool row = q.First(); row; row = q.Next()) {
    TQVETRow r;
    r.Key = q.Field(0).AsInteger();
    r.Description = q.Field(1).AsString();
    r.Creator = q.Field(2).AsString();
    r.Active = q.Field(3).AsInteger() == 1;
    r.Private = q.Field(4).AsInteger() == 1;
    r.Created = q.Field(5).IsNull() ? 0 : q.Field(5).AsDateTime();
    r.Modified = q.Field(6).IsNull() ? 0 : q.Field(6).AsDateTime();
    r.Subject = q.Field(7).AsString();
    r.Headers = q.Field(8).AsString();
    r.Body = q.Field(9).AsString();
    aRows.push_back(r);
  }
  return true;
}

bool TQVEmailTemplateStore::FolderIsEmpty(TQVADOConnection *aCon, int aFolderKey, bool &aEmpty, QString &aError)
{
  // Set first, so that a failed query never leaves the folder reported as empty.
  aEmpty = false;
  for (const QString &sql : {QStringLiteral("SELECT COUNT(*) FROM QV_ETFOLDERS WHERE EF_PARENT_KEY = ?"),
                             QStringLiteral("SELECT COUNT(*) FROM QV_EMAILTEMPLATE WHERE ET_EF_KEY = ?")}) {
    TQVQuery q(aCon);
    q.SetSQL(sql);
    q.AddBindValue(aFolderKey);
    if (!q.Open() || !q.First()) {
      aError = accessError(sql, q.LastError());
      return false;
    }
    // The return value tells that the queries worked, not the answer: with no subfolder and two
    // templates the second round returns true and aEmpty stays false.
    if (q.Field(0).AsInteger() > 0)
      return true;
  }
  aEmpty = true;
  return true;
}
