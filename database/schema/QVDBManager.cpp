/*
 * Defines the contact database's base tables, views, keys and indexes from constant tables, and
 * runs them to create a database, rebuild its contact view, or drop and re-add its keys around
 * bulk copies. The Create methods for tables, views, keys and indexes only fill the schema model;
 * the CreateModel calls inherited from TQVDB run it. CreateAll joins the two halves, then makes
 * the security objects and runs the ordered upgrade steps, and CreateNewDB adds seed rows on top.
 * Failures collect in the job's error flag and first error, which the creation methods turn into
 * their result text. On SQLite a creation may run in one transaction, which FinishOneGo commits or
 * rolls back by that flag.
 */
#include "QVDBManager.h"

#include "QVDBContactIndexes.h"
#include "QVGridIndex.h"
#include "QVSchemaInfo.h"

#include "QVContact.h"
#include "QVContactManager.h"
#include "QVLogs.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPrompts.h"
#include "QVTextColumns.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace {

// The base tables in the order they are created. Columns as
// "NAME type[ size][ N]": int, str n, dt, float; N allows nulls, every
// other column is not null.
struct TableDef
{
  const char *Name;
  const char *Columns;
};

// QV_UTIL has no UT_MDP column here. The security objects add it, and SaveDBInfo and SaveMDP write
// it, so the name row can only be saved after that hook has run. UT_TIMESTAMP is text, unlike the
// dt stamps of the other tables, which is why SaveDBInfo stores a formatted string.
constexpr TableDef kBaseTables[] = {
    {"QV_PRIMARY", "PR_KEY int; PR_NA_KEY int; PR_AD_PH_KEY int; PR_TYPE int; PR_CONTROL str 36; PR_TIMESTAMP dt N"},
    {"QV_ADDRESS", "AD_KEY int; AD_NA_KEY int; AD_DESCRIPTION str 50; AD_ADDR str 254 N; AD_CITY str 254 N; "
                   "AD_STATE str 254 N; AD_ZIP str 254 N; AD_COUNTRY str 254 N; AD_URL str 254 N; "
                   "AD_EMAIL str 254 N; AD_RO int; AD_CONTROL str 36; AD_TIMESTAMP dt N"},
    {"QV_EVENT", "EV_KEY int; EV_TYPE int; EV_EXT_ID str 254 N; EV_EXT_TIMESTAMP dt N; EV_BEGIN_DATE dt N; "
                 "EV_END_DATE dt N; EV_PRIORITY int N; EV_PHONE str 250 N; EV_SUBJECT str 250 N; "
                 "EV_CREATOR str 250 N; EV_LOCATION str 250 N; EV_MEMO str 1000 N; EV_CONTROL str 36; "
                 "EV_TIMESTAMP dt N; EV_TASKCOMPLETED int N"},
    {"QV_FILTER", "FI_KEY int; FI_DESCRIPTION str 250; FI_TYPE int; FI_SQLTEXT str 2000; FI_SQLDATA str 2000; "
                  "FI_ENGLISH str 2000 N; FI_CREATOR str 250; FI_PRIVATE_FLAG int; FI_CONTROL str 36; "
                  "FI_TIMESTAMP dt N"},
    {"QV_GROUP_NAME", "VZ_KEY int; VZ_GR_KEY int; VZ_NA_KEY int; VZ_CONTROL str 36; VZ_TIMESTAMP dt N"},
    {"QV_GROUPS", "GR_KEY int; GR_GR_KEY int N; GR_DESCRIPTION str 250; GR_CREATOR str 250 N; GR_PRIVATE_FLAG int; "
                  "GR_CONTROL str 36; GR_TIMESTAMP dt N"},
    {"QV_HISTORY", "HI_KEY int; HI_NA_KEY int; HI_NO_KEY int; HI_TYPE int; HI_DATE dt; HI_SUBJECT str 250 N; "
                   "HI_CREATOR str 250 N; HI_MSGINFO str 254 N; HI_CONTROL str 36; HI_TIMESTAMP dt N"},
    {"QV_NAME", "NA_KEY int; NA_SALUTATION str 50 N; NA_FNAME str 50 N; NA_LNAME str 50 N; NA_MNAME str 50 N; "
                "NA_GENERATION str 50 N; NA_GENDER str 50 N; NA_DISPLAYNAME str 254; NA_CREATION_DATE dt; "
                "NA_CREATOR str 254 N; NA_COMMENTS str 4000 N; NA_CONTYPE int; NA_CONTROL str 36; "
                "NA_REVISION_NUMBER int; NA_TIMESTAMP dt N; NA_TITLE str 50 N; NA_ACTIVE int N"},
    {"QV_NAME_EVENT", "NE_KEY int; NE_EV_KEY int; NE_NA_KEY int; NE_CONTROL str 36; NE_TIMESTAMP dt N"},
    {"QV_NAME_LINK", "NL_KEY int; NL_NA_KEY int; NL_NA_SUB_KEY int"},
    {"QV_NOTE", "NO_KEY int; NO_NOTE str 4001 N; NO_RO int; NO_LENGTH float N; NO_CONTROL str 36; NO_TIMESTAMP dt N"},
    {"QV_PDATA", "PD_KEY int; PD_PI_KEY int; PD_NA_KEY int; PD_DATE dt N; PD_FLOAT float N; PD_INT int N; "
                 "PD_VARCHAR str 250 N; PD_CONTROL str 36; PD_TIMESTAMP dt N"},
    {"QV_PHONE", "PH_KEY int; PH_NA_KEY int; PH_DESCRIPTION str 250; PH_PHONE str 25 N; PH_EXTENSION str 8 N; "
                 "PH_COUNTRYCODE str 10 N; PH_AREACODE str 10 N; PH_RO int; PH_CONTROL str 36; PH_TIMESTAMP dt N"},
    {"QV_PID", "PI_KEY int; PI_NAME str 50; PI_TYPE int; PI_VIEW int; PI_LIST str 2000 N; PI_CONTROL str 36; "
               "PI_TIMESTAMP dt N"},
    {"QV_PTAB", "PT_KEY int; PT_NAME str 50; PT_TYPE int; PT_CONTROL str 36; PT_TIMESTAMP dt N"},
    {"QV_PTAB_PID", "PP_KEY int; PP_PT_KEY int; PP_PI_KEY int; PP_CONTROL str 36; PP_TIMESTAMP dt N"},
    {"QV_UTIL", "UT_KEY int; UT_NAME str 254; UT_TIMESTAMP str 50"},
};

// Kept apart from the base list because it is defined only when RemoteDB is set. Its primary key
// PK_RI is not in kPrimaryKeys either: CreateKeys and RemoveKeys each handle it by hand under the
// same condition.
constexpr TableDef kRemoteInstance = {
    "QV_REMOTE_INSTANCE", "RI_KEY int; RI_SOURCE str 254; RI_GR_KEY int; RI_LAST_NA_KEY int N; RI_TIMESTAMP dt"};

struct KeyDef
{
  const char *Table;
  const char *Name;
  const char *Column;
};

// One single-column key for each of the 17 base tables. RemoveKeys finds these rows by comparing
// names with kPrimaryKeyDropOrder, so a key added or renamed here needs the same change there; a
// name without a match is passed over silently and its key stays in place.
constexpr KeyDef kPrimaryKeys[] = {
    {"QV_ADDRESS", "PK_ADDRESS", "AD_KEY"},       {"QV_EVENT", "PK_EVENT", "EV_KEY"},
    {"QV_FILTER", "PK_FILTER", "FI_KEY"},         {"QV_GROUPS", "PK_GROUP", "GR_KEY"},
    {"QV_GROUP_NAME", "PK_GROUP_NAME", "VZ_KEY"}, {"QV_PDATA", "PK_PDATA", "PD_KEY"},
    {"QV_PHONE", "PK_PHONE", "PH_KEY"},           {"QV_PID", "PK_PID", "PI_KEY"},
    {"QV_PTAB", "PK_PTAB", "PT_KEY"},             {"QV_PTAB_PID", "PK_PTAB_PID", "PP_KEY"},
    {"QV_UTIL", "PK_UTIL", "UT_KEY"},             {"QV_NAME_EVENT", "PK_NAME_EVENT", "NE_KEY"},
    {"QV_NAME_LINK", "PK_NAME_LINK", "NL_KEY"},   {"QV_NOTE", "PK_NOTE", "NO_KEY"},
    {"QV_NAME", "PK_NAME", "NA_KEY"},             {"QV_HISTORY", "PK_HISTORY", "HI_KEY"},
    {"QV_PRIMARY", "PK_PRIMARY", "PR_KEY"},
};

