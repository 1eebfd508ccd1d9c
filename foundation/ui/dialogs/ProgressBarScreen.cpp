/*
 * Keeps one shared progress window on screen while long work runs in the user interface's own
 * thread. ShowProgressBarScreen creates it, and the work then calls the setters, which also
 * process pending events so that the bar repaints and a click on Stop gets through. Stop merely
 * sets a flag after a confirmation: the work has to poll ProgressBarStopRequested, end by itself
 * and call CloseProgressBarScreen.
 */
#include "ProgressBarScreen.h"

#include "QVAppIdentity.h"
#include "CustomMsg.h"
#include "FormUtilities.h"
#include "VZWidgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace {

const char *const kTaskCaption = QT_TRANSLATE_NOOP("TfrmProgressBarScreen", "Task:");
const char *const kStop = QT_TRANSLATE_NOOP("TfrmProgressBarScreen", "Stop Process");
const char *const kConfirmStop =
    QT_TRANSLATE_NOOP("TfrmProgressBarScreen", "Are you sure you want to stop the current process?");

// Becomes null by itself when the window is deleted, for example after the user closed it, so the
// functions below need only test it.
QPointer<TfrmProgressBarScreen> gScreen;

} // namespace

TfrmProgressBarScreen::TfrmProgressBarScreen(QWidget *aParent)
    : QWidget(aParent, Qt::Window | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("frmProgressBarScreen"));
  setWindowTitle(QVApplicationTitle());
  setMinimumWidth(323);
  createWidgets();
  connect(btnStop, &QPushButton::clicked, this, &TfrmProgressBarScreen::StopClicked);
}

void TfrmProgressBarScreen::createWidgets()
{
  auto *grid = new QGridLayout(this);
  lblTaskCaption = new QLabel(tr(kTaskCaption), this);
  lblTaskCaption->setObjectName(QStringLiteral("lblTaskCaption"));
  lblTask = new QLabel(this);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  grid->addWidget(lblTaskCaption, 0, 0);
  grid->addWidget(lblTask, 0, 1);
  pbTask = new QProgressBar(this);
  pbTask->setObjectName(QStringLiteral("pbTask"));
  grid->addWidget(pbTask, 1, 0, 1, 2);
  btnStop = new QPushButton(tr(kStop), this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setMinimumWidth(TFormUtilities::GetPixelWidthFromString(btnStop->text(), btnStop->font()) + 35);
  grid->addWidget(btnStop, 2, 0, 1, 2, Qt::AlignHCenter);
  grid->setColumnStretch(1, 1);
}

void TfrmProgressBarScreen::StopClicked()
{
  // The question must not hide behind this window.
  setWindowFlag(Qt::WindowStaysOnTopHint, false);
  // Changing a window flag hides the window, so each change is followed by show().
  show();
  // The flag is not reset while this window lives; the next ShowProgressBarScreen starts with a
  // new window and a clear flag.
  if (CustomMessageDlg(tr(kConfirmStop), mtConfirmation, mbYes | mbNo) == mrYes)
    g_Stop = true;
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  show();
}

QProgressBar *ShowProgressBarScreen(const QString &aCaption, int aHeight, int aWidth, int aTop, int aLeft,
                                    bool aShowStop, bool aShowText)
{
  CloseProgressBarScreen();
  gScreen = new TfrmProgressBarScreen;
  gScreen->setAttribute(Qt::WA_DeleteOnClose);
  gScreen->pbTask->setRange(0, 100);
  gScreen->pbTask->setValue(0);
  gScreen->lblTask->setText(aCaption);
  gScreen->btnStop->setVisible(aShowStop);
  gScreen->pbTask->setTextVisible(aShowText);
  gScreen->adjustSize();
  gScreen->show();
  if (aHeight != 0) {
    const QRect area(aLeft, aTop, aWidth, aHeight);
    // For a rectangle at left 100, top 50, 400 wide and 200 high the centre is (299, 149); a
    // window of 323 by 120 then moves to (138, 89). adjustSize must come first, as the window's
    // size enters here.
    gScreen->move(area.center() - QPoint(gScreen->width() / 2, gScreen->height() / 2));
  } else {
    TVZUI::CenterForm(gScreen);
  }
  gScreen->raise();
  QCoreApplication::processEvents();
  return gScreen->pbTask;
}

void SetProgressBarTask(const QString &aText)
{
  if (gScreen)
    gScreen->lblTask->setText(aText);
  // Handlers of other pending events can run here too, so callers must expect user input to be
  // handled during the call.
  QCoreApplication::processEvents();
}

void SetProgressBarPosition(int aPosition)
{
  if (gScreen)
    gScreen->pbTask->setValue(aPosition);
  QCoreApplication::processEvents();
}

bool ProgressBarStopRequested()
{
  return gScreen && gScreen->StopRequested();
}

void CloseProgressBarScreen()
{
  if (!gScreen)
    return;
  gScreen->hide();
  gScreen->close();
  // Deletion on close is deferred to the event loop, so the pointer is reset by hand; otherwise
  // the setters would still reach the closed window.
  gScreen = nullptr;
}

TfrmProgressBarScreen *ProgressBarScreen()
{
  return gScreen;
}
