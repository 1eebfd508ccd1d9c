/*
 * Runs TQVDBDataFiller against real engines: rows are written with plain SQL under fixed keys, the
 * filler then lists, loads or deletes them, and the result is compared with those keys. The
 * fixtures build on one another: FillerLive makes the tables and the filler, FillerDelete adds a
 * contact with rows in each table a deletion touches, and FillerContact turns that contact into
 * one worth loading in full. The expected counts depend on what these SetUp methods insert, so a
 * row added there changes results in several tests. The last tests need no live engine: they check
 * text concatenation and, with a fake rights model, how the filler asks for and applies rights.
 */
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVEvent.h"
#include "QVHistory.h"
#include "QVOpportunity.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"
#include "QVDBDataFiller.h"
#include "QVFillerRights.h"
#include "QVFilter.h"
#include "QVRowReader.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace QVRowReader;

namespace {

// Tables of the delete order and of the history query.
const QStringList kContactTables = {
    QStringLiteral("QV_NAME"),          QStringLiteral("QV_NAME_LINK"),  QStringLiteral("QV_PHONE"),
    QStringLiteral("QV_ADDRESS"),       QStringLiteral("QV_EMAIL"),      QStringLiteral("QV_PRIMARY"),
    QStringLiteral("QV_NOTE"),          QStringLiteral("QV_HISTORY"),    QStringLiteral("QV_EVENT"),
    QStringLiteral("QV_NAME_EVENT"),    QStringLiteral("QV_SECURITY"),   QStringLiteral("QV_GROUP_NAME"),
    QStringLiteral("QV_CALLLIST_NAME"), QStringLiteral("QV_OPPORTUNITY_TYPE"),
    QStringLiteral("QV_OPPORTUNITY_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_STATUS"),
    QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("QV_OPPORTUNITY_HISTORY"),
    QStringLiteral("QV_OPPORTUNITY_EVENT"), QStringLiteral("QV_OPPORTUNITY_PDATA"),
};

// Fixture with a filler for the user alice, created without security. Its helpers insert rows
// directly instead of through the filler, so a mistake in the filler cannot hide itself by
// affecting both the writing and the reading.
class FillerLive : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // The base SetUp can end without a connection, and control still comes back here; Con() must
    // not be used then.
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), kContactTables));
    // Property values of contacts, where the shared tables do not hold them yet.
    if (!QVTestKnownTables().contains(QStringLiteral("QV_PDATA"))) {
      QVTestDropTables(Con(), {QStringLiteral("QV_PDATA")});
      QVTestExec(Con(), {QStringLiteral("CREATE TABLE QV_PDATA (PD_KEY int, PD_NA_KEY int, PD_PI_KEY int, "
                                        "PD_VARCHAR varchar(250), PD_CONTROL varchar(36))")});
    } else {
      ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_PDATA")}));
    }
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("alice"), false);
    fFiller->SetDBConnection(&Con());
  }

  void TearDown() override
  {
    // The filler was given a pointer to the connection, so it goes before the base class takes its
    // turn to clean up.
    fFiller.reset();
    QVEngineTest::TearDown();
  }

  // Gives a date as SQL in the engine's own syntax, quotes or function call included, so callers
  // insert it without quoting it again. On MySQL, 2024, 3, 1 becomes '2024-03-01 00:00:00'.
  QString Date(int aYear, int aMonth, int aDay, int aHour = 0)
  {
    return SQLDateTimeLiteral(Provider(), QVDateTime::Encode(aYear, aMonth, aDay, aHour));
  }

  // Adds a contact whose type decides what the filler makes of it: the tests use 1 for a person, 2
  // for a company and 3 for a project. The name may hold quotes, but no marker such as %1, because
  // the later arg calls would replace it.
  void Contact(int aKey, int aType, const QString &aName)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER) VALUES (%1, %2, %3, %4, %5, 1)")
                           .arg(aKey)
                           .arg(SQLQuotedStr(aName), Date(2020, 1, 1))
                           .arg(aType)
                           .arg(SQLQuotedStr(QStringLiteral("CTRL-%1").arg(aKey)))});
  }

  // The company goes into NL_NA_KEY and its member into NL_NA_SUB_KEY; swapped, the member would
  // count as the company.
  void Link(int aKey, int aCompany, int aMember)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) VALUES (%1, %2, %3)")
                           .arg(aKey)
                           .arg(aCompany)
                           .arg(aMember)});
  }

  // Writes a note and a history entry under the same key, so history 1 has note 1. A test that
  // adds further notes must keep clear of the keys used here.
  void History(int aKey, int aContact, const QString &aDate, const QString &aSubject)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'n', 0, 'N')")
                           .arg(aKey),
                       QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                      "HI_SUBJECT, HI_CONTROL) VALUES (%1, %2, %1, 3, %3, %4, 'H')")
                           .arg(aKey)
                           .arg(aContact)
                           .arg(aDate, SQLQuotedStr(aSubject))});
  }

  // Opportunity() refers to template 1 and status 1, and the template to type 1. Both template
  // code and type name are needed for the display name "Template: LIC-7 Type: Licence".
  void OppSetup()
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) VALUES (1, 'Licence')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_OPP_CODE) "
                                      "VALUES (1, 1, 'LIC-7')"),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_STATUS (OS_KEY, OS_DESCRIPTION) VALUES (1, 'Open')")});
  }

  void Opportunity(int aKey, int aContact)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, "
                                      "OO_STATUS, OO_OS_KEY) VALUES (%1, %2, 1, 'alice', 'Open', 1)")
                           .arg(aKey)
                           .arg(aContact)});
  }

  // Takes the note key separately because contact histories and opportunity histories share
  // QV_NOTE: history 1 of an opportunity can exist beside history 1 of a contact, but their notes
  // need different keys.
  void OppHistory(int aKey, int aNoteKey, int aOpp, const QString &aDate)
  {
    QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL) VALUES (%1, 'n', 0, 'N')")
                           .arg(aNoteKey),
                       QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, "
                                      "OH_DATE, OH_SUBJECT, OH_CONTROL) VALUES (%1, %2, %3, 3, %4, 'opp', 'O')")
                           .arg(aKey)
                           .arg(aOpp)
                           .arg(aNoteKey)
                           .arg(aDate)});
  }

  // Rows of the history statement as "owner/key/display name".
  QSet<QString> HistoryRows(const QString &aSQL)
  {
    // A set, as the order of the rows is not part of the check. Equal rows fall together, so a row
    // returned twice would not show here.
    QSet<QString> rows;
    auto action = Con().ExecuteSQL(aSQL);
    EXPECT_TRUE(action->ExecSuccess) << action->ExecErrors.toStdString() << "\n" << aSQL.toStdString();
    TQVQuery *ds = action->DataSet();
    // EXPECT does not leave the function, so a statement that brought no data set ends here with
    // an empty result and the test goes on to report the difference.
    if (!ds)
      return rows;
    for (ds->First(); !ds->Eof(); ds->Next())
      rows << QStringLiteral("%1/%2/%3/%4")
                  .arg(ds->FieldByName(QStringLiteral("HI_NA_KEY")).AsString(),
                       ds->FieldByName(QStringLiteral("HI_KEY")).AsString(),
                       ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString(),
                       ds->FieldByName(QStringLiteral("NA_CONTYPE")).AsString());
    return rows;
  }

  std::unique_ptr<TQVDBDataFiller> fFiller;
};

