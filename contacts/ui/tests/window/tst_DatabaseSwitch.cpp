// Opening another database while contact windows of the open one hold
// input: two SQLite databases with a contact of the same key.

#include "ContactDisplay.h"
#include "ContactDisplayTabs.h"
#include "ContactNameDisplay.h"
#include "CustomMsg.h"
#include "OpenWindowLists.h"
#include "QVDBAccess.h"
#include "QVDataModule.h"
#include "QVDemoDatabase.h"
#include "QVGridFixture.h"
#include "QVMain.h"
#include "QVMainWindowFixture.h"
#include "QVMainState.h"
#include "QVRegRdr.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

const int kKey = 901;

// File b starts as a copy of file a, so both hold key 901 and a save sent through the wrong
// connection would overwrite the other contact. The names tell them apart: Anna in a, Bruno in b.
// Each test types into a window of database a and then asks for a switch to b.
class DatabaseSwitch : public QVMainWindowFixture
{
protected:
  void SetUp() override
  {
    QVMainWindowFixture::SetUp();
    ASSERT_TRUE(MakeDemoDatabase(fileA()));
    ASSERT_TRUE(QFile::copy(fileA(), fileB()));
    exec(fileA(), {QVGridFixture::Name(kKey, "Anna", "Alder", "Alder, Anna", "Female", 1, 1)});
    exec(fileB(), {QVGridFixture::Name(kKey, "Bruno", "Birch", "Birch, Bruno", "Male", 1, 1),
                   QStringLiteral("UPDATE QV_UTIL SET UT_NAME = 'Branch'")});
    // The section call drops the first three space-separated words of the demo name and keeps the
    // rest: "A B C D E" would give "D E", and the result here "Branch D E".
    NameB = QStringLiteral("Branch ") + TQVDemoDatabase::DatabaseName().section(QLatin1Char(' '), 3, -1);
    // Stored under the same name that the tests later pass to ReopenDatabaseClick.
    TQVRegRdr().AddConnectedDb(NameB, QStringLiteral("SQLite"), fileB(), QString(), QString(), QString());
  }
  void TearDown() override
  {
    // A test that stops halfway can leave a window with unsaved input. An ordinary close would
    // check and save it, and could be refused; this one skips both.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *contact = qobject_cast<TfrmContactDisplay *>(w))
        contact->CloseWithoutSaving();
    // Closed contact windows are deleted later, through the event queue. Sending those events now
    // destroys them before the base class tears down its part.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVMainWindowFixture::TearDown();
  }
  int Answer(int aButtons) override
  {
    // A message that offers No counts as a question, and DropInput decides it; any other message
    // is just acknowledged.
    if (aButtons & mbNo)
      return int(DropInput ? mrYes : mrNo);
    return int(mrOk);
  }

  QString fileA() const { return fDir.filePath(QStringLiteral("a.sqlite")); }
  QString fileB() const { return fDir.filePath(QStringLiteral("b.sqlite")); }

  static void exec(const QString &aFile, const QStringList &aSQL)
  {
    TQVADOConnection con;
    con.SetProviderType(ptSQLite);
    con.SetServer(aFile);
    con.SetConnected(true);
    ASSERT_TRUE(con.Connected()) << con.ConnectErrors.toStdString();
    for (const QString &sql : aSQL) {
      auto action = con.ExecuteSQL(sql);
      ASSERT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString();
    }
  }
  // First name and display name of the contact in a database file.
  static QString stored(const QString &aFile)
  {
    TQVADOConnection con;
    con.SetProviderType(ptSQLite);
    con.SetServer(aFile);
    con.SetConnected(true);
    auto action = con.ExecuteSQL(
        QStringLiteral("SELECT NA_FNAME, NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY = %1").arg(kKey));
    if (!action->ExecSuccess || !action->DataSet()->First())
      return QStringLiteral("<none>");
    return action->DataSet()->Field(0).AsString() + QStringLiteral(" / ") + action->DataSet()->Field(1).AsString();
  }
  static void settle()
  {
    // processEvents does not deliver deferred deletes outside a running event loop, so they are
    // sent separately, after the events that may have queued them.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Opens the contact's window and types into it without leaving the
  // fields, so that only closing would save the input.
  static TfrmContactDisplay *typeInto(const QString &aFirstName, const QString &aDisplayName)
  {
    OpenContact(kKey, QString(), -1);
    settle();
    TfrmContactDisplay *window = TfrmContactDisplay::FindWindow(kKey);
    if (!window) {
      ADD_FAILURE() << "the contact window did not open";
      return nullptr;
    }
    window->Tabs()->frmContactNameDisplay->edtFirstName->setText(aFirstName);
    window->Tabs()->frmContactNameDisplay->edtDisplayName->setText(aDisplayName);
    return window;
  }
  QString currentServer()
  {
    return fDatamod.DBConnection() ? fDatamod.DBConnection()->Server() : QString();
  }

  TQVDatamod fDatamod;
  QString NameB;
  bool DropInput = false;
};

} // namespace

