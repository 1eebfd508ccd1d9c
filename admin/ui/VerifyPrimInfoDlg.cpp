/*
 * Runs a repair of contacts' primary details from a modal dialog and shows its progress. The
 * constructor builds the widgets and hooks the repair object's callbacks to them. BeginClick then
 * runs the repair synchronously on the GUI thread, so a click on Stop gets through only while a
 * callback pumps the event loop. The dialog owns the repair object, and one dialog serves one run.
 */
#include "VerifyPrimInfoDlg.h"

#include "QVBusyCursor.h"
#include "VerifyPrimInfo.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmVerifyPrimInfo::TfrmVerifyPrimInfo(TQVADOConnection *aADOCon, QWidget *aParent)
    : QDialog(aParent), fRepair(std::make_unique<TQVVerifyPrimInfo>(aADOCon))
{
  setObjectName(QStringLiteral("frmVerifyPrimInfo"));
  setWindowTitle(tr("Verify Primary Information"));
  auto *layout = new QVBoxLayout(this);
  memoInstructions = new QPlainTextEdit(this);
  memoInstructions->setObjectName(QStringLiteral("memoInstructions"));
  memoInstructions->setReadOnly(true);
  memoInstructions->setPlainText(
      tr("The Verify Primary Information dialog applies the following algorithm to all contacts in the database.") +
      QStringLiteral("\n\n") +
      tr("If the Contact does not have a Primary Mailing Address then if the Contact has more than one address ") +
      tr("the first address is made the Primary Mailing Address.") + QStringLiteral("\n\n") +
      tr("If the Contact does not have more than one address, the Contact's Primary Mailing Address is set to be ") +
      tr("the Contact's associated Company's Primary Mailing Address (if it has one).") + QStringLiteral("\n\n") +
      tr("Repeat this process for Primary Email Address and Primary Phone Number."));
  layout->addWidget(memoInstructions, 1);
  auto *buttons = new QHBoxLayout;
  btnBegin = new QPushButton(tr("Begin Verification Process"), this);
  btnBegin->setObjectName(QStringLiteral("btnBegin"));
  btnStop = new QPushButton(tr("Stop Verification Process"), this);
  btnStop->setObjectName(QStringLiteral("btnStop"));
  btnStop->setEnabled(false);
  buttons->addWidget(btnBegin);
  buttons->addWidget(btnStop);
  layout->addLayout(buttons);
  auto *grid = new QGridLayout;
  grid->addWidget(new QLabel(tr("Task:"), this), 0, 0);
  lblTask = new QLabel(tr("none"), this);
  lblTask->setObjectName(QStringLiteral("lblTask"));
  grid->addWidget(lblTask, 0, 1);
  pbTask = new QProgressBar(this);
  pbTask->setObjectName(QStringLiteral("pbTask"));
  pbTask->setValue(0);
  grid->addWidget(pbTask, 1, 0, 1, 2);
  grid->addWidget(new QLabel(tr("Overall Progress"), this), 2, 0, 1, 2);
  pbOverall = new QProgressBar(this);
  pbOverall->setObjectName(QStringLiteral("pbOverall"));
  pbOverall->setValue(0);
  grid->addWidget(pbOverall, 3, 0, 1, 2);
  layout->addLayout(grid);
  lblResult = new QLabel(this);
  lblResult->setObjectName(QStringLiteral("lblResult"));
  lblResult->setWordWrap(true);
  lblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(lblResult);

  // The callbacks capture this without a guard; that holds because the repair object is a member
  // and goes away with the dialog.
  fRepair->OnTask = [this](const QString &aTask) { lblTask->setText(aTask); };
  fRepair->OnTaskProgress = [this](int aPercent) { pbTask->setValue(aPercent); };
  fRepair->OnOverallProgress = [this](int aPercent) { pbOverall->setValue(aPercent); };
  // Run blocks the GUI thread, so without this call a click on Stop would wait until the run had
  // ended.
  fRepair->OnProcessMessages = [] { QCoreApplication::processEvents(); };
  connect(btnBegin, &QPushButton::clicked, this, &TfrmVerifyPrimInfo::BeginClick);
  connect(btnStop, &QPushButton::clicked, this, &TfrmVerifyPrimInfo::StopClick);
  resize(520, 420);
}

// Defined here because the header only forward-declares TQVVerifyPrimInfo, and unique_ptr needs
// the complete type to delete it.
TfrmVerifyPrimInfo::~TfrmVerifyPrimInfo() = default;

void TfrmVerifyPrimInfo::BeginClick()
{
  // The method is public and can be called without the button, so the disabled button alone would
  // not prevent a second run.
  if (fRepair->HasRun())
    return;
  btnBegin->setEnabled(false);
  btnStop->setEnabled(true);
  {
    // The inner block ends the busy cursor's lifetime as soon as Run returns, before the result is
    // written.
    TQVBusyCursor busy;
    fRepair->Run();
  }
  btnStop->setEnabled(false);
  // Reached after a stopped run too, since StopClick does not leave BeginClick.
  lblResult->setText(fRepair->SummaryText());
}

// Normally entered from inside Run, through processEvents. It passes the request on and returns;
// control then goes back to the repair, and BeginClick writes the summary once Run ends.
void TfrmVerifyPrimInfo::StopClick()
{
  fRepair->Stop();
  btnBegin->setEnabled(false);
  btnStop->setEnabled(false);
}

// Blocks until the dialog is closed. The result is false in every case, so callers cannot learn
// from it whether anything ran.
bool ShowVerifyPrimaryInfo(TQVADOConnection *aADOCon, QWidget *aParent)
{
  TfrmVerifyPrimInfo dialog(aADOCon, aParent);
  dialog.exec();
  return false;
}
