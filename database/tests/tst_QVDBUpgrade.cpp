/*
 * Databases are created new or built in an older design, brought up to date, and then compared
 * with constant lists of tables, views, keys and indexes or with a line-by-line snapshot of an
 * undisturbed upgrade. The fixtures build on one another: the base gives a test an empty database
 * and its connection, the next narrows the run to server engines and builds old designs, and the
 * last two stop an upgrade at a chosen statement or moment and let a second run finish it. An old
 * design has to be built before a step runs, and the steps run in the order of their table, since
 * later ones work on what earlier ones made. The version stamp, the due probe of a step and the
 * mark of a running upgrade are the state that the tests read between runs. Plain tests at the end
 * check statement texts and scripts without a server.
 */
#include "QVDBAddRO.h"
#include "QVDBAddSecurity.h"
#include "QVDBContactIndexes.h"
#include "QVDBEmailTemplate.h"
#include "QVDBManager.h"
#include "QVDBUpgradeSteps.h"
#include "QVReportLogin.h"
#include "QVLogs.h"
#include "QVSchemaInfo.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <thread>
#include <QUuid>

#include <functional>
#include <set>

namespace {

// Turns an entry of the constant char tables into a QString, which QStringLiteral cannot do
// because it needs a literal at compile time. The text is read as Latin-1, one character per byte,
// so the tables have to stay within that set.
QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// ---------------------------------------------------------------------------
// Older schemas, as the tests build them from DDL text. "DT" stands for the
// engine's date-time type.

// The oldest design: tables without the QV_ prefix, fewer columns (no
// revision number, title or active flag; no task-completed column) and
// columns in another order, keys named as the current schema names them.
const char *const kDesign60[] = {
    "create table NAME (NA_KEY integer not null, NA_DISPLAYNAME varchar(100) not null, NA_FNAME varchar(50), "
    "NA_LNAME varchar(50), NA_SALUTATION varchar(50), NA_MNAME varchar(50), NA_GENERATION varchar(50), "
    "NA_GENDER varchar(50), NA_CREATION_DATE DT not null, NA_CREATOR varchar(254), NA_COMMENTS text, "
    "NA_CONTYPE integer not null, NA_CONTROL varchar(36) not null, NA_TIMESTAMP DT)",
    "alter table NAME add constraint PK_NAME primary key (NA_KEY)",
    "create table NAME_LINK (NL_KEY integer not null, NL_NA_KEY integer not null, NL_NA_SUB_KEY integer not null)",
    "create table ADDRESS (AD_KEY integer not null, AD_NA_KEY integer not null, AD_DESCRIPTION varchar(50) not null, "
    "AD_ADDR varchar(100), AD_CITY varchar(50), AD_STATE varchar(50), AD_ZIP varchar(20), AD_COUNTRY varchar(50), "
    "AD_URL varchar(100), AD_EMAIL varchar(100), AD_RO integer not null, AD_CONTROL varchar(36) not null, "
    "AD_TIMESTAMP DT)",
    "alter table ADDRESS add constraint PK_ADDRESS primary key (AD_KEY)",
    "alter table ADDRESS add constraint FK_ADDRESS_NAME foreign key (AD_NA_KEY) references NAME (NA_KEY)",
    "create table PHONE (PH_KEY integer not null, PH_NA_KEY integer not null, PH_DESCRIPTION varchar(250) not null, "
    "PH_PHONE varchar(25), PH_EXTENSION varchar(8), PH_COUNTRYCODE varchar(10), PH_AREACODE varchar(6), "
    "PH_RO integer not null, PH_CONTROL varchar(36) not null, PH_TIMESTAMP DT)",
    "create table EVENT (EV_KEY integer not null, EV_TYPE integer not null, EV_SUBJECT varchar(250), "
    "EV_CONTROL varchar(36) not null)",
    "create table NOTE (NO_KEY integer not null, NO_NOTE text, NO_RO integer not null, NO_LENGTH double precision, "
    "NO_CONTROL varchar(36) not null, NO_TIMESTAMP DT)",
    "create table HISTORY (HI_KEY integer not null, HI_NA_KEY integer not null, HI_NO_KEY integer not null, "
    "HI_TYPE integer not null, HI_DATE DT not null, HI_SUBJECT varchar(250), HI_CREATOR varchar(250), "
    "HI_MSGINFO varchar(100), HI_CONTROL varchar(36) not null, HI_TIMESTAMP DT)",
    "create table PTAB (PT_KEY integer not null, PT_NAME varchar(50) not null, PT_TYPE integer not null, "
    "PT_CONTROL varchar(36) not null, PT_TIMESTAMP DT)",
    "create table PID (PI_KEY integer not null, PI_NAME varchar(50) not null, PI_TYPE integer not null, "
    "PI_VIEW integer not null, PI_LIST text, PI_CONTROL varchar(36) not null, PI_TIMESTAMP DT)",
    "create table UTIL (UT_KEY integer not null, UT_NAME varchar(254) not null, UT_TIMESTAMP varchar(50) not null)",
    "create table QV_PRIMARY (PR_KEY integer not null, PR_NA_KEY integer not null, PR_AD_PH_KEY integer not null, "
    "PR_TYPE integer not null, PR_CONTROL varchar(36) not null, PR_TIMESTAMP DT)",
    "alter table QV_PRIMARY add constraint PK_PRIMARY primary key (PR_KEY)",
    "alter table QV_PRIMARY add constraint FK_PRIMARY_NAME foreign key (PR_NA_KEY) references NAME (NA_KEY)",
    "create view CONTACT as select NA_KEY, NA_DISPLAYNAME from NAME",
    "insert into NAME (NA_KEY, NA_DISPLAYNAME, NA_FNAME, NA_LNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL) values "
    "(1, 'Ada Lovelace', 'Ada', 'Lovelace', '2001-02-03 10:00:00', 1, 'C1'), "
    "(2, 'Analytical Engines', null, null, '2001-02-03 11:00:00', 2, 'C2')",
    "insert into NAME_LINK values (1, 2, 1)",
    "insert into ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_RO, AD_CONTROL) values "
    "(1, 1, 'Home', '12 St James''s Square', 'London', 0, 'A1')",
    "insert into PHONE values (1, 1, 'Office', '555 0100', null, '44', '20', 0, 'P1', null)",
    "insert into EVENT values (1, 1, 'Call back', 'E1')",
    "insert into NOTE values (1, 'Discussed the engine', 0, 20, 'N1', null)",
    "insert into HISTORY values (1, 1, 1, 3, '2001-03-04 09:00:00', 'Meeting', 'admin', null, 'H1', null)",
    "insert into UTIL values (0, 'Old', '2001-01-01 10:00:00 AM')",
    "insert into QV_PRIMARY values (1, 1, 1, 100, 'R1', null), (2, 1, 1, 200, '', null)",
};

// A database of the 7.0 design: prefixed base tables and rights tables,
// narrower address and phone columns, no control columns on name links,
// no version columns, and the older opportunity tables with their data.
const char *const kDesign70[] = {
    "create table QV_NAME (NA_KEY integer not null, NA_SALUTATION varchar(50), NA_FNAME varchar(50), "
    "NA_LNAME varchar(50), NA_MNAME varchar(50), NA_GENERATION varchar(50), NA_GENDER varchar(50), "
    "NA_DISPLAYNAME varchar(254) not null, NA_CREATION_DATE DT not null, NA_CREATOR varchar(254), "
    "NA_COMMENTS text, NA_CONTYPE integer not null, NA_CONTROL varchar(36) not null, "
    "NA_REVISION_NUMBER integer not null, NA_TIMESTAMP DT, constraint PK_NAME primary key (NA_KEY))",
    "create table QV_NAME_LINK (NL_KEY integer not null, NL_NA_KEY integer not null, NL_NA_SUB_KEY integer not null, "
    "constraint PK_NAME_LINK primary key (NL_KEY))",
    "create table QV_ADDRESS (AD_KEY integer not null, AD_NA_KEY integer not null, AD_DESCRIPTION varchar(50) not null, "
    "AD_ADDR varchar(110), AD_CITY varchar(50), AD_STATE varchar(50), AD_ZIP varchar(20), AD_COUNTRY varchar(50), "
    "AD_URL varchar(100), AD_EMAIL varchar(100), AD_RO integer not null, AD_CONTROL varchar(36) not null, "
    "AD_TIMESTAMP DT, constraint PK_ADDRESS primary key (AD_KEY))",
    "create table QV_PHONE (PH_KEY integer not null, PH_NA_KEY integer not null, PH_DESCRIPTION varchar(250) not null, "
    "PH_PHONE varchar(25), PH_EXTENSION varchar(8), PH_COUNTRYCODE varchar(10), PH_AREACODE varchar(6), "
    "PH_RO integer not null, PH_CONTROL varchar(36) not null, PH_TIMESTAMP DT, constraint PK_PHONE primary key "
    "(PH_KEY))",
    "create table QV_PRIMARY (PR_KEY integer not null, PR_NA_KEY integer not null, PR_AD_PH_KEY integer not null, "
    "PR_TYPE integer not null, PR_CONTROL varchar(36), PR_TIMESTAMP DT, constraint PK_PRIMARY primary key (PR_KEY))",
    "create table QV_EVENT (EV_KEY integer not null, EV_TYPE integer not null, EV_EXT_ID varchar(254), "
    "EV_EXT_TIMESTAMP DT, EV_BEGIN_DATE DT, EV_END_DATE DT, EV_PRIORITY integer, EV_PHONE varchar(250), "
    "EV_SUBJECT varchar(250), EV_CREATOR varchar(250), EV_LOCATION varchar(250), EV_MEMO varchar(1000), "
    "EV_CONTROL varchar(36) not null, EV_TIMESTAMP DT, constraint PK_EVENT primary key (EV_KEY))",
    "create table QV_NAME_EVENT (NE_KEY integer not null, NE_EV_KEY integer not null, NE_NA_KEY integer not null, "
    "NE_CONTROL varchar(36) not null, NE_TIMESTAMP DT, constraint PK_NAME_EVENT primary key (NE_KEY))",
    "create table QV_NOTE (NO_KEY integer not null, NO_NOTE text, NO_RO integer not null, NO_LENGTH double precision, "
    "NO_CONTROL varchar(36) not null, NO_TIMESTAMP DT, constraint PK_NOTE primary key (NO_KEY))",
    "create table QV_HISTORY (HI_KEY integer not null, HI_NA_KEY integer not null, HI_NO_KEY integer not null, "
    "HI_TYPE integer not null, HI_DATE DT not null, HI_SUBJECT varchar(250), HI_CREATOR varchar(250), "
    "HI_MSGINFO varchar(254), HI_CONTROL varchar(36) not null, HI_TIMESTAMP DT, constraint PK_HISTORY primary key "
    "(HI_KEY))",
    "create table QV_FILTER (FI_KEY integer not null, FI_DESCRIPTION varchar(250) not null, FI_TYPE integer not null, "
    "FI_SQLTEXT text not null, FI_SQLDATA text not null, FI_ENGLISH text, FI_CREATOR varchar(250) not null, "
    "FI_PRIVATE_FLAG integer not null, FI_CONTROL varchar(36) not null, FI_TIMESTAMP DT, constraint PK_FILTER "
    "primary key (FI_KEY))",
    "create table QV_GROUPS (GR_KEY integer not null, GR_GR_KEY integer, GR_DESCRIPTION varchar(250) not null, "
    "GR_CREATOR varchar(250), GR_PRIVATE_FLAG integer not null, GR_CONTROL varchar(36) not null, GR_TIMESTAMP DT, "
    "constraint PK_GROUP primary key (GR_KEY))",
    "create table QV_GROUP_NAME (VZ_KEY integer not null, VZ_GR_KEY integer not null, VZ_NA_KEY integer not null, "
    "VZ_CONTROL varchar(36) not null, VZ_TIMESTAMP DT, constraint PK_GROUP_NAME primary key (VZ_KEY))",
    "create table QV_PTAB (PT_KEY integer not null, PT_NAME varchar(50) not null, PT_TYPE integer not null, "
    "PT_CONTROL varchar(36) not null, PT_TIMESTAMP DT, constraint PK_PTAB primary key (PT_KEY))",
    "create table QV_PID (PI_KEY integer not null, PI_NAME varchar(50) not null, PI_TYPE integer not null, "
    "PI_VIEW integer not null, PI_LIST text, PI_CONTROL varchar(36) not null, PI_TIMESTAMP DT, constraint PK_PID "
    "primary key (PI_KEY))",
    "create table QV_PTAB_PID (PP_KEY integer not null, PP_PT_KEY integer not null, PP_PI_KEY integer not null, "
    "PP_CONTROL varchar(36) not null, PP_TIMESTAMP DT, constraint PK_PTAB_PID primary key (PP_KEY))",
    "create table QV_PDATA (PD_KEY integer not null, PD_PI_KEY integer not null, PD_NA_KEY integer not null, "
    "PD_DATE DT, PD_FLOAT double precision, PD_INT integer, PD_VARCHAR varchar(250), PD_CONTROL varchar(36) not null, "
    "PD_TIMESTAMP DT, constraint PK_PDATA primary key (PD_KEY))",
    "create table QV_UTIL (UT_KEY integer not null, UT_NAME varchar(254) not null, UT_TIMESTAMP varchar(50) not null, "
    "UT_MDP varchar(254), constraint PK_UTIL primary key (UT_KEY))",
    "create table QV_LDAP (LD_KEY integer not null, LD_DN varchar(254) not null, constraint PK_LDAP primary key "
    "(LD_KEY))",
    "create table QV_SECURITY (SE_KEY integer not null, SE_LD_KEY integer not null, SE_QV_KEY integer not null, "
    "SE_QV_TABLE varchar(30) not null, SE_RIGHTS integer not null, constraint PK_SECURITY primary key (SE_KEY))",
    "create view QV_CONTACT as select NA_KEY as CO_KEY, NA_DISPLAYNAME as CO_DISPLAYNAME from QV_NAME",
    "create view QV_NAME_SECURITY as select SE_LD_KEY, SE_QV_KEY, SE_RIGHTS from QV_SECURITY where SE_QV_TABLE = "
    "'QV_NAME' union all select SE_LD_KEY, VZ_NA_KEY, SE_RIGHTS from QV_SECURITY, QV_GROUP_NAME where VZ_GR_KEY = "
    "SE_QV_KEY AND SE_QV_TABLE = 'NAME_MEMBER' union all select SE_LD_KEY, NA_KEY, SE_RIGHTS from QV_SECURITY, "
    "QV_NAME where SE_QV_TABLE = 'QV_NAME' AND SE_QV_KEY = -1 union all select SE_LD_KEY, NA_KEY, SE_RIGHTS from "
    "QV_SECURITY, QV_NAME where SE_QV_TABLE = 'QV_NAME' AND SE_LD_KEY = -1",
    // The opportunities of the 7.0 design.
    "create table QV_RF_TYPE (RRT_KEY integer not null, RRT_NAME varchar(254) not null)",
    "create table QV_OP_OPPORTUNITY (OOP_KEY integer not null, OOP_PT_KEY integer, OOP_TIMESTAMP DT, "
    "OOP_BEGIN_DATE DT, OOP_END_DATE DT, OOP_CREATOR varchar(254), OOP_OPP_CODE varchar(254))",
    "create table QV_OP_OPPORTUNITY_DETAIL (OOD_KEY integer not null, OOD_OOP_KEY integer not null, "
    "OOD_RRT_KEY integer not null)",
    "create table QV_RF (RRF_KEY integer not null, RRF_NA_KEY integer not null, RRF_OOP_KEY integer, "
    "RRF_SUBMITTED_BY varchar(254), RRF_STATUS varchar(254), RRF_CREATED_DATE DT, RRF_MODIFIED_DATE DT, "
    "RRF_DOLLAR_DISCUSSED double precision, RRF_DOLLAR_CLOSED double precision, RRF_SUBMITTED_BY_EMAIL varchar(254), "
    "RRF_EST_DATE DT)",
    "create table QV_RF_HISTORY (RHI_KEY integer not null, RHI_RRF_KEY integer not null, RHI_TYPE integer not null, "
    "RHI_DATE DT not null, RHI_EVENT_DATE DT, RHI_SUBJECT varchar(250), RHI_CREATOR varchar(250), "
    "RHI_MSGINFO varchar(254), RHI_NOTE varchar(1000))",
    "create table QV_RF_CONFIG (RCO_KEY integer not null, RCO_NAME varchar(254), RCO_VALUE varchar(254), "
    "RCO_CODE integer not null)",
    "create table QV_OP_FILTER_TEMPLATE (OPT_KEY integer not null, OPT_NAME varchar(254) not null)",
    "create table QV_OP_FILTER_FIELD (OPF_KEY integer not null, OPF_FIELD_NAME varchar(254) not null, "
    "OPF_FIELD_TYPE varchar(25) not null, OPF_FIELD_ALIAS varchar(254) not null)",
    // Rows.
    "insert into QV_NAME values (1, null, 'Ada', 'Lovelace', null, null, null, 'Ada Lovelace', '2001-02-03 10:00:00', "
    "'admin', null, 1, 'C1', 0, null), (2, null, null, null, null, null, null, 'Analytical Engines', "
    "'2001-02-03 11:00:00', 'admin', null, 2, 'C2', 0, null)",
    "insert into QV_NAME_LINK values (1, 2, 1)",
    "insert into QV_ADDRESS values (1, 1, 'Home', '12 St James''s Square', 'London', null, null, null, null, "
    "'ada@example.org', 0, 'A1', null)",
    "insert into QV_PRIMARY values (1, 1, 1, 100, 'KEEP-ME', null), (2, 1, 1, 101, null, null)",
    "insert into QV_NOTE values (1, 'Contact note', 0, 12, 'N1', null)",
    "insert into QV_HISTORY values (1, 1, 1, 3, '2001-03-04 09:00:00', 'Meeting', 'admin', null, 'H1', null)",
    "insert into QV_PTAB values (1, 'Opportunity', 4, 'T1', null)",
    "insert into QV_UTIL values (0, 'Sales', '2001-01-01 10:00:00 AM', '')",
    "insert into QV_RF_TYPE values (1, 'Hardware')",
    "insert into QV_OP_OPPORTUNITY values (1, 1, null, null, null, 'admin', 'HW-1'), "
    "(2, null, null, null, null, 'admin', 'NO-DETAIL')",
    "insert into QV_OP_OPPORTUNITY_DETAIL values (1, 1, 1)",
    "insert into QV_RF values (1, 1, 1, 'admin', 'Pending', '2002-01-01 00:00:00', '2002-02-01 00:00:00', 10, 0, null, "
    "null), (2, 1, 2, 'admin', 'Won_1', null, '2002-03-01 00:00:00', 20, 20, null, null), "
    "(3, 2, null, 'admin', 'Closed', null, null, 0, 0, null, null)",
    "insert into QV_RF_HISTORY values (1, 1, 3, '2002-01-05 00:00:00', null, 'Call', 'admin', null, 'Opportunity "
    "note'), (2, 1, 8, '2002-01-06 00:00:00', '2002-01-10 00:00:00', 'Visit', 'admin', null, 'Bring slides')",
    "insert into QV_RF_CONFIG values (1, 'Status', 'Open', 100), (2, 'Status', 'Pending', 100), "
    "(3, 'Status', 'WonX1', 100), (4, 'Initial', 'Open', 102), (5, 'Completed', 'WonX1', 103)",
    "insert into QV_OP_FILTER_TEMPLATE values (1, 'Big deals')",
    "insert into QV_OP_FILTER_FIELD values (1, 'RRF_STATUS', 'STRING', 'Status'), (2, 'RHI_NOTE', 'STRING', 'Note')",
};

// Copies the statements from aBegin up to, but not including, aEnd in their order, which matters
// because later statements refer to tables and rows of earlier ones. The result is a list of its
// own, and the constant tables stay as they are for the next engine.
QStringList design(TADOProviderType aProvider, const char *const *aBegin, const char *const *aEnd)
{
  QStringList out;
  const QString dt = aProvider == ptPostgreSQL ? QStringLiteral("timestamp") : QStringLiteral("datetime");
  for (auto it = aBegin; it != aEnd; ++it) {
    QString s = L(*it);
    // The search includes the space before DT and is case-sensitive, so a column name that merely
    // contains the letters is left alone: NA_TIMESTAMP DT becomes NA_TIMESTAMP timestamp on
    // PostgreSQL and NA_TIMESTAMP datetime elsewhere. It also reaches into quoted values, so no
    // row of a design may contain a space followed by capital DT.
    s.replace(QStringLiteral(" DT"), QLatin1Char(' ') + dt);
    out << s;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Fixtures

// A fresh database per test on the engine, reached as the programs reach
// it; the older designs are only built on the server engines (SQLite files
// are always created current).
class QVDBUpgradeTest : public QVEngineTest
{
protected:
  // Makes a new database for the test and leaves fDB connected to it, still without tables. If the
  // connection fails, the ASSERT is a fatal failure and GoogleTest does not run the test body, so
  // tests may use fDB without asking.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or an ASSERT in the base SetUp only returns from that function, so the state has to
    // be asked here before going on.
    if (IsSkipped() || HasFatalFailure())
      return;
    fDB = QVTestConnect(QVTestNewDatabase(GetParam()));
    ASSERT_TRUE(fDB->Connected()) << fDB->ConnectErrors.toStdString();
  }
  // Undoes SetUp in reverse: the connection of the test goes first, then the base fixture cleans
  // up. Managers and steps hold fDB as a plain pointer, so they have to be gone by now, which
  // their scope inside the test body takes care of.
  void TearDown() override
  {
    fDB.reset();
    QVEngineTest::TearDown();
  }

  // SQLite is the one engine treated as having no server. The older designs and the report login
  // are tested on the others.
  bool ServerEngine() const { return Provider() != ptSQLite; }

  void Build(const char *const *aBegin, const char *const *aEnd)
  {
    QVTestExec(*fDB, design(Provider(), aBegin, aEnd));
  }

  // Returns the single integer a statement selects, whether or not it is a count. Several tests
  // select a key or a type through it, so an expected 12 or 3 can be a column value and not a
  // number of rows.
  int Count(const QString &aSQL) { return fDB->ExecuteScalarSQL(aSQL); }
  // Reads the first field of the first row as text. A failed statement, a missing data set and a
  // result without rows give an empty string, the same as an empty value, so the tests compare it
  // with a text that is not empty or check its length.
  QString Text(const QString &aSQL)
  {
    auto a = fDB->ExecuteSQL(aSQL);
    return a->ExecSuccess && a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
  }
  // Gives the stamp as a pair, major first, so that one EXPECT compares both halves. Both start at
  // zero, which is the pair the step-by-step test expects of a 7.0 database until step 4 has
  // stamped it 7, 1.
  std::pair<double, double> Version()
  {
    double major = 0, minor = 0;
    QVStampedVersion(fDB.get(), major, minor);
    return {major, minor};
  }
  // Runs the due steps through the same runner that upgrades a database, without a progress
  // display and with a callback that answers yes. An empty string means success, otherwise it is
  // the error text, so tests compare it with an empty text to have the message printed.
  QString RunAll()
  {
    return QVRunUpgradeSteps(fDB.get(), nullptr, nullptr, [] { return true; });
  }
  // Takes the Order of a step, which counts from 1, and reads the vector from 0: Row(6) is element
  // 5. That this holds for the whole table is checked by TheTableOfStepsKeepsItsOrderAndVersions,
  // and at() throws for a number outside the table.
  const TQVUpgradeStepRow &Row(int aOrder)
  {
    return QVUpgradeSteps().at(static_cast<std::size_t>(aOrder - 1));
  }
  // Runs one step whether it is due or not, and sets no mark of a running upgrade as RunSteps
  // does. A test that uses it therefore has to ask QVUpgradeStepDue itself and keep the order of
  // the steps.
  QString RunRow(int aOrder)
  {
    TQVUpgradeStepRun run;
    run.ADOCon = fDB.get();
    run.UseProgressBarScreen = true;
    return Row(aOrder).Run(run);
  }

  // Owned by the fixture for the length of one test. Tests that need a second session copy its
  // connection string into a connection of their own.
  std::unique_ptr<TQVADOConnection> fDB;
};

// ---------------------------------------------------------------------------
// A new database: every table, view and key of the steps

struct Obj
{
  const char *Table;
  const char *Name; // a key's name, or nullptr for the table or view itself
  // Passed on to ConstraintExists to tell a primary key from other constraints. The flag and not
  // the prefix of the name decides: PK_OR_OS on QV_OPPORTUNITY_RULES is listed without it and is
  // looked up like the foreign keys.
  bool Primary = false;
};

// Tables that have to exist after a creation and after an upgrade alike. Just the first member is
// read from this list. A table that a new step makes has to be added here, or its absence goes
// unnoticed by ExpectCurrentSchema.
constexpr Obj kTables[] = {
    {"QV_LDAP", nullptr}, {"QV_SECURITY", nullptr}, {"QV_APP_LAUNCHER", nullptr}, {"QV_OPTIONS", nullptr},
    {"QV_RB_FIELD", nullptr}, {"QV_RB_FOLDER", nullptr}, {"QV_RB_ITEM", nullptr}, {"QV_RB_JOIN", nullptr},
    {"QV_RB_TABLE", nullptr}, {"QV_TYPES", nullptr}, {"QV_DDMODULE", nullptr}, {"QV_DDMODULE_ENTRY", nullptr},
    {"QV_CSA", nullptr}, {"QV_FILTER_TEMPLATE", nullptr}, {"QV_FILTER_DETAIL", nullptr},
    {"QV_FILTER_PROPERTY_DETAIL", nullptr}, {"QV_FILTER_FIELD", nullptr}, {"QV_OPPORTUNITIES", nullptr},
    {"QV_OPPORTUNITY_HISTORY", nullptr}, {"QV_OPPORTUNITY_EVENT", nullptr}, {"QV_OPPORTUNITY_PDATA", nullptr},
    {"QV_OPPORTUNITY_TYPE", nullptr}, {"QV_OPPORTUNITY_TEMPLATE", nullptr}, {"QV_OPPORTUNITY_TEMPLATE_PTAB", nullptr},
    {"QV_OPPORTUNITY_FILTER_TEMPLATE", nullptr}, {"QV_OPPORTUNITY_FILTER_DETAIL", nullptr},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", nullptr}, {"QV_OPPORTUNITY_FILTER_FIELD", nullptr},
    {"QV_CALLLIST_NAME", nullptr}, {"QV_OPPORTUNITY_STATUS", nullptr}, {"QV_OPPORTUNITY_RULES", nullptr},
    {"QV_ETFOLDERS", nullptr}, {"QV_EMAILTEMPLATE", nullptr}, {"QV_EMAIL", nullptr},
};

// Checked for existence and not for content. What the rights view lets through has a test of its
// own, and the step-by-step upgrade compares the columns of the contact view.
constexpr const char *kViews[] = {"QV_NAME_SECURITY", "QV_EVENT_VIEW", "QV_HISTORY_VIEW", "QV_PRIMARY_ADDRESS",
                                  "QV_PRIMARY_EMAIL", "QV_PRIMARY_FAX", "QV_PRIMARY_PHONE",
                                  "QV_OPPORTUNITY_EVENT_VIEW", "QV_OPPORTUNITY_HISTORY_VIEW", "QV_CONTACT"};

// Keys on every engine. The report, option and type tables of MariaDB have
// only their two numbering keys (below).
constexpr Obj kKeys[] = {
    {"QV_SECURITY", "PK_SECURITY", true}, {"QV_LDAP", "PK_LDAP", true},
    {"QV_APP_LAUNCHER", "PK_APP_LAUNCHER", true},
    {"QV_DDMODULE", "PK_QV_DDMODULE", true}, {"QV_DDMODULE_ENTRY", "PK_QV_DDMODULE_ENTRY", true},
    {"QV_CSA", "PK_QV_CSA", true}, {"QV_FILTER_TEMPLATE", "PK_QV_FILTER_TEMPLATE", true},
    {"QV_FILTER_DETAIL", "PK_QV_FILTER_DETAIL", true}, {"QV_FILTER_PROPERTY_DETAIL", "PK_QV_FILTER_PROPERTY_DETAIL", true},
    {"QV_FILTER_FIELD", "PK_QV_FILTER_FIELD", true},
    {"QV_DDMODULE_ENTRY", "FK_QV_DDMODULE_ENTRY_MODULE"}, {"QV_FILTER_DETAIL", "FK_QV_FLTR_DTL_FLTR_TMPLT"},
    {"QV_FILTER_DETAIL", "FK_QV_FLTR_DTL_FLTR_FLD"}, {"QV_FILTER_PROPERTY_DETAIL", "FK_QV_FPDFT"},
    {"QV_FILTER_PROPERTY_DETAIL", "FK_QV_FLTR_PRPRTY_DTL_PID"},
    {"QV_OPPORTUNITIES", "PK_QV_OPP", true}, {"QV_OPPORTUNITY_HISTORY", "PK_OPP_HISTORY", true},
    {"QV_OPPORTUNITY_EVENT", "PK_OPP_EVENT", true}, {"QV_OPPORTUNITY_PDATA", "PK_OPP_PDATA", true},
    {"QV_OPPORTUNITY_TYPE", "PK_OPP_TYPE", true}, {"QV_OPPORTUNITY_TEMPLATE", "PK_OPP_TEMPLATE", true},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PK_OPP_TEMPLATE_PTAB", true},
    {"QV_OPPORTUNITY_FILTER_TEMPLATE", "PK_OPP_FLTR_TMPLT", true},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "PK_OPP_FLTR_DTL", true},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "PK_OPP_FLTR_PRPRTY_DTL", true},
    {"QV_OPPORTUNITY_FILTER_FIELD", "PK_OPP_FLTR_FLD", true},
    {"QV_OPPORTUNITY_HISTORY", "FK_OPP_HISTORY_OPP"}, {"QV_OPPORTUNITY_EVENT", "FK_OPP_EVENT_OPP"},
    {"QV_OPPORTUNITY_PDATA", "FK_OPP_PDATA_OPP"}, {"QV_OPPORTUNITY_PDATA", "FK_OPP_PDATA_PID"},
    {"QV_OPPORTUNITIES", "FK_OPP_OPP_TEMPLATE"}, {"QV_OPPORTUNITY_TEMPLATE", "FK_OPP_TEMPLATE_TYPE"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "FK_OPP_TEMP_PTAB_OPP_TEMPLATE"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "FK_OPP_TEMP_PTAB"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "FK_OPP_FLTR_DTL_FLTR_TMPLT"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "FK_OPP_FLTR_DTL_FLTR_FLD"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "FK_OPP_FPDFT"}, {"QV_OPPORTUNITY_FLTR_PROP_DTL", "FK_OPP_FLTR_PRPRTY_DTL_PID"},
    {"QV_CALLLIST_NAME", "PK_CL_NAME", true}, {"QV_CALLLIST_NAME", "FK_CL_NAME_GROUP"},
    {"QV_CALLLIST_NAME", "FK_CL_NAME_NAME"}, {"QV_CALLLIST_NAME", "FK_CL_NAME_HISTORY"},
    {"QV_OPPORTUNITY_STATUS", "PK_OPP_STATUS", true}, {"QV_OPPORTUNITY_RULES", "PK_OR", true},
    {"QV_OPPORTUNITY_RULES", "PK_OR_OS"}, {"QV_OPPORTUNITIES", "FK_OPP_OPP_STATUS"},
    {"QV_ETFOLDERS", "PK_EF", true}, {"QV_EMAILTEMPLATE", "PK_ET", true}, {"QV_ETFOLDERS", "FK_EF_EF"},
    {"QV_EMAILTEMPLATE", "FK_ET_EF"}, {"QV_EMAIL", "PK_EMAIL", true}, {"QV_EMAIL", "FK_EMAIL_NAME"},
    {"QV_RB_FOLDER", "PK_QV_RB_FOLDER", true}, {"QV_RB_ITEM", "PK_QV_RB_ITEM", true},
};