// The switch has to close the window while its own database is still the target: the typed names
// must arrive in file a, and the contact of the same key in file b must stay Bruno. The display
// name is filled in, so no message may appear.
TEST_F(DatabaseSwitch, InputThatCanBeSavedGoesToItsOwnDatabase)
{
  TfrmQVMain window(&fDatamod);
  window.show();
  ASSERT_TRUE(window.DatabaseOpen());
  ASSERT_NE(typeInto(QStringLiteral("Anita"), QStringLiteral("Alder, Anita")), nullptr);

  window.ReopenDatabaseClick(NameB);
  settle();
  EXPECT_EQ(QVRecords().CurrentDBName.toStdString(), NameB.toStdString());
  EXPECT_EQ(currentServer().toStdString(), fileB().toStdString());
  EXPECT_EQ(TfrmContactDisplay::FindWindow(kKey), nullptr);
  EXPECT_EQ(stored(fileA()).toStdString(), "Anita / Alder, Anita");
  EXPECT_EQ(stored(fileB()).toStdString(), "Bruno / Birch, Bruno");
  EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DatabaseSwitch, ARefusingWindowStopsTheSwitchOrIsClosedWithoutSaving)
{
  TfrmQVMain window(&fDatamod);
  window.show();
  ASSERT_TRUE(window.DatabaseOpen());
  const QString nameA = QVRecords().CurrentDBName;
  // The empty display name is what makes closeEvent refuse.
  TfrmContactDisplay *contact = typeInto(QStringLiteral("Anita"), QString());
  ASSERT_NE(contact, nullptr);
  // Kept now, because the question checked below has to quote this title.
  const QString title = contact->windowTitle();

  // No: the window keeps its input and the database stays.
  window.ReopenDatabaseClick(NameB);
  settle();
  EXPECT_EQ(QVRecords().CurrentDBName.toStdString(), nameA.toStdString());
  EXPECT_EQ(currentServer().toStdString(), fileA().toStdString());
  EXPECT_TRUE(window.DatabaseOpen());
  EXPECT_EQ(TfrmContactDisplay::FindWindow(kKey), contact);
  // Index 0 means the window is still the first entry of the shared list; a missing contact would
  // give a negative index.
  EXPECT_EQ(QVOpenWindowLists().ContactList->FindContact(kKey), 0);
  // The window's own refusal, then the question that names the window.
  EXPECT_EQ(Messages.size(), 2) << Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(Messages.value(0).contains(QStringLiteral("must be filled out")));
  EXPECT_TRUE(Messages.value(1).contains(QLatin1Char('"') + title + QLatin1Char('"')))
      << Messages.value(1).toStdString();
  EXPECT_TRUE(contact->Tabs()->frmContactNameDisplay->edtDisplayName->text().isEmpty());

  // Yes: the window goes without saving, and the other database opens.
  DropInput = true;
  window.ReopenDatabaseClick(NameB);
  settle();
  EXPECT_EQ(QVRecords().CurrentDBName.toStdString(), NameB.toStdString());
  EXPECT_EQ(currentServer().toStdString(), fileB().toStdString());

  // Whatever stayed open of the first database and is saved now must not
  // reach the contact of the same key here.
  if (TfrmContactDisplay *left = TfrmContactDisplay::FindWindow(kKey)) {
    left->Tabs()->frmContactNameDisplay->edtDisplayName->setText(QStringLiteral("Alder, Anita"));
    left->close();
    settle();
    }
  EXPECT_EQ(TfrmContactDisplay::FindWindow(kKey), nullptr);
  EXPECT_EQ(stored(fileB()).toStdString(), "Bruno / Birch, Bruno");
  // "Anita" was typed but dropped with the window, so file a still shows the seeded names.
  EXPECT_EQ(stored(fileA()).toStdString(), "Anna / Alder, Anna");
}
