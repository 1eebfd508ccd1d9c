/*
 * A window with two pages, one to choose databases and one to convert them. Each list line carries
 * the index of its entry in the converter, and ConvertChecked follows these indexes to convert the
 * checked lines one after another on the GUI thread. The progress callback processes events in
 * between, so clicks arrive while a conversion is still on the call stack. fRunning therefore
 * guards the actions that must not start during a run, and fCancelRequested carries a click on
 * Cancel to the loop. The outcome is shown on the second page and kept in fExitCode.
 */
#include "ConverterWindow.h"

#include "GetDBConnInfo.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The item data role under which a line keeps its index in the converter's list.
constexpr int kIndexRole = Qt::UserRole + 1;

// The default for fConnectionDialog. It offers only the three server types that can be converted,
// and false means the user backed out.
bool runConnectionDialog(TQVDBConnValues &aValues)
{
  return ShowOpenDatabaseDialog(TfrmMain::tr("Add DB to list"), aValues, {ptMSSQL, ptMySQL, ptPostgreSQL}) ==
         QDialog::Accepted;
}

} // namespace

// Takes over the converter it is given, or makes one of its own when given none. The widgets must
// exist before connectSignals uses them.
TfrmMain::TfrmMain(std::unique_ptr<TConverter> aConverter, QWidget *aParent)
    : QWidget(aParent), fConverter(aConverter ? std::move(aConverter) : std::make_unique<TConverter>()),
      fConnectionDialog(runConnectionDialog)
{
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(tr("Quorvane qvrecode"));
  createWidgets();
  connectSignals();
  // Runs inside ConvertDB, on the GUI thread. An empty step leaves the last text standing. Since
  // processEvents can deliver any click here, the slots check fRunning for themselves.
  fConverter->SetProgress([this](const QString &aStep, int, int) {
    if (!aStep.isEmpty())
      lblStep->setText(aStep);
    // Cancel stays clickable while a database converts.
    QCoreApplication::processEvents();
  });
  resize(560, 420);
}

TfrmMain::~TfrmMain() = default;

void TfrmMain::createWidgets()
{
  // The comments below count the pages from 1, the stack from 0: the list is index 0 and the run
  // index 1.
  pcMain = new QStackedWidget(this);
  pcMain->setObjectName(QStringLiteral("pcMain"));

  // Page 1: the databases.
  auto *page1 = new QWidget;
  auto *p1 = new QVBoxLayout(page1);
  auto *title1 = new QLabel(tr("Database Configuration:"));
  QFont bold = title1->font();
  bold.setBold(true);
  title1->setFont(bold);
  p1->addWidget(title1);
  auto *group = new QGroupBox(tr("Database List"));
  auto *g = new QVBoxLayout(group);
  auto *checkText = new QLabel(tr("Check the items that you want to convert"));
  g->addWidget(checkText);
  clbDBs = new QListWidget;
  clbDBs->setObjectName(QStringLiteral("clbDBs"));
  clbDBs->setContextMenuPolicy(Qt::CustomContextMenu);
  checkText->setBuddy(clbDBs);
  g->addWidget(clbDBs, 1);
  // Why a registered database is not in the list (or the list is empty).
  lblNotListed = new QLabel;
  lblNotListed->setObjectName(QStringLiteral("lblNotListed"));
  lblNotListed->setWordWrap(true);
  // Plain text, so a database name that looks like markup is shown as it is.
  lblNotListed->setTextFormat(Qt::PlainText);
  g->addWidget(lblNotListed);
  auto *addRow = new QHBoxLayout;
  addRow->addWidget(new QLabel(tr("Also you may add the database connection information directly:")), 1);
  btnAddDB = new QPushButton(tr("&Add DB"));
  btnAddDB->setObjectName(QStringLiteral("btnAddDB"));
  addRow->addWidget(btnAddDB);
  g->addLayout(addRow);
  p1->addWidget(group, 1);
  pcMain->addWidget(page1);

  // Page 2: the run.
  auto *page2 = new QWidget;
  auto *p2 = new QVBoxLayout(page2);
  auto *title2 = new QLabel(tr("Progress:"));
  title2->setFont(bold);
  p2->addWidget(title2);
  auto *warning = new QLabel(tr("This process may take a long time.  If the Convert is canceled it will not be able "
                                "to resume where it left off."));
  warning->setWordWrap(true);
  p2->addWidget(warning);
  p2->addWidget(new QLabel(tr("To start the convert process click on Convert.")));
  pbConvertProg = new QProgressBar;
  pbConvertProg->setObjectName(QStringLiteral("pbConvertProg"));
  p2->addWidget(pbConvertProg);
  lblStep = new QLabel;
  lblStep->setObjectName(QStringLiteral("lblStep"));
  p2->addWidget(lblStep);
  lblConvertResult = new QLabel;
  lblConvertResult->setObjectName(QStringLiteral("lblConvertResult"));
  lblConvertResult->setFont(bold);
  p2->addWidget(lblConvertResult);
  mDetailConvertResult = new QPlainTextEdit;
  mDetailConvertResult->setObjectName(QStringLiteral("mDetailConvertResult"));
  mDetailConvertResult->setReadOnly(true);
  p2->addWidget(mDetailConvertResult, 1);
  // Takes up the free space while the detail box is hidden, so the labels stay at the top.
  p2->addStretch();
  pcMain->addWidget(page2);

  btnBack = new QPushButton(tr("&Back"));
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(tr("&Next"));
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"));
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  // The buttons sit outside the stack and serve both pages, which is why UpdateButtons changes
  // their text and state with the page.
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);

  auto *main = new QVBoxLayout(this);
  main->addWidget(pcMain, 1);
  main->addLayout(buttons);
  setTabOrder(clbDBs, btnAddDB);
  setTabOrder(btnAddDB, btnBack);
  setTabOrder(btnBack, btnNext);
  setTabOrder(btnNext, btnCancel);
}