// This list is checked in both directions: the keys have to exist on the other engines and have to
// be absent on MySQL, so a key that starts to appear there makes the test fail until it moves to
// kKeys.
constexpr Obj kKeysNotOnMySQL[] = {
    {"QV_OPTIONS", "PK_OPTIONS", true},     {"QV_RB_FIELD", "PK_QV_RB_FIELD", true},
    {"QV_RB_JOIN", "PK_QV_RB_JOIN", true},  {"QV_RB_TABLE", "PK_QV_RB_TABLE", true},
    {"QV_TYPES", "PK_TYPES", true},
};

// Pairs of table and index. The entries starting with UQ_ are unique keys made as unique indexes,
// so they are looked up with IndexExists and not among the constraints. The indexes of the contact
// links are not repeated here, as they come from the definitions of their own step.
constexpr const char *kIndexes[][2] = {{"QV_RB_FOLDER", "IX_QV_RB_FOLDER"},
                                       {"QV_RB_ITEM", "IX_QV_RB_ITEM"},
                                       {"QV_GROUP_NAME", "UQ_GROUP_NAME_MEMBER"},
                                       {"QV_PRIMARY", "UQ_PRIMARY_TYPE"},
                                       {"QV_HISTORY", "UQ_HISTORY_FILED_MAIL"},
                                       {"QV_NAME_LINK", "UQ_NAME_LINK_MEMBER"}};

