// Saving whole contacts through the data filler: what one save costs, that
// a save that fails leaves nothing of the contact, and that several
// programs saving new contacts at the same moment all succeed.

#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDateTime.h"
#include "QVDBDataFiller.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "internal/QVSaveSnapshot_p.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>
#include <functional>
#include <typeinfo>
#include <memory>
#include <vector>

namespace {

const QStringList kTables{
    QStringLiteral("QV_NAME"),          QStringLiteral("QV_NAME_LINK"),         QStringLiteral("QV_PHONE"),
    QStringLiteral("QV_ADDRESS"),       QStringLiteral("QV_EMAIL"),             QStringLiteral("QV_PRIMARY"),
    QStringLiteral("QV_NOTE"),          QStringLiteral("QV_HISTORY"),           QStringLiteral("QV_EVENT"),
    QStringLiteral("QV_NAME_EVENT"),    QStringLiteral("QV_CALLLIST_NAME"),     QStringLiteral("QV_SECURITY")};

// The rows a new person of fillPerson takes: its name, two phones, an
// address, an e-mail address, and the creation note's entry and text.
const QStringList kRowTables{QStringLiteral("QV_NAME"),    QStringLiteral("QV_PHONE"),
                             QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"),
                             QStringLiteral("QV_HISTORY"), QStringLiteral("QV_NOTE")};
constexpr int kRowsPerPerson = 7;

// Every part carries the display name, so a test can tell that each row
// landed under its own contact.
void fillPerson(TQVPersonData &aPerson, const QString &aName)
{
  aPerson.SetFirstName(aName);
  aPerson.SetLastName(QStringLiteral("Tester"));
  aPerson.SetDisplayName(aName);
  aPerson.SetActive(true);
  for (const char *number : {"555-0100", "0171-0200"}) {
    TQVPhone *phone = aPerson.Phones()->New();
    phone->SetDescription(aName);
    phone->SetPhoneNum(QString::fromLatin1(number));
  }
  TQVAddress *home = aPerson.Addresses()->New();
  home->SetDescription(QStringLiteral("Home"));
  home->SetCity(aName);
  TQVEmailItem *mail = aPerson.Emails()->New();
  mail->SetDescription(aName);
  mail->SetEmail(aName + QStringLiteral("@example.org"));
}

int scalar(TQVADOConnection &aCon, const QString &aSQL)
{
  auto action = aCon.ExecuteSQL(aSQL);
  EXPECT_TRUE(action->ExecSuccess) << aSQL.toStdString() << "\n" << action->ExecErrors.toStdString();
  TQVQuery *ds = action->DataSet();
  return ds && ds->First() ? ds->Field(0).AsInteger() : -1;
}

TDateTime dateOf(TQVADOConnection &aCon, const QString &aSQL)
{
  auto action = aCon.ExecuteSQL(aSQL);
  TQVQuery *ds = action->DataSet();
  return action->ExecSuccess && ds && ds->First() ? ds->Field(0).AsDateTime() : -1;
}

std::vector<int> rowCounts(TQVADOConnection &aCon)
{
  std::vector<int> counts;
  for (const QString &table : kRowTables)
    counts.push_back(scalar(aCon, QStringLiteral("SELECT COUNT(*) FROM ") + table));
  return counts;
}

// The contacts whose rows are not all there, or not all under their own
// key: each has two phones, an address, an e-mail address and one history
// entry with its note, all carrying its display name.
int incompleteContacts(TQVADOConnection &aCon)
{
  return scalar(aCon, QStringLiteral(
                          "SELECT COUNT(*) FROM QV_NAME WHERE "
                          "(SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = NA_KEY AND PH_DESCRIPTION = NA_DISPLAYNAME) <> 2 "
                          "OR (SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = NA_KEY AND AD_CITY = NA_DISPLAYNAME) <> 1 "
                          "OR (SELECT COUNT(*) FROM QV_EMAIL WHERE EM_NA_KEY = NA_KEY AND EM_DESCRIPTION = NA_DISPLAYNAME) <> 1 "
                          "OR (SELECT COUNT(*) FROM QV_HISTORY, QV_NOTE WHERE HI_NA_KEY = NA_KEY AND HI_NO_KEY = NO_KEY) <> 1"));
}

class QVFillerSaveTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kTables));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
    fFiller->SetDBConnection(&Con());
  }
  void TearDown() override
  {
    fColleague.reset();
    fColleagueCon.reset();
    fFiller.reset();
    QVEngineTest::TearDown();
  }

  // The first column of the first row a statement reads, as text.
  std::string text(const QString &aSQL)
  {
    auto action = Con().ExecuteSQL(aSQL);
    TQVQuery *ds = action->DataSet();
    return action->ExecSuccess && ds && ds->First() ? ds->Field(0).AsString().toStdString() : std::string("<no row>");
  }
  // A colleague's program: a data filler on a connection of its own to the
  // same database, kept until the test ends; nullptr when it cannot connect.
  TQVDBDataFiller *Colleague()
  {
    fColleagueCon = QVTestConnect(GetParam());
    if (!fColleagueCon || !fColleagueCon->Connected())
      return nullptr;
    fColleague = std::make_unique<TQVDBDataFiller>(QStringLiteral("colleague"), false);
    fColleague->SetDBConnection(fColleagueCon.get());
    return fColleague.get();
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
  std::unique_ptr<TQVADOConnection> fColleagueCon;
  std::unique_ptr<TQVDBDataFiller> fColleague;
};

TEST_P(QVFillerSaveTest, ANewContactCostsOneStatementPerRowAndHoldsWhatItsRowsHold)
{
  // The first save on a connection reads each table's highest key (and a
  // server's clock) once.
  TQVPersonData first;
  fillPerson(first, QStringLiteral("First"));
  ASSERT_TRUE(fFiller->SaveItem(&first)) << first.ExecError().toStdString();

  TQVPersonData person;
  fillPerson(person, QStringLiteral("Second"));
  const quint64 before = Con().StatementCount();
  ASSERT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();
  EXPECT_EQ(Con().StatementCount() - before, quint64(kRowsPerPerson + 2))
      << "the transaction's begin and commit and one INSERT per row: no key query, no savepoint, no read-back";

  EXPECT_EQ(incompleteContacts(Con()), 0);
  EXPECT_EQ(rowCounts(Con()), std::vector<int>({2, 4, 2, 2, 2, 2}));
  // The record holds the moments its rows were stamped with, to the second.
  const QString key = QString::number(person.DBKey());
  EXPECT_EQ(person.TimeStamp(), dateOf(Con(), QStringLiteral("SELECT NA_TIMESTAMP FROM QV_NAME WHERE NA_KEY = ") + key));
  EXPECT_EQ(person.CreationDate(),
            dateOf(Con(), QStringLiteral("SELECT NA_CREATION_DATE FROM QV_NAME WHERE NA_KEY = ") + key));
  const TQVPhone *phone = person.Phones()->GetPhone(1);
  EXPECT_EQ(phone->TimeStamp(), dateOf(Con(), QStringLiteral("SELECT PH_TIMESTAMP FROM QV_PHONE WHERE PH_KEY = ") +
                                                  QString::number(phone->DBKey())));
  EXPECT_GT(person.TimeStamp(), first.TimeStamp() - 1.0 / 24) << "a moment of today, not of 1899";
}

