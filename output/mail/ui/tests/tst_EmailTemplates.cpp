/*
 * Tests the email template browser and editor against real template tables, and the SMTP header
 * list dialog on its own. The fixture creates the two tables and a data filler over the engine's
 * connection. Folders and templates are stored through that filler, and most results are read back
 * by SQL counts or through the template store, so they do not rest on what the objects hold in
 * memory. The dialogs are driven through their methods and through child widgets found by object
 * name. Where a dialog may ask something, the scripted prompter is installed first and outlives
 * it.
 */
#include "ComposeMail.h"
#include "EmailTemplates.h"
#include "QVDBDataFiller.h"
#include "QVEmailTemplate.h"
#include "QVEmailTemplateManager.h"
#include "QVEmailTemplateStore.h"
#include "QVPrompts.h"
#include "QVTestEngines.h"
#include "QVTestMemoryCap.h"
#include "QVTestSchema.h"
#include "RichEditor.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

// Answers questions and name prompts from its lists, keeping the texts.
class TScriptPrompter : public TQVPrompter
{
public:
  // The prompter is global: it is installed for the lifetime of this object and replaced by null
  // afterwards, so a test declares it ahead of the dialogs that may ask.
  TScriptPrompter() { QVSetPrompter(this); }
  ~TScriptPrompter() override { QVSetPrompter(nullptr); }
  int MessageDlg(const QString &aText, TQVMsgDlgType, const QList<int> &, int) override
  {
    Texts << aText;
    // With no answer scripted the reply is Yes, so a test that lists nothing passes through
    // confirmations; listed answers are used up in the order of the questions.
    return Answers.isEmpty() ? mrYes : Answers.takeFirst();
  }
  bool InputQuery(const QString &, const QString &, QString &aValue) override
  {
    if (Names.isEmpty())
      return false;
    // A null entry is taken off the list too, so the next prompt gets the name after it. An empty
    // but non-null string would count as a name entered.
    const QString next = Names.takeFirst();
    if (next.isNull())
      return false;
    aValue = next;
    return true;
  }
  QStringList Texts;
  QList<int> Answers;
  // A null entry answers Cancel.
  QStringList Names;
};

