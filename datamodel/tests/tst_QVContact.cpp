/*
 * Checks that contact records keep memory and database in step: the in-memory tests cover genders,
 * new records and company changes, and the engine tests save whole contacts and read the rows back
 * with plain SQL. An engine test fills a person in memory, calls SaveToDB on it once, and then
 * looks at both the tables and the record's own state. That second look matters after a failure,
 * when keys, change flags and pending removals must be as they were, or the next save would write
 * the wrong rows. The engine tests start from empty tables with one property definition, so
 * literal keys such as 1 can be expected. The user name in QVRecords() is shared state and has to
 * be set before a note is made.
 */
#include "QVContact.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "Records.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

// ---------------------------------------------------------------------------
// In memory

TEST(QVContactData, GenderTextsAreExact)
{
  // One record serves all the cases, so an unmatched text must replace the earlier gender: after
  // "Male", the lower-case "female" has to give gtUnknown and not leave gtMale standing.
  TQVPersonData p;
  const std::pair<const char *, TQVGenderType> cases[] = {
      {"Female", gtFemale}, {"Male", gtMale}, {"female", gtUnknown}, {"", gtUnknown}, {"M", gtUnknown}};
  for (const auto &[text, type] : cases) {
    SCOPED_TRACE(text);
    p.SetGender(QString::fromLatin1(text));
    EXPECT_EQ(p.GetGenderType(), type);
  }
}

TEST(QVContactData, NewContactsKnowTheirKindAndAreUnchanged)
{
  TQVPersonData person;
  TQVCompanyData company;
  EXPECT_EQ(person.ConType(), ctPerson);
  EXPECT_EQ(company.ConType(), ctCompany);
  EXPECT_FALSE(person.Modified());
  EXPECT_FALSE(person.IsCompanyCreated());
  // The link can be asked before there is any company or stored contact; -1 in both keys stands
  // for no row yet.
  EXPECT_EQ(person.NameLink()->CompanyKey(), -1);
  EXPECT_EQ(person.NameLink()->ContactKey(), -1);
}

TEST(QVContactData, CompanyChangeNotesOnlyForAnotherCompanyAndNotWhileReading)
{
  // The history notes take their creator and the quoted name from here, so it is set before the
  // first SetCompany.
  QVRecords().MailUserName = QStringLiteral("anna");
  TQVCompanyData acme;
  acme.SetDisplayName(QStringLiteral("Acme"));
  acme.SetDBKey(5);

  // In wmCreation mode the setters act as they do while a row is read: the company is taken over,
  // but no note is made and nothing counts as changed. Without this, merely loading a contact
  // would add a history note and leave its link marked for writing.
  TQVPersonData loading;
  loading.SetWriteMode(wmCreation);
  loading.SetCompany(&acme);
  loading.SetWriteMode(wmLocal);
  EXPECT_EQ(loading.Histories()->Count(), 0);
  EXPECT_FALSE(loading.CompanyChanged());
  EXPECT_FALSE(loading.NameLink()->Modified());
  EXPECT_EQ(loading.Company()->DisplayName(), QStringLiteral("Acme"));

  // The same call in the normal mode is a user's change. With no earlier company the note says
  // "set ... to"; with one, as for Globex further down, it says "changed ... from ... to".
  TQVPersonData person;
  person.SetCompany(&acme);
  ASSERT_EQ(person.Histories()->Count(), 1);
  TQVHistory *note = person.Histories()->GetHistory(0);
  EXPECT_EQ(note->Subject(), QStringLiteral("Associated Company Change"));
  EXPECT_EQ(note->HistType(), htNote);
  EXPECT_EQ(note->Creator(), QStringLiteral("anna"));
  EXPECT_EQ(note->HistNote()->Note(), QStringLiteral("\"anna\" set the associated company for this contact to \"Acme\"."));
  EXPECT_TRUE(person.CompanyChanged());
  // The link takes over the key of the company, 5 as set above.
  EXPECT_EQ(person.NameLink()->CompanyKey(), 5);

  person.SetCompany(&acme);
  EXPECT_EQ(person.Histories()->Count(), 1) << "the same company again is no change";

  // Globex has no key set, unlike Acme, and still counts as another company. The old name in the
  // note comes from the company being replaced.
  TQVCompanyData globex;
  globex.SetDisplayName(QStringLiteral("Globex"));
  person.SetCompany(&globex);
  ASSERT_EQ(person.Histories()->Count(), 2);
  EXPECT_EQ(person.Histories()->GetHistory(1)->HistNote()->Note(),
            QStringLiteral("\"anna\" changed the associated company for this contact from \"Acme\" to \"Globex\"."));
}

