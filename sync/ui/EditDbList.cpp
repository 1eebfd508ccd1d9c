/*
 * Shows the registered databases and lets the user add and remove entries. The two directions work
 * differently: AddDbClick tests the connection and writes to the registry at once, while
 * RemoveDbClick only queues the name in fRemoveDBList, and OKClick carries the queue out. Cancel
 * therefore drops pending removals but keeps databases that were added. The list shows names, and
 * these are the keys by which entries are registered and removed.
 */
#include "EditDbList.h"

#include "FormGeometry.h"
#include "GetDBConnInfo.h"
#include "QVDBAccess.h"
#include "QVDataModule.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSync.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TcxTextEditDbListRegRdr::TcxTextEditDbListRegRdr() : TVZFormRegRdr(QStringLiteral("frmEditDbList"), 350, 452) {}

TfrmEditDbList::TfrmEditDbList(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmEditDbList"));
  setWindowTitle(tr("Edit Database List"));
  auto *outer = new QVBoxLayout(this);
  auto *root = new QHBoxLayout;
  outer->addLayout(root, 1);
  lbDbs = new QListWidget(this);
  lbDbs->setObjectName(QStringLiteral("lbDbs"));
  // The list has the keyboard focus when the user presses Delete, so the key has to be caught
  // there.
  lbDbs->installEventFilter(this);
  root->addWidget(lbDbs, 1);
  // Where Go Remote puts the copies it registers here.
  lblRemoteFolder = new QLabel(tr("Remote copies are kept in %1").arg(QDir::toNativeSeparators(TQVDBSync::RemoteFolder())),
                               this);
  lblRemoteFolder->setObjectName(QStringLiteral("lblRemoteFolder"));
  lblRemoteFolder->setWordWrap(true);
  lblRemoteFolder->setTextInteractionFlags(Qt::TextSelectableByMouse);
  outer->addWidget(lblRemoteFolder);
  auto *side = new QVBoxLayout;
  bbAddDb = new QPushButton(tr("Add Database"), this);
  bbRemoveDb = new QPushButton(tr("Remove Datbase"), this);
  btnOK = new QPushButton(tr("&OK"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  side->addWidget(bbAddDb);
  side->addWidget(bbRemoveDb);
  side->addStretch(1);
  side->addWidget(btnOK);
  side->addWidget(btnCancel);
  root->addLayout(side);
  btnOK->setDefault(true);
  // The default connection dialog; it returns true only when the user confirmed it. SetConnDialog
  // replaces it.
  fConnDialog = [](TQVDBConnValues &aValues) {
    return ShowOpenDatabaseDialog(tr("Open Database"), aValues) == QDialog::Accepted;
  };
  connect(bbAddDb, &QPushButton::clicked, this, &TfrmEditDbList::AddDbClick);
  connect(bbRemoveDb, &QPushButton::clicked, this, &TfrmEditDbList::RemoveDbClick);
  connect(btnOK, &QPushButton::clicked, this, &TfrmEditDbList::OKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  fillList();
}

// Reads the names afresh from the registry and selects the first, so that Remove has a target at
// once. An empty list has no current row.
void TfrmEditDbList::fillList()
{
  lbDbs->clear();
  TQVRegRdr reg;
  lbDbs->addItems(reg.DBList());
  if (lbDbs->count() > 0)
    lbDbs->setCurrentRow(0);
}

void TfrmEditDbList::showEvent(QShowEvent *aEvent)
{
  // Restored on the first show only; a later show would otherwise undo the user's moving and
  // resizing.
  if (!fShown) {
    fShown = true;
    QVRestoreFormGeometry(fReg, this);
  }
  QDialog::showEvent(aEvent);
}

// Both accept and reject pass through here, so the geometry is stored whichever way the dialog is
// closed.
void TfrmEditDbList::done(int aResult)
{
  QVStoreFormGeometry(fReg, this);
  QDialog::done(aResult);
}

bool TfrmEditDbList::eventFilter(QObject *aObject, QEvent *aEvent)
{
  if (aObject == lbDbs && aEvent->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(aEvent)->key() == Qt::Key_Delete) {
    RemoveDbClick();
    // Consumes the key, so the list widget does not handle it as well.
    return true;
  }
  return QDialog::eventFilter(aObject, aEvent);
}

// Nothing is registered until the database has been opened and its own name read. Each failed step
// returns early and leaves both the registry and the list unchanged.
void TfrmEditDbList::AddDbClick()
{
  TQVDBConnValues v;
  if (!fConnDialog || !fConnDialog(v))
    return;
  const TADOProviderType provider = TQVDBConnectString::GetProviderTypeFromString(v.Provider);
  // Opening a file that is not there would make an empty database.
  if (provider == ptSQLite && !QFileInfo(v.Server).isFile()) {
    QVMessageDlg(tr("The database file \"%1\" does not exist.").arg(v.Server), TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  TQVADOConnection con;
  con.SetProviderType(provider);
  con.SetServer(v.Server);
  con.SetUserName(v.UserName);
  con.SetPassword(v.Password);
  con.SetDatabaseName(v.DBName);
  con.Open();
  if (!con.Connected()) {
    QVMessageDlg(tr("The database could not be opened: %1").arg(con.ConnectErrors), TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  // The entry is listed under the name stored in the database itself, not under one the user
  // typed, so it has to be read while the connection is open.
  const QString name = QVDatamod() ? QVDatamod()->GetDatabaseName(&con) : QString();
  con.Close();
  // A missing data module also gives an empty name, so this test keeps the registration below from
  // using a null pointer.
  if (name.trimmed().isEmpty()) {
    QVMessageDlg(tr("The database's own name could not be read, so it was not added: it holds no Quorvane "
                    "database (no QV_UTIL row)."),
                 TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  try {
    QVDatamod()->AddDatabaseToRegistry(name, v.Provider, v.Server, v.UserName, v.Password, v.DBName);
  } catch (const ERegistryException &e) {
    QVMessageDlg(tr("The database could not be added to the list: %1").arg(e.Message()), TQVMsgDlgType::mtError,
                 {mrOk});
    return;
  }
  // The name may have been removed earlier in this session. If it stayed queued, OK would
  // unregister the database that was just added.
  fRemoveDBList.removeAll(name);
  // Registering a known name again must not show it twice.
  if (lbDbs->findItems(name, Qt::MatchExactly).isEmpty())
    lbDbs->addItem(name);
  lbDbs->setCurrentRow(lbDbs->count() - 1);
}

// Only the list changes here. The text is copied to the queue before the item is deleted.
void TfrmEditDbList::RemoveDbClick()
{
  QListWidgetItem *item = lbDbs->currentItem();
  if (!item)
    return;
  fRemoveDBList << item->text();
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete lbDbs->takeItem(lbDbs->row(item));
}

// Carries out the queued removals, then closes; an empty queue leaves the registry alone.
void TfrmEditDbList::OKClick()
{
  TQVRegRdr reg;
  for (const QString &name : std::as_const(fRemoveDBList))
    reg.RemoveDBFromReg(name);
  accept();
}

void ShowEditDbListWindow()
{
  TfrmEditDbList dialog(QApplication::activeWindow());
  dialog.exec();
}
