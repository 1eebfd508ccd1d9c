/*
 * Shows message boxes with a chosen set of buttons and returns the result of the one clicked. The
 * public functions end in runDialog, which either passes the message to an installed hook or
 * builds a TfrmCustomMsg, calls Setup and runs it modally. The dialog creates all its buttons once
 * from the kButtons table; Setup then shows those asked for, picks the default and sizes the text.
 * showEvent corrects the height once the real layout is known.
 */
#include "CustomMsg.h"

#include "QVAppIdentity.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Indexed directly by the dialog type in captionFor, so the order must follow the type values 0 to
// 3.
const char *const kCaptions[] = {
    QT_TRANSLATE_NOOP("TfrmCustomMsg", "Warning"),
    QT_TRANSLATE_NOOP("TfrmCustomMsg", "Error"),
    QT_TRANSLATE_NOOP("TfrmCustomMsg", "Information"),
    QT_TRANSLATE_NOOP("TfrmCustomMsg", "Confirmation"),
};
const char *const kDoNotDisplay = QT_TRANSLATE_NOOP("TfrmCustomMsg", "Please do not display this message again.");

// The button table: flag, object name, caption, result, in showing order.
struct ButtonRow
{
  int flag;
  const char *name;
  const char *caption;
  int result;
};
// The button arrays in createWidgets, connectSignals and Setup are matched to this table by index.
// A new or moved row needs the same change in all three, or captions and results end up on the
// wrong buttons.
const ButtonRow kButtons[] = {
    {mbYes, "btnYes", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&Yes"), mrYes},
    {mbNo, "btnNo", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&No"), mrNo},
    {mbOK, "btnOk", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&OK"), mrOk},
    {mbCancel, "btnCancel", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&Cancel"), mrCancel},
    {mbAbort, "btnAbort", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&Abort"), mrAbort},
    {mbRetry, "btnRetry", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&Retry"), mrRetry},
    {mbIgnore, "btnIgnore", QT_TRANSLATE_NOOP("TfrmCustomMsg", "&Ignore"), mrIgnore},
};

TCustomMessageHook &hook()
{
  static TCustomMessageHook h;
  return h;
}

// A type outside the known ones, such as the -1 from CustomMessageDlgCaption, gives a null string.
QString captionFor(int aDlgType)
{
  if (aDlgType >= 0 && aDlgType < 4)
    return QCoreApplication::translate("TfrmCustomMsg", kCaptions[aDlgType]);
  if (aDlgType == mtCustom)
    return QVApplicationTitle();
  return {};
}

// Stay-on-top windows of the program step back while a message is shown.
class StayOnTopPushedBack
{
public:
  StayOnTopPushedBack()
  {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint)) {
        fWindows << w;
        // Changing a window flag hides the window, so it has to be shown again afterwards.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        w->show();
      }
  }
  // Restores only the windows the constructor changed, and only those still alive.
  ~StayOnTopPushedBack()
  {
    for (const QPointer<QWidget> &w : std::as_const(fWindows))
      if (w) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        w->show();
      }
  }

private:
  // Guarded pointers, because a window may be destroyed while the message is open.
  QList<QPointer<QWidget>> fWindows;
};

// A null aCaption means that the title follows from the type. aShowAgain may be null when the
// caller has no use for the check box.
int runDialog(const QString &aCaption, int aDlgType, const QString &aMsg, int aButtons, bool aShowCheckBox,
              bool *aShowAgain)
{
  // With a hook installed no dialog is created; the hook's return value is the answer, and
  // aShowAgain is left untouched.
  if (hook()) {
    const QString caption = aCaption.isNull() ? captionFor(aDlgType) : aCaption;
    return hook()(caption, aMsg, aButtons);
  }
  TfrmCustomMsg dlg(QApplication::activeWindow());
  // Set before Setup, which overwrites the title only for types in its range.
  if (!aCaption.isNull())
    dlg.setWindowTitle(aCaption);
  dlg.Setup(aMsg, aDlgType, aButtons, aShowCheckBox);
  dlg.exec();
  if (aShowAgain)
    *aShowAgain = !dlg.DoNotShowAgain();
  return dlg.Result();
}

} // namespace

TfrmCustomMsg::TfrmCustomMsg(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmCustomMsg"));
  createWidgets();
  connectSignals();
}

void TfrmCustomMsg::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *message = new QHBoxLayout;
  message->setSpacing(12);
  imgIcon = new QLabel(this);
  imgIcon->setObjectName(QStringLiteral("imgIcon"));
  imgIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  imgIcon->hide();
  message->addWidget(imgIcon);
  memoMessage = new QPlainTextEdit(this);
  memoMessage->setObjectName(QStringLiteral("memoMessage"));
  memoMessage->setReadOnly(true);
  memoMessage->setFrameShape(QFrame::NoFrame);
  // Together with the missing frame and background this makes the memo look like a plain label,
  // and the keyboard stays with the buttons.
  memoMessage->setFocusPolicy(Qt::NoFocus);
  memoMessage->setBackgroundRole(QPalette::Window);
  memoMessage->viewport()->setAutoFillBackground(false);
  memoMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memoMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  message->addWidget(memoMessage, 1);
  layout->addLayout(message);
  ceDisplay = new QCheckBox(tr(kDoNotDisplay), this);
  ceDisplay->setObjectName(QStringLiteral("ceDisplay"));
  ceDisplay->hide();
  layout->addWidget(ceDisplay);
  auto *row = new QHBoxLayout;
  row->setSpacing(5);
  row->addStretch();
  QPushButton **fields[] = {&btnYes, &btnNo, &btnOk, &btnCancel, &btnAbort, &btnRetry, &btnIgnore};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    auto *b = new QPushButton(tr(kButtons[i].caption), this);
    b->setObjectName(QString::fromLatin1(kButtons[i].name));
    // Only the default button answers Return (set in Setup).
    b->setAutoDefault(false);
    // Each button starts hidden; Setup decides which are shown.
    b->hide();
    row->addWidget(b);
    *fields[i] = b;
  }
  row->addStretch();
  layout->addLayout(row);
}