TEST_P(FillerLive, HistoryWindowExcludesBothBoundsAndNamesOpportunityHistoriesByTemplateAndType)
{
  OppSetup();
  Contact(10, 1, QStringLiteral("Ann"));
  // The window runs from 1 to 9 March. Entries dated exactly on either bound are left out, so of
  // Ann's three entries the one of 2 March remains, and of the two opportunity entries the one of
  // 5 March.
  History(1, 10, Date(2024, 3, 1), QStringLiteral("on the from bound"));
  History(2, 10, Date(2024, 3, 2), QStringLiteral("inside"));
  History(3, 10, Date(2024, 3, 9), QStringLiteral("on the to bound"));
  Opportunity(50, 10);
  OppHistory(7, 107, 50, Date(2024, 3, 5));
  OppHistory(8, 108, 50, Date(2024, 3, 9));

  const QString sql =
      fFiller->HistoryListSQL(10, QVDateTime::Encode(2024, 3, 1), QVDateTime::Encode(2024, 3, 9), false);
  // Opportunity histories carry the opportunity's key as owner and a name
  // built of template code and type name (texts, not numbers, on MySQL).
  EXPECT_EQ(HistoryRows(sql), QSet<QString>({QStringLiteral("10/2/Ann/1"),
                                             QStringLiteral("50/7/Template: LIC-7 Type: Licence/3")}));
}

TEST_P(FillerLive, CompanyHistoryListHoldsMembersAndTheirOpportunitiesWithoutWindow)
{
  OppSetup();
  Contact(20, 2, QStringLiteral("Acme"));
  Contact(21, 1, QStringLiteral("Bob"));
  Contact(22, 1, QStringLiteral("Other"));
  Link(1, 20, 21);
  // These dates lie decades apart and far outside the two days passed below. They are still
  // expected, which shows that the last argument, true, lifts the window as well as bringing in
  // the members.
  History(1, 20, Date(1990, 1, 1), QStringLiteral("company's own"));
  History(2, 21, Date(2030, 1, 1), QStringLiteral("member's"));
  History(3, 22, Date(2024, 1, 1), QStringLiteral("not linked"));
  Opportunity(60, 21);
  Opportunity(61, 20);
  OppHistory(1, 201, 60, Date(2024, 1, 1));
  OppHistory(2, 202, 61, Date(2024, 1, 1));

  const QString sql = fFiller->HistoryListSQL(20, QVDateTime::Encode(2024, 3, 1), QVDateTime::Encode(2024, 3, 2), true);
  // Four owners: the company 20, its member 21, and the opportunities 60 of the member and 61 of
  // the company. Contact 22 has no link to the company and stays out. For opportunity rows the
  // type column holds 3, whatever the type of the contact behind them.
  EXPECT_EQ(HistoryRows(sql),
            QSet<QString>({QStringLiteral("20/1/Acme/2"), QStringLiteral("21/2/Bob/1"),
                           QStringLiteral("60/1/Template: LIC-7 Type: Licence/3"),
                           QStringLiteral("61/2/Template: LIC-7 Type: Licence/3")}));
}