// Compares a database with the lists above. The checks are EXPECTs with the name of the object as
// the message, so one run reports everything that is missing and not just the first gap. Callers
// use it after a creation, after an upgrade and after keys were dropped and added again, and
// expect the same result in each case.
void ExpectCurrentSchema(TQVADOConnection *aCon)
{
  TQVSchemaInfo info(aCon);
  // Without a known schema each question below would fail and bury the cause. The ASSERT leaves
  // just this function, and the calling test goes on with its next line.
  ASSERT_TRUE(info.Known());
  const bool mysql = aCon->ProviderType() == ptMySQL;
  // The answers are optional. Taking no answer as false makes a question that could not be
  // answered count as a missing object, so a failing query cannot pass for a complete schema.
  for (const Obj &t : kTables)
    EXPECT_TRUE(info.TableExists(L(t.Table)).value_or(false)) << t.Table;
  for (const char *v : kViews)
    EXPECT_TRUE(info.ViewExists(L(v)).value_or(false)) << v;
  for (const Obj &k : kKeys)
    EXPECT_TRUE(info.ConstraintExists(L(k.Table), L(k.Name), k.Primary).value_or(false)) << k.Name;
  // Equality with !mysql states both directions at once: true is expected on the other engines,
  // false on MySQL.
  for (const Obj &k : kKeysNotOnMySQL)
    EXPECT_EQ(info.ConstraintExists(L(k.Table), L(k.Name), k.Primary).value_or(false), !mysql) << k.Name;
  for (const auto &x : kIndexes)
    EXPECT_TRUE(info.IndexExists(L(x[0]), L(x[1])).value_or(false)) << x[1];
  // Reads the definitions the product itself uses, so an index added there is checked here without
  // a second list to keep in step.
  for (const TQVContactIndexDef &x : TQVDBContactIndexes::Definitions())
    EXPECT_TRUE(info.IndexExists(L(x.Table), L(x.Name)).value_or(false)) << x.Name;
  for (const char *c : {"UT_MDP", "UT_MINVER_MAJOR", "UT_MINVER_MINOR"})
    EXPECT_TRUE(info.ColumnExists(QStringLiteral("QV_UTIL"), L(c)).value_or(false)) << c;
  // The first element is written as std::pair to give the list its type. The braced pairs after it
  // have no type of their own and take it from there, so the first one cannot be shortened to
  // plain braces.
  for (const auto &c : {std::pair{"QV_NAME_LINK", "NL_CONTROL"}, {"QV_NAME_LINK", "NL_TIMESTAMP"},
                        {"QV_PTAB", "PT_ORDER"}, {"QV_PTAB_PID", "PP_ORDER"}, {"QV_FILTER", "FI_OUTPUT"},
                        {"QV_OPPORTUNITIES", "OO_CONTROL"}, {"QV_OPPORTUNITIES", "OO_OS_KEY"},
                        {"QV_OPPORTUNITIES", "OO_STATUS_CHANGED"}, {"QV_EVENT", "EV_TASKCOMPLETED"},
                        {"QV_NAME", "NA_TITLE"}, {"QV_NAME", "NA_ACTIVE"}})
    EXPECT_TRUE(info.ColumnExists(L(c.first), L(c.second)).value_or(false)) << c.second;
}

// Asks the rows that also take part in a creation whether they are still due and stops at the
// first that is, since one is enough to fail. The step is named in the failure, because the caller
// sees just a bool.
bool AllCurrent(TQVADOConnection *aCon)
{
  for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
    if (row.InCreation && QVUpgradeStepDue(row, aCon)) {
      ADD_FAILURE() << "still due: " << row.Name.toStdString();
      return false;
    }
  return true;
}

TEST_P(QVDBUpgradeTest, ACreatedDatabaseHasEveryTableViewAndKeyOfTheSteps)
{
  // The manager works on the connection it is handed and does not open one. The two empty pointers
  // leave out the display, so the creation runs without a user interface.
  TQVDBManager m(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  // The fourth argument decides about the seed rows: false here, so the counts further down find
  // them, and true in the tests that want empty tables. The result is the error text, and an
  // ASSERT fits because nothing after it makes sense on a half-made database.
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Sales"), QString(), false, false).toStdString(), "");
  ExpectCurrentSchema(fDB.get());
  // A new database carries the stamp of the last versioned step, 9 and 2, although it was not
  // upgraded. If it carried a lower one, the steps up to that version could come due on a database
  // that already has their tables.
  EXPECT_EQ(Version(), std::make_pair(9.0, 2.0));
  EXPECT_TRUE(AllCurrent(fDB.get()));
  // Seed rows.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_TYPES")), 13);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_FILTER_FIELD")), 28);
  // The same number of statuses comes out of the 7.0 upgrade, but from other sources: there they
  // are gathered from old options and opportunities, here they are the defaults a new database is
  // given.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS")), 5);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS where OS_TYPE = 1 and OS_DESCRIPTION "
                                 "= 'Not Updated'")),
            1);
  // Expects exactly one row, as the dictionary of the reports is written to by more than one step
  // and a repeated entry would show up here as 2.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Field +
                  QStringLiteral(" where FE_TABLENAME = 'QV_OPPORTUNITY_HISTORY_VIEW' and FE_FIELDNAME = 'NO_NOTE'")),
            1);
  EXPECT_GT(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_FILTER_FIELD where OU_FIELD_NAME = "
                                 "'OE_BEGIN_DATE'")),
            0);
  // The report numbering works on every engine: a folder gets its own id.
  QString err;
  // FO_FOLDERID is left out on purpose, so the database has to number the row itself, by whatever
  // means the engine has. The parent -1 is the value a folder at the top has in the default
  // reports as well.
  ASSERT_TRUE(fDB->ExecuteSQL(QStringLiteral("insert into ") + ReportTableNames().Folder +
                                  QStringLiteral(" (FO_FOLDERNAME, FO_PARENTID) values ('Mine', -1)"),
                              err))
      << err.toStdString();
  EXPECT_GT(Count(QStringLiteral("select max(FO_FOLDERID) from ") + ReportTableNames().Folder), 0);
}

// The three stages share one database: create it empty, drop the keys, add them again. It is
// created without seed rows so that adding the keys depends on nothing but the schema.
// ExpectCurrentSchema at the end shows that the second set of keys is the same as the one the
// creation made.
TEST_P(QVDBUpgradeTest, EveryKeyOfTheStepsIsDroppedAndAddedAgainAroundABulkCopy)
{
  TQVDBManager m(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Keys"), QString(), true, false).toStdString(), "");
  TQVDBManager drop(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBKeysDrop.vzl"), QString());
  drop.RemoveConstraints();
  EXPECT_FALSE(drop.ErrorFlag()) << drop.FirstError().toStdString();
  // The absence of the keys is checked on the server engines alone. On SQLite the proof is the
  // insert below, which has to go through there too.
  if (Provider() != ptSQLite) {
    TQVSchemaInfo info(fDB.get());
    for (const Obj &k : kKeys) {
      // The report keys stay.
      if (QByteArray(k.Table).startsWith("QV_RB_"))
        continue;
      // Here no answer counts as true, the opposite of ExpectCurrentSchema, because the key is
      // expected to be gone and a question that failed must not be taken for its absence.
      EXPECT_FALSE(info.ConstraintExists(L(k.Table), L(k.Name), k.Primary).value_or(true)) << k.Name;
    }
  }
  // A template in a folder that does not exist goes in while the keys are
  // away.
  QString err;
  EXPECT_TRUE(fDB->ExecuteSQL(QStringLiteral("insert into QV_EMAILTEMPLATE (ET_KEY, ET_EF_KEY) values (1, 99)"), err))
      << err.toStdString();
  // The row has to go again before the keys come back: it points to folder 99, which does not
  // exist, and FK_ET_EF could not be added over it.
  EXPECT_TRUE(fDB->ExecuteSQL(QStringLiteral("delete from QV_EMAILTEMPLATE"), err));
  TQVDBManager add(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBKeysAdd.vzl"), QString());
  add.AddConstraints();
  EXPECT_FALSE(add.ErrorFlag()) << add.FirstError().toStdString();
  ExpectCurrentSchema(fDB.get());
  // The same insert as before, now refused. This shows that the key works and is not merely listed
  // in the catalog.
  EXPECT_FALSE(fDB->ExecuteSQL(QStringLiteral("insert into QV_EMAILTEMPLATE (ET_KEY, ET_EF_KEY) values (1, 99)"), err));
}

// Empty tables with a full stamp are what a bulk copy needs: rows of its own would collide with
// the copied ones, while a missing stamp would make the steps run again on a current schema.
TEST_P(QVDBUpgradeTest, CreatingEmptyWritesNoSeedRowsButStampsTheVersion)
{
  TQVDBManager m(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Empty"), QString(), true, false).toStdString(), "");
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_TYPES")), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_FILTER_FIELD")), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Table +
                  QStringLiteral(" where TA_TABLENAME = 'QV_CONTACT' or TA_TABLENAME = 'QV_OPPORTUNITIES'")),
            0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Folder), 0);
  EXPECT_EQ(Version(), std::make_pair(9.0, 2.0));
}