// ---------------------------------------------------------------------------
// On every engine

const QStringList kContactTables{
    QStringLiteral("QV_NAME"),          QStringLiteral("QV_NAME_LINK"),         QStringLiteral("QV_PHONE"),
    QStringLiteral("QV_ADDRESS"),       QStringLiteral("QV_EMAIL"),             QStringLiteral("QV_PRIMARY"),
    QStringLiteral("QV_NOTE"),          QStringLiteral("QV_HISTORY"),           QStringLiteral("QV_EVENT"),
    QStringLiteral("QV_NAME_EVENT"),    QStringLiteral("QV_CALLLIST_NAME"),     QStringLiteral("QV_SECURITY"),
    QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
    QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("QV_OPPORTUNITIES"),
    QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("QV_OPPORTUNITY_EVENT"),
    QStringLiteral("QV_OPPORTUNITY_PDATA"), QStringLiteral("QV_PID"), QStringLiteral("QV_PDATA")};

// Gives each engine test fresh contact tables, one property definition and one query for its
// saves. Tests that check every table allow for that definition: QV_PID holds 1 row when all the
// others hold 0.
class QVContactEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    // The base class comes first, since Con() is used in the rest of this method.
    QVEngineTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that method, so it has to be
    // asked for here before the connection is touched.
    if (IsSkipped() || HasFatalFailure())
      return;
    QVRecords().MailUserName = QStringLiteral("anna");
    ASSERT_TRUE(QVTestCreateTables(Con(), kContactTables));
    // The definition the property values below are values of.
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) "
                                      "VALUES (1, 'Account', 1, 1, 'PID-1')")});
    fQ = Con().MakeQuery();
  }
  // The fixture keeps ownership; callers must not delete the query or keep it beyond the test.
  TQVQuery *Q() { return fQ.get(); }

  // A person with everything a contact window fills in.
  static void FillPerson(TQVPersonData &aPerson)
  {
    // Only memory is filled here; rows appear when the caller saves the person. Several tests
    // count on these amounts: two phones, two primary choices, and one each of address, e-mail,
    // property, opportunity and event. The apostrophe in the last name checks that quotes survive
    // the way into the SQL and back.
    aPerson.SetFirstName(QStringLiteral("Ada"));
    aPerson.SetLastName(QStringLiteral("O'Lovelace"));
    aPerson.SetDisplayName(QStringLiteral("Ada O'Lovelace"));
    aPerson.SetActive(true);
    TQVPhone *office = aPerson.Phones()->New();
    office->SetDescription(QStringLiteral("Office"));
    office->SetAreaCode(QStringLiteral("030"));
    office->SetPhoneNum(QStringLiteral("1234"));
    TQVPhone *mobile = aPerson.Phones()->New();
    mobile->SetDescription(QStringLiteral("Mobile"));
    mobile->SetPhoneNum(QStringLiteral("0171 555"));
    // The primary phone is named by its object, because no phone has a key before the save.
    aPerson.Phones()->SetPrimPhone(office);
    TQVAddress *home = aPerson.Addresses()->New();
    home->SetDescription(QStringLiteral("Home"));
    home->SetCity(QStringLiteral("London"));
    aPerson.Addresses()->SetPrimAddress(home);
    TQVEmailItem *mail = aPerson.Emails()->New();
    mail->SetDescription(QStringLiteral("Work"));
    mail->SetEmail(QStringLiteral("ada@example.org"));
    TQVProperty *account = aPerson.Properties()->New();
    // Must match the PI_KEY inserted in SetUp; the opportunity's property below uses the same
    // definition.
    account->SetPropDefKey(1);
    account->SetStringValue(QStringLiteral("A-17"));
    TQVOpp *opp = aPerson.Opportunities()->New();
    opp->SetSubmittedBy(QStringLiteral("anna"));
    opp->SetDollarsDiscussed(5000);
    TQVOppProperty *budget = opp->Properties()->New();
    budget->SetPropDefKey(1);
    budget->SetStringValue(QStringLiteral("Q3"));
    // This history belongs to the opportunity and goes to QV_OPPORTUNITY_HISTORY, so it does not
    // add to the rows counted in QV_HISTORY.
    opp->Histories()->New()->SetSubject(QStringLiteral("Asked for a quote"));
    TQVEvent *event = aPerson.Events()->New();
    event->SetEventType(etScheduledCallBack);
    event->SetSubject(QStringLiteral("Call back"));
  }

  // Counts by contact key, so that the note of a person and that of a company saved along with it
  // can be told apart.
  int CreationNotes(int aKey)
  {
    return Count(Con(), QStringLiteral("QV_HISTORY"),
                 QStringLiteral("HI_SUBJECT = 'Contact Creation' AND HI_NA_KEY = ") + QString::number(aKey));
  }

  std::unique_ptr<TQVQuery> fQ;
};

