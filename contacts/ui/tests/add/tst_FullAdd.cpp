/*
 * Drives the full contact form against a test database and checks the outcome by the rows in
 * QV_NAME, the prompts raised and whether the window still shows. A test usually scripts its
 * replies in Prompts.Answers, fills the form through the helpers and then clicks a button. Replies
 * have to be in place before the click, because the questions come up while it is being handled.
 * The fixture seeds a person and a company for the duplicate checks to find, and Opened collects
 * the keys of contacts the form asks to have opened.
 */
#include "QVRecordingHelpViewer.h"
#include "CU.h"
#include "ContactDisplayTabs.h"
#include "ContactNameDisplay.h"
#include "FullAdd.h"
#include "QVContact.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegistryHive.h"
#include "Records.h"
#include "QVTestDatabaseHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

class FullAddWindow : public QVDatamodEngineTest
{
protected:
  // The contact utilities' windows, scripted per test.
  TQVTestDatabaseHost DatabaseHost;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so without this
    // check the lines below would run without a database.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVRecords().MailUserName = QStringLiteral("ann.user");
    DatabaseHost.ListPicker = [](const QString &, const QString &, const QStringList &, bool) { return 0; };
    // Records the key instead of opening a contact window, so a test can tell which existing
    // contact was taken.
    DatabaseHost.ContactOpener = [this](int aKey, const QString &, int) { Opened << aKey; };
    QVTestExec(NewCon(), {QVGridFixture::Name(980, "Ann", "Lee", "Ann Lee", "Female", 1, 1),
                          QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_EMAIL, AD_RO, "
                                         "AD_CONTROL) VALUES (980, 980, 'Home', 'ann@example.com', 0, 'a980')"),
                          QVGridFixture::Name(981, "", "", "Lee Industries", "", 2, 1)});
  }
  void TearDown() override
  {
    // The window was built on *Module, so it goes before the base class takes the database down.
    fWindow.reset();
    QVRecords().MailUserName.clear();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  TfrmFullAdd *window(TQVContactType aType)
  {
    // Assigning the new window destroys the previous one, so a pointer from an earlier call must
    // not be used after this.
    fWindow = std::make_unique<TfrmFullAdd>(*Module, Words);
    fWindow->Prepare(aType);
    fWindow->show();
    QApplication::processEvents();
    return fWindow.get();
  }
  void typeName(TfrmFullAdd *w, const QString &aDisplayName)
  {
    QLineEdit *display = w->frmContDispTabs->frmContactNameDisplay->edtDisplayName;
    display->setText(aDisplayName);
    // setText does not emit editingFinished, so it is emitted by hand to let the form react as it
    // does when a user leaves the field.
    Q_EMIT display->editingFinished();
  }
  void addEmail(TfrmFullAdd *w, const QString &aDesc, const QString &aEmail)
  {
    // The address goes straight into the contact's record, not through the address tab. The cast
    // gives null for a contact without addresses, and the assertion then ends only this helper,
    // not the calling test.
    auto *c = dynamic_cast<TQVContactWithAddresses *>(w->frmContDispTabs->Record().Contact());
    ASSERT_NE(c, nullptr);
    TQVAddress *a = c->Addresses()->New();
    a->SetDescription(aDesc);
    a->SetEmail(aEmail);
  }
  int count(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    // -1 stands for a failed statement or an empty result, which keeps both apart from a real
    // count of 0. The first field may be any integer, so tests also read single values with it.
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  }
  int named(const char *aName)
  {
    return count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_DISPLAYNAME = '%1'").arg(QLatin1String(aName)));
  }

  // The database's words the window shows; the program-wide ones stay untouched.
  TQVRecords Words;
  // Declared after Words so that it is destroyed first, as the window was handed Words when it was
  // built.
  std::unique_ptr<TfrmFullAdd> fWindow;
  QList<int> Opened;
};