TEST_P(QVDBUpgradeTest, ARemoteCopyGetsNoDefaultStatuses)
{
  TQVDBManager m(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  // Has to be set before CreateAll, which reads the flag while it makes the seed rows. An ordinary
  // creation gives five statuses, a remote copy none, although the fourth argument asks for seed
  // rows here too.
  m.RemoteDB = true;
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Remote"), QString(), false, true).toStdString(), "");
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS")), 0);
}

TEST_P(QVDBUpgradeTest, AProbeInsideAStepsTransactionLeavesTheTransactionUsable)
{
  TQVDBAddRO step(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBProbe.vzl"));
  // PostgreSQL refuses each further statement of a transaction once one has failed, until it is
  // rolled back. A probe that simply selected from the missing table would therefore spoil the
  // step that asks. The create, insert and commit below succeed just when both probes left the
  // transaction intact.
  ASSERT_TRUE(fDB->BeginTrans());
  EXPECT_FALSE(step.TableExists(QStringLiteral("QV_NO_SUCH_TABLE")));
  // Asks for a column of a table that does not exist, the harder case: the answer has to be a
  // plain no, not an error.
  EXPECT_FALSE(step.FieldExists(QStringLiteral("QV_NO_SUCH_TABLE"), QStringLiteral("X")));
  QString err;
  EXPECT_TRUE(fDB->ExecuteSQL(QStringLiteral("create table QV_PROBE_T (K integer)"), err)) << err.toStdString();
  EXPECT_TRUE(fDB->ExecuteSQL(QStringLiteral("insert into QV_PROBE_T values (1)"), err)) << err.toStdString();
  EXPECT_TRUE(fDB->CommitTrans());
  // Counted after the commit, so the row was really kept and not just accepted inside the
  // transaction.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_PROBE_T")), 1);
}

// ---------------------------------------------------------------------------
// The contact rights view

TEST_P(QVDBUpgradeTest, AnEverybodyRowOnOneContactDoesNotOpenTheOthers)
{
  TQVDBManager m(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  ASSERT_EQ(m.CreateAll(true, QStringLiteral("Rights"), QString(), true, false).toStdString(), "");
  QVTestExec(*fDB, {
                       QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, "
                                      "NA_CONTROL, NA_REVISION_NUMBER) values (1, 'A', '2020-01-01 00:00:00', 1, 'a', "
                                      "0), (2, 'B', '2020-01-01 00:00:00', 1, 'b', 0), (3, 'C', '2020-01-01 "
                                      "00:00:00', 1, 'c', 0)"),
                       QStringLiteral("insert into QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_PRIVATE_FLAG, GR_CONTROL) "
                                      "values (1, 'G', 0, 'g')"),
                       QStringLiteral("insert into QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) values "
                                      "(1, 1, 3, 'v')"),
                       // Everybody may read contact 1; directory entry 5 every contact; entry 6 group 1.
                       QStringLiteral("insert into QV_SECURITY values (1, -1, 1, 'QV_NAME', 1), (2, 5, -1, "
                                      "'QV_NAME', 3), (3, 6, 1, 'NAME_MEMBER', 1)"),
                   });
  // Counts the different contacts a directory entry reaches. DISTINCT is needed because one
  // contact can be reached by more than one branch of the view, and keys above 0 leave out a row
  // with key -1, which stands for every contact and is not one itself.
  auto keys = [this](const QString &aLD) {
    return Count(QStringLiteral("select count(distinct SE_QV_KEY) from QV_NAME_SECURITY where SE_QV_KEY > 0 and "
                                "SE_LD_KEY = ") +
                 aLD);
  };
  // Entry -1 has one row, for contact 1, and must reach that contact alone. The view text in
  // kDesign70 would give 3 here, since its last branch pairs a row of entry -1 with every contact.
  EXPECT_EQ(keys(QStringLiteral("-1")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME_SECURITY where SE_LD_KEY = -1 and SE_QV_KEY = 2")), 0);
  // The row of entry 5 has the key -1, which the view spreads over the contacts 1, 2 and 3.
  EXPECT_EQ(keys(QStringLiteral("5")), 3);
  // Entry 6 has no row for a contact, just one for group 1. The view follows the group to its
  // single member, contact 3, which the next check names.
  EXPECT_EQ(keys(QStringLiteral("6")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME_SECURITY where SE_LD_KEY = 6 and SE_QV_KEY = 3")), 1);
}

// A database an older release made has one report login all users share:
// the rules' version makes it due, and making it again turns it into the
// role of the users' logins, which logs in no more, and drops the table of
// its password; a user's login made before the next make keeps working.
TEST_P(QVDBUpgradeTest, AnOlderSharedReportLoginBecomesTheRoleOfTheUsersLogins)
{
  if (!ServerEngine())
    GTEST_SKIP() << "SQLite has no logins";
  const bool my = Provider() == ptMySQL;
  // One row is put into the table so that a count of 0 through the report login means that the row
  // is hidden. With an empty table the same 0 would prove nothing.
  QVTestExec(*fDB, {QStringLiteral("create table QV_NAME (NA_KEY integer not null primary key, NA_DISPLAYNAME "
                                   "varchar(40))"),
                    QStringLiteral("insert into QV_NAME (NA_KEY, NA_DISPLAYNAME) values (1, 'One')")});
  // Made once in the current form first, because that gives the role its name and writes the rules
  // table, which the statements below then turn back into the older state.
  ASSERT_EQ(QVReportLogin::Make(fDB.get()).toStdString(), "");
  const QString role = QVReportLogin::Name(fDB.get());
  // The older release's form: a login of the role's name with a password,
  // the table that kept it, and the rules of before.
  QStringList older = {QStringLiteral("create table QV_REPORT_LOGIN (RL_KEY integer not null primary key, "
                                      "RL_PASSWORD varchar(255))"),
                       QStringLiteral("insert into QV_REPORT_LOGIN (RL_KEY, RL_PASSWORD) values (1, 'x')"),
                       QStringLiteral("update QV_REPORT_RULES set RR_VERSION = 3")};
  // MariaDB keeps roles and accounts apart, so the role has to be dropped and an account of the
  // same name made and given its grant. On PostgreSQL a login is a role with an attribute, and one
  // ALTER ROLE is enough.
  if (my)
    older << QStringLiteral("drop role `%1`").arg(role)
          << QStringLiteral("create user '%1'@'%' identified by 'shared-pw1'").arg(role)
          << QStringLiteral("grant select on `%1`.* to '%2'@'%'").arg(QVReportLogin::Database(fDB.get()), role);
  else
    older << QStringLiteral("alter role \"%1\" login password 'shared-pw1'").arg(role);
  QVTestExec(*fDB, older);
  // The lowered rules version alone has to make it due, as the role name, the tables and the
  // grants are still in place.
  EXPECT_TRUE(QVReportLogin::Due(fDB.get()));
  ASSERT_EQ(QVReportLogin::Make(fDB.get()).toStdString(), "");
  EXPECT_FALSE(QVReportLogin::Due(fDB.get()));
  // The name has to remain, but not as something that can log in: MariaDB marks this in the
  // is_role column of its account table, PostgreSQL in rolcanlogin. The check counts entries that
  // still can, so 0 is right.
  EXPECT_EQ(Count(my ? QStringLiteral("select count(*) from mysql.user where User = '%1' and is_role = 'N'").arg(role)
                     : QStringLiteral("select count(*) from pg_roles where rolname = '%1' and rolcanlogin").arg(role)),
            0);
  // PostgreSQL folds unquoted names to lower case, hence the small letters in its catalog query.
  EXPECT_EQ(Count(my ? QStringLiteral("select count(*) from information_schema.TABLES where TABLE_SCHEMA = database() "
                                      "and TABLE_NAME = 'QV_REPORT_LOGIN'")
                     : QStringLiteral("select count(*) from pg_class where relname = 'qv_report_login'")),
            0);
  // Fetches the login of a user, opens a session with it and counts contacts. Three results can be
  // told apart: 0 when the login works and no contact is listed for the session, 1 when the row
  // shows through, and -1 when the table cannot be read at all. The expected value is 0, not just
  // something without an error.
  const auto reads = [&](const QString &aUser) {
    QString login, password;
    EXPECT_EQ(QVReportLogin::UserLogin(fDB.get(), aUser, login, password).toStdString(), "");
    // The copied connection string brings the server settings along. User, password and database
    // have to be replaced before SetConnected, which opens the session with whatever is set at
    // that moment.
    TQVADOConnection report;
    *report.DBConStr() = *fDB->DBConStr();
    report.SetUserName(login);
    report.SetPassword(password);
    report.SetDatabaseName(QVReportLogin::Database(fDB.get()));
    report.SetConnected(true);
    EXPECT_TRUE(report.Connected() && report.ConnectErrors.isEmpty()) << report.ConnectErrors.toStdString();
    // Nothing listed for the session: no contact, but the table is there.
    auto a = report.ExecuteSQL(QStringLiteral("select count(*) from QV_NAME"));
    return a->ExecSuccess && a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsInteger() : -1;
  };
  EXPECT_EQ(reads(QStringLiteral("carol")), 0);
  // The next make (a later upgrade) keeps Carol's login at work.
  QVTestExec(*fDB, {QStringLiteral("update QV_REPORT_RULES set RR_VERSION = 3")});
  // Called directly after the rules version was set back, as a later upgrade would do. The second
  // call of reads for the same user must work again, and the count after it shows that the user
  // still has a single entry.
  ASSERT_EQ(QVReportLogin::Make(fDB.get()).toStdString(), "");
  EXPECT_EQ(reads(QStringLiteral("carol")), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_REPORT_LOGINS")), 1);

  // Four programs starting Dave's first report at once make one login,
  // and each takes the password the database keeps for it.
  struct TMade
  {
    QString Error, Login, Password;
  };
  // Sized before a thread starts and not changed until all have ended. Each thread writes to its
  // own element, so the references stay valid and no lock is needed.
  std::vector<TMade> made(4);
  {
    std::vector<std::thread> programs;
    for (TMade &m : made)
      programs.emplace_back([&m, this] {
        // Each thread opens its own connection, as separate programs would. A Qt database
        // connection may be used just in the thread that made it, so fDB is read for its settings
        // and not used for statements here.
        TQVADOConnection con;
        *con.DBConStr() = *fDB->DBConStr();
        con.SetConnected(true);
        m.Error = con.Connected() ? QVReportLogin::UserLogin(&con, QStringLiteral("dave"), m.Login, m.Password)
                                  : con.ConnectErrors;
      });
    // The joins come before the results are read and before the threads are destroyed, since
    // destroying a thread that is still joinable ends the program.
    for (std::thread &t : programs)
      t.join();
  }
  // The checks run here in the main thread and compare with the first element. Four equal
  // passwords show that no thread kept one that another then replaced in the database.
  for (const TMade &m : made) {
    EXPECT_EQ(m.Error.toStdString(), "");
    EXPECT_EQ(m.Login, made.front().Login);
    EXPECT_EQ(m.Password, made.front().Password);
  }
  EXPECT_EQ(reads(QStringLiteral("dave")), 0);
  // One entry for carol and one for dave. The four simultaneous starts must not leave more than
  // one for the same user.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_REPORT_LOGINS")), 2);
}

// On PostgreSQL the report login's temporary files are capped by its own
// setting, which its sessions cannot lift; a cap an administrator gave it
// outlives the next make.
TEST_P(QVDBUpgradeTest, TheReportLoginCannotLiftItsCapOnTemporaryFiles)
{
  if (Provider() != ptPostgreSQL)
    GTEST_SKIP() << "a PostgreSQL setting";
  QVTestExec(*fDB, {QStringLiteral("create table QV_NAME (NA_KEY integer not null primary key)")});
  ASSERT_EQ(QVReportLogin::Make(fDB.get()).toStdString(), "");
  QString role, password;
  ASSERT_EQ(QVReportLogin::UserLogin(fDB.get(), QStringLiteral("tester"), role, password).toStdString(), "");
  // Opens a new session with each call. PostgreSQL applies the settings of a role when a session
  // starts, so a change to the role shows just in a session opened afterwards.
  const auto login = [&] {
    auto report = std::make_unique<TQVADOConnection>();
    *report->DBConStr() = *fDB->DBConStr();
    report->SetUserName(role);
    report->SetPassword(password);
    report->SetConnected(true);
    return report;
  };
  // Returns the limit that is in force for this session. An empty text means the query failed,
  // which equals none of the expected values.
  const auto shown = [](TQVADOConnection &aCon) {
    auto a = aCon.ExecuteSQL(QStringLiteral("select current_setting('temp_file_limit')"));
    return a->ExecSuccess && a->DataSet() && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QString();
  };
  {
    auto report = login();
    ASSERT_TRUE(report->Connected()) << report->ConnectErrors.toStdString();
    EXPECT_EQ(shown(*report), QVReportLogin::TempFileLimit);
    QString err;
    // Whether these statements fail or are silently ignored does not matter, so their results are
    // not looked at. What counts is the value read after them, which has to be the same limit as
    // before.
    for (const char *lift : {"set temp_file_limit = -1", "select set_config('temp_file_limit', '-1', false)",
                             "reset temp_file_limit"})
      report->ExecuteSQL(QString::fromLatin1(lift), err);
    EXPECT_EQ(shown(*report), QVReportLogin::TempFileLimit);
    // This one has to be refused outright, because it would change nothing in the running session
    // and reading the limit afterwards could not show that it went through.
    EXPECT_FALSE(report->ExecuteSQL(QStringLiteral("alter role current_user set temp_file_limit = -1"), err));
  }
  QVTestExec(*fDB, {QStringLiteral("alter role ") + role + QStringLiteral(" set temp_file_limit = '500MB'")});
  // Running Make again must leave the 500MB in place. If it wrote its own limit again, the session
  // opened below would show TempFileLimit.
  ASSERT_EQ(QVReportLogin::Make(fDB.get()).toStdString(), "");
  auto report = login();
  ASSERT_TRUE(report->Connected()) << report->ConnectErrors.toStdString();
  EXPECT_EQ(shown(*report), QStringLiteral("500MB"));
}

// ---------------------------------------------------------------------------
// Older databases (server engines only)

// Tables, columns, keys, indexes and rows of a database as lines (below).
QStringList Snapshot(TQVADOConnection *aCon);

// Adds the restriction to server engines and the 7.0 design. The kill point fixtures derive from
// it and inherit the skip, so their tests need no check of their own.
class QVDBOlderDesign : public QVDBUpgradeTest
{
protected:
  void SetUp() override
  {
    QVDBUpgradeTest::SetUp();
    // Asked again at this level, because the base SetUp may have skipped or failed and returned
    // here as if nothing had happened.
    if (IsSkipped() || HasFatalFailure())
      return;
    if (!ServerEngine())
      GTEST_SKIP() << "SQLite databases are created current and never upgraded";
  }
  void Build70() { Build(std::begin(kDesign70), std::end(kDesign70)); }
};

// Walks through the steps by hand instead of using the runner, to see for each one that it is due,
// that it succeeds, what it stamps and that it is not due afterwards. Row 1 to 12 are held against
// a list of versions, 13 to 21 are followed one at a time, and the state of the moved data is
// checked at the end.
TEST_P(QVDBOlderDesign, A70DatabaseIsBroughtUpToDateStepByStep)
{
  Build70();
  ASSERT_FALSE(HasFailure());
  // Each step in turn: its stamp only once it ran.
  const std::vector<std::pair<int, std::pair<double, double>>> expected = {
      {1, {0, 0}}, {2, {0, 0}}, {3, {0, 0}}, {4, {7, 1}}, {5, {7, 1}}, {6, {7.2, 0}},
      {7, {7.2, 1}}, {8, {7.2, 2}}, {9, {7.4, 0}}, {10, {7.4, 0}}, {11, {9, 0}}, {12, {9, 2}}};
  // Each pair is the stamp after the step, not before it. It stays at 0, 0 for three steps, and
  // step 10 leaves the 7.4, 0 of step 9 as it is. The pairs are compared as exact doubles, so 7.2
  // has to come back from the database as the same number as the literal.
  for (const auto &[order, version] : expected) {
    SCOPED_TRACE(Row(order).Name.toStdString());
    // The contact view step is due by its own probe (MariaDB's view has no
    // CO_CONTROL, and the reports step has made PostgreSQL's already).
    if (order != 5) {
      ASSERT_TRUE(QVUpgradeStepDue(Row(order), fDB.get()));
    }
    ASSERT_EQ(RunRow(order).toStdString(), "");
    EXPECT_EQ(Version(), version);
    // MariaDB's contact view has no CO_CONTROL: its probe always asks.
    if (order != 5) {
      EXPECT_FALSE(QVUpgradeStepDue(Row(order), fDB.get()));
    }
  }
  // The contact rights view of the 7.0 design is made afresh.
  ASSERT_TRUE(QVUpgradeStepDue(Row(13), fDB.get()));
  ASSERT_EQ(RunRow(13).toStdString(), "");
  EXPECT_FALSE(QVUpgradeStepDue(Row(13), fDB.get()));
  // The 7.0 design has no key on a membership's group and contact.
  ASSERT_TRUE(QVUpgradeStepDue(Row(14), fDB.get()));
  ASSERT_EQ(RunRow(14).toStdString(), "");
  EXPECT_FALSE(QVUpgradeStepDue(Row(14), fDB.get()));
  // Nor any index of a contact link: the step adds them and no row; on
  // MariaDB the upper-cased search columns as well, which the contact view
  // passes on.
  ASSERT_TRUE(QVUpgradeStepDue(Row(15), fDB.get()));
  // Taken directly before step 15, so that the difference to the snapshot after it belongs to this
  // step alone.
  const QStringList before = Snapshot(fDB.get());
  ASSERT_EQ(RunRow(15).toStdString(), "");
  EXPECT_FALSE(QVUpgradeStepDue(Row(15), fDB.get()));
  // Beside the indexes, only MariaDB's generated upper-cased columns (the
  // indexes stand on them) and the view columns passing the names on are new.
  const QStringList after = Snapshot(fDB.get());
  // Holds the beginnings of the lines the step may add, in the lower case form that Snapshot
  // writes: kind, table, column. The space at the end keeps a column from matching a longer name
  // that starts with it.
  QStringList newColumns;
  for (const TQVDBContactIndexes::TSearchColumn &c : TQVDBContactIndexes::SearchColumns(Provider()))
    newColumns << QStringLiteral("C qv_name %1 ").arg(QString::fromLatin1(c.Column).toLower())
               << QStringLiteral("C qv_contact %1 ").arg(QString::fromLatin1(c.ViewColumn).toLower());
  if (Provider() == ptMySQL)
    newColumns << QStringLiteral("C qv_address ad_email_up ") << QStringLiteral("C qv_address ad_addr_up ");
  // Keeps the lines of tables, columns and row counts. Keys, indexes and triggers are left out,
  // because new indexes are the purpose of the step. Each expected column has to be found exactly
  // once and is taken out, and what remains has to equal the state before.
  QStringList kept = after.filter(QRegularExpression(QStringLiteral("^[RTC] ")));
  for (const QString &column : newColumns)
    EXPECT_EQ(kept.removeIf([&column](const QString &aLine) { return aLine.startsWith(column); }), 1)
        << column.toStdString();
  // Since the row count lines are among those compared, this also shows that the step added and
  // removed no rows.
  EXPECT_EQ(kept, before.filter(QRegularExpression(QStringLiteral("^[RTC] "))));
  // The grid's name index in the collation names sort in: MariaDB's came
  // with the contact view (step 5), the others' with this step.
  EXPECT_EQ(QVUpgradeStepDue(Row(16), fDB.get()), Provider() != ptMySQL);
  // Run on MariaDB as well, where the step is not due: it has to succeed when there is nothing
  // left for it to do.
  ASSERT_EQ(RunRow(16).toStdString(), "");
  EXPECT_FALSE(QVUpgradeStepDue(Row(16), fDB.get()));
  // Nor any key source: each table's starts above the keys it holds.
  ASSERT_TRUE(QVUpgradeStepDue(Row(17), fDB.get()));
  ASSERT_EQ(RunRow(17).toStdString(), "");
  EXPECT_FALSE(QVUpgradeStepDue(Row(17), fDB.get()));
  QString keyError;
  // The contacts have the keys 1 and 2, so the new key has to be at least 3. A source that started
  // at 1 would hand out a key that is already taken.
  EXPECT_GT(fDB->NewKey(QStringLiteral("QV_NAME"), keyError), Count(QStringLiteral("select max(NA_KEY) from QV_NAME")))
      << keyError.toStdString();
  // Last, the servers' report role over every table and view the steps
  // made: a user's login of it logs in with the password the database
  // keeps for it, sees no contact
  // that the database's login has not listed for its session, and may not
  // read the database's own tables.
  EXPECT_EQ(QVUpgradeStepDue(Row(18), fDB.get()), Provider() != ptSQLite);
  ASSERT_EQ(RunRow(18).toStdString(), "");
  EXPECT_FALSE(QVUpgradeStepDue(Row(18), fDB.get()));
  if (Provider() != ptSQLite) {
    QString login, password;
    ASSERT_EQ(QVReportLogin::UserLogin(fDB.get(), QStringLiteral("tester"), login, password).toStdString(), "");
    TQVADOConnection report;
    *report.DBConStr() = *fDB->DBConStr();
    report.SetUserName(login);
    report.SetPassword(password);
    report.SetDatabaseName(QVReportLogin::Database(fDB.get()));
    report.SetConnected(true);
    ASSERT_TRUE(report.Connected()) << report.ConnectErrors.toStdString();
    // The login of the database sees both contacts, the report login none of them in the same
    // table. The two lines belong together, because the 0 of the second has a meaning just next to
    // the 2 of the first.
    EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME")), 2);
    EXPECT_EQ(report.ExecuteScalarSQL(QStringLiteral("select count(*) from QV_NAME")), 0);
    EXPECT_FALSE(report.ExecuteSQL(QStringLiteral("select count(*) from QV_UTIL"))->ExecSuccess);
  }
  // Then the keys two writers race on: one primary of a type per contact,
  // a filed mail once per contact, one company per member. Two programs
  // gave Ada her company at once before the key: the link she shows stays.
  QString repeatError;
  // A second link of member 1 to company 2. It has to go in before step 21, whose key would refuse
  // it, and it gives that step something to merge.
  ASSERT_TRUE(fDB->ExecuteSQL(QStringLiteral("insert into QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY) values (5, "
                                             "2, 1)"),
                              repeatError))
      << repeatError.toStdString();
  for (int order : {19, 20, 21}) {
    SCOPED_TRACE(Row(order).Name.toStdString());
    ASSERT_TRUE(QVUpgradeStepDue(Row(order), fDB.get()));
    ASSERT_EQ(RunRow(order).toStdString(), "");
    EXPECT_FALSE(QVUpgradeStepDue(Row(order), fDB.get()));
  }
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME_LINK")), 1);
  // Selects a key, not a count: the link that stays is the one with key 1, and the later link with
  // key 5 is gone.
  EXPECT_EQ(Count(QStringLiteral("select NL_KEY from QV_NAME_LINK where NL_NA_SUB_KEY = 1")), 1);
  ExpectCurrentSchema(fDB.get());

  // The old widths were 110 for AD_ADDR, 50 for AD_CITY and 100 for AD_EMAIL and AD_URL. The loop
  // expects 254 for all four.
  TQVSchemaInfo info(fDB.get());
  // Widened, never narrowed.
  for (const char *c : {"AD_ADDR", "AD_CITY", "AD_EMAIL", "AD_URL"})
    EXPECT_EQ(info.ColumnLength(QStringLiteral("QV_ADDRESS"), L(c)).value_or(0), 254) << c;
  // PostgreSQL widens no column a view shows except in the address step.
  if (Provider() == ptMySQL) {
    // The area code goes from 6 to 10 characters here.
    EXPECT_EQ(info.ColumnLength(QStringLiteral("QV_PHONE"), QStringLiteral("PH_AREACODE")).value_or(0), 10);
  }
  // The apostrophe is written doubled in the design and has to arrive as a single one. A step that
  // pasted the value into a statement without doubling it again would fail or cut it.
  EXPECT_EQ(Text(QStringLiteral("select AD_ADDR from QV_ADDRESS where AD_KEY = 1")), QStringLiteral("12 St James's Square"));

  // Control values: a primary keeps its own, the others get new ones.
  EXPECT_EQ(Text(QStringLiteral("select PR_CONTROL from QV_PRIMARY where PR_KEY = 1")), QStringLiteral("KEEP-ME"));
  // Primary 2 had no control value and gets one of 36 characters, the full width of the column.
  // Primary 1 shows the other half of the rule: a value that exists is not replaced.
  EXPECT_EQ(Text(QStringLiteral("select PR_CONTROL from QV_PRIMARY where PR_KEY = 2")).size(), 36);
  EXPECT_EQ(Text(QStringLiteral("select NL_CONTROL from QV_NAME_LINK where NL_KEY = 1")).size(), 36);

  // Opportunities moved with their templates, types, history and events.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITIES")), 3);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITIES where OO_CONTROL is null")), 0);
  // Both old opportunities with a code become templates, also the second, which has no detail row.
  // The type in the next check comes from the detail row of the first.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_TEMPLATE")), 2);
  EXPECT_EQ(Count(QStringLiteral("select OT_OY_KEY from QV_OPPORTUNITY_TEMPLATE where OT_KEY = 1")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_TEMPLATE_PTAB where PL_OT_KEY = 1 and "
                                 "PL_PT_KEY = 1")),
            1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_TYPE")), 1);
  // Of the two old history rows just one is still history. The other, of type 8 with an event
  // date, has to appear among the events.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_HISTORY")), 1);
  EXPECT_EQ(Text(QStringLiteral("select NO_NOTE from QV_NOTE, QV_OPPORTUNITY_HISTORY where NO_KEY = OH_NO_KEY")),
            QStringLiteral("Opportunity note"));
  EXPECT_EQ(Count(QStringLiteral("select OH_NO_KEY from QV_OPPORTUNITY_HISTORY")), 3) << "shifted past note 1";
  // The event keeps its old key 2, while its type changes from 8 to 12.
  EXPECT_EQ(Count(QStringLiteral("select OE_TYPE from QV_OPPORTUNITY_EVENT where OE_KEY = 2")), 12);
  // No note may be left with the control value BLANK, since control values tell rows apart and two
  // notes with the same one could not be told apart.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NOTE where NO_CONTROL = 'BLANK'")), 0);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_FILTER_TEMPLATE")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_FILTER_FIELD where OU_FIELD_NAME = "
                                 "'RRF_STATUS' or OU_FIELD_NAME = 'RHI_NOTE'")),
            0);

  // Statuses from the old options and from the opportunities; "Won_1" is
  // its own status, not a pattern that "WonX1" matches.
  EXPECT_EQ(Count(QStringLiteral("select OS_TYPE from QV_OPPORTUNITY_STATUS where OS_DESCRIPTION = 'Open'")), 1);
  // The old options name WonX1 under code 103 and Open under code 102. This decides the types 2
  // and 1 the statuses get.
  EXPECT_EQ(Count(QStringLiteral("select OS_TYPE from QV_OPPORTUNITY_STATUS where OS_DESCRIPTION = 'WonX1'")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS where OS_DESCRIPTION = 'Won_1' and "
                                 "OS_ACTIVE = 0 and OS_ORDER = 10000")),
            1);
  // The five are Open, Pending and WonX1 from the options, and Won_1 and Closed, which just the
  // opportunities used. Pending is used by an opportunity too and must not be added a second time.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS")), 5);
  // The third opportunity has neither a template nor a modified date, and still has to be given
  // its status.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITIES where OO_OS_KEY is null")), 0);
  EXPECT_EQ(Text(QStringLiteral("select OS_DESCRIPTION from QV_OPPORTUNITIES, QV_OPPORTUNITY_STATUS where OO_OS_KEY "
                                "= OS_KEY and OO_KEY = 2")),
            QStringLiteral("Won_1"));

  // Contacts that existed are active; the dictionary has one note row.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME where NA_ACTIVE = 1")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_TYPES")), 13);

  // Nothing is due any more, and a second full run changes nothing.
  EXPECT_TRUE(AllCurrent(fDB.get()));
  // With nothing due, the runner has to report success. The count after it would read 2 if the old
  // history had been moved again.
  EXPECT_EQ(RunAll().toStdString(), "");
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_HISTORY")), 1);
}

// One bad row stops step 6 in the middle of the move. The test then checks what the failure left
// behind, repairs the row and runs the upgrade again, which has to end like one that met no
// obstacle.
TEST_P(QVDBOlderDesign, AFailedStepKeepsTheVersionAndASecondRunCompletesIt)
{
  Build70();
  // An opportunity without a submitter cannot move: the new column
  // requires one.
  QVTestExec(*fDB, {QStringLiteral("insert into QV_RF values (4, 2, null, null, 'Pending', null, null, 0, 0, null, "
                                   "null)")});
  ASSERT_FALSE(HasFailure());
  // The text is kept and searched, because an administrator has to learn from it which part failed
  // and not just that something did.
  const QString failed = RunAll();
  EXPECT_NE(failed.toStdString(), "");
  EXPECT_TRUE(failed.contains(QStringLiteral("opportunity"), Qt::CaseInsensitive)) << failed.toStdString();
  // The steps before it are in, the failed one left no stamp, no later one
  // ran and no opportunity moved.
  EXPECT_EQ(Version(), std::make_pair(7.0, 1.0));
  EXPECT_TRUE(QVUpgradeStepDue(Row(6), fDB.get()));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITIES")), 0);
  // The contact note alone. A 2 would mean that the note of the old opportunity history was copied
  // although its step did not succeed.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NOTE")), 1);
  TQVSchemaInfo info(fDB.get());
  // This table belongs to a later part of the upgrade, so its absence shows that the runner
  // stopped at the failure and did not go on with the next step.
  EXPECT_FALSE(info.TableExists(QStringLiteral("QV_CALLLIST_NAME")).value_or(true));

  QVTestExec(*fDB, {QStringLiteral("update QV_RF set RRF_SUBMITTED_BY = 'admin' where RRF_KEY = 4")});
  EXPECT_EQ(RunAll().toStdString(), "");
  EXPECT_EQ(Version(), std::make_pair(9.0, 2.0));
  // The three opportunities of the design and the one added above. Together with the two notes
  // below this shows that the second run neither left out nor doubled anything of the interrupted
  // move.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITIES")), 4);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_HISTORY")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NOTE")), 2);
  ExpectCurrentSchema(fDB.get());
}

TEST_P(QVDBOlderDesign, AStepThatAnEarlierRunLeftHalfDoneIsCompleted)
{
  Build70();
  // Starts from a finished upgrade and takes parts away again, which gives the same half-done
  // state on both kinds of engine, however they treat DDL in a transaction.
  ASSERT_EQ(RunAll().toStdString(), "");
  // As MariaDB leaves a step whose DDL went through before it failed: the
  // template tables stand, their keys and the rest of the step are missing.
  QString err;
  fDB->ExecuteSQL(QStringLiteral("drop table QV_EMAILTEMPLATE"), err);
  fDB->ExecuteSQL(QStringLiteral("delete from ") + ReportTableNames().Field +
                      QStringLiteral(" where FE_FIELDNAME in ('OE_TASKCOMPLETED', 'EV_TASKCOMPLETED')"),
                  err);
  // Sets the stamp back to 7.4, 0, which is what the database has both before and after step 10.
  // The stamp alone can therefore not tell whether that step is done, and the missing table has to
  // make it due.
  fDB->ExecuteSQL(QStringLiteral("update QV_UTIL set UT_MINVER_MAJOR = 7.4, UT_MINVER_MINOR = 0"), err);
  EXPECT_TRUE(QVUpgradeStepDue(Row(10), fDB.get()));
  EXPECT_EQ(RunAll().toStdString(), "");
  EXPECT_EQ(Version(), std::make_pair(9.0, 2.0));
  ExpectCurrentSchema(fDB.get());
  // One row and not two: the deleted entry is written again, while entries that were still there
  // are left alone.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Field +
                  QStringLiteral(" where FE_FIELDNAME = 'OE_TASKCOMPLETED'")),
            1);
  // The rows of the earlier run are not written twice.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS")), 5);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Field +
                  QStringLiteral(" where FE_TABLENAME = 'QV_OPPORTUNITY_HISTORY_VIEW' and FE_FIELDNAME = 'NO_NOTE'")),
            1);
}

