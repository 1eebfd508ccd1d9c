/*
 * Checks the records that hang on a contact: phones, addresses, emails, primaries, history with
 * its notes, and events with their links. The first part compares UPDATE texts on a connection
 * that is not opened, the second tests list and type rules in memory, and the third saves to real
 * tables on each engine. There a list takes its owner's key from a stub contact, SaveToDB writes
 * or deletes the rows, and the result is checked by plain SQL or by loading a second list.
 * Expected keys such as 1 or 2 rely on the tables being empty at the start of each test.
 */
#include "QVContactManager.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestLoaders.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

namespace {

// Stands in for a contact: the lists' owner, of a kind, possibly with a
// company whose lists primaries may point into.
class TStubContact : public TQVItem, public TQVContactKind, public TQVCompanyListsSource
{
public:
  // The key is the only contact data a list can take from the stub. It ends up in the owner
  // columns, such as PH_NA_KEY, of the rows a list inserts.
  explicit TStubContact(int aKey, TQVContactType aType = ctPerson) : fType(aType) { SetDBKey(aKey); }
  TQVContactType ConType() const override { return fType; }
  TQVPhoneList *CompanyPhoneList() override { return CompanyPhones; }
  TQVAddressList *CompanyAddressList() override { return nullptr; }
  TQVEmailList *CompanyEmailList() override { return nullptr; }

