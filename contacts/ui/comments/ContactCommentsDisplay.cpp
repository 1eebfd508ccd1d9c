/*
 * Shows a contact's comment in a rich text editor and writes edits back to a contact record it
 * does not own. Text flows from the record into the editor in Init, and back through SetComment
 * when an edit is committed, the comments are removed, or a spell check changes locked text. The
 * lock state decides whether typing is possible, and a separate read-only flag blocks the four
 * button actions as well. While the editor is unlocked, each text change passes first through
 * noteChange and then through keepWithinLimit, which cuts off whatever exceeds MaxCommentLength.
 */
#include "ContactCommentsDisplay.h"

#include "QVDateTime.h"
#include "QVContact.h"
#include "QVPrompts.h"
#include "Records.h"
#include "RichEditor.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString signedInUser()
{
  return QVCreatorName();
}

} // namespace

TfrmContactCommentsDisplay::TfrmContactCommentsDisplay(QWidget *aParent)
    : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmContactCommentsDisplay"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  auto *bar = new QHBoxLayout;
  auto button = [this, bar](const char *aName, const QString &aText, const QString &aHint) {
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(aName));
    b->setText(aText);
    b->setToolTip(aHint);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
  };
  btnRemoveComments = button("btnRemoveComments", tr("Remove"), tr("Remove Comments"));
  btnAddComment = button("btnAddComment", tr("Add Comment"), tr("Add Comment"));
  btnAddComment->setCheckable(true);
  btnSpellCheck = button("btnSpellCheck", tr("Spelling"), tr("Spell Check"));
  btnPrint = button("btnPrint", tr("Print"), tr("Print"));
  bar->addStretch(1);
  layout->addLayout(bar);
  lblFull = new QLabel(tr("The comments are full: they hold at most %1 characters. Remove older text to add more.")
                           .arg(MaxCommentLength),
                       this);
  lblFull->setObjectName(QStringLiteral("lblFull"));
  lblFull->setWordWrap(true);
  lblFull->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  lblFull->hide();
  layout->addWidget(lblFull);
  frmRichEditor = new TfrmRichEditor(this);
  layout->addWidget(frmRichEditor, 1);
  // The lock touches the editor, the add button and the full notice, so all three must exist by
  // now.
  lock(shLocked);

  // A checkable button flips itself on each click, so its state is set again from the lock
  // afterwards.
  connect(btnAddComment, &QToolButton::clicked, this, [this] {
    AddCommentClick();
    btnAddComment->setChecked(!fLocked);
  });
  connect(btnRemoveComments, &QToolButton::clicked, this, &TfrmContactCommentsDisplay::RemoveCommentsClick);
  connect(btnSpellCheck, &QToolButton::clicked, this, &TfrmContactCommentsDisplay::SpellCheckClick);
  connect(btnPrint, &QToolButton::clicked, this, &TfrmContactCommentsDisplay::PrintClick);
  // The document reports where a change happened before the editor reports that its text changed,
  // so keepWithinLimit finds fChangeEnd already set for the same edit.
  connect(frmRichEditor->rveMessage->document(), &QTextDocument::contentsChange, this,
          &TfrmContactCommentsDisplay::noteChange);
  connect(frmRichEditor->rveMessage, &QTextEdit::textChanged, this, &TfrmContactCommentsDisplay::keepWithinLimit);
}

TfrmContactCommentsDisplay::~TfrmContactCommentsDisplay() = default;

// A null record just leaves the editor empty. The old text is cleared first because the comment is
// added to what the editor holds.
void TfrmContactCommentsDisplay::Init(TQVContactData *aContactData)
{
  fContactData = aContactData;
  frmRichEditor->SetText(QString());
  if (fContactData)
    frmRichEditor->AddTextOrRTF(fContactData->Comment());
}

// Showing the tab again turns the shade left by a finished edit back into the plain locked one; an
// edit in progress is left alone.
void TfrmContactCommentsDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  if (fLocked)
    lock(shLocked);
}

// Both shLocked and shEdited make the editor read-only and differ only in background colour;
// shEdited marks text that was just committed.
void TfrmContactCommentsDisplay::lock(TShade aShade)
{
  fLocked = aShade != shEditing;
  frmRichEditor->SetReadOnly(fLocked);
  QPalette palette = frmRichEditor->rveMessage->palette();
  const QPalette system = QApplication::palette();
  switch (aShade) {
  case shLocked:
    palette.setColor(QPalette::Base, system.color(QPalette::Inactive, QPalette::Window));
    break;
  case shEditing:
    palette.setColor(QPalette::Base, system.color(QPalette::Base));
    break;
  case shEdited:
    palette.setColor(QPalette::Base, system.color(QPalette::Inactive, QPalette::AlternateBase));
    break;
  }
  frmRichEditor->rveMessage->setPalette(palette);
  btnAddComment->setChecked(!fLocked);
  // keepWithinLimit leaves the notice alone while locked, so it has to be hidden here.
  if (fLocked)
    lblFull->hide();
}

QString TfrmContactCommentsDisplay::StampLine(const QString &aUser, const QDateTime &aMoment)
{
  const QLocale locale;
  // The long time format of a locale may name the time zone; the stamp
  // keeps the wall-clock time only.
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // Taking out the zone letter can leave a space at the end, as "h:mm:ss AP t" becomes "h:mm:ss AP
  // ", hence the trim below.
  timeFormat.remove(QLatin1Char('t'));
  return QStringLiteral("#### User: ") + aUser + QStringLiteral(": ") +
         QVDateTime::ShortDateText(aMoment.date(), locale) + QLatin1Char(' ') +
         locale.toString(aMoment.time(), timeFormat.trimmed());
}

