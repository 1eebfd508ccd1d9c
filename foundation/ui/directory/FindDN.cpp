/*
 * Lets the user pick a person's entry in the directory tree and returns its distinguished name. A
 * click in the tree copies the entry's full name into the edit field, and OK takes the DN from
 * that field once the class of the tree's current item has been checked. The tree is filled after
 * the first show, and if that fails the dialog closes as rejected.
 */
#include "FindDN.h"

#include "BrowseDir.h"
#include "CustomMsg.h"
#include "Records.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Only marked for translation here; tr() looks the texts up at run time, so the context must stay
// the class name.
const char *const kCaption = QT_TRANSLATE_NOOP("TfrmFindDN", "Find Distinguished Name");
const char *const kDN = QT_TRANSLATE_NOOP("TfrmFindDN", "Distinguished Name");
const char *const kOK = QT_TRANSLATE_NOOP("TfrmFindDN", "OK");
const char *const kCancel = QT_TRANSLATE_NOOP("TfrmFindDN", "&Cancel");
const char *const kUnableToConnect =
    QT_TRANSLATE_NOOP("TfrmFindDN", "Unable to connect to directory service through LDAP.  Please check your "
                                    "connection information in Quorvane Options.");
const char *const kSelectPerson = QT_TRANSLATE_NOOP("TfrmFindDN", "You must select a Person object.");

} // namespace

TfrmFindDN::TfrmFindDN(TLDAPSettingsStore *aStore, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmFindDN"));
  setWindowTitle(tr(kCaption));
  // Must exist before createWidgets puts it in the layout and connectSignals reaches into its
  // tree.
  frmBrowseDir = new TfrmBrowseDir(aStore, this);
  createWidgets();
  connectSignals();
}

void TfrmFindDN::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(frmBrowseDir, 1);
  layout->addWidget(new QLabel(tr(kDN), this));
  edDN = new QLineEdit(this);
  edDN->setObjectName(QStringLiteral("edDN"));
  layout->addWidget(edDN);
  auto *row = new QHBoxLayout;
  row->addStretch();
  btnOK = new QPushButton(tr(kOK), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr(kCancel), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  row->addWidget(btnOK);
  row->addWidget(btnCancel);
  layout->addLayout(row);
  resize(480, 420);
}

void TfrmFindDN::connectSignals()
{
  connect(frmBrowseDir->tlDir, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *aItem) {
    if (aItem)
      edDN->setText(aItem->text(TfrmBrowseDir::tlcFullName));
  });
  connect(btnOK, &QPushButton::clicked, this, &TfrmFindDN::OK);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmFindDN::showEvent(QShowEvent *aEvent)
{
  QDialog::showEvent(aEvent);
  if (fInitialised)
    return;
  fInitialised = true;
  // The window is drawn before the directory is read.
  QTimer::singleShot(0, this, [this]() { InitDialog(); });
}

bool TfrmFindDN::InitDialog()
{
  // Set here as well, so that calling InitDialog before the first show does not make showEvent
  // read the directory again.
  fInitialised = true;
  if (frmBrowseDir->InitFrame())
    return true;
  CustomMessageDlg(tr(kUnableToConnect), mtError, mbOK);
  reject();
  return false;
}

void TfrmFindDN::OK()
{
  const QTreeWidgetItem *node = frmBrowseDir->tlDir->currentItem();
  if (node) {
    // Compared in lower case, so "inetOrgPerson" passes; another class keeps the dialog open for a
    // new choice.
    const QString cls = node->text(TfrmBrowseDir::tlcDescription).toLower();
    if (cls != QLatin1String("user") && cls != QLatin1String("inetorgperson")) {
      CustomMessageDlg(tr(kSelectPerson), mtError, mbOK);
      return;
    }
  }
  fDN = edDN->text();
  accept();
}

bool FindDN()
{
  TfrmFindDN dlg(nullptr, QApplication::activeWindow());
  // Cancel and a failed connection both end here, leaving LastFoundDN as it was.
  if (dlg.exec() != QDialog::Accepted)
    return false;
  QVRecords().LastFoundDN = dlg.DN();
  return true;
}