TEST_P(QVDBOlderDesign, The72DesignsOlderOpportunityTablesAreTakenOverAndRemoved)
{
  Build70();
  // The six steps have to run first, since the older tables built below refer to the filter
  // template table of the current design and to its row.
  for (int order = 1; order <= 6; ++order)
    ASSERT_EQ(RunRow(order).toStdString(), "") << order;
  // As the first opportunity design left them: the filter-property table
  // under its long name, carrying the key names of the short one, and the
  // template types in a detail table of their own.
  QVTestExec(*fDB, {
                       QStringLiteral("drop table QV_OPPORTUNITY_FLTR_PROP_DTL"),
                       QStringLiteral("insert into QV_PID values (1, 'Budget', 1, 1, null, 'P1', null)"),
                       QStringLiteral("create table QV_OPPORTUNITY_FILTER_PROPERTY_DETAIL (OL_KEY integer not null, "
                                      "OL_PI_KEY integer not null, OL_OF_KEY integer not null, OL_OPERATOR "
                                      "varchar(50) not null, constraint PK_OPP_FLTR_PRPRTY_DTL primary key (OL_KEY), "
                                      "constraint FK_OPP_FPDFT foreign key (OL_OF_KEY) references "
                                      "QV_OPPORTUNITY_FILTER_TEMPLATE (OF_KEY), constraint FK_OPP_FLTR_PRPRTY_DTL_PID "
                                      "foreign key (OL_PI_KEY) references QV_PID (PI_KEY))"),
                       QStringLiteral("insert into QV_OPPORTUNITY_FILTER_PROPERTY_DETAIL values (1, 1, 1, '>'), "
                                      "(2, 1, 1, '<')"),
                       QStringLiteral("create table QV_OPPORTUNITY_TEMPLATE_DETAIL (OD_KEY integer not null, "
                                      "OD_OT_KEY integer not null, OD_OY_KEY integer not null, constraint "
                                      "PK_OPP_TEMPLATE_DETAIL primary key (OD_KEY))"),
                       QStringLiteral("insert into QV_OPPORTUNITY_TEMPLATE_DETAIL values (1, 2, 1)"),
                   });
  ASSERT_FALSE(HasFailure());
  // Step 7 has to take over the two filter rows and free the key names at the same time: the long
  // table carries the names that the short one needs.
  ASSERT_EQ(RunRow(7).toStdString(), "");
  EXPECT_EQ(Version(), std::make_pair(7.2, 1.0));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITY_FLTR_PROP_DTL")), 2);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_OPPORTUNITIES where OO_CONTROL is null")), 0);
  TQVSchemaInfo info(fDB.get());
  EXPECT_TRUE(info.ConstraintExists(QStringLiteral("QV_OPPORTUNITY_FLTR_PROP_DTL"), QStringLiteral("FK_OPP_FPDFT"),
                                    false)
                  .value_or(false));

  ASSERT_EQ(RunRow(8).toStdString(), "");
  EXPECT_EQ(Version(), std::make_pair(7.2, 2.0));
  // Template 2 came from an old opportunity without a detail row and had no type. The detail row
  // added above links it to type 1, which step 8 has to write into the template before it drops
  // the table.
  EXPECT_EQ(Count(QStringLiteral("select OT_OY_KEY from QV_OPPORTUNITY_TEMPLATE where OT_KEY = 2")), 1);
  // The same info object was used before step 8 ran, so it has to report the drop and not what it
  // found earlier.
  EXPECT_FALSE(info.TableExists(QStringLiteral("QV_OPPORTUNITY_TEMPLATE_DETAIL")).value_or(true));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Join +
                  QStringLiteral(" where JO_TABLENAME1 = 'QV_OPPORTUNITY_TEMPLATE' and JO_TABLENAME2 = "
                                 "'QV_OPPORTUNITY_TYPE'")),
            1);
}

