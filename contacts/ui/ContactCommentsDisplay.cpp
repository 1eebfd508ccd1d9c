/*
 * Shows a contact's comments in a rich text editor that stays locked until the user adds a
 * comment. Add Comment works as a switch: the first click unlocks the editor and appends a stamp
 * with user and time, the second stores the text in the contact data and locks it again. Init
 * hands over the contact data, which the frame keeps as a pointer and does not own. Changes reach
 * that object through SetComment; writing it to the database is not done here. The editor's
 * background colour follows the lock state, so both are changed together in lock().
 */
#include "ContactCommentsDisplay.h"

#include "QVContact.h"
#include "QVPrompts.h"
#include "Records.h"
#include "RichEditor.h"

#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLocale>
#include <QScrollBar>
#include <QTextCursor>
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
  frmRichEditor = new TfrmRichEditor(this);
  layout->addWidget(frmRichEditor, 1);
  // Comes after the widgets are made, because lock() uses both the editor and btnAddComment.
  lock(shLocked);

  connect(btnAddComment, &QToolButton::clicked, this, [this] {
    AddCommentClick();
    // A click toggles a checkable button by itself. AddCommentClick may return without changing
    // the lock, so the button is set from fLocked again.
    btnAddComment->setChecked(!fLocked);
  });
  connect(btnRemoveComments, &QToolButton::clicked, this, &TfrmContactCommentsDisplay::RemoveCommentsClick);
  connect(btnSpellCheck, &QToolButton::clicked, this, &TfrmContactCommentsDisplay::SpellCheckClick);
  connect(btnPrint, &QToolButton::clicked, this, &TfrmContactCommentsDisplay::PrintClick);
  connect(frmRichEditor->rveMessage, &QTextEdit::textChanged, this, &TfrmContactCommentsDisplay::keepWithinLimit);
}

TfrmContactCommentsDisplay::~TfrmContactCommentsDisplay() = default;

// Empties the editor first, because the comment is added to what is there. A null contact leaves
// it empty. While the editor is locked, a stored comment longer than the limit is shown whole.
void TfrmContactCommentsDisplay::Init(TQVContactData *aContactData)
{
  fContactData = aContactData;
  frmRichEditor->SetText(QString());
  if (fContactData)
    frmRichEditor->AddTextOrRTF(fContactData->Comment());
}

// Showing the frame again turns the "edited" shade back into the plain locked one, as fLocked is
// true for both. An open edit is left alone.
void TfrmContactCommentsDisplay::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  if (fLocked)
    lock(shLocked);
}

// Only shEditing unlocks. shEdited is locked like shLocked and differs just in colour, to show
// that a comment was entered. The button's checked state follows the lock.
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
}

// Gives a line such as "#### User: ann.user: " followed by the date and time in the default
// locale's format.
QString TfrmContactCommentsDisplay::StampLine(const QString &aUser, const QDateTime &aMoment)
{
  const QLocale locale;
  // The long time format of a locale may name the time zone; the stamp
  // keeps the wall-clock time only.
  QString timeFormat = locale.timeFormat(QLocale::LongFormat);
  // A format like "h:mm:ss AP t" loses its t here, and the space left at the end is trimmed below.
  timeFormat.remove(QLatin1Char('t'));
  return QStringLiteral("#### User: ") + aUser + QStringLiteral(": ") +
         locale.toString(aMoment.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
         locale.toString(aMoment.time(), timeFormat.trimmed());
}

void TfrmContactCommentsDisplay::AddCommentClick()
{
  if (fReadOnly)
    return;
  if (!fLocked) {
    // Has to come before lock(), because CommitComment does nothing once the editor is locked.
    CommitComment();
    lock(shEdited);
    return;
  }
  lock(shEditing);
  frmRichEditor->AddTextToEnd(StampLine(signedInUser(), QDateTime::currentDateTime()) +
                              QStringLiteral("\n\n\n"));
  frmRichEditor->MoveCaretToEnd();
  QCoreApplication::processEvents();
  frmRichEditor->rveMessage->setFocus();
}

// Stores the text of an open edit without ending it. When the editor is locked there is no open
// edit to store.
void TfrmContactCommentsDisplay::CommitComment()
{
  if (fLocked || fReadOnly || !fContactData)
    return;
  fContactData->SetComment(frmRichEditor->Text());
}

// Clears the editor and the contact data at once, without going through CommitComment, so it also
// works while the editor is locked. Any answer but Yes changes nothing.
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
  // Kept for comparison, so the contact data is touched only if the spell check changed something.
  // During an open edit the corrections wait for CommitComment.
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

// An edit still open is locked without being stored, and CommitComment refuses once fReadOnly is
// set. A caller that wants to keep the text must commit it first.
void TfrmContactCommentsDisplay::SetReadOnlyMode()
{
  fReadOnly = true;
  for (QToolButton *b : {btnRemoveComments, btnAddComment, btnSpellCheck, btnPrint})
    b->setEnabled(false);
  if (!fLocked)
    lock(shLocked);
}

// Empties the editor only; the contact data keeps its comment until the next commit.
void TfrmContactCommentsDisplay::ClearCommentsInfo()
{
  frmRichEditor->SetText(QString());
  frmRichEditor->rveMessage->setFocus();
}

// Runs on each text change. If the plain text is 5 characters over MaxCommentLength, the 5
// characters before the caret are removed, which is where typing or pasting has just ended. Text
// set while the editor is locked is not cut.
void TfrmContactCommentsDisplay::keepWithinLimit()
{
  if (fLocked || fKeepingLimit)
    return;
  QTextEdit *edit = frmRichEditor->rveMessage;
  const int excess = edit->toPlainText().size() - MaxCommentLength;
  if (excess <= 0)
    return;
  // What was just typed or pasted beyond the limit is taken back at the
  // caret.
  fKeepingLimit = true;
  // Removing text raises textChanged again, and fKeepingLimit keeps that call from cutting a
  // second time.
  QTextCursor cursor = edit->textCursor();
  cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, excess);
  cursor.removeSelectedText();
  edit->setTextCursor(cursor);
  fKeepingLimit = false;
  QApplication::beep();
}