// Fixture for deletions: Carl (30) is to be deleted, while Dora Inc (31) and Eve (32) must
// survive. Carl shares a company and an event with Eve, so a delete that reaches too far shows up
// in her rows.
class FillerDelete : public FillerLive
{
protected:
  void SetUp() override
  {
    FillerLive::SetUp();
    if (!fCon)
      return;
    OppSetup();
    Contact(30, 1, QStringLiteral("Carl"));
    Contact(31, 2, QStringLiteral("Dora Inc"));
    Contact(32, 1, QStringLiteral("Eve"));
    Link(1, 31, 30);
    Link(2, 31, 32);
    // A rights row names its target by key and table together: key 1 means event 1 in one row and
    // history 1 in another. A delete that matched the key alone would remove rights belonging to a
    // different record.
    QVTestExec(Con(), {
        QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) VALUES (1, 30, 'Office', 0, 'P')"),
        QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_RO, AD_CONTROL) VALUES (1, 30, 'Home', 0, 'A')"),
        QStringLiteral("INSERT INTO QV_EMAIL (EM_KEY, EM_NA_KEY, EM_EMAIL, EM_RO, AD_CONTROL) VALUES (1, 30, 'c@x', 0, 'E')"),
        QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES (1, 30, 1, 200, 'R')"),
        QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_NA_KEY, PD_PI_KEY, PD_CONTROL) VALUES (1, 30, 1, 'D')"),
        QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (1, 5, 30, 'G')"),
        QStringLiteral("INSERT INTO QV_CALLLIST_NAME (CL_KEY, CL_GR_KEY, CL_NA_KEY, CL_CONTROL) VALUES (1, 6, 30, 'C')"),
        // Event 1 is Carl's alone, event 2 is shared with Eve.
        QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_CONTROL) VALUES (1, 1, 'V')"),
        QStringLiteral("INSERT INTO QV_EVENT (EV_KEY, EV_TYPE, EV_CONTROL) VALUES (2, 1, 'V')"),
        QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (1, 1, 30, 'L')"),
        QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (2, 2, 30, 'L')"),
        QStringLiteral("INSERT INTO QV_NAME_EVENT (NE_KEY, NE_EV_KEY, NE_NA_KEY, NE_CONTROL) VALUES (3, 2, 32, 'L')"),
        QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (1, 7, 30, 'QV_NAME', 1)"),
        QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (2, 7, 1, 'QV_EVENT', 1)"),
        QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (3, 7, 2, 'QV_EVENT', 1)"),
        QStringLiteral("INSERT INTO QV_SECURITY (SE_KEY, SE_LD_KEY, SE_QV_KEY, SE_QV_TABLE, SE_RIGHTS) VALUES (4, 7, 1, 'QV_HISTORY', 1)"),
    });
    // These entries bring notes 1 and 2 with them. The rights row for history 1 above belongs to
    // Carl's entry.
    History(1, 30, Date(2024, 1, 1), QStringLiteral("Carl's"));
    History(2, 32, Date(2024, 1, 1), QStringLiteral("Eve's"));
  }

  // Counts of Carl's rows in every table the delete touches.
  QStringList CarlsRows()
  {
    // Carl's own tables are matched by his key 30. Event 1, note 1 and the rights on his event and
    // history do not carry that key, so they are checked by the keys SetUp gave them.
    const std::pair<const char *, const char *> checks[] = {
        {"QV_NAME", "NA_KEY = 30"},
        {"QV_NAME_LINK", "NL_NA_SUB_KEY = 30 OR NL_NA_KEY = 30"},
        {"QV_PHONE", "PH_NA_KEY = 30"},
        {"QV_ADDRESS", "AD_NA_KEY = 30"},
        {"QV_EMAIL", "EM_NA_KEY = 30"},
        {"QV_PRIMARY", "PR_NA_KEY = 30"},
        {"QV_PDATA", "PD_NA_KEY = 30"},
        {"QV_GROUP_NAME", "VZ_NA_KEY = 30"},
        {"QV_CALLLIST_NAME", "CL_NA_KEY = 30"},
        {"QV_NAME_EVENT", "NE_NA_KEY = 30"},
        {"QV_EVENT", "EV_KEY = 1"},
        {"QV_HISTORY", "HI_NA_KEY = 30"},
        {"QV_NOTE", "NO_KEY = 1"},
        {"QV_SECURITY", "(SE_QV_KEY = 30 AND SE_QV_TABLE = 'QV_NAME') OR (SE_QV_KEY = 1 AND SE_QV_TABLE IN "
                        "('QV_EVENT', 'QV_HISTORY'))"},
    };
    QStringList left;
    for (const auto &[table, where] : checks) {
      const int n = Count(Con(), QLatin1String(table), QLatin1String(where));
      // Tables without a match are left out, so a complete delete gives an empty list and a failed
      // comparison names the table and the count, such as QV_NAME_EVENT:2.
      if (n != 0)
        left << QStringLiteral("%1:%2").arg(QLatin1String(table)).arg(n);
    }
    return left;
  }
};

