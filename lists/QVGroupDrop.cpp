/*
 * Adds a list of contacts to a group one at a time and builds the two messages that tell the user
 * what did not go in. QVAddContactsToGroup sorts every contact into one of three counts, and the
 * text functions turn the Refused and Failed counts into sentences. A count of zero gives an empty
 * string, so a caller can test the text to see whether there is anything to show.
 */
#include "QVGroupDrop.h"

#include "QVDBDataFiller.h"
#include "QVUtils.h"

TQVGroupAddResult QVAddContactsToGroup(TQVDBDataFiller *aDataFiller, const QList<int> &aNAKeys, int aGRKey)
{
  TQVGroupAddResult result;
  if (!aDataFiller)
    return result;
  for (int key : aNAKeys) {
    QString error;
    // A false return has two meanings, told apart by the error text: with a text the statement
    // failed, without one the contact was refused. The string is declared inside the loop so that
    // one contact's error cannot count for the next.
    if (TQVUtils::AddContactToGroup(aDataFiller->DBConnection(), aDataFiller, key, aGRKey, &error)) {
      ++result.Added;
    } else if (!error.isEmpty()) {
      ++result.Failed;
      result.Errors << error;
    } else {
      ++result.Refused;
    }
  }
  return result;
}

QString QVGroupChangeErrorText(int aFailed, const QStringList &aErrors, const QString &aGroupName, bool aAdding)
{
  if (aFailed <= 0)
    return QString();
  QStringList errors = aErrors;
  // Ten contacts failing for the same reason give the error once, while aFailed still says ten.
  errors.removeDuplicates();
  const QString text =
      aAdding ? QCoreApplication::translate("QVGroupDrop",
                                            "%1 of the contacts could not be added to the \"%2\" group, because the "
                                            "database reported an error:")
              : QCoreApplication::translate("QVGroupDrop",
                                            "%1 of the contacts could not be removed from the \"%2\" group, because "
                                            "the database reported an error:");
  // The two-argument arg() fills both places in one pass, so a group name that contains "%1" stays
  // as typed.
  return text.arg(QString::number(aFailed), aGroupName) + QStringLiteral("\n\n") + errors.join(QLatin1Char('\n'));
}

QString QVGroupAddRefusalText(const TQVGroupAddResult &aResult, const QString &aUserName, const QString &aGroupName)
{
  if (aResult.Refused == 0)
    return QString();
  if (aResult.Refused == 1)
    return QCoreApplication::translate(
               "QVGroupDrop",
               "The current user, \"%1\" has not been given access to modify one of the contacts given, so it was "
               "not added to the \"%2\" group.  Please contact your Quorvane Administrator to obtain access to "
               "modify this contact.")
        .arg(aUserName, aGroupName);
  return QCoreApplication::translate(
             "QVGroupDrop",
             "The current user, \"%1\" has not been given access to modify %2 of the contacts given, so they were "
             "not added to the \"%3\" group.  Please contact your Quorvane Administrator to obtain access to modify "
             "these contacts.")
      .arg(aUserName, QString::number(aResult.Refused), aGroupName);
}
