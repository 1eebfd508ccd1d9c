/*
 * Drives the report prompts, explorer, preview and designer through their own widgets and click
 * handlers, and checks what reaches the user, the database and the PDF. Modal prompts are answered
 * by a zero timer that is queued before the call that opens them. The database tests share a
 * fixture that records messages, and an explorer whose questions, errors and previews are
 * captured, so no window waits for a person. Templates are stored through Host(), run, and then
 * handed to a preview or written as a PDF that is read back as text.
 */
#include "QVLDAPCon.h"
#include "QVPrompts.h"
#include "ReportDesigner.h"
#include "ReportExplorer.h"
#include "ReportPreview.h"
#include "ReportPrompts.h"
#include "ReportTestFixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Saves a picture for a person to look at. The result of save() is not checked, so a folder that
// cannot be written does not fail a test.
void shot(QWidget &aWidget, const char *aName)
{
  aWidget.show();
  QCoreApplication::processEvents();
  aWidget.grab().save(QStringLiteral("/tmp/qv-%1.png").arg(QString::fromLatin1(aName)));
}

// Answers the next modal dialog: sets it up with aAnswer and presses OK or
// Cancel.
void answerNextDialog(std::function<void(QDialog *)> aAnswer, bool aOk)
{
  // A modal prompt does not return before it is answered, so the answer has to be queued first;
  // the timer then fires in the prompt's own event loop.
  QTimer::singleShot(0, [aAnswer, aOk] {
    auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this lambda, not the test body; it keeps the lines below from
    // using a null dialog.
    ASSERT_NE(dialog, nullptr);
    if (aAnswer)
      aAnswer(dialog);
    // The buttons are looked up by object name, so a prompt has to name its buttons btnOK and
    // btnCancel as well as having members called that.
    dialog->findChild<QPushButton *>(aOk ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))->click();
  });
}

// The value passed in is both default and result. Cancel returns false and leaves it alone, so
// 12345 survives although 99 was typed; OK returns true and writes 99 back.
TEST(ReportPrompts, CancelGivesTheDefaultAndOkTheInput)
{
  TQVReportPromptsDlg prompts;
  QString value = QStringLiteral("12345");
  answerNextDialog([](QDialog *d) { d->findChild<QLineEdit *>(QStringLiteral("medData"))->setText(QStringLiteral("99")); },
                   false);
  EXPECT_FALSE(prompts.GetMaskEditData(QStringLiteral("Zip"), QStringLiteral("Enter the zip"), QString(), value));
  EXPECT_EQ(value, QStringLiteral("12345"));
  answerNextDialog([](QDialog *d) { d->findChild<QLineEdit *>(QStringLiteral("medData"))->setText(QStringLiteral("99")); },
                   true);
  EXPECT_TRUE(prompts.GetMaskEditData(QStringLiteral("Zip"), QStringLiteral("Enter the zip"), QString(), value));
  EXPECT_EQ(value, QStringLiteral("99"));

  QDate date(2026, 1, 31);
  answerNextDialog([](QDialog *d) { d->findChild<QDateEdit *>(QStringLiteral("dedDate"))->setDate(QDate(2025, 7, 4)); },
                   true);
  EXPECT_TRUE(prompts.GetDate(QStringLiteral("From"), QStringLiteral("Since when?"), date));
  EXPECT_EQ(date, QDate(2025, 7, 4));
}

TEST(ReportPrompts, AListStyleDropDownOffersOnlyItsItems)
{
  struct Case
  {
    bool ListStyle;
    const char *Default;
    int Index;
    const char *Text;
  };
  // South is item 1 and gets selected. West is no item: the list-style box then has index -1 and
  // no text, while the free box also has index -1 but keeps West as its text.
  const Case cases[] = {{true, "South", 1, "South"}, {true, "West", -1, ""}, {false, "West", -1, "West"}};
  const QStringList items{QStringLiteral("North"), QStringLiteral("South")};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Default);
    TfrmGetDropDownDlg dlg(QStringLiteral("Region"), QStringLiteral("Pick one"), items, c.ListStyle,
                           QString::fromUtf8(c.Default));
    EXPECT_EQ(dlg.pedData->isEditable(), !c.ListStyle);
    EXPECT_EQ(dlg.pedData->currentIndex(), c.Index);
    EXPECT_EQ(dlg.pedData->currentText(), QString::fromUtf8(c.Text));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Region"));
    EXPECT_TRUE(dlg.btnOK->isDefault());
    // Only the list-style case with West gets here, so the picture shows the box with nothing
    // chosen.
    if (c.ListStyle && c.Index < 0)
      shot(dlg, "report-dropdown");
  }
  TfrmGetDateDlg date(QStringLiteral("From"), QStringLiteral("Since when?"), QDate(2026, 1, 31));
  shot(date, "report-getdate");
}