class EmailTemplates : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base set-up only returns from that call, so without this
    // check the lines below would go on without a usable connection.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_ETFOLDERS"), QStringLiteral("QV_EMAILTEMPLATE")}));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
    fFiller->SetDBConnection(fCon.get());
  }
  void TearDown() override
  {
    // The filler was given a plain pointer to the fixture's connection, so it goes before the base
    // class tears down.
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  // Returns the key of the saved folder, for use as the owner of templates or child folders; an
  // owner of -1 makes a top-level folder. The check is an EXPECT because the ASSERT macros cannot
  // be used in a function that returns a value.
  int Folder(const QString &aName, int aParent = -1)
  {
    auto *f = fFiller->EmailTemplateManager()->ETFolderList()->New();
    f->SetDescription(aName);
    f->SetOwnerDBKey(aParent);
    EXPECT_TRUE(fFiller->SaveItem(f)) << f->ExecError().toStdString();
    return f->DBKey();
  }
  TQVEmailTemplate *Template(int aFolder, const QString &aName, const QString &aCreator, bool aPrivate, bool aActive)
  {
    auto *t = fFiller->EmailTemplateManager()->EmailTemplateList()->New();
    t->SetOwnerDBKey(aFolder);
    t->SetDescription(aName);
    t->SetCreator(aCreator);
    t->SetPrivateFlag(aPrivate);
    t->SetActive(aActive);
    // The subject is derived from the name, so "Offer" is stored with "Offer subject"; tests rely
    // on this to recognise an untouched template.
    t->SetSubject(aName + QStringLiteral(" subject"));
    EXPECT_TRUE(fFiller->SaveItem(t)) << t->ExecError().toStdString();
    return t;
  }
  // Keeps the order in which the store returns the rows, and the callers compare whole lists, so a
  // change of sort order fails them as well as a wrong row.
  QStringList Names(int aFolder, const QString &aUser)
  {
    std::vector<TQVETRow> rows;
    QString error;
    EXPECT_TRUE(TQVEmailTemplateStore::ReadTemplates(fCon.get(), aFolder, aUser, rows, error)) << error.toStdString();
    QStringList names;
    for (const TQVETRow &r : rows)
      names << r.Description;
    return names;
  }
  // The default condition is true for each row, so the WHERE can be appended without a special
  // case. A failed query gives -1, which cannot be taken for an empty table.
  int Count(const QString &aTable, const QString &aWhere = QStringLiteral("1 = 1"))
  {
    auto action = Con().ExecuteSQL(QStringLiteral("SELECT COUNT(*) AS N FROM ") + aTable + QStringLiteral(" WHERE ") + aWhere);
    TQVQuery *ds = action->DataSet();
    return action->ExecSuccess && ds && ds->First() ? ds->Field(0).AsInteger() : -1;
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
};

// Five templates cover the visibility rules. "Retired" is public but inactive and stays hidden
// even from Ann, who created it. "Nobody's" is private without a creator and must not match the
// user with an empty name. The user name containing quotes has to be compared as plain text, so it
// sees the public template and nothing more.
TEST_P(EmailTemplates, EachUserSeesTheActivePublicAndTheirOwnPrivateTemplates)
{
  const int folder = Folder(QStringLiteral("Sales"));
  Template(folder, QStringLiteral("Public"), QStringLiteral("bob"), false, true);
  Template(folder, QStringLiteral("Ann's"), QStringLiteral("ann"), true, true);
  Template(folder, QStringLiteral("Bob's"), QStringLiteral("bob"), true, true);
  Template(folder, QStringLiteral("Retired"), QStringLiteral("ann"), false, false);
  Template(folder, QStringLiteral("Nobody's"), QString(), true, true);
  const struct
  {
    const char *User;
    QStringList Seen;
  } cases[] = {
      {"ann", {QStringLiteral("Ann's"), QStringLiteral("Public")}},
      {"bob", {QStringLiteral("Bob's"), QStringLiteral("Public")}},
      {"", {QStringLiteral("Public")}},
      {"x' OR '1'='1", {QStringLiteral("Public")}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.User);
    EXPECT_EQ(Names(folder, QString::fromUtf8(c.User)), c.Seen);
  }

  // The browser lists the same and previews the first.
  TfrmEmailTemplateSelect browser(fFiller.get(), QStringLiteral("ann"));
  auto *list = browser.findChild<QTreeWidget *>(QStringLiteral("lvTemplates"));
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->currentItem()->text(0), QStringLiteral("Ann's"));
  EXPECT_EQ(browser.findChild<TfrmComposeMail *>()->Subject(), QStringLiteral("Ann's subject"));
  // Pictures are taken only when the variable names a folder. Events are processed before each
  // grab so that the window has been laid out; nothing is checked here.
  if (qEnvironmentVariableIsSet("QV_SHOT_DIR")) {
    browser.show();
    QCoreApplication::processEvents();
    browser.grab().save(qEnvironmentVariable("QV_SHOT_DIR") + QStringLiteral("/templates-browser.png"));
    TfrmAddEditET editor(fFiller.get(), fFiller->EmailTemplateManager()->EmailTemplateList()->GetTQVEmailTemplate(0),
                         QStringLiteral("bob"), false, folder);
    editor.show();
    QCoreApplication::processEvents();
    editor.grab().save(qEnvironmentVariable("QV_SHOT_DIR") + QStringLiteral("/templates-editor.png"));
  }
}

