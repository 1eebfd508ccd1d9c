#pragma once

#include <QWidget>

class QLabel;
class QToolButton;
class TQVContactData;
class TfrmRichEditor;

// The "Comments" tab: the contact's free-text comment, locked until the
// user starts a new comment, which opens a paragraph stamped with the user
// and the time. The record's comment changes when the editor is locked
// again, on removal, and when the container saves with the editor still
// open, so that typed text is never dropped.
class TfrmContactCommentsDisplay : public QWidget
{
  Q_OBJECT

public:
  // The most the editor holds.
  static constexpr int MaxCommentLength = 4000;

  explicit TfrmContactCommentsDisplay(QWidget *aParent = nullptr);
  ~TfrmContactCommentsDisplay() override;

  // The record is not owned; its comment goes into the editor at once.
  void Init(TQVContactData *aContactData);
  void SetCDMode() {}
  void SetQAMode() {}
  void SetReadOnlyMode();
  void ClearCommentsInfo();
  bool Locked() const { return fLocked; }

  // "Add Comment": unlocks with a new stamped paragraph, or keeps the text
  // and locks.
  void AddCommentClick();
  void RemoveCommentsClick();
  void SpellCheckClick();
  void PrintClick();
  // Copies the text of an unlocked editor into the record (the
  // container's save runs it); the editor stays as it is.
  void CommitComment();

  // The first line of a new comment, "#### User: " with the user and the
  // moment in the program's short date and long time.
  static QString StampLine(const QString &aUser, const QDateTime &aMoment);

  TfrmRichEditor *frmRichEditor = nullptr;
  QToolButton *btnRemoveComments = nullptr;
  QToolButton *btnAddComment = nullptr;
  QToolButton *btnSpellCheck = nullptr;
  QToolButton *btnPrint = nullptr;
  // Shown while the comments are full and further input is refused.
  QLabel *lblFull = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  enum TShade
  {
    shLocked,
    shEditing,
    shEdited,
  };
  void lock(TShade aShade);
  void keepWithinLimit();
  void noteChange(int aPosition, int aRemoved, int aAdded);

  TQVContactData *fContactData = nullptr;
  bool fLocked = true;
  bool fReadOnly = false;
  bool fKeepingLimit = false;
  // Length of the text before the last change, and where that change ended.
  int fLength = 0;
  int fChangeEnd = 0;
};
