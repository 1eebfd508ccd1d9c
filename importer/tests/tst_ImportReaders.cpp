// The readers of other programs' databases: a GoldMine folder (columns,
// primary e-mail, history kinds, profile notes, additional contacts handed
// to the duplicate handler), an ACT! contact table, and the post office's
// contacts with their appointments, journal entries and tasks.

#include "ImportActDb.h"
#include "ImportGoldMineDb.h"
#include "ImportOutlookDb.h"
#include "ImportTestSupport.h"
#include "OLApi.h"
#include "QVContact.h"
#include "QVDateTime.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
#include "QVPostOffice.h"

#include <QTemporaryDir>

namespace
{

// What the duplicate handler was given.
class TRecordingSink : public TQVImportContactSink
{
public:
  // Flattens one call into one line: name, salutation, address count, phones as
  // description:number, group and company. A null company shows as "-", so an expected line that
  // ends in a bare "|" also proves that a company object with an empty name was handed over.
  void ImportContact(TQVPersonData *aPerson, TQVCompanyData *aCompany, const QString &aGroupName) override
  {
    QStringList phones;
    for (int i = 0; i < aPerson->Phones()->Count(); ++i)
      phones << aPerson->Phones()->GetPhone(i)->Description() + QLatin1Char(':') +
                    aPerson->Phones()->GetPhone(i)->PhoneNum();
    Contacts << QStringLiteral("%1|%2|%3 addresses|%4|%5|%6")
                    .arg(aPerson->DisplayName(), aPerson->Salutation())
                    .arg(aPerson->Addresses()->Count())
                    .arg(phones.join(QLatin1Char(',')), aGroupName,
                         aCompany ? aCompany->DisplayName() : QStringLiteral("-"));
  }
  QStringList Contacts;
};

// Gives each history as kind number, subject, note text and creator, in stored order. The date is
// left out, because an undated history gets the current time; the tests compare dates separately.
QStringList histories(TQVPersonData &aPerson)
{
  QStringList out;
  for (int i = 0; i < aPerson.Histories()->Count(); ++i) {
    const TQVHistory *h = aPerson.Histories()->GetHistory(i);
    out << QStringLiteral("%1|%2|%3|%4")
               .arg(int(h->HistType()))
               .arg(h->Subject(), h->HistNote()->Note(), h->Creator());
  }
  return out;
}

// A GoldMine folder whose tables are named in three letter cases.
void writeGoldMine(const QString &aFolder)
{
  // Cells are matched to the fields by position. The second account number holds a double quote,
  // so a look-up that pastes it unescaped into a filter would break or find the wrong rows.
  WriteDbf(aFolder + QStringLiteral("/CONTACT1.DBF"),
           {{"ACCOUNTNO", 'C', 20}, {"COMPANY", 'C', 40}, {"CONTACT", 'C', 40}, {"LASTNAME", 'C', 15},
            {"PHONE1", 'C', 25}, {"CREATEBY", 'C', 8}, {"CITY", 'C', 30}, {"RECID", 'C', 15}},
           {{"A1", "Lee Ltd", "Ann Lee", "Lee", "555-0100", "ME", "Rome", "r1"},
            {"A\"2", "Stone Inc", "Bob Stone", "Stone", "", "ME", "Oslo", "r2"}});
  WriteDbf(aFolder + QStringLiteral("/contsupp.dbf"),
           {{"ACCOUNTNO", 'C', 20}, {"RECTYPE", 'C', 1}, {"CONTACT", 'C', 40}, {"CONTSUPREF", 'C', 60},
            {"PHONE", 'C', 25}, {"EXT", 'C', 6}, {"FAX", 'C', 25}, {"DEAR", 'C', 20}, {"ADDRESS1", 'C', 40},
            {"CITY", 'C', 30}, {"NOTES", 'C', 60}, {"LASTDATE", 'D', 8}},
           {{"A1", "P", "E-mail Address", "old@lee.test", "", "", "", "", "", "", "", "20250102"},
            {"A1", "P", "E-mail Address", "ann@lee.test", "1", "", "", "", "", "", "", ""},
            {"A1", "P", "Web Site", "www.lee.test", "1", "", "", "", "", "", "", ""},
            {"A1", "C", "Fax Only", "assistant", "", "", "555-0199", "Dear F", "", "", "nightly", ""},
            {"A1", "C", "Carl Main", "", "555-0111", "12", "", "", "Via Roma 1", "Rome", "", ""},
            {"A\"2", "P", "Hobby", "", "", "", "", "", "", "", "", ""}});
  // NOTES is a memo field, so its texts lie in ConTHist.dbt beside the table. Row 3 has no date
  // and is the second row with a memo text; the test of the damaged table counts on that position.
  WriteDbf(aFolder + QStringLiteral("/ConTHist.dbf"),
           {{"ACCOUNTNO", 'C', 20}, {"RECTYPE", 'C', 2}, {"REF", 'C', 60}, {"ONDATE", 'D', 8}, {"NOTES", 'M', 10}},
           {{"A1", "CO", "Called", "20260105", "first call"},
            {"A1", "CI", "Rang back", "20260106", ""},
            {"A1", "MT", "Met", "", "at the fair"},
            {"A\"2", "CO", "Other account", "20260107", ""}});
  // Two ways to have no description: LASTNAME is listed with an empty one and PHONE1 is not
  // listed. Both columns then show the field name.
  WriteDbf(aFolder + QStringLiteral("/CONTUDEF.dbf"), {{"FIELD_NAME", 'C', 10}, {"FIELDDESC", 'C', 30}},
           {{"COMPANY", "Company"}, {"CONTACT", "Contact"}, {"CITY", "City"}, {"LASTNAME", ""}});
}

} // namespace