TEST_P(QVFillerSaveTest, AUniqueIndexFaultLeavesNothingOfTheContact)
{
  TQVPersonData first;
  fillPerson(first, QStringLiteral("Taken"));
  ASSERT_TRUE(fFiller->SaveItem(&first)) << first.ExecError().toStdString();
  const std::vector<int> before = rowCounts(Con());
  // The e-mail address is the last row a person's save writes.
  QVTestExec(Con(), {QStringLiteral("CREATE UNIQUE INDEX IX_TEST_EMAIL ON QV_EMAIL (EM_EMAIL)")});

  TQVPersonData person;
  fillPerson(person, QStringLiteral("Clash"));
  person.Emails()->GetAddress(0)->SetEmail(QStringLiteral("Taken@example.org"));
  EXPECT_FALSE(fFiller->SaveItem(&person));
  EXPECT_FALSE(person.ExecError().isEmpty());
  EXPECT_EQ(rowCounts(Con()), before) << "nothing of the contact stays";
  EXPECT_EQ(person.DBKey(), -1);
  EXPECT_TRUE(person.Modified());

  person.Emails()->GetAddress(0)->SetEmail(QStringLiteral("Clash@example.org"));
  ASSERT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();
  EXPECT_EQ(incompleteContacts(Con()), 0);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), 2);
}

// A history entry and its note are written together or not at all.
TEST_P(QVFillerSaveTest, AHistoryEntryThatFailsLeavesNoNote)
{
  TQVPersonData person;
  fillPerson(person, QStringLiteral("Noted"));
  ASSERT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();
  auto noteOf = [&](const QString &aText) {
    auto entry = std::make_unique<TQVHistory>();
    entry->SetOwnerDBKey(person.DBKey());
    entry->SetHistType(htNote);
    entry->SetSubject(aText);
    entry->HistNote()->SetNote(aText);
    return entry;
  };
  std::unique_ptr<TQVHistory> first = noteOf(QStringLiteral("first"));
  ASSERT_TRUE(fFiller->SaveItem(first.get())) << first->ExecError().toStdString();
  const std::vector<int> before = rowCounts(Con());

  // The entry's INSERT, which runs after its note's, is refused.
  QVTestExec(Con(), {QStringLiteral("CREATE UNIQUE INDEX IX_TEST_HI_CONTROL ON QV_HISTORY (HI_CONTROL)")});
  std::unique_ptr<TQVHistory> clash = noteOf(QStringLiteral("clash"));
  clash->SetGuidKey(first->GuidKey());
  EXPECT_FALSE(fFiller->SaveItem(clash.get()));
  EXPECT_FALSE(clash->ExecError().isEmpty());
  EXPECT_EQ(rowCounts(Con()), before) << "neither the entry nor its note stays";
  EXPECT_EQ(clash->DBKey(), -1);
  EXPECT_EQ(clash->HistNote()->DBKey(), -1) << "the note is unwritten again";
  EXPECT_TRUE(clash->Modified());

  clash->SetGuidKey(TQVGUID::GenerateControl());
  ASSERT_TRUE(fFiller->SaveItem(clash.get())) << clash->ExecError().toStdString();
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY, QV_NOTE WHERE HI_NO_KEY = NO_KEY AND "
                                         "HI_KEY = ") +
                              QString::number(clash->DBKey())),
            1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NOTE")), before[5] + 1);
}

