/*
 * Decides which history entries and events the contact window lists, and who may delete or change
 * them. Filter choices are positions in the item lists, so those lists and the cases that
 * interpret an index must keep the same order. Permission is settled in two steps, Modify on the
 * contact and then the creator rule, and the resulting code is turned into a message by
 * RefusalText. RemoveHistory runs through all of this before it touches the list. The functions
 * are static and keep no state between calls.
 */
#include "ContactHistoryRules.h"

#include "QVDateTime.h"
#include "CU.h"
#include "QVDBDataFiller.h"
#include "QVEvent.h"
#include "QVFillerRights.h"
#include "QVHistory.h"
#include "QVPrompts.h"
#include "QVSecurity.h"

#include <QLocale>

#include <cmath>

QStringList TContactHistoryRules::HistoryTypeItems()
{
  // The positions 0 to 4 are the type cases in DisplayHistory; a new item needs a case there, or
  // choosing it shows nothing.
  return {tr("All Histories"), tr("Email"), tr("Phone Calls"), tr("Note"), tr("While You Were Out")};
}

int TContactHistoryRules::ValidHistoryTypeIndex(int aStored)
{
  // With five items 0 to 4 pass, while -1 or 5 falls back to 0.
  return aStored >= 0 && aStored < HistoryTypeItems().size() ? aStored : 0;
}

void TContactHistoryRules::HistorySourceItems(TQVContactType aConType, const QString &aOppWord,
                                              const std::map<QString, int> &aContactOppKeyList,
                                              QStringList &aItems, QList<int> &aKeys)
{
  const QString oppWord = aOppWord.isEmpty() ? tr("Opportunities") : aOppWord;
  // Both lists are replaced here and then grow in step, so an item and its key share one index.
  // The three fixed items take 0 to 2, and the first named owner gets 3.
  aItems = QStringList{tr("All History"), tr("All Contact History"), tr("All ") + oppWord + tr(" History")};
  aKeys = QList<int>{-1, -1, -1};
  if (aConType != ctCompany)
    return;
  // A std::map iterates in key order, so the names come out sorted.
  for (const auto &[name, key] : aContactOppKeyList) {
    aItems << name;
    aKeys << key;
  }
}

bool TContactHistoryRules::DisplayHistory(const TQVHistory &aHistory, int aSourceIndex, int aTypeIndex,
                                          const QList<int> &aSourceKeys)
{
  bool source = false;
  switch (aSourceIndex) {
  case 0:
    source = true;
    break;
  case 1:
    // Equal keys mean that the entry belongs to the contact itself; differing keys mark an entry
    // of one of its opportunities.
    source = aHistory.OwnerDBKey() == aHistory.AltOwnerNAKey();
    break;
  case 2:
    source = aHistory.OwnerDBKey() != aHistory.AltOwnerNAKey();
    break;
  default:
    // Negative indexes land here too, which is why the lower bound is tested before the list is
    // read. An index past the end matches nothing.
    source = aSourceIndex > 2 && aSourceIndex < aSourceKeys.size() && aHistory.OwnerDBKey() == aSourceKeys.at(aSourceIndex);
    break;
  }
  if (!source)
    return false;
  const int type = aHistory.HistType();
  switch (aTypeIndex) {
  case 0:
    return true;
  case 1:
    return type == htEmailSent || type == htEmailReceived;
  case 2:
    return type == htIncomingCall || type == htOutgoingCall;
  case 3:
    return type == htNote;
  case 4:
    return type == htWYWO;
  default:
    return false;
  }
}

bool TContactHistoryRules::InDateRange(TDateTime aFrom, TDateTime aTo, TDateTime aDate)
{
  return TCU::InDateRange(aFrom, aTo, aDate);
}

void TContactHistoryRules::DefaultHistoryRange(TDateTime aToday, int aHistoryAmount, TDateTime &aFrom,
                                               TDateTime &aTo)
{
  // Drops the time of day so that the range starts and ends on whole days. An amount of 2 puts
  // aFrom 60 days before today.
  aTo = QVDateTime::DateOf(aToday);
  aFrom = aTo - 30.0 * aHistoryAmount;
}

bool TContactHistoryRules::OwnerToOpen(const TQVHistory &aHistory, int &aNAKey, QString &aTabName, int &aOppKey)
{
  // The outputs are written before anything is decided, so after a false result aNAKey may hold a
  // key while the tab name is empty and aOppKey is -1.
  aNAKey = aHistory.AltOwnerNAKey();
  aTabName.clear();
  aOppKey = -1;
  if (aNAKey <= 0)
    return false;
  // Either sign is enough: the source says opportunity, or the two keys differ. An entry with
  // owner 40 and contact 7 opens contact 7 on the "Opportunity" tab at opportunity 40.
  const bool opportunity =
      aHistory.AltOwnerSource() == ctOpportunity || aHistory.OwnerDBKey() != aHistory.AltOwnerNAKey();
  if (opportunity) {
    aTabName = QStringLiteral("Opportunity");
    aOppKey = aHistory.OwnerDBKey();
    return true;
  }
  return aHistory.AltOwnerSource() == ctPerson || aHistory.AltOwnerSource() == ctCompany;
}

