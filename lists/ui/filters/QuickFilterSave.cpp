/*
 * Asks where a quick filter's result should go, in one dialog with two modes: pick an existing
 * group, or name a new filter. The caller must run one of the Setup methods after construction; it
 * sets the texts, shows or hides the controls and decides which check applies. OK and Cancel both
 * end in done, which refuses an acceptance that lacks a group or has a blank or taken name. The
 * two Show functions wrap this sequence and write their output arguments only after OK.
 */
#include "QuickFilterSave.h"

#include "CU.h"
#include "CustomMsg.h"
#include "FormUtilities.h"
#include "GroupPickers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

TfrmQuickFilterSave::TfrmQuickFilterSave(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmQuickFilterSave"));
  setWindowTitle(tr("Save a Quick Filter"));
  auto *layout = new QGridLayout(this);
  lblDesc = new QLabel(this);
  lblDesc->setObjectName(QStringLiteral("lblDesc"));
  edDesc = new QLineEdit(this);
  edDesc->setObjectName(QStringLiteral("edDesc"));
  lblDesc->setBuddy(edDesc);
  btnSelectGroup = TFormUtilities::DialogButton(this, tr("Select Group"), QStringLiteral("btnSelectGroup"));
  cedPublic = new QCheckBox(tr("Make visible to all Quorvane users"), this);
  cedPublic->setObjectName(QStringLiteral("cedPublic"));
  memoWarning = new QPlainTextEdit(tr("NOTE: Quick Filter that are saved as Filter can not be edited."), this);
  memoWarning->setObjectName(QStringLiteral("memoWarning"));
  memoWarning->setReadOnly(true);
  memoWarning->setFocusPolicy(Qt::NoFocus);
  // Room for two lines of text in the current font, plus a fixed 14 pixels.
  memoWarning->setFixedHeight(memoWarning->fontMetrics().height() * 2 + 14);
  btnOk = TFormUtilities::DialogButton(this, tr("&OK"), QStringLiteral("btnOk"), true);
  btnCancel = TFormUtilities::DialogButton(this, tr("&Cancel"), QStringLiteral("btnCancel"));
  layout->addWidget(lblDesc, 0, 0, 1, 2);
  layout->addWidget(edDesc, 1, 0);
  layout->addWidget(btnSelectGroup, 1, 1);
  layout->addWidget(cedPublic, 2, 0, 1, 2);
  layout->addWidget(memoWarning, 3, 0, 1, 2);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons, 4, 0, 1, 2);
  layout->setColumnStretch(0, 1);
  layout->setRowStretch(5, 1);
  // accept calls the virtual done, so the checks there run before the dialog can close.
  connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnSelectGroup, &QPushButton::clicked, this, &TfrmQuickFilterSave::selectGroupClick);
  resize(380, 170);
}

TfrmQuickFilterSave::~TfrmQuickFilterSave() = default;

// Clearing fFilterList matters as much as setting the manager: groupMode is true when either a
// manager is set or there is no filter list, so this mode holds even with a null manager.
void TfrmQuickFilterSave::SetupGroupMode(TQVGroupManager *aGroupMan)
{
  fGroupMan = aGroupMan;
  fFilterList = nullptr;
  memoWarning->hide();
  setWindowTitle(tr("Save Quick Filter as Group"));
  lblDesc->setText(tr("Select a Group"));
  btnSelectGroup->show();
  // The description may only come from the group picker; typed text would not match the key in
  // fSelectedGroupKey.
  edDesc->setReadOnly(true);
  cedPublic->hide();
  btnSelectGroup->setFocus();
  // The hidden controls leave unused space, so the height shrinks to what remains while the width
  // stays.
  resize(width(), minimumSizeHint().height());
}

// The list is borrowed, not copied, and done reads it at OK, so it must outlive the dialog. A null
// list would put the dialog back into group mode.
void TfrmQuickFilterSave::SetupFilterMode(const QStringList *aFilterList)
{
  fFilterList = aFilterList;
  fGroupMan = nullptr;
  memoWarning->show();
  setWindowTitle(tr("Save Quick Filter as Filter"));
  lblDesc->setText(tr("Filter Description"));
  btnSelectGroup->hide();
  edDesc->setReadOnly(false);
  cedPublic->show();
  edDesc->setFocus();
}

void TfrmQuickFilterSave::SetSelectedGroup(int aGRKey, const QString &aDescription)
{
  fSelectedGroupKey = aGRKey;
  edDesc->setText(aDescription);
}

void TfrmQuickFilterSave::selectGroupClick()
{
  // The picker starts from the current group. If it is cancelled or yields no positive key, the
  // earlier choice stays.
  int key = fSelectedGroupKey;
  QString name;
  if (SelectGroupWithName(QString(), key, name) && key > 0)
    SetSelectedGroup(key, name);
}

// Returning without the base call keeps the dialog open, with the focus on the control to correct.
// Cancel skips every check.
void TfrmQuickFilterSave::done(int aResult)
{
  if (aResult == QDialog::Accepted) {
    if (groupMode()) {
      // Key 0 names no group: OK waits for one.
      if (fSelectedGroupKey <= 0) {
        CustomMessageDlg(tr("Please select a group."), mtInformation, mbOK);
        btnSelectGroup->setFocus();
        return;
      }
    } else {
      const QString text = edDesc->text().trimmed();
      if (text.isEmpty()) {
        CustomMessageDlg(tr("Please enter a description for the filter."), mtInformation, mbOK);
        edDesc->setFocus();
        return;
      }
      // The list cannot be null here, because groupMode would then have been true. Both sides are
      // trimmed and letter case is ignored, so " Clients " collides with "clients".
      for (const QString &taken : *fFilterList)
        if (taken.trimmed().compare(text, Qt::CaseInsensitive) == 0) {
          TCU::ShowDuplicateFilterNameMessage(edDesc->text());
          edDesc->setFocus();
          return;
        }
    }
  }
  QDialog::done(aResult);
}

bool ShowQuickFilterSaveAsGroup(TQVGroupManager *aGroupMan, int &aGRKey)
{
  TfrmQuickFilterSave form(QApplication::activeWindow());
  form.SetupGroupMode(aGroupMan);
  if (form.exec() != QDialog::Accepted)
    return false;
  aGRKey = form.SelectedGroupKey();
  return true;
}

bool ShowQuickFilterSaveAsFilter(const QStringList &aFilterList, QString &aDescription, bool &aVisibleToAll)
{
  TfrmQuickFilterSave form(QApplication::activeWindow());
  form.SetupFilterMode(&aFilterList);
  if (form.exec() != QDialog::Accepted)
    return false;
  // Trimmed as in the check in done, so the name returned is the one that was compared.
  aDescription = form.edDesc->text().trimmed();
  aVisibleToAll = form.cedPublic->isChecked();
  return true;
}