// A colleague's change to a person's company, saved while the person's
// window is open, survives every later save of the person: the company the
// person was read with is not written back.
TEST_P(QVFillerSaveTest, SavingAPersonKeepsAColleaguesChangeToItsCompany)
{
  TQVCompanyData company;
  company.SetDisplayName(QStringLiteral("Acme"));
  company.SetActive(true);
  company.Phones()->New()->SetPhoneNum(QStringLiteral("555-1000"));
  company.Addresses()->New()->SetCity(QStringLiteral("Old Town"));
  ASSERT_TRUE(fFiller->SaveItem(&company)) << company.ExecError().toStdString();
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Pat"));
  stored.SetCompany(&company);
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  const QString companyKey = QString::number(company.DBKey());

  // A opens the person, its company with it.
  std::unique_ptr<TQVPersonData> person =
      fFiller->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress | foCompany, 0, 0);
  ASSERT_TRUE(person);
  ASSERT_TRUE(person->IsCompanyCreated());
  ASSERT_EQ(person->Company()->DisplayName(), QStringLiteral("Acme"));
  EXPECT_FALSE(person->Modified()) << "reading a person is no change";

  // B, on a connection of its own, changes the company.
  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  std::unique_ptr<TQVCompanyData> theirs = colleague->FillCompanyDataByKey(company.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(theirs);
  theirs->SetDisplayName(QStringLiteral("Acme Renamed"));
  theirs->Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-2000"));
  theirs->Addresses()->GetAddress(0)->SetCity(QStringLiteral("New Town"));
  ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();

  // A edits a phone of the person and saves.
  person->Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-0199"));
  ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();

  EXPECT_EQ(text(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY = ") + companyKey),
            "Acme Renamed");
  EXPECT_EQ(text(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_NA_KEY = ") + companyKey),
            "555-2000");
  EXPECT_EQ(text(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS WHERE AD_NA_KEY = ") + companyKey),
            "New Town");
  EXPECT_EQ(text(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = ") +
                 QString::number(person->Phones()->GetPhone(0)->DBKey())),
            "555-0199")
      << "the person's own change is saved";
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = ") +
                              QString::number(stored.DBKey()) + QStringLiteral(" AND NL_NA_KEY = ") + companyKey),
            1)
      << "the person stays the company's";
}

// Gives every row of the tables a save writes a stamp from long ago, so
// that the next save of each gives it a new one.
void ageStamps(TQVADOConnection &aCon)
{
  const QString old = SQLDateTimeLiteral(aCon.ProviderType(),
                                         QVDateTime::FromQDateTime(QDateTime(QDate(2020, 1, 6), QTime(8, 30))));
  QVTestExec(aCon, {QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = ") + old,
                    QStringLiteral("UPDATE QV_PHONE SET PH_TIMESTAMP = ") + old,
                    QStringLiteral("UPDATE QV_ADDRESS SET AD_TIMESTAMP = ") + old,
                    QStringLiteral("UPDATE QV_EMAIL SET AD_TIMESTAMP = ") + old,
                    QStringLiteral("UPDATE QV_PRIMARY SET PR_TIMESTAMP = ") + old,
                    QStringLiteral("UPDATE QV_HISTORY SET HI_TIMESTAMP = ") + old,
                    QStringLiteral("UPDATE QV_NOTE SET NO_TIMESTAMP = ") + old});
}

// The records of a contact's save (its lists' records, their primaries and
// notes, its company's) that read as changed.
std::string changedParts(TQVContactData &aContact)
{
  TQVSaveSnapshot tree;
  tree.AddTree(&aContact);
  QStringList changed;
  for (TQVItem *item : tree.Items())
    if (item->Modified())
      changed << QString::fromLatin1(typeid(*item).name()) + QLatin1Char(' ') + QString::number(item->DBKey());
  return changed.join(QStringLiteral(", ")).toStdString();
}

// A saved record holds what its rows hold: nothing of it reads as changed,
// a second save writes nothing, and a change after it is written against
// the values the save wrote.
TEST_P(QVFillerSaveTest, ASavedContactHoldsWhatItWroteAndReadsAsUnchanged)
{
  TQVPersonData person;
  fillPerson(person, QStringLiteral("Lee"));
  person.Phones()->SetPrimPhone(person.Phones()->GetPhone(0));
  person.Addresses()->SetPrimAddress(person.Addresses()->GetAddress(0));
  ASSERT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();
  ageStamps(Con());
  std::unique_ptr<TQVPersonData> mine = fFiller->FillPersonDataByKey(person.DBKey(), foPhone | foAddress | foHistory, 0, 0);
  ASSERT_TRUE(mine);
  ASSERT_EQ(mine->Phones()->Count(), 2);
  ASSERT_GT(mine->Phones()->PPNLink()->DBKey(), 0);

  // One change in each kind of row, a new history note beside them.
  mine->SetComment(QStringLiteral("Met at the fair"));
  mine->Phones()->GetPhone(0)->SetExt(QStringLiteral("12"));
  mine->Addresses()->GetAddress(0)->SetCity(QStringLiteral("Lübeck"));
  mine->Emails()->GetAddress(0)->SetDescription(QStringLiteral("Work"));
  mine->Phones()->SetPrimPhone(mine->Phones()->GetPhone(1));
  TQVHistory *note = mine->Histories()->New();
  note->SetHistType(htNote);
  note->SetSubject(QStringLiteral("Call"));
  note->HistNote()->SetNote(QStringLiteral("Called back"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "after the save that changed them" : "after a second change of each");
    ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
    EXPECT_EQ(changedParts(*mine), "");
    const quint64 before = Con().StatementCount();
    ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
    EXPECT_EQ(Con().StatementCount(), before) << "nothing is written again";
    ageStamps(Con());
    mine->SetComment(QStringLiteral("Met at the fair twice"));
    mine->Phones()->GetPhone(0)->SetExt(QStringLiteral("13"));
    mine->Addresses()->GetAddress(0)->SetCity(QStringLiteral("Kiel"));
    mine->Phones()->SetPrimPhone(mine->Phones()->GetPhone(0));
    note->SetSubject(QStringLiteral("Call back"));
  }
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
  const QString key = QString::number(person.DBKey());
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_COMMENTS = 'Met at the fair twice' "
                                         "AND NA_KEY = ") + key), 1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_CITY = 'Kiel' AND AD_NA_KEY = ") +
                              key), 1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_SUBJECT = 'Call back' AND "
                                         "HI_NA_KEY = ") + key), 1);
}

