#pragma once

#include "QVContactType.h"
#include "QVDateTime.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

class TQVDBDataFiller;
class TQVEvent;
class TQVHistory;
class TQVHistoryList;

// Why a change or deletion of a history entry or an event is refused.
enum TQVCreatorCheck
{
  ccAllowed = 0,
  ccNoModify = 1,    // the user may not modify the contact
  ccNoIdentity = 2,  // the system knows no creator name for this user
  ccNotCreator = 3,  // the entry was made by someone else
};

// The rules of the contact window's "History" and "Events" tabs that need
// no window: which entries a filter and a date range show, the default
// ranges, the row texts, and who may delete or change an entry.
class TContactHistoryRules
{
  Q_DECLARE_TR_FUNCTIONS(TContactHistoryRules)

public:
  TContactHistoryRules() = delete;

  // -- History tab ------------------------------------------------------------
  // "All Histories", "Email", "Phone Calls", "Note", "While You Were Out".
  static QStringList HistoryTypeItems();
  // A stored index that is no item gives "All Histories".
  static int ValidHistoryTypeIndex(int aStored);
  // "All History", "All Contact History", "All <opportunities> History" and,
  // for a company, one item per owner name of the list; aKeys holds the
  // owner key of each item (-1 for the first three).
  static void HistorySourceItems(TQVContactType aConType, const QString &aOppWord,
                                 const std::map<QString, int> &aContactOppKeyList, QStringList &aItems,
                                 QList<int> &aKeys);
  // Source and type filter of one entry; aSourceKeys as HistorySourceItems
  // gave them.
  static bool DisplayHistory(const TQVHistory &aHistory, int aSourceIndex, int aTypeIndex,
                             const QList<int> &aSourceKeys);
  // The whole day of the date lies from aFrom to aTo, both included.
  static bool InDateRange(TDateTime aFrom, TDateTime aTo, TDateTime aDate);
  // To := today, From := today - 30 x aHistoryAmount days.
  static void DefaultHistoryRange(TDateTime aToday, int aHistoryAmount, TDateTime &aFrom, TDateTime &aTo);
  // What "Open Contact / Opportunity" opens for an entry: the contact it
  // belongs to, and for an opportunity's entry (loaded with source 3 and
  // the opportunity's key as owner) the "Opportunity" tab on that
  // opportunity. False when the entry belongs to neither.
  static bool OwnerToOpen(const TQVHistory &aHistory, int &aNAKey, QString &aTabName, int &aOppKey);
  // "hh:mm:ss" of a call length (a time of day), empty when not above 0.
  static QString CallLengthText(double aLength);

  // -- Events tab -------------------------------------------------------------
  // "All Events", "Appointments", "Calendar Notes", "Tasks".
  static QStringList EventFilterItems();
  static int ValidEventFilterIndex(int aStored);
  // "Begin Date", "Due Date", "Creation Date".
  static QStringList DateFilterItems();
  // Sets the range for the Date Filter text: the next 30 x aAmount days for
  // "Begin Date" and "Due Date", the past ones for "Creation Date"; false
  // (dates unchanged) for any other text.
  static bool DefaultEventRange(const QString &aDateFilter, TDateTime aToday, int aEventAmount, TDateTime &aFrom,
                                TDateTime &aTo);
  // Date test by the Date Filter text, kind test by the Event Filter index,
  // and a subject.
  static bool DisplayEvent(const TQVEvent &aEvent, const QString &aDateFilter, TDateTime aFrom, TDateTime aTo,
                           int aEventFilter);
  // The row image 1-7 of an event; 7 for a type outside the known seven.
  static int EventImage(int aEventType);
  // Cell texts: the date in the locale's short format; the time in the
  // short time format, empty at midnight; both empty for a zero date.
  static QString EventDateText(TDateTime aValue);
  static QString EventTimeText(TDateTime aValue);

  // -- Who may delete or change -----------------------------------------------
  // The name the system writes as creator for this user: the data filler's
  // user name (QVCreatorName() unless the filler was given another).
  static QString CreatorIdentity(const TQVDBDataFiller &aFiller);
  // True when the user holds Modify on the contact (QV_NAME) of the key.
  static bool HasModify(TQVDBDataFiller &aFiller, int aContactKey, const QString &aTable = QStringLiteral("QV_NAME"));
  // Deleting a history entry: Modify on the contact and the entry's creator
  // equal to the identity (case-sensitive); an empty creator is nobody's.
  static TQVCreatorCheck CheckDeleteHistory(TQVDBDataFiller &aFiller, int aContactKey, const QString &aCreator);
  // Deleting an event: Modify, and the identity equal to the creator.
  static TQVCreatorCheck CheckDeleteEvent(TQVDBDataFiller &aFiller, int aContactKey, const QString &aCreator);
  // Saving a changed call entry again: Modify, and the user is its creator
  // unless the database lets others change history (option 8001).
  static TQVCreatorCheck CheckChangeHistory(TQVDBDataFiller &aFiller, int aContactKey, const QString &aCreator,
                                            bool aNonCreatorModify);
  // The message for a refusal; aWhat is "event" or "history item".
  static QString RefusalText(TQVDBDataFiller &aFiller, TQVCreatorCheck aCheck, bool aEvent);
  // The user's directory name for refusal messages.
  static QString DirectoryName(TQVDBDataFiller &aFiller);
  // "The current user, ... modify this contact." for the user.
  static QString NoModifyContactText(TQVDBDataFiller &aFiller);
  static QString NoModifyOpportunityText(TQVDBDataFiller &aFiller);

  // Deletes the entry found by its GUID: checks, asks, deletes and saves
  // the list. True when the row is gone.
  static bool RemoveHistory(TQVDBDataFiller &aFiller, TQVHistoryList &aList, const QString &aGuid,
                            const QString &aSubject);
};