// Follows the field list from the table definitions to the cells: ACCOUNTNO, CREATEBY and RECID
// drop out, and each kind of primary profile row adds one column after those of CONTACT1.
TEST(ImportGoldMine, ColumnsAndCellsComeFromContact1AndThePrimarySupportRows)
{
  TGermanDesktop german;
  QTemporaryDir dir;
  writeGoldMine(dir.path());
  TImportGoldMine gm(dir.path());
  ASSERT_TRUE(gm.IsOpen()) << gm.LastError().toStdString();
  QStringList columns;
  gm.GetColumns(columns);
  // No bookkeeping fields; descriptions where ContUDef has one.
  EXPECT_EQ(Lines(columns),
            Lines({"Company", "Contact", "LASTNAME", "PHONE1", "City", "PrimaryE-mail Address", "PrimaryWeb Site"}));
  EXPECT_EQ(gm.GetContactNumber(), 2);
  // Bob Stone has no profile row marked primary, so both added columns stay empty for him rather
  // than shortening his row.
  EXPECT_EQ(Lines(SourceRows(gm)), Lines({"Lee Ltd|Ann Lee|Lee|555-0100|Rome|ann@lee.test|www.lee.test",
                                          "Stone Inc|Bob Stone|Stone||Oslo||"}));
  // Reading all rows moved the source on, so it has to go back before the current contact's
  // account is asked for.
  gm.StartFirst();
  EXPECT_EQ(gm.AccountNo(), QStringLiteral("A1"));
  EXPECT_EQ(gm.ContactName(), QStringLiteral("Ann Lee"));
}