void TfrmMain::connectSignals()
{
  connect(btnNext, &QPushButton::clicked, this, &TfrmMain::NextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmMain::BackClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::CancelClick);
  connect(btnAddDB, &QPushButton::clicked, this, &TfrmMain::AddDB);
  connect(clbDBs, &QWidget::customContextMenuRequested, this, [this](const QPoint &aPos) {
    QMenu menu(this);
    menu.addAction(tr("Check all"), this, [this] { SetAllChecked(true); });
    menu.addAction(tr("Uncheck all"), this, [this] { SetAllChecked(false); });
    menu.addSeparator();
    menu.addAction(tr("&Add DB"), this, &TfrmMain::AddDB);
    // For a scrolling view the position is relative to the viewport, not to the outer widget. exec
    // returns once the menu is closed, so the local menu lives long enough.
    menu.exec(clbDBs->viewport()->mapToGlobal(aPos));
  });
}

// The list is filled on the first show only; showing the window again keeps checks, added lines
// and position.
void TfrmMain::showEvent(QShowEvent *aEvent)
{
  QWidget::showEvent(aEvent);
  if (!fFilled) {
    fFilled = true;
    ShowPage(0);
    FillList();
    // Centred on the screen it opens on, never larger than that screen.
    if (const QScreen *s = screen()) {
      const QRect area = s->availableGeometry();
      // Leaves a tenth of the screen free: with 400 usable pixels of height, the initial 420
      // shrinks to 360.
      resize(size().boundedTo(area.size() * 9 / 10));
      // The frame includes the title bar and borders, and move() also places the frame, so the
      // window as a whole is centred.
      QRect frame = frameGeometry();
      frame.moveCenter(area.center());
      move(frame.topLeft());
    }
  }
}

// During a run ConvertChecked is still on the stack below this event and goes on using the window,
// so closing is refused until it has finished.
void TfrmMain::closeEvent(QCloseEvent *aEvent)
{
  if (fRunning)
    aEvent->ignore();
  else
    QWidget::closeEvent(aEvent);
}

// Lines start checked. The index is stored instead of the name, because two entries may share a
// name.
void TfrmMain::addLine(int aIndex)
{
  auto *item = new QListWidgetItem(fConverter->GetDBs(aIndex)->FDBUserName, clbDBs);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Checked);
  item->setData(kIndexRole, aIndex);
}

void TfrmMain::FillList()
{
  clbDBs->clear();
  for (int i = 0; i < fConverter->GetDBsCount(); ++i)
    addLine(i);
  if (clbDBs->count() > 0)
    clbDBs->setCurrentRow(0);
  QStringList note;
  if (clbDBs->count() == 0)
    note << tr("None of your registered databases needs converting.");
  if (!fConverter->NotListed().isEmpty())
    note << tr("Not listed:") << fConverter->NotListed();
  // The label is hidden when there is nothing to say, so it takes no room below the list.
  lblNotListed->setText(note.join(QLatin1Char('\n')));
  lblNotListed->setVisible(!note.isEmpty());
}

void TfrmMain::SetAllChecked(bool aChecked)
{
  for (int i = 0; i < clbDBs->count(); ++i)
    clbDBs->item(i)->setCheckState(aChecked ? Qt::Checked : Qt::Unchecked);
}

void TfrmMain::AddDB()
{
  // The menu's action is not disabled the way the button is, so the check is needed here as well.
  if (fRunning)
    return;
  TQVDBConnValues values;
  if (!fConnectionDialog || !fConnectionDialog(values))
    return;
  // The converter makes the entry and hands out a pointer to it, which is filled in place. The
  // name shown in the list is simply the database name.
  TDBInfo *db = fConverter->AddDB();
  db->FDBUserName = values.DBName;
  db->FDBName = values.DBName;
  db->FProviderType = TQVDBConnectString::GetProviderTypeFromString(values.Provider);
  db->FServer = values.Server;
  db->FUserName = values.UserName;
  db->FPassword = values.Password;
  // The new entry is the last one: with three entries its index is 2.
  addLine(fConverter->GetDBsCount() - 1);
}

