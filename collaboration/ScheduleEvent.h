#pragma once

#include "GW.h"

#include <QCoreApplication>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>

class TQVDBDataFiller;
class TQVTask;

// What an event form shows, apart from its widgets: the schedule windows
// fill it from their boxes and the save below works on it alone.
struct TQVEventFormValues
{
  int TaskType = 1; // 1 task, 11 appointment, 15 call-back
  QString Subject;
  QString Note; // plain text
  QString RtfNote;
  QString Priority;
  QString Place; // appointments
  QString Phone; // call-backs
  QString ContactName;
  QString ContactInfo; // the status text
  QDate StartDate;
  QDate DueDate; // tasks
  QTime StartTime, EndTime; // appointments and call-backs
  bool Completed = false; // tasks
  int NAKey = -1;
  int OOKey = -1; // never for call-backs
};

// The windowless part of the schedule windows: the task filled from the
// form, the checks before posting and the event row kept beside the item.
class TQVScheduleEvent
{
  Q_DECLARE_TR_FUNCTIONS(TQVScheduleEvent)

public:
  TQVScheduleEvent() = delete;

  static void FillTask(const TQVEventFormValues &aValues, TQVTask &aTask);
  static void LoadTask(const TQVTask &aTask, TQVEventFormValues &aValues);

  // The messages that stop a post; empty when it may go on. An existing
  // item is only the creator's to change, told by the mailbox it was sent
  // from (a name text can be written by anyone).
  static QStringList Validate(const TQVEventFormValues &aValues, const TQVTask *aExisting);
  static bool IsOwnItem(const TQVTask &aTask);

  // The identity of the open database that items carry, so that an item
  // is never stored into another database's rows.
  static QString DatabaseIdentity(TQVDBDataFiller *aDataFiller);

  // Posts a new item (aTask empty: made here) or saves an existing one:
  // the item and the event row. False with the reason when nothing could
  // be stored; the caller keeps its window open then.
  static bool Post(TQVDBDataFiller *aDataFiller, const TQVEventFormValues &aValues, std::shared_ptr<TQVTask> &aTask,
                   QString &aError);

  // "Close" of a received item's window: the item takes the Completed
  // state, and only when this user sent it does its event row follow
  // (with the checks of a save). False with the creator message, or the
  // reason a save was refused; nothing is stored then.
  static bool CloseReceived(TQVDBDataFiller *aDataFiller, const std::shared_ptr<TQVTask> &aTask, bool aCompleted,
                            QString &aError);

  // A key an item carries as text: -1 unless it is a whole number of 0
  // or more.
  static int KeyOf(const QString &aText);
  static QString OppStatusText(const QString &aOppDesc, const QString &aContactName);

  // Assigns a new item (task type 4, 12 or 16) to the entries: the item,
  // its event row, then the send. A send that fails takes the row and the
  // item back, so that nothing claims an assignment no one received.
  static bool Assign(TQVDBDataFiller *aDataFiller, const TQVEventFormValues &aValues,
                     const TQVNameCompletion &aRecipients, std::shared_ptr<TQVTask> &aTask, QString &aError);

  // What a send to colleagues about a contact needs first: a recipient, a
  // database, the contact and the right to change it. False with the reason.
  static bool MaySend(TQVDBDataFiller *aDataFiller, const TQVNameCompletion &aRecipients, int aNAKey,
                      QString &aError);

  // The call-back phone box: the person's phones, then, when the box
  // holds more than one entry, the separator and the company's phones.
  static QStringList CallbackPhoneList(const QStringList &aOwnPhones, const QStringList &aCompanyPhones);
  static QString CallbackSubject(const QString &aDisplayName, const QString &aPhoneText);
  static QString PhoneSeparator() { return QStringLiteral("----------------------------"); }

  // Items saved while the post office was out of reach, waiting for the
  // next login; each is then checked again and made, or refused with its
  // reason shown. Opening another database drops them.
  static int PendingCount();
  static QString PendingRefusedText(const QString &aSubject);

  static QString ModifyRightText(const QString &aUser);
  static QString ReadRightText(const QString &aUser);

private:
  // aOOKey: the opportunity of an opportunity's item, else -1.
  static void holdForLogin(TQVDBDataFiller *aDataFiller, const std::shared_ptr<TQVTask> &aTask, int aNAKey,
                           int aEvKey, int aOOKey);
  // The save after validation: a new item (aTask empty) or an existing one.
  static bool store(TQVDBDataFiller *aDataFiller, const TQVEventFormValues &aValues, std::shared_ptr<TQVTask> &aTask,
                    QString &aError);
};