// The three calls tested here work on the contact the reader stands on, so StartFirst and MoveNext
// decide whose support and history rows are found.
TEST(ImportGoldMine, HistoriesProfileNotesAndAdditionalContactsOfTheAccount)
{
  TGermanDesktop german;
  QTemporaryDir dir;
  writeGoldMine(dir.path());
  TImportGoldMine gm(dir.path());
  ASSERT_TRUE(gm.IsOpen()) << gm.LastError().toStdString();
  // Must come before the histories are read, since the name is written into each of them as its
  // creator.
  gm.SetCreatorName(QStringLiteral("Importer"));
  gm.StartFirst();
  TQVPersonData person;
  // Taken before the call so that the undated history, stamped during it, can't be earlier than
  // this.
  const TDateTime before = QVDateTime::Now();
  // The note is REF, a line break and the memo text. The break stays even when the memo is empty,
  // as in "Rang back\r\n".
  gm.Histories(&person);
  // CO a call placed, CI a call received, anything else a note.
  EXPECT_EQ(Lines(histories(person)), Lines({"16|Called|Called\r\nfirst call|Importer",
                                             "15|Rang back|Rang back\r\n|Importer",
                                             "3|Met|Met\r\nat the fair|Importer"}));
  EXPECT_EQ(person.Histories()->GetHistory(0)->Date(), QVDateTime::Encode(2026, 1, 5));
  EXPECT_TRUE(person.Histories()->GetHistory(0)->UseHistDate());
  EXPECT_GE(person.Histories()->GetHistory(2)->Date(), before); // no date: now

  TQVPersonData profile;
  // Profile notes come only from the P rows without the primary mark, dated by LASTDATE. The
  // primary e-mail and web site are left out here because they are already offered as columns.
  gm.ImportOtherContactInfo(&profile);
  EXPECT_EQ(Lines(histories(profile)), Lines({"3|E-mail Address|E-mail Address\r\nold@lee.test|Importer"}));
  EXPECT_EQ(profile.Histories()->GetHistory(0)->Date(), QVDateTime::Encode(2025, 1, 2));

  TRecordingSink sink;
  // Hands the two C rows of account A1 to the sink under the given group name. Carl's PHONE
  // arrives as "Main" and his street and city make one address.
  gm.ImportContacts(QStringLiteral("Fair 2026"), sink);
  // A fax alone gives one phone "Fax" and no address.
  EXPECT_EQ(Lines(sink.Contacts), Lines({"Fax Only|Dear F|0 addresses|Fax:555-0199|Fair 2026|",
                                         "Carl Main||1 addresses|Main:555-0111|Fair 2026|"}));

  // The second account, whose number holds a quote, finds only its own.
  gm.MoveNext();
  TQVPersonData second;
  gm.Histories(&second);
  // Adds to the same person, so the profile note follows the history. "Hobby" has no CONTSUPREF,
  // and unlike a history with an empty memo its note then gets no trailing line break.
  gm.ImportOtherContactInfo(&second);
  EXPECT_EQ(Lines(histories(second)), Lines({"16|Other account|Other account\r\n|Importer", "3|Hobby|Hobby|Importer"}));
}

// A reader that failed to open must still answer calls, with no columns and no contacts, and
// damage must show when the folder is opened rather than in the middle of an import.
TEST(ImportGoldMine, AFolderWithoutContact1OrWithADamagedTableIsRefused)
{
  QTemporaryDir empty;
  TImportGoldMine none(empty.path());
  EXPECT_FALSE(none.IsOpen());
  EXPECT_EQ(none.LastError(), QStringLiteral("Can not import GoldMine, selected directory does not contain a valid "
                                             "GoldMine Database."));
  // Starts with an entry to show that GetColumns empties the list it is given even when nothing is
  // open.
  QStringList columns{"stale"};
  none.GetColumns(columns);
  EXPECT_TRUE(columns.isEmpty());
  EXPECT_EQ(none.GetContactNumber(), 0);

  QTemporaryDir dir;
  writeGoldMine(dir.path());
  QFile memo(dir.filePath(QStringLiteral("ConTHist.dbt")));
  // ReadWrite keeps the content; WriteOnly alone would truncate the file to nothing before the cut
  // below.
  ASSERT_TRUE(memo.open(QIODevice::ReadWrite));
  // dBase memo files use blocks of 512 bytes, so 600 keeps the header block and 88 bytes of the
  // next. Row 1's short text survives, row 2 has none, and row 3 is the first whose text is gone.
  memo.resize(600);
  memo.close();
  TImportGoldMine damaged(dir.path());
  EXPECT_FALSE(damaged.IsOpen());
  EXPECT_TRUE(damaged.LastError().contains(QStringLiteral("ConTHist.dbf")) &&
              damaged.LastError().contains(QStringLiteral("row 3")))
      << damaged.LastError().toStdString();
}

