/*
 * Creates opportunities from templates for the contacts the user may modify, and words the
 * outcome. Create splits the keys into allowed ones and the names of refused ones, then hands all
 * allowed contacts and templates to TQVUtils::CreateOpp in a single call. ResultText turns that
 * result into the message.
 */
#include "QVOppCreation.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVSecurity.h"
#include "QVUtils.h"

namespace {

// Falls back to the key as text when there is no connection, the query fails or no row is found,
// so a refused contact is still listed.
QString displayName(TQVDBDataFiller &aFiller, int aNAKey)
{
  TQVADOConnection *con = aFiller.DBConnection();
  if (con) {
    auto action =
        con->ExecuteSQL(QStringLiteral("select NA_DISPLAYNAME from QV_NAME where NA_KEY = ") + QString::number(aNAKey));
    if (action->ExecSuccess && action->DataSet() && action->DataSet()->First() && !action->DataSet()->Eof())
      return action->DataSet()->Field(0).AsString();
  }
  return QString::number(aNAKey);
}

} // namespace

TQVOppCreationResult TQVOppCreation::Create(TQVDBDataFiller &aFiller, const QList<int> &aNAKeys,
                                            const QList<int> &aOTKeys, const QString &aSubmittedBy,
                                            const QString &aSubmittedByEmail, const TMayModify &aMayModify)
{
  TQVOppCreationResult result;
  QList<int> allowed;
  for (const int key : aNAKeys) {
    const bool may = aMayModify ? aMayModify(key)
                                : TQVSecurity::GetModify(aFiller.ItemRights(QStringLiteral("QV_NAME"), key));
    if (may)
      allowed << key;
    else
      result.Refused << displayName(aFiller, key);
  }
  // With nothing to create, the result keeps Contacts at 0 and Failed false, but carries the
  // refused names.
  if (allowed.isEmpty() || aOTKeys.isEmpty())
    return result;
  // A negative return marks the whole call as failed; Contacts then stays 0, even if several
  // contacts were allowed.
  if (TQVUtils::CreateOpp(&aFiller, allowed, aOTKeys, aSubmittedBy, aSubmittedByEmail) < 0)
    result.Failed = true;
  else
    result.Contacts = int(allowed.size());
  return result;
}

QString TQVOppCreation::ResultText(const TQVOppCreationResult &aResult)
{
  // Failure or success comes first and refusals second, so a partly refused run gives both
  // paragraphs, parted by a blank line.
  QStringList parts;
  if (aResult.Failed)
    parts << tr("The opportunities could not be created.");
  else if (aResult.Contacts > 0)
    parts << tr("Opportunities have been created");
  if (!aResult.Refused.isEmpty())
    parts << tr("No opportunity was created for these contacts, because you have not been given access to modify "
                "them:") +
                 QLatin1Char('\n') + aResult.Refused.join(QLatin1Char('\n'));
  return parts.join(QStringLiteral("\n\n"));
}