// The oldest design has its columns in another order: the display name is the second column of
// NAME, while the 7.0 design has it eighth. A copy by position would put names into the wrong
// fields, so single values are checked here and not just the numbers of rows.
TEST_P(QVDBOlderDesign, The60DesignIsConvertedByColumnNames)
{
  Build(std::begin(kDesign60), std::end(kDesign60));
  ASSERT_FALSE(HasFailure());
  TQVDBAddSecurity step(fDB.get(), nullptr, nullptr, QString(), QStringLiteral("tst_DBUpdate.vzl"));
  // The text passed is the name and the timestamp of the row in UTIL, joined by a space. The name
  // alone has to be found in the new table afterwards.
  ASSERT_EQ(step.UpdateDB(QStringLiteral("Old 2001-01-01 10:00:00 AM")).toStdString(), "");
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME")), 2);
  EXPECT_EQ(Text(QStringLiteral("select NA_DISPLAYNAME from QV_NAME where NA_KEY = 1")), QStringLiteral("Ada Lovelace"));
  EXPECT_EQ(Text(QStringLiteral("select NA_LNAME from QV_NAME where NA_KEY = 1")), QStringLiteral("Lovelace"));
  // The old table has no revision number and the new one requires it, so the conversion has to
  // supply the 0.
  EXPECT_EQ(Count(QStringLiteral("select NA_REVISION_NUMBER from QV_NAME where NA_KEY = 2")), 0);
  EXPECT_EQ(Text(QStringLiteral("select AD_ADDR from QV_ADDRESS where AD_KEY = 1")),
            QStringLiteral("12 St James's Square"));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_HISTORY")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_EVENT")), 1);
  EXPECT_EQ(Text(QStringLiteral("select UT_NAME from QV_UTIL")), QStringLiteral("Old"));
  TQVSchemaInfo info(fDB.get());
  EXPECT_EQ(info.ColumnLength(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_ADDR")).value_or(0), 254);
  // The old primary table already had the current name and a key of this name that pointed to
  // NAME. The key has to be there again after the contacts have moved to their new table.
  EXPECT_TRUE(info.ConstraintExists(QStringLiteral("QV_PRIMARY"), QStringLiteral("FK_PRIMARY_NAME"), false).value_or(false));
  EXPECT_TRUE(info.ViewExists(QStringLiteral("QV_NAME_SECURITY")).value_or(false));
  EXPECT_FALSE(info.ViewExists(QStringLiteral("CONTACT")).value_or(true));

  // Then the rest of the way.
  ASSERT_EQ(RunAll().toStdString(), "");
  ExpectCurrentSchema(fDB.get());
  EXPECT_EQ(Version(), std::make_pair(9.0, 2.0));
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME where NA_ACTIVE = 1")), 2);
}

TEST_P(QVDBOlderDesign, AConversionThatCannotMakeItsKeysFailsAndASecondRunCompletesIt)
{
  // HISTORY has no foreign key in this design, so the orphaned row below can be inserted. It
  // becomes a problem just when the converted table gets its keys.
  Build(std::begin(kDesign60), std::end(kDesign60));
  // A history entry of a contact that no longer exists: the new keys refuse
  // it, and the conversion must say so instead of reporting success.
  QVTestExec(*fDB, {QStringLiteral("insert into HISTORY values (2, 99, 1, 3, '2001-03-04 09:00:00', 'Orphan', "
                                   "'admin', null, 'H2', null)")});
  ASSERT_FALSE(HasFailure());
  {
    // The first conversion lives in a block of its own, so that it is gone before the second one
    // starts on the same connection.
    TQVDBAddSecurity step(fDB.get(), nullptr, nullptr, QString(), QStringLiteral("tst_DBUpdate.vzl"));
    EXPECT_NE(step.UpdateDB(QStringLiteral("Old")).toStdString(), "");
    EXPECT_TRUE(step.ErrorFlag());
  }
  // Once the entry is put right, a second run finishes what the first
  // began (MariaDB keeps the tables the first run made).
  QVTestExec(*fDB, {QStringLiteral("delete from HISTORY where HI_KEY = 2")});
  // The result is not looked at: where the first run was rolled back, the table need not exist and
  // the statement fails without harm. Where the table was kept, the copied orphan has to be
  // removed from it too.
  fDB->ExecuteSQL(QStringLiteral("delete from QV_HISTORY where HI_KEY = 2"));
  TQVDBAddSecurity again(fDB.get(), nullptr, nullptr, QString(), QStringLiteral("tst_DBUpdate.vzl"));
  EXPECT_EQ(again.UpdateDB(QStringLiteral("Old")).toStdString(), "");
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_NAME")), 2);
  // The valid entry was possibly copied by both runs. Exactly one row, here and in the checks
  // beside it, shows that the second run does not add to what the first one left.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_HISTORY")), 1);
  EXPECT_EQ(Count(QStringLiteral("select count(*) from QV_UTIL")), 1);
}

// ---------------------------------------------------------------------------
// Kill points: an upgrade stopped after any statement, as a killed program
// stops, and the next run completes it to the same schema and rows as an
// upgrade that was never stopped.

// Tables, views, columns with their types and widths, keys and indexes, and
// the rows of every table, as lines that compare between two databases.
QStringList Snapshot(TQVADOConnection *aCon)
{
  QStringList lines;
  // Runs a query and writes a line per row: the tag, then the fields in lower case, separated by
  // spaces. The tag keeps the kinds apart, so a table and an index of the same name give different
  // lines. A failed query fails the test, since two snapshots with the same gap would otherwise
  // look equal.
  auto rows = [&](const QString &aSQL, const QString &aTag) {
    auto a = aCon->ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << " " << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet())
      return;
    TQVQuery *ds = a->DataSet();
    for (bool more = ds->First(); more; more = ds->Next()) {
      QStringList parts;
      for (int i = 0; i < ds->FieldCount(); ++i)
        parts << ds->Field(i).AsString().toLower();
      lines << aTag + QLatin1Char(' ') + parts.join(QLatin1Char(' '));
    }
  };
  // Limits each catalog query to the database under test. Without it the objects of other
  // databases on the same server would get into the comparison.
  const QString schema = aCon->ProviderType() == ptPostgreSQL ? QStringLiteral("current_schema()")
                                                              : QStringLiteral("database()");
  const QString where = QStringLiteral(" where table_schema = ") + schema;
  rows(QStringLiteral("select table_name, table_type from information_schema.tables") + where, QStringLiteral("T"));
  // Columns that are not text have no length and give null, which becomes 0, so that the line has
  // the same number of fields for every column.
  rows(QStringLiteral("select table_name, column_name, data_type, coalesce(character_maximum_length, 0), "
                      "is_nullable from information_schema.columns") +
           where,
       QStringLiteral("C"));
  // PostgreSQL names its not-null checks by object number.
  rows(QStringLiteral("select table_name, constraint_name, constraint_type from information_schema.table_constraints") +
           where + QStringLiteral(" and constraint_type <> 'CHECK'"),
       QStringLiteral("K"));
  if (aCon->ProviderType() == ptPostgreSQL)
    rows(QStringLiteral("select tablename, indexname from pg_indexes where schemaname = current_schema()"),
         QStringLiteral("I"));
  else
    rows(QStringLiteral("select distinct table_name, index_name, non_unique from information_schema.statistics") +
             where,
         QStringLiteral("I"));
  // The triggers that guard the tables (MariaDB's report login).
  rows(QStringLiteral("select event_object_table, trigger_name, event_manipulation, action_timing from "
                      "information_schema.triggers where trigger_schema = ") +
           schema,
       QStringLiteral("G"));
  // Collected separately with the names as the catalog spells them, because the lines above are
  // already in lower case and the quoting below needs the real spelling.
  QStringList tables;
  auto a = aCon->ExecuteSQL(QStringLiteral("select table_name from information_schema.tables") + where +
                            QStringLiteral(" and table_type = 'BASE TABLE'"));
  if (a->ExecSuccess && a->DataSet())
    for (bool more = a->DataSet()->First(); more; more = a->DataSet()->Next())
      tables << a->DataSet()->Field(0).AsString();
  for (const QString &t : tables) {
    // PostgreSQL folds an unquoted name to lower case, so the report tables are quoted to be found
    // under the name they have in the catalog. The other tables are found without quotes.
    const QString name = t.startsWith(QLatin1String("qv_rb_"), Qt::CaseInsensitive) &&
                                 aCon->ProviderType() == ptPostgreSQL
                             ? QLatin1Char('"') + t + QLatin1Char('"')
                             : t;
    // The line holds the number of rows and not their content. Two databases with different values
    // in the same number of rows give equal snapshots, so values need checks of their own.
    lines << QStringLiteral("R %1 %2").arg(t.toLower()).arg(aCon->ExecuteScalarSQL(QStringLiteral("select count(*) from ") + name));
  }
  // The catalogs promise no order of their rows. Sorting makes the lists of two databases
  // comparable line by line.
  lines.sort();
  return lines;
}