void TfrmContactCommentsDisplay::AddCommentClick()
{
  if (fReadOnly)
    return;
  if (!fLocked) {
    // Must come before the lock, because CommitComment does nothing once the editor is locked.
    CommitComment();
    lock(shEdited);
    return;
  }
  lock(shEditing);
  // The stamp goes in whole even where it passes the limit: it says who
  // wrote what follows. Typing is then refused until older text goes.
  fKeepingLimit = true;
  frmRichEditor->AddTextToEnd(StampLine(signedInUser(), QDateTime::currentDateTime()) +
                              QStringLiteral("\n\n\n"));
  fKeepingLimit = false;
  // The length with the stamp is already recorded, so this call trims nothing and only brings the
  // full notice up to date.
  keepWithinLimit();
  frmRichEditor->MoveCaretToEnd();
  QCoreApplication::processEvents();
  frmRichEditor->rveMessage->setFocus();
}

// Leaves the lock state alone, so it can run in the middle of an edit. With a locked editor there
// is nothing pending to store.
void TfrmContactCommentsDisplay::CommitComment()
{
  if (fLocked || fReadOnly || !fContactData)
    return;
  fContactData->SetComment(frmRichEditor->Text());
}

// Any answer but Yes keeps the comments. Editor and record are emptied together, without waiting
// for a commit.
void TfrmContactCommentsDisplay::RemoveCommentsClick()
{
  if (fReadOnly)
    return;
  if (QVMessageDlg(tr("Quorvane is about to delete the comments of the current contact.  Are you sure you want to "
                      "continue?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  frmRichEditor->SetText(QString());
  if (fContactData)
    fContactData->SetComment(QString());
}

void TfrmContactCommentsDisplay::SpellCheckClick()
{
  if (fReadOnly)
    return;
  // Kept for comparison, so that a spell check without corrections does not write to the record.
  // In an unlocked editor, corrections wait for CommitComment like typed text.
  const QString before = frmRichEditor->Text();
  frmRichEditor->SpellCheck();
  // Corrections made while the editor is locked are the user's own
  // changes too; they would be lost if only the editor held them.
  if (fLocked && fContactData && frmRichEditor->Text() != before)
    fContactData->SetComment(frmRichEditor->Text());
}

void TfrmContactCommentsDisplay::PrintClick()
{
  if (fReadOnly)
    return;
  if (QVMessageDlg(tr("Quorvane is about to print the comments of the current contact.  Are you sure you want to "
                      "continue?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  frmRichEditor->Print(tr("Comments"));
}

// Nothing in this class lifts the mode again. Locking here does not commit, and CommitComment
// refuses from then on.
void TfrmContactCommentsDisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  for (QToolButton *b : {btnRemoveComments, btnAddComment, btnSpellCheck, btnPrint})
    b->setEnabled(false);
  if (!fLocked)
    lock(shLocked);
}

// Empties the editor only; the record keeps its comment.
void TfrmContactCommentsDisplay::ClearCommentsInfo()
{
  frmRichEditor->SetText(QString());
  frmRichEditor->rveMessage->setFocus();
}

// Five characters inserted at position 10 give an end of 15; a pure deletion gives the position
// where it happened.
void TfrmContactCommentsDisplay::noteChange(int aPosition, int, int aAdded)
{
  fChangeEnd = aPosition + aAdded;
}

// Runs after each text change. Text already over the limit may stay or shrink, but not grow.
void TfrmContactCommentsDisplay::keepWithinLimit()
{
  QTextEdit *edit = frmRichEditor->rveMessage;
  const int length = edit->document()->toPlainText().size();
  // Locked text, the stamp and the trimming below are accepted as they are, and so is any change
  // that does not lengthen the text. The length is still recorded as the base for the next change.
  if (fLocked || fKeepingLimit || length <= fLength || length <= MaxCommentLength) {
    fLength = length;
    if (!fLocked && !fKeepingLimit)
      lblFull->setVisible(length >= MaxCommentLength);
    return;
  }
  // Only what this change added beyond the limit is taken back, from the
  // end of what was added: older text and the stamp are never touched.
  const int refused = qMin(length - fLength, length - qMax(int(MaxCommentLength), fLength));
  // With 3990 characters before and 25 pasted at position 100, the length is 4015 and 15 are
  // refused: the end is 125 and positions 110 to 125 go. If a stamp had already brought the text
  // to 4030, one typed character gives 4031 and just that one goes. The bounds keep the selection
  // inside the document, whose character count includes a final paragraph mark.
  const int end = qBound(refused, fChangeEnd, edit->document()->characterCount() - 1);
  // Removing text signals another change and enters this method again; the flag makes that call
  // only record the length.
  fKeepingLimit = true;
  QTextCursor cursor(edit->document());
  cursor.setPosition(end - refused);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  // Puts the caret where the kept part of the input ends.
  edit->setTextCursor(cursor);
  fKeepingLimit = false;
  fLength = edit->document()->toPlainText().size();
  lblFull->show();
  QApplication::beep();
}