TEST_P(FillerDelete, RemovesEveryRowOfTheContactAndKeepsSharedEventsForOthers)
{
  // All fourteen checks must find something before the delete; otherwise an empty list afterwards
  // would prove nothing for the table that had no row.
  EXPECT_EQ(CarlsRows().size(), 14);
  ASSERT_TRUE(fFiller->DeleteContact(30, QStringLiteral("Carl")));
  EXPECT_EQ(CarlsRows(), QStringList());
  // Eve keeps her link to the shared event, the event itself and its rights.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_EVENT"), QStringLiteral("EV_KEY = 2")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME_EVENT"), QStringLiteral("NE_NA_KEY = 32")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_SECURITY"), QStringLiteral("SE_QV_KEY = 2 AND SE_QV_TABLE = 'QV_EVENT'")),
            1);
  // Others' rows stay.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME_LINK"), QStringLiteral("NL_NA_SUB_KEY = 32")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY"), QStringLiteral("HI_NA_KEY = 32")), 1);
  // Dora Inc and Eve. The company stays although its link to Carl is gone.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME")), 2);
}

TEST_P(FillerDelete, ANoteFiledForAnotherContactTooOutlivesTheDeletion)
{
  // One entry filed for Carl and Eve: Eve's history shares Carl's note.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, "
                                    "HI_SUBJECT, HI_CONTROL) VALUES (90, 32, 1, 1, ") +
                         SQLCurrentTimestamp(Provider()) + QStringLiteral(", 'Shared', 'H90')")});
  // Without the second history entry the note would rightly be deleted, so a failed insert stops
  // the test here rather than giving a misleading result below.
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(fFiller->DeleteContact(30, QStringLiteral("Carl")));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY"), QStringLiteral("HI_NA_KEY = 30")), 0);
  // In the plain deletion test the same note 1 disappears. Here history 90 still refers to it, and
  // removing it would leave Eve's entry pointing at nothing.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY = 1")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_HISTORY"), QStringLiteral("HI_KEY = 90 AND HI_NO_KEY = 1")), 1);
}

TEST_P(FillerDelete, AFailureHalfwayLeavesEveryRow)
{
  // The history step fails: the table is gone.
  QVTestDropTables(Con(), {QStringLiteral("QV_HISTORY")});
  // The missing table makes one statement of the delete fail. The checks below look at tables on
  // several sides of that step, because rows already deleted by then must come back through the
  // rollback.
  EXPECT_FALSE(fFiller->DeleteContact(30));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY = 30")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_PHONE"), QStringLiteral("PH_NA_KEY = 30")), 1);
  // Two links, one to Carl's own event and one to the event shared with Eve.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME_EVENT"), QStringLiteral("NE_NA_KEY = 30")), 2);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_EVENT")), 2);
  // A transaction left open would take in whatever the connection runs next, and a later rollback
  // would undo that as well.
  EXPECT_FALSE(Con().InTransaction());
}

TEST_P(FillerDelete, RefusesKeysOfZeroAndBelow)
{
  // Keys of zero and below stand for no stored contact: GetNAKeyFromControl returns 0 when it
  // finds nothing, and an unsaved row has -1. Such a result passed on to the delete must change
  // nothing.
  EXPECT_FALSE(fFiller->DeleteContact(0));
  EXPECT_FALSE(fFiller->DeleteContact(-1));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NAME")), 3);
}

TEST_P(FillerDelete, OpportunityGoesWithItsHistoriesNotesEventsAndValues)
{
  // Both opportunities belong to Carl, so a delete that went by the contact instead of the
  // opportunity would also take 71 with its history and note 302.
  Opportunity(70, 30);
  Opportunity(71, 30);
  OppHistory(1, 301, 70, Date(2024, 1, 1));
  OppHistory(2, 302, 71, Date(2024, 1, 1));
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_OPPORTUNITY_EVENT (OE_KEY, OE_OO_KEY, OE_TYPE, OE_CONTROL) "
                                    "VALUES (1, 70, 1, 'E')"),
                     QStringLiteral("INSERT INTO QV_OPPORTUNITY_PDATA (RD_KEY, RD_OO_KEY, RD_PI_KEY, RD_CONTROL) "
                                    "VALUES (1, 70, 1, 'D')")});
  ASSERT_TRUE(fFiller->DeleteReferral(70));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITIES"), QStringLiteral("OO_KEY = 70")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_OO_KEY = 70")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY = 301")), 0);
  // Counted without a condition, since the rows inserted above for opportunity 70 are the ones
  // these two tables hold.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_EVENT")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_PDATA")), 0);
  // The other opportunity is untouched.
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("OH_OO_KEY = 71")), 1);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_NOTE"), QStringLiteral("NO_KEY = 302")), 1);
}