// Messages land here instead of on the screen.
class TRecordingPrompter : public TQVPrompter
{
public:
  QStringList Messages;
  // Answers at once with mrOk, whatever buttons were offered, so code that shows a message goes on
  // without a window.
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Messages << aText;
    return mrOk;
  }
  bool InputQuery(const QString &, const QString &, QString &) override { return false; }
};

// The explorer with its questions answered and its preview kept.
class TTestExplorer : public TfrmReportExplorer
{
public:
  using TfrmReportExplorer::TfrmReportExplorer;
  // Answers for AskText(), used from the front, one per question. A test has to append the name
  // before the click that asks for it.
  QStringList Texts;
  QStringList Errors;
  // The last run meant for the preview. A test may move it into a real preview window, which
  // leaves this null again.
  std::unique_ptr<TfrmQVReports::TRun> Shown;
  // Key of the item last sent to the designer, or -1 before that. The tests use it as the key of
  // the report they have just made.
  int Designed = -1;

protected:
  bool AskText(const QString &, const QString &, QString &aValue) override
  {
    // A question without a prepared answer counts as cancelled, so it cannot hold up the test.
    if (Texts.isEmpty())
      return false;
    aValue = Texts.takeFirst();
    return true;
  }
  // Every confirmation gets a yes, so whatever is kept after a delete was not kept because the
  // user declined.
  bool Confirm(const QString &) override { return true; }
  void ShowError(const QString &aText) override { Errors << aText; }
  void ShowPreview(std::unique_ptr<TfrmQVReports::TRun> aRun) override { Shown = std::move(aRun); }
  void ShowDesigner(int aItemKey, const TQVReportTemplate &) override { Designed = aItemKey; }
};

class ReportWindows : public ReportOnEngine
{
protected:
  void SetUp() override
  {
    ReportOnEngine::SetUp();
    // A failure or skip in the base SetUp() returns only from that function, so the connection has
    // to be tested here before going on.
    if (!fCon)
      return;
    QVSetPrompter(&fPrompter);
  }
  void TearDown() override
  {
    // The prompter is a member of this fixture and is installed by its address, so it has to be
    // taken out before the fixture is destroyed.
    QVSetPrompter(nullptr);
    ReportOnEngine::TearDown();
  }
  TRecordingPrompter fPrompter;
};

const char *const kListSQL = "SELECT CO_KEY, CO_DISPLAYNAME, CO_FNAME, SUBSTR(CO_DISPLAYNAME, 1, 1) AS "
                             "NAME_INITIAL FROM QV_CONTACT ORDER BY CO_DISPLAYNAME";