struct ForeignKeyDef
{
  const char *Name;
  const char *Table;
  const char *Column;
  const char *RefTable;
  const char *RefColumn;
};

// Each row says that Column of Table refers to RefColumn of RefTable. QV_NAME_LINK refers to
// QV_NAME twice: the contact view reads NL_NA_KEY as the company and NL_NA_SUB_KEY as the contact
// that belongs to it. FK_GROUP_GROUP points back into its own table, and GR_GR_KEY allows nulls so
// that a group can stand without a parent.
constexpr ForeignKeyDef kForeignKeys[] = {
    {"FK_ADDRESS_NAME", "QV_ADDRESS", "AD_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_GROUP_GROUP", "QV_GROUPS", "GR_GR_KEY", "QV_GROUPS", "GR_KEY"},
    {"FK_GN_GROUPS", "QV_GROUP_NAME", "VZ_GR_KEY", "QV_GROUPS", "GR_KEY"},
    {"FK_GROUP_NAME_NAME", "QV_GROUP_NAME", "VZ_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_HISTORY_NAME", "QV_HISTORY", "HI_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_HISTORY_NOTE", "QV_HISTORY", "HI_NO_KEY", "QV_NOTE", "NO_KEY"},
    {"FK_NE_EVENT", "QV_NAME_EVENT", "NE_EV_KEY", "QV_EVENT", "EV_KEY"},
    {"FK_NE_NAME", "QV_NAME_EVENT", "NE_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_NAME_LINK_NAME", "QV_NAME_LINK", "NL_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_NAME_LINK_NAME1", "QV_NAME_LINK", "NL_NA_SUB_KEY", "QV_NAME", "NA_KEY"},
    {"FK_PDATA_NAME", "QV_PDATA", "PD_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_PDATA_PID", "QV_PDATA", "PD_PI_KEY", "QV_PID", "PI_KEY"},
    {"FK_PHONE_NAME", "QV_PHONE", "PH_NA_KEY", "QV_NAME", "NA_KEY"},
    {"FK_PTAB_PID_PID", "QV_PTAB_PID", "PP_PI_KEY", "QV_PID", "PI_KEY"},
    {"FK_PTAB_PID_PTAB", "QV_PTAB_PID", "PP_PT_KEY", "QV_PTAB", "PT_KEY"},
    {"FK_PRIMARY_NAME", "QV_PRIMARY", "PR_NA_KEY", "QV_NAME", "NA_KEY"},
};

struct IndexDef
{
  const char *Name;
  const char *Table;
  // One column or several separated by commas. The order matters: IX_FNAME and IX_LNAME hold the
  // same two columns turned round, so that a search led by either name finds an index that starts
  // with it.
  const char *Columns;
};

constexpr IndexDef kIndexes[] = {
    {"IX_CREATOR", "QV_FILTER", "FI_CREATOR"},
    {"IX_DESCRIPTION", "QV_GROUPS", "GR_DESCRIPTION"},
    {"IX_DATE", "QV_HISTORY", "HI_DATE"},
    {"IX_CONTYPE", "QV_NAME", "NA_CONTYPE"},
    {"IX_FNAME", "QV_NAME", "NA_FNAME, NA_LNAME"},
    {"IX_LNAME", "QV_NAME", "NA_LNAME, NA_FNAME"},
    {"IX_DISPLAYNAME", "QV_NAME", "NA_DISPLAYNAME"},
    {"IX_CONTROL", "QV_NAME", "NA_CONTROL"},
    {"IX_NCONTROL", "QV_NOTE", "NO_CONTROL"},
    {"IX_AD_PH", "QV_PRIMARY", "PR_AD_PH_KEY"},
    {"IX_PRTYPE", "QV_PRIMARY", "PR_TYPE"},
};

// These are foreign-key columns. Oracle makes no index for a foreign key by itself, so joins from
// a contact to its links, addresses and phones would otherwise read whole tables.
constexpr IndexDef kOracleIndexes[] = {
    {"IX_NAMELINK", "QV_NAME_LINK", "NL_NA_SUB_KEY"},
    {"IX_ADDRESS", "QV_ADDRESS", "AD_NA_KEY"},
    {"IX_PHONE", "QV_PHONE", "PH_NA_KEY"},
};

// The contact view.
const char kContactViewFull[] =
    "SELECT QV_NAME.NA_KEY AS CO_KEY, QV_NAME.NA_SALUTATION AS CO_SALUTATION, QV_NAME.NA_FNAME AS CO_FNAME, "
    "QV_NAME.NA_LNAME AS CO_LNAME, QV_NAME.NA_MNAME AS CO_MNAME, QV_NAME.NA_GENERATION AS CO_GENERATION, "
    "QV_NAME.NA_GENDER AS CO_GENDER, QV_NAME.NA_DISPLAYNAME AS CO_DISPLAYNAME, QV_NAME.NA_CREATION_DATE AS "
    "CO_CREATION_DATE, QV_NAME.NA_CREATOR AS CO_CREATOR, QV_NAME.NA_CONTYPE AS CO_CONTYPE, QV_NAME.NA_CONTROL AS "
    "CO_CONTROL, QV_NAME.NA_REVISION_NUMBER AS CO_REVISION_NUMBER, QV_NAME.NA_COMMENTS AS CO_COMMENTS, "
    "COMPANY.NA_KEY AS CO_OR_KEY, COMPANY.NA_DISPLAYNAME AS CO_OR_DISPLAYNAME, QV_NAME.NA_TIMESTAMP AS "
    "CO_TIMESTAMP, QV_NAME.NA_ACTIVE AS CO_ACTIVE FROM QV_NAME LEFT JOIN (QV_NAME COMPANY INNER JOIN QV_NAME_LINK "
    "ON COMPANY.NA_KEY = NL_NA_KEY) ON QV_NAME.NA_KEY = NL_NA_SUB_KEY";

// Ends before its FROM so that CreateViews can append further columns. It lacks three columns of
// the full form: CO_CONTROL, CO_REVISION_NUMBER and CO_TIMESTAMP, so code that must run on each
// engine cannot count on finding them in QV_CONTACT.
const char kContactViewShortHead[] =
    "SELECT QV_NAME.NA_KEY AS CO_KEY, QV_NAME.NA_SALUTATION AS CO_SALUTATION, QV_NAME.NA_FNAME AS CO_FNAME, "
    "QV_NAME.NA_LNAME AS CO_LNAME, QV_NAME.NA_MNAME AS CO_MNAME, QV_NAME.NA_GENERATION AS CO_GENERATION, "
    "QV_NAME.NA_GENDER AS CO_GENDER, QV_NAME.NA_DISPLAYNAME AS CO_DISPLAYNAME, QV_NAME.NA_CREATION_DATE AS "
    "CO_CREATION_DATE, QV_NAME.NA_CREATOR AS CO_CREATOR, QV_NAME.NA_CONTYPE AS CO_CONTYPE, QV_NAME.NA_COMMENTS AS "
    "CO_COMMENTS, COMPANY.NA_KEY AS CO_OR_KEY, COMPANY.NA_DISPLAYNAME AS CO_OR_DISPLAYNAME, QV_NAME.NA_ACTIVE AS "
    "CO_ACTIVE";
// The leading blank matters, since this text is joined straight onto the column list. The inner
// RIGHT OUTER JOIN is what keeps a link whose company row is missing.
const char kContactViewShortFrom[] =
    " FROM QV_NAME LEFT OUTER JOIN (QV_NAME COMPANY RIGHT OUTER JOIN QV_NAME_LINK ON (COMPANY.NA_KEY = "
    "QV_NAME_LINK.NL_NA_KEY)) ON (QV_NAME.NA_KEY = QV_NAME_LINK.NL_NA_SUB_KEY)";