namespace
{

// An ACT! database with an activity and note views, to try the history
// rules the .dbf reader has no data for.
class TFakeActView : public TActView
{
public:
  // Each row maps a field ID to its text. An ID that a row doesn't hold reads as an empty string.
  explicit TFakeActView(QList<QMap<int, QString>> aRows) : fRows(std::move(aRows)) {}
  // Ignores what is looked up and just goes to the first row, so a test must put the wanted row
  // there.
  void Lookup(int, const QString &, int) override { fRow = 0; }
  bool IsEOF() override { return fRow >= fRows.size(); }
  void MoveFirst() override { fRow = 0; }
  void MoveNext() override { ++fRow; }
  int RecordCount() override { return int(fRows.size()); }
  int FieldCount() override { return Fields; }
  QVariant FieldIDAt(int aPosition) override { return aPosition; }
  QString Label(const QVariant &aID) override { return QStringLiteral("Field %1").arg(aID.toInt()); }
  // The end check keeps at() from being called with a row index past the list.
  QString Data(const QVariant &aID) override { return IsEOF() ? QString() : fRows.at(fRow).value(aID.toInt()); }
  // Only remembers the ID and filters nothing: the view still gives all its rows, and the test
  // checks that the right contact was asked for.
  void SetContactScope(const QString &aID) override { Scope = aID; }
  QString Scope;
  // Set apart from the rows, so a test can shrink the view without new data. With columns starting
  // at position 6, seven fields offer positions 6 and 7.
  int Fields = 7;

private:
  QList<QMap<int, QString>> fRows;
  int fRow = 0;
};

// Hands out pointers to its own three views, which stay valid only as long as the database object.
// Login results are not returned by validateuser but left for Error() to report.
class TFakeActDatabase : public TActDatabase
{
public:
  TFakeActView Contacts{{{{1, "id-1"}, {6, "Ann"}, {7, "Lee"}}}};
  // As the expected histories show, field 25 is the kind, 27 the text and 28 the date. Text of 300
  // characters is there to pass the 250 that a subject takes from it.
  TFakeActView Activities{{{{25, "1"}, {26, "Own subject"}, {27, QString(300, QLatin1Char('x'))}, {28, "05.01.2026"}},
                           {{25, "0"}, {26, "Call"}, {27, "short"}, {28, ""}},
                           {{25, "2"}, {26, "Empty"}, {27, ""}, {28, "06.01.2026"}}}};
  // Notes keep their text in field 26 and their date in field 200. The first row, of kind 3 and
  // without a date, is expected to give no history.
  TFakeActView Notes{{{{25, "3"}, {26, "skipped"}, {200, ""}},
                      {{25, "0"}, {26, "placed"}, {200, "07.01.2026"}},
                      {{25, "5"}, {26, "a note"}, {200, "07.01.2026"}}}};
  bool Open(const QString &) override { return true; }
  bool IsMultiUser() override { return true; }
  void validateuser(const QString &aUser, const QString &aPassword) override
  {
    // Set afresh at each login, so a correct password after a wrong one clears the error.
    fError = !(aUser == QLatin1String("ann") && aPassword == QLatin1String("pw"));
  }
  bool Error() override { return fError; }
  bool IsOpen() override { return true; }
  void Close() override {}
  TActView *Contact() override { return &Contacts; }
  TActView *ACTIVITY() override { return &Activities; }
  TActView *NOTEHISTORY() override { return &Notes; }
  int FirstColumnPosition() const override { return 6; }
  QString LastError() const override { return {}; }

private:
  bool fError = false;
};

} // namespace

