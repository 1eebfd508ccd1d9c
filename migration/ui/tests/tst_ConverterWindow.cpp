/*
 * Drives the converter wizard through its real buttons against an in-memory registry, so no
 * installed registration is read or changed. SetUp registers three databases, and a window built
 * afterwards lists them, because constructing it loads what is registered at that moment. The
 * tests then click Next once to reach the run page and a second time to convert, and read the
 * outcome from the labels, the check marks and ExitCode.
 */
#include "ConverterWindow.h"
#include "GetDBConnInfo.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

namespace {

class ConverterWindowTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The hive has to be in place before the reader below writes to it and before a test builds
    // its window.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    TQVRegRdr reader;
    // Registered, but no server answers there.
    reader.AddConnectedDb("Sales", "MySQL", "127.0.0.1:1", "nobody", "x", "sales");
    reader.AddConnectedDb("Support", "MySQL", "127.0.0.1:1", "nobody", "x", "support");
    reader.AddConnectedDb("Archive", "PostgreSQL", "nodsn", "nobody", "x", "archive");
  }
  void TearDown() override { QVRegistryHives::SetCurrentUser(nullptr); }

  // Returns the checked texts in list order, so the comparisons also pin the order of
  // registration.
  static QStringList checked(const TfrmMain &aWindow)
  {
    QStringList out;
    for (int i = 0; i < aWindow.clbDBs->count(); ++i)
      if (aWindow.clbDBs->item(i)->checkState() == Qt::Checked)
        out << aWindow.clbDBs->item(i)->text();
    return out;
  }
};

} // namespace

TEST_F(ConverterWindowTest, EveryRegisteredDatabaseIsListedCheckedAndTheWizardWalksItsPages)
{
  TfrmMain w;
  w.show();
  EXPECT_EQ(w.windowTitle(), "Quorvane qvrecode");
  EXPECT_EQ(checked(w), (QStringList{"Sales", "Support", "Archive"}));
  EXPECT_FALSE(w.btnBack->isEnabled());
  w.SetAllChecked(false);
  EXPECT_TRUE(checked(w).isEmpty());
  w.btnNext->click();
  EXPECT_EQ(w.pcMain->currentIndex(), 1);
  EXPECT_EQ(w.btnNext->text(), "Con&vert");
  EXPECT_TRUE(w.lblConvertResult->isHidden());
  // Nothing checked: nothing failed, and the window says nothing was
  // converted rather than "Success".
  w.btnNext->click();
  EXPECT_EQ(w.lblConvertResult->text(), "Nothing was converted: no database is checked.");
  EXPECT_EQ(w.ExitCode(), 0);
  EXPECT_TRUE(w.mDetailConvertResult->isHidden());
  // The bar is expected at 3 with three databases listed and none checked, so skipped lines count
  // as progress too.
  EXPECT_EQ(w.pbConvertProg->value(), 3);
  w.btnBack->click();
  EXPECT_EQ(w.btnNext->text(), "&Next");
}

TEST_F(ConverterWindowTest, TheWindowSaysWhichRegisteredDatabasesItLeavesOutAndWhy)
{
  {
    TQVRegRdr reader;
    reader.AddConnectedDb("Notes", "SQLite", "/tmp/notes.sqlite", "", "", "");
    TfrmMain w;
    w.show();
    EXPECT_EQ(checked(w), (QStringList{"Sales", "Support", "Archive"}));
    EXPECT_FALSE(w.lblNotListed->isHidden());
    EXPECT_EQ(w.lblNotListed->text().toStdString(),
              "Not listed:\nNotes: a SQLite database keeps its text in Unicode already; it needs no conversion.");
    // The window opens whole on the screen.
    EXPECT_TRUE(w.screen()->availableGeometry().contains(w.geometry()));
  }
  // Only SQLite databases: an empty list says so.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  // The fresh hive replaces the three databases from SetUp, leaving Notes as the one registration.
  TQVRegRdr().AddConnectedDb("Notes", "SQLite", "/tmp/notes.sqlite", "", "", "");
  TfrmMain w;
  w.show();
  EXPECT_EQ(w.clbDBs->count(), 0);
  EXPECT_TRUE(w.lblNotListed->text().startsWith("None of your registered databases needs converting.\nNot listed:"))
      << w.lblNotListed->text().toStdString();
  // With QV_SHOT set, the window is also saved as an image under that path plus a suffix.
  if (qEnvironmentVariableIsSet("QV_SHOT")) {
    QCoreApplication::processEvents();
    w.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".recode.png"));
  }
}

TEST_F(ConverterWindowTest, CancelStopsAfterTheCurrentDatabaseAndLeavesLaterLinesChecked)
{
  TfrmMain w;
  w.show();
  w.btnNext->click();
  // Cancel is clicked while the first database is being converted.
  w.Converter()->SetProgress([&w](const QString &, int, int) {
    // The guard matters because the same button closes the window when no run is going on.
    if (w.Running())
      w.btnCancel->click();
  });
  // The click returns when the run is over, so the checks below need no waiting.
  w.btnNext->click();
  EXPECT_FALSE(w.Running());
  EXPECT_TRUE(w.isVisible()); // Cancel during a run does not close
  // A line that failed or was not reached keeps its check mark and can be run again.
  EXPECT_EQ(checked(w), (QStringList{"Sales", "Support", "Archive"}));
  EXPECT_EQ(w.lblConvertResult->text(), "Errors");
  EXPECT_EQ(w.ExitCode(), 1);
  EXPECT_TRUE(w.mDetailConvertResult->toPlainText().startsWith("Sales: "));
  EXPECT_FALSE(w.mDetailConvertResult->toPlainText().contains("Support: "));
  EXPECT_FALSE(w.mDetailConvertResult->toPlainText().contains("Archive: "));
  // Idle again: Cancel closes the window.
  w.btnCancel->click();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(ConverterWindowTest, AHandAddedNamesakeConvertsItself)
{
  TfrmMain w;
  w.SetConnectionDialog([](TQVDBConnValues &aValues) {
    aValues.Provider = "SQLite";
    aValues.Server = "/tmp/none.qvdb";
    aValues.DBName = "Sales";
    return true;
  });
  w.show();
  w.SetAllChecked(false);
  w.btnAddDB->click();
  // Three registered databases plus the one added by hand; the new line is last, at index 3, and
  // arrives checked.
  ASSERT_EQ(w.clbDBs->count(), 4);
  EXPECT_EQ(checked(w), QStringList{"Sales"});
  EXPECT_EQ(w.Converter()->GetDBs(3)->FDBName, "Sales");
  w.btnNext->click();
  w.btnNext->click();
  // The registered "Sales" (unreachable) was not the one converted.
  EXPECT_EQ(w.lblConvertResult->text(), "Success");
  // A successful line loses its check mark, unlike the failed one in the cancel test.
  EXPECT_TRUE(checked(w).isEmpty());
}
