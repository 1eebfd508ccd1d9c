/*
 * Tests the document merge window on a test database and then its results list without one.
 * TTestDMUMain answers the window's questions and records its messages, opened paths and result
 * rows, so a test sets the answers, calls Launch and reads the lists afterwards. The fixture makes
 * the contacts and counts the history notes saved for them, and a fixed rights model decides what
 * the user may do where security is on.
 */
#include "../../tests/DocumentMergeTestHelpers.h"
#include "ExportEngineFixture.h"
#include "ContactResults.h"
#include "DMUMain.h"
#include "QVFillerRights.h"
#include "QVHistory.h"
#include "QVRegistryHive.h"
#include "QVSecurity.h"
#include "Records.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QDir>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QTreeWidget>

namespace {

// The window with its questions, messages and other windows caught.
class TTestDMUMain : public TfrmDMUMain
{
public:
  using TfrmDMUMain::TfrmDMUMain;

  QString Folder;
  QStringList Opened;
  QStringList Told;
  int Answer = QMessageBox::Yes;
  int NotesAsked = 0;
  // Whether a program opens the merged document.
  bool Opens = true;
  QList<QStringList> Results; // one row per entry: key, index, name
  QStringList Messages;

protected:
  QString ResultFolder() override { return Folder; }
  // The path is recorded even when Opens is false, so Opened counts the attempts, not the
  // successes.
  bool OpenDocument(const QString &aPath) override
  {
    Opened << aPath;
    return Opens;
  }
  void Tell(const QString &aText, bool) override { Told << aText; }
  int Ask(const QString &) override { return Answer; }
  // Fills the note as if the user had typed it and confirmed. The subject must stay the one the
  // Notes query looks for, or the counts come out as 0.
  bool AskHistoryNote(TQVHistory &aHistory) override
  {
    ++NotesAsked;
    aHistory.SetSubject(QStringLiteral("Letter sent"));
    aHistory.HistNote()->SetNote(QStringLiteral("Signed by hand."));
    aHistory.SetHistType(htNote);
    aHistory.SetCreator(QStringLiteral("tester"));
    aHistory.SetDate(QVDateTime::Now());
    return true;
  }
  // Adds to the lists without clearing them, so the rows of several launches stand one after
  // another. GetItem takes the column first and the row second.
  void ShowResults(const TVarList &aRows, const QString &aCaption, const QString &aMessage) override
  {
    EXPECT_EQ(aCaption, QStringLiteral("DMU Results"));
    Messages << aMessage;
    for (int i = 0; i < aRows.Count(); ++i)
      Results << QStringList{aRows.GetItem(0, i), aRows.GetItem(1, i), aRows.GetItem(2, i)};
  }
  IQVExportProgress *Progress() override { return nullptr; }
};

// The in-memory hive takes the place of the current user's registry before the base fixture starts
// and is removed after the base has finished, so set-up and tear-down of the base meet the same
// hive as the test.
class DMUMainWindow : public ExportOnEngine
{
protected:
  void SetUp() override
  {
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    ExportOnEngine::SetUp();
  }
  void TearDown() override
  {
    ExportOnEngine::TearDown();
    QVRegistryHives::SetCurrentUser(nullptr);
  }
  int Person(const QString &aName, const QString &aPhone)
  {
    TQVPersonData p;
    p.SetDisplayName(aName);
    p.SetActive(true);
    // With an empty number no phone is made at all, which gives a contact whose Primary Phone
    // merges as a blank.
    if (!aPhone.isEmpty()) {
      TQVPhone *phone = p.Phones()->New();
      phone->SetDescription(QStringLiteral("Office"));
      phone->SetPhoneNum(aPhone);
      p.Phones()->SetPrimPhone(phone);
    }
    return Save(p);
  }
  // The merge notes of a contact.
  int Notes(int aNAKey)
  {
    auto q = Con().MakeQuery();
    q->SetSQL(QStringLiteral("SELECT COUNT(*) AS N FROM QV_HISTORY WHERE HI_NA_KEY = ? AND HI_SUBJECT = 'Letter sent'"));
    q->AddBindValue(aNAKey);
    EXPECT_TRUE(q->Open());
    return q->FieldByName(QStringLiteral("N")).AsInteger();
  }
  // Makes the window's one document the focused and only selected row.
  static void SelectOnly(TfrmDMUMain &aWindow, const QString &aName)
  {
    QTreeWidget *docs = aWindow.DocumentList();
    docs->clearSelection();
    for (int i = 0; i < docs->topLevelItemCount(); ++i)
      if (docs->topLevelItem(i)->text(0) == aName) {
        docs->setCurrentItem(docs->topLevelItem(i));
        docs->topLevelItem(i)->setSelected(true);
      }
  }
};

// {*Organization*} uses the label of a field, while the code the field list gives for it is
// {*Organization Name*}. The mistake lies in the document and not in a record, so both contacts
// are reported.
TEST_P(DMUMainWindow, ACodeTheFieldListDoesNotKnowIsListedWithEveryContact)
{
  const QList<TQVMergeRecord> group{{Person(QStringLiteral("Ann"), QStringLiteral("1")), -1},
                                    {Person(QStringLiteral("Cy"), QStringLiteral("3")), -1}};
  const QString letter = Path(QStringLiteral("Typo.docx"));
  ASSERT_EQ(QVWriteDocx(letter, QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">{*Display Name*} of "
                                               "{*Organization*}</w:t></w:r></w:p>")),
            QString());
  TTestDMUMain window(fFiller.get());
  window.Folder = Path(QStringLiteral("Documents"));
  window.SetRecords(group, mtContact, QStringLiteral("Sales"));
  ASSERT_TRUE(window.AddDocument(letter));
  SelectOnly(window, QStringLiteral("Typo.docx"));
  window.Launch();
  ASSERT_EQ(window.Results.size(), 2);
  // The index is the contact's place in the list given to SetRecords, counted from 1: Ann is 1 and
  // Cy is 2.
  EXPECT_EQ(window.Results[0], (QStringList{QString::number(group[0].NAKey), QStringLiteral("1"),
                                            QStringLiteral("Ann (codes left as written: {*Organization*})")}));
  EXPECT_EQ(window.Results[1][1], QStringLiteral("2"));
  ASSERT_EQ(window.Messages.size(), 1);
  EXPECT_TRUE(window.Messages[0].startsWith(QStringLiteral("The document holds {*Organization*}, which the field "
                                                           "list does not know")))
      << window.Messages[0].toStdString();
}

