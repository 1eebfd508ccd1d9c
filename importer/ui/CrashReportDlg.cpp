/*
 * Shows a crash report in a modal window and posts it only on a click of the send button.
 * OfferReport() grabs the screen, reads the target from the settings and runs the dialog. The
 * constructor fits its texts and buttons to whether a target is set and whether it is encrypted.
 * Send() then packs the files, posts them and writes the outcome into the window, which stays open
 * until the user closes it.
 */
#include "CrashReportDlg.h"

#include "QVBusyCursor.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmCrashReport::TfrmCrashReport(const QString &aReport, const QString &aFile, const QImage &aScreenShot,
                                 const TQVCrashReportTarget &aTarget, bool aAtStart, QWidget *aParent)
    : QDialog(aParent), fReport(aReport), fScreenShot(aScreenShot), fTarget(aTarget)
{
  setObjectName(QStringLiteral("frmCrashReport"));
  setWindowTitle(tr("Error Report"));
  auto *layout = new QVBoxLayout(this);
  lblHeading = new QLabel(aAtStart ? tr("The program ended unexpectedly when it last ran.")
                                   : tr("An unexpected error occured!"),
                          this);
  QFont bold = lblHeading->font();
  bold.setBold(true);
  lblHeading->setFont(bold);
  layout->addWidget(lblHeading);

  auto *lblIntro = new QLabel(
      fTarget.IsSet()
          ? tr("This is the report that can be sent to the developers. Passwords and connection strings have been "
               "removed from it. Nothing is sent unless you choose \"Send Report\".")
          : tr("This is the report of the error."),
      this);
  lblIntro->setWordWrap(true);
  layout->addWidget(lblIntro);

  // Holds the same fReport that Send() posts, read-only, so the text on view and the text sent
  // cannot drift apart.
  memReport = new QPlainTextEdit(fReport, this);
  memReport->setReadOnly(true);
  memReport->setLineWrapMode(QPlainTextEdit::NoWrap);
  memReport->setMinimumSize(520, 220);
  layout->addWidget(memReport, 1);

  cbScreenShot = new QCheckBox(tr("Include a screens&hot of the screen at the time of the error"), this);
  cbScreenShot->setChecked(false);
  // Without a picture or without a target there is nothing to attach, so the box cannot be ticked
  // by the user.
  cbScreenShot->setEnabled(!fScreenShot.isNull() && fTarget.IsSet());
  layout->addWidget(cbScreenShot);

  QString where;
  // With no target and an empty aFile, the path line reads "(it could not be saved)" instead of
  // ending in a blank.
  if (!fTarget.IsSet())
    where = tr("No address for error reports is set up, so the report is not sent. It stays in the log folder:") +
            QLatin1Char('\n') + (aFile.isEmpty() ? tr("(it could not be saved)") : aFile);
  else if (fTarget.Encrypted)
    where = tr("The report is sent over an encrypted connection to %1.").arg(fTarget.Host());
  else
    where = tr("Warning: the report is sent UNENCRYPTED (http) to %1; others on the network can read it.")
                .arg(fTarget.Host());
  lblTarget = new QLabel(where, this);
  lblTarget->setWordWrap(true);
  lblTarget->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lblTarget);

  lblResult = new QLabel(this);
  lblResult->setWordWrap(true);
  lblResult->hide();
  layout->addWidget(lblResult);

  // The box's accepted signal is left unconnected: a click on the send button runs Send() and
  // keeps the dialog open for the result, while the other button closes it through reject().
  auto *buttons = new QDialogButtonBox(this);
  btnSend = buttons->addButton(tr("&Send Report"), QDialogButtonBox::AcceptRole);
  btnDontSend = buttons->addButton(fTarget.IsSet() ? tr("&Don't Send") : tr("&Close"), QDialogButtonBox::RejectRole);
  btnSend->setVisible(fTarget.IsSet());
  // The safe choice is the one Enter takes.
  btnSend->setAutoDefault(false);
  btnDontSend->setDefault(true);
  layout->addWidget(buttons);
  connect(btnSend, &QPushButton::clicked, this, [this] { Send(); });
  connect(btnDontSend, &QPushButton::clicked, this, &QDialog::reject);
  btnDontSend->setFocus();
}

bool TfrmCrashReport::Send()
{
  // After a success a second call returns true without posting again; with no target it returns
  // false.
  if (!fTarget.IsSet() || fSent)
    return fSent;
  std::vector<TAttachedFile> files;
  files.push_back({QStringLiteral("bugreport.txt"), fReport.toUtf8(), false});
  if (cbScreenShot->isChecked() && !fScreenShot.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    fScreenShot.save(&buffer, "PNG");
    files.push_back({QStringLiteral("screenshot.png"), png, false});
  }
  // Filled by DoSendReport() and shown below the failure text.
  QString error;
  {
    // The inner block ends the busy cursor before the result is shown.
    TQVBusyCursor busy;
    fSent = DoSendReport(fReport, QVCrashReportSubject(QVProgramName()), files, fTarget.Recipient, fTarget.Address,
                         &error);
  }
  lblResult->setText(fSent ? tr("Bugreport was sent to developers.")
                           : tr("Bug sending was unsuccessful. Please, contact system administrator.") +
                                 QLatin1Char('\n') + error);
  lblResult->show();
  // After a failure the button stays enabled, so the user can try again with the same report.
  btnSend->setEnabled(!fSent);
  btnDontSend->setText(tr("&Close"));
  btnDontSend->setFocus();
  return fSent;
}

void TQVCrashReportWindows::OfferReport(const QString &aReport, const QString &aFile, bool aAtStart)
{
  // Stays null for an earlier run's report or when there is no primary screen. The grab has to
  // come before the dialog opens, or the dialog would cover what the user saw.
  QImage shot;
  // An error of this run: the screen as the user saw it. An earlier run's
  // screen is gone.
  if (!aAtStart)
    if (QScreen *screen = QGuiApplication::primaryScreen())
      shot = screen->grabWindow(0).toImage();
  TfrmCrashReport dlg(aReport, aFile, shot, TQVCrashReportTarget::FromSettings(), aAtStart);
  dlg.exec();
}