// Without views handed in, the reader takes the contact table straight from the .dbf file: each
// field is a column, and a stored date 20260105 is shown as 05.01.2026.
TEST(ImportAct, TheContactTableOpensAsDBaseWithEveryFieldAndNoHistory)
{
  TGermanDesktop german;
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("contacts.dbf"));
  WriteDbf(path, {{"COMPANY", 'C', 30}, {"CONTACT", 'C', 30}, {"PHONE", 'C', 20}, {"LASTMEET", 'D', 8}},
           {{"Lee Ltd", "Ann Lee", "555-0100", "20260105"}, {"Stone Inc", "Bob Stone", "", ""}});
  TImportAct act;
  ASSERT_TRUE(act.ConnectToDb(path, QString(), QString())) << act.LastError().toStdString();
  QStringList columns;
  act.GetColumns(columns);
  EXPECT_EQ(Lines(columns), Lines({"COMPANY", "CONTACT", "PHONE", "LASTMEET"}));
  EXPECT_EQ(Lines(SourceRows(act)), Lines({"Lee Ltd|Ann Lee|555-0100|05.01.2026", "Stone Inc|Bob Stone||"}));
  act.StartFirst();
  TQVPersonData person;
  act.Histories(&person);
  EXPECT_EQ(person.Histories()->Count(), 0);
  EXPECT_FALSE(TImportAct::HistoryNotice().isEmpty());

  TImportAct missing;
  EXPECT_FALSE(missing.ConnectToDb(dir.filePath(QStringLiteral("none.dbf")), QString(), QString()));
  EXPECT_TRUE(missing.LastError().contains(QStringLiteral("none.dbf")));
  // The list still holds the four names read above, so this also shows that a failed connection
  // clears it.
  missing.GetColumns(columns);
  EXPECT_TRUE(columns.isEmpty());
  EXPECT_EQ(missing.GetContactNumber(), 0);
}

// The kind number means different things in the two views: 0 gives history kind 15 for an activity
// but 16 for a note. Activities come before notes in the result.
TEST(ImportAct, ADatabaseWithViewsGivesActivitiesAndNotesByTheirKinds)
{
  TGermanDesktop german;
  auto owned = std::make_unique<TFakeActDatabase>();
  // The reader takes ownership just below; this pointer stays usable for checks only while the
  // reader lives.
  TFakeActDatabase *db = owned.get();
  TImportAct act(std::move(owned));
  EXPECT_FALSE(act.ConnectToDb(QStringLiteral("x.dbf"), QStringLiteral("ann"), QStringLiteral("wrong")));
  ASSERT_TRUE(act.ConnectToDb(QStringLiteral("x.dbf"), QStringLiteral("ann"), QStringLiteral("pw")));
  QStringList columns;
  act.GetColumns(columns);
  EXPECT_EQ(Lines(columns), Lines({"Field 6", "Field 7"}));
  act.SetCreatorName(QStringLiteral("Importer"));
  act.StartFirst();
  TQVPersonData person;
  const TDateTime before = QVDateTime::Now();
  act.Histories(&person);
  // The scope is field 1 of the current contact, the ID that ties the activities to it.
  EXPECT_EQ(db->Activities.Scope, QStringLiteral("id-1"));
  const QString x300(300, QLatin1Char('x'));
  // Activity 1 loses "Own subject": its subject is the first 250 characters of the text while the
  // note keeps all 300. Activity 2 has no text, so subject and note are empty, yet it still gives
  // a history.
  EXPECT_EQ(Lines(histories(person)),
            Lines({"3|" + x300.left(250) + "|" + x300 + "|Importer", "15|Call|short|Importer", "3|||Importer",
                   "16|placed|placed|Importer", "3|a note|a note|Importer"}));
  EXPECT_EQ(person.Histories()->GetHistory(0)->Date(), QVDateTime::Encode(2026, 1, 5));
  EXPECT_GE(person.Histories()->GetHistory(1)->Date(), before); // no date: now

  // Positions 1 to 5 are never offered: a view of five fields has no columns.
  db->Contacts.Fields = 5;
  act.GetColumns(columns);
  EXPECT_TRUE(columns.isEmpty());
}