// Launches one window three times to show what starts afresh and what carries on: notes and
// results are counted per launch, while the merged files gather side by side in the folder.
TEST_P(DMUMainWindow, TwoLaunchesNoteEachRecordOncePerLaunchAndListTheBlankOnce)
{
  const QList<TQVMergeRecord> group{{Person(QStringLiteral("Ann"), QStringLiteral("1")), -1},
                                    {Person(QStringLiteral("Bob"), QString()), -1},
                                    {Person(QStringLiteral("Cy"), QStringLiteral("3")), -1}};
  const QString letter = Path(QStringLiteral("Letter.docx"));
  ASSERT_EQ(QVWriteDocx(letter, QStringLiteral("<w:p><w:r><w:t>{*Display Name*}</w:t></w:r></w:p>"
                                               "<w:p><w:r><w:t>{*Primary Phone*}</w:t></w:r></w:p>")),
            QString());
  TTestDMUMain window(fFiller.get());
  window.Folder = Path(QStringLiteral("Documents"));
  window.SetRecords(group, mtContact, QStringLiteral("Sales & Marketing"));
  window.SetHistoryNoteChecked(true);
  ASSERT_TRUE(window.AddDocument(letter));
  SelectOnly(window, QStringLiteral("Letter.docx"));

  window.Launch();
  window.Launch();
  ASSERT_EQ(window.Opened.size(), 2) << window.Told.join(QLatin1Char('\n')).toStdString();
  // A copy from an earlier launch is not overwritten. The next one gets a number after "(merged)",
  // so the three launches give no number, 1 and 2.
  EXPECT_EQ(QFileInfo(window.Opened[0]).fileName(), QStringLiteral("Letter (merged).docx"));
  EXPECT_EQ(QFileInfo(window.Opened[1]).fileName(), QStringLiteral("Letter (merged)1.docx"));
  // The user is asked once per launch, not once per record: two questions lead to six notes. The
  // second message still says 3, because the list of merged keys is emptied at each launch.
  EXPECT_EQ(window.NotesAsked, 2);
  EXPECT_EQ(window.Told, (QStringList{QStringLiteral("The history note was created for 3 records."),
                                      QStringLiteral("The history note was created for 3 records.")}));
  for (const TQVMergeRecord &r : group)
    EXPECT_EQ(Notes(r.NAKey), 2);
  ASSERT_EQ(window.Results.size(), 2); // once per launch
  // The row names the contact and the field that was blank.
  EXPECT_EQ(window.Results[0], (QStringList{QString::number(group[1].NAKey), QStringLiteral("2"),
                                            QStringLiteral("Bob (blank: Primary Phone)")}));

  // Where no program opens the document, the message says where it is
  // and how to open it.
  window.Opens = false;
  window.SetHistoryNoteChecked(false);
  window.Told.clear();
  window.Launch();
  ASSERT_EQ(window.Told.size(), 1);
  EXPECT_TRUE(window.Told[0].contains(QStringLiteral("It is saved as \"Letter (merged)2.docx\" in the folder \"") +
                                      QDir::toNativeSeparators(window.Folder) + QLatin1Char('"')))
      << window.Told[0].toStdString();
  EXPECT_TRUE(window.Told[0].contains(QStringLiteral("with a word processor that reads .docx files")));

  // The note starts with where the copy came from.
  auto q = Con().MakeQuery();
  q->SetSQL(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE INNER JOIN QV_HISTORY ON HI_NO_KEY = NO_KEY WHERE HI_SUBJECT = "
                           "'Letter sent'"));
  ASSERT_TRUE(q->Open());
  ASSERT_FALSE(q->Eof());
  const QString note = q->FieldByName(QStringLiteral("NO_NOTE")).AsString();
  EXPECT_TRUE(note.startsWith(QLatin1String("{\\rtf1")));
  EXPECT_TRUE(note.contains(QLatin1String("A merge document was created from the")));
  EXPECT_TRUE(note.contains(QLatin1String("Signed by hand.")));
}