// The same rows as the grouped joins above, as a chain of outer joins that
// SQLite and MariaDB read through their indexes: a grouped join on the
// right of a LEFT JOIN is made whole (every link of every contact) before
// a single page of contacts is read from it. The Full form leaves out a
// link whose company is not there; the chain does so by its EXISTS. The
// Short form keeps such a link, as the chain without it does.
const char kContactViewFlatFrom[] =
    " FROM QV_NAME LEFT JOIN QV_NAME_LINK ON QV_NAME.NA_KEY = QV_NAME_LINK.NL_NA_SUB_KEY LEFT JOIN QV_NAME COMPANY "
    "ON COMPANY.NA_KEY = QV_NAME_LINK.NL_NA_KEY";
// Take contact 5 with one link to company 7 and one to a company 9 that does not exist. The EXISTS
// drops the second link, so the contact shows once, with company 7. The chain without it returns
// two rows, the second with an empty company.
const char kContactViewFlatLinkedFrom[] =
    " FROM QV_NAME LEFT JOIN QV_NAME_LINK ON QV_NAME.NA_KEY = QV_NAME_LINK.NL_NA_SUB_KEY AND EXISTS (SELECT 1 FROM "
    "QV_NAME LINKED WHERE LINKED.NA_KEY = QV_NAME_LINK.NL_NA_KEY) LEFT JOIN QV_NAME COMPANY ON COMPANY.NA_KEY = "
    "QV_NAME_LINK.NL_NA_KEY";

// SQLite writes a view's select as the engine's own parser takes it: the
// grouped join of the Jet form is refused there, so it takes the columns
// of the server engines. PostgreSQL plans the grouped join as a chain by
// itself; Jet takes a chain only in parentheses.
enum class ViewForm { Full, FullFlat, Short, ShortFlat, None };

// Picks the shape of QV_CONTACT that an engine can parse and read quickly. An engine not listed
// gets the full server form. For an unknown provider and for ptACE the answer is None, and
// CreateViews then defines no contact view at all.
ViewForm contactViewForm(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptJET:
    return ViewForm::Short;
  case ptMySQL:
    return ViewForm::ShortFlat;
  case ptSQLite:
    return ViewForm::FullFlat;
  case ptUnknownProvider:
  case ptACE:
    return ViewForm::None;
  default:
    return ViewForm::Full;
  }
}

QString fullViewHead()
{
  // Takes the column list from the full select, so that both full forms keep the same columns. The
  // searched text must match kContactViewFull to the blank: if it were not found, left(-1) would
  // return the whole select and the view would end up with two FROM clauses.
  const QString full = QString::fromLatin1(kContactViewFull);
  return full.left(full.indexOf(QLatin1String(" FROM QV_NAME LEFT JOIN")));
}

// The remote copy's triggers: name, table, foreign-key column, and
// whether the parent is an opportunity.
struct TriggerDef
{
  const char *Name;
  const char *Table;
  const char *Column;
  // Chooses the row that is stamped: true stamps the parent in QV_OPPORTUNITIES, false the contact
  // in QV_NAME.
  bool Opportunity;
};

// Five of these tables, QV_CALLLIST_NAME and the four opportunity ones, are not base tables, so
// they must exist before CreateRemoteTriggers runs. The QV_NAME_LINK row uses NL_NA_SUB_KEY, so a
// changed link stamps the contact and not its company. A changed opportunity stamps its contact,
// while its history, data and event rows stamp the opportunity.
constexpr TriggerDef kRemoteTriggers[] = {
    {"TR_ADDRESS_IU", "QV_ADDRESS", "AD_NA_KEY", false},
    {"TR_PHONE_IU", "QV_PHONE", "PH_NA_KEY", false},
    {"TR_PRIMARY_IU", "QV_PRIMARY", "PR_NA_KEY", false},
    {"TR_HISTORY_IU", "QV_HISTORY", "HI_NA_KEY", false},
    {"TR_NAME_EVENT_IU", "QV_NAME_EVENT", "NE_NA_KEY", false},
    {"TR_NAME_LINK_IU", "QV_NAME_LINK", "NL_NA_SUB_KEY", false},
    {"TR_PDATA_IU", "QV_PDATA", "PD_NA_KEY", false},
    {"TR_GROUP_NAME_IU", "QV_GROUP_NAME", "VZ_NA_KEY", false},
    {"TR_CALL_LIST_NAME_IU", "QV_CALLLIST_NAME", "CL_NA_KEY", false},
    {"TR_OPPORTUNITY_IU", "QV_OPPORTUNITIES", "OO_NA_KEY", false},
    {"TR_OPP_HIST_IU", "QV_OPPORTUNITY_HISTORY", "OH_OO_KEY", true},
    {"TR_OPP_PDATA_IU", "QV_OPPORTUNITY_PDATA", "RD_OO_KEY", true},
    {"TR_OPP_EVENT_IU", "QV_OPPORTUNITY_EVENT", "OE_OO_KEY", true},
};

// Holds more names than kRemoteTriggers creates: TR_NAME_IU and the nine ending in _D have no
// definition above. A trigger added to kRemoteTriggers must be added here as well, or
// DropRemoteTriggers leaves it behind.
constexpr const char *kDroppedTriggers[] = {
    "TR_ADDRESS_IU",   "TR_PHONE_IU",     "TR_PRIMARY_IU",     "TR_HISTORY_IU",    "TR_NAME_IU",
    "TR_NAME_EVENT_IU", "TR_NAME_LINK_IU", "TR_PDATA_IU",       "TR_GROUP_NAME_IU", "TR_CALL_LIST_NAME_IU",
    "TR_OPPORTUNITY_IU", "TR_OPP_HIST_IU", "TR_OPP_PDATA_IU",   "TR_OPP_EVENT_IU",  "TR_ADDRESS_D",
    "TR_PHONE_D",      "TR_PRIMARY_D",    "TR_HISTORY_D",      "TR_NAME_D",        "TR_NAME_EVENT_D",
    "TR_NAME_LINK_D",  "TR_PDATA_D",      "TR_GROUP_NAME_D",
};

// The primary keys in the order RemoveKeys drops them.
constexpr const char *kPrimaryKeyDropOrder[] = {
    "PK_ADDRESS", "PK_EVENT", "PK_FILTER",     "PK_GROUP",      "PK_GROUP_NAME", "PK_PDATA",
    "PK_PHONE",   "PK_PID",   "PK_PTAB",       "PK_PTAB_PID",   "PK_UTIL",       "PK_NAME_EVENT",
    "PK_NAME_LINK", "PK_NOTE", "PK_NAME",      "PK_HISTORY",    "PK_PRIMARY",
};

// The fifteen property definitions of a new database.
struct PropDefSeed
{
  const char *Name;
  bool OnPerson;  // home tab person, else company
  bool AlsoOther; // linked to the other tab too
  int Type;
  int View;
  // The whole text is translated first and split afterwards, so a translation has to keep the '|'
  // separators. Null means that the property has no list.
  const char *ListItems; // drop-down items separated by '|'
};

const PropDefSeed kPropDefs[] = {
    {QT_TRANSLATE_NOOP("TQVDBManager", "Title"), true, false, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Department"), true, false, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Assistant"), true, false, 2, 31, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Referred By"), true, false, 2, 31, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "President"), false, false, 2, 31, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Manager"), false, false, 2, 31, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Main Contact"), false, false, 2, 31, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Contact Type"), true, true, 1, 21,
     QT_TRANSLATE_NOOP("TQVDBManager", "Contractor|Client|Reseller|Supplier")},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Status"), true, true, 1, 21,
     QT_TRANSLATE_NOOP("TQVDBManager", "Active|Inactive|Closed|Suspended")},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Account"), true, true, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Description"), true, false, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Type of Business"), false, false, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Custom 1"), true, true, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Custom 2"), true, true, 1, 1, nullptr},
    {QT_TRANSLATE_NOOP("TQVDBManager", "Custom 3"), false, false, 1, 1, nullptr},
};

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// The database name text: the name, then optionally a blank and the time
// stamp the database was created with ("YYYY-MM-DD HH:MM:SS" and an
// optional AM/PM). A name may hold blanks of its own.
const QRegularExpression &nameTextStamp()
{
  // The name part is greedy but must end in a non-blank, and the stamp is tied to the end of the
  // text. "Sales East" followed by a blank and a stamp gives the name "Sales East" and that stamp.
  // A text that is only a stamp does not match, because a name has to come before it, and so
  // counts as a name. The expression is compiled once.
  static const QRegularExpression re(
      QStringLiteral("^(.*\\S) +(\\d{4}-\\d{2}-\\d{2} \\d{1,2}:\\d{2}:\\d{2}(?: ?[AaPp][Mm])?)$"));
  return re;
}

