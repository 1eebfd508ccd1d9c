/*
 * Opens the chosen source and connects the destination. A reader that opens is handed to fSource,
 * and its columns go to fColumns, from which the links are made. Table sources are also reachable
 * through fTable, a borrowed pointer into fSource, and may need openTable() or applyTextSettings()
 * before their columns are known. Connecting the destination drops the earlier mail session first
 * and then logs in with the mode stored in the new database.
 */
#include "ImportMain.h"

#include "BrowseFolder.h"
#include "FormGeometry.h"
#include "GetDBConnInfoFrame.h"
#include "GroupPickers.h"
#include "GW.h"
#include "HelpRouter.h"
#include "ImportActDb.h"
#include "ImportGoldMineDb.h"
#include "ImportHistoryXml.h"
#include "ImportMainRegRdr.h"
#include "ImportOutlookDb.h"
#include "ImportProgressbar.h"
#include "ImportTableSource.h"
#include "OL.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHelpAbout.h"
#include "QVLogs.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QUrl>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Drops the previous source, then opens the new one in a local pointer, so a failed open leaves
// fSource empty. aTableCount stays 1 except for table sources, which report their own number.
bool TfrmImportMain::openSource(int &aTableCount)
{
  // Cleared together with fSource, since it points into the object that reset() destroys.
  fTable = nullptr;
  fSource.reset();
  aTableCount = 1;
  const QString path = edPath->text().trimmed();
  const TADOType kind = fFlow.SourceKind();
  // This branch returns true with no reader in fSource and with fColumns untouched, so success
  // alone does not mean that a source is held.
  if (kind == jtXML) {
    // The history file is read whole, and checked, when the import starts.
    if (!QFileInfo(path).isFile()) {
      QVMessageDlg(tr("The file \"%1\" does not exist.").arg(path), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    return true;
  }
  if (kind == ACTDB) {
    auto act = std::make_unique<TImportAct>();
    if (!act->ConnectToDb(path, edUserName->text(), edPassword->text())) {
      QVMessageDlg(act->LastError(), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    // The columns must be read before the move, which leaves the local pointer empty.
    act->GetColumns(fColumns);
    fSource = std::move(act);
    return true;
  }
  if (kind == OutLookDB)
    return openOutlook();
  if (kind == GoldMineDB) {
    auto gm = std::make_unique<TImportGoldMine>(path);
    if (!gm->IsOpen()) {
      QVMessageDlg(gm->LastError(), TQVMsgDlgType::mtError, {mrOk});
      return false;
    }
    gm->GetColumns(fColumns);
    fSource = std::move(gm);
    return true;
  }
  auto table = std::make_unique<TQVTableSource>();
  if (!table->Open(kind, path)) {
    QVMessageDlg(table->LastError(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  aTableCount = int(table->TableNames().size());
  lbTables->clear();
  lbTables->addItems(table->TableNames());
  lblFirstLine->setText(table->FirstLine());
  // Moving the unique_ptr does not move the table itself, so this pointer stays valid for as long
  // as fSource holds it.
  fTable = table.get();
  fSource = std::move(table);
  // A single table needs no choice and opens at once. Text waits for applyTextSettings(), and with
  // three tables, say, the method returns true with the columns still unread until openTable()
  // gets a selection.
  if (kind != jtText && aTableCount == 1)
    return openTable();
  return true;
}

// Replaces the mail login, which destroys the previous one. The old reader must be gone by then,
// which openSource() ensures by resetting fSource first.
bool TfrmImportMain::openOutlook()
{
  // The contacts of the user's mailbox in the team's post office, logged in
  // as the program's mail login does (the remembered login, else asked).
  fOL = std::make_unique<TOL>();
  TOLApiApplication *app = fOL->OLApp();
  try {
    if (!app->Connected())
      app->ConnectOrAsk(QVPostOfficeAccess().Login, QVPostOfficeAccess().Password);
  } catch (const std::exception &e) {
    QVMessageDlg(tr("Unable to connect to Outlook: %1").arg(QString::fromUtf8(e.what())), TQVMsgDlgType::mtError,
                 {mrOk});
    return false;
  }
  // A login that ends without an exception but also without a connection returns false with no
  // message.
  if (!app->Connected())
    return false;
  TfrmProgress progress(this);
  // The outcome is examined right after construction, the error before the cancel flag, so an
  // error is reported even if the user also cancelled. Either way the local pointer discards the
  // reader.
  auto outlook = std::make_unique<TImportOutLook>(*app, &progress);
  progress.Finish();
  if (!outlook->LastError().isEmpty()) {
    QVMessageDlg(outlook->LastError(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  if (progress.bCancel)
    return false;
  outlook->GetColumns(fColumns);
  fSource = std::move(outlook);
  return true;
}

// Uses the selected table, or the sole one when nothing is selected. With several tables and no
// selection it returns false without a message.
bool TfrmImportMain::openTable()
{
  QString name = lbTables->currentItem() ? lbTables->currentItem()->text() : QString();
  if (name.isEmpty() && lbTables->count() == 1)
    name = lbTables->item(0)->text();
  if (name.isEmpty() || !fTable)
    return false;
  if (!fTable->OpenSourceTable(name)) {
    QVMessageDlg(fTable->LastError(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fTable->GetColumns(fColumns);
  return true;
}

bool TfrmImportMain::applyTextSettings()
{
  if (!fTable || !fTable->ApplyTextSettings(textSettings().Format())) {
    QVMessageDlg(fTable ? fTable->LastError() : QString(), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  // New settings can split the lines differently, so the column list is read again.
  fTable->GetColumns(fColumns);
  return true;
}

bool TfrmImportMain::connectDestination()
{
  QString provider, server, user, password, dbName;
  if (rbFromList->isChecked()) {
    if (!lbDatabases->currentItem()) {
      QVMessageDlg(tr("Please select a destination database from the list or enter the database connection "
                      "information directly."),
                   TQVMsgDlgType::mtWarning, {mrOk});
      return false;
    }
    TQVRegRdr reg;
    const QString entry = lbDatabases->currentItem()->text();
    provider = reg.GetDBProvider(entry);
    server = reg.GetDBServer(entry);
    user = reg.GetDBUserName(entry);
    password = reg.GetDBPassword(entry);
    dbName = reg.GetDBName(entry);
  } else {
    provider = frmConnInfo->GetProviderTextFromRadioButtons();
    server = frmConnInfo->GetServer();
    user = frmConnInfo->GetUsername();
    password = frmConnInfo->GetPassword();
    dbName = frmConnInfo->GetDBName();
  }
  fDatabaseName = dbName;
  // The collaboration object was built with the data filler of the earlier connection, so it goes
  // before the new connection is tried. After a failure no creator name from the old destination
  // remains.
  fCollaboration.reset();
  fCreatorName.clear();
  const QString error = fDatamod->ConnectToDatabase(provider, server, user, password, dbName, false);
  // An empty string means success. The message passes all its values in one arg() call, so a "%1"
  // inside a server name is not taken for a placeholder.
  if (!error.isEmpty()) {
    // The password is not part of the message.
    QVMessageDlg(tr("Connecting to database Provider: %1, Server: %2, User Name: %3, DB Name: %4 returned the "
                    "following error message: %5")
                     .arg(provider, server, user, dbName, error),
                 TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  // Runs after the connection because the mail mode is an option stored in the database. It
  // returns nothing, so a failed mail login does not undo the connection.
  loginToMailSystem();
  return true;
}

void TfrmImportMain::loginToMailSystem()
{
  TQVDBDataFiller *filler = fDatamod->DataFiller();
  // Without options the mode cannot be read, so there is no collaboration object and the creator
  // name stays empty.
  if (!filler || !filler->OptionManager())
    return;
  const TQVCollaborationMode mode =
      QVCollaborationModeFromOption(filler->OptionManager()->OptionByCode(3004)->OptionValue());
  // Must come before OLApp() is passed to the constructor below.
  if (mode == cmOL)
    fDatamod->InitOLApp();
  fCollaboration = std::make_unique<TQVCollaboration>(mode, mode == cmOL ? fDatamod->OLApp() : nullptr, filler);
  // Login() fills both, but just the name is kept, and only when the login succeeds.
  QString email, name;
  // Without a mail system the data layer's own creator stays.
  if (mode != cmNone && fCollaboration->Login(email, name))
    fCreatorName = name;
}