TEST_P(FillerDelete, ContactKeyOfAControlValueWithAQuote)
{
  // The doubled quote is SQL notation; the stored value is O'Neil with one. The lookup receives
  // the plain value and has to quote it itself.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_NAME SET NA_CONTROL = 'O''Neil' WHERE NA_KEY = 32")});
  EXPECT_EQ(fFiller->GetNAKeyFromControl(QStringLiteral("O'Neil")), 32);
  EXPECT_EQ(fFiller->GetNAKeyFromControl(QStringLiteral("missing")), 0);
}

TEST_P(FillerLive, FilterListHoldsPublicAndOwnPrivateFilters)
{
  // QV_FILTER is not among the fixture's tables, so it has to exist before the filler is asked for
  // its filters.
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_FILTER")}));
  QVTestExec(Con(), {
      QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, FI_CREATOR, "
                     "FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT) VALUES (1, 'Public', 0, 's', 'd', 'bob', 0, 'F1', 1)"),
      QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, FI_CREATOR, "
                     "FI_PRIVATE_FLAG, FI_CONTROL) VALUES (2, 'Mine', 1, 's', 'd', 'alice', 1, 'F2')"),
      QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, FI_CREATOR, "
                     "FI_PRIVATE_FLAG, FI_CONTROL) VALUES (3, 'Bobs', 0, 's', 'd', 'bob', 1, 'F3')"),
  });
  TQVFilterList *filters = fFiller->Filters();
  // The filler works for alice: she gets Bob's public filter 1 and her own private filter 2, but
  // not Bob's private filter 3.
  ASSERT_EQ(filters->Count(), 2);
  TQVFilter *pub = filters->FilterByKey(1);
  ASSERT_NE(pub, nullptr);
  EXPECT_EQ(pub->FilterOutput(), qvfoOpps);
  // Filling a filter through its setters must not leave it marked as changed, or a save would
  // write back rows nobody touched.
  EXPECT_FALSE(pub->Modified());
  EXPECT_EQ(pub->WriteMode(), wmLocal);
  EXPECT_EQ(pub->Filler(), fFiller.get());
  ASSERT_NE(filters->FilterByKey(2), nullptr);
  EXPECT_EQ(filters->FilterByKey(2)->FilterType(), qvftPhoneAddr);
}

TEST_P(FillerLive, FilterFieldsOfATemplateCarryTheirOperators)
{
  ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_FILTER_TEMPLATE"), QStringLiteral("QV_FILTER_FIELD"),
                                         QStringLiteral("QV_FILTER_DETAIL")}));
  QVTestExec(Con(), {
      QStringLiteral("INSERT INTO QV_FILTER_TEMPLATE (FT_KEY, FT_NAME) VALUES (1, 'Sales')"),
      QStringLiteral("INSERT INTO QV_FILTER_TEMPLATE (FT_KEY, FT_NAME) VALUES (2, 'Accounts')"),
      QStringLiteral("INSERT INTO QV_FILTER_FIELD (FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS) "
                     "VALUES (1, 'NA_LNAME', 'STRING', 'Last name')"),
      QStringLiteral("INSERT INTO QV_FILTER_FIELD (FF_KEY, FF_FIELD_NAME, FF_FIELD_TYPE, FF_FIELD_ALIAS) "
                     "VALUES (2, 'AD_CITY', 'STRING', 'City')"),
      QStringLiteral("INSERT INTO QV_FILTER_DETAIL (FD_KEY, FD_FT_KEY, FD_FF_KEY, FD_OPERATOR) VALUES (9, 1, 2, 'EQ')"),
  });
  TQVFilterTemplateList templates;
  fFiller->FillFilterTemplateList(&templates);
  ASSERT_EQ(templates.Count(), 2);
  // Accounts has the higher key and was inserted last, yet comes first: the list is ordered by
  // name.
  EXPECT_EQ(templates.GetFilterTemplate(0)->Name(), QStringLiteral("Accounts"));

  TQVFilterFieldList all;
  // An owner key of -1 asks for the fields of every template. A real key, as 1 below, limits the
  // list to fields joined to that template through QV_FILTER_DETAIL.
  all.SetOwnerDBKey(-1);
  fFiller->FillFilterFieldList(&all);
  EXPECT_EQ(all.Count(), 2);

  TQVFilterFieldList ofSales;
  ofSales.SetOwnerDBKey(1);
  fFiller->FillFilterFieldList(&ofSales);
  ASSERT_EQ(ofSales.Count(), 1);
  TQVFilterField *field = ofSales.GetFilterField(0);
  EXPECT_EQ(field->FieldAlias(), QStringLiteral("City"));
  // Detail 9 joins template 1 to field 2. Its operator belongs to that pair, which is why it hangs
  // on the field as loaded for one template.
  EXPECT_EQ(field->FilterDetail()->DBKey(), 9);
  EXPECT_EQ(field->FilterDetail()->TemplateKey(), 1);
  EXPECT_EQ(field->FilterDetail()->FieldKey(), 2);
  EXPECT_EQ(field->FilterDetail()->QVOperator(), QStringLiteral("EQ"));
}