QString creationTimeStamp()
{
  // The C locale keeps the digits and the AM/PM mark the same whatever language the user runs.
  // With AP in the format hh counts to twelve, so five past three in the afternoon is written
  // 03:05:00 PM, a form that nameTextStamp recognises again.
  return QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd hh:mm:ss AP"));
}

} // namespace

// ---------------------------------------------------------------------------

TQVDBManager::TQVDBManager(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel,
                           const QString &aLogFileName, const QString &aSQLOutputFile)
    : TQVDB(aADOCon, aLogFileName), fCreationSteps(QVDBCreationSteps()), fSecurityObjects(QVDBSecurityObjects())
{
  // Naming a script file does not turn script writing on: the run type stays rtDB until SetRunType
  // changes it. The creation steps and the security hook were fetched above, once for the life of
  // this object.
  fSQLOutputFile = aSQLOutputFile;
  fRunType = rtDB;
  fProgressBar = aProgressBar;
  fTaskLabel = aTaskLabel;
}

TQVDBManager::~TQVDBManager() = default;

QString TQVDBManager::CreationErrorText()
{
  return tr("Creation of the database resulted in errors.  Please check ") +
         tr("appropriate log files for more information.");
}

QString TQVDBManager::BaseSchemaOnlyText()
{
  return tr("The upgrade steps are not part of this build: the database was created with its base schema only.");
}

QString TQVDBManager::QuotedIdentifier(TADOProviderType aProvider, const QString &aName)
{
  // Only the closing mark needs doubling inside the name, because it alone could end the
  // identifier early. On SQL Server the name a]b becomes [a]]b]; on MySQL a`b becomes `a``b`.
  // Engines not listed take the standard double quotes.
  QString open = QStringLiteral("\"");
  QString close = QStringLiteral("\"");
  switch (aProvider) {
  case ptMSSQL:
  case ptSybase:
  case ptJET:
  case ptACE:
    open = QStringLiteral("[");
    close = QStringLiteral("]");
    break;
  case ptMySQL:
    open = close = QStringLiteral("`");
    break;
  default:
    break;
  }
  QString inner = aName;
  inner.replace(close, close + close);
  return open + inner + close;
}

// ---------------------------------------------------------------------------
// The base objects

void TQVDBManager::CreateTables()
{
  // Fills the model only; nothing reaches the database or the script until CreateModelTables. That
  // is what lets QVInstallSchemaColumnSizes call this without a connection. RemoteDB must be set
  // before the call for the remote instance table to be included.
  for (const TableDef &t : kBaseTables)
    DefineTable(L(t.Name), L(t.Columns));
  if (RemoteDB)
    DefineTable(L(kRemoteInstance.Name), L(kRemoteInstance.Columns));
}

void TQVDBManager::CreateViews()
{
  switch (contactViewForm(ProviderType())) {
  case ViewForm::Full:
    fDB->Views()->New(QStringLiteral("QV_CONTACT"), L(kContactViewFull));
    break;
  case ViewForm::FullFlat:
    fDB->Views()->New(QStringLiteral("QV_CONTACT"), fullViewHead() + L(kContactViewFlatLinkedFrom));
    break;
  case ViewForm::Short:
  case ViewForm::ShortFlat: {
    // Both short forms share this column list and differ only in their FROM text, added last. The
    // search columns are included only if the database already has them, so a job that writes only
    // a script leaves them out: it has no database to ask.
    QString select = L(kContactViewShortHead);
    // MySQL shows the grid's generated sort column where QV_NAME has it.
    if (HasSortColumns())
      select += QStringLiteral(", QV_NAME.") + QVGridIndex::GeneratedColumn() + QStringLiteral(" AS ") +
                QVGridIndex::ViewColumn();
    // And the search panels' upper-cased names, once QV_NAME has them.
    for (const TQVDBContactIndexes::TSearchColumn &c : TQVDBContactIndexes::SearchColumns(ProviderType()))
      if (fRunType != rtFile && FieldExists(QStringLiteral("QV_NAME"), QLatin1String(c.Column)))
        select += QStringLiteral(", QV_NAME.%1 AS %2").arg(QLatin1String(c.Column), QLatin1String(c.ViewColumn));
    fDB->Views()->New(QStringLiteral("QV_CONTACT"),
                      select + L(contactViewForm(ProviderType()) == ViewForm::Short ? kContactViewShortFrom
                                                                                    : kContactViewFlatFrom));
    break;
  }
  case ViewForm::None:
    break;
  }
}

// Adds the keys to the model without running them. With aForeign false only the primary keys are
// defined.
void TQVDBManager::CreateKeys(bool aForeign)
{
  for (const KeyDef &k : kPrimaryKeys)
    fDB->Constraints()->NewPrimary(L(k.Table), L(k.Name), L(k.Column));
  if (RemoteDB)
    fDB->Constraints()->NewPrimary(QStringLiteral("QV_REMOTE_INSTANCE"), QStringLiteral("PK_RI"),
                                   QStringLiteral("RI_KEY"));
  if (!aForeign)
    return;
  for (const ForeignKeyDef &fk : kForeignKeys) {
    // Pervasive gets every foreign key but the one by which QV_GROUPS refers to itself.
    if (ProviderType() == ptPervasive && qstrcmp(fk.Name, "FK_GROUP_GROUP") == 0)
      continue;
    fDB->Constraints()->NewForeign(L(fk.Table), L(fk.Name), L(fk.Column), L(fk.RefTable), L(fk.RefColumn));
  }
}

void TQVDBManager::CreateIndexes()
{
  for (const IndexDef &x : kIndexes)
    fDB->Indexes()->New(L(x.Name), L(x.Table), L(x.Columns));
  if (fDB->ProviderType() == ptOracle)
    for (const IndexDef &x : kOracleIndexes)
      fDB->Indexes()->New(L(x.Name), L(x.Table), L(x.Columns));
}

void TQVDBManager::CreateMisc()
{
  // Db2 gets a bitwise AND written as a recursive query: each round halves both numbers and adds
  // 2^S when both low bits are set. BITAND(6, 3) passes through (6,3), (3,1) and (1,0); only the
  // second round finds both bits set and adds 2, so the answer is 2. The statement runs at once
  // and does not go through the model.
  if (ProviderType() == ptDb2)
    RunStatement(QStringLiteral(
        "CREATE FUNCTION BITAND (N1 Integer, N2 Integer)  RETURNS Integer  SPECIFIC BITANDOracle  LANGUAGE SQL  "
        "CONTAINS SQL  NO EXTERNAL ACTION  DETERMINISTIC  RETURN WITH  Repeat (S, M1, M2, Ans) AS (Values (0, N1, "
        "N2, 0) Union All Select S+1, M1/2, M2/2, Ans+MOD(M1,2)*MOD(M2,2)*power(2,S)   From Repeat  Where M1 > 0  "
        "  AND M2 > 0    AND S < 32 ) SELECT ANS   FROM Repeat  WHERE S = (SELECT MAX(S)               FROM Repeat) "
        ";"));
}

bool TQVDBManager::HasSortColumns()
{
  if (!QVGridIndex::UsesGeneratedColumn(ProviderType()))
    return false;
  // A script run has no database to probe, and during CreateAll the view is defined before QV_NAME
  // exists. In both cases the column counts as present, because the statements that add it come
  // before the view is made.
  if (fRunType == rtFile || fGridColumnComing)
    return true;
  return FieldExists(QStringLiteral("QV_NAME"), QVGridIndex::GeneratedColumn());
}