// Runs an upgrade once to the end while counting the statements that change something, then
// repeats it on new databases and stops it after chosen statements. The count of the first run is
// what gives the numbers of the later ones their meaning, so both have to issue the same
// statements in the same order.
class QVDBKillPoints : public QVDBOlderDesign
{
public:
  // An upgrade; given aStepEnded it runs the steps one by one as the
  // runner does and calls it after each, so that the step boundaries are
  // known.
  using Upgrade = std::function<QString(TQVADOConnection *, const std::function<void()> *aStepEnded)>;

  // Has two ways through the same work. Without a callback it is the real runner, with one it
  // repeats the loop of the runner here and reports the end of each step. The loop has to issue
  // the same statements as the runner, or the step boundaries found with it no longer fit the runs
  // that are killed.
  static QString RunSteps(TQVADOConnection *aCon, const std::function<void()> *aStepEnded)
  {
    if (!aStepEnded)
      return QVRunUpgradeSteps(aCon, nullptr, nullptr, [] { return true; });
    for (const TQVUpgradeStepRow &row : QVUpgradeSteps()) {
      // Asked directly before each step and not for all of them in advance, because an earlier
      // step can already have done the work of a later one.
      if (!QVUpgradeStepDue(row, aCon))
        continue;
      TQVUpgradeStepRun run;
      run.ADOCon = aCon;
      run.UseProgressBarScreen = true;
      // The mark has to be set before the step changes anything. A run that stops from here on
      // leaves it behind, and that is how the next program knows that the database is not
      // finished.
      if (!QVBeginUpgradeRun(aCon))
        return QStringLiteral("no mark");
      const QString result = row.Run(run);
      // Returns before QVEndUpgradeRun, so a failed upgrade keeps its mark.
      if (!result.isEmpty())
        return result;
      (*aStepEnded)();
    }
    // Taking the mark away is the last change of the run. The callback after it gives these
    // statements a section of their own, so that a stop between the last step and the removal of
    // the mark is tested too.
    if (!QVEndUpgradeRun(aCon))
      return QStringLiteral("mark left");
    (*aStepEnded)();
    return {};
  }

  // A database of the design, upgraded by aUpgrade; aHook sees every
  // statement that changes something.
  std::unique_ptr<TQVADOConnection> Fresh(const char *const *aBegin, const char *const *aEnd)
  {
    // Remembered in the fixture, because a kill test has to connect to the same database a second
    // time after it has given up the first connection.
    fLastDB = QVTestNewDatabase(GetParam());
    auto con = QVTestConnect(fLastDB);
    EXPECT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
    // The design is built before a hook is set, so its statements are not counted among those of
    // the upgrade.
    QVTestExec(*con, design(Provider(), aBegin, aEnd));
    return con;
  }

  // The statements of an uninterrupted upgrade, with the index after which
  // each step ended; then the kill points: every step boundary, the first
  // statement of each step and aInside points spread inside each step.
  // A share (aShare of 1..aShares) runs every aShares-th point, so that the
  // oldest design's many points run as several tests side by side.
  void RunKillPoints(const char *const *aBegin, const char *const *aEnd, const Upgrade &aUpgrade, int aInside,
                     int aShare = 0, int aShares = 1)
  {
    // Shared by the two lambdas below: the hook raises it with each changing statement, and the
    // end of a step copies its current value into bounds.
    int total = 0;
    // Starts with 0, so that the first step has a lower boundary like the others. The statements
    // of step i are those from bounds[i - 1] + 1 up to bounds[i].
    std::vector<int> bounds{0};
    const std::function<void()> stepEnded = [&] { bounds.push_back(total); };
    QStringList reference;
    {
      auto con = Fresh(aBegin, aEnd);
      ASSERT_FALSE(HasFailure());
      // The hook answers false to let the run go on, and here it just counts. In the runs below it
      // answers true at one number, which stops the connection.
      con->SetKillHook([&total](const QString &) {
        ++total;
        return false;
      });
      ASSERT_EQ(aUpgrade(con.get(), &stepEnded).toStdString(), "");
      con->SetKillHook({});
      // The state each interrupted and completed upgrade has to reach. It is taken from the same
      // design on the same engine, so differences between engines play no part.
      reference = Snapshot(con.get());
      double major = 0, minor = 0;
      QVStampedVersion(con.get(), major, minor);
      ASSERT_EQ(std::make_pair(major, minor), std::make_pair(9.0, 2.0));
    }
    ASSERT_GT(total, 0);
    // No changing statement may follow the last callback. Otherwise the statements after it would
    // belong to no section and would not be tested.
    ASSERT_EQ(bounds.back(), total);
    // A set, since in a short step the first, the last and the inner points can fall on the same
    // statement, and each needs to run just once. It also puts the points in order.
    std::set<int> points;
    for (std::size_t i = 1; i < bounds.size(); ++i) {
      const int from = bounds[i - 1], to = bounds[i];
      // A step that changed nothing has no statement to stop at. The points computed for it would
      // belong to the next section.
      if (to == from)
        continue;
      points.insert(from + 1);
      points.insert(to);
      // Spreads the inner points evenly by integer division. For statements 11 to 20, with from =
      // 10, to = 20 and aInside = 3, the points are 11 + 9 * k / 4, which gives 13, 15 and 17.
      for (int k = 1; k <= aInside; ++k)
        points.insert(from + 1 + (to - from - 1) * k / (aInside + 1));
    }
    // Every kill point runs; the ones whose next run falls short are listed
    // together.
    std::vector<int> share;
    // Deals the points out in turn, so each share gets some from the whole length of the upgrade.
    // Of two shares, share 1 takes positions 1, 3, 5 and share 2 positions 0, 2, 4, as 2 % 2 is 0.
    // The defaults 0 and 1 take everything.
    int index = 0;
    for (int n : points)
      if (index++ % aShares == aShare % aShares)
        share.push_back(n);
    QStringList problems;
    for (int n : share) {
      // Each point gets its own new database, so that a run is not helped or harmed by what an
      // earlier one left.
      auto con = Fresh(aBegin, aEnd);
      ASSERT_FALSE(HasFatalFailure());
      const QVTestDatabase db = fLastDB;
      int seen = 0;
      QString last;
      // Counts as the reference run did and answers true at number n. The statement is kept for
      // the report, because a number alone would not tell a maintainer where the upgrade was
      // stopped.
      con->SetKillHook([&seen, &last, n](const QString &aStatement) {
        last = aStatement;
        return ++seen == n;
      });
      const QString first = aUpgrade(con.get(), nullptr);
      // If the hook did not fire, the run had fewer changing statements than the reference, and
      // the points no longer mean what they were chosen for. The rest of the test would then prove
      // nothing, hence the ASSERT.
      ASSERT_TRUE(con->Killed()) << n;
      const QString where = QStringLiteral("after statement %1 of %2 (%3): ").arg(n).arg(total).arg(last.left(120));
      if (first.isEmpty())
        problems << where + QStringLiteral("the killed run reported success");
      // The next run, on a connection of its own. Until it, users are
      // refused, wherever the killed run stopped before its last statement.
      con = QVTestConnect(db);
      // After the last statement the upgrade is complete, so for n equal to total the database may
      // already be open to users. For each earlier point it must not be.
      if (n < total && QVUpgradeFinished(con.get()))
        problems << where + QStringLiteral("users may open the database");
      const QString second = aUpgrade(con.get(), nullptr);
      // Comparing schemas after a failed run would just repeat the problem at length, so the loop
      // goes on with the next point.
      if (!second.isEmpty()) {
        problems << where + QStringLiteral("the next run failed: ") + second.left(400);
        continue;
      }
      double major = 0, minor = 0;
      QVStampedVersion(con.get(), major, minor);
      if (major != 9 || minor != 2 || !QVUpgradeFinished(con.get()))
        problems << where + QStringLiteral("not finished, stamped %1 %2").arg(major).arg(minor);
      const QStringList now = Snapshot(con.get());
      // The lists are sorted, so they can be compared as a whole. Just when they differ are the
      // missing and the extra lines worked out, which tells a step that was not completed from one
      // that was done twice.
      if (now != reference) {
        QStringList missing, extra;
        for (const QString &l : reference)
          if (!now.contains(l))
            missing << l;
        for (const QString &l : now)
          if (!reference.contains(l))
            extra << l;
        problems << where + QStringLiteral("missing: ") + missing.join(QStringLiteral("; ")) +
                        QStringLiteral(" extra: ") + extra.join(QStringLiteral("; "));
      }
    }
    // The problems are collected and reported together, because a single cause often shows at
    // several neighbouring points and their pattern helps to find it.
    EXPECT_TRUE(problems.isEmpty()) << problems.size() << " of " << share.size() << " kill points:\n"
                                    << problems.join(QStringLiteral("\n")).toStdString();
  }

  // The database the last call of Fresh made. A later call replaces it, so the loops copy it
  // before they go on.
  QVTestDatabase fLastDB;
};

TEST_P(QVDBKillPoints, A70UpgradeKilledAnywhereIsCompletedByTheNextRun_Share1)
{
  // Three points inside each step, with its first and last statement, give at most five per step.
  // The work is split in two so that the halves can run side by side.
  RunKillPoints(std::begin(kDesign70), std::end(kDesign70), &RunSteps, 3, 1, 2);
}

TEST_P(QVDBKillPoints, A70UpgradeKilledAnywhereIsCompletedByTheNextRun_Share2)
{
  RunKillPoints(std::begin(kDesign70), std::end(kDesign70), &RunSteps, 3, 2, 2);
}

// The administrator's open of the oldest design: the conversion when the
// database has no information table of the current design, then the steps.
QString ConvertOldest(TQVADOConnection *aCon, const std::function<void()> *aStepEnded)
{
  // The column exists just in the information table of the newer designs, so the select fails on
  // the oldest one and the conversion runs. After an interrupted conversion the same question
  // decides whether it starts again or the steps take over.
  if (!aCon->ExecuteSQL(QStringLiteral("select UT_MDP from QV_UTIL"))->ExecSuccess) {
    TQVDBAddSecurity step(aCon, nullptr, nullptr, QString(), QStringLiteral("tst_DBUpdate.vzl"));
    const QString result = step.UpdateDB(QStringLiteral("Old 2001-01-01 10:00:00 AM"));
    if (!result.isEmpty())
      return result;
    // Reports the conversion as one section of its own, ahead of those of the steps. It has no
    // finer boundaries, whatever the number of its statements.
    if (aStepEnded)
      (*aStepEnded)();
  }
  return QVDBKillPoints::RunSteps(aCon, aStepEnded);
}

// Four shares of one set of points, each a test of its own.
TEST_P(QVDBKillPoints, TheOldestConversionKilledAnywhereIsCompletedByTheNextRun_Share1)
{
  // Eight inner points instead of three, since the conversion is a single section and three would
  // leave wide gaps in it.
  RunKillPoints(std::begin(kDesign60), std::end(kDesign60), &ConvertOldest, 8, 1, 4);
}

TEST_P(QVDBKillPoints, TheOldestConversionKilledAnywhereIsCompletedByTheNextRun_Share2)
{
  RunKillPoints(std::begin(kDesign60), std::end(kDesign60), &ConvertOldest, 8, 2, 4);
}

TEST_P(QVDBKillPoints, TheOldestConversionKilledAnywhereIsCompletedByTheNextRun_Share3)
{
  RunKillPoints(std::begin(kDesign60), std::end(kDesign60), &ConvertOldest, 8, 3, 4);
}

TEST_P(QVDBKillPoints, TheOldestConversionKilledAnywhereIsCompletedByTheNextRun_Share4)
{
  // 4 % 4 is 0, so this share takes positions 0, 4, 8 and so on, which includes the very first
  // statement of the conversion.
  RunKillPoints(std::begin(kDesign60), std::end(kDesign60), &ConvertOldest, 8, 4, 4);
}

// The same conversion in a program of its own, killed by the system at
// moments spread over its run (inside a statement, inside a commit, where
// no statement boundary falls): whenever users may open the database, it
// is the finished one, and the administrator's next run finishes it.
const char kKilledUpgradeDB[] = "QV_TEST_KILLED_UPGRADE_DB";

// The program the test kills: the conversion of the database the variable
// names, and nothing else.
TEST(QVDBKilledUpgradeProgram, DISABLED_Run)
{
  // The five values are joined by a control character that does not occur in names or passwords of
  // the test servers. Splitting keeps empty parts, so an empty password still gives five. Without
  // the variable there is one part, and the test stops before it touches a database.
  const QStringList parts = qEnvironmentVariable(kKilledUpgradeDB).split(QChar(0x1F));
  ASSERT_EQ(parts.size(), 5);
  QVTestDatabase db;
  db.Provider = TADOProviderType(parts[0].toInt());
  db.Server = parts[1];
  db.DBName = parts[2];
  db.UserName = parts[3];
  db.Password = parts[4];
  auto con = QVTestConnect(db);
  ASSERT_TRUE(con->Connected()) << con->ConnectErrors.toStdString();
  // A failed check gives the program an exit code other than 0, which is how the test that started
  // it learns about it.
  EXPECT_EQ(ConvertOldest(con.get(), nullptr).toStdString(), "");
}

// Where the hook stops between two statements, this stops the whole process at a moment in time.
// The server then sees a connection that breaks off, possibly in the middle of a statement or a
// commit, and has to clean up by itself.
class QVDBKilledProgram : public QVDBKillPoints
{
protected:
  // Starts the conversion of aDB in a program of its own.
  static void Start(QProcess &aProcess, const QVTestDatabase &aDB)
  {
    // Starts from the environment of the test, so that the program finds the same libraries and
    // drivers, and adds the one variable.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kKilledUpgradeDB), QStringList{QString::number(int(aDB.Provider)), aDB.Server,
                                                            aDB.DBName, aDB.UserName, aDB.Password}
                                                    .join(QChar(0x1F)));
    aProcess.setProcessEnvironment(env);
    aProcess.setProcessChannelMode(QProcess::MergedChannels);
    // The program is this test executable itself, told by the filter to run the one disabled test.
    // The prefix DISABLED_ keeps that test out of an ordinary run, so the first option is needed
    // to allow it here.
    aProcess.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_also_run_disabled_tests"),
                    QStringLiteral("--gtest_filter=QVDBKilledUpgradeProgram.DISABLED_Run")});
  }
};