// A company saved in memory, not read again, and then given to a person:
// the person's save succeeds, writes nothing of the company, and later
// saves of the person keep a colleague's change to the company.
TEST_P(QVFillerSaveTest, APersonGivenACompanyJustSavedInMemorySavesAndKeepsTheCompanyAsStored)
{
  TQVCompanyData company;
  company.SetDisplayName(QStringLiteral("Acme"));
  company.Phones()->New()->SetPhoneNum(QStringLiteral("555-1000"));
  company.Phones()->SetPrimPhone(company.Phones()->GetPhone(0));
  company.Addresses()->New()->SetCity(QStringLiteral("Old Town"));
  ASSERT_TRUE(fFiller->SaveItem(&company)) << company.ExecError().toStdString();
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Pat"));
  stored.SetCompany(&company);
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  ageStamps(Con());
  const QString companyKey = QString::number(company.DBKey());

  // The person's window, its company read with it.
  std::unique_ptr<TQVPersonData> person =
      fFiller->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress | foCompany, 0, 0);
  ASSERT_TRUE(person && person->IsCompanyCreated());
  // The company's window: the user renames it, changes its phone and its
  // address and saves.
  std::unique_ptr<TQVCompanyData> edited = fFiller->FillCompanyDataByKey(company.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(edited && edited->Phones()->Count() == 1 && edited->Addresses()->Count() == 1);
  edited->SetDisplayName(QStringLiteral("Acme Two"));
  edited->Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-1001"));
  edited->Addresses()->GetAddress(0)->SetCity(QStringLiteral("Mid Town"));
  ASSERT_TRUE(fFiller->SaveItem(edited.get())) << edited->ExecError().toStdString();
  EXPECT_EQ(changedParts(*edited), "");

  // The person's window is handed the company as saved; the user changes
  // one of the person's phones.
  person->SetCompany(edited.get());
  person->Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-0177"));
  ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();
  EXPECT_EQ(changedParts(*person), "");

  // A colleague changes the company's phone and address; the user changes
  // the person once more.
  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  std::unique_ptr<TQVCompanyData> theirs = colleague->FillCompanyDataByKey(company.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(theirs && theirs->Phones()->Count() == 1);
  theirs->Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-1002"));
  theirs->Addresses()->GetAddress(0)->SetCity(QStringLiteral("New Town"));
  ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();
  person->SetComment(QStringLiteral("Moved desks"));
  ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();

  EXPECT_EQ(text(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME WHERE NA_KEY = ") + companyKey), "Acme Two");
  EXPECT_EQ(text(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_NA_KEY = ") + companyKey), "555-1002");
  EXPECT_EQ(text(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS WHERE AD_NA_KEY = ") + companyKey), "New Town");
  EXPECT_EQ(text(QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME WHERE NA_KEY = ") + QString::number(stored.DBKey())),
            "Moved desks");
  EXPECT_EQ(text(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = ") +
                 QString::number(person->Phones()->GetPhone(0)->DBKey())),
            "555-0177");
}

// A person moved to another company, handed the company with a change the
// user has not saved yet: the person's save writes that change against the
// company as the user read it, not as the person's former company was.
TEST_P(QVFillerSaveTest, ACompanyCopyWritesTheOriginalsChangeAgainstTheRowAsTheOriginalWasRead)
{
  TQVCompanyData former;
  former.SetDisplayName(QStringLiteral("Former Ltd"));
  former.SetComment(QStringLiteral("Old account"));
  former.Phones()->New()->SetPhoneNum(QStringLiteral("555-4000"));
  former.Emails()->New()->SetEmail(QStringLiteral("info@former.test"));
  ASSERT_TRUE(fFiller->SaveItem(&former)) << former.ExecError().toStdString();
  TQVCompanyData next;
  next.SetDisplayName(QStringLiteral("Next Ltd"));
  next.Phones()->New()->SetPhoneNum(QStringLiteral("555-5000"));
  next.Emails()->New()->SetEmail(QStringLiteral("info@next.test"));
  ASSERT_TRUE(fFiller->SaveItem(&next)) << next.ExecError().toStdString();
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Jo"));
  stored.SetCompany(&former);
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();

  std::unique_ptr<TQVPersonData> person =
      fFiller->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress | foCompany, 0, 0);
  ASSERT_TRUE(person && person->IsCompanyCreated());
  std::unique_ptr<TQVCompanyData> picked = fFiller->FillCompanyDataByKey(next.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(picked);
  picked->SetDisplayName(QStringLiteral("Next Ltd (North)"));
  // A colleague meanwhile writes another field of the company.
  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  std::unique_ptr<TQVCompanyData> theirs = colleague->FillCompanyDataByKey(next.DBKey(), foPhone, 0, 0);
  ASSERT_TRUE(theirs);
  theirs->SetComment(QStringLiteral("New account"));
  ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();

  person->SetCompany(picked.get());
  // The person holds the company it was given, its e-mail addresses too.
  ASSERT_EQ(picked->Emails()->Count(), 1);
  ASSERT_EQ(person->Company()->Emails()->Count(), 1);
  EXPECT_EQ(person->Company()->Emails()->GetAddress(0)->Email(), QStringLiteral("info@next.test"));
  ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();
  EXPECT_TRUE(QVItemsWithSaveConflict(person.get()).empty());
  EXPECT_EQ(changedParts(*person), "");

  const QString key = QString::number(next.DBKey());
  auto action = Con().ExecuteSQL(QStringLiteral("SELECT NA_DISPLAYNAME, NA_COMMENTS FROM QV_NAME WHERE NA_KEY = ") + key);
  TQVQuery *ds = action->DataSet();
  ASSERT_TRUE(action->ExecSuccess && ds && ds->First());
  EXPECT_EQ(ds->Field(0).AsString().toStdString(), "Next Ltd (North)");
  EXPECT_EQ(ds->Field(1).AsString().toStdString(), "New account") << "the colleague's change stays";
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_COMMENTS = 'Old account'")), 1)
      << "the former company is left as it was";
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = ") +
                              QString::number(stored.DBKey()) + QStringLiteral(" AND NL_NA_KEY = ") + key),
            1);
}

// Two users change different fields of one person: both changes stay.
TEST_P(QVFillerSaveTest, TwoUsersChangingDifferentFieldsOfAPersonKeepBoth)
{
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Sam"));
  stored.SetComment(QStringLiteral("First met at the fair"));
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  std::unique_ptr<TQVPersonData> mine = fFiller->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
  ASSERT_TRUE(mine);

  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  std::unique_ptr<TQVPersonData> theirs = colleague->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
  ASSERT_TRUE(theirs);
  theirs->SetComment(QStringLiteral("Prefers e-mail"));
  ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();

  mine->SetFirstName(QStringLiteral("Samuel"));
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
  // A second change of the same record after its save writes that change
  // alone as well.
  mine->SetLastName(QStringLiteral("Tester-Smith"));
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();

  auto action = Con().ExecuteSQL(QStringLiteral("SELECT NA_FNAME, NA_LNAME, NA_COMMENTS FROM QV_NAME WHERE NA_KEY = ") +
                                 QString::number(stored.DBKey()));
  TQVQuery *ds = action->DataSet();
  ASSERT_TRUE(action->ExecSuccess && ds && ds->First());
  EXPECT_EQ(ds->Field(0).AsString().toStdString(), "Samuel");
  EXPECT_EQ(ds->Field(1).AsString().toStdString(), "Tester-Smith");
  EXPECT_EQ(ds->Field(2).AsString().toStdString(), "Prefers e-mail") << "the colleague's change stays";
}

// Two users change different fields of one phone and one address of a
// person: both changes of each row stay.
TEST_P(QVFillerSaveTest, TwoUsersChangingDifferentFieldsOfAPhoneAndAnAddressKeepBoth)
{
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Kim"));
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  const QString key = QString::number(stored.DBKey());
  std::unique_ptr<TQVPersonData> mine = fFiller->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(mine && mine->Phones()->Count() == 2 && mine->Addresses()->Count() == 1);

  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  std::unique_ptr<TQVPersonData> theirs = colleague->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(theirs && theirs->Phones()->Count() == 2 && theirs->Addresses()->Count() == 1);
  TQVPhone *theirPhone = theirs->Phones()->PhoneByGuid(mine->Phones()->GetPhone(0)->GuidKey());
  ASSERT_TRUE(theirPhone);
  theirPhone->SetExt(QStringLiteral("42"));
  theirs->Addresses()->GetAddress(0)->SetZip(QStringLiteral("10115"));
  ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();

  mine->Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-0199"));
  mine->Addresses()->GetAddress(0)->SetState(QStringLiteral("Berlin"));
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();

  const QString guid = SQLQuotedStr(mine->Phones()->GetPhone(0)->GuidKey());
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_CONTROL = %1 AND PH_PHONE = "
                                         "'555-0199' AND PH_EXTENSION = '42'")
                              .arg(guid)),
            1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = %1 AND AD_STATE = "
                                         "'Berlin' AND AD_ZIP = '10115'")
                              .arg(key)),
            1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = ") + key), 2);
}

// A colleague saves the person between two saves of this user's: after
// the user's own save the next one still writes only what the user changed
// since, on the rows as the save left them, so the colleague's change of
// another field stays and a change of the same field is met as a conflict.
TEST_P(QVFillerSaveTest, AColleaguesChangeBetweenTheUsersSavesStaysOrIsAConflict)
{
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Lou"));
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  const QString key = QString::number(stored.DBKey());
  std::unique_ptr<TQVPersonData> mine = fFiller->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
  ASSERT_TRUE(mine && mine->Phones()->Count() == 2);
  TQVPhone *myPhone = mine->Phones()->GetPhone(0);
  myPhone->SetPhoneNum(QStringLiteral("555-0111"));
  mine->SetFirstName(QStringLiteral("Louis"));
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();

  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  auto colleagueSaves = [&](const QString &aComment, const QString &aExt) {
    std::unique_ptr<TQVPersonData> theirs = colleague->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
    ASSERT_TRUE(theirs);
    TQVPhone *theirPhone = theirs->Phones()->PhoneByGuid(myPhone->GuidKey());
    ASSERT_TRUE(theirPhone);
    theirs->SetComment(aComment);
    theirPhone->SetExt(aExt);
    ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();
  };
  colleagueSaves(QStringLiteral("Prefers e-mail"), QStringLiteral("42"));

  mine->SetLastName(QStringLiteral("Tester-Smith"));
  myPhone->SetAreaCode(QStringLiteral("030"));
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_FNAME = 'Louis' AND NA_LNAME = "
                                         "'Tester-Smith' AND NA_COMMENTS = 'Prefers e-mail' AND NA_KEY = ") +
                              key),
            1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_PHONE = '555-0111' AND "
                                         "PH_AREACODE = '030' AND PH_EXTENSION = '42' AND PH_KEY = ") +
                              QString::number(myPhone->DBKey())),
            1);

  colleagueSaves(QStringLiteral("Call after five"), QStringLiteral("43"));
  mine->SetComment(QStringLiteral("Call before noon"));
  EXPECT_FALSE(fFiller->SaveItem(mine.get()));
  EXPECT_EQ(QVItemsWithSaveConflict(mine.get()).size(), 1u);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME WHERE NA_COMMENTS = 'Call after five' AND "
                                         "NA_KEY = ") +
                              key),
            1);
}