// Runs the statements for the grid's sort column and indexes. On a live connection it first asks
// which pieces are there, so it can be called again on the same database. Without one, or with
// rtFile, every statement is passed on.
void TQVDBManager::CreateGridIndex()
{
  const TADOProviderType p = ProviderType();
  const bool live = fRunType != rtFile && fADOCon && fADOCon->Connected();
  // A generated sort column is added once; an older database gets it when
  // its contact view is made again. Each piece is made only when missing:
  // a run stopped between them keeps the ones made (MariaDB commits each).
  for (const QString &sql : QVGridIndex::CreateStatements(p) + QVGridIndex::LinkIndexStatements(p)) {
    if (live) {
      // In "CREATE INDEX name ON table ..." the words at 2 and 4 are the index and its table,
      // which is why more than four words are required. This relies on a blank after the table
      // name. When the probe gives no answer, value_or(false) lets the statement run.
      const QStringList words = sql.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      // Any ALTER TABLE statement in the list is taken to be the one that adds the generated
      // column, so a statement that alters something else would be skipped too once that column
      // exists.
      if (sql.startsWith(QLatin1String("ALTER TABLE"), Qt::CaseInsensitive) &&
          FieldExists(QStringLiteral("QV_NAME"), QVGridIndex::GeneratedColumn()))
        continue;
      if (sql.startsWith(QLatin1String("CREATE INDEX"), Qt::CaseInsensitive) && words.size() > 4 &&
          TQVSchemaInfo(fADOCon).IndexExists(words.at(4), words.at(2)).value_or(false))
        continue;
    }
    RunStatement(sql);
  }
}

// ---------------------------------------------------------------------------
// Creation

QString TQVDBManager::CreateAll(bool aForeignKeys, const QString &aDBName, const QString &aMDP, bool aCreateEmpty,
                                bool aRemote)
{
  fCreateEmpty = aCreateEmpty;
  // SQLite builds the whole file in one transaction: a failure leaves it
  // without any of the schema instead of half of it.
  if (ProviderType() == ptSQLite && fRunType == rtDB && fADOCon && fADOCon->Connected() && !fOneGo)
    fOneGo = fADOCon->BeginTrans();

  // Six is the number of SetTask calls below, each of which moves the bar by one step. A task
  // added here needs the maximum raised.
  SetProgressMax(6);
  SetTask(tr("Creating Tables"));
  CreateTables();
  SetTask(tr("Creating Views"));
  // The view is defined before its tables run; the grid's column will be
  // there by the time it is made.
  fGridColumnComing = true;
  CreateViews();
  fGridColumnComing = false;
  SetTask(tr("Creating Primary and Foreign Keys"));
  // Keys and indexes go into the model before any table is run. SQLite holds its keys inside its
  // tables, so they have to be known when CreateModelTables writes those tables.
  CreateKeys(aForeignKeys);
  SetTask(tr("Creating Indices"));
  CreateIndexes();
  SetTask(tr("Processing Information"));
  // MySQL's contact view shows a generated column of QV_NAME, so the grid's
  // index comes between the tables and the views.
  CreateModelTables();
  CreateGridIndex();
  CreateModelViews();
  // Constraints run before indexes, the same order ProcessModel uses. The model is run piece by
  // piece here only because CreateGridIndex has to come between the tables and the views.
  CreateModelConstraints();
  CreateModelIndexes();
  SetTask(tr("Creating Additional Information"));
  CreateMisc();

  if (CreateSecurityObjects(aDBName, aMDP))
    RunCreationSteps(aCreateEmpty, aRemote);

  if (!fHoldOneGo)
    FinishOneGo();
  if (!fErrorFlag)
    return {};
  // The flag covers the whole life of the job, so a failure before this call is reported here as
  // well.
  return CreationErrorText() + QStringLiteral("\n\n") + fFirstError;
}

// Ends the transaction that CreateAll opened, and does nothing if there is none. A single failed
// statement anywhere in the creation rolls everything back. A failed commit only sets the error
// flag, so callers must read the flag after this call and not before it.
void TQVDBManager::FinishOneGo()
{
  if (!fOneGo)
    return;
  // Cleared first, so that a second call cannot end a transaction this job no longer holds.
  fOneGo = false;
  if (fErrorFlag)
    fADOCon->RollbackTrans();
  else if (!fADOCon->CommitTrans())
    Fail(QStringLiteral("COMMIT"), tr("The new database could not be committed."));
}

// True means that the creation steps may run. It returns false both when there is no hook, which
// is only logged and leaves the creation a success, and when the hook fails, which sets the error
// flag.
bool TQVDBManager::CreateSecurityObjects(const QString &aDBName, const QString &aMDP)
{
  if (!fSecurityObjects) {
    // Without the steps the database keeps its base schema; the log says so.
    WriteLogEntry(QString(), BaseSchemaOnlyText());
    return false;
  }
  if (!fSecurityObjects(*this)) {
    Fail(QStringLiteral("QV_SECURITY"), tr("The security tables could not be created."));
    return false;
  }
  // A database without its name row cannot be opened by name or
  // registered: that is a failed creation.
  if (!aDBName.isEmpty() && !SaveDBInfo(aDBName, aMDP))
    Fail(QStringLiteral("QV_UTIL"), tr("The database name could not be saved."));
  // A name that could not be saved has set the error flag but still returns true: the steps go on,
  // and the creation is reported as failed at the end.
  return true;
}

bool TQVDBManager::RunCreationSteps(bool aCreateEmpty, bool aRemote)
{
  Q_UNUSED(aCreateEmpty); // the steps read it with CreateEmpty()
  // Set before the loop because the steps read it from the manager through CreatingRemote().
  fCreatingRemote = aRemote;
  bool ok = true;
  for (const TQVDBCreationStep &step : fCreationSteps) {
    // A step reports through its text: empty is success. An entry without a function counts as
    // success too.
    const QString result = step.Run ? step.Run(*this) : QString();
    if (result.isEmpty())
      continue;
    // The step's own log has the details; this one names the step. Later
    // steps build on this one, so none of them runs.
    Fail(step.Name, result);
    ok = false;
    break;
  }
  return ok;
}

void TQVDBManager::PrepareStep(TQVDB &aStep, bool aWithCreateEmpty) const
{
  // Gives the step this job's destination, so that its statements land in the same database or in
  // the same script file as the base schema.
  aStep.SetRunType(fRunType);
  aStep.SetSQLOutputFile(fSQLOutputFile);
  // Handed on only when it was set explicitly. Otherwise the step asks its connection for the
  // provider, as this job does.
  if (fProviderType != ptUnknownProvider)
    aStep.SetProviderType(fProviderType);
  if (aWithCreateEmpty)
    aStep.SetCreateEmpty(fCreateEmpty);
  aStep.SetProgressBar(fProgressBar);
}

// Joins the two ways a step can fail into one text. A returned text comes first, with the step's
// first error on a new line below it. If only the flag is set, the first error is used, or the
// general text when there is none. Only a step with neither gives the empty text that means
// success.
QString TQVDBManager::StepOutcome(const TQVDB &aStep, const QString &aResult)
{
  if (!aResult.isEmpty())
    return aStep.FirstError().isEmpty() ? aResult : aResult + QStringLiteral("\n") + aStep.FirstError();
  if (aStep.ErrorFlag())
    return aStep.FirstError().isEmpty() ? CreationErrorText() : aStep.FirstError();
  return {};
}

QString TQVDBManager::CreateNewDB(bool aForeignKeys, const QString &aDBName, const QString &aMDP, bool aCreateEmpty)
{
  // The seed rows belong to the one go of a SQLite file as well.
  fHoldOneGo = true;
  // While fHoldOneGo is set, CreateAll leaves its transaction open. The empty result therefore
  // means only that no statement has failed so far, not that the database is committed.
  const QString result = CreateAll(aForeignKeys, aDBName, aMDP, aCreateEmpty, false);
  fHoldOneGo = false;
  // Seed rows need a schema without errors and the security hook. A database created without a
  // name, or asked to be empty, gets none.
  if (result.isEmpty() && !aDBName.isEmpty() && !aCreateEmpty && fSecurityObjects) {
    SetProgressMax(2);
    SetTask(tr("Creating Default Property Tabs"));
    // The results of both seeding calls are dropped on purpose: a failure inside them goes through
    // Fail, and the flag is read below. The sample company is therefore tried even when the tabs
    // failed.
    CreateDefaultTabs();
    SetTask(tr("Creating Default Contacts"));
    CreateSampleCompany();
  }
  // Reached after a failed creation as well, since the open transaction has to be ended either
  // way.
  FinishOneGo();
  if (!fErrorFlag)
    return {};
  return CreationErrorText() + QStringLiteral("\n\n") + fFirstError;
}