TEST_P(FullAddWindow, APersonIsWrittenOnceOnSaveAsANewContact)
{
  TfrmFullAdd *w = window(ctPerson);
  // Only the tabs a contact that does not exist yet can use.
  QTabWidget *pc = w->frmContDispTabs->pcContact;
  // Hidden tabs are passed over: the list limits what may show but does not demand that every name
  // in it does.
  for (int i = 0; i < pc->count(); ++i)
    if (pc->isTabVisible(i))
      EXPECT_TRUE((QStringList{"Name", "Phone & Address", "Properties", "Groups", "Comments"})
                      .contains(w->frmContDispTabs->TabName(pc->widget(i))));
  typeName(w, QStringLiteral("Bea Moss"));
  // Typing alone writes nothing; the row may appear only with the save.
  EXPECT_EQ(named("Bea Moss"), 0);
  w->grab().save(QStringLiteral("/tmp/qv_full_add.png"));
  w->btnSave->click();
  EXPECT_FALSE(w->isVisible());
  ASSERT_GE(w->SavedKey(), 0);
  EXPECT_EQ(w->result(), QDialog::Accepted);
  const QString k = QString::number(w->SavedKey());
  EXPECT_EQ(named("Bea Moss"), 1);
  // One row at revision number 1 is the evidence that the contact was written once. The creator
  // checked next is the MailUserName from SetUp.
  EXPECT_EQ(count(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = ") + k), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CREATOR = 'ann.user' AND NA_KEY = ") + k), 1);
}

TEST_P(FullAddWindow, HelpOpensTheAddWindowsOwnPage)
{
  QVRecordingHelpViewer viewer;
  THTMLhelpRouter router(&viewer);
  TfrmFullAdd *w = window(ctPerson);
  QPushButton *help = nullptr;
  // The caption is compared without its mnemonic mark. text() returns a copy, so removing the
  // ampersand leaves the button as it is.
  for (QPushButton *b : w->findChildren<QPushButton *>())
    if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Help"))
      help = b;
  ASSERT_NE(help, nullptr);
  help->click();
  EXPECT_EQ(viewer.Pages, QStringList{QStringLiteral("Quick_Add.htm")});
}

TEST_P(FullAddWindow, CancelOnAnEmptyFormClosesWithoutAQuestionAndAFilledOneAsks)
{
  TfrmFullAdd *w = window(ctPerson);
  w->btnCancel->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(Prompts.Texts.isEmpty());
  EXPECT_LT(w->SavedKey(), 0);

  // A fresh window, since the first one is closed; the single text expected below also shows that
  // the empty form added none.
  w = window(ctPerson);
  typeName(w, QStringLiteral("Bea Moss"));
  Prompts.Answers = {mrNo};
  w->btnCancel->click();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Prompts.Texts, QStringList{QStringLiteral("Are you sure you want to cancel Full Add?")});
  Prompts.Answers = {mrYes};
  w->btnCancel->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(named("Bea Moss"), 0);
}

TEST_P(FullAddWindow, AnExistingContactChosenForAnyEmailStopsTheSave)
{
  // Yes to the first offer and No to the second: the existing contact
  // opens and nothing is written, whatever the later answers are.
  TfrmFullAdd *w = window(ctPerson);
  typeName(w, QStringLiteral("Ann Lee 2"));
  addEmail(w, QStringLiteral("Home"), QStringLiteral("ann@example.com"));
  addEmail(w, QStringLiteral("Work"), QStringLiteral("ann@example.com"));
  Prompts.Answers = {mrYes, mrNo};
  w->btnSave->click();
  EXPECT_FALSE(w->isVisible());
  // Both addresses belong to 980, yet it is opened once: the first Yes settles the matter.
  EXPECT_EQ(Opened, QList<int>{980});
  // Taking an existing contact leaves SavedKey negative, although ShowFullAdd reports true for the
  // same choice.
  EXPECT_LT(w->SavedKey(), 0);
  EXPECT_EQ(named("Ann Lee 2"), 0);

  // Cancel keeps the window and its input.
  w = window(ctPerson);
  typeName(w, QStringLiteral("Ann Lee 3"));
  addEmail(w, QStringLiteral("Home"), QStringLiteral("ann@example.com"));
  Prompts.Answers = {mrCancel};
  w->btnSave->click();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(named("Ann Lee 3"), 0);
  // No to every offer saves.
  Prompts.Answers = {mrNo};
  // The same window is saved again without retyping, so the row found below also proves that
  // Cancel kept the input.
  w->btnSave->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(named("Ann Lee 3"), 1);
}