// Two users change the same field of one row: the second save writes
// nothing, says which fields the other user changed and to what, and
// writes after the user's choice either its own values or none of them.
// Either way, what the other user changed alone stays.
TEST_P(QVFillerSaveTest, TwoUsersChangingTheSameFieldMeetAConflictAndTheUserChooses)
{
  struct Case
  {
    const char *Name;
    bool Phone; // the phone's number, else the person's last name
    const char *Theirs;
    const char *Mine;
    bool Conflict;
    TQVConflictChoice Choice;
  };
  const Case cases[] = {
      {"write mine over theirs", true, "555-0111", "555-0222", true, TQVConflictChoice::WriteMine},
      {"keep theirs", true, "555-0111", "555-0222", true, TQVConflictChoice::KeepTheirs},
      {"the same value on both sides is no conflict", true, "555-0222", "555-0222", false, {}},
      {"a change of case alone is a change", false, "TESTER", "Tester-Jones", true, TQVConflictChoice::WriteMine},
  };
  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    TQVPersonData stored;
    fillPerson(stored, QStringLiteral("Lee"));
    ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
    const QString key = QString::number(stored.DBKey());
    std::unique_ptr<TQVPersonData> mine = fFiller->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
    std::unique_ptr<TQVPersonData> theirs = colleague->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
    ASSERT_TRUE(mine && theirs && mine->Phones()->Count() == 2);
    TQVPhone *myPhone = mine->Phones()->GetPhone(0);
    TQVPhone *theirPhone = theirs->Phones()->PhoneByGuid(myPhone->GuidKey());
    ASSERT_TRUE(theirPhone);
    const QString phoneKey = QString::number(myPhone->DBKey());
    auto storedValue = [&] {
      return text(c.Phone ? QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = ") + phoneKey
                          : QStringLiteral("SELECT NA_LNAME FROM QV_NAME WHERE NA_KEY = ") + key);
    };

    // The colleague changes the field and, alone, the comment.
    if (c.Phone)
      theirPhone->SetPhoneNum(QString::fromLatin1(c.Theirs));
    else
      theirs->SetLastName(QString::fromLatin1(c.Theirs));
    theirs->SetComment(QStringLiteral("Call after ten"));
    ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();

    // This user changes the same field and, alone, the first name.
    if (c.Phone)
      myPhone->SetPhoneNum(QString::fromLatin1(c.Mine));
    else
      mine->SetLastName(QString::fromLatin1(c.Mine));
    mine->SetFirstName(QStringLiteral("Leona"));
    const bool saved = fFiller->SaveItem(mine.get());
    ASSERT_EQ(saved, !c.Conflict) << mine->ExecError().toStdString();
    if (c.Conflict) {
      const std::vector<TQVItem *> conflicts = QVItemsWithSaveConflict(mine.get());
      ASSERT_EQ(conflicts.size(), 1u);
      TQVItem *item = conflicts.front();
      EXPECT_EQ(item, c.Phone ? static_cast<TQVItem *>(myPhone) : mine.get());
      const TQVSaveConflict *conflict = item->SaveConflict();
      EXPECT_EQ(conflict->Columns, QStringList{QLatin1String(c.Phone ? "PH_PHONE" : "NA_LNAME")});
      EXPECT_EQ(conflict->Read, QStringList{QLatin1String(c.Phone ? "555-0100" : "Tester")});
      EXPECT_EQ(conflict->Theirs, QStringList{QLatin1String(c.Theirs)});
      EXPECT_EQ(conflict->Mine, QStringList{QLatin1String(c.Mine)});
      EXPECT_GT(conflict->TheirTimeStamp, 0);
      EXPECT_EQ(storedValue(), c.Theirs) << "the colleague's value is still stored";
      EXPECT_EQ(text(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = ") + key), "Lee")
          << "nothing of the save was written";

      ASSERT_TRUE(item->ResolveSaveConflict(c.Choice));
      ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
      EXPECT_TRUE(QVItemsWithSaveConflict(mine.get()).empty());
      const char *kept = c.Choice == TQVConflictChoice::WriteMine ? c.Mine : c.Theirs;
      EXPECT_EQ(storedValue(), kept);
      EXPECT_EQ(c.Phone ? myPhone->PhoneNum() : mine->LastName(), QLatin1String(kept)) << "the window shows it";
    } else {
      EXPECT_EQ(storedValue(), c.Mine);
    }
    EXPECT_EQ(text(QStringLiteral("SELECT NA_FNAME FROM QV_NAME WHERE NA_KEY = ") + key), "Leona");
    EXPECT_EQ(text(QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME WHERE NA_KEY = ") + key), "Call after ten")
        << "the colleague's change of another field stays";
  }
}

// The writes of one save, each with whether it ran inside a transaction.
class TWriteLog
{
public:
  explicit TWriteLog(TQVADOConnection &aCon) : fCon(aCon)
  {
    aCon.SetKillHook([this](const QString &aStatement) {
      const QString head = aStatement.simplified().section(QLatin1Char(' '), 0, 0).toUpper();
      if (head == QLatin1String("INSERT") || head == QLatin1String("UPDATE") || head == QLatin1String("DELETE"))
        fWrites.push_back({aStatement.simplified(), fCon.InTransaction()});
      return false;
    });
  }
  ~TWriteLog() { fCon.SetKillHook({}); }
  struct TWrite
  {
    QString Statement;
    bool InTransaction;
  };
  const std::vector<TWrite> &Writes() const { return fWrites; }
  void Clear() { fWrites.clear(); }
  std::string Text() const
  {
    std::string out;
    for (const TWrite &w : fWrites)
      out += (w.InTransaction ? "  in a transaction: " : "  alone: ") + w.Statement.left(120).toStdString() + "\n";
    return out;
  }

private:
  TQVADOConnection &fCon;
  std::vector<TWrite> fWrites;
};

// A save that writes one row with one statement is whole by itself and runs
// without a transaction of its own (no BEGIN, no COMMIT, so the row is not
// held locked for a further round trip); a save that writes more than one
// row, or a row and a link, stays one transaction.
TEST_P(QVFillerSaveTest, ASaveOfOneRowRunsAloneAndASaveOfSeveralInOneTransaction)
{
  TQVCompanyData company;
  company.SetDisplayName(QStringLiteral("Acme"));
  company.SetActive(true);
  company.Phones()->New()->SetPhoneNum(QStringLiteral("555-1000"));
  company.Addresses()->New()->SetCity(QStringLiteral("Old Town"));
  ASSERT_TRUE(fFiller->SaveItem(&company)) << company.ExecError().toStdString();
  TQVCompanyData savedOther;
  savedOther.SetDisplayName(QStringLiteral("Other Ltd"));
  ASSERT_TRUE(fFiller->SaveItem(&savedOther)) << savedOther.ExecError().toStdString();
  // As the company picker hands it over: read from its row.
  std::unique_ptr<TQVCompanyData> picked = fFiller->FillCompanyDataByKey(savedOther.DBKey(), foPhone | foAddress, 0, 0);
  ASSERT_TRUE(picked);
  TQVCompanyData &otherCompany = *picked;

  struct Case
  {
    const char *Name;
    std::function<void(TQVPersonData &)> Change;
    const char *Table; // the one row written alone, or nullptr
    int Writes;        // otherwise: the writes made in one transaction (-1: some)
    // Counts 1 when the change is stored (%1 the person's key, %2 the company's).
    const char *Stored;
  };
  const Case cases[] = {
      {"a phone's number", [](TQVPersonData &p) { p.Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-0199")); },
       "QV_PHONE", 1, "SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = %1 AND PH_PHONE = '555-0199'"},
      {"an address's city", [](TQVPersonData &p) { p.Addresses()->GetAddress(0)->SetCity(QStringLiteral("Bonn")); },
       "QV_ADDRESS", 1, "SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = %1 AND AD_CITY = 'Bonn'"},
      {"an e-mail address", [](TQVPersonData &p) { p.Emails()->GetAddress(0)->SetEmail(QStringLiteral("a@b.test")); },
       "QV_EMAIL", 1, "SELECT COUNT(*) FROM QV_EMAIL WHERE EM_NA_KEY = %1 AND EM_EMAIL = 'a@b.test'"},
      {"the person's first name", [](TQVPersonData &p) { p.SetFirstName(QStringLiteral("Patricia")); }, "QV_NAME", 1,
       "SELECT COUNT(*) FROM QV_NAME WHERE NA_KEY = %1 AND NA_FNAME = 'Patricia'"},
      {"the company's city, through the person",
       [](TQVPersonData &p) { p.Company()->Addresses()->GetAddress(0)->SetCity(QStringLiteral("New Town")); },
       "QV_ADDRESS", 1, "SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = %2 AND AD_CITY = 'New Town'"},
      {"nothing", [](TQVPersonData &) {}, nullptr, 0, nullptr},
      {"a phone and an address",
       [](TQVPersonData &p) {
         p.Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-0299"));
         p.Addresses()->GetAddress(0)->SetCity(QStringLiteral("Köln"));
       },
       nullptr, 2,
       "SELECT COUNT(*) FROM QV_PHONE, QV_ADDRESS WHERE PH_NA_KEY = %1 AND PH_PHONE = '555-0299' AND AD_NA_KEY = %1 "
       "AND AD_CITY = 'Köln'"},
      {"the first name and a phone",
       [](TQVPersonData &p) {
         p.SetFirstName(QStringLiteral("Patrick"));
         p.Phones()->GetPhone(1)->SetPhoneNum(QStringLiteral("0171-0299"));
       },
       nullptr, 2,
       "SELECT COUNT(*) FROM QV_NAME, QV_PHONE WHERE NA_KEY = %1 AND NA_FNAME = 'Patrick' AND PH_NA_KEY = %1 AND "
       "PH_PHONE = '0171-0299'"},
      {"the person's phone and the company's city",
       [](TQVPersonData &p) {
         p.Phones()->GetPhone(0)->SetPhoneNum(QStringLiteral("555-0399"));
         p.Company()->Addresses()->GetAddress(0)->SetCity(QStringLiteral("Third Town"));
       },
       nullptr, 2,
       "SELECT COUNT(*) FROM QV_PHONE, QV_ADDRESS WHERE PH_NA_KEY = %1 AND PH_PHONE = '555-0399' AND AD_NA_KEY = %2 "
       "AND AD_CITY = 'Third Town'"},
      {"a phone removed", [](TQVPersonData &p) { p.Phones()->GetPhone(1)->Delete(); }, nullptr, -1,
       "SELECT CASE WHEN COUNT(*) = 1 THEN 1 ELSE 0 END FROM QV_PHONE WHERE PH_NA_KEY = %1"},
      {"another company", [&](TQVPersonData &p) { p.SetCompany(&otherCompany); }, nullptr, -1,
       "SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = %1 AND NL_NA_KEY = %3"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TQVCompanyData> acme = fFiller->FillCompanyDataByKey(company.DBKey(), foPhone | foAddress, 0, 0);
    ASSERT_TRUE(acme);
    TQVPersonData stored;
    fillPerson(stored, QStringLiteral("Pat"));
    stored.SetCompany(acme.get());
    ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
    std::unique_ptr<TQVPersonData> person =
        fFiller->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress | foCompany, 0, 0);
    ASSERT_TRUE(person && person->Phones()->Count() == 2 && person->IsCompanyCreated());
    c.Change(*person);
    TWriteLog log(Con());
    const quint64 before = Con().StatementCount();
    ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();
    const std::vector<TWriteLog::TWrite> &writes = log.Writes();
    if (c.Table) {
      ASSERT_EQ(writes.size(), 1u) << log.Text();
      EXPECT_TRUE(writes[0].Statement.startsWith(QStringLiteral("UPDATE ") + QLatin1String(c.Table),
                                                 Qt::CaseInsensitive))
          << log.Text();
      EXPECT_FALSE(writes[0].InTransaction) << log.Text();
      EXPECT_EQ(Con().StatementCount() - before, 1u) << "no BEGIN, no COMMIT";
    } else if (c.Writes == 0) {
      EXPECT_TRUE(writes.empty()) << log.Text();
    } else {
      if (c.Writes > 0)
        EXPECT_EQ(int(writes.size()), c.Writes) << log.Text();
      EXPECT_FALSE(writes.empty());
      for (const TWriteLog::TWrite &w : writes)
        EXPECT_TRUE(w.InTransaction) << log.Text();
    }
    EXPECT_FALSE(Con().InTransaction());
    if (c.Stored)
      EXPECT_EQ(scalar(Con(), QString::fromUtf8(c.Stored)
                                  .replace(QLatin1String("%1"), QString::number(stored.DBKey()))
                                  .replace(QLatin1String("%2"), QString::number(company.DBKey()))
                                  .replace(QLatin1String("%3"), QString::number(otherCompany.DBKey()))),
                1);
  }
}

// A one-row save that fails writes nothing and can be saved again; a save of
// two rows whose second statement fails leaves the first row as it was.
TEST_P(QVFillerSaveTest, AFailedSaveOfOneRowOrOfTwoLeavesTheRowsAsTheyWere)
{
  TQVPersonData taken;
  fillPerson(taken, QStringLiteral("Taken"));
  ASSERT_TRUE(fFiller->SaveItem(&taken)) << taken.ExecError().toStdString();
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Kai"));
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  const QString key = QString::number(stored.DBKey());
  // The e-mail address is the last row a person's save writes.
  QVTestExec(Con(), {QStringLiteral("CREATE UNIQUE INDEX IX_TEST_EMAIL ON QV_EMAIL (EM_EMAIL)")});
  auto cityCount = [&](const char *aCity) {
    return scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_ADDRESS WHERE AD_NA_KEY = %1 AND AD_CITY = '%2'")
                             .arg(key, QLatin1String(aCity)));
  };
  auto mailCount = [&](const char *aMail) {
    return scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_EMAIL WHERE EM_NA_KEY = %1 AND EM_EMAIL = '%2'")
                             .arg(key, QLatin1String(aMail)));
  };

  for (bool withAddress : {false, true}) {
    SCOPED_TRACE(withAddress ? "an address and the e-mail address" : "the e-mail address alone");
    std::unique_ptr<TQVPersonData> person = fFiller->FillPersonDataByKey(stored.DBKey(), foPhone | foAddress, 0, 0);
    ASSERT_TRUE(person && person->Emails()->Count() == 1);
    if (withAddress)
      person->Addresses()->GetAddress(0)->SetCity(QStringLiteral("Bremen"));
    person->Emails()->GetAddress(0)->SetEmail(QStringLiteral("Taken@example.org"));
    EXPECT_FALSE(fFiller->SaveItem(person.get()));
    EXPECT_FALSE(person->ExecError().isEmpty());
    EXPECT_FALSE(Con().InTransaction());
    EXPECT_EQ(cityCount("Bremen"), 0) << "nothing of the save stays";
    EXPECT_EQ(mailCount("Kai@example.org"), 1);
    EXPECT_TRUE(person->Modified() || person->Emails()->GetAddress(0)->Modified());

    // The user mends the address and saves again: all of it is written.
    person->Emails()->GetAddress(0)->SetEmail(withAddress ? QStringLiteral("kai2@example.org")
                                                          : QStringLiteral("kai1@example.org"));
    ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();
    EXPECT_EQ(mailCount(withAddress ? "kai2@example.org" : "kai1@example.org"), 1);
    EXPECT_EQ(cityCount("Bremen"), withAddress ? 1 : 0);
    // Back to the start for the next case.
    person->Emails()->GetAddress(0)->SetEmail(QStringLiteral("Kai@example.org"));
    ASSERT_TRUE(fFiller->SaveItem(person.get())) << person->ExecError().toStdString();
  }
}

// A colleague changed the phone a one-row save changes: nothing is written,
// the conflict names the phone, and the user's choice is then written.
TEST_P(QVFillerSaveTest, AOneRowSaveMeetsAColleaguesChangeOfTheSameField)
{
  TQVPersonData stored;
  fillPerson(stored, QStringLiteral("Ada"));
  ASSERT_TRUE(fFiller->SaveItem(&stored)) << stored.ExecError().toStdString();
  TQVDBDataFiller *colleague = Colleague();
  ASSERT_TRUE(colleague);
  std::unique_ptr<TQVPersonData> mine = fFiller->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
  std::unique_ptr<TQVPersonData> theirs = colleague->FillPersonDataByKey(stored.DBKey(), foPhone, 0, 0);
  ASSERT_TRUE(mine && theirs && mine->Phones()->Count() == 2);
  TQVPhone *myPhone = mine->Phones()->GetPhone(0);
  TQVPhone *theirPhone = theirs->Phones()->PhoneByGuid(myPhone->GuidKey());
  ASSERT_TRUE(theirPhone);
  const QString phoneKey = QString::number(myPhone->DBKey());
  auto stored_ = [&] {
    auto action = Con().ExecuteSQL(QStringLiteral("SELECT PH_PHONE, PH_EXTENSION FROM QV_PHONE WHERE PH_KEY = ") +
                                   phoneKey);
    TQVQuery *ds = action->DataSet();
    return action->ExecSuccess && ds && ds->First()
               ? ds->Field(0).AsString().toStdString() + "/" + ds->Field(1).AsString().toStdString()
               : std::string("<no row>");
  };
  theirPhone->SetPhoneNum(QStringLiteral("555-0111"));
  theirPhone->SetExt(QStringLiteral("7"));
  ASSERT_TRUE(colleague->SaveItem(theirs.get())) << theirs->ExecError().toStdString();

  myPhone->SetPhoneNum(QStringLiteral("555-0222"));
  EXPECT_FALSE(fFiller->SaveItem(mine.get()));
  const std::vector<TQVItem *> conflicts = QVItemsWithSaveConflict(mine.get());
  ASSERT_EQ(conflicts.size(), 1u);
  EXPECT_EQ(conflicts.front(), myPhone);
  EXPECT_EQ(conflicts.front()->SaveConflict()->Theirs, QStringList{QStringLiteral("555-0111")});
  EXPECT_EQ(stored_(), "555-0111/7") << "nothing of the save was written";
  EXPECT_FALSE(Con().InTransaction());

  ASSERT_TRUE(conflicts.front()->ResolveSaveConflict(TQVConflictChoice::WriteMine));
  ASSERT_TRUE(fFiller->SaveItem(mine.get())) << mine->ExecError().toStdString();
  EXPECT_EQ(stored_(), "555-0222/7") << "the user's number over theirs, their extension kept";
}

// The synchronisations link a person to a stored company through a stand-in
// holding only the company's key, name and control value: saving the person
// writes the link, never the stand-in's empty values over the company.
TEST_P(QVFillerSaveTest, LinkingAPersonThroughACompanyStandInLeavesTheCompanyAsStored)
{
  TQVCompanyData company;
  company.SetDisplayName(QStringLiteral("Stored Ltd"));
  company.SetComment(QStringLiteral("Key account"));
  company.SetActive(true);
  company.Phones()->New()->SetPhoneNum(QStringLiteral("555-3000"));
  ASSERT_TRUE(fFiller->SaveItem(&company)) << company.ExecError().toStdString();

  TQVCompanyData standIn;
  standIn.SetDBKey(company.DBKey());
  standIn.SetDisplayName(company.DisplayName());
  standIn.SetGuidKey(company.GuidKey());
  standIn.SetModified(false);
  TQVPersonData person;
  fillPerson(person, QStringLiteral("Linked"));
  person.SetCompany(&standIn);
  ASSERT_TRUE(fFiller->SaveItem(&person)) << person.ExecError().toStdString();

  const QString key = QString::number(company.DBKey());
  auto action = Con().ExecuteSQL(QStringLiteral("SELECT NA_COMMENTS, NA_ACTIVE FROM QV_NAME WHERE NA_KEY = ") + key);
  TQVQuery *ds = action->DataSet();
  ASSERT_TRUE(action->ExecSuccess && ds && ds->First());
  EXPECT_EQ(ds->Field(0).AsString().toStdString(), "Key account");
  EXPECT_EQ(ds->Field(1).AsInteger(), 1);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_KEY = ") + key +
                              QStringLiteral(" AND NL_NA_SUB_KEY = ") + QString::number(person.DBKey())),
            1);
}