// Creates a new SQLite file and switches it to write-ahead logging; the engine type is ignored.
// The result is empty on success. The file holds no tables yet: CreateAll or CreateNewDB fills it
// through the manager's connection, which aConnect points at the file.
QString TQVDBManager::CreateAccessDB(const QString &aFilePath, const QString &aEngineType, bool aConnect)
{
  Q_UNUSED(aEngineType);
  if (aFilePath.isEmpty())
    return tr("No file was given for the new database.");
  // An existing file is refused before anything is opened, because SQLite would open it as it is
  // and the schema would be built into someone's data.
  if (QFileInfo::exists(aFilePath))
    return tr("The file %1 already exists.").arg(aFilePath);
  TQVADOConnection maker;
  maker.SetProviderType(ptSQLite);
  maker.SetServer(aFilePath);
  maker.SetConnected(true);
  if (!maker.Connected())
    return tr("The database file %1 could not be created: %2").arg(aFilePath, maker.ConnectErrors);
  // Write-ahead logging lets readers go on while another program writes;
  // the file keeps the mode.
  // The pragma answers with the mode now set; only a statement that begins
  // with SELECT comes back as a data set from ExecuteSQL, so it runs as a
  // query of its own.
  auto wal = maker.MakeQuery();
  wal->SetSQL(QStringLiteral("PRAGMA journal_mode=WAL"));
  const bool walOk = wal->Open() && wal->First() &&
                     wal->Field(0).AsString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
  // The error text is copied before the query goes, and the query goes before its connection is
  // closed.
  const QString walError = wal->LastError();
  wal.reset();
  maker.Close();
  if (!walOk) {
    // Without the removal a second try with the same name would stop at the check for an existing
    // file.
    QFile::remove(aFilePath);
    return tr("The database file %1 could not be switched to write-ahead logging: %2").arg(aFilePath, walError);
  }
  if (aConnect && fADOCon) {
    fADOCon->Close();
    fADOCon->SetProviderType(ptSQLite);
    fADOCon->SetServer(aFilePath);
    fADOCon->SetConnected(true);
    if (!fADOCon->Connected())
      return tr("The database file %1 could not be opened: %2").arg(aFilePath, fADOCon->ConnectErrors);
    // The model writes its statements for one provider, so it has to follow the connection when
    // that changes to SQLite.
    fDB->SetProviderType(ptSQLite);
  }
  return {};
}

// ---------------------------------------------------------------------------
// QV_UTIL

int TQVDBManager::GetUtilKey()
{
  // Gives the key of the one QV_UTIL row. The answer is -1 when there is no connection, when the
  // query fails, and when the table holds no row or more than one. SaveDBInfo takes -1 as the sign
  // to insert a row, SaveMDP as the sign to do nothing.
  if (!fADOCon || !fADOCon->Connected())
    return -1;
  auto action = fADOCon->ExecuteSQL(QStringLiteral("select * from QV_UTIL"));
  TQVQuery *ds = action->DataSet();
  if (!action->ExecSuccess || !ds || ds->RecordCount() != 1 || !ds->First())
    return -1;
  return ds->FieldByName(QStringLiteral("UT_KEY")).AsInteger();
}

bool TQVDBManager::SaveDBInfo(const QString &aNameText, const QString &aMDP)
{
  // With no name there is nothing to save, and that counts as success.
  if (aNameText.isEmpty())
    return true;
  QString name = aNameText;
  QString stamp;
  const QRegularExpressionMatch m = nameTextStamp().match(aNameText);
  if (m.hasMatch()) {
    name = m.captured(1);
    stamp = m.captured(2);
  }
  // A stamp typed with the name is kept; otherwise the present time is used.
  if (stamp.isEmpty())
    stamp = creationTimeStamp();
  const int key = GetUtilKey();
  // The values are bound, so the logged text never holds the master
  // password, not even in its stored form.
  const QString sql =
      key == -1 ? QStringLiteral("insert into QV_UTIL (UT_NAME,UT_TIMESTAMP,UT_MDP,UT_KEY) values (?,?,?,?)")
                : QStringLiteral("update QV_UTIL set UT_NAME = ?,UT_TIMESTAMP = ?,UT_MDP = ? where UT_KEY = ?");
  // Both statements name the name, stamp, password and key in the same order, so one list of
  // values fits either. In the insert the key is a column value, 0 for the first row; in the
  // update it is the WHERE value. Changing the order in one statement means changing the other and
  // the list.
  QString error;
  if (fADOCon && fADOCon->Connected() && fADOCon->ExecuteBoundSQL(sql, {name, stamp, aMDP, key == -1 ? 0 : key}, error))
    return true;
  WriteLogEntry(sql, QStringLiteral("unable to save database name information") +
                         (error.isEmpty() ? QString() : QStringLiteral(": ") + error));
  // Logged but not flagged here: whether this fails the job is up to the caller, and
  // CreateSecurityObjects makes it a failure.
  return false;
}

void TQVDBManager::SaveMDP(const QString &aMDP)
{
  const int key = GetUtilKey();
  // The password has its place in the single name row, so nothing is stored until SaveDBInfo has
  // made that row.
  if (key < 0)
    return;
  // Bound, so the logged text never shows the password, not even in its
  // stored form.
  const QString sql = QStringLiteral("update QV_UTIL set UT_MDP = ? where UT_KEY = ?");
  QString error;
  if (!fADOCon->ExecuteBoundSQL(sql, {aMDP, key}, error))
    WriteLogEntry(sql, QStringLiteral("unable to save MDP"));
}

// ---------------------------------------------------------------------------
// Seed rows of a new database

bool TQVDBManager::CreateDefaultTabs()
{
  // Slot 0 is the person tab and slot 1 the company tab, matching the order of types below and of
  // the arguments of CreateDefaultPropDefs.
  int keys[2] = {-1, -1};
  const TQVContactType types[2] = {ctPerson, ctCompany};
  for (int i = 0; i < 2; ++i) {
    TQVTabList tabs;
    TQVTab *tab = tabs.New();
    tab->SetName(tr("General"));
    tab->SetTabType(types[i]);
    if (!fDataFiller->SaveItem(tab)) {
      Fail(QStringLiteral("QV_PTAB"), tab->ExecError());
      // Stops at the first failure, since every property definition needs the key of a saved tab
      // to be linked to.
      return false;
    }
    // The key can be read only after SaveItem has stored the tab.
    keys[i] = tab->DBKey();
  }
  return CreateDefaultPropDefs(keys[0], keys[1]);
}

bool TQVDBManager::SaveTabPIDLink(int aTabKey, int aPropDefKey)
{
  TQVPTabPIDList links;
  TQVPTabPIDLink *link = links.New();
  link->SetTabKey(aTabKey);
  link->SetPropDefKey(aPropDefKey);
  if (fDataFiller->SaveItem(link))
    return true;
  Fail(QStringLiteral("QV_PTAB_PID"), link->ExecError());
  return false;
}

// Writes two rows: the definition in QV_PID, then its link to the tab in QV_PTAB_PID, which needs
// the key the first save gave. It returns that key, or -1 if either save fails, so after -1 the
// definition may still be there without a link.
int TQVDBManager::SavePropDef(int aTabKey, const QString &aName, int aView, int aPropType,
                              const QString &aListItems)
{
  TQVPropDefsList defs;
  TQVPropDef *def = defs.New();
  def->SetPropType(static_cast<TQVPropType>(aPropType));
  def->SetName(aName);
  def->SetView(aView);
  if (!aListItems.isEmpty())
    def->SetList(aListItems);
  if (!fDataFiller->SaveItem(def)) {
    Fail(QStringLiteral("QV_PID"), def->ExecError());
    return -1;
  }
  const int key = def->DBKey();
  return SaveTabPIDLink(aTabKey, key) ? key : -1;
}

bool TQVDBManager::CreateDefaultPropDefs(int aPersonTabKey, int aCompanyTabKey)
{
  bool ok = true;
  for (const PropDefSeed &seed : kPropDefs) {
    const int home = seed.OnPerson ? aPersonTabKey : aCompanyTabKey;
    const int other = seed.OnPerson ? aCompanyTabKey : aPersonTabKey;
    // Each item ends in a line break, the last one too: "Active|Inactive" becomes "Active", CR LF,
    // "Inactive", CR LF. Without a list the text stays empty and SavePropDef sets none.
    QString items;
    if (seed.ListItems)
      for (const QString &item : tr(seed.ListItems).split(QLatin1Char('|')))
        items += item + QStringLiteral("\r\n");
    const int key = SavePropDef(home, tr(seed.Name), seed.View, seed.Type, items);
    if (key < 0) {
      ok = false;
      // One failed definition does not stop the others; the result and the error flag still report
      // it.
      continue;
    }
    // The definition is stored once and linked twice, so "Status" is one property shown on both
    // tabs and not two that happen to share a name.
    if (seed.AlsoOther && !SaveTabPIDLink(other, key))
      ok = false;
  }
  return ok;
}