TEST_P(QVContactEngineTest, APersonWithAllItsListsIsSavedInOneCall)
{
  TQVPersonData person;
  FillPerson(person);
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  const int key = person.DBKey();
  // The first row of an empty table gets key 1. The literal keys in the queries below rest on
  // this, so a failure here stops the test.
  ASSERT_EQ(key, 1);
  const QString k = QStringLiteral("1");
  // No test row was put in QV_SECURITY, and the saved contact then holds the rights of an
  // unsecured one.
  EXPECT_EQ(person.Rights(), QVUnsecuredContactRights);

  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CONTYPE, NA_ACTIVE, NA_CONTROL "
                                      "FROM QV_NAME")),
            QStringList({QStringLiteral("Ada"), QStringLiteral("O'Lovelace"), QStringLiteral("Ada O'Lovelace"),
                         QStringLiteral("1"), QStringLiteral("1"), person.GuidKey()}));
  EXPECT_GT(person.CreationDate(), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE"), QStringLiteral("PH_NA_KEY = 1")), 2);
  // Two phones are stored but Row is compared with a single one, the first of the result. Ordering
  // by key makes that the office phone, as the list is written in its own order.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT PH_DESCRIPTION, PH_AREACODE, PH_PHONE FROM QV_PHONE ORDER BY PH_KEY")),
            QStringList({QStringLiteral("Office"), QStringLiteral("030"), QStringLiteral("1234")}));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT AD_NA_KEY, AD_DESCRIPTION, AD_CITY FROM QV_ADDRESS")),
            QStringList({k, QStringLiteral("Home"), QStringLiteral("London")}));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT EM_NA_KEY, EM_EMAIL FROM QV_EMAIL")),
            QStringList({k, QStringLiteral("ada@example.org")}));
  // Two primary choices were made, the phone and the address, and each has its own row, told apart
  // by PR_TYPE.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_NA_KEY = 1 AND PR_TYPE = 200")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PRIMARY"), QStringLiteral("PR_NA_KEY = 1 AND PR_TYPE = 100")), 1);
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT NE_NA_KEY, EV_SUBJECT FROM QV_NAME_EVENT, QV_EVENT WHERE NE_EV_KEY = EV_KEY")),
            QStringList({k, QStringLiteral("Call back")}));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT OO_NA_KEY, OO_SUBMITTED_BY FROM QV_OPPORTUNITIES")),
            QStringList({k, QStringLiteral("anna")}));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_OO_KEY = 1")), 1);
  // A text value fills only the text column; PD_INT stays NULL, which Row shows as "<NULL>", and
  // does not become 0.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT PD_NA_KEY, PD_PI_KEY, PD_VARCHAR, PD_INT FROM QV_PDATA")),
            QStringList({k, QStringLiteral("1"), QStringLiteral("A-17"), QStringLiteral("<NULL>")}));
  // Here k is compared with the key of the opportunity, not of the person; both are 1 because each
  // is the first row of its table.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT RD_OO_KEY, RD_PI_KEY, RD_VARCHAR FROM QV_OPPORTUNITY_PDATA")),
            QStringList({k, QStringLiteral("1"), QStringLiteral("Q3")}));

  ASSERT_EQ(CreationNotes(key), 1);
  // The note's text lies in QV_NOTE and is reached through HI_NO_KEY, so this also proves that the
  // two rows were joined by the right key.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT HI_TYPE, HI_CREATOR, NO_NOTE FROM QV_HISTORY, QV_NOTE "
                                      "WHERE HI_NO_KEY = NO_KEY AND HI_SUBJECT = 'Contact Creation'")),
            QStringList({QStringLiteral("3"), QStringLiteral("anna"),
                         QStringLiteral("\"anna\" created \"Ada O'Lovelace\".")}));

  // Saving the stored contact again writes no second note.
  person.SetComment(QStringLiteral("Prefers e-mail"));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(CreationNotes(key), 1);
  // Still one row: the second save updated the contact by its key and did not insert another.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME")), 1);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME")), QStringLiteral("Prefers e-mail"));
}

