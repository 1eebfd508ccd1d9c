/*
 * Lets the user choose how a contact sync treats duplicates and which fields identify one, and
 * shows the progress of a run. The page's widgets hold the choices: Load fills them from the
 * stored settings, Save writes them back, and SetUpRun passes them to the duplicate handler before
 * a run. Ticking a field reruns UpdateChecks, which keeps dependent fields consistent. The
 * progress class forwards a run's reports to widgets and lets the run poll for a stop request.
 */
#include "ContactSyncCollision.h"

#include "ContactSyncRegRdr.h"
#include "DuplicateActions.h"
#include "GroupPickers.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPrompts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QVBoxLayout>

TContactSyncCollisionPage::TContactSyncCollisionPage(QWidget *aParent) : QWidget(aParent)
{
  auto *layout = new QHBoxLayout(this);
  auto *actions = new QGroupBox(tr("Action on Collision"), this);
  auto *actionLayout = new QVBoxLayout(actions);
  rgDuplicateActions = new QButtonGroup(this);
  const char *captions[] = {QT_TR_NOOP("Create Duplicate Contact"), QT_TR_NOOP("Append data"),
                            QT_TR_NOOP("Overwrite data"), QT_TR_NOOP("Ignore Duplicate")};
  // Each button's group id is its position in captions, and that number is what gets stored and
  // passed to a run, so reordering the captions changes what saved settings mean.
  for (int i = 0; i < 4; ++i) {
    rbActions[i] = new QRadioButton(tr(captions[i]), actions);
    rgDuplicateActions->addButton(rbActions[i], i);
    actionLayout->addWidget(rbActions[i]);
  }
  actionLayout->addStretch();
  auto *fields = new QGroupBox(tr("Validation Fields"), this);
  auto *fieldLayout = new QVBoxLayout(fields);
  cbDisplayName = new QCheckBox(tr("Display Name"), fields);
  cbGenQual = new QCheckBox(tr("Generation Qualifier"), fields);
  cbAddress = new QCheckBox(tr("Address"), fields);
  cbPhone = new QCheckBox(tr("Phone"), fields);
  cbEmail = new QCheckBox(tr("Email"), fields);
  for (QCheckBox *c : {cbDisplayName, cbGenQual, cbAddress, cbPhone, cbEmail}) {
    fieldLayout->addWidget(c);
    connect(c, &QCheckBox::toggled, this, [this] { UpdateChecks(); });
  }
  fieldLayout->addStretch();
  layout->addWidget(actions, 1);
  layout->addWidget(fields, 1);
  SetAction(0);
  UpdateChecks();
}

int TContactSyncCollisionPage::Action() const
{
  // checkedId() gives -1 when no button is checked; that counts as action 0.
  return qMax(0, rgDuplicateActions->checkedId());
}

void TContactSyncCollisionPage::SetAction(int aIndex)
{
  // Out-of-range values are clamped: -1 selects button 0 and 7 selects button 3.
  rbActions[qBound(0, aIndex, 3)]->setChecked(true);
}

void TContactSyncCollisionPage::UpdateChecks()
{
  const bool name = cbDisplayName->isChecked();
  // Cleared as well as disabled, because Save and SetUpRun read the tick without looking at the
  // enabled state.
  if (!name)
    cbGenQual->setChecked(false);
  cbGenQual->setEnabled(name);
  const bool either = name || cbEmail->isChecked();
  for (QCheckBox *c : {cbAddress, cbPhone}) {
    if (!either)
      c->setChecked(false);
    c->setEnabled(either);
  }
}

void TContactSyncCollisionPage::Load(TContactSyncRegRdr &aReg)
{
  SetAction(aReg.ActionIndex());
  // Display Name and Email go first: ticking Address while both are off would fire UpdateChecks,
  // which would clear it again at once.
  cbDisplayName->setChecked(aReg.DisplayName());
  cbEmail->setChecked(aReg.Email());
  cbGenQual->setChecked(aReg.GenerationQualifier());
  cbAddress->setChecked(aReg.Address());
  cbPhone->setChecked(aReg.Phone());
  UpdateChecks();
}

void TContactSyncCollisionPage::Save(TContactSyncRegRdr &aReg)
{
  aReg.SetActionIndex(Action());
  aReg.SetDisplayName(cbDisplayName->isChecked());
  aReg.SetGenerationQualifier(cbGenQual->isChecked());
  aReg.SetAddress(cbAddress->isChecked());
  aReg.SetPhone(cbPhone->isChecked());
  aReg.SetEmail(cbEmail->isChecked());
}

void TContactSyncCollisionPage::SetUpRun(TDupAction *aDupAction, TQVDatamod *aDatamod)
{
  aDupAction->SetUpDuplicateActions(Action(), cbDisplayName->isChecked(), cbGenQual->isChecked(),
                                    cbAddress->isChecked(), cbPhone->isChecked(), cbEmail->isChecked());
  // Drops any group left from an earlier run, so the early return below leaves flagging off.
  aDupAction->SetUseDupGroup(false);
  aDupAction->SetDupGroup(nullptr);
  if (Action() != TDupAction::caCreateDuplicate ||
      QVMessageDlg(tr("Importing this data may create duplicate contacts in your Quorvane database. ") +
                       QLatin1Char('\n') +
                       tr("You may manually merge these duplicate records at a later time. Would you like ") +
                       QLatin1Char('\n') + tr("to create a group to flag these duplicate entries?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) != mrYes)
    return;
  aDupAction->SetUseDupGroup(true);
  int key = -1;
  // The key is used only if the picker succeeds; otherwise the group stays null.
  if (SelectGroupNoOpen(key, tr("Please select a group for Duplicate Imports")) && aDatamod &&
      aDatamod->DataFiller())
    aDupAction->SetDupGroup(aDatamod->DataFiller()->GroupManager()->GroupList()->GroupByKey(key));
}

void TContactSyncWindowProgress::TaskStarted(const QString &aLabel)
{
  fTask->setText(aLabel);
}

void TContactSyncWindowProgress::Progress(int aPercent)
{
  fBar->setValue(qBound(0, aPercent, 100));
}

void TContactSyncWindowProgress::Message(const QString &aText)
{
  // The memo is optional, unlike the label and the bar.
  if (fMemo)
    fMemo->appendPlainText(aText);
}

bool TContactSyncWindowProgress::StopRequested()
{
  // Delivers pending clicks while the sync occupies the thread, so Stop can change before it is
  // read. Other event handlers may run here too.
  QCoreApplication::processEvents();
  return Stop;
}
