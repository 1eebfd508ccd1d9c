/*
 * Collects the data for a database connection: provider, server or file path, user, password and
 * database name. The radio buttons are the centre of it: buttons() ties each one to a provider
 * type, and a change of choice runs ProviderClick, which shows, hides and relabels the fields to
 * suit. The owner may narrow the choice with SetAllowedProviderTypes and then calls
 * SetDisplayMode, which selects the stored default provider. The entries stay in the widgets until
 * the getters read them. For SQLite the server field holds the file path.
 */
#include "GetDBConnInfoFrame.h"

#include "QVDBAccess.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVRegistry.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by all frames. When set, it replaces the file dialogs in BrowseClick; it receives the
// display mode and returns a path, or an empty string for no choice.
std::function<QString(TCIDispMode)> gFileChooser;

// Limit in characters for MSSQL and MySQL database names; ProviderClick lifts it for the other
// types.
constexpr int kShortDBName = 15;
constexpr int kServerWidth = 225;
// 32 pixels less than kServerWidth, which makes room for the browse button that shares the row
// when a file is chosen.
constexpr int kPathWidth = 193;

// Has no dot; BrowseClick adds one. "parts" becomes "parts.db", while "parts.sqlite" stays as it
// is.
const char kSQLiteExtension[] = "db";

} // namespace

void TfrmGetDBConnInfoFrame::SetFileChooser(std::function<QString(TCIDispMode)> aChooser)
{
  gFileChooser = std::move(aChooser);
}

// The signals are connected after the widgets exist and after MSSQL has been checked, so building
// the frame does not run ProviderClick. The fields take their final shape when SetDisplayMode is
// called.
TfrmGetDBConnInfoFrame::TfrmGetDBConnInfoFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmGetDBInfoFrame"));
  createWidgets();
  connectSignals();
  SetAllowedProviderTypes({ptOracle, ptMSSQL, ptSQLite, ptMySQL, ptPostgreSQL});
  TQVRegRdr reg;
  fLocalConn = reg.LocalConnection();
  edServer->setText(fLocalConn);
  fillODBCList();
  edDBName->setMaxLength(kShortDBName);
}