// Both documents are accepted into the list; the refusal comes at Launch, before the user is asked
// for a note and before a merged file is written.
TEST_P(DMUMainWindow, ADocumentThatCannotBeMergedGivesItsReasonAndNoNote)
{
  const int ann = Person(QStringLiteral("Ann"), QString());
  const struct
  {
    const char *Name;
    const char *Says;
  } cases[] = {{"notes.txt", "no document that can be merged"}, {"old.wpd", "WordPerfect"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // The files are left empty, so the two different reasons can come only from the file names.
    QFile f(Path(QString::fromLatin1(c.Name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    TTestDMUMain window(fFiller.get());
    window.Folder = Path(QStringLiteral("Documents"));
    window.SetRecords({{ann, -1}}, mtContact, QStringLiteral("Ann"));
    window.SetHistoryNoteChecked(true);
    ASSERT_TRUE(window.AddDocument(f.fileName()));
    SelectOnly(window, QString::fromLatin1(c.Name));
    window.Launch();
    ASSERT_EQ(window.Told.size(), 1);
    EXPECT_TRUE(window.Told[0].contains(QString::fromLatin1(c.Says))) << window.Told[0].toStdString();
    EXPECT_TRUE(window.Opened.isEmpty());
    EXPECT_EQ(window.NotesAsked, 0);
    EXPECT_TRUE(QDir(window.Folder).isEmpty());
  }
  EXPECT_EQ(Notes(ann), 0);
}

// The two folders are made but no Offer.docx in them, so AddDocument has to work without the file
// being there.
TEST_P(DMUMainWindow, ADocumentOfTheSameNameReplacesTheOldOneOnlyOnYes)
{
  QDir(fDir.path()).mkpath(QStringLiteral("a"));
  QDir(fDir.path()).mkpath(QStringLiteral("b"));
  TTestDMUMain window(fFiller.get());
  ASSERT_TRUE(window.AddDocument(Path(QStringLiteral("a/Offer.docx"))));
  // Yes has to come last: it puts b/Offer.docx in the list, after which a row expecting
  // a/Offer.docx could not hold.
  const struct
  {
    int Answer;
    bool Added;
    const char *Listed;
  } cases[] = {{QMessageBox::No, false, "a/Offer.docx"},
               {QMessageBox::Cancel, false, "a/Offer.docx"},
               {QMessageBox::Yes, true, "b/Offer.docx"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Listed);
    window.Answer = c.Answer;
    EXPECT_EQ(window.AddDocument(Path(QStringLiteral("b/Offer.docx"))), c.Added);
    // Gathering the path of each row with that name also catches a second row added beside the old
    // one.
    QStringList paths;
    for (int i = 0; i < window.DocumentList()->topLevelItemCount(); ++i)
      if (window.DocumentList()->topLevelItem(i)->text(0) == QLatin1String("Offer.docx"))
        paths << QDir::fromNativeSeparators(window.DocumentList()->topLevelItem(i)->text(1));
    EXPECT_EQ(paths, QStringList{Path(QString::fromLatin1(c.Listed))});
  }
}

// The rights of a secured database's user, as the directory gives them.
class TFixedRights : public IQVFillerRights
{
public:
  // aGeneral is the answer for the general features. aReadOnlyKey is the one record that may only
  // be read, left at -1 where a test needs none.
  explicit TFixedRights(int aGeneral, int aReadOnlyKey = -1) : fGeneral(aGeneral), fReadOnlyKey(aReadOnlyKey) {}
  void GetCurrentUserLDKeys(TQVADOConnection *, TQVLDAPCon *, QString &, QStringList &) override {}
  TQVLDAPCon *MakeLDAPCon() override { return nullptr; }
  QString LDAPDN(TQVLDAPCon *) override { return QStringLiteral("cn=Ann Lee,ou=Sales"); }
  TQVRootAccess *RootAccess(TQVADOConnection *) override { return nullptr; }
  TQVRootER *RootER(TQVADOConnection *, const QString &) override { return nullptr; }
  // The merge right is looked for among the general features, so these carry the value under test.
  // The other areas grant full rights and cannot be the cause of a refusal.
  int AreaRights(TQVADOConnection *, const QString &, TQVRightsArea aArea) override
  {
    return aArea == TQVRightsArea::GenFeatures ? fGeneral : QVFullItemRights;
  }
  int ItemRights(TQVADOConnection *, const QString &, const QString &, int aKey, const QString &,
                 const QStringList &) override
  {
    return aKey == fReadOnlyKey ? QVRightRead : QVFullItemRights;
  }
  void Refresh() override {}
  void ShowMessage(const QString &) override {}

private:
  int fGeneral;
  int fReadOnlyKey;
};

TEST_P(DMUMainWindow, OnlyAUserWithTheMergeRightMayUseIt)
{
  QString refusal;
  EXPECT_TRUE(TfrmDMUMain::MayUse(fFiller.get(), refusal)); // an unsecured database
  Con().SetSecurity(true);
  // This set and the next both hold the read right and differ in the second one, so the changed
  // answer comes from QVRightDMU.
  fFiller->SetRightsModel(std::make_unique<TFixedRights>(QVRightRead | QVRightPrinting));
  EXPECT_FALSE(TfrmDMUMain::MayUse(fFiller.get(), refusal));
  EXPECT_EQ(refusal, QStringLiteral("The current user, \"cn=Ann Lee,ou=Sales\" has not been given access to the "
                                    "Document Merge Utility.  Please contact your Quorvane Administrator to obtain "
                                    "access to this feature."));
  fFiller->SetRightsModel(std::make_unique<TFixedRights>(QVRightRead | QVRightDMU));
  EXPECT_TRUE(TfrmDMUMain::MayUse(fFiller.get(), refusal));
  Con().SetSecurity(false);
}

// Calls the saving step directly, without a window. Of the three contacts B is read-only, so 2
// notes are saved and 1 is refused, and the refusal in the middle must not stop the note for C.
TEST_P(DMUMainWindow, TheNoteGoesOnlyToRecordsTheUserMayModifyAndTheMessageCountsBoth)
{
  const int a = Person(QStringLiteral("A"), QString()), b = Person(QStringLiteral("B"), QString()),
            c = Person(QStringLiteral("C"), QString());
  Con().SetSecurity(true);
  fFiller->SetRightsModel(std::make_unique<TFixedRights>(QVFullItemRights | QVRightDMU, b));
  TQVHistory note;
  note.SetSubject(QStringLiteral("Letter sent"));
  note.HistNote()->SetNote(QStringLiteral("x"));
  note.SetHistType(htNote);
  note.SetCreator(QStringLiteral("tester"));
  note.SetDate(QVDateTime::Now());
  int refused = -1;
  const int saved = TQVDocumentMerge::SaveHistoryNotes(
      *fFiller, mtContact, {QString::number(a), QString::number(b), QString::number(c)}, note, refused);
  Con().SetSecurity(false);
  EXPECT_EQ(saved, 2);
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(Notes(a), 1);
  EXPECT_EQ(Notes(b), 0);
  EXPECT_EQ(Notes(c), 1);
  // With 2 and 1 the text shows both the plural and the singular form. Without refusals the second
  // sentence is left out, as in the messages of the launch test.
  EXPECT_EQ(TQVDocumentMerge::HistoryNotesText(saved, refused),
            QStringLiteral("The history note was created for 2 records. 1 record was refused: you may not modify it "
                           "or it could not be saved."));
}

QV_INSTANTIATE_ENGINE_TEST(DMUMainWindow);

// ---------------------------------------------------------------------------

class TTestResults : public TfrmContactResults
{
public:
  using TfrmContactResults::TfrmContactResults;
  QTreeWidget *List() { return findChild<QTreeWidget *>(QStringLiteral("tlBlank")); }
};

TEST(ContactResults, RowsSortByTheirPageAndTheListSavesAsTabSeparatedUtf8)
{
  // The words are held outside the dialog, so they are cleared before and after the test to keep
  // the changed one from reaching other tests.
  QVClearRecords();
  QVRecords().SetDBWord(2106, QStringLiteral("Full Name"));
  TVarList rows(3);
  // The indexes are added as 10, 2, 9, which is also how they would sort as text; sorting them as
  // numbers gives 2, 9, 10.
  rows.Add({QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("Zoë")});
  rows.Add({QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("Lee, Ann")});
  rows.Add({QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("Tab\tin name")});
  TTestResults dlg;
  dlg.SetMessage(QStringLiteral("DMU Results"), QStringLiteral("Here is a list of those contacts (Display Name)."));
  dlg.SetRows(rows);
  dlg.SetMergeIndexVisible(true);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("DMU Results"));
  // The word set above takes the place of Display Name in the message as well as in the column
  // heading.
  EXPECT_EQ(dlg.findChild<QLabel *>(QStringLiteral("lblContactResults"))->text(),
            QStringLiteral("Here is a list of those contacts (Full Name)."));
  QTreeWidget *list = dlg.List();
  EXPECT_TRUE(list->isColumnHidden(TfrmContactResults::tlcNAKey));
  EXPECT_EQ(list->headerItem()->text(TfrmContactResults::tlcDisplayName), QStringLiteral("Full Name"));
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(0)->text(TfrmContactResults::tlcNAKey), QStringLiteral("5"));
  EXPECT_EQ(list->topLevelItem(2)->text(TfrmContactResults::tlcNAKey), QStringLiteral("7")); // 10 after 9

  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(dlg.SaveList(dir.filePath(QStringLiteral("list.txt")), error)) << error.toStdString();
  QFile f(dir.filePath(QStringLiteral("list.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The hidden key column is left out of the file. The tab inside a name becomes a space, since it
  // would otherwise start a new column, and each line ends in CR LF.
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("Merge List Index\tFull Name\r\n2\tLee, Ann\r\n"
                                                           "9\tTab in name\r\n10\tZoë\r\n"));
  EXPECT_FALSE(dlg.SaveList(dir.filePath(QStringLiteral("missing/list.txt")), error));
  EXPECT_FALSE(error.isEmpty());

  // An empty list: nothing to open.
  TTestResults empty;
  empty.SetRows(TVarList(3));
  EXPECT_FALSE(empty.findChild<QPushButton *>(QStringLiteral("btnOpenRecord"))->isEnabled());
  // Called directly, past the disabled button, to show that it copes with having no row to open.
  empty.OpenRecord();
  QVClearRecords();
}

} // namespace