// An event saved again with nothing changed (a task window closed as it
// came) writes nothing and is no failure, so no "could not be saved" with
// an empty reason reaches the user.
TEST_P(QVContactEngineTest, AnEventWithNothingToWriteSavesWithoutError)
{
  TQVPersonData person;
  FillPerson(person);
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  TQVEvent *event = person.Events()->GetEvent(0);
  ASSERT_NE(event, nullptr);
  // Saving the person also cleared the change flag of the event in its list. Without that the next
  // lines would not test a save with nothing to write.
  ASSERT_FALSE(event->GetModified());
  EXPECT_TRUE(event->SaveToDB(Q()));
  EXPECT_TRUE(event->ExecError().isEmpty()) << event->ExecError().toStdString();
  // A change still reaches the row.
  event->SetSubject(QStringLiteral("Call back on Monday"));
  ASSERT_TRUE(event->SaveToDB(Q())) << event->ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EV_SUBJECT FROM QV_EVENT")), QStringLiteral("Call back on Monday"));
}

TEST_P(QVContactEngineTest, ACompanyChangeIsNotedUnderTheContactsKey)
{
  // Neither record is stored yet, so the one save of the person has to write the company too, as
  // the link row needs both keys.
  TQVCompanyData acme;
  acme.SetDisplayName(QStringLiteral("Acme"));
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Bob"));
  person.SetCompany(&acme);
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();

  const int personKey = person.DBKey();
  const int companyKey = person.Company()->DBKey();
  ASSERT_GT(personKey, 0);
  ASSERT_GT(companyKey, 0);
  EXPECT_NE(personKey, companyKey);
  // NL_NA_KEY holds the company and NL_NA_SUB_KEY the person; swapping them would turn the
  // relation round.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT NL_NA_KEY, NL_NA_SUB_KEY FROM QV_NAME_LINK")),
            QStringList({QString::number(companyKey), QString::number(personKey)}));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY"),
                  QStringLiteral("HI_SUBJECT = 'Associated Company Change' AND HI_NA_KEY = ") +
                      QString::number(personKey)),
            1);
  // The change note was made while the person still had key -1. The save must give it the new key,
  // or it would be stored under no contact.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY"), QStringLiteral("HI_NA_KEY = -1")), 0);
  EXPECT_EQ(CreationNotes(personKey), 1);
  EXPECT_EQ(CreationNotes(companyKey), 1);

  // Another company later: the same link row now points at it.
  TQVCompanyData globex;
  globex.SetDisplayName(QStringLiteral("Globex"));
  person.SetCompany(&globex);
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME_LINK")), 1);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NL_NA_KEY FROM QV_NAME_LINK")), QString::number(person.Company()->DBKey()));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY"),
                  QStringLiteral("HI_SUBJECT = 'Associated Company Change' AND HI_NA_KEY = ") +
                      QString::number(personKey)),
            2);
}

TEST_P(QVContactEngineTest, AFailureHalfwayLeavesNoRowAndASecondSaveWritesItAll)
{
  // Two phones with one number break this index when the phone list, the
  // third list of a person, is written.
  QVTestExec(Con(), {QStringLiteral("CREATE UNIQUE INDEX IX_TEST_PHONE ON QV_PHONE (PH_PHONE)")});
  TQVPersonData person;
  FillPerson(person);
  // The mobile number becomes the same as the office number, 1234, so the second phone breaks the
  // unique index.
  person.Phones()->GetPhone(1)->SetPhoneNum(QStringLiteral("1234"));
  EXPECT_FALSE(person.SaveToDB(Q()));
  EXPECT_FALSE(person.ExecError().isEmpty());
  // Everything written before the phones must be gone again, the contact row and its creation note
  // included. QV_PID keeps the row from SetUp.
  for (const QString &table : kContactTables) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(Count(Con(), table), table == QLatin1String("QV_PID") ? 1 : 0);
  }
  // The records go back as well as the rows. Had a key been kept, the next save would take the
  // record for a stored one and try to update a row that was rolled back; had the change flag been
  // lost, it would be passed over.
  EXPECT_EQ(person.DBKey(), -1);
  EXPECT_TRUE(person.Modified());
  EXPECT_EQ(person.Phones()->GetPhone(0)->DBKey(), -1);
  EXPECT_TRUE(person.Phones()->GetPhone(0)->Modified());
  EXPECT_EQ(person.Opportunities()->GetOpp(0)->DBKey(), -1);

  person.Phones()->GetPhone(1)->SetPhoneNum(QStringLiteral("0171 555"));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(CreationNotes(person.DBKey()), 1);
  // The failed attempt must not leave its creation note behind in memory, or this save would store
  // two.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE"), QStringLiteral("PH_NA_KEY = ") + QString::number(person.DBKey())), 2);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PRIMARY")), 2);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITIES")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PDATA")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_PDATA")), 1);
}