TEST_P(FullAddWindow, ShowFullAddIsTrueWhenAContactWasSavedOrAnExistingOneTaken)
{
  struct Case
  {
    const char *Name;
    QList<int> Answers; // to the e-mail duplicate offer
    bool Save;
    bool Result;
    int Written;
  } cases[] = {
      {"Ann Lee 4", {mrYes}, true, true, 0}, // the existing contact was picked
      {"Ann Lee 5", {mrNo}, true, true, 1},
      {"Ann Lee 6", {}, false, false, 0}, // cancelled, confirmed below
  };
  for (const Case &c : cases) {
    Opened.clear();
    Prompts.Answers = c.Answers;
    if (!c.Save)
      Prompts.Answers << mrYes; // "Are you sure you want to cancel Full Add?"
    // ShowFullAdd blocks until its window closes, so the steps are queued beforehand and run
    // inside its event loop. Capturing c by reference works because the loop variable outlives the
    // call.
    QTimer::singleShot(0, [this, &c] {
      auto *w = qobject_cast<TfrmFullAdd *>(QApplication::activeModalWidget());
      if (!w) {
        ADD_FAILURE() << "no full add window";
        return;
      }
      typeName(w, QLatin1String(c.Name));
      addEmail(w, QStringLiteral("Home"), QStringLiteral("ann@example.com"));
      if (c.Save)
        w->btnSave->click();
      else
        w->btnCancel->click();
      if (w->isVisible()) {
        ADD_FAILURE() << c.Name << " stayed open";
        // Ends the modal loop after a failure; otherwise ShowFullAdd would not return and the test
        // would hang.
        w->reject();
      }
    });
    EXPECT_EQ(ShowFullAdd(ctPerson), c.Result) << c.Name;
    EXPECT_EQ(named(c.Name), c.Written) << c.Name;
    // value(0) gives 0 for the empty answer list, so "Ann Lee 6" expects nothing opened. It reads
    // c.Answers, not Prompts.Answers, where the Yes to the cancel question was added.
    EXPECT_EQ(Opened, c.Answers.value(0) == mrYes ? QList<int>{980} : QList<int>{}) << c.Name;
  }
}

TEST_P(FullAddWindow, ACompanyNamedLikeAnExistingOneIsQuestioned)
{
  TfrmFullAdd *w = window(ctCompany);
  // Differs from the seeded "Lee Industries" only in case, so the match has to ignore case, while
  // the question quotes the name as typed.
  typeName(w, QStringLiteral("LEE INDUSTRIES"));
  Prompts.Answers = {mrNo};
  w->btnSave->click();
  EXPECT_TRUE(w->isVisible());
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.first(), QStringLiteral("There is already a(n) Organization named \"LEE INDUSTRIES\".  Do you "
                                                  "want to create this Organization anyway?"));
  // Counted after the refused save, so the difference of one belongs to the confirmed save alone.
  const int companies = count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CONTYPE = 2"));
  Prompts.Answers = {mrYes};
  w->btnSave->click();
  EXPECT_FALSE(w->isVisible());
  EXPECT_GE(w->SavedKey(), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_CONTYPE = 2")), companies + 1);

  // A person of that name is not asked.
  Prompts.Texts.clear();
  w = window(ctPerson);
  typeName(w, QStringLiteral("Lee Industries"));
  w->btnSave->click();
  EXPECT_TRUE(Prompts.Texts.isEmpty()) << Prompts.Texts.join(QLatin1Char('\n')).toStdString();
  EXPECT_GE(w->SavedKey(), 0);
}

TEST_P(FullAddWindow, AFailedSaveIsReportedAndTheWindowStaysWithItsInput)
{
  TfrmFullAdd *w = window(ctPerson);
  QLineEdit *display = w->frmContDispTabs->frmContactNameDisplay->edtDisplayName;
  // QLineEdit cuts text set beyond its maximum length, so the limit is raised to let all 300
  // characters through to the save, which is expected to fail on them.
  display->setMaxLength(1000);
  typeName(w, QString(300, QLatin1Char('x')));
  w->btnSave->click();
  EXPECT_TRUE(w->isVisible());
  EXPECT_LT(w->SavedKey(), 0);
  ASSERT_FALSE(Prompts.Texts.isEmpty());
  EXPECT_TRUE(Prompts.Texts.last().startsWith(QStringLiteral("The contact could not be saved.")));
  EXPECT_EQ(display->text().size(), 300);
}

QV_INSTANTIATE_ENGINE_TEST(FullAddWindow);

} // namespace
