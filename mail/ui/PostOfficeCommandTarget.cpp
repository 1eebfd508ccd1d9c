/*
 * Carries out commands on the post office's windows: new mail, mailbox, calendar, and views or
 * editors of single items. Each command that needs an account asks fAccount() for it first and
 * gives up without one. Mailbox and calendar are made on demand and reused, and both hand the
 * message a user picks back to openMessage. The windows delete themselves when closed, so their
 * pointers are tested before use.
 */
#include "PostOfficeWindows.h"
#include "QVDateTime.h"
#include "QVDateEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStringListModel>
#include <QTableWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// --- Command target ----------------------------------------------------------------------

TQVPostOfficeWindows::TQVPostOfficeWindows(TAccount aAccount, TOpenProgramItem aOpenProgramItem)
    : fAccount(std::move(aAccount)), fOpenProgramItem(std::move(aOpenProgramItem))
{
}

TQVPostOfficeWindows::~TQVPostOfficeWindows()
{
  // A window already closed leaves a null pointer here, and deleting null does nothing.
  for (QWidget *w : {static_cast<QWidget *>(fNewMail.data()), static_cast<QWidget *>(fCalendar.data()),
                     static_cast<QWidget *>(fMailbox.data())})
    delete w;
}

// Shared by ItemOpen and the callbacks of both windows. True means the message was shown, by the
// program or here; a program item that fOpenProgramItem declines falls through to the plain view.
// That view is modal, so the call returns after it closes.
bool TQVPostOfficeWindows::openMessage(const TGWApiMessagePtr &aMessage)
{
  if (!aMessage)
    return false;
  // Items of the program's own classes open in the program's windows.
  if (aMessage->ClassName().toUpper().endsWith(QLatin1String(".ZEB")) && fOpenProgramItem &&
      fOpenProgramItem(aMessage->ClassName().toUpper(), aMessage->MessageId()))
    return true;
  try {
    if (aMessage->BoxType() == mboxIncoming && !aMessage->Item().Opened)
      aMessage->MarkOpened();
  } catch (const TQVMailError &) {
    // Shown all the same; the mark follows the next time.
  }
  TfrmPOItemView view(aMessage->Item(), aMessage->Sender().DisplayName, nullptr, aMessage);
  view.exec();
  return true;
}

void TQVPostOfficeWindows::NewMail()
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return;
  // fNewMail follows the newest window, so TextSetTo and FocusSet act on the one opened last.
  fNewMail = new TfrmPONewMail(account);
  fNewMail->show();
}

bool TQVPostOfficeWindows::TextSetTo(const QString &aAddress, bool)
{
  if (!fNewMail)
    return false;
  fNewMail->AddTo(aAddress);
  return true;
}

bool TQVPostOfficeWindows::FocusSet(int aField)
{
  if (!fNewMail)
    return false;
  fNewMail->FocusField(aField);
  return true;
}

bool TQVPostOfficeWindows::ItemOpen(const QString &aMessageId)
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return false;
  try {
    return openMessage(account->GetMessage(aMessageId));
  } catch (const TQVMailError &) {
    return false;
  }
}

void TQVPostOfficeWindows::OpenCalendar()
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return;
  // The mailbox shows what arrived; the calendar the day on top of it.
  OpenMailbox();
  // Building the calendar also loads today; an existing one keeps the day it was showing.
  if (!fCalendar)
    fCalendar = new TfrmPOCalendar(account, [this](const TGWApiMessagePtr &m) { return openMessage(m); });
  fCalendar->show();
  fCalendar->raise();
  fCalendar->activateWindow();
}

// Counts from today, not from the day on show: 0 is today, -1 yesterday. The second test is needed
// because OpenCalendar leaves fCalendar null when there is no account.
void TQVPostOfficeWindows::DateRelativeGoto(int aDays)
{
  if (!fCalendar)
    OpenCalendar();
  if (fCalendar)
    fCalendar->GotoDay(QDate::currentDate().addDays(aDays));
}

void TQVPostOfficeWindows::PrintCalendarDlg()
{
  QMessageBox::information(nullptr, QObject::tr("Print Calendar"),
                           QObject::tr("Printing the calendar is not available in this version of Quorvane."));
}

void TQVPostOfficeWindows::Refresh()
{
  if (fMailbox)
    fMailbox->Refresh();
  // Going to the day already shown reads its items again.
  if (fCalendar)
    fCalendar->GotoDay(fCalendar->Day());
}

// True says that the item was displayed, not that it was saved: cancelling the editor gives true
// as well.
bool TQVPostOfficeWindows::DisplayItem(TOLApiItem &aItem, bool aModal)
{
  // An own item shown modally is the user's to fill in and save.
  if (aModal && TfrmPOItemEditor::Edits(aItem)) {
    TfrmPOItemEditor editor(aItem);
    editor.exec();
    return true;
  }
  auto *view = new TfrmPOItemView(aItem.Item(), aItem.SenderName(), nullptr,
                                  std::make_shared<TGWApiMessage>(aItem.Account(), aItem.Item()));
  view->setAttribute(Qt::WA_DeleteOnClose);
  if (aModal) {
    // With WA_DeleteOnClose set, exec() deletes the view before it returns, so it must not be
    // touched afterwards.
    view->exec();
    return true;
  }
  view->show();
  return true;
}

bool TQVPostOfficeWindows::DisplayFolder(TOLApiFolder &aFolder)
{
  if (aFolder.Kind() == oldfCalendar) {
    OpenCalendar();
    return fCalendar != nullptr;
  }
  return OpenMailbox();
}

bool TQVPostOfficeWindows::OpenMailbox()
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return false;
  if (!fMailbox)
    fMailbox = new TfrmPOMailbox(account, [this](const TGWApiMessagePtr &m) { return openMessage(m); });
  fMailbox->show();
  fMailbox->raise();
  return true;
}