  // Not owned, and null for a contact without a company. A test that sets it must keep the
  // company's list alive as long as the person's list may look into it.
  TQVPhoneList *CompanyPhones = nullptr;

private:
  TQVContactType fType;
};

// A fixed moment in which each part differs from the others, so swapped fields in a date literal
// would show up in the expected texts.
TDateTime Date()
{
  return QVDateTime::Encode(2026, 1, 2, 3, 4, 5);
}

// ---------------------------------------------------------------------------
// Statement texts

TEST(QVRecordStatements, UpdateTextsOfEveryRecord)
{
  TQVADOConnection con;
  // The provider alone sets the form of the literals. A set key makes each record below build an
  // UPDATE and not an INSERT.
  con.SetProviderType(ptMySQL);
  TQVQuery q(&con);

  TQVPhone phone;
  phone.SetDBKey(7);
  phone.SetOwnerDBKey(3);
  phone.SetGuidKey(QStringLiteral("G"));
  phone.SetDescription(QStringLiteral("Work"));
  phone.SetPhoneNum(QStringLiteral("555"));
  phone.SetExt(QStringLiteral("12"));
  phone.SetCountryCode(QStringLiteral("1"));
  phone.SetAreaCode(QStringLiteral("206"));
  phone.SetPhoneRO(1);

  TQVAddress address;
  address.SetDBKey(7);
  address.SetOwnerDBKey(3);
  address.SetGuidKey(QStringLiteral("G"));
  address.SetDescription(QStringLiteral("Home"));
  address.SetCity(QStringLiteral("Oslo"));
  // Has no counterpart in the expected text: the address UPDATE leaves out AD_RO, while the
  // phone's writes PH_RO.
  address.SetAddrRO(1);

  TQVEmailItem email;
  email.SetDBKey(7);
  email.SetOwnerDBKey(3);
  email.SetGuidKey(QStringLiteral("G"));
  email.SetDescription(QStringLiteral("Work"));
  email.SetEmail(QStringLiteral("a@b"));

  TQVPrimary primary;
  primary.SetDBKey(7);
  primary.SetOwnerDBKey(3);
  primary.SetGuidKey(QStringLiteral("G"));
  primary.SetAD_PH_KEY(9);
  // Written to PR_TYPE as the number 200, so the value of the enumerator is part of the stored
  // data and must not change.
  primary.SetPrimType(ptPrimaryPhone);

  TQVHistory history;
  history.SetDBKey(7);
  history.SetOwnerDBKey(3);
  history.SetGuidKey(QStringLiteral("G"));
  // The history row refers to its note by key, so this 11 is what the text has as HI_NO_KEY.
  history.HistNote()->SetDBKey(11);
  history.SetHistType(htOutgoingCall);
  // Asks for the date set on the next line to be used. NewHistoryTakesServerTimeAndNoteKey leaves
  // this out and gets the server's time.
  history.SetUseHistDate(true);
  history.SetDate(Date());
  history.SetSubject(QStringLiteral("S"));
  history.SetCreator(QStringLiteral("C"));
  history.SetMsgInfo(QStringLiteral("M"));

  // The external timestamp is never set here, so its zero value appears in the text as 1899-12-30,
  // day zero of TDateTime.
  TQVEvent event;
  event.SetDBKey(7);
  event.SetGuidKey(QStringLiteral("G"));
  event.SetEventType(etScheduledAppointment);
  event.SetExtId(QStringLiteral("X"));
  event.SetBeginDate(Date());
  event.SetEndDate(Date());
  event.SetPriority(2);
  event.SetPhone(QStringLiteral("P"));
  event.SetSubject(QStringLiteral("S"));
  event.SetLocation(QStringLiteral("L"));
  event.SetBodyText(QStringLiteral("B"));
  event.SetCreator(QStringLiteral("C"));
  event.SetTaskCompleted(true);

  TQVEventNameLink link;
  link.SetDBKey(7);
  link.SetGuidKey(QStringLiteral("G"));
  link.SetEventKey(8);
  link.SetNameKey(3);

  // Records of different types share one loop through the base pointer. They are locals of this
  // test, so the table must not outlive them.
  const struct
  {
    TQVItem *Item;
    const char *Expected;
  } cases[] = {
      {&phone, "UPDATE QV_PHONE Set PH_NA_KEY = 3,PH_DESCRIPTION = 'Work',PH_PHONE = '555',PH_EXTENSION = '12',"
               "PH_COUNTRYCODE = '1',PH_AREACODE = '206',PH_RO = 1,PH_CONTROL = 'G',PH_TIMESTAMP = NOW() "
               "WHERE PH_KEY = 7"},
      {&address, "UPDATE QV_ADDRESS Set AD_NA_KEY = 3,AD_DESCRIPTION = 'Home',AD_ADDR = '',AD_CITY = 'Oslo',"
                 "AD_STATE = '',AD_ZIP = '',AD_COUNTRY = '',AD_URL = '',AD_EMAIL = '',AD_CONTROL = 'G',"
                 "AD_TIMESTAMP = NOW() WHERE AD_KEY = 7"},
      {&email, "UPDATE QV_EMAIL Set EM_NA_KEY = 3,EM_DESCRIPTION = 'Work',EM_EMAIL = 'a@b',AD_CONTROL = 'G',"
               "AD_TIMESTAMP = NOW() WHERE EM_KEY = 7"},
      {&primary, "UPDATE QV_PRIMARY SET PR_NA_KEY = 3,PR_AD_PH_KEY = 9,PR_TYPE = 200,PR_CONTROL = 'G',"
                 "PR_TIMESTAMP = NOW() WHERE PR_KEY = 7"},
      {&history, "UPDATE QV_HISTORY Set HI_NA_KEY = 3,HI_NO_KEY = 11,HI_TYPE = 16,HI_DATE = '2026-01-02 03:04:05',"
                 "HI_SUBJECT = 'S',HI_CREATOR = 'C',HI_MSGINFO = 'M',HI_CONTROL = 'G',HI_TIMESTAMP = NOW() "
                 "WHERE HI_KEY = 7"},
      {&event, "UPDATE QV_EVENT Set EV_TYPE = 11,EV_EXT_ID = 'X',EV_EXT_TIMESTAMP = '1899-12-30 00:00:00',"
               "EV_BEGIN_DATE = '2026-01-02 03:04:05',EV_END_DATE = '2026-01-02 03:04:05',EV_PRIORITY = 2,"
               "EV_PHONE = 'P',EV_SUBJECT = 'S',EV_LOCATION = 'L',EV_MEMO = 'B',EV_CREATOR = 'C',EV_CONTROL = 'G',"
               "EV_TIMESTAMP = NOW(),EV_TASKCOMPLETED = 1 WHERE EV_KEY = 7"},
      {&link, "UPDATE QV_NAME_EVENT Set NE_EV_KEY = 8,NE_NA_KEY = 3,NE_CONTROL = 'G',NE_TIMESTAMP = NOW() "
              "WHERE NE_KEY = 7"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Expected);
    // Built before SaveMoment is read below, because the expected text must carry the same moment
    // that this call wrote.
    const QString sql = c.Item->MakeSQL(&q);
    // The rows are stamped with the moment of the save, written as a literal.
    EXPECT_EQ(sql.toStdString(), QString::fromLatin1(c.Expected)
                                     .replace(QStringLiteral("NOW()"), SQLDateTimeLiteral(ptMySQL, c.Item->SaveMoment()))
                                     .toStdString());
    c.Item->SetModified(false);
    EXPECT_TRUE(c.Item->MakeSQL(&q).isEmpty()) << "nothing is built for an unmodified record";
  }
}

// ---------------------------------------------------------------------------
// In memory

TEST(QVAddressList, EmailOnlyEntriesCountAsEmailsNotAddresses)
{
  // The list works without an owner as long as nothing is saved.
  TQVAddressList list(nullptr);
  TQVAddress *mail = list.New();
  // Both entries carry the description Work on purpose, so that only their kind can tell them
  // apart in the lookups below.
  mail->SetDescription(QStringLiteral("Work"));
  mail->SetEmail(QStringLiteral("a@example.com"));
  TQVAddress *street = list.New();
  street->SetData(99, QStringLiteral("Work"), QStringLiteral("1 Main St"), QString(), QStringLiteral("Oslo"),
                  QString(), QString(), QString(), QString(), QString());
  // The street text ends in a line break even though the argument after it was empty, so callers
  // that compare Addr must expect the trailing break.
  EXPECT_EQ(street->Addr(), QStringLiteral("1 Main St\r\n"));

  EXPECT_TRUE(mail->IsEmail());
  EXPECT_FALSE(street->IsEmail());
  EXPECT_EQ(list.AddressesCount(), 1);
  EXPECT_EQ(list.EmailsCount(), 1);
  // The email entry was added first, so this lookup has to skip it and not just return entry 0.
  EXPECT_EQ(list.FirstAddress(), street);
  EXPECT_EQ(list.FirstEmail(), mail);
  // The flag picks the kind: true searches the email entries, false the street addresses. Case
  // counts, so work in small letters finds nothing.
  EXPECT_EQ(list.AddressByDescription(QStringLiteral("Work"), true), mail);
  EXPECT_EQ(list.AddressByDescription(QStringLiteral("Work"), false), street);
  EXPECT_EQ(list.AddressByDescription(QStringLiteral("work"), false), nullptr);
}

TEST(QVPhoneList, CompanyPhoneAsPrimaryIsSearchedInTheCompanyList)
{
  TStubContact company(20, ctCompany);
  TQVPhoneList companyPhones(&company);
  TQVPhone *switchboard = companyPhones.New();
  // The key is set as a load would set it. A phone of the company is named by its key in the
  // person's primary link, so it needs one here.
  switchboard->SetWriteMode(wmCreation);
  switchboard->SetDBKey(300);
  switchboard->SetWriteMode(wmLocal);

  TStubContact person(10);
  person.CompanyPhones = &companyPhones;
  TQVPhoneList phones(&person);
  // Stays unsaved and has no key of its own yet, the same state as a primary that was never
  // chosen. A lookup by key alone would confuse the two.
  TQVPhone *own = phones.New();
  EXPECT_EQ(phones.PrimPhone(), nullptr) << "an unset primary names no phone, not the first unsaved one";

  // Clears what New may have marked, so the check below sees only the change made by SetPrimPhone.
  phones.SetModified(false);
  phones.SetPrimPhone(switchboard);
  EXPECT_TRUE(phones.PPNFromComp());
  EXPECT_TRUE(phones.Modified());
  EXPECT_EQ(phones.PrimPhone(), switchboard);
  EXPECT_EQ(phones.PPNLink()->AD_PH_KEY(), 300);
  EXPECT_EQ(phones.PPNLink()->PrimType(), ptPrimaryPhone);

  // Choosing an own phone has to reset the company mark, or the lookup would go on searching the
  // company's list. It also works before the phone has a key.
  phones.SetPrimPhone(own);
  EXPECT_FALSE(phones.PPNFromComp());
  EXPECT_EQ(phones.PrimPhone(), own);
}

TEST(QVHistoryList, CompanyListAlsoShowsMembersHistory)
{
  TStubContact company(1, ctCompany), person(2, ctPerson);
  EXPECT_TRUE(TQVHistoryList(&company).RetrieveMemberSubOrgHistory());
  EXPECT_FALSE(TQVHistoryList(&person).RetrieveMemberSubOrgHistory());
}

TEST(QVHistory, StoredTypeIsKeptWhileOtherKindsShowAsNotes)
{
  // Types 1, 2 and 15 to 17 show as themselves, and the other numbers tried here show as notes.
  // Type 4, for example, reads as htNote through HistType but stays 4 in StoredHistType, so saving
  // does not lose it.
  const struct
  {
    int Stored;
    TQVHistType Shown;
  } cases[] = {{1, htEmailSent}, {2, htEmailReceived}, {3, htNote},   {4, htNote},       {11, htNote},
               {15, htIncomingCall}, {16, htOutgoingCall}, {17, htWYWO}, {18, htNote}, {0, htNote}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Stored);
    TQVHistory h;
    h.SetWriteMode(wmCreation);
    h.SetHistType(static_cast<TQVHistType>(c.Stored));
    h.SetWriteMode(wmLocal);
    EXPECT_EQ(h.HistType(), c.Shown);
    EXPECT_EQ(h.StoredHistType(), c.Stored);
    EXPECT_FALSE(h.Modified());
  }
  TQVHistory h;
  // A fax shows as a note, so setting htNote equals the type already shown and must not overwrite
  // the stored one. Code that writes back the type it has read would otherwise turn each fax into
  // a note. A type that differs from the shown one, as htEmailSent does, replaces it.
  h.SetStoredHistType(htFaxSent);
  h.SetModified(false);
  h.SetHistType(htNote);
  EXPECT_EQ(h.StoredHistType(), htFaxSent) << "choosing the type already shown changes nothing";
  h.SetHistType(htEmailSent);
  EXPECT_EQ(h.StoredHistType(), htEmailSent);
  EXPECT_TRUE(h.Modified());
}

