// The import wizard's window offscreen: the source page's controls, a CSV
// file through every page into a SQLite database, and the run's buttons.

#include "ImportMain.h"

#include "GW.h"
#include "ImportTestSupport.h"
#include "QVPostOffice.h"
#include "QVSecurityTestSupport.h"

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVRegistryHive.h"
#include "QVSyncDatabase.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QTest>
#include <QTimer>
#include <QLabel>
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
protected:
  // Answers the next file dialog with aPath once it is up.
  static void answerFileDialog(const QString &aPath)
  {
    auto *poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, aPath] {
      auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
      if (!dlg)
        return;
      poll->stop();
      poll->deleteLater();
      // Typed into the name field, as a user would (selecting a file leaves
      // a focused field alone).
      if (auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(aPath);
      QMetaObject::invokeMethod(dlg, "accept");
    });
    poll->start();
  }
  // The text file "people.csv" in the folder.
  static QString write(const QTemporaryDir &aDir, const QByteArray &aText)
  {
    const QString path = aDir.filePath(QStringLiteral("people.csv"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aText);
    return path;
  }
  static QString read(const QString &aPath)
  {
    QFile f(aPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  }
  static void secretGesture(QWidget *aBar)
  {
    QTest::mousePress(aBar, Qt::RightButton, Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier);
  }
};

} // namespace

TEST_P(ImportMainWindow, ACsvFileGoesThroughEveryPageIntoTheDatabase)
{
  QTemporaryDir dir;
  const QString csv = write(dir, "First||Last||Office City\r\nAnn||Lee||Oslo\r\nBob||Stone||Bergen\r\n");
  TfrmImportMain w(Module.get());
  w.show();
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorvane Import Wizard"));
  // A file first; nothing stored is changed or doubled by default.
  EXPECT_EQ(w.cbSourceType->currentText(), QStringLiteral("Text File"));
  EXPECT_EQ(w.rgCollision->checkedId(), int(QVImporter::TDupAction::caIgnore));
  // The type chosen clears a typed path; Next with no path stays.
  w.edPath->setText(QStringLiteral("/typed"));
  w.cbSourceType->setCurrentText(QStringLiteral("Excel"));
  EXPECT_TRUE(w.edPath->text().isEmpty());
  EXPECT_TRUE(w.edUserName->isVisible());
  w.edPath->setText(QStringLiteral("/typed"));
  w.cbSourceType->setCurrentText(QStringLiteral("Text File"));
  EXPECT_TRUE(w.edPath->text().isEmpty());
  EXPECT_FALSE(w.edUserName->isVisible());
  w.btnNext->click();
  EXPECT_EQ(w.pcMain->currentIndex(), int(ipSource));
  w.edPath->setText(csv);
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipTextSettings));
  EXPECT_EQ(w.rgDelimiter->checkedId(), int(TQVTextSettings::tdComma));
  // Typing a delimiter of two characters chooses "Other Delimiter".
  QTest::keyClicks(w.edOtherDelimiter, QStringLiteral("||"));
  EXPECT_EQ(w.rgDelimiter->checkedId(), int(TQVTextSettings::tdOther));
  if (qEnvironmentVariableIsSet("QV_SHOT"))
    w.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".text.png"));
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipDestination));
  // Reached from the text page too, the page offers the known databases.
  EXPECT_TRUE(w.rbFromList->isChecked());
  EXPECT_TRUE(w.lbDatabases->isVisible());
  // The database is connected already; the page's own connecting is for
  // the program. Past it by the flow, as the connected module stands.
  w.Flow().Next(true);
  w.btnNext->click(); // group page: no group
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipLinks));
  // The column named as a field linked itself.
  QTreeWidgetItem *officeCity =
      w.tlQVFieldList->findItems(QStringLiteral("Office"), Qt::MatchExactly | Qt::MatchRecursive, 0).first()->child(2);
  EXPECT_EQ(officeCity->text(1), QStringLiteral("Office City"));
  // No link: the page stays.
  w.tlQVFieldList->setCurrentItem(officeCity);
  w.btnUnlink->click();
  EXPECT_TRUE(officeCity->text(1).isEmpty());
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
  w.lbSourceFields->setCurrentRow(2);
  w.tlQVFieldList->setCurrentItem(officeCity);
  w.btnLink->click();
  EXPECT_EQ(w.tlQVFieldList->findItems(QStringLiteral("Last Name"), Qt::MatchExactly, 0).first()->text(1),
            QStringLiteral("Last"));
  if (qEnvironmentVariableIsSet("QV_SHOT"))
    w.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".links.png"));
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipPersonPrimaries));
  // The one linked address kind is offered as mailing address and e-mail.
  EXPECT_EQ(w.cbPrimary[0][0]->currentText(), QStringLiteral("Office"));
  EXPECT_EQ(w.cbPrimary[0][1]->currentText(), QStringLiteral("Office"));
  EXPECT_EQ(w.cbPrimary[0][2]->currentText(), QString());
  w.btnNext->click();
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipCollisions));
  // Unticking the display name unticks and disables the qualifier.
  w.cbGenQual->setChecked(true);
  w.cbDisplayName->setChecked(false);
  EXPECT_FALSE(w.cbGenQual->isEnabled() || w.cbGenQual->isChecked());
  w.cbDisplayName->setChecked(true);
  // Ignore duplicates (the default): no question before the run.
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipProgress));
  EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Import"));
  w.btnBack->click();
  EXPECT_EQ(w.btnNext->text(), QStringLiteral("&Next"));
  w.btnNext->click();
  TScriptedPrompter prompts;
  w.btnNext->click();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME IN ('Ann Lee','Bob Stone')")), 2);
  EXPECT_EQ(text(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS JOIN QV_NAME ON AD_NA_KEY = NA_KEY WHERE "
                                "NA_DISPLAYNAME = 'Bob Stone'"))
                .toStdString(),
            "Bergen");
  // The run ends with what it did, in a message and below the bar.
  ASSERT_EQ(prompts.Texts.size(), 1);
  EXPECT_TRUE(prompts.Texts.first().startsWith(QStringLiteral("2 rows read: 2 imported, 0 skipped, 0 failed.")))
      << prompts.Texts.first().toStdString();
  EXPECT_EQ(w.lblSummary->text(), prompts.Texts.first());
  EXPECT_EQ(w.pbImport->value(), 2);
  EXPECT_EQ(w.btnCancel->text(), QStringLiteral("Close"));
  EXPECT_TRUE(w.btnBack->isEnabled());
  EXPECT_FALSE(w.btnNext->isEnabled());
  if (qEnvironmentVariableIsSet("QV_SHOT"))
    w.grab().save(qEnvironmentVariable("QV_SHOT"));
}