void TfrmMain::ShowPage(int aPage)
{
  const int old = pcMain->currentIndex();
  pcMain->setCurrentIndex(aPage);
  // The old result is cleared only on entering the page from the other one, so showing it again
  // while already there keeps the result.
  if (aPage == 1 && old != 1) {
    pbConvertProg->setValue(0);
    lblConvertResult->hide();
    mDetailConvertResult->hide();
    lblStep->clear();
  }
  UpdateButtons();
}

// Must run after each change of page or of fRunning. Cancel is left alone because it stays usable
// during a run.
void TfrmMain::UpdateButtons()
{
  const int page = pcMain->currentIndex();
  btnNext->setText(page == 1 ? tr("Con&vert") : tr("&Next"));
  btnNext->setEnabled(!fRunning);
  btnBack->setEnabled(!fRunning && page > 0);
  btnAddDB->setEnabled(!fRunning);
}

// One button with two tasks: it turns the page on the first one and starts the run on the second.
void TfrmMain::NextClick()
{
  if (fRunning)
    return;
  if (pcMain->currentIndex() == 0)
    ShowPage(1);
  else
    ConvertChecked();
}

void TfrmMain::BackClick()
{
  if (!fRunning && pcMain->currentIndex() > 0)
    ShowPage(pcMain->currentIndex() - 1);
}

// During a run this only sets a flag, which ConvertChecked reads before the next line; the
// database being converted is not broken off here. Without a run the button closes the window.
void TfrmMain::CancelClick()
{
  if (fRunning)
    fCancelRequested = true;
  else
    close();
}

// Goes through the list from the top and carries on after a failure, collecting the error texts.
// fRunning is set before the first processEvents, so a second click on Convert cannot start a run
// inside this one.
void TfrmMain::ConvertChecked()
{
  if (fRunning)
    return;
  fRunning = true;
  fCancelRequested = false;
  UpdateButtons();
  // Counts list lines, not checked ones. Unchecked lines move the bar too, so with five lines and
  // two checked it still ends at five.
  pbConvertProg->setRange(0, clbDBs->count());
  pbConvertProg->setValue(0);
  lblConvertResult->hide();
  mDetailConvertResult->hide();
  mDetailConvertResult->clear();
  bool allOk = true;
  int tried = 0; // the checked lines reached
  for (int i = 0; i < clbDBs->count(); ++i) {
    // Delivers a waiting click on Cancel before the flag is tested.
    QCoreApplication::processEvents();
    if (fCancelRequested)
      break;
    QListWidgetItem *item = clbDBs->item(i);
    bool ok = true;
    if (item->checkState() == Qt::Checked) {
      TDBInfo *db = fConverter->GetDBs(item->data(kIndexRole).toInt());
      lblStep->setText(tr("Converting %1").arg(item->text()));
      ++tried;
      QString error;
      // The line's own entry: a hand-added database never stands for a
      // registered one of the same name.
      ok = fConverter->ConvertDB(db, error);
      // A converted line loses its check, so pressing Convert again tries only what failed or was
      // not reached.
      if (ok)
        item->setCheckState(Qt::Unchecked);
      else
        mDetailConvertResult->appendPlainText(item->text() + QStringLiteral(": ") + error + QStringLiteral("\n"));
    }
    // One failure marks the whole run as failed; later successes do not undo it.
    allOk = allOk && ok;
    pbConvertProg->setValue(i + 1);
  }
  // A canceled run still reports on the databases it reached: this label then says "Canceled."
  // while the result below may say "Success" or "Errors".
  lblStep->setText(fCancelRequested ? tr("Canceled.") : QString());
  // A run that reached no checked line converted nothing, and says so
  // rather than "Success"; it still ends with 0, as nothing failed.
  lblConvertResult->setText(!allOk     ? tr("Errors")
                            : tried == 0 ? (fCancelRequested ? tr("Nothing was converted: canceled before the first database.")
                                                             : tr("Nothing was converted: no database is checked."))
                                         : tr("Success"));
  QPalette pal = lblConvertResult->palette();
  // The normal colour is set again explicitly, since an earlier run may have left the label red.
  pal.setColor(QPalette::WindowText, allOk ? palette().color(QPalette::WindowText) : QColor(Qt::red));
  lblConvertResult->setPalette(pal);
  lblConvertResult->show();
  // Holds the outcome of the latest run, so a clean second run replaces the 1 of a failed first
  // one.
  fExitCode = allOk ? 0 : 1;
  mDetailConvertResult->setVisible(!mDetailConvertResult->document()->isEmpty());
  fCancelRequested = false;
  // Cleared before UpdateButtons, which reads it to enable the buttons again.
  fRunning = false;
  UpdateButtons();
}