namespace
{

// The user's post office with contacts, an appointment, a journal entry
// and a task.
class ImportOutlook : public ::testing::Test
{
protected:
  // The mailbox has to exist before the application logs in to it, and the login has to come
  // before a folder ID is asked for. A failed ASSERT here keeps the test body from running.
  void SetUp() override
  {
    Location.Provider = ptSQLite;
    Location.Server = fDir.filePath(QStringLiteral("po.db"));
    QString error;
    PO = TQVPostOffice::Open(Location, error);
    ASSERT_TRUE(PO) << error.toStdString();
    ASSERT_TRUE(PO->AddMailbox(QStringLiteral("alice"), QStringLiteral("Alice Example"),
                               QStringLiteral("alice@example.test"), QStringLiteral("pw-alice"), error));
    App = std::make_unique<TOLApiApplication>(Location, nullptr);
    App->Connect(QStringLiteral("alice"), QStringLiteral("pw-alice"));
  }

  QString folderId(int aFolder)
  {
    return App->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(aFolder)->Folder()->Id();
  }

  // Stores a copy of the item in alice's folder and returns its message ID, which other items use
  // as a link. EXPECT is used because ASSERT can't return from a function with a value.
  QString add(int aFolder, const QString &aClass, TQVMailItem aItem)
  {
    aItem.Mailbox = QStringLiteral("alice");
    aItem.FolderId = folderId(aFolder);
    aItem.BoxType = mboxPersonal;
    aItem.ClassName = aClass;
    QString error;
    EXPECT_TRUE(PO->AddItem(aItem, error)) << error.toStdString();
    return aItem.MessageId;
  }

  // Field names are stored with a prefix and in upper case: "FullName" becomes "OL-FULLNAME". The
  // body is what the reader later gives as column 65.
  QString contact(const QMap<QString, QString> &aFields, const QString &aBody = QString())
  {
    TQVMailItem item;
    for (auto it = aFields.cbegin(); it != aFields.cend(); ++it)
      item.Fields.insert(QStringLiteral("OL-") + it.key().toUpper(), it.value());
    item.PlainText = aBody;
    return add(oldfContacts, QStringLiteral("IPM.Contact"), item);
  }

  // Declared first so that it is destroyed last: the application and the post office let go of the
  // database before its folder is removed.
  QTemporaryDir fDir;
  TQVPostOfficeLocation Location;
  std::unique_ptr<TQVPostOffice> PO;
  std::unique_ptr<TOLApiApplication> App;
};

// Moves to the contact of that full name; the folder's order is the post
// office's.
bool goTo(TImportOutLook &aSource, const QString &aFullName)
{
  // On success the reader is left standing on the contact found, ready for GetByIndex or
  // Histories. Column 1 is the full name.
  aSource.StartFirst();
  for (int r = 0; r < aSource.GetContactNumber(); ++r, aSource.MoveNext()) {
    QString name;
    if (aSource.GetByIndex(1, name) && name == aFullName)
      return true;
  }
  return false;
}

// Asks for a stop once it has been given as many labels as the limit, so the limit counts steps
// and not positions.
class TCountingProgress : public TQVImportProgress
{
public:
  explicit TCountingProgress(int aStopAt) : fStopAt(aStopAt) {}
  void Start(int aMaximum) override { Maximum = aMaximum; }
  void Step(int, const QString &aLabel) override { Labels << aLabel; }
  bool Cancelled() override { return Labels.size() >= fStopAt; }
  void Finish() override { Finished = true; }
  int Maximum = -1;
  QStringList Labels;
  bool Finished = false;

private:
  int fStopAt;
};

} // namespace