TEST_P(ReportWindows, TheExplorerMakesFoldersAndReportsAndOpensThemInPreview)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 60));
  QString error;
  ASSERT_TRUE(Host().SetKeyList(QStringLiteral("3,9"), klContacts, error));
  TTestExplorer explorer(&Host());
  explorer.Texts << QStringLiteral("Contacts");
  explorer.NewFolderClick();
  ASSERT_TRUE(explorer.SelectFolder(QStringLiteral("Contacts"))) << explorer.Errors.join('\n').toStdString();
  explorer.Texts << QStringLiteral("Chosen contacts");
  explorer.NewReportClick();
  ASSERT_GT(explorer.Designed, 0) << explorer.Errors.join('\n').toStdString();
  // The test's explorer only records that the designer was asked for, so the template is stored
  // here under the key it was given.
  ASSERT_TRUE(Host().SaveTemplate(explorer.Designed, QVTestContactList(QString::fromUtf8(kListSQL)), error));
  ASSERT_TRUE(explorer.SelectItem(QStringLiteral("Chosen contacts")));
  // The explorer has not been shown yet, so isVisible() would be false in either case;
  // isVisibleTo() tells whether the label would appear with it.
  EXPECT_TRUE(explorer.lblLimit->isVisibleTo(&explorer));
  shot(explorer, "report-explorer");
  explorer.OpenClick();
  ASSERT_TRUE(explorer.Shown) << explorer.Errors.join('\n').toStdString();

  // Moving the run out empties explorer.Shown, which the check after the next OpenClick() relies
  // on.
  TfrmReportPreview preview(std::move(explorer.Shown));
  EXPECT_EQ(preview.lblPage->text(), QStringLiteral("Page 1 of 1"));
  EXPECT_FALSE(preview.btnNext->isEnabled());
  shot(preview, "report-preview");

  // An old template is named, nothing is shown.
  QVTestExec(Con(), {QStringLiteral("UPDATE ") + ReportTableNames().Item +
                     QStringLiteral(" SET IT_TEMPLATE = 'object ppReport: TppReport'")});
  // The item is still selected from before; the click has to notice the template changed by SQL
  // without a new selection.
  explorer.OpenClick();
  EXPECT_FALSE(explorer.Shown);
  ASSERT_FALSE(explorer.Errors.isEmpty());
  EXPECT_EQ(explorer.Errors.last(), TQVReportTemplate::OldPlatformText());

  // A folder with a report is not deleted.
  explorer.tvFolders->setFocus();
  explorer.SelectFolder(QStringLiteral("Contacts"));
  // With the focus on the tree and no current item in the list, the delete is aimed at the folder
  // and not at its report.
  explorer.lvItems->setCurrentItem(nullptr);
  explorer.DeleteClick();
  EXPECT_TRUE(explorer.SelectFolder(QStringLiteral("Contacts")));
}

// Stops a long statement by the button and then by Esc, and finally runs the same report with a
// normal statement, which shows that the explorer and its connection still work after a stop.
TEST_P(ReportWindows, CancelOrEscInTheProgressWindowStopsTheStatementAndSaysSo)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 3));
  QString error;
  TTestExplorer explorer(&Host());
  explorer.Texts << QStringLiteral("Slow");
  explorer.NewFolderClick();
  ASSERT_TRUE(explorer.SelectFolder(QStringLiteral("Slow")));
  explorer.Texts << QStringLiteral("Endless");
  explorer.NewReportClick();
  ASSERT_GT(explorer.Designed, 0) << explorer.Errors.join('\n').toStdString();
  explorer.show();
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "Esc" : "Cancel");
    // Where the provider has several slow statements, the button stops the first of them and Esc
    // the last.
    const QStringList slow = QVTestSlowStatements(Provider());
    ASSERT_TRUE(Host().SaveTemplate(explorer.Designed, QVTestContactList(esc ? slow.last() : slow.first()), error));
    ASSERT_TRUE(explorer.SelectItem(QStringLiteral("Endless")));
    // Once the window shows how far the statement has come, the user
    // stops it; the window answers all the while.
    QString label;
    QTimer poll;
    poll.setInterval(50);
    // OpenClick() does not return while the statement runs, so the user's action comes from this
    // timer, which fires only if the explorer keeps handling events. The lambda refers to locals
    // of this round; poll is declared after label and so is destroyed before it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *dialog = explorer.findChild<QProgressDialog *>(QStringLiteral("dlgReportProgress"));
      if (!dialog || !dialog->isVisible() || !label.isEmpty())
        return;
      // Kept for the check after OpenClick(), and also the mark that the stop has been given, so
      // later ticks do nothing.
      label = dialog->labelText();
      shot(*dialog, esc ? "report-progress-esc" : "report-progress");
      if (esc) {
        // sendEvent() delivers the key before it returns, so the event may live on the stack and
        // the dialog does not need the keyboard focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &press);
      } else {
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), QStringLiteral("&Cancel"));
        cancel->click();
      }
    });
    poll.start();
    QElapsedTimer clock;
    clock.start();
    // Cleared in each round, so the error checked below cannot be left over from the round before.
    explorer.Errors.clear();
    explorer.OpenClick();
    poll.stop();
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(label.contains(QStringLiteral("The statement has run"))) << label.toStdString();
    EXPECT_FALSE(explorer.Shown);
    ASSERT_FALSE(explorer.Errors.isEmpty());
    EXPECT_EQ(explorer.Errors.last(), TfrmQVReports::CancelledText());
  }
  // The same report with a statement that ends shows its pages.
  ASSERT_TRUE(Host().SaveTemplate(explorer.Designed, QVTestContactList(QString::fromUtf8(kListSQL)), error));
  ASSERT_TRUE(explorer.SelectItem(QStringLiteral("Endless")));
  explorer.OpenClick();
  EXPECT_TRUE(explorer.Shown) << explorer.Errors.join('\n').toStdString();
}