TEST_P(ImportMainWindow, TheFirstLineTemplatesAndColumnNamesThroughTheWindowsOwnGestures)
{
  QTemporaryDir dir;
  const QString csv = write(dir, "Kim;Park;City\r\nAnn;Lee;Oslo\r\n");
  // The window's settings of this test alone: engines run side by side.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  struct TRestore
  {
    ~TRestore() { QVRegistryHives::SetCurrentUser(nullptr); }
  } restore;
  QPoint keptAt;
  {
    TfrmImportMain w(Module.get());
    w.show();
    QApplication::setActiveWindow(&w);
    w.cbSourceType->setCurrentText(QStringLiteral("Text File"));
    w.edPath->setText(csv);
    w.btnNext->click();
    ASSERT_EQ(w.pcMain->currentIndex(), int(ipTextSettings));
    w.rgDelimiter->button(TQVTextSettings::tdSemicolon)->setChecked(true);
    // The file has no header: its first line is a contact too.
    QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
    for (int i = 0; i < 50 && !w.cbFirstLine->isChecked(); ++i)
      QTest::qWait(20);
    EXPECT_TRUE(w.cbFirstLine->isChecked());
    w.btnNext->click();
    w.Flow().Next(true);
    w.btnNext->click();
    ASSERT_EQ(w.pcMain->currentIndex(), int(ipLinks));

    // Hidden until Shift+Alt+Ctrl and a right click on the bar.
    EXPECT_FALSE(w.btnSaveLinks->isVisible());
    w.pnlAddBar->setEnabled(true);
    secretGesture(w.pnlAddBar);
    EXPECT_TRUE(w.btnSaveLinks->isVisible() && w.btnLoadLinks->isVisible() && w.btnViewLinks->isVisible());
    EXPECT_FALSE(w.btnViewLinks->isEnabled());
    if (qEnvironmentVariableIsSet("QV_SHOT"))
      w.grab().save(qEnvironmentVariable("QV_SHOT") + QStringLiteral(".templates.png"));

    // The column names, one a line, from the bar below the source list.
    const QString names = dir.filePath(QStringLiteral("columns.txt"));
    answerFileDialog(names);
    secretGesture(w.pnlSourceBar);
    EXPECT_EQ(read(names), QStringLiteral("Kim\nPark\nCity\n"));

    for (auto [field, column] : {std::pair{QStringLiteral("First Name"), 0}, std::pair{QStringLiteral("Last Name"), 1}}) {
      w.lbSourceFields->setCurrentRow(column);
      w.tlQVFieldList->setCurrentItem(
          w.tlQVFieldList->findItems(field, Qt::MatchExactly | Qt::MatchRecursive, 0).first());
      w.btnLink->click();
    }
    const QString qit = dir.filePath(QStringLiteral("links.qit"));
    answerFileDialog(qit);
    w.btnSaveLinks->click();
    EXPECT_EQ(read(qit), QStringLiteral("First Name\r\nLast Name\r\n|##|\r\n1\r\n2\r\n"));
    // Loaded, the template stands for the tree.
    answerFileDialog(qit);
    w.btnLoadLinks->click();
    EXPECT_FALSE(w.tlQVFieldList->isEnabled());
    EXPECT_FALSE(w.btnLink->isEnabled());
    EXPECT_TRUE(w.btnViewLinks->isEnabled());

    w.btnNext->click();
    w.btnNext->click();
    w.btnNext->click();
    ASSERT_EQ(w.pcMain->currentIndex(), int(ipCollisions));
    w.rgCollision->button(3)->setChecked(true);
    w.btnNext->click();
    w.btnNext->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME IN ('Kim Park','Ann Lee')")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = 'City'")), 0);
    w.move(w.pos() + QPoint(31, 17));
    keptAt = w.pos();
    w.close();
  }
  // The next window opens where this one was.
  TfrmImportMain again(Module.get());
  again.show();
  EXPECT_EQ(again.pos(), keptAt);
}