TEST_F(ImportOutlook, SixtyFiveColumnsWithOutlooksOwnRulesForDatesAndGender)
{
  // The first of January 4501 is Outlook's way to say that no date is set. It is given in two
  // spellings, here and as Bob's anniversary, and both must read as empty.
  contact({{"FullName", "Ann Lee"}, {"FileAs", "Lee, Ann"}, {"Birthday", "01.01.4501"}, {"Gender", "0"},
           {"Business2TelephoneNumber", "555-0102"}, {"TTYTDDTelephoneNumber", "555-0150"},
           {"MailingAddressPostOfficeBox", "PO 7"}, {"User3", "third"}, {"Email2Address", "ann.work@example.test"}},
          QStringLiteral("Likes tea"));
  contact({{"FullName", "Bob Stone"}, {"FileAs", "Stone, Bob"}, {"Birthday", "01.12.1980"}, {"Gender", "2"},
           {"Anniversary", "4501-01-01"}});
  TImportOutLook outlook(*App);
  ASSERT_TRUE(outlook.LastError().isEmpty()) << outlook.LastError().toStdString();
  QStringList columns;
  outlook.GetColumns(columns);
  ASSERT_EQ(columns.size(), 65);
  EXPECT_EQ(outlook.GetContactNumber(), 2);
  QStringList names = outlook.AllContactsList();
  names.sort();
  EXPECT_EQ(Lines(names), Lines({"Lee, Ann", "Stone, Bob"}));
  struct TCell
  {
    const char *Contact;
    int Column;
    const char *Value;
  };
  // Columns count from 1. Gender 0 reads as empty and 2 as "Male".
  const TCell cells[] = {{"Ann Lee", 6, ""},          {"Ann Lee", 7, ""},        {"Ann Lee", 31, "ann.work@example.test"},
                         {"Ann Lee", 35, "555-0102"}, {"Ann Lee", 50, "555-0150"}, {"Ann Lee", 58, "PO 7"},
                         {"Ann Lee", 63, "third"},    {"Ann Lee", 65, "Likes tea"}, {"Bob Stone", 6, "01.12.1980"},
                         {"Bob Stone", 7, "Male"},    {"Bob Stone", 11, ""}};
  for (const TCell &c : cells) {
    SCOPED_TRACE(columns.value(c.Column - 1).toStdString());
    ASSERT_TRUE(goTo(outlook, QString::fromUtf8(c.Contact)));
    QString value;
    EXPECT_TRUE(outlook.GetByIndex(c.Column, value));
    EXPECT_EQ(value.toStdString(), c.Value);
  }
  outlook.StartFirst();
  QString created;
  EXPECT_TRUE(outlook.GetByIndex(TImportOutLook::kCreationTimeIndex, created));
  EXPECT_FALSE(created.isEmpty());
  EXPECT_FALSE(outlook.GetByIndex(66, created));

  // A stopped name list knows the contacts before the stop only.
  TCountingProgress progress(1);
  TImportOutLook stopped(*App, &progress);
  EXPECT_EQ(progress.Maximum, 2);
  EXPECT_TRUE(progress.Finished);
  EXPECT_EQ(stopped.AllContactsList().size(), 1);
  EXPECT_EQ(progress.Labels.value(0), QStringLiteral("Filling Contact List: Record 0 of 2"));
}