// A refusal that names the primary key is a taken key, whether or not the
// writer can see the other writer's row: here a snapshot older than that
// row hides it.
TEST_P(QVFillerSaveTest, AKeyTakenOutOfSightOfTheWritersSnapshotIsTakenAgainAbove)
{
  if (GetParam() != QVTestEngine::MariaDB)
    GTEST_SKIP() << "MariaDB keeps a snapshot for a whole transaction on request; on SQLite a writer holds the "
                    "lock and PostgreSQL skips a taken key without a refusal";
  TQVPersonData first;
  fillPerson(first, QStringLiteral("First"));
  ASSERT_TRUE(fFiller->SaveItem(&first)) << first.ExecError().toStdString();

  QVTestExec(Con(), {QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL REPEATABLE READ")});
  ASSERT_TRUE(Con().BeginTrans());
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), 1);
  {
    // Another user saves a person, taking the next keys of every table.
    TQVDBDataFiller *colleague = Colleague();
    ASSERT_TRUE(colleague);
    TQVPersonData theirs;
    fillPerson(theirs, QStringLiteral("Theirs"));
    ASSERT_TRUE(colleague->SaveItem(&theirs)) << theirs.ExecError().toStdString();
  }
  TQVPersonData mine;
  fillPerson(mine, QStringLiteral("Mine"));
  EXPECT_TRUE(fFiller->SaveItem(&mine)) << mine.ExecError().toStdString();
  EXPECT_TRUE(Con().CommitTrans());
  QVTestExec(Con(), {QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")});

  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(DISTINCT NA_KEY) FROM QV_NAME")), 3);
  EXPECT_EQ(incompleteContacts(Con()), 0);
}

// ---------------------------------------------------------------------------
// Several programs at once

constexpr int kWriters = 4;
constexpr int kContactsPerWriter = 150;

QString env(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

// One writer process of the test below: started by it with the database's
// connection data, it saves its share of new contacts and fails on the
// first save that fails. Run on its own, it has nothing to do.
TEST(QVFillerSaveWriter, SavesItsShareOfNewContacts)
{
  if (env("QV_SAVE_WRITER").isEmpty())
    GTEST_SKIP() << "started only by the concurrent-save test";
  TQVADOConnection con;
  con.SetProviderType(static_cast<TADOProviderType>(env("QV_SAVE_PROVIDER").toInt()));
  con.SetServer(env("QV_SAVE_SERVER"));
  con.SetDatabaseName(env("QV_SAVE_DB"));
  con.SetUserName(env("QV_SAVE_USER"));
  con.SetPassword(env("QV_SAVE_PASSWORD"));
  con.SetConnected(true);
  ASSERT_TRUE(con.Connected()) << con.ConnectErrors.toStdString();
  TQVDBDataFiller filler(QStringLiteral("writer"), false);
  filler.SetDBConnection(&con);
  // All writers start together.
  const qint64 startAt = env("QV_SAVE_START_AT").toLongLong();
  while (QDateTime::currentMSecsSinceEpoch() < startAt)
    QThread::msleep(5);
  for (int i = 0; i < kContactsPerWriter; ++i) {
    TQVPersonData person;
    fillPerson(person, QStringLiteral("W%1-%2").arg(env("QV_SAVE_WRITER")).arg(i));
    ASSERT_TRUE(filler.SaveItem(&person)) << "save " << i << ": " << person.ExecError().toStdString();
  }
}

TEST_P(QVFillerSaveTest, FourProgramsSavingNewContactsAtOnceAllSucceed)
{
  const QVTestDatabase db = QVTestDatabaseFor(GetParam());
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QV_SAVE_PROVIDER"), QString::number(int(db.Provider)));
  environment.insert(QStringLiteral("QV_SAVE_SERVER"), db.Server);
  environment.insert(QStringLiteral("QV_SAVE_DB"), db.DBName);
  environment.insert(QStringLiteral("QV_SAVE_USER"), db.UserName);
  environment.insert(QStringLiteral("QV_SAVE_PASSWORD"), db.Password);
  environment.insert(QStringLiteral("QV_SAVE_START_AT"),
                     QString::number(QDateTime::currentMSecsSinceEpoch() + 1500));
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int w = 0; w < kWriters; ++w) {
    auto p = std::make_unique<QProcess>();
    environment.insert(QStringLiteral("QV_SAVE_WRITER"), QString::number(w));
    p->setProcessEnvironment(environment);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=QVFillerSaveWriter.SavesItsShareOfNewContacts")});
    ASSERT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
    writers.push_back(std::move(p));
  }
  for (int w = 0; w < kWriters; ++w) {
    QProcess &p = *writers[static_cast<size_t>(w)];
    ASSERT_TRUE(p.waitForFinished(300000)) << "writer " << w << " did not finish";
    const QByteArray output = p.readAll();
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << "writer " << w << ":\n" << output.toStdString();
  }

  const int total = kWriters * kContactsPerWriter;
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM QV_NAME")), total);
  EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(DISTINCT NA_DISPLAYNAME) FROM QV_NAME")), total);
  EXPECT_EQ(incompleteContacts(Con()), 0);
  EXPECT_EQ(rowCounts(Con()), std::vector<int>({total, 2 * total, total, total, total, total}));
  const std::pair<const char *, const char *> keys[] = {{"QV_NAME", "NA_KEY"},    {"QV_PHONE", "PH_KEY"},
                                                        {"QV_ADDRESS", "AD_KEY"}, {"QV_EMAIL", "EM_KEY"},
                                                        {"QV_HISTORY", "HI_KEY"}, {"QV_NOTE", "NO_KEY"}};
  for (const auto &[table, key] : keys) {
    SCOPED_TRACE(table);
    EXPECT_EQ(scalar(Con(), QStringLiteral("SELECT COUNT(DISTINCT %1) FROM %2").arg(QLatin1String(key), QLatin1String(table))),
              scalar(Con(), QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))))
        << "no key is used twice";
  }
}

QV_INSTANTIATE_ENGINE_TEST(QVFillerSaveTest);

} // namespace
