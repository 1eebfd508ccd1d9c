/*
 * Compares the registered local databases with those the local SQL Server instance lists, and
 * tries to attach the ones that are absent again while a small window shows progress. Scan gathers
 * both lists, takes their difference and hands it to AttachDB one name at a time. The work runs on
 * the calling thread, so task processes pending events at each step to let the window repaint.
 */
#include "ScanDetachedDB.h"

#include "MSDEUtil.h"
#include "QVRegRdr.h"

#include <QApplication>
#include <QGridLayout>
#include <QHostInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

TfrmScanDetachedDB::TfrmScanDetachedDB(QWidget *aParent) : QWidget(aParent, Qt::Window | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("frmScanDetachedDB"));
  setWindowTitle(tr("Detached Database Scanner"));
  auto *grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("Current Task:"), this), 0, 0);
  lblCurrentTask = new QLabel(this);
  lblCurrentTask->setMinimumWidth(280);
  grid->addWidget(lblCurrentTask, 0, 1);
  grid->addWidget(new QLabel(tr("Task Progress:"), this), 1, 0);
  pbTask = new QProgressBar(this);
  grid->addWidget(pbTask, 1, 1);
  grid->addWidget(new QLabel(tr("Overall Progress:"), this), 2, 0);
  pbOverall = new QProgressBar(this);
  grid->addWidget(pbOverall, 2, 1);
  resize(420, 120);
  // The move needs the size set by resize: at 420 by 120, rect() has its centre at (209, 59), and
  // taking that from the screen's centre gives the window's top left corner.
  if (const QScreen *s = QApplication::primaryScreen())
    move(s->availableGeometry().center() - rect().center());
}

void TfrmScanDetachedDB::task(const QString &aText)
{
  lblCurrentTask->setText(aText);
  QCoreApplication::processEvents();
}

QStringList TfrmScanDetachedDB::LocalDatabaseNames()
{
  TQVRegRdr reg;
  const QString computer = QHostInfo::localHostName();
  QStringList out;
  for (const QString &entry : reg.DBList())
    if (TMSDEUtil::IsLocalServer(reg.GetDBServer(entry), computer))
      out << reg.GetDBName(entry);
  return out;
}

// aAttached must hold upper-case names, because only the registered name is converted: "Sales" is
// looked up as "SALES" but returned as "Sales".
QStringList TfrmScanDetachedDB::DetachedNames(const QStringList &aLocal, const QStringList &aAttached)
{
  QStringList out;
  for (const QString &name : aLocal)
    if (!aAttached.contains(name.toUpper()))
      out << name;
  return out;
}

QStringList TfrmScanDetachedDB::Scan()
{
  pbTask->setValue(0);
  pbOverall->setValue(0);
  task(tr("Finding local databases"));
  const QStringList local = LocalDatabaseNames();
  pbOverall->setValue(25);
  task(tr("Accessing databases from MSDE"));
  QStringList attached;
  QString error;
  QStringList detached;
  // Without a local instance there is nothing to re-attach.
  if (TMSDEUtil::GetDBCollectionList(&attached, error)) {
    pbOverall->setValue(50);
    task(tr("Generating detached database list"));
    detached = DetachedNames(local, attached);
    pbOverall->setValue(75);
    for (int i = 0; i < detached.size(); ++i) {
      task(tr("Reattaching database: ") + detached[i]);
      TMSDEUtil::AttachDB(detached[i]);
      // Integer division still ends at 100: three databases give 33, 66 and 100. An empty list
      // skips the loop, so the divisor is not zero.
      pbTask->setValue((i + 1) * 100 / int(detached.size()));
    }
  }
  pbTask->setValue(100);
  pbOverall->setValue(100);
  return detached;
}

void ShowScanDetachedDBWindow()
{
  TfrmScanDetachedDB window;
  window.show();
  window.Scan();
  window.close();
}