TEST_P(QVContactEngineTest, ARemovalWaitsForTheNextSaveWhenASaveFails)
{
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Carla"));
  person.Phones()->New()->SetPhoneNum(QStringLiteral("111"));
  person.Phones()->New()->SetPhoneNum(QStringLiteral("222"));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  ASSERT_EQ(Count(Con(), QStringLiteral("QV_PHONE")), 2);

  // The phone's row is deleted before the e-mail list, the last one, fails.
  QVTestDropTables(Con(), {QStringLiteral("QV_EMAIL")});
  // Delete only moves the phone to DeletedItems; its row goes with the next save.
  person.Phones()->Delete(0);
  person.Emails()->New()->SetEmail(QStringLiteral("carla@example.org"));
  EXPECT_FALSE(person.SaveToDB(Q()));
  // The phone's DELETE was rolled back with the rest, so both rows are there, and the phone must
  // stay in DeletedItems or its row would never be removed.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE")), 2);
  EXPECT_EQ(person.Phones()->DeletedItems().Count(), 1);

  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_EMAIL")}));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE")), 1);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT PH_PHONE FROM QV_PHONE")), QStringLiteral("222"));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_EMAIL")), 1);
}

TEST_P(QVContactEngineTest, ARefusedRemovalFailsTheSaveAndStaysPending)
{
  const QString refTable = QStringLiteral("QV_TEST_PHONE_REF");
  // A run that stopped at a failed ASSERT_ does not reach the drop at the end, so a table left
  // over from it is removed first.
  QVTestDropTables(Con(), {refTable});
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Dora"));
  person.Phones()->New()->SetPhoneNum(QStringLiteral("111"));
  person.Phones()->New()->SetPhoneNum(QStringLiteral("222"));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  const int phoneKey = person.Phones()->GetPhone(0)->DBKey();
  // Read before the change, so the check after the failed save compares with what this engine
  // really returns for a comment that was not set.
  const QString storedComment = Value(Con(), QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME"));

  // Another row refers to the first phone, so its row cannot go.
  QVTestExec(Con(), {QStringLiteral("CREATE TABLE QV_TEST_PHONE_REF (R_KEY INTEGER NOT NULL PRIMARY KEY, "
                                    "R_PH_KEY INTEGER NOT NULL, CONSTRAINT FK_TEST_PHONE_REF FOREIGN KEY (R_PH_KEY) "
                                    "REFERENCES QV_PHONE (PH_KEY))"),
                     QStringLiteral("INSERT INTO QV_TEST_PHONE_REF (R_KEY, R_PH_KEY) VALUES (1, %1)").arg(phoneKey)});
  person.Phones()->Delete(0);
  person.SetComment(QStringLiteral("changed"));
  EXPECT_FALSE(person.SaveToDB(Q()));
  EXPECT_TRUE(person.ExecError().contains(QStringLiteral("QV_PHONE"))) << person.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE")), 2);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME")), storedComment)
      << "the rest of the save was rolled back";
  EXPECT_TRUE(person.Modified());
  ASSERT_EQ(person.Phones()->DeletedItems().Count(), 1);
  // Not just any phone is pending but the very one, still with its key, which the later DELETE
  // needs.
  EXPECT_EQ(person.Phones()->DeletedItems().GetQVItem(0)->DBKey(), phoneKey);

  // Saved alone, outside a transaction, the list says the same.
  EXPECT_FALSE(person.Phones()->SaveToDB(Q()));
  EXPECT_TRUE(person.Phones()->ExecError().startsWith(QStringLiteral("Failed in individual Item Deletion: ")));
  EXPECT_TRUE(person.Phones()->ExecError().contains(QStringLiteral("QV_PHONE")));
  EXPECT_EQ(person.Phones()->DeletedItems().Count(), 1);

  // Once nothing refers to it any more, the next save removes it.
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_TEST_PHONE_REF")});
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE")), 1);
  EXPECT_EQ(person.Phones()->DeletedItems().Count(), 0);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME")), QStringLiteral("changed"));
  // This table refers to QV_PHONE and is not one of the contact tables, so the test that made it
  // removes it.
  QVTestDropTables(Con(), {refTable});
}

