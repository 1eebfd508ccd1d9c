/*
 * Wraps the connection frame in a modal dialog with OK and Cancel, and offers three ready-made
 * uses of it: open, create and view. Each function builds the dialog through makeDialog and sets
 * up the frame before running it. For open and create, runDialog copies the frame's entries into
 * the caller's values after OK. The frame holds the entries and decides which fields show; the
 * dialog adds sizing, first focus and the clean-up of the database name.
 */
#include "GetDBConnInfo.h"

#include "internal/QVDialogButtons_p.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmGetDBConnInfo::TfrmGetDBConnInfo(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmGetDBConnInfo"));
  setWindowTitle(tr("Database Connection Information"));
  // makeDialog turns this off again, because there a unique_ptr owns the dialog and it would
  // otherwise be deleted twice.
  setAttribute(Qt::WA_DeleteOnClose);
  createWidgets();
}

void TfrmGetDBConnInfo::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  frmGetDBInfoFrame = new TfrmGetDBConnInfoFrame(this);
  layout->addWidget(frmGetDBInfoFrame);
  layout->addLayout(QVOkCancelButtons(this, btnOK, btnCancel));
  connect(btnOK, &QPushButton::clicked, this, &TfrmGetDBConnInfo::OKClick);
  // Continues the tab chain that the frame ends at its list.
  setTabOrder(frmGetDBInfoFrame->lbODBC, btnOK);
  setTabOrder(btnOK, btnCancel);
}

void TfrmGetDBConnInfo::OKClick()
{
  QLineEdit *name = frmGetDBInfoFrame->edDBName;
  // Trimming comes first, or outer blanks would turn into underscores: " My Parts " becomes
  // "My_Parts", not "_My_Parts_". A hidden name is left as it is.
  if (!name->isHidden())
    name->setText(name->text().trimmed().replace(QLatin1Char(' '), QLatin1Char('_')));
  accept();
}

void TfrmGetDBConnInfo::HideInstructions()
{
  frmGetDBInfoFrame->pnlInstructions->hide();
  layout()->activate();
  adjustSize();
}

void TfrmGetDBConnInfo::showEvent(QShowEvent *aEvent)
{
  // The provider chosen last decides which panels show, and so the size.
  layout()->activate();
  // Only grows the dialog, so a larger size is kept.
  resize(size().expandedTo(minimumSizeHint()));
  QDialog::showEvent(aEvent);
  frmGetDBInfoFrame->InitComponentSizes();
  QLineEdit *server = frmGetDBInfoFrame->edServer;
  // In the read-only view the server field cannot be edited, so focus goes to the user name.
  if (server->isEnabled() && !server->isReadOnly())
    server->setFocus();
  else
    frmGetDBInfoFrame->edUserName->setFocus();
}

void TfrmGetDBConnInfo::keyPressEvent(QKeyEvent *aEvent)
{
  if (aEvent->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(aEvent);
}

namespace {

int runDialog(TfrmGetDBConnInfo *aDlg, TQVDBConnValues &aValues)
{
  TfrmGetDBConnInfoFrame *f = aDlg->frmGetDBInfoFrame;
  const int result = aDlg->exec();
  if (result == QDialog::Accepted) {
    aValues.Provider = f->GetProviderTextFromRadioButtons();
    aValues.Server = f->GetServer();
    aValues.UserName = f->GetUsername();
    aValues.Password = f->GetPassword();
    aValues.DBName = f->GetDBName();
  }
  return result;
}

TfrmGetDBConnInfo *makeDialog(const QString &aCaption)
{
  auto *dlg = new TfrmGetDBConnInfo;
  // The values are read before the dialog frees itself.
  dlg->setAttribute(Qt::WA_DeleteOnClose, false);
  dlg->setWindowTitle(aCaption);
  return dlg;
}

} // namespace

int ShowOpenDatabaseDialog(const QString &aCaption, TQVDBConnValues &aValues, TADOProviderTypeSet aAllowed)
{
  std::unique_ptr<TfrmGetDBConnInfo> dlg(makeDialog(aCaption));
  // The allowed set goes in before the display mode, since SetDisplayMode picks the stored default
  // provider from the enabled buttons only.
  if (!aAllowed.IsEmpty())
    dlg->frmGetDBInfoFrame->SetAllowedProviderTypes(aAllowed);
  dlg->frmGetDBInfoFrame->SetDisplayMode(cidm_Open);
  return runDialog(dlg.get(), aValues);
}

int ShowCreateDatabaseDialog(const QString &aCaption, TQVDBConnValues &aValues)
{
  std::unique_ptr<TfrmGetDBConnInfo> dlg(makeDialog(aCaption));
  dlg->frmGetDBInfoFrame->SetDisplayMode(cidm_Create);
  return runDialog(dlg.get(), aValues);
}

void ShowCurrentDatabaseInfo(TADOProviderType aProviderType, const QString &aServer, const QString &aUserName,
                             const QString &aDBName)
{
  std::unique_ptr<TfrmGetDBConnInfo> dlg(makeDialog(QCoreApplication::translate("TfrmGetDBConnInfo",
                                                                                "Current Database Information")));
  TfrmGetDBConnInfoFrame *f = dlg->frmGetDBInfoFrame;
  // Create mode shows the database name for each provider type; open mode hides it for some.
  f->SetDisplayMode(cidm_Create);
  // Must precede the server text, because switching to the file database clears that field.
  f->SetProviderFromText(aProviderType);
  f->edServer->setText(aServer);
  f->edUserName->setText(aUserName);
  f->edDBName->setText(aDBName);
  f->DisableComponents();
  dlg->HideInstructions();
  dlg->exec();
}