// ---------------------------------------------------------------------------
// On every engine

class QVRecordSave : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // The base SetUp can end in a skip or a fatal failure without stopping this one, and there may
    // be no connection then.
    if (IsSkipped() || HasFatalFailure())
      return;
    // No QV_NAME: the stub contacts have no rows, so no foreign key to it.
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_PHONE"), QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"),
                QStringLiteral("QV_PRIMARY"), QStringLiteral("QV_NOTE"), QStringLiteral("QV_HISTORY"),
                QStringLiteral("QV_EVENT"), QStringLiteral("QV_NAME_EVENT"), QStringLiteral("QV_SECURITY"),
                QStringLiteral("QV_CALLLIST_NAME")}));
    fDS = Con().MakeQuery();
  }

  int Scalar(const QString &aSQL) { return Con().ExecuteScalarSQL(aSQL); }
  // Gives the first column of the first row, or an empty string if there is no row. A comparison
  // with an empty text would therefore also pass on a missing row.
  QString Text(const QString &aSQL)
  {
    auto a = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
  }

  std::unique_ptr<TQVQuery> fDS;
  // Key 5 is the contact in the SQL texts of these tests, and rows with contact 6 belong to
  // somebody else.
  TStubContact fContact{5};
};

TEST_P(QVRecordSave, PhoneEditKeepsReadOnlyMarkAndTextsRoundTrip)
{
  // Mixes apostrophes, double quotes and backslashes, because engines differ in whether a
  // backslash escapes the next character. The backslash before the last apostrophe would break the
  // literal if only quotes were doubled on an engine that does escape with it.
  const QString odd = QStringLiteral("O'Hara \\ \"Desk\" \\'");
  TQVPhoneList phones(&fContact);
  TQVPhone *p = phones.New();
  p->SetDescription(odd);
  p->SetPhoneNum(QStringLiteral("555-0100"));
  p->SetAreaCode(QStringLiteral("206"));
  p->SetPhoneRO(1);
  ASSERT_TRUE(phones.SaveToDB(fDS.get())) << p->ExecError().toStdString();
  EXPECT_EQ(p->DBKey(), 1);

  // A second list is filled from the tables, so the checks see what was stored and not what the
  // first list still holds in memory.
  TQVPhoneList loaded(&fContact);
  QVTestLoad::Phones(Con(), 5, loaded);
  ASSERT_EQ(loaded.Count(), 1);
  TQVPhone *l = loaded.GetPhone(0);
  EXPECT_EQ(l->Description(), odd);
  EXPECT_EQ(l->PhoneRO(), 1);
  EXPECT_EQ(l->OwnerDBKey(), 5);
  EXPECT_FALSE(l->Modified());

  l->SetPhoneNum(QStringLiteral("555-0199"));
  ASSERT_TRUE(loaded.SaveToDB(fDS.get())) << l->ExecError().toStdString();
  // The phone UPDATE writes PH_RO from the object. The mark survives the edit only because the
  // load had filled it in.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PH_RO FROM QV_PHONE WHERE PH_KEY = 1")), 1);
  EXPECT_EQ(Text(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_KEY = 1")), QStringLiteral("555-0199"));
}

TEST_P(QVRecordSave, AddressUpdateNeverChangesReadOnlyMark)
{
  TQVAddressList list(&fContact);
  TQVAddress *a = list.New();
  a->SetDescription(QStringLiteral("Home"));
  a->SetAddrRO(1);
  ASSERT_TRUE(list.SaveToDB(fDS.get())) << a->ExecError().toStdString();
  // The insert stored 1. The update omits AD_RO, so this 0 stays in memory while the city in the
  // same save does reach the row.
  a->SetAddrRO(0);
  a->SetCity(QStringLiteral("Bergen"));
  ASSERT_TRUE(list.SaveToDB(fDS.get())) << a->ExecError().toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT AD_RO FROM QV_ADDRESS WHERE AD_KEY = 1")), 1);
  EXPECT_EQ(Text(QStringLiteral("SELECT AD_CITY FROM QV_ADDRESS WHERE AD_KEY = 1")), QStringLiteral("Bergen"));
}

TEST_P(QVRecordSave, PrimaryChosenAmongUnsavedEntriesGetsTheirKeyWhenWritten)
{
  TQVAddressList list(&fContact);
  // Takes key 1, so that the primaries must come out as 2 and 3. A link that just named the first
  // entry would be noticed.
  list.New()->SetDescription(QStringLiteral("Old"));
  TQVAddress *home = list.New();
  home->SetDescription(QStringLiteral("Home"));
  TQVAddress *mail = list.New();
  mail->SetDescription(QStringLiteral("Mail"));
  mail->SetEmail(QStringLiteral("x@example.com"));
  // Neither entry has a key at this point. The list has to remember the entries themselves and
  // write them before the links, or the link rows would have no key to hold.
  list.SetPrimAddress(home);
  list.SetPrimEmail(mail);
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  ASSERT_EQ(home->DBKey(), 2);
  // Type 100 is the link to the primary address and 101, below, the link to the primary email.
  // Both numbers refer to keys in the same address table here.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = 5 AND PR_TYPE = 100")), 2);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_NA_KEY = 5 AND PR_TYPE = 101")), 3);

  // A loaded contact resolves its primaries by key, and choosing another
  // entry rewrites the same link row.
  TQVAddressList loaded(&fContact);
  QVTestLoad::Addresses(Con(), 5, loaded);
  QVTestLoad::PrimaryAddresses(Con(), 5, loaded);
  ASSERT_NE(loaded.PrimAddress(), nullptr);
  EXPECT_EQ(loaded.PrimAddress()->Description(), QStringLiteral("Home"));
  TQVAddress *added = loaded.New();
  added->SetDescription(QStringLiteral("New"));
  loaded.SetPrimAddress(added);
  ASSERT_TRUE(loaded.SaveToDB(fDS.get()));
  // Still one row of this type: the loaded link is updated with the new entry's key, not joined by
  // a second link.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PRIMARY WHERE PR_TYPE = 100")), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_TYPE = 100")), added->DBKey());
}

TEST_P(QVRecordSave, EmailRecordsSaveAndDelete)
{
  TQVEmailList list(&fContact);
  TQVEmailItem *e = list.New();
  e->SetData(0, QStringLiteral("Work"), QStringLiteral("a@example.com"));
  // In this list SetPrimAddress stores a link of type 101, the type that SetPrimEmail gives in an
  // address list.
  list.SetPrimAddress(e);
  ASSERT_TRUE(list.SaveToDB(fDS.get())) << e->ExecError().toStdString();
  EXPECT_EQ(Text(QStringLiteral("SELECT EM_EMAIL FROM QV_EMAIL WHERE EM_NA_KEY = 5")), QStringLiteral("a@example.com"));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PR_AD_PH_KEY FROM QV_PRIMARY WHERE PR_TYPE = 101")), e->DBKey());
  // The deleted entry leaves the list at once, but its row goes only with the next save, so the
  // list must still remember it.
  list.Delete(0);
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_EMAIL")), 0);
}

TEST_P(QVRecordSave, NewHistoryTakesServerTimeAndNoteKey)
{
  TQVHistoryList list(&fContact);
  TQVHistory *h = list.New();
  h->SetHistType(htIncomingCall);
  h->SetSubject(QStringLiteral("Call"));
  // An empty note is stored as a single blank, as the check on NO_NOTE below shows.
  h->HistNote()->SetNote(QString());
  h->HistNote()->SetPhoneCallLength(12.5);
  ASSERT_TRUE(list.SaveToDB(fDS.get())) << h->ExecError().toStdString();
  EXPECT_EQ(h->DBKey(), 1);
  EXPECT_EQ(h->NoteDBKey(), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT HI_NO_KEY FROM QV_HISTORY WHERE HI_KEY = 1")), 1);
  // TDateTime counts in days, so the margin is one day. That leaves room for a server whose clock
  // or time zone differs from the client's.
  EXPECT_GT(h->Date(), QVDateTime::Now() - 1) << "HI_DATE is the server's time, read back";
  EXPECT_EQ(Text(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE")), QStringLiteral(" "));
  EXPECT_EQ(Text(QStringLiteral("SELECT NO_LENGTH FROM QV_NOTE")).toDouble(), 12.5);
  EXPECT_EQ(h->Rights(), QVFullItemRights) << "rights after a save match those after a load";
}

TEST_P(QVRecordSave, HistoryEditKeepsDateAndStoredType)
{
  // Rows are inserted by SQL to get an entry of type 4, a fax, with a known old date. The note
  // comes first because the history row refers to it.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY,NO_NOTE,NO_RO,NO_CONTROL) VALUES (4,'fax body',0,'n')"),
                     QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY,HI_NA_KEY,HI_NO_KEY,HI_TYPE,HI_DATE,HI_SUBJECT,"
                                    "HI_CONTROL) VALUES (9,5,4,4,") +
                         SQLDateTimeLiteral(Provider(), Date()) + QStringLiteral(",'Fax','h')")});
  TQVHistoryList list(&fContact);
  QVTestLoad::Histories(Con(), 5, list);
  ASSERT_EQ(list.Count(), 1);
  TQVHistory *h = list.GetHistory(0);
  EXPECT_EQ(h->HistType(), htNote);
  EXPECT_FALSE(h->Modified());
  EXPECT_EQ(h->Rights(), QVFullItemRights);

  // The two apostrophes at the end check that each one is doubled on its own and that the pair is
  // not taken for an escaped one.
  const QString odd = QStringLiteral("it's \\ done ''");
  h->SetSubject(QStringLiteral("Fax sent"));
  h->HistNote()->SetNote(odd);
  ASSERT_TRUE(list.SaveToDB(fDS.get())) << h->ExecError().toStdString();
  EXPECT_EQ(Scalar(QStringLiteral("SELECT HI_TYPE FROM QV_HISTORY WHERE HI_KEY = 9")), htFaxSent);
  // Counts by the original date: an edit must not stamp the entry with the time of the save, as
  // happens for a new one.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_DATE = ") +
                   SQLDateTimeLiteral(Provider(), Date())),
            1);
  EXPECT_EQ(Text(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE WHERE NO_KEY = 4")), odd);
  EXPECT_EQ(h->Rights(), QVFullItemRights);

  // A change of the note alone writes the entry too.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_HISTORY SET HI_TIMESTAMP = NULL")});
  TQVHistoryList again(&fContact);
  QVTestLoad::Histories(Con(), 5, again);
  again.GetHistory(0)->HistNote()->SetNote(QStringLiteral("more"));
  // Only the note was changed, so the list has to ask the notes too. Otherwise the save would pass
  // over this entry.
  EXPECT_TRUE(again.ModifiedItem());
  ASSERT_TRUE(again.SaveToDB(fDS.get()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_TIMESTAMP IS NOT NULL")), 1);
}

TEST_P(QVRecordSave, MemberHistoryEditedInCompanyListKeepsItsContact)
{
  // The entry belongs to contact 6, while the list showing it belongs to company 5.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY,NO_NOTE,NO_RO,NO_CONTROL) VALUES (1,'a',0,'n')"),
                     QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY,HI_NA_KEY,HI_NO_KEY,HI_TYPE,HI_DATE,HI_CONTROL) "
                                    "VALUES (1,6,1,3,") +
                         SQLDateTimeLiteral(Provider(), Date()) + QStringLiteral(",'h')")});
  TStubContact company(5, ctCompany);
  TQVHistoryList members(&company);
  ASSERT_TRUE(members.RetrieveMemberSubOrgHistory());
  QVTestLoad::Histories(Con(), 6, members); // the member's entry as the company's list shows it
  ASSERT_EQ(members.Count(), 1);
  members.GetHistory(0)->SetSubject(QStringLiteral("edited"));
  TQVHistory *own = members.New();
  own->SetSubject(QStringLiteral("company's own"));
  ASSERT_TRUE(members.SaveToDB(fDS.get()));
  // The save may give the list's owner only to new entries. If it did so for loaded ones, editing
  // a member's entry here would move it from contact 6 to company 5.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT HI_NA_KEY FROM QV_HISTORY WHERE HI_KEY = 1")), 6);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT HI_NA_KEY FROM QV_HISTORY WHERE HI_KEY = 2")), 5);
}