TEST_P(QVContactEngineTest, LongNotesAndCommentsInFourByteCharactersAreSavedWhole)
{
  // 20,000 characters outside the basic plane: 80 KB in UTF-8.
  QString text;
  // Each character takes two QChars, so the text has a size() of 40,000 and a cut at any limit in
  // between would show in the comparison.
  for (int i = 0; i < 20000; ++i)
    text += QString::fromUcs4(U"\U0001F600", 1);
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Emil"));
  person.SetComment(text);
  TQVHistory *note = person.Histories()->New();
  note->SetHistType(htNote);
  note->SetSubject(QStringLiteral("Long"));
  note->HistNote()->SetNote(text);
  // The reason is shortened so that a failure does not fill the log if it quotes the long text.
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().left(300).toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NA_COMMENTS FROM QV_NAME")), text);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NO_NOTE FROM QV_HISTORY, QV_NOTE WHERE HI_NO_KEY = NO_KEY AND "
                                        "HI_SUBJECT = 'Long'")),
            text);
}

TEST_P(QVContactEngineTest, NulCharactersAreLeftOutOfEveryStoredText)
{
  // Joined in as a QChar, since a NUL inside the text must count as a character and not end it.
  const QChar nul(0);
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Nu") + nul + QStringLiteral("ll"));
  person.SetComment(nul + QStringLiteral("says hi"));
  person.Phones()->New()->SetPhoneNum(QStringLiteral("12") + nul + QStringLiteral("34"));
  TQVHistory *note = person.Histories()->New();
  note->SetHistType(htNote);
  note->SetSubject(QStringLiteral("Zero") + nul);
  note->HistNote()->SetNote(QStringLiteral("a") + nul + QStringLiteral("b"));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT NA_DISPLAYNAME, NA_COMMENTS FROM QV_NAME")),
            QStringList({QStringLiteral("Null"), QStringLiteral("says hi")}));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT PH_PHONE FROM QV_PHONE")), QStringLiteral("1234"));
  // LIKE finds the row even if something followed "Zero"; the exact comparison then shows whether
  // the NUL was left out.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT HI_SUBJECT, NO_NOTE FROM QV_HISTORY, QV_NOTE WHERE HI_NO_KEY = NO_KEY "
                                      "AND HI_SUBJECT LIKE 'Zero%'")),
            QStringList({QStringLiteral("Zero"), QStringLiteral("ab")}));
  // What the record holds is what the database holds.
  EXPECT_EQ(person.DisplayName(), QStringLiteral("Null"));
  EXPECT_EQ(note->HistNote()->Note(), QStringLiteral("ab"));
}