// Needs two measurements before the first kill: the snapshot of a finished conversion and the time
// a whole run takes. It then stops a new program at moments spread over that time. After each
// kill, the database must either be closed to users or be complete, and one more run has to finish
// it.
TEST_P(QVDBKilledProgram, AConversionKilledAtAnyMomentIsNeverOpenedHalfDone)
{
  QStringList reference;
  {
    auto con = Fresh(std::begin(kDesign60), std::end(kDesign60));
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(ConvertOldest(con.get(), nullptr).toStdString(), "");
    reference = Snapshot(con.get());
  }
  // How long a whole run takes, start of the program included.
  qint64 whole = 0;
  {
    // Builds the design and gives up the connection at once, so that the program started next
    // works on the database alone.
    Fresh(std::begin(kDesign60), std::end(kDesign60)).reset();
    ASSERT_FALSE(HasFailure());
    QElapsedTimer clock;
    clock.start();
    QProcess program;
    Start(program, fLastDB);
    ASSERT_TRUE(program.waitForFinished(240000));
    // Includes the start of the program and its connection, because the waiting time in the loop
    // below begins at the start as well.
    whole = clock.elapsed();
    ASSERT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
    auto con = QVTestConnect(fLastDB);
    ASSERT_TRUE(QVUpgradeFinished(con.get()));
    // The conversion in a program of its own has to give the same result as the one in this
    // process. Otherwise the reference would not fit the runs below.
    ASSERT_EQ(Snapshot(con.get()), reference);
  }
  // 709 ms is where a user once found a database half done.
  std::set<qint64> moments{709};
  // With whole = 5000 ms the moments are 5000 * k / 25, that is 200, 400 and so on up to 4800.
  // Neither the very start nor the very end is among them, and equal moments fall together in the
  // set.
  const int spread = 24;
  for (int k = 1; k <= spread; ++k)
    moments.insert(whole * k / (spread + 1));
  QStringList problems;
  int interrupted = 0;
  for (qint64 ms : moments) {
    Fresh(std::begin(kDesign60), std::end(kDesign60)).reset();
    ASSERT_FALSE(HasFatalFailure());
    const QVTestDatabase db = fLastDB;
    QProcess program;
    Start(program, db);
    // Waits until the process exists, so that the time is counted from a real start.
    ASSERT_TRUE(program.waitForStarted());
    QThread::msleep(static_cast<unsigned long>(ms));
    // On Unix this ends the process at once without giving it a chance to clean up, as a crash
    // would. The wait after it makes sure that the process is gone before the database is looked
    // at.
    program.kill();
    program.waitForFinished();
    const QString where = QStringLiteral("killed %1 ms in (a whole run takes %2 ms): ").arg(ms).arg(whole);
    auto con = QVTestConnect(db);
    if (!con->Connected()) {
      problems << where + QStringLiteral("no connection: ") + con->ConnectErrors;
      continue;
    }
    // Two results are right: the upgrade is marked as unfinished, or it is finished and equals the
    // reference. A finished mark on a different schema or different row counts is the one case
    // this test exists for.
    if (!QVUpgradeFinished(con.get()))
      ++interrupted;
    else if (Snapshot(con.get()) != reference)
      problems << where + QStringLiteral("users may open the database half done");
    const QString next = ConvertOldest(con.get(), nullptr);
    if (!next.isEmpty()) {
      problems << where + QStringLiteral("the next run failed: ") + next.left(400);
      continue;
    }
    // The next run has to reach the reference wherever the first was stopped, also when it was
    // already complete and there is nothing left to do.
    if (!QVUpgradeFinished(con.get()) || Snapshot(con.get()) != reference)
      problems << where + QStringLiteral("the next run did not finish it");
  }
  // The second check guards the test itself. On a machine where most kills came too late or too
  // early the first check could pass without showing anything. With 25 moments at least 13 have to
  // find an unfinished upgrade.
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
  // Most moments fall inside the run, not before or after it.
  EXPECT_GT(interrupted, int(moments.size()) / 2) << interrupted << " of " << moments.size();
}

// ---------------------------------------------------------------------------
// Default reports

TEST_P(QVDBUpgradeTest, DefaultReportsComeFromTheDataFileOrTheStepGoesOnWithout)
{
  // A missing file: the log says so, the step succeeds.
  TQVDBAddRO::SetDefaultReportsFile(QStringLiteral("/nonexistent/reports.db"));
  {
    TQVDBManager m(fDB.get(), nullptr, nullptr, QStringLiteral("tst_DBCreate.vzl"),
                   QStringLiteral("QVDBCreate.txt"));
    // An empty list leaves out the steps of the creation, so the step under test is run by hand
    // below and finds its tables not yet made.
    m.SetCreationSteps({});
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Reports"), QString(), false, false).toStdString(), "");
  }
  // The random part keeps tests that run at the same time from reading or removing the log of
  // another.
  const QString logName = QStringLiteral("tst_DBAddRO_") + QUuid::createUuid().toString(QUuid::Id128) +
                          QStringLiteral(".vzl");
  {
    TQVDBAddRO step(fDB.get(), nullptr, nullptr, logName);
    EXPECT_EQ(step.UpdateDB(true).toStdString(), "");
  }
  // Read after the step has ended with its block. A missing data file is no error for the caller,
  // so the log is the one place where it can be seen.
  QFile log(QVLogFolder() + logName);
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("Reports.mdb could not be found")));
  log.close();
  log.remove();
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Folder), 0);

  // A file with two folders and an item: copied by column name, the
  // folders numbered by the new database.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("reports.db"));
  {
    // A named connection of its own, so that the default connection of the program stays
    // untouched. The handle and the query are confined to the block, because Qt wants both gone
    // before removeDatabase is called below.
    QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_reports_src"));
    src.setDatabaseName(path);
    ASSERT_TRUE(src.open());
    QSqlQuery q(src);
    ASSERT_TRUE(q.exec(QStringLiteral("create table QV_RB_FOLDER (FO_PARENTID integer, FO_FOLDERNAME varchar(50), "
                                      "FO_FOLDERID integer primary key)")));
    ASSERT_TRUE(q.exec(QStringLiteral("create table QV_RB_ITEM (IT_ITEMID integer primary key, IT_FOLDERID integer, "
                                      "IT_ITEMNAME varchar(50), IT_ITEMSIZE integer, IT_ITEMTYPE integer, IT_MODIFIED "
                                      "real, IT_DELETED real, IT_TEMPLATE blob)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into QV_RB_FOLDER values (-1, 'Contacts', 7), (1, 'Lists', 8)")));
    ASSERT_TRUE(q.exec(QStringLiteral("insert into QV_RB_ITEM values (3, 1, 'Phone list', 10, 1, 40000.5, null, "
                                      "'template')")));
    src.close();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("tst_reports_src"));
  TQVDBAddRO::SetDefaultReportsFile(path);
  {
    TQVDBAddRO step(fDB.get(), nullptr, nullptr, logName);
    EXPECT_EQ(step.UpdateDB(true).toStdString(), "");
  }
  QFile::remove(QVLogFolder() + logName);
  // The path is kept for the whole process. Without the reset, later tests would look for a file
  // that vanishes with the temporary directory.
  TQVDBAddRO::SetDefaultReportsFile(QString());
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Folder), 2);
  // The source numbers its folders 7 and 8. Neither may appear in the new database, which hands
  // out the numbers itself.
  EXPECT_EQ(Count(QStringLiteral("select count(*) from ") + ReportTableNames().Folder +
                  QStringLiteral(" where FO_FOLDERID in (7, 8)")),
            0);
  EXPECT_EQ(Text(QStringLiteral("select IT_ITEMNAME from ") + ReportTableNames().Item), QStringLiteral("Phone list"));
  // The item names folder 1 in the source, and this value has to arrive unchanged although the
  // folders are renumbered.
  EXPECT_EQ(Count(QStringLiteral("select IT_FOLDERID from ") + ReportTableNames().Item), 1);
}

TEST(QVDBUpgradeSteps, TheDeliveredReportsFileIsFoundAndHoldsTheDefaultReportsAsText)
{
  // Asks for the path without setting one, so the file found is the one delivered with the
  // program.
  const QString path = TQVDBAddRO::DefaultReportsFile();
  ASSERT_FALSE(path.isEmpty());
  QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_reports_delivered"));
  src.setDatabaseName(path);
  ASSERT_TRUE(src.open());
  {
    // The inner block ends the query before the connection is closed and removed.
    QSqlQuery q(src);
    ASSERT_TRUE(q.exec(QStringLiteral("select FO_FOLDERID, FO_FOLDERNAME from QV_RB_FOLDER order by FO_FOLDERID")));
    QStringList folders;
    while (q.next())
      folders << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("1 Contacts"), QStringLiteral("2 History")}));
    // Text, not bytes: a text column (PostgreSQL's) takes it as it comes.
    ASSERT_TRUE(q.exec(QStringLiteral("select IT_FOLDERID, IT_ITEMNAME, typeof(IT_TEMPLATE) from QV_RB_ITEM "
                                      "order by IT_ITEMID")));
    QStringList items;
    while (q.next())
      items << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char(' ') +
                   q.value(2).toString();
    EXPECT_EQ(items, (QStringList{QStringLiteral("1 Contact List text"), QStringLiteral("2 History List text")}));
  }
  src.close();
  // Assigning an empty handle lets go of the last reference to the connection. Otherwise
  // removeDatabase would warn that it is still in use.
  src = QSqlDatabase();
  QSqlDatabase::removeDatabase(QStringLiteral("tst_reports_delivered"));
}

// ---------------------------------------------------------------------------
// Statement texts of engines without a server here

TEST(QVDBUpgradeSteps, ColumnsAreWidenedAndAddedInEachEnginesWords)
{
  // An empty Widen means that no statement is issued. PostgreSQL gives none here because the call
  // does not say that the views are gone, and SQLite does not enforce the length of a varchar, so
  // there is nothing to widen.
  struct Case
  {
    TADOProviderType Provider;
    const char *Widen;
    const char *Add;
  };
  const Case cases[] = {
      {ptOracle, "alter table QV_ADDRESS modify AD_ADDR varchar2(254)", "ALTER TABLE QV_NAME ADD "},
      {ptMSSQL, "alter table QV_ADDRESS alter column AD_ADDR varchar(254) null", "ALTER TABLE QV_NAME ADD "},
      {ptPostgreSQL, "", "ALTER TABLE QV_NAME ADD COLUMN "},
      {ptMySQL, "alter table QV_ADDRESS MODIFY COLUMN AD_ADDR VARCHAR(254) character set utf8mb4 null",
       "ALTER TABLE QV_NAME ADD COLUMN "},
      {ptSQLite, "", "ALTER TABLE QV_NAME ADD COLUMN "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.Provider));
    EXPECT_EQ(TQVDBUpgradeStep::WidenColumnSQL(c.Provider, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_ADDR"), 254,
                                               true)
                  .toStdString(),
              c.Widen);
    // Just the beginning of the statement is compared, up to the space after which the column is
    // written. The engines differ in whether the word COLUMN is used.
    EXPECT_EQ(TQVDBUpgradeStep::AddColumnPrefix(c.Provider, QStringLiteral("QV_NAME")).toStdString(), c.Add);
  }
  // PostgreSQL widens only once the views that show the column are gone.
  EXPECT_EQ(TQVDBUpgradeStep::WidenColumnSQL(ptPostgreSQL, QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_ADDR"),
                                             254, true, true)
                .toStdString(),
            "alter table QV_ADDRESS alter column AD_ADDR type varchar(254)");
}

// A new step has to be added at the end and the number here raised with it. Other tests reach a
// step by its number, so a row put in between would make them run the wrong ones.
TEST(QVDBUpgradeSteps, TheTableOfStepsKeepsItsOrderAndVersions)
{
  const auto &rows = QVUpgradeSteps();
  ASSERT_EQ(rows.size(), 21u);
  double major = 0, minor = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Order, int(i) + 1);
    // Rows without a version and rows that take no part in a creation are passed over, so they
    // neither break the rising order nor count as the last version.
    if (rows[i].Major < 0 || !rows[i].InCreation)
      continue;
    // Versions never go down along the table.
    EXPECT_TRUE(rows[i].Major > major || (rows[i].Major == major && rows[i].Minor >= minor)) << i;
    major = rows[i].Major;
    minor = rows[i].Minor;
  }
  // The last versioned row decides the stamp the creation and upgrade tests expect, so a step with
  // a higher version changes the expected pair in those tests too.
  EXPECT_EQ(std::make_pair(major, minor), std::make_pair(9.0, 2.0));
}

// The four parameterized fixtures need a line each, or their tests would not run on an engine at
// all. The plain tests above need none. On SQLite the last three are instantiated but skip in
// SetUp.
QV_INSTANTIATE_ENGINE_TEST(QVDBUpgradeTest);
QV_INSTANTIATE_ENGINE_TEST(QVDBOlderDesign);
QV_INSTANTIATE_ENGINE_TEST(QVDBKillPoints);
QV_INSTANTIATE_ENGINE_TEST(QVDBKilledProgram);

} // namespace

namespace {

// Engines without a server here get their steps as a script: every step's
// tables, keys and stamps are written, in the engine's words, and nothing
// that needs a live database to decide is left out silently.
TEST(QVDBUpgradeSteps, AScriptOfANewDatabaseHoldsEveryStepInTheEnginesWords)
{
  QTemporaryDir dir;
  for (TADOProviderType provider : {ptMSSQL, ptOracle}) {
    SCOPED_TRACE(int(provider));
    // Never connected: it carries just the kind of engine. A step that tried to ask the database
    // would get no answer, so the script has to come from the provider type alone.
    TQVADOConnection con;
    con.SetProviderType(provider);
    const QString path = dir.filePath(QStringLiteral("script%1.sql").arg(int(provider)));
    TQVDBManager m(&con, nullptr, nullptr, QStringLiteral("tst_DBScript.vzl"), path);
    // Switches the manager from running statements to writing them to the path given as its last
    // argument. Both calls have to come before CreateAll.
    m.SetRunType(rtFile);
    m.SetProviderType(provider);
    EXPECT_EQ(m.CreateAll(true, QString(), QString(), false, false).toStdString(), "");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(f.readAll());
    // One sample each from early and late steps, with tables, keys, a view, the stamp and an added
    // column. The stamp is written as a number in full exponent form, and the column is added
    // without the word COLUMN, which fits both engines of the loop.
    for (const char *text : {"create table QV_APP_LAUNCHER", "create table QV_OPPORTUNITY_STATUS",
                             "add constraint PK_OPP_STATUS", "add constraint FK_OPP_TEMPLATE_TYPE",
                             "add constraint FK_EF_EF", "add constraint FK_EMAIL_NAME", "create view QV_NAME_SECURITY",
                             "UT_MINVER_MAJOR = 9.00000000000000E+0000", "ALTER TABLE QV_OPPORTUNITIES ADD OO_OS_KEY"})
      EXPECT_TRUE(script.contains(QString::fromLatin1(text))) << text;
  }
}

} // namespace
