/*
 * Builds the SQL behind the opportunity grid, deletes chosen rows and words the questions and
 * refusals shown to the user. BuildStatement returns the select and its order separately; an
 * e-mail search replaces the caller's FROM and WHERE and adds a second select for the
 * organisations. DeleteOpps reports problems through callbacks, so it needs no window.
 */
#include "OppGridRules.h"

#include "ContactHistoryRules.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"

// Starts with AND, so it must follow an existing condition. Addresses are compared in lower case:
// "Ann, BOB" becomes AND ( LOWER(AD_EMAIL) = 'ann' OR LOWER(AD_EMAIL) = 'bob'). A text of commas
// alone gives the condition that matches nobody.
QString TOppGridRules::EmailCondition(const QString &aEmails)
{
  QStringList parts;
  for (const QString &address : aEmails.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QString trimmed = address.trimmed();
    if (!trimmed.isEmpty())
      parts << QStringLiteral(" LOWER(AD_EMAIL) = ") + SQLQuotedStr(trimmed.toLower());
  }
  if (parts.isEmpty())
    // No address: the narrowing finds nobody (and the grid then lists all).
    return QStringLiteral(" AND (1 = 0)");
  return QStringLiteral(" AND (") + parts.join(QStringLiteral(" OR")) + QLatin1Char(')');
}

TOppGridStatement TOppGridRules::BuildStatement(const TOppGridQuerySpec &aSpec)
{
  QString from = aSpec.QFSQLFrom, where = aSpec.QFSQLWhere;
  const bool byEmail = !aSpec.EIEmail.trimmed().isEmpty();
  const QString emailCondition = byEmail ? EmailCondition(aSpec.EIEmail) : QString();
  if (byEmail) {
    from = QStringLiteral("FROM QV_CONTACT, QV_OPPORTUNITIES, QV_ADDRESS");
    where = QStringLiteral("WHERE AD_NA_KEY = CO_KEY AND OO_NA_KEY = CO_KEY") + emailCondition;
  }
  // With security off, the user's own key and group keys are passed on empty, whatever the spec
  // holds.
  const QString ldKey = aSpec.Security ? aSpec.cuLDKey : QString();
  const QStringList groupKeys = aSpec.Security ? aSpec.cuGroupLDKeys : QStringList();
  TOppGridSQL first(aSpec.Provider, ogcfAll, aSpec.SearchOn, aSpec.ShowCompleted, from, where, aSpec.Security, ldKey,
                    groupKeys);
  TOppGridStatement out;
  if (!byEmail) {
    out.Unordered = first.GetSQLValue(false);
    out.OrderBy = first.GetOrderByValue();
  } else {
    // The opportunities of the organisations of those contacts as well.
    TOppGridSQL second(aSpec.Provider, ogcfAll, aSpec.SearchOn, aSpec.ShowCompleted,
                       QStringLiteral("FROM QV_CONTACT, QV_OPPORTUNITIES"),
                       QStringLiteral("WHERE OO_NA_KEY = CO_KEY AND CO_KEY in (SELECT DISTINCT CO_OR_KEY FROM "
                                      "QV_CONTACT, QV_ADDRESS WHERE AD_NA_KEY = CO_KEY") +
                           emailCondition + QLatin1Char(')'),
                       aSpec.Security, ldKey, groupKeys);
    // Wrapped, so that the grid's paging and its order apply to the union
    // as a whole on every engine.
    out.Unordered = QStringLiteral("SELECT * FROM (") + first.GetSQLValue(false) + QStringLiteral(" union ") +
                    second.GetSQLValue(false) + QStringLiteral(") QV_OPP");
    // Either half could supply the order, as it applies to the wrapped union. UNION also drops
    // equal rows, so an opportunity found by both halves with the same columns is listed once.
    out.OrderBy = second.GetOrderByValue();
  }
  // Runs on the finished text, so both halves of a union get their dates from the same Today.
  out.Unordered = TFilterMembershipSQL::CheckAndChangeReplacedDates(out.Unordered, aSpec.Provider, aSpec.Today);
  return out;
}

// The right is checked on the row's contact, not on the opportunity. A refused or failed row does
// not stop the loop: of three rows with one refused and one failed, the result is 1. Either
// callback may be empty.
int TOppGridRules::DeleteOpps(TQVDBDataFiller &aFiller, const QList<TOppGridRow> &aRows,
                              const std::function<void(const TOppGridRow &)> &aRefused,
                              const std::function<void(const TOppGridRow &, const QString &)> &aFailed)
{
  int deleted = 0;
  for (const TOppGridRow &row : aRows) {
    if (!TContactHistoryRules::HasModify(aFiller, row.NAKey)) {
      if (aRefused)
        aRefused(row);
      continue;
    }
    if (aFiller.DeleteReferral(row.OOKey))
      ++deleted;
    else if (aFailed)
      aFailed(row, tr("The opportunity could not be deleted."));
  }
  return deleted;
}

// The translated pieces are joined as they are, so each must keep its leading or trailing space.
QString TOppGridRules::DeleteOneQuestion(const TOppGridRow &aRow)
{
  return tr("Do you want to delete the ") + QLatin1Char('"') + aRow.TypeName + QLatin1Char('"') +
         tr(" Opportunity, along ") + tr("with all of its history and property data, that is associated with ") +
         aRow.DisplayName + QLatin1Char('?');
}

QString TOppGridRules::DeleteManyQuestion(int aCount)
{
  return tr("Delete selected opportunities : (") + QString::number(aCount) + QLatin1Char(')');
}

// The name is filled in after translation, so a translated text must keep the %1.
QString TOppGridRules::NoModifyText(const QString &aDirectoryName)
{
  return tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact your "
            "Quorvane Administrator to obtain access to modify this contact.")
      .arg(aDirectoryName);
}