void TfrmGetDBConnInfoFrame::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  pnlInstructions = new QWidget(this);
  auto *instr = new QVBoxLayout(pnlInstructions);
  instr->setContentsMargins(0, 0, 0, 0);
  memInstructions = new QPlainTextEdit(pnlInstructions);
  memInstructions->setObjectName(QStringLiteral("memInstructions"));
  memInstructions->setReadOnly(true);
  memInstructions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memInstructions->setFocusPolicy(Qt::ClickFocus);
  memInstructions->setPlainText(
      tr("Please provide the following information so that Quorvane can successfully open an existing database or "
         "create a new database.  If you are creating a new database please note that the database name can not "
         "contain spaces, please use underscores instead.") +
      QStringLiteral("\n\n") +
      tr("For free database platform options please contact Vezmund Technical Support at "
         "https://support.vezmund.example/."));
  memInstructions->setFixedHeight(100);
  // Mouse events of a text edit arrive at its viewport, so a filter on the memo itself would not
  // see the clicks.
  memInstructions->viewport()->installEventFilter(this);
  memInstructions->setMinimumWidth(500);
  instr->addWidget(memInstructions);
  layout->addWidget(pnlInstructions);

  lblAccessNote = new QLabel(tr("NOTE: A SQLite database file is meant for one person or a small team on one "
                                "shared disk.  For a larger team use a database server."),
                             this);
  lblAccessNote->setObjectName(QStringLiteral("lblAccessNote"));
  lblAccessNote->setWordWrap(true);
  layout->addWidget(lblAccessNote);

  auto *middle = new QHBoxLayout;
  gbProvider = new QGroupBox(tr("Provider Type"), this);
  gbProvider->setObjectName(QStringLiteral("gbProvider"));
  auto *gb = new QVBoxLayout(gbProvider);
  // All buttons get the group box as parent, which is what makes Qt keep them mutually exclusive.
  auto radio = [this, gb](const QString &aName, const QString &aText) {
    auto *rb = new QRadioButton(aText, gbProvider);
    rb->setObjectName(aName);
    gb->addWidget(rb);
    return rb;
  };
  rbMSSQL = radio(QStringLiteral("rbMSSQL"), tr("&MSSQL"));
  rbOracle = radio(QStringLiteral("rbOracle"), tr("&Oracle"));
  rbMySQL = radio(QStringLiteral("rbMySQL"), tr("M&ySQL"));
  rbPostgreSQL = radio(QStringLiteral("rbPostgreSQL"), tr("&PostgreSQL"));
  rbAccess = radio(QStringLiteral("rbAccess"), tr("&SQLite"));
  rbMSSQL->setChecked(true);
  gb->addStretch();
  middle->addWidget(gbProvider);

  pnlManual = new QWidget(this);
  pnlManual->setObjectName(QStringLiteral("pnlManual"));
  auto *grid = new QGridLayout(pnlManual);
  lblServer = new QLabel(tr("Server:"), pnlManual);
  lblUserName = new QLabel(tr("User Name:"), pnlManual);
  lblPassword = new QLabel(tr("Password:"), pnlManual);
  lblDBName = new QLabel(tr("Database Name:"), pnlManual);
  edServer = new QLineEdit(pnlManual);
  edServer->setObjectName(QStringLiteral("edServer"));
  edUserName = new QLineEdit(pnlManual);
  edUserName->setObjectName(QStringLiteral("edUserName"));
  medPassword = new QLineEdit(pnlManual);
  medPassword->setObjectName(QStringLiteral("medPassword"));
  medPassword->setEchoMode(QLineEdit::Password);
  edDBName = new QLineEdit(pnlManual);
  edDBName->setObjectName(QStringLiteral("edDBName"));
  sbtnSaveAccessDb = new QToolButton(pnlManual);
  sbtnSaveAccessDb->setObjectName(QStringLiteral("sbtnSaveAccessDb"));
  sbtnSaveAccessDb->setText(QStringLiteral("..."));
  sbtnSaveAccessDb->setToolTip(tr("Choose the database file"));
  sbtnSaveAccessDb->hide();
  lblServer->setBuddy(edServer);
  lblUserName->setBuddy(edUserName);
  lblPassword->setBuddy(medPassword);
  lblDBName->setBuddy(edDBName);
  auto *serverRow = new QHBoxLayout;
  serverRow->addWidget(edServer);
  serverRow->addWidget(sbtnSaveAccessDb);
  serverRow->addStretch();
  grid->addWidget(lblServer, 0, 0);
  grid->addLayout(serverRow, 0, 1);
  grid->addWidget(lblUserName, 1, 0);
  grid->addWidget(edUserName, 1, 1);
  grid->addWidget(lblPassword, 2, 0);
  grid->addWidget(medPassword, 2, 1);
  grid->addWidget(lblDBName, 3, 0);
  grid->addWidget(edDBName, 3, 1);
  grid->setRowStretch(4, 1);
  for (QLineEdit *e : {edUserName, medPassword, edDBName})
    e->setFixedWidth(kServerWidth);
  pnlManual->setMinimumWidth(340);
  middle->addWidget(pnlManual, 1);

  pnlODBC = new QWidget(this);
  pnlODBC->setObjectName(QStringLiteral("pnlODBC"));
  auto *odbc = new QVBoxLayout(pnlODBC);
  auto *lblODBC = new QLabel(tr("ODBC Datasource List"), pnlODBC);
  lbODBC = new QListWidget(pnlODBC);
  lbODBC->setObjectName(QStringLiteral("lbODBC"));
  lbODBC->setMaximumWidth(170);
  lblODBC->setBuddy(lbODBC);
  odbc->addWidget(lblODBC);
  odbc->addWidget(lbODBC);
  middle->addWidget(pnlODBC);
  layout->addLayout(middle);

  // Follows the visual order from the providers through the fields to the ODBC list. Qt skips
  // hidden widgets, so one chain serves every provider.
  setTabOrder(rbMSSQL, rbOracle);
  setTabOrder(rbOracle, rbMySQL);
  setTabOrder(rbMySQL, rbPostgreSQL);
  setTabOrder(rbPostgreSQL, rbAccess);
  setTabOrder(rbAccess, edServer);
  setTabOrder(edServer, sbtnSaveAccessDb);
  setTabOrder(sbtnSaveAccessDb, edUserName);
  setTabOrder(edUserName, medPassword);
  setTabOrder(medPassword, edDBName);
  setTabOrder(edDBName, lbODBC);
}

