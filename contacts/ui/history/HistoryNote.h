#pragma once

#include "HistoryNoteEntries.h"

#include <QDialog>

#include <functional>
#include <memory>

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QStatusBar;
class QToolBar;
class QAction;
class IQVSpeller;
class TfrmRichEditor;
class TQVDBDataFiller;
class TQVHistory;
class TQVHistoryList;
class TQVOppHistory;

// The modal dialog in which a history note is written or read: a subject,
// an optional date and the rich-text note. Saving goes through the entry
// point's save routine while the dialog is open, so a failed save keeps
// the dialog and its text.
class TfrmHistoryNote : public QDialog
{
  Q_OBJECT

public:
  // aSubjects: option 8002; aShowDate: option 8003.
  TfrmHistoryNote(const THistoryNoteSetup &aSetup, const QStringList &aSubjects, bool aShowDate,
                  QWidget *aParent = nullptr);
  ~TfrmHistoryNote() override;

  void SetSaveHandler(std::function<bool(const THistoryNoteValues &)> aSave) { fSave = std::move(aSave); }
  THistoryNoteValues Values() const;

  QComboBox *pedHistSubject = nullptr;
  QLabel *lblHistDate = nullptr;
  QDateTimeEdit *dedHistDate = nullptr;
  TfrmRichEditor *frmNoteEditor = nullptr;
  QToolBar *bmHistoryNote = nullptr;
  QStatusBar *sbHistoryNote = nullptr;
  QAction *actInsertObject = nullptr;
  QAction *actPrint = nullptr;
  QAction *actSpellCheck = nullptr;
  QAction *actSave = nullptr;
  QAction *actCancel = nullptr;

  // "&Save": the subject check, then the save.
  bool TrySave();
  // Cancel and Escape: offers to save first while saving is possible.
  void reject() override;
  // Size, place and the tool bar's buttons, kept for the next note.
  void StoreLayout();

protected:
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void createWidgets(const QStringList &aSubjects);
  void createActions();
  void connectSignals();
  // The close box, Escape and Cancel: offers to save while saving is possible.
  bool ConfirmClose();

  THistoryNoteSetup fSetup;
  bool fShowDate = false;
  // The data module's spell checker, as the editor asks for it.
  std::unique_ptr<IQVSpeller> fSpeller;
  bool fClosing = false;
  std::function<bool(const THistoryNoteValues &)> fSave;
};

// The dialog side of the entry points, with the database options of the
// open database.
class TQVHistoryNoteDialog : public IQVHistoryNoteDialog
{
public:
  TQVHistoryNoteDialog(const QStringList &aSubjects, bool aShowDate) : fSubjects(aSubjects), fShowDate(aShowDate) {}
  bool Execute(const THistoryNoteSetup &aSetup, const std::function<bool(const THistoryNoteValues &)> &aSave) override;

private:
  QStringList fSubjects;
  bool fShowDate;
};

// The entry points as the program's windows call them: on the open
// database, with its options (8001, 8002, 8003). False when no database
// is open. THistoryNoteEntries says what each one does.
bool ShowHistoryNote(int aContactKey);
bool ShowHistoryNoteForList(TQVHistoryList &aList);
bool ShowHistoryNoteForItem(TQVHistory &aHistory);
bool AddOppHistoryNote(int aOppKey, const QString &aSubject);
bool AddOppHistoryNoteToKeys(const QStringList &aOppKeys, const QString &aSubject);
bool ShowOppHistoryNote(TQVOppHistory &aHistory, const QString &aSubject);
bool OpenHistoryNote(TQVHistory &aHistory);
bool OpenOppHistoryNote(TQVOppHistory &aHistory);
// Asks for a note without storing it (the caller writes it with its own
// changes); true on "Save" with the values.
bool AskHistoryNoteValues(const QString &aSubject, THistoryNoteValues &aValues);
// Puts another dialog in place of the window (tests); nullptr restores it.
void QVSetHistoryNoteDialog(IQVHistoryNoteDialog *aDialog);
