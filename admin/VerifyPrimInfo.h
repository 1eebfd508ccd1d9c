#pragma once

#include <QCoreApplication>
#include <QString>
#include <functional>

class TQVADOConnection;

// Adds the missing primary mailing address, e-mail address and phone of
// every organisation and then every person, straight on the connection.
// A contact's own rows win over its organisation's primary: the mailing
// address goes only to a row that holds postal data, the e-mail address
// only to a row that holds an e-mail, each time the lowest key of the
// contact's rows; a contact without such a row takes its organisation's
// primary row itself. Nothing that exists is changed.
class TQVVerifyPrimInfo
{
  Q_DECLARE_TR_FUNCTIONS(TQVVerifyPrimInfo)

public:
  explicit TQVVerifyPrimInfo(TQVADOConnection *aADOCon);

  // What a window shows of the run; each may be left empty.
  std::function<void(const QString &aTask)> OnTask;
  std::function<void(int aPercent)> OnTaskProgress;
  std::function<void(int aPercent)> OnOverallProgress;
  // Called every tenth contact, so that a window can let its stop button
  // be pressed.
  std::function<void()> OnProcessMessages;

  // Both passes; false when stopped or when a pass could not read its
  // contacts (LastError says why). A run is done once per object.
  bool Run();
  // Ends the run at the next contact; no further pass starts.
  void Stop();
  bool Stopped() const { return fStop; }
  bool HasRun() const { return fRan; }

  // The repair of one contact (its organisation's key, 0 or below for
  // none); false when a statement failed.
  bool RepairContact(int aNAKey, int aOrgKey);

  int Repaired() const { return fRepaired; }
  int Failed() const { return fFailed; }
  const QString &LastError() const { return fLastError; }
  // "N primary entries were added, M could not be added." and the last
  // error, for the end of a run.
  QString SummaryText() const;

  static QString TaskText(int aContactType);
  static QString AbortedText() { return QStringLiteral("ABORTED"); }

private:
  enum TLookup { lkNone, lkFound, lkFailed };
  bool runPass(int aContactType);
  TLookup firstKey(const QString &aSQL, int &aKey);
  // One primary of the contact: own candidate, else the organisation's.
  bool repairOne(int aNAKey, int aOrgKey, int aPrimType, const QString &aCandidateSQL);
  enum TInsert { isAdded, isStoredMeanwhile, isFailed };
  TInsert insertPrimary(int aNAKey, int aKey, int aPrimType);
  void fail(const QString &aSQL, const QString &aError);

  TQVADOConnection *fADOCon;
  bool fStop = false;
  bool fRan = false;
  int fRepaired = 0;
  int fFailed = 0;
  QString fLastError;
};