// An item belongs to a contact either through a recipient address, as the lunch does, or through
// the message IDs in its links field, as the journal entry and the task do.
TEST_F(ImportOutlook, AppointmentsJournalAndTasksOfTheContactBecomeNotes)
{
  TGermanDesktop german;
  const QString ann = contact({{"FullName", "Ann Lee"},
                               {"FileAs", "Lee, Ann"},
                               {"Email1Address", "ann@example.test"},
                               {"Email2Address", "ann.work@example.test"}});
  const QString bob = contact({{"FullName", "Bob Stone"}, {"FileAs", "Stone, Bob"}});

  TQVMailItem lunch; // sent to Ann's second address, no link
  lunch.Subject = QStringLiteral("Lunch");
  lunch.PlainText = QStringLiteral("Pasta");
  lunch.StartDate = QDateTime(QDate(2026, 2, 3), QTime(12, 0));
  lunch.EndDate = QDateTime(QDate(2026, 2, 3), QTime(13, 0));
  lunch.Recipients << TQVMailRecipient{QStringLiteral("ann.work@example.test"), QString(), mttTo, true};
  add(oldfCalendar, QStringLiteral("IPM.Appointment"), lunch);
  TQVMailItem journal; // linked to the first contact of the folder
  journal.Subject = QStringLiteral("Phoned");
  journal.PlainText = QStringLiteral("About the offer");
  journal.StartDate = QDateTime(QDate(2026, 2, 4), QTime(9, 30));
  journal.EndDate = QDateTime(QDate(2026, 2, 4), QTime(9, 45));
  journal.Fields.insert(QStringLiteral("OL-LINKS"), ann);
  add(oldfJournal, QStringLiteral("IPM.Activity"), journal);
  TQVMailItem task; // no start date, linked to both
  task.Subject = QStringLiteral("Send brochure");
  task.PlainText = QStringLiteral("By post");
  // Several links are separated by line feeds. Ann stands second here, so a reader that took only
  // the first link would miss her.
  task.Fields.insert(QStringLiteral("OL-LINKS"), bob + QLatin1Char('\n') + ann);
  add(oldfTasks, QStringLiteral("IPM.Task"), task);

  TImportOutLook outlook(*App);
  ASSERT_TRUE(outlook.LastError().isEmpty()) << outlook.LastError().toStdString();
  outlook.SetCreatorName(QStringLiteral("Alice Example"));
  ASSERT_TRUE(goTo(outlook, QStringLiteral("Ann Lee")));
  TQVPersonData person;
  outlook.Histories(&person);
  // The start and end times go on a line before the body. The task has neither, so its note is the
  // body alone.
  EXPECT_EQ(Lines(histories(person)),
            Lines({"3|Lunch|Start: 03.02.2026 12:00:00 End: 03.02.2026 13:00:00\r\nPasta|Alice Example",
                   "3|Phoned|Start: 04.02.2026 09:30:00 End: 04.02.2026 09:45:00\r\nAbout the offer|Alice Example",
                   "3|Send brochure|By post|Alice Example"}));
  EXPECT_TRUE(person.Histories()->GetHistory(0)->UseHistDate());
  EXPECT_EQ(person.Histories()->GetHistory(0)->Date(), QVDateTime::Encode(2026, 2, 3, 12));
  // Only the appointment is marked to use its own date; the journal entry is not, though it has a
  // start time too.
  EXPECT_FALSE(person.Histories()->GetHistory(1)->UseHistDate());

  ASSERT_TRUE(goTo(outlook, QStringLiteral("Bob Stone")));
  TQVPersonData second;
  outlook.Histories(&second);
  // Bob shares the task through its first link but gets neither the lunch nor the journal entry,
  // which name Ann alone.
  EXPECT_EQ(Lines(histories(second)), Lines({"3|Send brochure|By post|Alice Example"}));
}

TEST_F(ImportOutlook, APostOfficeThatCannotBeReachedLeavesAReaderWithoutContacts)
{
  TQVPostOfficeLocation nowhere;
  nowhere.Provider = ptSQLite;
  // SQLite creates a missing database file but not a missing folder, so this path can't be opened.
  nowhere.Server = fDir.filePath(QStringLiteral("missing/none.db"));
  TOLApiApplication app(nowhere, nullptr);
  TImportOutLook outlook(app);
  // The failure is kept as text in the reader, and the calls below must then find nothing to read
  // instead of failing themselves.
  EXPECT_TRUE(outlook.LastError().startsWith(QStringLiteral("Can not import OutLook")));
  EXPECT_EQ(outlook.GetContactNumber(), 0);
  outlook.StartFirst();
  QString value;
  EXPECT_FALSE(outlook.GetByIndex(1, value));
  TQVPersonData person;
  outlook.Histories(&person);
  EXPECT_EQ(person.Histories()->Count(), 0);
}
