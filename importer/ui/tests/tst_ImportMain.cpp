// The import wizard's window offscreen: the source page's controls, a CSV
// file through every page into a SQLite database, and the run's buttons.

#include "ImportMain.h"

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVSyncDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace
{

class ImportMainWindow : public QVSyncDatabaseTest
{
};

} // namespace

TEST_P(ImportMainWindow, ACsvFileGoesThroughEveryPageIntoTheDatabase)
{
  QTemporaryDir dir;
  const QString csv = dir.filePath(QStringLiteral("people.csv"));
  {
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("First;Last;City\r\nAnn;Lee;Oslo\r\nBob;Stone;Bergen\r\n");
  }
  TfrmImportMain w(Module.get());
  w.show();
  // The type chosen clears a typed path; Next with no path stays.
  w.edPath->setText(QStringLiteral("/typed"));
  w.cbSourceType->setCurrentText(QStringLiteral("Text File"));
  EXPECT_TRUE(w.edPath->text().isEmpty());
  EXPECT_FALSE(w.edUserName->isVisible());
  w.btnNext->click();
  EXPECT_EQ(w.pcMain->currentIndex(), int(ipSource));
  w.edPath->setText(csv);
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipTextSettings));
  w.cbDelimiter->setCurrentText(QStringLiteral(";"));
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipDestination));
  // The database is connected already; the page's own connecting is for
  // the program. Past it by the flow, as the connected module stands.
  w.Flow().Next(true);
  w.btnNext->click(); // group page: no group
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipLinks));
  // No link: the page stays.
  w.btnNext->click();
  EXPECT_EQ(w.pcMain->currentIndex(), int(ipLinks));
  const auto link = [&](const QString &aField, int aColumn) {
    w.lbSourceFields->setCurrentRow(aColumn);
    const auto items = w.tlQVFieldList->findItems(aField, Qt::MatchExactly | Qt::MatchRecursive, 0);
    ASSERT_FALSE(items.isEmpty()) << aField.toStdString();
    w.tlQVFieldList->setCurrentItem(items.first());
    w.btnLink->click();
  };
  link(QStringLiteral("First Name"), 0);
  link(QStringLiteral("Last Name"), 1);
  EXPECT_EQ(w.tlQVFieldList->findItems(QStringLiteral("Last Name"), Qt::MatchExactly, 0).first()->text(1),
            QStringLiteral("Last"));
  if (qEnvironmentVariableIsSet("QV_SHOT"))
    w.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".links.png"));
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipPersonPrimaries));
  w.btnNext->click();
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipCollisions));
  // Unticking the display name unticks and disables the qualifier.
  w.cbGenQual->setChecked(true);
  w.cbDisplayName->setChecked(false);
  EXPECT_FALSE(w.cbGenQual->isEnabled() || w.cbGenQual->isChecked());
  w.cbDisplayName->setChecked(true);
  // Ignore duplicates: no question before the run.
  w.rgCollision->button(3)->setChecked(true);
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipProgress));
  EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Import"));
  w.btnBack->click();
  EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Next"));
  w.btnNext->click();
  w.btnNext->click();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME IN ('Ann Lee','Bob Stone')")), 2);
  EXPECT_EQ(w.pbImport->value(), 2);
  EXPECT_EQ(w.btnCancel->text(), QStringLiteral("Close"));
  EXPECT_TRUE(w.btnBack->isEnabled());
  EXPECT_FALSE(w.btnNext->isEnabled());
  if (qEnvironmentVariableIsSet("QV_SHOT"))
    w.grab().save(qEnvironmentVariable("QV_SHOT"));
}

QV_INSTANTIATE_ENGINE_TEST(ImportMainWindow);