TEST_P(QVRecordSave, DeletingHistoryClearsCallListReferenceAndNote)
{
  TQVHistoryList list(&fContact);
  TQVHistory *h = list.New();
  h->SetSubject(QStringLiteral("Call"));
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  // Both rows need the entry's key and can be inserted only after the save above. The rights row
  // names its target by key and table name together.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY,CL_GR_KEY,CL_NA_KEY,CL_HI_KEY,CL_CONTROL) "
                                    "VALUES (1,1,5,%1,'c')")
                         .arg(h->DBKey()),
                     QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY,SE_LD_KEY,SE_QV_KEY,SE_QV_TABLE,SE_RIGHTS) "
                                    "VALUES (1,-1,%1,'QV_HISTORY',1)")
                         .arg(h->DBKey())});
  // Called on the entry, not on the list, and it still leaves the list at once. The rows remain
  // until the save that follows.
  h->Delete();
  EXPECT_EQ(list.Count(), 0);
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY")), 0);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE")), 0);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_SECURITY")), 0);
  // The call list row itself must survive and only lose its reference, because it belongs to the
  // call list and not to the history entry.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_CALLLIST_NAME WHERE CL_HI_KEY IS NULL")), 1);
}

TEST_P(QVRecordSave, NoteKeyTakenByAnotherWriterIsRetriedInsideATransaction)
{
  if (Provider() == ptSQLite)
    GTEST_SKIP() << "SQLite lets no other connection write while this one's transaction reads";
  ASSERT_TRUE(Con().BeginTrans());
  // The transaction's first read fixes what a repeatable-read snapshot
  // shows; the other writer's note then takes the key this save will pick.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NOTE")), 0);
  // The second connection runs outside this transaction, so its note 1 exists for the key check
  // although a snapshot may not show it. The save then picks 1, meets the duplicate and has to
  // move on to 2.
  auto other = QVTestConnect(GetParam());
  QVTestExec(*other, {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY,NO_RO,NO_CONTROL) VALUES (1,0,'theirs')")});
  TQVHistory h;
  // This entry is in no list, so its owner has to be set by hand.
  h.SetOwnerDBKey(5);
  h.SetSubject(QStringLiteral("Mine"));
  h.HistNote()->SetNote(QStringLiteral("my text"));
  ASSERT_TRUE(h.SaveToDB(fDS.get())) << h.ExecError().toStdString();
  // The save must leave the caller's transaction usable despite the failed insert, and this commit
  // would show if it did not.
  ASSERT_TRUE(Con().CommitTrans());
  EXPECT_EQ(h.NoteDBKey(), 2);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT HI_NO_KEY FROM QV_HISTORY")), 2);
  EXPECT_EQ(Text(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE WHERE NO_KEY = 2")), QStringLiteral("my text"));
}

TEST_P(QVRecordSave, NewEventGetsOneLinkToItsContact)
{
  TQVEventList events(&fContact);
  TQVEvent *e = events.New();
  e->SetEventType(etScheduledTask);
  e->SetSubject(QStringLiteral("Call back"));
  e->SetBeginDate(Date());
  e->SetTaskCompleted(true);
  ASSERT_TRUE(events.SaveToDB(fDS.get())) << e->ExecError().toStdString();
  EXPECT_EQ(e->DBKey(), 1);
  // The event row has no contact column, so the link row is what ties it to contact 5. Nothing in
  // the test creates it: it comes from the list's owner.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_EVENT WHERE NE_EV_KEY = 1 AND NE_NA_KEY = 5")), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT")), 1);
  EXPECT_EQ(e->Rights(), QVFullItemRights);

  TQVEventList loaded(&fContact);
  QVTestLoad::Events(Con(), 5, loaded);
  ASSERT_EQ(loaded.Count(), 1);
  TQVEvent *l = loaded.GetEvent(0);
  EXPECT_TRUE(l->TaskCompleted());
  // An unchanged loaded event writes nothing, and that is no failure.
  const quint64 before = Con().StatementCount();
  EXPECT_TRUE(l->SaveToDB(fDS.get())) << l->ExecError().toStdString();
  EXPECT_EQ(Con().StatementCount(), before) << "an unchanged loaded event writes nothing";

  l->SetTaskCompleted(false);
  ASSERT_TRUE(loaded.SaveToDB(fDS.get()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT EV_TASKCOMPLETED FROM QV_EVENT")), 0);
  // An update must not add a second link to the same contact.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_EVENT")), 1);

  // A second contact link of the same event goes when the event is deleted.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY,NE_EV_KEY,NE_NA_KEY,NE_CONTROL) "
                                    "VALUES (50,1,6,'x')")});
  loaded.Delete(0);
  ASSERT_TRUE(loaded.SaveToDB(fDS.get()));
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 0);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_EVENT")), 0);
}

TEST_P(QVRecordSave, FailedLinkFailsTheEventSave)
{
  // Without its table the link insert must fail. The save as a whole then has to report failure,
  // with the error text on the event.
  QVTestDropTables(Con(), {QStringLiteral("QV_NAME_EVENT")});
  TQVEventList events(&fContact);
  TQVEvent *e = events.New();
  e->SetSubject(QStringLiteral("Meeting"));
  EXPECT_FALSE(events.SaveToDB(fDS.get()));
  EXPECT_FALSE(e->ExecError().isEmpty());

  // Once the table is back, the next save writes the missing link.
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NAME_EVENT")}));
  ASSERT_TRUE(events.SaveToDB(fDS.get())) << e->ExecError().toStdString();
  // The repeated save must end with one event row, whatever the failed one had already written,
  // and with a link that carries the event's key.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_EVENT")), 1);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT NE_EV_KEY FROM QV_NAME_EVENT WHERE NE_NA_KEY = 5")), e->DBKey());
}

// Tests written with TEST_P run only for the parameters given by an instantiation, so a new
// fixture needs a line like this one.
QV_INSTANTIATE_ENGINE_TEST(QVRecordSave);

} // namespace