TEST_P(EmailTemplates, AFolderWithAnyTemplateOrFolderInItIsNotDeleted)
{
  TScriptPrompter prompter;
  const int hidden = Folder(QStringLiteral("Hidden"));
  // Bob's template is both private and inactive, so Ann's browser does not list it. The refusal
  // must therefore come from what the table holds, not from the list on the screen.
  Template(hidden, QStringLiteral("Bob's old"), QStringLiteral("bob"), true, false);
  const int parent = Folder(QStringLiteral("Parent"));
  Folder(QStringLiteral("Child"), parent);
  const int empty = Folder(QStringLiteral("Empty"));

  TfrmEmailTemplateSelect browser(fFiller.get(), QStringLiteral("ann"));
  auto *tree = browser.findChild<QTreeWidget *>(QStringLiteral("tvFolders"));
  // DeleteFolder works on the current tree item, so this selects the item whose user data holds
  // the folder's key. A key that is not in the tree leaves the selection as it was.
  const auto focus = [tree](int aKey) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).toInt() == aKey)
        tree->setCurrentItem(*it);
  };
  for (const auto &[key, name] : {std::pair{hidden, "Hidden"}, std::pair{parent, "Parent"}}) {
    SCOPED_TRACE(name);
    prompter.Texts.clear();
    focus(key);
    browser.DeleteFolder();
    EXPECT_EQ(prompter.Texts, QStringList{QStringLiteral("The \"%1\" folder can not be deleted because it is not empty.")
                                              .arg(QString::fromLatin1(name))});
  }
  // Hidden, Parent, Child and Empty make four rows, all still there after the two refusals.
  // Deleting Empty leaves three; no answer is scripted, so a confirmation would get Yes.
  EXPECT_EQ(Count(QStringLiteral("QV_ETFOLDERS")), 4);
  focus(empty);
  browser.DeleteFolder();
  EXPECT_EQ(Count(QStringLiteral("QV_ETFOLDERS")), 3);
  EXPECT_EQ(Count(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_KEY = %1").arg(empty)), 0);

  // A cancelled new folder stays gone, also after the next save.
  prompter.Names = {QString(), QStringLiteral("Later")};
  // The first call meets the null name and is cancelled, the second stores "Later". The count goes
  // from 3 to 4; a cancelled folder still waiting in the list would make it 5.
  browser.AddFolder(true);
  browser.AddFolder(true);
  EXPECT_EQ(Count(QStringLiteral("QV_ETFOLDERS")), 4);
  EXPECT_EQ(Count(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_DESC = 'Later'")), 1);
}

TEST_P(EmailTemplates, AFolderThatCannotBeSavedIsToldNotDropped)
{
  TScriptPrompter prompter;
  Folder(QStringLiteral("Sales"));
  // The browser has to be built while the tables exist, so that its tree already shows "Sales"
  // when the later save fails.
  TfrmEmailTemplateSelect browser(fFiller.get(), QStringLiteral("ann"));
  // The templates refer to the folders, so the servers drop them first.
  QVTestDropTables(Con(), {QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("QV_ETFOLDERS")});
  prompter.Names = {QStringLiteral("Service")};
  browser.AddFolder(true);
  // The tree is re-read only after a save that worked, so the one message
  // is the failed save's.
  ASSERT_EQ(prompter.Texts.size(), 1) << prompter.Texts.join('\n').toStdString();
  EXPECT_TRUE(prompter.Texts[0].startsWith(QStringLiteral("Unable to save the email template folders: ")))
      << prompter.Texts[0].toStdString();
  // Still only "Sales": the folder that could not be stored does not appear in the tree.
  EXPECT_EQ(browser.findChild<QTreeWidget *>(QStringLiteral("tvFolders"))->topLevelItemCount(), 1);
}

TEST_P(EmailTemplates, SaveAsMakesASecondRowAndLeavesTheFirstAsItWas)
{
  TScriptPrompter prompter;
  const int folder = Folder(QStringLiteral("Sales"));
  TQVEmailTemplate *first = Template(folder, QStringLiteral("Offer"), QStringLiteral("ann"), false, true);
  {
    TfrmAddEditET editor(fFiller.get(), first, first->Creator(), false, folder);
    EXPECT_FALSE(editor.findChild<QCheckBox *>(QStringLiteral("cbPrivate"))->isChecked());
    // The subject is changed in the editor only, before SaveAs. The new row must get it while the
    // first row keeps "Offer subject".
    editor.Compose()->SetSubject(QStringLiteral("Offer for {*First Name*}"));
    prompter.Names = {QStringLiteral("Offer, personal")};
    ASSERT_TRUE(editor.SaveAs());
  }
  EXPECT_EQ(Count(QStringLiteral("QV_EMAILTEMPLATE")), 2);
  EXPECT_EQ(Count(QStringLiteral("QV_EMAILTEMPLATE"),
                  QStringLiteral("ET_DESC = 'Offer' AND ET_SUBJECT = 'Offer subject' AND ET_PRIVATE_FLAG = 0")),
            1);
  EXPECT_EQ(Count(QStringLiteral("QV_EMAILTEMPLATE"),
                  QStringLiteral("ET_DESC = 'Offer, personal' AND ET_SUBJECT = 'Offer for {*First Name*}'")),
            1);

  // A plain save of an unchanged public template keeps it public.
  TfrmAddEditET again(fFiller.get(), first, first->Creator(), false, folder);
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(Count(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("ET_DESC = 'Offer' AND ET_PRIVATE_FLAG = 0")), 1);

  // Without a known creator no private template can be made.
  auto *nameless = fFiller->EmailTemplateManager()->EmailTemplateList()->New();
  TfrmAddEditET create(fFiller.get(), nameless, QString(), true, folder);
  EXPECT_FALSE(create.findChild<QCheckBox *>(QStringLiteral("cbPrivate"))->isChecked());
  EXPECT_FALSE(create.findChild<QCheckBox *>(QStringLiteral("cbPrivate"))->isEnabled());
}

TEST_P(EmailTemplates, APictureInATemplateIsKeptThroughSaveAndOpen)
{
  TScriptPrompter prompter;
  const int folder = Folder(QStringLiteral("Sales"));
  TQVEmailTemplate *t = Template(folder, QStringLiteral("Logo"), QStringLiteral("ann"), false, true);
  QTemporaryDir dir;
  QImage image(120, 40, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  const QString file = dir.filePath(QStringLiteral("logo.png"));
  ASSERT_TRUE(image.save(file));
  {
    TfrmAddEditET editor(fFiller.get(), t, t->Creator(), false, folder);
    // The caret is moved behind the greeting so that the picture follows it; the later check that
    // the text starts with the greeting depends on this order.
    editor.Compose()->Message()->SetText(QStringLiteral("Dear {*First Name*},"));
    editor.Compose()->Message()->MoveCaretToEnd();
    ASSERT_TRUE(editor.Compose()->Message()->InsertPicture(file));
    ASSERT_TRUE(editor.Save());
  }
  // Replacing the filler discards the objects of the first one, so the template pointer must not
  // be used from here on. The body checked below is read from the table.
  fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
  fFiller->SetDBConnection(fCon.get());
  std::vector<TQVETRow> rows;
  QString error;
  ASSERT_TRUE(TQVEmailTemplateStore::ReadTemplates(fCon.get(), folder, QStringLiteral("ann"), rows, error));
  ASSERT_EQ(rows.size(), 1u);
  TfrmComposeMail shown;
  shown.LoadFromString(rows[0].Body);
  EXPECT_TRUE(shown.Text().startsWith(QStringLiteral("Dear {*First Name*},")));
  // What the mass mailer sends from it carries the picture.
  const QString html = shown.HTML();
  // One data URI means that the picture's bytes travel inside the HTML rather than as a reference
  // to the file. The failure text is cut short because the encoded picture is long.
  EXPECT_EQ(html.count(QStringLiteral("src=\"data:image/png;base64,")), 1) << html.left(2000).toStdString();
  // The document keeps a picture as a resource under the name in its image format, so each
  // fragment is searched for such a format and the image is fetched by that name. It must come
  // back as 120 by 40, and the flag keeps the loop from passing when no picture is met.
  QTextDocument *doc = shown.Message()->rveMessage->document();
  bool found = false;
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) {
        const QImage back =
            doc->resource(QTextDocument::ImageResource, QUrl(it.fragment().charFormat().toImageFormat().name()))
                .value<QImage>();
        EXPECT_EQ(back.size(), image.size());
        found = true;
      }
  EXPECT_TRUE(found);
}

// TEST_P cases run only for the parameters supplied here; the header tests below are plain TEST
// cases and need no engine.
QV_INSTANTIATE_ENGINE_TEST(EmailTemplates);

TEST(SMTPHeaders, TheDialogAddsOnlyFilledLinesAndLoadsBlankLinesFromAFile)
{
  TfrmMMHeaders dlg(nullptr, {QStringLiteral("X-One: 1")});
  auto *list = dlg.findChild<QListWidget *>(QStringLiteral("lbHeaders"));
  auto *add = dlg.findChild<QPushButton *>(QStringLiteral("btnAdd"));
  auto *replace = dlg.findChild<QPushButton *>(QStringLiteral("btnReplace"));
  EXPECT_FALSE(add->isEnabled());
  EXPECT_FALSE(replace->isEnabled());
  auto *edit = dlg.findChild<QLineEdit *>(QStringLiteral("edHeader"));
  edit->setText(QStringLiteral("X-Two: 2"));
  // A click on a disabled button does nothing, so the test enables it itself instead of relying on
  // the text change to do so.
  add->setEnabled(true);
  add->click();
  EXPECT_EQ(dlg.Lines(), QStringList({QStringLiteral("X-One: 1"), QStringLiteral("X-Two: 2")}));
  EXPECT_TRUE(edit->text().isEmpty());
  // The field was emptied by the first click, so this one must not add a blank line and the count
  // stays 2.
  add->click();
  EXPECT_EQ(list->count(), 2);

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("h.txt"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("X-A: 1\n\nX-B: 2\n");
  f.close();
  ASSERT_TRUE(dlg.LoadFile(path));
  // Loading replaces the two earlier lines. The blank line in the middle becomes an empty entry,
  // while the final line break does not add a fourth one; saving gives back the same bytes.
  EXPECT_EQ(dlg.Lines(), QStringList({QStringLiteral("X-A: 1"), QString(), QStringLiteral("X-B: 2")}));
  ASSERT_TRUE(dlg.SaveFile(dir.filePath(QStringLiteral("out.txt"))));
  QFile out(dir.filePath(QStringLiteral("out.txt")));
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), QByteArray("X-A: 1\n\nX-B: 2\n"));
}

// A header list file comes from outside: a huge file and one of nothing
// but line breaks are refused by name with the setting that raises the
// limit, inside a capped child, and the list keeps its lines; a real list
// of a hundred lines loads whole.
TEST(SMTPHeaders, AHostileHeaderFileIsRefusedWithinAMemoryCap)
{
  QTemporaryDir dir;
  // Bytes is written first; a Sparse other than 0 then stretches the file to that length without
  // writing the rest. The second file has 921,600 line breaks, which is less than one megabyte, so
  // it has to be the line limit that refuses it.
  struct Case
  {
    const char *Name;
    QByteArray Bytes;
    qint64 Sparse;
    const char *Says;
  } cases[] = {
      {"huge.txt", "X-A: 1\n", 3LL << 30, "Largest Header List File (MB)"},
      {"breaks.txt", QByteArray(900 << 10, '\n'), 0, "Most Header List Lines"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(QString::fromLatin1(c.Name));
    {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.Bytes);
      if (c.Sparse) {
        ASSERT_TRUE(f.resize(c.Sparse));
      }
    }
    // The outcome is packed into one string, the word, the number of lines and the error, because
    // the parent judges the child by its output.
    const TQVCappedRun run = QVRunWithMemoryCap(150LL << 20, [&] {
      QStringList lines;
      QString error;
      const bool ok = TfrmMMHeaders::ReadLines(path, lines, error);
      return (ok ? "read " : "refused ") + std::to_string(lines.size()) + " " + error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    // Searching backwards from position 0 tests for a prefix. The 0 after "refused" is the number
    // of lines, so a refused file must not hand back a part of its content.
    EXPECT_EQ(run.Output.rfind(std::string("refused 0 The file \"") + c.Name + "\" was not read", 0), 0u)
        << run.Output;
    EXPECT_NE(run.Output.find(std::string("Options\\Limits\\") + c.Says), std::string::npos) << run.Output;
    // The same file now goes through the dialog in this process, which shows that LoadFile passes
    // on the reader's message.
    TfrmMMHeaders dlg(nullptr, {QStringLiteral("X-Kept: 1")});
    QString error;
    EXPECT_FALSE(dlg.LoadFile(path, &error));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.Says))) << error.toStdString();
    EXPECT_EQ(dlg.Lines(), QStringList{QStringLiteral("X-Kept: 1")});
    QFile::remove(path);
  }
  // Each line is 231 or 232 bytes long with its line break, about 23 KB in all, so an ordinary
  // file stays clear of both limits.
  QByteArray real;
  for (int i = 0; i < 100; ++i)
    real += "X-Campaign-" + QByteArray::number(i) + ": <<First Name>> " + QByteArray(200, 'v') + "\r\n";
  const QString path = dir.filePath(QStringLiteral("real.txt"));
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(real);
  }
  TfrmMMHeaders dlg(nullptr, {});
  ASSERT_TRUE(dlg.LoadFile(path));
  ASSERT_EQ(dlg.Lines().size(), 100);
  EXPECT_TRUE(dlg.Lines().at(99).startsWith(QStringLiteral("X-Campaign-99: <<First Name>> vvv")));
  // The file ends its lines with CR and LF, and the CR must not remain in the header.
  EXPECT_FALSE(dlg.Lines().at(99).endsWith(QLatin1Char('\r')));
}

} // namespace