TEST_P(ReportWindows, TheDesignerMakesAQueryAndBandsThatRun)
{
  ASSERT_TRUE(QVTestFillContacts(Con(), 30));
  // The designer offers what these dictionary rows describe, so they have to exist before it is
  // made: one table and two fields give the counts of 1 and 2 below.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO ") + ReportTableNames().Table +
                         QStringLiteral(" (TA_TABLENAME, TA_TABLEALIAS) VALUES ('QV_CONTACT', 'Contacts')"),
                     QStringLiteral("INSERT INTO ") + ReportTableNames().Field +
                         QStringLiteral(" (FE_TABLENAME, FE_FIELDNAME, FE_FIELDALIAS, FE_DATATYPE, FE_SELECTABLE, "
                                        "FE_SEARCHABLE, FE_SORTABLE, FE_AUTOSEARCH, FE_MANDATORY) VALUES "
                                        "('QV_CONTACT', 'CO_DISPLAYNAME', 'Contact Display Name', 'dtString', 'T', "
                                        "'T', 'T', 'F', 'F')"),
                     QStringLiteral("INSERT INTO ") + ReportTableNames().Field +
                         QStringLiteral(" (FE_TABLENAME, FE_FIELDNAME, FE_FIELDALIAS, FE_DATATYPE, FE_SELECTABLE, "
                                        "FE_SEARCHABLE, FE_SORTABLE, FE_AUTOSEARCH, FE_MANDATORY) VALUES "
                                        "('QV_CONTACT', 'CO_KEY', 'Contact ID', 'dtInteger', 'T', 'T', 'T', 'F', "
                                        "'F')"),
                     QStringLiteral("INSERT INTO ") + ReportTableNames().Folder +
                         QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) VALUES ('Contacts', -1)")});
  QList<TfrmQVReports::TFolder> folders;
  QString error;
  ASSERT_TRUE(Host().Folders(folders, error));
  TQVReportTemplate blank;
  blank.Title = QStringLiteral("Names");
  const int key = Host().AddItem(folders[0].Key, blank.Title, blank, error);
  ASSERT_GT(key, 0) << error.toStdString();

  TfrmReportDesigner designer(&Host(), key, blank);
  ASSERT_EQ(designer.lstTables->count(), 1);
  // The table is ticked before the fields are counted, as its two fields are expected once it is
  // chosen.
  designer.lstTables->item(0)->setCheckState(Qt::Checked);
  ASSERT_EQ(designer.lstFields->count(), 2);
  for (int i = 0; i < 2; ++i)
    designer.lstFields->item(i)->setCheckState(Qt::Checked);
  designer.cbSort->setCurrentText(QStringLiteral("QV_CONTACT.CO_DISPLAYNAME"));
  designer.MakeListClick();
  EXPECT_EQ(designer.grdElements->rowCount(), 2);
  designer.pcDesigner->setCurrentIndex(1);
  shot(designer, "report-designer");
  designer.pcDesigner->setCurrentIndex(0);
  shot(designer, "report-designer-data");
  ASSERT_TRUE(designer.SaveClick());

  TQVReportTemplate saved;
  ASSERT_TRUE(Host().LoadTemplate(key, saved, error)) << error.toStdString();
  // The ticked fields become qualified column names and the sort choice becomes ORDER BY. The
  // aliases are not in the statement; they turn up as headings in the PDF.
  EXPECT_EQ(saved.Query.Statement(),
            QStringLiteral("SELECT QV_CONTACT.CO_DISPLAYNAME, QV_CONTACT.CO_KEY FROM QV_CONTACT ORDER BY "
                           "QV_CONTACT.CO_DISPLAYNAME"));
  auto run = Host().RunReport(saved, nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  const QString pdf = Path(QStringLiteral("names.pdf"));
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error));
  const QString text = QVTestPdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Contact Display Name")));
  EXPECT_TRUE(text.contains(QStringLiteral("Carter, Cleo")));

  // The own statement replaces the dictionary choice.
  designer.rbSQL->setChecked(true);
  // This picks one contact of the 30. The PDF is written over the first one, so a name found there
  // before has to be gone and this contact's name present.
  designer.memSQL->setPlainText(QStringLiteral("SELECT CO_DISPLAYNAME, CO_KEY FROM QV_CONTACT WHERE CO_KEY = 9"));
  ASSERT_TRUE(designer.SaveClick());
  ASSERT_TRUE(Host().LoadTemplate(key, saved, error));
  EXPECT_TRUE(saved.Query.UseSQL);
  run = Host().RunReport(saved, nullptr, error);
  ASSERT_TRUE(run) << error.toStdString();
  ASSERT_TRUE(run->Layout->WritePdf(pdf, error));
  EXPECT_FALSE(QVTestPdfText(pdf).contains(QStringLiteral("Carter, Cleo")));
  EXPECT_TRUE(QVTestPdfText(pdf).contains(QStringLiteral("Ives, Iris")));
}