QString TContactHistoryRules::CallLengthText(double aLength)
{
  // Written as a negated comparison so that NaN gives an empty text as well.
  if (!(aLength > 0))
    return QString();
  // A TDateTime counts days, so 86400 turns it into seconds; rounding keeps a binary fraction just
  // below a full second from losing it. 0.0625 becomes 5400 and "01:30:00". Hours do not wrap at
  // 24: 1.5 gives "36:00:00".
  const long long seconds = std::llround(aLength * 86400.0);
  return QStringLiteral("%1:%2:%3")
      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QStringList TContactHistoryRules::EventFilterItems()
{
  return {tr("All Events"), tr("Appointments"), tr("Calendar Notes"), tr("Tasks")};
}

int TContactHistoryRules::ValidEventFilterIndex(int aStored)
{
  return aStored >= 0 && aStored < EventFilterItems().size() ? aStored : 0;
}

QStringList TContactHistoryRules::DateFilterItems()
{
  return {tr("Begin Date"), tr("Due Date"), tr("Creation Date")};
}

bool TContactHistoryRules::DefaultEventRange(const QString &aDateFilter, TDateTime aToday, int aEventAmount,
                                             TDateTime &aFrom, TDateTime &aTo)
{
  const TDateTime today = QVDateTime::DateOf(aToday);
  // The filter is compared as translated text, so callers must pass an item of DateFilterItems in
  // the current language; other text changes nothing.
  const QStringList items = DateFilterItems();
  if (aDateFilter == items.at(0) || aDateFilter == items.at(1)) {
    aFrom = today;
    aTo = today + 30.0 * aEventAmount;
    return true;
  }
  if (aDateFilter == items.at(2)) {
    aFrom = today - 30.0 * aEventAmount;
    aTo = today;
    return true;
  }
  return false;
}

bool TContactHistoryRules::DisplayEvent(const TQVEvent &aEvent, const QString &aDateFilter, TDateTime aFrom,
                                        TDateTime aTo, int aEventFilter)
{
  // An event without a subject stays hidden whatever the filters say.
  if (aEvent.Subject().isEmpty())
    return false;
  const QStringList items = DateFilterItems();
  // The filter text selects the date to test: begin date, end date for "Due Date", time stamp for
  // "Creation Date".
  TDateTime date = 0;
  if (aDateFilter == items.at(0))
    date = aEvent.BeginDate();
  else if (aDateFilter == items.at(1))
    date = aEvent.EndDate();
  else if (aDateFilter == items.at(2))
    date = aEvent.TimeStamp();
  else
    return false;
  // The kind is looked at only for events whose date is in range.
  return InDateRange(aFrom, aTo, date) && TCU::DisplayEventType(&aEvent, aEventFilter);
}

int TContactHistoryRules::EventImage(int aEventType)
{
  const int kind = TCU::GetNewEventNumEventType(aEventType);
  return kind == 0 ? 7 : kind;
}

QString TContactHistoryRules::EventDateText(TDateTime aValue)
{
  if (aValue == 0)
    return QString();
  return QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date());
}

QString TContactHistoryRules::EventTimeText(TDateTime aValue)
{
  if (aValue == 0 || QVDateTime::TimeOf(aValue) == 0)
    return QString();
  return QLocale().toString(QVDateTime::ToQDateTime(aValue).time(), QLocale::ShortFormat);
}

QString TContactHistoryRules::CreatorIdentity(const TQVDBDataFiller &aFiller)
{
  return aFiller.UserName();
}

bool TContactHistoryRules::HasModify(TQVDBDataFiller &aFiller, int aContactKey, const QString &aTable)
{
  // aContactKey is a key of aTable, so a caller that passes another table must pass a key from
  // that table too.
  return TQVSecurity::GetModify(aFiller.ItemRights(aTable, aContactKey));
}

namespace
{

// The creator part of the rules: a known name for this user, equal to the
// creator. An entry stored without a creator is nobody's, not everybody's.
TQVCreatorCheck CreatorRule(const QString &aIdentity, const QString &aCreator)
{
  // Must come before the comparison: an empty identity would equal an empty creator and open
  // unowned entries to a user without a name.
  if (aIdentity.isEmpty())
    return ccNoIdentity;
  return aCreator == aIdentity ? ccAllowed : ccNotCreator;
}

} // namespace