// A click on the instructions moves on to the first thing to choose.
bool TfrmGetDBConnInfoFrame::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aEvent->type() == QEvent::MouseButtonRelease && aWatched == memInstructions->viewport())
    SetProviderFocus();
  // The event is passed on, so the memo still handles the click itself.
  return QWidget::eventFilter(aWatched, aEvent);
}

void TfrmGetDBConnInfoFrame::connectSignals()
{
  // A change of choice toggles two buttons, one off and one on. Acting only on the one switched on
  // runs ProviderClick once per change.
  for (const auto &b : buttons())
    connect(b.first, &QRadioButton::toggled, this, [this](bool aOn) {
      if (aOn)
        ProviderClick();
    });
  connect(sbtnSaveAccessDb, &QToolButton::clicked, this, &TfrmGetDBConnInfoFrame::BrowseClick);
  // The server field serves as the data source name for PostgreSQL, so a click on the list fills
  // it in.
  connect(lbODBC, &QListWidget::itemClicked, this, [this](QListWidgetItem *aItem) {
    if (aItem && rbPostgreSQL->isChecked())
      edServer->setText(aItem->text());
  });
}

// The data sources the ODBC driver manager knows; none when it has none.
void TfrmGetDBConnInfoFrame::fillODBCList()
{
  lbODBC->clear();
  TQVRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!reg.OpenKeyReadOnly(QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI")))
    return;
  QStringList names;
  reg.GetKeyNames(names);
  lbODBC->addItems(names);
}

// The one place that links buttons to provider types. Enabling, searching, signal wiring and
// reading the choice all loop over this list, so a new provider button has to be added here.
QList<QPair<QRadioButton *, TADOProviderType>> TfrmGetDBConnInfoFrame::buttons() const
{
  return {{rbMSSQL, ptMSSQL},
          {rbOracle, ptOracle},
          {rbMySQL, ptMySQL},
          {rbPostgreSQL, ptPostgreSQL},
          {rbAccess, ptSQLite}};
}

// Null for a type without a button, so callers must test the result.
QRadioButton *TfrmGetDBConnInfoFrame::buttonOf(TADOProviderType aType) const
{
  // A stored registration of the older file database opens as the file
  // database of this platform.
  if (aType == ptJET || aType == ptACE)
    aType = ptSQLite;
  for (const auto &b : buttons())
    if (b.second == aType)
      return b.first;
  return nullptr;
}

// Takes the first type in aOrder whose button can be used, and returns null when none can. The
// order is the caller's preference: with only SQLite and Oracle allowed, the list in
// SetAllowedProviderTypes gives SQLite.
QRadioButton *TfrmGetDBConnInfoFrame::firstEnabled(const QList<TADOProviderType> &aOrder) const
{
  for (TADOProviderType t : aOrder) {
    QRadioButton *b = buttonOf(t);
    if (b && b->isEnabled())
      return b;
  }
  return nullptr;
}

void TfrmGetDBConnInfoFrame::SetAllowedProviderTypes(TADOProviderTypeSet aValue)
{
  FAllowedProviderTypes = aValue;
  for (const auto &b : buttons())
    b.first->setEnabled(aValue.Contains(b.second));
  // The current choice may just have been disabled, so a usable one is checked. With nothing
  // allowed the MSSQL button is checked, which keeps a provider selected.
  QRadioButton *first = firstEnabled({ptMSSQL, ptMySQL, ptPostgreSQL, ptSQLite, ptOracle});
  (first ? first : rbMSSQL)->setChecked(true);
}

// Selects the stored default provider if it is allowed, else the first allowed one. With "Oracle"
// stored but only MySQL and SQLite allowed, the first lookup gives null and the fallback list
// gives MySQL.
void TfrmGetDBConnInfoFrame::SetDisplayMode(TCIDispMode aConnInfoDispMode)
{
  fDisplayMode = aConnInfoDispMode;
  // The file database can be created here too, so create mode keeps it.
  TQVRegRdr reg;
  const QString def = reg.DefaultDBProvider();
  QRadioButton *chosen = nullptr;
  // Three stored names lead to the same file database button.
  if (def == QLatin1String("Access") || def == QLatin1String("Access 2007") || def == QLatin1String("SQLite"))
    chosen = firstEnabled({ptSQLite});
  else if (def == QLatin1String("MSSQL"))
    chosen = firstEnabled({ptMSSQL});
  else if (def == QLatin1String("Oracle"))
    chosen = firstEnabled({ptOracle});
  else if (def == QLatin1String("MySQL"))
    chosen = firstEnabled({ptMySQL});
  else if (def == QLatin1String("PostgreSQL"))
    chosen = firstEnabled({ptPostgreSQL});
  if (!chosen)
    chosen = firstEnabled({ptMSSQL, ptMySQL, ptPostgreSQL, ptSQLite, ptOracle});
  if (chosen)
    chosen->setChecked(true);
  // Needed even after setChecked: a button that was already checked sends no toggled signal, and
  // the new display mode would not reach the fields.
  ProviderClick();
}

// Brings the fields in line with the provider and display mode. For SQLite in create mode it shows
// the path, the browse button and the database name, and hides user and password. For Oracle in
// open mode it shows server, user and password only.
void TfrmGetDBConnInfoFrame::ProviderClick()
{
  // The stored local server is looked up again as long as none is known; an empty answer leaves
  // the field alone.
  if (fLocalConn.isEmpty()) {
    TQVRegRdr reg;
    fLocalConn = reg.LocalConnection();
    if (!fLocalConn.isEmpty())
      edServer->setText(fLocalConn);
  }
  const TADOProviderType t = GetProviderTypeFromRadioButtons();
  if (t == ptUnknownProvider)
    return;
  const bool create = fDisplayMode == cidm_Create;
  pnlManual->show();
  pnlODBC->setVisible(t == ptPostgreSQL);
  const bool file = t == ptSQLite;
  // MSSQL and MySQL show the name in both modes, the others only when a database is created.
  const bool dbNameShown = (t == ptMSSQL || t == ptMySQL) || create;
  lblDBName->setVisible(dbNameShown);
  edDBName->setVisible(dbNameShown);
  // QLineEdit cuts text that is over a new limit. A name of 20 characters typed for Oracle in
  // create mode loses its last 5 on a switch to MSSQL, and switching back does not restore them.
  // 32767 is the default limit of QLineEdit.
  edDBName->setMaxLength((t == ptMSSQL || t == ptMySQL) ? kShortDBName : 32767);
  lblUserName->setVisible(!file);
  edUserName->setVisible(!file);
  lblPassword->setVisible(!file);
  medPassword->setVisible(!file);
  sbtnSaveAccessDb->setVisible(file);
  if (file) {
    lblServer->setText(tr("Database Path"));
    edServer->setFixedWidth(kPathWidth);
    // A server name makes no sense as a path, so it is dropped. Code that fills in this field must
    // therefore choose the provider first.
    edServer->clear();
    edServer->setEnabled(true);
  } else {
    lblServer->setText(t == ptPostgreSQL ? tr("Data Source:") : tr("Server:"));
    edServer->setFixedWidth(kServerWidth);
  }
}

void TfrmGetDBConnInfoFrame::BrowseClick()
{
  QString name;
  if (gFileChooser) {
    name = gFileChooser(fDisplayMode);
  } else {
    const QString filter = tr("SQLite Databases (*.db *.sqlite *.qvdb);;All Files (*)");
    // The save dialog accepts a file that does not exist yet, which create mode needs.
    name = fDisplayMode == cidm_Create
               ? QFileDialog::getSaveFileName(this, tr("New Database File"), QString(), filter)
               : QFileDialog::getOpenFileName(this, tr("Open Database File"), QString(), filter);
  }
  // An empty name means the choice was cancelled, and the path entered before stays.
  if (name.isEmpty())
    return;
  // A chosen file keeps the extension it has.
  if (QFileInfo(name).suffix().isEmpty())
    name += QLatin1Char('.') + QString::fromLatin1(kSQLiteExtension);
  edServer->setText(name);
}

QString TfrmGetDBConnInfoFrame::GetServer() const
{
  return edServer->text();
}

QString TfrmGetDBConnInfoFrame::GetUsername() const
{
  return edUserName->text();
}

QString TfrmGetDBConnInfoFrame::GetPassword() const
{
  return medPassword->text();
}

QString TfrmGetDBConnInfoFrame::GetDBName() const
{
  return edDBName->text();
}

// Empty when no button is checked; otherwise the text that ProviderText gives for the type.
QString TfrmGetDBConnInfoFrame::GetProviderTextFromRadioButtons() const
{
  const TADOProviderType t = GetProviderTypeFromRadioButtons();
  return t == ptUnknownProvider ? QString() : TQVDBConnectString::ProviderText(t);
}

// Looks at the check mark and not at whether the button is enabled, so it still answers after
// DisableComponents.
TADOProviderType TfrmGetDBConnInfoFrame::GetProviderTypeFromRadioButtons() const
{
  for (const auto &b : buttons())
    if (b.first->isChecked())
      return b.second;
  return ptUnknownProvider;
}

// Does not ask whether the type is allowed, so it can select a disabled button. A type without a
// button leaves the choice unchanged. If the choice does change, ProviderClick runs and may clear
// the server field.
void TfrmGetDBConnInfoFrame::SetProviderFromText(TADOProviderType aProviderType)
{
  if (QRadioButton *b = buttonOf(aProviderType))
    b->setChecked(true);
}

// Moves the keyboard focus only and does not check the button. Nothing happens when all providers
// are disabled.
void TfrmGetDBConnInfoFrame::SetProviderFocus()
{
  if (QRadioButton *b = firstEnabled({ptMSSQL, ptSQLite, ptOracle, ptMySQL, ptPostgreSQL}))
    b->setFocus();
}

// Call this after the provider and display mode are set, because SetDisplayMode chooses among
// enabled buttons only.
void TfrmGetDBConnInfoFrame::DisableComponents()
{
  for (const auto &b : buttons())
    b.first->setEnabled(false);
  for (QLineEdit *e : {edServer, edUserName, medPassword, edDBName}) {
    // Read-only rather than disabled, so the text can still be selected and copied. The window
    // colour as background shows that it cannot be edited.
    e->setReadOnly(true);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Window));
    e->setPalette(p);
  }
  sbtnSaveAccessDb->setEnabled(false);
}

