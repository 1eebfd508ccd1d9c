/*
 * Shows the entries of an LDAP directory as a tree. InitFrame installs the connection handler and
 * then fills the tree; Refresh, also run by the button, fills it again. Both go through fillTree,
 * which reconnects with freshly loaded settings, searches the whole subtree below the base and
 * hands the nodes found to the tree widget. The handler reports the outcome of the bind through
 * fConnectedOK.
 */
#include "BrowseDir.h"

#include "QVLDAP.h"
#include "VZLDAPS.h"
#include "VZWidgets.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <ldap.h>

namespace {

const char *const kHeader = QT_TRANSLATE_NOOP("TfrmBrowseDir", "LDAP Directory");
const char *const kRefresh = QT_TRANSLATE_NOOP("TfrmBrowseDir", "Refresh");
const char *const kRoot = QT_TRANSLATE_NOOP("TfrmBrowseDir", "Root");
const char *const kColumns[] = {
    QT_TRANSLATE_NOOP("TfrmBrowseDir", "Name"),
    QT_TRANSLATE_NOOP("TfrmBrowseDir", "Distinguished Name"),
    QT_TRANSLATE_NOOP("TfrmBrowseDir", "Class"),
};

// ilDir: one picture per image number (0 unused; 1 container or
// organisation, 2 unit, 3 group, 4 person, 5 computer, 6 other).
QList<QIcon> directoryImages()
{
  QStyle *s = QApplication::style();
  return {QIcon(),
          s->standardIcon(QStyle::SP_DriveNetIcon),
          s->standardIcon(QStyle::SP_DirIcon),
          s->standardIcon(QStyle::SP_FileDialogListView),
          s->standardIcon(QStyle::SP_FileDialogInfoView),
          s->standardIcon(QStyle::SP_ComputerIcon),
          s->standardIcon(QStyle::SP_FileIcon)};
}

// Separates a directory that could not be reached from one that answered but refused; only the
// former makes fillTree return false.
bool isConnectionFailure(int aCode)
{
  return aCode == 11001 || aCode == LDAP_SERVER_DOWN || aCode == LDAP_CONNECT_ERROR || aCode == LDAP_TIMEOUT;
}

} // namespace

TfrmBrowseDir::TfrmBrowseDir(TLDAPSettingsStore *aStore, QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmBrowseDir"));
  fLDAPS = new TLDAPS(aStore, this);
  createWidgets();
  connectSignals();
  // A lone root entry stands in the tree until InitFrame or Refresh clears it.
  TVZUI::AddNodeToTreeList(tlDir, {tr(kRoot)}, 1, 1, 1);
}

void TfrmBrowseDir::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  pnlHeader = new QWidget(this);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  auto *header = new QHBoxLayout(pnlHeader);
  header->setContentsMargins(0, 0, 0, 0);
  lblHeader = new QLabel(tr(kHeader), pnlHeader);
  lblHeader->setObjectName(QStringLiteral("lblHeader"));
  btnRefresh = new QPushButton(tr(kRefresh), pnlHeader);
  btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
  btnRefresh->setAutoDefault(false);
  header->addWidget(lblHeader, 1);
  header->addWidget(btnRefresh);
  layout->addWidget(pnlHeader);
  tlDir = new QTreeWidget(this);
  tlDir->setObjectName(QStringLiteral("tlDir"));
  tlDir->setColumnCount(3);
  tlDir->setHeaderLabels({tr(kColumns[0]), tr(kColumns[1]), tr(kColumns[2])});
  // Hidden but still present, so the full DN keeps its column index.
  tlDir->setColumnHidden(tlcFullName, true);
  tlDir->header()->setSectionResizeMode(tlcShortName, QHeaderView::Stretch);
  tlDir->header()->setStretchLastSection(false);
  TVZUI::SetImageList(tlDir, directoryImages());
  layout->addWidget(tlDir, 1);
}

void TfrmBrowseDir::connectSignals()
{
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmBrowseDir::Refresh);
}

bool TfrmBrowseDir::InitFrame()
{
  tlDir->clear();
  // Must be installed before fillTree, which learns only through this handler whether the bind
  // succeeded.
  fLDAPS->OnConnected = [this](int aStatus, const QString &) { fConnectedOK = aStatus == 0; };
  QCoreApplication::processEvents();
  fConnectedOK = false;
  return fillTree();
}

// Relies on the handler set by InitFrame, so InitFrame has to run first.
void TfrmBrowseDir::Refresh()
{
  tlDir->clear();
  fillTree();
}

bool TfrmBrowseDir::fillTree()
{
  // An open connection is dropped first, so that the bind below uses the settings loaded in
  // between.
  if (fLDAPS->Connected()) {
    fLDAPS->Interrupt();
    fLDAPS->Unbind();
  }
  fLDAPS->LoadFromRegistry();
  // Cleared so that a success from an earlier bind cannot pass for this one.
  fConnectedOK = false;
  fLDAPS->Bind();
  // A refused login gives true with an empty tree; a code such as LDAP_SERVER_DOWN gives false.
  if (!fConnectedOK)
    return !isConnectionFailure(fLDAPS->LastResultCode());
  fLDAPS->SetSearchDN(fLDAPS->LDAPBase());
  fLDAPS->SetSearchScope(ssWholeSubtree);
  // Keeps a click from starting a second refresh while this search runs.
  btnRefresh->setEnabled(false);
  if (fLDAPS->Search(TQVLDAP::BrowseFilter()))
    fLDAPS->GetDNList();
  btnRefresh->setEnabled(true);
  TLDAPTreeNodes nodes;
  // Runs even when the search failed; only GetDNList depends on its success.
  fLDAPS->LoadTreeList(nodes);
  TVZUI::LoadLDAPTree(tlDir, nodes);
  tlDir->expandToDepth(1);
  return true;
}