TEST_P(ImportMainWindow, ActTablesAndTheMailboxsContactsAreSourcesOfTheWizard)
{
  QTemporaryDir dir;
  TfrmImportMain w(Module.get());
  w.show();
  // The mailbox's contacts come without a path or login of their own.
  w.cbSourceType->setCurrentText(QStringLiteral("Outlook \u00AE"));
  EXPECT_EQ(w.edPath->text(), QStringLiteral("Microsoft Outlook"));
  EXPECT_FALSE(w.edPath->isEnabled());

  const QString act = dir.filePath(QStringLiteral("contacts.dbf"));
  WriteDbf(act, {{"COMPANY", 'C', 30}, {"CONTACT", 'C', 30}}, {{"Lee Ltd", "Ann Lee"}});
  w.cbSourceType->setCurrentText(QStringLiteral("ACT! TM"));
  w.edPath->setText(act);
  w.btnNext->click();
  ASSERT_EQ(w.pcMain->currentIndex(), int(ipDestination));
  w.btnBack->click();

  // A post office with one contact in the user's mailbox, logged in with
  // the remembered login.
  TQVPostOfficeLocation location;
  location.Provider = ptSQLite;
  location.Server = dir.filePath(QStringLiteral("po.db"));
  QString error;
  std::unique_ptr<TQVPostOffice> po = TQVPostOffice::Open(location, error);
  ASSERT_TRUE(po) << error.toStdString();
  ASSERT_TRUE(po->AddMailbox(QStringLiteral("alice"), QStringLiteral("Alice Example"),
                             QStringLiteral("alice@example.test"), QStringLiteral("pw-alice"), error));
  QVSetPostOfficeAccess({location, QStringLiteral("alice"), QStringLiteral("pw-alice"), nullptr});
  struct TRestore
  {
    ~TRestore() { QVSetPostOfficeAccess({}); }
  } restore;
  w.cbSourceType->setCurrentText(QStringLiteral("Outlook \u00AE"));
  w.btnNext->click();
  EXPECT_EQ(w.pcMain->currentIndex(), int(ipDestination));
  w.btnBack->click();
  // A wrong remembered password and no one to ask: the page stays.
  QVSetPostOfficeAccess({location, QStringLiteral("alice"), QStringLiteral("wrong"), nullptr});
  TScriptedPrompter prompts;
  w.btnNext->click();
  EXPECT_EQ(w.pcMain->currentIndex(), int(ipSource));
  ASSERT_EQ(prompts.Texts.size(), 1);
  EXPECT_TRUE(prompts.Texts.first().startsWith(QStringLiteral("Unable to connect to Outlook: ")))
      << prompts.Texts.first().toStdString();
}

QV_INSTANTIATE_ENGINE_TEST(ImportMainWindow);
