/*
 * Puts the program's questions to the user in modal Qt windows over the active window. A message
 * box is built from a list of mr codes, which one table turns into Qt buttons and, after the
 * click, back into the code returned. Text and login prompts write their answers into the caller's
 * variables and report acceptance as a bool.
 */
#include "QVPrompterDlg.h"

#include "DBLogin.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString tr(const char *aText)
{
  return QCoreApplication::translate("TQVPrompterDlg", aText);
}

struct ButtonRow
{
  int Result;
  QMessageBox::StandardButton Button;
};

// Read in both directions, so each code and each button may stand in one row only; a code without
// a row adds no button.
constexpr ButtonRow kButtons[] = {
    {mrOk, QMessageBox::Ok},       {mrCancel, QMessageBox::Cancel}, {mrAbort, QMessageBox::Abort},
    {mrRetry, QMessageBox::Retry}, {mrIgnore, QMessageBox::Ignore}, {mrYes, QMessageBox::Yes},
    {mrNo, QMessageBox::No},       {mrNoToAll, QMessageBox::NoToAll}, {mrYesToAll, QMessageBox::YesToAll},
    {mrClose, QMessageBox::Close}, {mrHelp, QMessageBox::Help},
};

} // namespace

int TQVPrompterDlg::MessageDlg(const QString &aText, TQVMsgDlgType aType, const QList<int> &aButtons,
                               int aHelpContext)
{
  Q_UNUSED(aHelpContext);
  QMessageBox box(QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MessageDlg"));
  box.setText(aText);
  switch (aType) {
  case TQVMsgDlgType::mtWarning:
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(tr("Warning"));
    break;
  case TQVMsgDlgType::mtError:
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle(tr("Error"));
    break;
  case TQVMsgDlgType::mtInformation:
    box.setIcon(QMessageBox::Information);
    box.setWindowTitle(tr("Information"));
    break;
  case TQVMsgDlgType::mtConfirmation:
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(tr("Confirm"));
    break;
  case TQVMsgDlgType::mtCustom:
    box.setWindowTitle(QCoreApplication::applicationName());
    break;
  }
  QMessageBox::StandardButtons buttons;
  for (const ButtonRow &b : kButtons)
    if (aButtons.contains(b.Result))
      buttons |= b.Button;
  // An empty list would leave no button to click, so it gets OK. A list of just mrAll stays
  // without one, since its own button follows.
  if (!buttons && !aButtons.contains(mrAll))
    buttons = QMessageBox::Ok;
  box.setStandardButtons(buttons);
  // The box has no standard button for "All".
  QPushButton *all = aButtons.contains(mrAll) ? box.addButton(tr("&All"), QMessageBox::AcceptRole) : nullptr;
  // Return answers OK, else Yes, else Retry, as the desktop's message boxes do.
  for (const QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Retry})
    if (buttons & b) {
      // This finds the button in the box, so the standard buttons must be set first. With {mrYes,
      // mrNo} Yes becomes the default, and a click on No returns mrNo.
      box.setDefaultButton(b);
      break;
    }
  box.exec();
  // Tested before the table, where this button has no row and would come out as mrCancel.
  if (all && box.clickedButton() == all)
    return mrAll;
  const QMessageBox::StandardButton chosen = box.standardButton(box.clickedButton());
  for (const ButtonRow &b : kButtons)
    if (b.Button == chosen)
      return b.Result;
  return mrCancel;
}

bool TQVPrompterDlg::InputQuery(const QString &aCaption, const QString &aPrompt, QString &aValue)
{
  bool ok = false;
  const QString text =
      QInputDialog::getText(QApplication::activeWindow(), aCaption, aPrompt, QLineEdit::Normal, aValue, &ok);
  // On cancel the caller's value stays as it was; an accepted empty text does replace it.
  if (ok)
    aValue = text;
  return ok;
}

bool TQVPrompterDlg::LoginPrompt(QString &aUserName, QString &aPassword)
{
  return ShowDBLogin(aUserName, aPassword);
}