void TfrmCustomMsg::connectSignals()
{
  QPushButton *fieldsInOrder[] = {btnYes, btnNo, btnOk, btnCancel, btnAbort, btnRetry, btnIgnore};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    // Copied into the handler by value, since the loop is long over when a button is clicked.
    const int result = kButtons[i].result;
    connect(fieldsInOrder[i], &QPushButton::clicked, this, [this, result]() {
      // Stored before done() ends exec(), so the result is in place when runDialog goes on.
      fResult = result;
      done(result);
    });
  }
}

// May be called again on the same dialog: the lists of shown buttons are rebuilt, and text,
// picture and size are set anew.
void TfrmCustomMsg::Setup(const QString &aMsg, int aDlgType, int aButtons, bool aShowCheckBox)
{
  const QString caption = captionFor(aDlgType);
  if (aDlgType >= 0 && aDlgType <= mtCustom)
    setWindowTitle(caption);
  QString text = aMsg;
  // Trailing line breaks would add empty lines below the text and make the box taller.
  while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
    text.chop(1);
  memoMessage->setPlainText(text);
  ceDisplay->setVisible(aShowCheckBox);
  fButtons.clear();
  fShown.clear();
  QPushButton *fieldsInOrder[] = {btnYes, btnNo, btnOk, btnCancel, btnAbort, btnRetry, btnIgnore};
  for (size_t i = 0; i < std::size(kButtons); ++i) {
    // aButtons is a bit set, tested against the flag of each table row.
    const bool show = aButtons & kButtons[i].flag;
    fieldsInOrder[i]->setVisible(show);
    if (show) {
      fButtons << QString::fromLatin1(kButtons[i].name);
      fShown << fieldsInOrder[i];
    }
  }
  // The standard picture of the kind, as the desktop's own message boxes show it.
  QStyle::StandardPixmap pixmap = QStyle::SP_CustomBase;
  switch (aDlgType) {
  case mtWarning: pixmap = QStyle::SP_MessageBoxWarning; break;
  case mtError: pixmap = QStyle::SP_MessageBoxCritical; break;
  case mtInformation: pixmap = QStyle::SP_MessageBoxInformation; break;
  case mtConfirmation: pixmap = QStyle::SP_MessageBoxQuestion; break;
  default: break;
  }
  // SP_CustomBase serves as the mark for "no picture".
  if (pixmap != QStyle::SP_CustomBase) {
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    imgIcon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
    imgIcon->show();
  } else {
    imgIcon->clear();
    imgIcon->hide();
  }
  for (QPushButton *b : std::as_const(fShown))
    b->setDefault(false);
  if (QPushButton *d = DefaultButton())
    d->setDefault(true);

  // The memo is as wide as the longest line (up to about half the screen,
  // where lines wrap) and as tall as the wrapped text, so that it never
  // scrolls and never leaves a gap.
  const QFontMetrics fm(memoMessage->font());
  const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Half the screen but at least 320: a screen 1920 wide allows 960, one 600 wide allows 320.
  // Without a screen the limit is 640.
  const int maxWidth = std::max(320, screen ? screen->availableGeometry().width() / 2 : 640);
  int width = 0;
  for (const QString &l : text.split(QLatin1Char('\n')))
    width = std::max(width, fm.horizontalAdvance(l));
  // Room for the memo's document margins and the caret column.
  const int margins = 2 * int(memoMessage->document()->documentMargin()) + memoMessage->contentsMargins().left() +
                      memoMessage->contentsMargins().right() + 4;
  const int textWidth = std::min(width, maxWidth);
  // The great height leaves the wrapped text unlimited downwards; only the width constrains it.
  const QRect needed = fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text);
  // At least one line high, so an empty message still gets a proper memo.
  const int height = std::max(needed.height(), fm.lineSpacing()) + margins;
  memoMessage->setMinimumSize(std::max(textWidth + margins, 200), height);
  // Equal to the minimum height, which fixes the height so that the layout cannot stretch the
  // memo.
  memoMessage->setMaximumHeight(height);
  adjustSize();
}