TQVCreatorCheck TContactHistoryRules::CheckDeleteHistory(TQVDBDataFiller &aFiller, int aContactKey,
                                                         const QString &aCreator)
{
  // Modify is tested first, so a user who lacks it is told about the missing right even when the
  // creator would not match either.
  if (!HasModify(aFiller, aContactKey))
    return ccNoModify;
  return CreatorRule(CreatorIdentity(aFiller), aCreator);
}

TQVCreatorCheck TContactHistoryRules::CheckDeleteEvent(TQVDBDataFiller &aFiller, int aContactKey,
                                                       const QString &aCreator)
{
  if (!HasModify(aFiller, aContactKey))
    return ccNoModify;
  return CreatorRule(CreatorIdentity(aFiller), aCreator);
}

TQVCreatorCheck TContactHistoryRules::CheckChangeHistory(TQVDBDataFiller &aFiller, int aContactKey,
                                                         const QString &aCreator, bool aNonCreatorModify)
{
  if (!HasModify(aFiller, aContactKey))
    return ccNoModify;
  // When others may change history, the identity is not looked at, so even a user without a known
  // name passes; Modify on the contact is still required.
  return aNonCreatorModify ? ccAllowed : CreatorRule(CreatorIdentity(aFiller), aCreator);
}

QString TContactHistoryRules::DirectoryName(TQVDBDataFiller &aFiller)
{
  IQVFillerRights *rights = aFiller.RightsModel();
  // Without a rights model the name is empty, and the refusal then shows empty quotes.
  return rights ? rights->LDAPDN(aFiller.QVLDAPCon()) : QString();
}

QString TContactHistoryRules::NoModifyContactText(TQVDBDataFiller &aFiller)
{
  return tr("The current user, \"%1\" has not been given access to modify this contact.  Please contact your "
            "Quorvane Administrator to obtain access to modify this contact.")
      .arg(DirectoryName(aFiller));
}

QString TContactHistoryRules::NoModifyOpportunityText(TQVDBDataFiller &aFiller)
{
  return tr("The current user, \"%1\" has not been given access to modify this opportunity.  Please contact your "
            "Quorvane Administrator to obtain access to modify this opportunity.")
      .arg(DirectoryName(aFiller));
}

QString TContactHistoryRules::RefusalText(TQVDBDataFiller &aFiller, TQVCreatorCheck aCheck, bool aEvent)
{
  switch (aCheck) {
  case ccAllowed:
    return QString();
  case ccNoModify:
    return NoModifyContactText(aFiller);
  case ccNoIdentity:
    // Without a mail-system login the system cannot tell who made an entry.
    return aEvent ? tr("Quorvane cannot tell whether you created this event, because no mail-system user is logged "
                       "in; therefore, you are not authorized to delete it.")
                  : tr("Quorvane cannot tell whether you created this history item, because no mail-system user is "
                       "logged in; therefore, you are not authorized to change or delete it.");
  case ccNotCreator:
    return aEvent ? tr("You are the not the creator of this event; therefore, you are not authorized to delete it.")
                  : tr("You are the not the creator of this history item, therefore you are not authorized to "
                       "delete it.");
  }
  // Reached only by a value outside the four enumerators, since each case above returns.
  return QString();
}

bool TContactHistoryRules::RemoveHistory(TQVDBDataFiller &aFiller, TQVHistoryList &aList, const QString &aGuid,
                                         const QString &aSubject)
{
  // An unknown GUID ends quietly with false; no message is shown.
  TQVHistory *entry = aList.HistoryByGUID(aGuid);
  if (!entry)
    return false;
  // The right is checked on the owner of the list, the creator on the entry itself.
  const TQVCreatorCheck check = CheckDeleteHistory(aFiller, aList.OwnerDBKey(), entry->Creator());
  if (check != ccAllowed) {
    // A missing right is a warning with OK alone; both creator refusals are errors with OK and
    // Cancel. The answer is not used, since the deletion is refused either way.
    QVMessageDlg(RefusalText(aFiller, check, false),
                 check == ccNoModify ? TQVMsgDlgType::mtWarning : TQVMsgDlgType::mtError,
                 check == ccNoModify ? QList<int>{mrOk} : QList<int>{mrOk, mrCancel});
    return false;
  }
  // Only Yes goes on; No, Cancel or a closed dialog leaves the list untouched.
  if (QVMessageDlg(tr("Do you want to delete the \"%1\" history item?").arg(aSubject),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return false;
  aList.DeleteByGUID(aGuid);
  // The deletion is stored by saving the list as a whole, and the reason for a failure is read
  // from the list, not from the filler.
  if (!aFiller.SaveItem(&aList)) {
    QVMessageDlg(tr("The history item could not be deleted.") + QStringLiteral("\n") + aList.ExecError(),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  return true;
}