// Carl (30) works at Dora Inc (31); his primary fax is a company phone.
class FillerContact : public FillerDelete
{
protected:
  void SetUp() override
  {
    FillerDelete::SetUp();
    if (!fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"),
                                           QStringLiteral("QV_PTAB_PID"), QStringLiteral("QV_OPPORTUNITY_RULES")}));
    Opportunity(70, 30);
    // Phone 2 belongs to the company, while the primary row pointing at it belongs to Carl. The
    // updates give existing rows values other than those they were inserted with, so that the
    // tests can tell a value read from the database from one merely assumed.
    QVTestExec(Con(), {
        QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_RO, PH_CONTROL) VALUES (2, 31, 'Fax', 1, 'P2')"),
        QStringLiteral("INSERT INTO QV_PRIMARY (PR_KEY, PR_NA_KEY, PR_AD_PH_KEY, PR_TYPE, PR_CONTROL) VALUES (2, 30, 2, 201, 'R2')"),
        QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (1, 'Region', 1, 0, 'D')"),
        QStringLiteral("UPDATE QV_PDATA SET PD_VARCHAR = 'North' WHERE PD_KEY = 1"),
        QStringLiteral("UPDATE QV_HISTORY SET HI_TYPE = 8 WHERE HI_KEY = 1"),
        QStringLiteral("UPDATE QV_PHONE SET PH_RO = 1 WHERE PH_KEY = 1"),
    });
  }

  // Loads Carl with the given parts. The window of thirty years is wide enough for the histories
  // the tests insert, so their counts depend on the options and not on dates.
  std::unique_ptr<TQVPersonData> Carl(TQVFillOptionsSet aOptions)
  {
    return fFiller->FillPersonDataByKey(30, aOptions, QVDateTime::Encode(2000, 1, 1), QVDateTime::Encode(2030, 1, 1));
  }
};

TEST_P(FillerContact, EachFillOptionLoadsItsPart)
{
  // One set of options and what it should load: the number of items in each list, and whether a
  // company object was attached. Lists not asked for must stay empty.
  struct Case
  {
    TQVFillOptionsSet Options;
    int Phones, Addresses, Emails, Events, Histories, Properties, Groups, Opps;
    bool Company;
  };
  // An address request brings the e-mail addresses too, and like phones it attaches the company.
  // The last row combines all parts and must equal the single results taken together.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0, false},
      // The primary fax points into the company, which is attached.
      {foPhone, 1, 0, 0, 0, 0, 0, 0, 0, true},
      {foAddress, 0, 1, 1, 0, 0, 0, 0, 0, true},
      {foCompany, 0, 0, 0, 0, 0, 0, 0, 0, true},
      {foEvent, 0, 0, 0, 2, 0, 0, 0, 0, false},
      {foHistory, 0, 0, 0, 0, 1, 0, 0, 0, false},
      {foProperties, 0, 0, 0, 0, 0, 1, 0, 0, false},
      {foGroups, 0, 0, 0, 0, 0, 0, 1, 0, false},
      {foOpportunities, 0, 0, 0, 0, 0, 0, 0, 1, false},
      {foAllParts, 1, 1, 1, 2, 1, 1, 1, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Options);
    std::unique_ptr<TQVPersonData> carl = Carl(c.Options);
    ASSERT_NE(carl, nullptr);
    EXPECT_EQ(carl->DisplayName(), QStringLiteral("Carl"));
    // Loading sets many fields, yet the person must not look edited afterwards.
    EXPECT_FALSE(carl->Modified());
    // The key of the company is read even with no options at all; the company object itself is a
    // separate matter, checked last.
    EXPECT_EQ(carl->NameLink()->CompanyKey(), 31);
    EXPECT_EQ(carl->Phones()->Count(), c.Phones);
    EXPECT_EQ(carl->Addresses()->Count(), c.Addresses);
    EXPECT_EQ(carl->Emails()->Count(), c.Emails);
    EXPECT_EQ(carl->Events()->Count(), c.Events);
    EXPECT_EQ(carl->Histories()->Count(), c.Histories);
    EXPECT_EQ(carl->Properties()->Count(), c.Properties);
    EXPECT_EQ(carl->Groups().size(), c.Groups);
    EXPECT_EQ(carl->Opportunities()->Count(), c.Opps);
    EXPECT_EQ(carl->IsCompanyCreated(), c.Company);
  }
}