TEST_P(QVContactEngineTest, ATextLongerThanItsColumnFailsTheSaveAndWritesNothing)
{
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Fritz"));
  person.SetFirstName(QStringLiteral("Fritz"));
  TQVPhone *phone = person.Phones()->New();
  // One character more than the 25 the column takes.
  phone->SetPhoneNum(QString(26, QLatin1Char('1')));
  EXPECT_FALSE(person.SaveToDB(Q()));
  EXPECT_TRUE(person.ExecError().contains(QStringLiteral("PH_PHONE"))) << person.ExecError().toStdString();
  // The spaces around the number keep it from matching inside a longer one, so the limit itself
  // must be named.
  EXPECT_TRUE(person.ExecError().contains(QStringLiteral(" 25 "))) << person.ExecError().toStdString();
  for (const QString &table : kContactTables) {
    SCOPED_TRACE(table.toStdString());
    EXPECT_EQ(Count(Con(), table), table == QLatin1String("QV_PID") ? 1 : 0);
  }
  EXPECT_EQ(person.DBKey(), -1);

  // The limit counts characters, not bytes or UTF-16 units: 25 characters
  // outside the basic plane fit.
  QString phones;
  // 25 characters are 50 UTF-16 units and 100 bytes in UTF-8; counting either of those would
  // refuse this number.
  for (int i = 0; i < 25; ++i)
    phones += QString::fromUcs4(U"\U0001F4DE", 1);
  phone->SetPhoneNum(phones);
  // Now 51 characters against a limit of 50, in the contact's own row and no longer in a list.
  person.SetFirstName(QString(51, QLatin1Char('F')));
  EXPECT_FALSE(person.SaveToDB(Q()));
  EXPECT_TRUE(person.ExecError().contains(QStringLiteral("NA_FNAME"))) << person.ExecError().toStdString();
  EXPECT_TRUE(person.ExecError().contains(QStringLiteral(" 50 "))) << person.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME")), 0);

  // Exactly at the limit is allowed, for the name as for the phone.
  person.SetFirstName(QString(50, QLatin1Char('F')));
  ASSERT_TRUE(person.SaveToDB(Q())) << person.ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT PH_PHONE FROM QV_PHONE")), phones);
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT NA_FNAME FROM QV_NAME")), QString(50, QLatin1Char('F')));
}

TEST_P(QVContactEngineTest, AFailedCompanyFailsTheContact)
{
  // The company and the person can still be written, but not the link between them, so the save
  // fails after it has begun.
  QVTestDropTables(Con(), {QStringLiteral("QV_NAME_LINK")});
  TQVCompanyData acme;
  acme.SetDisplayName(QStringLiteral("Acme"));
  TQVPersonData person;
  person.SetDisplayName(QStringLiteral("Bob"));
  person.SetCompany(&acme);
  EXPECT_FALSE(person.SaveToDB(Q()));
  EXPECT_FALSE(person.ExecError().isEmpty());
  // Companies and persons share this table, so 0 means that neither was left behind.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME")), 0);
  EXPECT_EQ(person.Company()->DBKey(), -1);
}

TEST_P(QVContactEngineTest, WithoutADisplayNameNothingIsWrittenAndTheReasonIsGiven)
{
  // A first name alone does not stand in for the display name.
  TQVPersonData person;
  person.SetFirstName(QStringLiteral("Ada"));
  person.Phones()->New()->SetPhoneNum(QStringLiteral("1"));
  EXPECT_FALSE(person.SaveToDB(Q()));
  EXPECT_FALSE(person.ExecError().isEmpty());
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE")), 0);
  // The refused save must not leave a creation note in memory either, or a later successful save
  // would store it too.
  EXPECT_EQ(person.Histories()->Count(), 0);
}

TEST_P(QVContactEngineTest, ANameLinkFindsTheMembersStoredRow)
{
  // The contacts get the keys 1 to 3 in this order, and the link rows below name them by those
  // numbers.
  for (int key = 1; key <= 3; ++key) {
    TQVCompanyData c;
    c.SetDisplayName(QStringLiteral("Contact %1").arg(key));
    ASSERT_TRUE(c.SaveToDB(Q())) << c.ExecError().toStdString();
  }
  // The row is put in by hand, without NL_CONTROL, so the new link object below knows nothing of
  // it.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (4, 1, 2)")});
  TQVNameLink link;
  link.SetContactKey(2);
  // The search goes by the contact, NL_NA_SUB_KEY = 2, as the link has been given no company; it
  // finds the row with key 4.
  EXPECT_EQ(link.FindNameLinkKey(Q()), 4);
  link.SetCompanyKey(-1);
  link.SetModified(true);
  EXPECT_EQ(link.MakeSQL(Q()), QString()) << "no company, nothing to write";
  link.SetCompanyKey(3);
  // The save changes row 4 and adds none, so a contact keeps a single link row: company 1 becomes
  // 3, and NL_CONTROL gets the link's GUID.
  ASSERT_TRUE(link.SaveToDB(Q())) << link.ExecError().toStdString();
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME_LINK")), 1);
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL FROM QV_NAME_LINK")),
            QStringList({QStringLiteral("4"), QStringLiteral("3"), QStringLiteral("2"), link.GuidKey()}));
}

// Runs each TEST_P above once for every engine; the plain TESTs at the top need no database and
// run once.
QV_INSTANTIATE_ENGINE_TEST(QVContactEngineTest);

} // namespace