bool TQVDBManager::CreateSampleCompany()
{
  TQVCompanyData company;
  company.SetDisplayName(tr("Vezmund Sample Company"));
  company.SetActive(true);
  // Stamped like every contact a user makes: the windows show and compare
  // creator and revision.
  company.SetCreator(fDataFiller->UserName());
  company.SetRevision(1);
  struct PhoneSeed
  {
    QString Description, AreaCode, Number;
  };
  const PhoneSeed phones[] = {
      {tr("Main Office"), QStringLiteral("555"), QStringLiteral("010-2000")},
      {tr("Support"), QStringLiteral("555"), QStringLiteral("010-2001")},
      {tr("Sales"), QStringLiteral("555"), QStringLiteral("010-2002")},
      {tr("Fax"), QStringLiteral("555"), QStringLiteral("010-2099")},
  };
  // Keeps the new phones by position for the two primary settings below: 0 is the main office and
  // 3 the fax. Reordering the seeds means changing those two indexes.
  TQVPhone *made[4] = {};
  for (int i = 0; i < 4; ++i) {
    made[i] = company.Phones()->New();
    made[i]->SetDescription(phones[i].Description);
    made[i]->SetAreaCode(phones[i].AreaCode);
    made[i]->SetPhoneNum(phones[i].Number);
  }
  company.Phones()->SetPrimPhone(made[0]);
  company.Phones()->SetPrimFax(made[3]);
  TQVAddress *office = company.Addresses()->New();
  office->SetDescription(tr("Main Office"));
  office->SetAddr(QStringLiteral("100 Harbour Road"));
  office->SetCity(QStringLiteral("Springfield"));
  office->SetState(QStringLiteral("OR"));
  office->SetZip(QStringLiteral("97477"));
  office->SetCountry(QStringLiteral("USA"));
  office->SetEmail(QStringLiteral("info@example.com"));
  office->SetUrl(QStringLiteral("www.example.com"));
  company.Addresses()->SetPrimAddress(office);
  // Saved in one call once phones, address and primary choices are all in place.
  if (fDataFiller->SaveItem(&company))
    return true;
  Fail(QStringLiteral("QV_NAME"), company.ExecError());
  return false;
}

// ---------------------------------------------------------------------------
// Server checks

bool TQVDBManager::CheckServerDB(const QString &aCatalogDatabase, const QString &aCountSQL,
                                 const QString &aDatabaseName, bool aCreate)
{
  // Asks the server's catalog whether a database exists and can create it. True means that it is
  // there now, found or just made. False covers a failed login, a cancelled prompt, a failed query
  // and a missing database that was not to be created.
  if (!fADOCon)
    return false;
  fADOCon->Close();
  const QString remembered = fADOCon->DatabaseName();
  fADOCon->SetDatabaseName(aCatalogDatabase);
  // However the check ends, the connection points at its own database again.
  struct Restore
  {
    TQVADOConnection *Con;
    QString Name;
    // Runs on every return below. It leaves the connection closed, so the caller has to open it
    // again, and it restores the database name only: a user and password entered at the prompt
    // stay on the connection.
    ~Restore()
    {
      Con->Close();
      Con->SetDatabaseName(Name);
    }
  } restore{fADOCon, remembered};

  fADOCon->ConnectErrors.clear();
  fADOCon->Open();
  // One open has been tried already, so the user can be prompted up to five times, each followed
  // by another try. The loop ends at once when a connection is made.
  for (int attempt = 0; attempt < 5 && !fADOCon->Connected(); ++attempt) {
    const QString errors = fADOCon->ConnectErrors;
    // The connection's error text is the only sign that the user gave up, so it is searched for
    // the word, and no further prompt appears.
    if (errors.contains(QLatin1String("cancelled"), Qt::CaseInsensitive))
      return false;
    QVMessageDlg(tr("Connection Failed.  Possible incorrect login") + QLatin1Char('\n') +
                     tr("Please enter correct info.") + QLatin1Char('\n') + errors,
                 TQVMsgDlgType::mtError, {mrOk});
    QString user = fADOCon->UserName();
    QString password;
    if (!QVPrompter() || !QVPrompter()->LoginPrompt(user, password))
      return false;
    fADOCon->SetUserName(user);
    fADOCon->SetPassword(password);
    fADOCon->ConnectErrors.clear();
    fADOCon->Open();
  }
  // Five failed logins end the check, not the program.
  if (!fADOCon->Connected())
    return false;

  // The count text must end just where the value belongs, because the placeholder is appended to
  // it, and must name its count ID, which is read below. The database name itself is bound.
  auto action = fADOCon->ExecuteBoundSQL(aCountSQL + QLatin1Char('?'), {aDatabaseName});
  if (!action->ExecSuccess || !action->DataSet() || !action->DataSet()->First()) {
    WriteLogEntry(action->SQLString, action->ExecErrors);
    return false;
  }
  if (action->DataSet()->FieldByName(QStringLiteral("ID")).AsInteger() != 0)
    return true;
  if (!aCreate)
    return false;
  // A database name cannot be bound in CREATE DATABASE, so it is quoted as an identifier for the
  // engine.
  const QString create = QStringLiteral("CREATE DATABASE ") + QuotedIdentifier(ProviderType(), aDatabaseName);
  QString error;
  if (fADOCon->ExecuteSQL(create, error))
    return true;
  WriteLogEntry(create, error);
  return false;
}

bool TQVDBManager::CheckSQLDB(const QString &aDatabaseName, bool aCreate)
{
  return CheckServerDB(QStringLiteral("master"),
                       QStringLiteral("select count(*) as ID from sysdatabases where name = "), aDatabaseName,
                       aCreate);
}

bool TQVDBManager::CheckMySQLDB(const QString &aDatabaseName, bool aCreate)
{
  // SCHEMATA needs no qualifier because information_schema is the current database for the length
  // of the check.
  return CheckServerDB(QStringLiteral("information_schema"),
                       QStringLiteral("select count(*) as ID from SCHEMATA where SCHEMA_NAME = "), aDatabaseName,
                       aCreate);
}

// ---------------------------------------------------------------------------
// Triggers of a remote copy

QString TQVDBManager::GenerateInsertUpdateTrigger(const QString &aTriggerName, const QString &aTable,
                                                  const QString &aFKColumn, const QString &aTargetTable,
                                                  const QString &aTargetColumn, const QString &aLinkColumn)
{
  // Builds a Transact-SQL trigger that stamps the parent row whenever a child row is inserted or
  // updated. For TR_PHONE_IU it reads PH_NA_KEY from INSERTED and sets NA_TIMESTAMP in the QV_NAME
  // row with that key. A null key changes nothing.
  return QStringLiteral("CREATE TRIGGER ") + aTriggerName + QStringLiteral(" ") + QStringLiteral("ON ") + aTable +
         QStringLiteral(" ") + QStringLiteral("FOR INSERT, UPDATE ") + QStringLiteral("AS ") +
         QStringLiteral("DECLARE @DBID INT ") + QStringLiteral("SELECT @DBID = ") + aFKColumn +
         QStringLiteral(" FROM INSERTED ") + QStringLiteral("IF NOT (@DBID IS NULL) ") + QStringLiteral("BEGIN ") +
         QStringLiteral("UPDATE ") + aTargetTable + QStringLiteral(" SET ") + aTargetColumn +
         QStringLiteral(" = getdate() WHERE ") + aLinkColumn + QStringLiteral(" = @DBID ") + QStringLiteral("END ");
}

QString TQVDBManager::GenerateInsertUpdateTrigger(const QString &aTriggerName, const QString &aTable,
                                                  const QString &aFKColumn)
{
  return GenerateInsertUpdateTrigger(aTriggerName, aTable, aFKColumn, QStringLiteral("QV_NAME"),
                                     QStringLiteral("NA_TIMESTAMP"), QStringLiteral("NA_KEY"));
}