// Prefers OK, then Yes, then Retry, else takes the first shown in table order. Abort, Retry and
// Ignore give Retry; No and Cancel give No. Null when no button is shown.
QPushButton *TfrmCustomMsg::DefaultButton() const
{
  for (QPushButton *b : {btnOk, btnYes, btnRetry})
    if (fShown.contains(b))
      return b;
  return fShown.isEmpty() ? nullptr : fShown.first();
}

bool TfrmCustomMsg::DoNotShowAgain() const
{
  // Asked after exec(), when the closed dialog makes isVisible() false for its children;
  // isHidden() still tells whether Setup showed the box.
  return !ceDisplay->isHidden() && ceDisplay->isChecked();
}

void TfrmCustomMsg::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  // The wrapped text is measured by the memo itself once it has its width:
  // grow it until nothing scrolls.
  const int line = memoMessage->fontMetrics().lineSpacing();
  // At most five passes, so the loop ends even if the scroll range never reaches zero.
  for (int i = 0; i < 5 && memoMessage->verticalScrollBar()->maximum() > 0; ++i) {
    const int height = memoMessage->height() + memoMessage->verticalScrollBar()->maximum() * line;
    memoMessage->setMinimumHeight(height);
    memoMessage->setMaximumHeight(height);
    adjustSize();
    // Delivers the memo's pending layout request now, so that the next check does not wait for the
    // event loop.
    QApplication::sendPostedEvents(memoMessage, QEvent::LayoutRequest);
  }
  // Otherwise a visible check box could get the focus, as it was created before the buttons.
  if (QPushButton *d = DefaultButton())
    d->setFocus();
}

int CustomMessageDlg(const QString &Msg, int DlgType, int Buttons)
{
  // Lives until the function returns, so the other windows come back on top only after the answer.
  StayOnTopPushedBack pushedBack;
  return runDialog(QString(), DlgType, Msg, Buttons, false, nullptr);
}

int CustomMessageDlgShowAgain(const QString &Msg, int DlgType, int Buttons, bool ShowCheckBox, bool &ShowAgain)
{
  // Set beforehand because a hook returns without writing it; the message then counts as still
  // wanted.
  ShowAgain = true;
  return runDialog(QString(), DlgType, Msg, Buttons, ShowCheckBox, &ShowAgain);
}

int CustomMessageDlgCaption(const QString &aCaption, const QString &Msg, int Buttons)
{
  StayOnTopPushedBack pushedBack;
  // Type -1 fails the range check in Setup, so the title set from aCaption stays.
  return runDialog(aCaption.isNull() ? QStringLiteral("") : aCaption, -1, Msg, Buttons, false, nullptr);
}

void SetCustomMessageHook(TCustomMessageHook aHook)
{
  // An empty function removes the hook and brings the real dialogs back.
  hook() = std::move(aHook);
}