TEST_P(ReportWindows, WithoutThePrintingRightTheUserIsToldAndNoExplorerOpens)
{
  MakeReportLogin();
  fFiller->SetSecurity(true);
  TQVLDAPCon ldap(nullptr, nullptr, nullptr);
  ldap.SetLDAPDN(QStringLiteral("cn=Ann Smith,o=Sales"));
  fFiller->SetQVLDAPCon(&ldap);
  bool opened = false;
  // If a modal explorer opened, this would fire inside its event loop and set opened. Otherwise it
  // fires in processEvents() below, with no modal widget, while opened still exists.
  QTimer::singleShot(0, [&opened] { opened = QApplication::activeModalWidget() != nullptr; });
  // True is expected although nothing opens; the refusal shows in the message alone.
  EXPECT_TRUE(ShowReportsForKeyList(fFiller.get(), QStringLiteral("3,9"), klContacts));
  QCoreApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_EQ(fPrompter.Messages, QStringList{TfrmQVReports::NoPrintRightText(QStringLiteral("cn=Ann Smith,o=Sales"))})
      << fPrompter.Messages.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(fPrompter.Messages.value(0).contains(QStringLiteral("\"cn=Ann Smith,o=Sales\" has not been given access "
                                                                  "to print")));
  // ldap ends with this test body, before the fixture's filler does, so the filler has to let go
  // of it. The checks above are EXPECTs, which carry on after a failure, so this line is reached.
  fFiller->SetQVLDAPCon(nullptr);
}

TEST_P(ReportWindows, AFailedConnectionIsShownAndNothingElseIsTried)
{
  if (Provider() == ptSQLite)
    GTEST_SKIP() << "a SQLite file takes no password";
  const QString password = Con().Password();
  Con().SetPassword(password + QStringLiteral("-wrong"));
  bool opened = false;
  QTimer::singleShot(0, [&opened] { opened = QApplication::activeModalWidget() != nullptr; });
  EXPECT_TRUE(ShowReportExplorer(fFiller.get()));
  QCoreApplication::processEvents();
  // The right password is put back before any ASSERT can leave the test, so a failed check does
  // not leave the connection with the wrong one.
  Con().SetPassword(password);
  EXPECT_FALSE(opened);
  // A second message would mean that something was still tried after the failed connection. It is
  // an ASSERT because the next check reads the first entry.
  ASSERT_EQ(fPrompter.Messages.size(), 1);
  EXPECT_TRUE(fPrompter.Messages[0].startsWith(QStringLiteral("Report Engine was unable to connect to the database: ")))
      << fPrompter.Messages[0].toStdString();
}

QV_INSTANTIATE_ENGINE_TEST(ReportWindows);

} // namespace