TEST_P(FillerContact, LoadedRowsKeepWhatASaveWritesBack)
{
  std::unique_ptr<TQVPersonData> carl = Carl(foAllParts);
  ASSERT_NE(carl, nullptr);
  // Carl's primary fax is phone 2 of Dora Inc, so it is marked as coming from the company. The
  // phone list still holds just his own phone 1, which keeps the company's number from being saved
  // as his.
  EXPECT_TRUE(carl->Phones()->PFNFromComp());
  EXPECT_FALSE(carl->Phones()->PPNFromComp());
  EXPECT_EQ(carl->Company()->DisplayName(), QStringLiteral("Dora Inc"));
  EXPECT_EQ(carl->Phones()->GetiItem(0)->DBKey(), 1);
  EXPECT_EQ(static_cast<TQVPhone *>(carl->Phones()->GetiItem(0))->PhoneRO(), 1);
  auto *history = static_cast<TQVHistory *>(carl->Histories()->GetiItem(0));
  // The stored type 8 is shown as a note but kept beside it, so that saving the entry can write 8
  // back instead of replacing it with the type shown.
  EXPECT_EQ(history->StoredHistType(), 8);
  EXPECT_EQ(history->HistType(), htNote);
  EXPECT_TRUE(history->UseHistDate());
  // The connection is unsecured, so the full value 15 is set without a rights row being looked up.
  EXPECT_EQ(history->Rights(), 15);
  EXPECT_EQ(history->HistNote()->DBKey(), 1);
  auto *value = static_cast<TQVProperty *>(carl->Properties()->GetiItem(0));
  // The value row holds just the key of its definition; the name Region comes from QV_PID, joined
  // through PD_PI_KEY 1.
  ASSERT_NE(value->PropDef(), nullptr);
  EXPECT_EQ(value->PropDef()->Name(), QStringLiteral("Region"));
  EXPECT_EQ(value->StringValue(), QStringLiteral("North"));
  EXPECT_EQ(carl->Groups(), QStringList({QStringLiteral("5")}));
  EXPECT_FALSE(carl->Modified());

  // Events are appended, phones replaced.
  fFiller->FillEventData(carl.get());
  // A second call adds the same two events again, so a caller that wants a refresh has to empty
  // the list first. Phones can be refilled as they are.
  EXPECT_EQ(carl->Events()->Count(), 4);
  fFiller->FillPhoneData(carl.get());
  EXPECT_EQ(carl->Phones()->Count(), 1);
}

TEST_P(FillerContact, NoRecordForMissingKeysUnknownTypesAndOtherTypes)
{
  const TDateTime from = QVDateTime::Encode(2000, 1, 1), to = QVDateTime::Encode(2030, 1, 1);
  EXPECT_EQ(fFiller->FillContactDataByKey(999, foAllParts, from, to), nullptr);
  Contact(40, 0, QStringLiteral("Nobody"));
  Contact(41, 4, QStringLiteral("Nothing"));
  // Types 0 and 4 have no class to load them into, so the row exists but gives no object. Callers
  // must check for null even when they know the key is stored.
  EXPECT_EQ(fFiller->FillContactDataByKey(40, 0, from, to), nullptr);
  EXPECT_EQ(fFiller->FillContactDataByKey(41, 0, from, to), nullptr);
  // The typed methods refuse a record of another type: 31 is a company, so it gives null as a
  // person and an object as a company.
  EXPECT_EQ(fFiller->FillPersonDataByKey(31, 0, from, to), nullptr);
  EXPECT_NE(fFiller->FillCompanyDataByKey(31, 0, from, to), nullptr);
  Contact(42, 3, QStringLiteral("Project"));
  // A project without a linked company still loads when the company is asked for. It cannot be had
  // as a contact with an associated company, as the next call shows.
  auto project = fFiller->FillContactDataByKey(42, foCompany, from, to);
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(fFiller->FillContactAscCompData(42, 0, from, to), nullptr);
}

TEST_P(FillerContact, ContactHistoryListNamesOpportunitiesOnce)
{
  OppHistory(5, 205, 70, Date(2024, 2, 1));
  Opportunity(72, 30);
  OppHistory(6, 206, 72, Date(2024, 2, 2));
  std::unique_ptr<TQVPersonData> carl = Carl(foHistory);
  // Carl's own entry and one from each of the opportunities 70 and 72.
  ASSERT_EQ(carl->Histories()->Count(), 3);
  const TQVContactOppKeyList &names = carl->Histories()->ContactOppKeyList();
  // Both opportunities use template 1 and so have the same display name, which is the key of this
  // list. Three histories therefore give two names.
  EXPECT_EQ(names.size(), 2u); // "Carl" and the one template and type name
  EXPECT_EQ(names.count(QStringLiteral("Carl")), 1u);
}

// A TEST_P body runs only for fixtures that are instantiated, and a derived fixture does not
// inherit this, so each of the three needs its own line.
QV_INSTANTIATE_ENGINE_TEST(FillerContact);
QV_INSTANTIATE_ENGINE_TEST(FillerLive);
QV_INSTANTIATE_ENGINE_TEST(FillerDelete);