QString TQVDBManager::GenerateOppInsertUpdateTrigger(const QString &aTriggerName, const QString &aTable,
                                                     const QString &aFKColumn)
{
  return GenerateInsertUpdateTrigger(aTriggerName, aTable, aFKColumn, QStringLiteral("QV_OPPORTUNITIES"),
                                     QStringLiteral("OO_MODIFIED_DATE"), QStringLiteral("OO_KEY"));
}

QStringList TQVDBManager::GenerateSQLiteInsertUpdateTriggers(const QString &aTriggerName, const QString &aTable,
                                                             const QString &aFKColumn, bool aOpportunity)
{
  // SQLite gives a trigger one event: the insert keeps the name, the
  // update takes a suffix.
  const QString target = aOpportunity ? QStringLiteral("QV_OPPORTUNITIES") : QStringLiteral("QV_NAME");
  const QString column = aOpportunity ? QStringLiteral("OO_MODIFIED_DATE") : QStringLiteral("NA_TIMESTAMP");
  const QString link = aOpportunity ? QStringLiteral("OO_KEY") : QStringLiteral("NA_KEY");
  QStringList out;
  // TR_PHONE_IU on QV_PHONE gives two statements, one after INSERT under that name and one after
  // UPDATE under the name with the suffix. DropRemoteTriggers builds the second name in the same
  // way, so both must use the same suffix function.
  for (const auto &[name, event] : {std::pair{aTriggerName, QStringLiteral("INSERT")},
                                    std::pair{aTriggerName + SQLiteUpdateTriggerSuffix(), QStringLiteral("UPDATE")}})
    out << QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" AFTER ") + event + QStringLiteral(" ON ") +
               aTable + QStringLiteral(" FOR EACH ROW WHEN NEW.") + aFKColumn +
               QStringLiteral(" IS NOT NULL BEGIN UPDATE ") + target + QStringLiteral(" SET ") + column +
               QStringLiteral(" = ") + SQLCurrentTimestamp(ptSQLite) + QStringLiteral(" WHERE ") + link +
               QStringLiteral(" = NEW.") + aFKColumn + QStringLiteral("; END");
  return out;
}

void TQVDBManager::CreateRemoteTriggers()
{
  if (!RemoteDB)
    return;
  const bool sqlite = ProviderType() == ptSQLite;
  for (const TriggerDef &t : kRemoteTriggers) {
    if (sqlite) {
      // Two statements come back for each trigger on SQLite, where the other engines need one.
      for (const QString &statement :
           GenerateSQLiteInsertUpdateTriggers(L(t.Name), L(t.Table), L(t.Column), t.Opportunity))
        RunStatement(statement);
      continue;
    }
    RunStatement(t.Opportunity ? GenerateOppInsertUpdateTrigger(L(t.Name), L(t.Table), L(t.Column))
                               : GenerateInsertUpdateTrigger(L(t.Name), L(t.Table), L(t.Column)));
  }
}

void TQVDBManager::DropRemoteTriggers()
{
  if (!RemoteDB)
    return;
  if (ProviderType() == ptSQLite) {
    // Every name is dropped twice, plain and with the update suffix. IF EXISTS passes over names
    // that were never made, such as those ending in _D.
    for (const char *name : kDroppedTriggers)
      for (const QString &n : {L(name), L(name) + SQLiteUpdateTriggerSuffix()})
        RunStatement(QStringLiteral("DROP TRIGGER IF EXISTS ") + n);
    return;
  }
  for (const char *name : kDroppedTriggers)
    RunStatement(QStringLiteral("DROP TRIGGER ") + L(name));
}

// ---------------------------------------------------------------------------
// Keys

namespace {
// Builds the statement that drops one key. On MySQL a primary key is dropped by its table alone
// and aName is unused; a foreign key gives, for example, "ALTER TABLE QV_PHONE drop foreign key
// FK_PHONE_NAME". Other engines drop both kinds as named constraints.
QString dropKeyStatement(TADOProviderType aProvider, const QString &aTable, const QString &aName, bool aPrimary)
{
  // MySQL names no primary key and drops a foreign key by its own words.
  if (aProvider == ptMySQL)
    return QStringLiteral("ALTER TABLE ") + aTable +
           (aPrimary ? QStringLiteral(" drop primary key") : QStringLiteral(" drop foreign key ") + aName);
  return QStringLiteral("ALTER TABLE ") + aTable + QStringLiteral(" drop constraint ") + aName;
}

// SQLite keeps its keys inside the tables and cannot drop them: around a
// bulk copy it stops checking the foreign keys instead.
bool keysAreInline(TADOProviderType aProvider)
{
  return aProvider == ptSQLite;
}
} // namespace

void TQVDBManager::RemoveKeys(bool aForeign)
{
  Q_UNUSED(aForeign); // the foreign keys go in any case
  const TADOProviderType p = ProviderType();
  if (keysAreInline(p)) {
    RunStatement(QStringLiteral("PRAGMA foreign_keys = OFF"));
    return;
  }
  // Foreign keys go first: a server refuses to drop a primary key while a foreign key still refers
  // to it.
  for (const ForeignKeyDef &fk : kForeignKeys)
    RunStatement(dropKeyStatement(p, L(fk.Table), L(fk.Name), false));
  if (RemoteDB)
    RunStatement(dropKeyStatement(p, QStringLiteral("QV_REMOTE_INSTANCE"), QStringLiteral("PK_RI"), true));
  for (const char *name : kPrimaryKeyDropOrder)
    for (const KeyDef &k : kPrimaryKeys)
      if (qstrcmp(k.Name, name) == 0)
        RunStatement(dropKeyStatement(p, L(k.Table), L(k.Name), true));
}

void TQVDBManager::AddConstraints()
{
  if (keysAreInline(ProviderType())) {
    RunStatement(QStringLiteral("PRAGMA foreign_keys = ON"));
    return;
  }
  // The base keys come first: the steps' foreign keys refer to them, and
  // a foreign key needs the key it refers to.
  ClearModel();
  // The model was emptied above so that ProcessModel has nothing but keys to run; tables and views
  // left in it from a creation would be made a second time.
  CreateKeys(true);
  ProcessModel();
  for (const TQVDBKeyStep &step : QVDBStepKeysToAdd())
    if (step.Run)
      step.Run(*this);
}

void TQVDBManager::RemoveConstraints()
{
  if (!keysAreInline(ProviderType()))
    for (const TQVDBKeyStep &step : QVDBStepKeysToDrop())
      if (step.Run)
        step.Run(*this);
  // The steps' keys were dropped before this, since some of them refer to base tables whose
  // primary keys go here. On SQLite the steps are skipped and this call only switches the
  // foreign-key checks off.
  RemoveKeys(true);
}

// ---------------------------------------------------------------------------
// Contact view and old columns

void TQVDBManager::UpdateContactView()
{
  // QV_PERSON and QV_ORGANIZATION are views of old databases; only views
  // that are there are dropped, so a current database leaves no log entry.
  // The probe reads no rows: counting a large contact view on every open
  // would cost seconds.
  for (const char *view : {"QV_CONTACT", "QV_PERSON", "QV_ORGANIZATION"})
    if (fRunType == rtFile || FieldExists(L(view), QStringLiteral("*")))
      RunStatement(QStringLiteral("DROP VIEW ") + L(view));
  // Leaves the contact view as the only view in the model, so CreateModelViews below makes nothing
  // else.
  fDB->Views()->Clear();
  // Comes before CreateViews, which asks the database whether the sort column is there and would
  // leave it out of the view if it were added later.
  if (QVGridIndex::UsesGeneratedColumn(ProviderType()))
    CreateGridIndex();
  CreateViews();
  CreateModelViews();
}

// The result is always empty. A statement that fails shows only in the log and the error flag, so
// a caller has to look there.
QString TQVDBManager::AlterOldDB()
{
  RunStatement(QStringLiteral("ALTER TABLE QV_ADDRESS DROP COLUMN AD_TYPE"));
  RunStatement(QStringLiteral("ALTER TABLE QV_PHONE DROP COLUMN PH_TYPE"));
  return {};
}

void QVInstallSchemaColumnSizes(TADOProviderType aProvider)
{
  // The model alone: nothing runs and no connection is needed.
  TQVDBManager model(nullptr, nullptr, nullptr, QStringLiteral("DBCreate.vzl"), QString());
  // Must be set explicitly: there is no connection to take the provider from.
  model.SetProviderType(aProvider);
  model.CreateTables();
  QVSetColumnSizes(*model.DB());
}
