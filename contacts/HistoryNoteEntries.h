#pragma once

#include "QVDateTime.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

class TQVDBDataFiller;
class TQVHistory;
class TQVHistoryList;
class TQVOppHistory;

// What the history note dialog starts with.
struct THistoryNoteSetup
{
  QString Subject;
  // A preset subject that the user may not change.
  bool SubjectLocked = false;
  // An existing note is shown (its date stays unless changed).
  bool ViewMode = false;
  QString Note;
  TDateTime Date = 0;
  // The user may read but not save (not the creator).
  bool ReadOnly = false;
  // The opportunity the note is for, -1 for none.
  int OOKey = -1;
};

// What the dialog hands back on "Save".
struct THistoryNoteValues
{
  QString Subject;
  // The note as RTF.
  QString Note;
  // Option 8003: the date field is shown and its date is used.
  bool DateVisible = false;
  TDateTime Date = 0;
};

// The window side of the dialog: shows it modally. On "Save" it calls
// aSave with the values; when that fails the dialog stays open with its
// text. True when the dialog closed after a successful save.
class IQVHistoryNoteDialog
{
public:
  virtual ~IQVHistoryNoteDialog() = default;
  virtual bool Execute(const THistoryNoteSetup &aSetup,
                       const std::function<bool(const THistoryNoteValues &)> &aSave) = 0;
};

// The entry points of the history note dialog: the rights and creator
// rules, and where the note is stored. Windows are reached through the
// dialog interface, so the rules run without a display.
class THistoryNoteEntries
{
  Q_DECLARE_TR_FUNCTIONS(THistoryNoteEntries)

public:
  // aNonCreatorModify: database option 8001.
  THistoryNoteEntries(TQVDBDataFiller &aFiller, IQVHistoryNoteDialog &aDialog, bool aNonCreatorModify);

  // Copies the dialog's values into a history record as a note by this
  // user (type 3, creator, date or "now").
  void CopyValues(const THistoryNoteValues &aValues, TQVHistory &aHistory) const;

  bool ShowHistoryNote(int aContactKey);
  bool ShowHistoryNoteForList(TQVHistoryList &aList);
  bool ShowHistoryNoteForItem(TQVHistory &aHistory);
  bool AddOppHistoryNote(int aOppKey, const QString &aSubject);
  bool AddOppHistoryNoteToKeys(const QStringList &aOppKeys, const QString &aSubject);
  bool ShowOppHistoryNote(TQVOppHistory &aHistory, const QString &aSubject);
  bool OpenHistoryNote(TQVHistory &aHistory);
  bool OpenOppHistoryNote(TQVOppHistory &aHistory);

  // True when the user may change the existing note: its creator, or
  // anyone where option 8001 allows it.
  bool MayChange(const TQVHistory &aHistory) const;

private:
  bool CheckContact(int aContactKey);
  bool CheckOpportunity(int aOppKey);
  bool Save(TQVHistory &aHistory, const THistoryNoteValues &aValues);
  void OpenSetup(TQVHistory &aHistory, THistoryNoteSetup &aSetup);

  TQVDBDataFiller &fFiller;
  IQVHistoryNoteDialog &fDialog;
  bool fNonCreatorModify;
};