// Called when the dialog is shown, to settle the server row for providers that use no file. For
// SQLite it leaves the layout that ProviderClick has set.
void TfrmGetDBConnInfoFrame::InitComponentSizes()
{
  if (GetProviderTypeFromRadioButtons() != ptSQLite) {
    edServer->setFixedWidth(kServerWidth);
    sbtnSaveAccessDb->hide();
  }
}

// Collects one line per problem and returns an empty string when there is none. SQLite in create
// mode needs a path and a database name; MySQL in open mode needs only a server. Blanks alone
// count as empty for server and database name, but not for the user name.
QString TfrmGetDBConnInfoFrame::DBInfoProblems() const
{
  const TADOProviderType t = GetProviderTypeFromRadioButtons();
  QStringList msgs;
  if (GetServer().trimmed().isEmpty())
    msgs << tr("The server name you provided is invalid.  Please enter a valid server name.");
  if (t != ptSQLite && t != ptMySQL && GetUsername().isEmpty())
    msgs << tr("The user name you provided is invalid.  Please enter a valid user name.");
  if ((fDisplayMode == cidm_Create || t == ptMSSQL) && GetDBName().trimmed().isEmpty())
    msgs << tr("The database name you provided is invalid.  Please enter a vali database name.");
  return msgs.join(QLatin1Char('\n'));
}

// Shows the problems in a message box as well as returning false; DBInfoProblems gives the same
// answer without a box.
bool TfrmGetDBConnInfoFrame::DBInfoValid()
{
  const QString problems = DBInfoProblems();
  if (problems.isEmpty())
    return true;
  DBInfoError(problems);
  return false;
}

void TfrmGetDBConnInfoFrame::DBInfoError(const QString &aMsg)
{
  QVMessageDlg(aMsg, TQVMsgDlgType::mtError, {mrOk});
}