TEST(QVDBDataFiller, TextConcatenationPerProvider)
{
  const QStringList terms = {QStringLiteral("'a'"), QStringLiteral("X")};
  // The terms are joined as they stand, so texts must arrive already quoted. The operator cannot
  // be shared: || means a logical OR in MySQL by default, and + joins texts in SQL Server.
  EXPECT_EQ(TQVDBDataFiller::SQLConcat(ptMySQL, terms), QStringLiteral("CONCAT('a', X)"));
  EXPECT_EQ(TQVDBDataFiller::SQLConcat(ptMSSQL, terms), QStringLiteral("'a' + X"));
  EXPECT_EQ(TQVDBDataFiller::SQLConcat(ptPostgreSQL, terms), QStringLiteral("'a' || X"));
  EXPECT_EQ(TQVDBDataFiller::SQLConcat(ptOracle, terms), QStringLiteral("'a' || X"));
}

} // namespace

namespace {

// Rights of a user 7 in group 8, answered without a database.
class FakeRights : public IQVFillerRights
{
public:
  // Fixed keys make the lists built from them predictable: user 7 and group 8.
  void GetCurrentUserLDKeys(TQVADOConnection *, TQVLDAPCon *, QString &acuLDKey, QStringList &acuGroupLDKeys) override
  {
    acuLDKey = QStringLiteral("7");
    acuGroupLDKeys = {QStringLiteral("8")};
  }
  TQVLDAPCon *MakeLDAPCon() override { return nullptr; }
  QString LDAPDN(TQVLDAPCon *) override { return QStringLiteral("cn=ann"); }
  TQVRootAccess *RootAccess(TQVADOConnection *) override { return nullptr; }
  TQVRootER *RootER(TQVADOConnection *, const QString &) override { return nullptr; }
  int AreaRights(TQVADOConnection *, const QString &, TQVRightsArea) override { return 1; }
  // Records each question before answering, so a test can tell an answer from the model from one
  // the filler gave by itself. The 3 differs from the full 15 and lacks the Modify bit.
  int ItemRights(TQVADOConnection *, const QString &aCULDKeys, const QString &aTable, int aKey, const QString &,
                 const QStringList &) override
  {
    Asked << QStringLiteral("%1 %2 %3").arg(aCULDKeys, aTable).arg(aKey);
    return 3;
  }
  void Refresh() override {}
  // Kept for the test to read, in place of a dialog that would wait for a user.
  void ShowMessage(const QString &aText) override { Messages << aText; }

  QStringList Asked;
  QStringList Messages;
};

TEST(QVDBDataFiller, SecurityKeysAndItemRightsComeFromTheRightsModel)
{
  // Never opened. It is declared before both fillers and so outlives them, as they hold a pointer
  // to it.
  TQVADOConnection con;
  TQVDBDataFiller unchecked(QStringLiteral("ann"), false);
  unchecked.SetDBConnection(&con);
  unchecked.SetRightsModel(std::make_unique<FakeRights>());
  unchecked.InitSecurity();
  // With false as second argument the filler does not ask the model who the user is, so the key
  // stays empty although the model would have answered 7.
  EXPECT_EQ(unchecked.cuLDKey(), QString());

  TQVDBDataFiller filler(QStringLiteral("ann"), true);
  filler.SetDBConnection(&con);
  auto rights = std::make_unique<FakeRights>();
  // Ownership moves to the filler below; this pointer stays valid for as long as the filler keeps
  // the model.
  FakeRights *fake = rights.get();
  filler.SetRightsModel(std::move(rights));
  filler.InitSecurity();
  EXPECT_EQ(filler.cuLDKey(), QStringLiteral("7"));
  // The list starts with -1, followed by the user and the groups. The keys passed to ItemRights
  // leave the -1 out, as the recorded question below shows.
  EXPECT_EQ(filler.LDKeyList(), QStringLiteral("-1,7, 8"));

  // Unsecured: full rights without asking.
  EXPECT_EQ(filler.ItemRights(QStringLiteral("QV_NAME"), 4), 15);
  con.SetSecurity(true);
  EXPECT_EQ(filler.ItemRights(QStringLiteral("QV_NAME"), 4), 3);
  EXPECT_EQ(filler.ItemRights(QStringLiteral("QV_NAME"), -1), 15) << "an unsaved row";
  // One question for three calls: the unsecured connection and the unsaved row were both answered
  // without the model.
  EXPECT_EQ(fake->Asked, QStringList({QStringLiteral("7, 8 QV_NAME 4")}));

  // Without the Modify bit an event is not read, and the user is told who
  // lacks the right.
  TQVEvent event;
  // The answer 3 lets the filler refuse before reading anything, which is why no event table or
  // open connection is needed here.
  EXPECT_FALSE(filler.FillEvent(4, 1, &event));
  ASSERT_EQ(fake->Messages.size(), 1);
  EXPECT_TRUE(fake->Messages[0].contains(QStringLiteral("\"cn=ann\"")));
}

} // namespace
