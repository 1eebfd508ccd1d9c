/*
 * Adds the report and options tables with their views, keys and starting rows. kViews holds the
 * view texts in two dialects, the kDict lists the report dictionary. UpdateDB describes everything
 * in the step's model, has RunModel make it, sets up the numbering of folders and items in
 * CreateIdentities, and then fills types, default reports and dictionary. Finished describes the
 * same model without running it and compares it with the database, so the two methods must
 * describe alike. The default reports come from a separate SQLite file, which DefaultReportsFile
 * looks up.
 */
#include "QVDBAddRO.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"
#include "QVDBManager.h"
#include "QVOption.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

namespace {

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// Holds the path set by SetDefaultReportsFile for the whole process. As a static inside the
// function it is made on first use, so it does not depend on the order in which other files'
// globals are set up.
QString &reportsFileOverride()
{
  static QString path;
  return path;
}

// One view with its two texts: Jet for ptJET, Other for the remaining engines. Both must return
// the same columns, since the dictionary below describes a view once for all engines.
struct ViewDef
{
  const char *Name;
  const char *Jet;
  const char *Other;
};

// The views start from QV_NAME with an outer join, so a contact without an event, address or phone
// still gives a row of nulls. For that reason the PR_TYPE test stands in the join and not in a
// WHERE, which would drop such contacts. PR_TYPE 100 and 101 are the primary address and email,
// 200 and 201 the phone and fax; PR_AD_PH_KEY accordingly holds a key of QV_ADDRESS or of
// QV_PHONE.
constexpr ViewDef kViews[] = {
    {"QV_EVENT_VIEW",
     "SELECT NA_KEY, TY_DESC, EV_BEGIN_DATE, EV_END_DATE, EV_PRIORITY, EV_PHONE, EV_SUBJECT, EV_CREATOR, "
     "EV_LOCATION, EV_MEMO, EV_TASKCOMPLETED FROM QV_NAME LEFT OUTER JOIN (QV_NAME_EVENT LEFT OUTER JOIN (QV_EVENT "
     "LEFT OUTER JOIN QV_TYPES ON ((QV_EVENT.EV_TYPE = QV_TYPES.TY_CODE) AND (QV_TYPES.TY_TABLE_NAME = "
     "'QV_EVENT'))) ON (QV_NAME_EVENT.NE_EV_KEY = QV_EVENT.EV_KEY)) ON (QV_NAME_EVENT.NE_NA_KEY = QV_NAME.NA_KEY)",
     "SELECT NA_KEY, TY_DESC, EV_BEGIN_DATE, EV_END_DATE, EV_PRIORITY, EV_PHONE, EV_SUBJECT, EV_CREATOR, "
     "EV_LOCATION, EV_MEMO, EV_TASKCOMPLETED FROM QV_NAME LEFT JOIN (QV_NAME_EVENT INNER JOIN (QV_EVENT INNER JOIN "
     "QV_TYPES ON ((EV_TYPE = TY_CODE) AND (TY_TABLE_NAME = 'QV_EVENT'))) ON (NE_EV_KEY = EV_KEY)) ON (NE_NA_KEY = "
     "NA_KEY)"},
    {"QV_HISTORY_VIEW",
     "SELECT NA_KEY, TY_DESC, HI_DATE, HI_SUBJECT, HI_CREATOR, NO_NOTE FROM QV_NAME LEFT OUTER JOIN (QV_NOTE RIGHT "
     "OUTER JOIN (QV_HISTORY LEFT OUTER JOIN QV_TYPES ON ((QV_HISTORY.HI_TYPE = QV_TYPES.TY_CODE) and "
     "(QV_TYPES.TY_TABLE_NAME = 'QV_HISTORY'))) ON (QV_NOTE.NO_KEY = QV_HISTORY.HI_NO_KEY)) ON (QV_NAME.NA_KEY = "
     "QV_HISTORY.HI_NA_KEY)",
     "SELECT NA_KEY, TY_DESC, HI_DATE, HI_SUBJECT, HI_CREATOR, NO_NOTE FROM QV_NAME LEFT JOIN (QV_TYPES INNER JOIN "
     "(QV_HISTORY INNER JOIN QV_NOTE ON (HI_NO_KEY = NO_KEY)) ON ((HI_TYPE = TY_CODE) AND (TY_TABLE_NAME = "
     "'QV_HISTORY'))) ON (HI_NA_KEY = NA_KEY)"},
    {"QV_PRIMARY_ADDRESS",
     "SELECT NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_COUNTRY, AD_URL FROM QV_NAME LEFT "
     "OUTER JOIN (QV_PRIMARY LEFT OUTER JOIN QV_ADDRESS ON (QV_PRIMARY.PR_AD_PH_KEY = QV_ADDRESS.AD_KEY)) ON "
     "((QV_PRIMARY.PR_NA_KEY = QV_NAME.NA_KEY) AND (PR_TYPE = 100))",
     "SELECT NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, AD_COUNTRY, AD_URL FROM QV_NAME LEFT JOIN "
     "(QV_PRIMARY INNER JOIN QV_ADDRESS ON (PR_AD_PH_KEY = AD_KEY)) ON ((PR_NA_KEY = NA_KEY) AND (PR_TYPE = 100 ))"},
    {"QV_PRIMARY_EMAIL",
     "SELECT NA_KEY, AD_EMAIL FROM QV_NAME LEFT OUTER JOIN (QV_PRIMARY LEFT OUTER JOIN QV_ADDRESS ON "
     "(QV_PRIMARY.PR_AD_PH_KEY = QV_ADDRESS.AD_KEY)) ON ((QV_NAME.NA_KEY = QV_PRIMARY.PR_NA_KEY) AND "
     "(QV_PRIMARY.PR_TYPE = 101))",
     "SELECT NA_KEY, AD_EMAIL FROM QV_NAME LEFT JOIN (QV_PRIMARY INNER JOIN QV_ADDRESS ON (PR_AD_PH_KEY = AD_KEY)) "
     "ON ((NA_KEY = PR_NA_KEY) AND (PR_TYPE = 101))"},
    {"QV_PRIMARY_FAX",
     "SELECT NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_EXTENSION, PH_COUNTRYCODE, PH_AREACODE FROM QV_NAME LEFT OUTER "
     "JOIN (QV_PHONE RIGHT OUTER JOIN QV_PRIMARY ON (QV_PRIMARY.PR_AD_PH_KEY = QV_PHONE.PH_KEY)) ON "
     "((QV_NAME.NA_KEY = QV_PRIMARY.PR_NA_KEY) AND (QV_PRIMARY.PR_TYPE = 201))",
     "SELECT NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_EXTENSION, PH_COUNTRYCODE, PH_AREACODE FROM QV_NAME LEFT JOIN "
     "(QV_PHONE INNER JOIN QV_PRIMARY ON (PR_AD_PH_KEY = PH_KEY)) ON ((NA_KEY = PR_NA_KEY) AND (PR_TYPE = 201))"},
    {"QV_PRIMARY_PHONE",
     "SELECT NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_EXTENSION, PH_COUNTRYCODE, PH_AREACODE FROM QV_NAME LEFT OUTER "
     "JOIN (QV_PHONE RIGHT OUTER JOIN QV_PRIMARY ON (QV_PRIMARY.PR_AD_PH_KEY = QV_PHONE.PH_KEY)) ON "
     "((QV_PRIMARY.PR_TYPE = 200) AND (QV_NAME.NA_KEY = QV_PRIMARY.PR_NA_KEY))",
     "SELECT NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_EXTENSION, PH_COUNTRYCODE, PH_AREACODE FROM QV_NAME LEFT JOIN "
     "(QV_PHONE INNER JOIN QV_PRIMARY ON (PR_AD_PH_KEY = PH_KEY)) ON ((PR_TYPE = 200) AND (NA_KEY = PR_NA_KEY))"},
};

// The names appear again in the field and join lists; a table added here needs its fields there,
// and a join to be reached from QV_CONTACT.
constexpr TQVDictTable kDictTables[] = {
    {"QV_ADDRESS", "Address"},
    {"QV_CONTACT", "Contacts"},
    {"QV_EVENT_VIEW", "Events"},
    {"QV_GROUP_NAME", "Group Members"},
    {"QV_GROUPS", "Groups"},
    {"QV_HISTORY_VIEW", "Histories"},
    {"QV_PHONE", "Phone"},
    {"QV_PRIMARY_ADDRESS", "Primary Mailing Address"},
    {"QV_PRIMARY_EMAIL", "Primary Email Address"},
    {"QV_PRIMARY_PHONE", "Primary Phone Number"},
    {"QV_PRIMARY_FAX", "Primary Fax Number"},
};

// Table, column, caption and data type. The views share column names, so the caption tells them
// apart: PH_PHONE is "Phone", "Primary Phone Number" or "Primary Fax Phone" depending on its
// table. The two memo fields have a fifth value.
constexpr TQVDictField kDictFields[] = {
    {"QV_ADDRESS", "AD_NA_KEY", "ContactID", "dtInteger"},
    {"QV_ADDRESS", "AD_DESCRIPTION", "Address Description", "dtString"},
    {"QV_ADDRESS", "AD_ADDR", "Address", "dtString"},
    {"QV_ADDRESS", "AD_CITY", "City", "dtString"},
    {"QV_ADDRESS", "AD_STATE", "State", "dtString"},
    {"QV_ADDRESS", "AD_ZIP", "Zip", "dtString"},
    {"QV_ADDRESS", "AD_COUNTRY", "Country", "dtString"},
    {"QV_ADDRESS", "AD_URL", "URL", "dtString"},
    {"QV_ADDRESS", "AD_EMAIL", "Email", "dtString"},
    {"QV_PRIMARY_ADDRESS", "NA_KEY", "ContactID", "dtInteger"},
    {"QV_PRIMARY_ADDRESS", "AD_DESCRIPTION", "PMA Description", "dtString"},
    {"QV_PRIMARY_ADDRESS", "AD_ADDR", "PMA Address", "dtString"},
    {"QV_PRIMARY_ADDRESS", "AD_CITY", "PMA City", "dtString"},
    {"QV_PRIMARY_ADDRESS", "AD_STATE", "PMA State", "dtString"},
    {"QV_PRIMARY_ADDRESS", "AD_ZIP", "PMA Zip", "dtString"},
    {"QV_PRIMARY_ADDRESS", "AD_COUNTRY", "PMA Country", "dtString"},
    {"QV_PRIMARY_ADDRESS", "AD_URL", "PMA URL", "dtString"},
    {"QV_PRIMARY_EMAIL", "NA_KEY", "ContactID", "dtInteger"},
    {"QV_PRIMARY_EMAIL", "AD_DESCRIPTION", "Primary Email Description", "dtString"},
    {"QV_PRIMARY_EMAIL", "AD_EMAIL", "Primary Email Address", "dtString"},
    {"QV_PHONE", "PH_NA_KEY", "ContactID", "dtInteger"},
    {"QV_PHONE", "PH_DESCRIPTION", "Phone Description", "dtString"},
    {"QV_PHONE", "PH_PHONE", "Phone", "dtString"},
    {"QV_PHONE", "PH_EXTENSION", "Extension", "dtString"},
    {"QV_PHONE", "PH_COUNTRYCODE", "Country Code", "dtString"},
    {"QV_PHONE", "PH_AREACODE", "Area Code", "dtString"},
    {"QV_PRIMARY_PHONE", "NA_KEY", "ContactID", "dtInteger"},
    {"QV_PRIMARY_PHONE", "PH_DESCRIPTION", "Primary Phone Description", "dtString"},
    {"QV_PRIMARY_PHONE", "PH_PHONE", "Primary Phone Number", "dtString"},
    {"QV_PRIMARY_PHONE", "PH_EXTENSION", "Primary Phone Extension", "dtString"},
    {"QV_PRIMARY_PHONE", "PH_COUNTRYCODE", "Primary Phone Country Code", "dtString"},
    {"QV_PRIMARY_PHONE", "PH_AREACODE", "Primary Phone Area Code", "dtString"},
    {"QV_PRIMARY_FAX", "NA_KEY", "ContactID", "dtInteger"},
    {"QV_PRIMARY_FAX", "PH_DESCRIPTION", "Primary Fax Description", "dtString"},
    {"QV_PRIMARY_FAX", "PH_PHONE", "Primary Fax Phone", "dtString"},
    {"QV_PRIMARY_FAX", "PH_EXTENSION", "Primary Fax Extension", "dtString"},
    {"QV_PRIMARY_FAX", "PH_COUNTRYCODE", "Primary Fax Country Code", "dtString"},
    {"QV_PRIMARY_FAX", "PH_AREACODE", "Primary Fax Area Code", "dtString"},
    {"QV_CONTACT", "CO_CONTYPE", "Contact Type", "dtInteger"},
    {"QV_CONTACT", "CO_CREATION_DATE", "Contact Creation Date", "dtDateTime"},
    {"QV_CONTACT", "CO_CREATOR", "Contact Creator", "dtString"},
    {"QV_CONTACT", "CO_DISPLAYNAME", "Contact Display Name", "dtString"},
    {"QV_CONTACT", "CO_FNAME", "Contact First Name", "dtString"},
    {"QV_CONTACT", "CO_GENDER", "Contact Gender", "dtString"},
    {"QV_CONTACT", "CO_GENERATION", "Contact Generational Qualifier", "dtString"},
    {"QV_CONTACT", "CO_KEY", "Contact ID", "dtInteger"},
    {"QV_CONTACT", "CO_LNAME", "Contact Last Name", "dtString"},
    {"QV_CONTACT", "CO_MNAME", "Contact Middle Name", "dtString"},
    {"QV_CONTACT", "CO_OR_DISPLAYNAME", "Contact Organization Name", "dtString"},
    {"QV_CONTACT", "CO_SALUTATION", "Contact Salutation", "dtString"},
    {"QV_EVENT_VIEW", "NA_KEY", "ContactID", "dtInteger"},
    {"QV_EVENT_VIEW", "EV_BEGIN_DATE", "Event Begin Date", "dtDateTime"},
    {"QV_EVENT_VIEW", "EV_CREATOR", "Event Creator", "dtString"},
    {"QV_EVENT_VIEW", "EV_END_DATE", "Event End Date", "dtDateTime"},
    {"QV_EVENT_VIEW", "EV_LOCATION", "Event Location", "dtString"},
    {"QV_EVENT_VIEW", "EV_MEMO", "Event Body", "dtMemo", "TFFFF"},
    {"QV_EVENT_VIEW", "EV_PHONE", "Event Phone", "dtString"},
    {"QV_EVENT_VIEW", "EV_PRIORITY", "Event Priority", "dtInteger"},
    {"QV_EVENT_VIEW", "EV_SUBJECT", "Event Subject", "dtString"},
    {"QV_EVENT_VIEW", "TY_DESC", "Event Type", "dtString"},
    {"QV_HISTORY_VIEW", "NA_KEY", "ContactID", "dtInteger"},
    {"QV_HISTORY_VIEW", "HI_CREATOR", "History Creator", "dtString"},
    {"QV_HISTORY_VIEW", "HI_DATE", "History Date", "dtDateTime"},
    {"QV_HISTORY_VIEW", "HI_SUBJECT", "History Subject", "dtString"},
    {"QV_HISTORY_VIEW", "NO_NOTE", "History Body", "dtMemo", "TFFFF"},
    {"QV_HISTORY_VIEW", "TY_DESC", "History Type", "dtString"},
    {"QV_GROUPS", "GR_CREATOR", "Group Creator", "dtString"},
    {"QV_GROUPS", "GR_DESCRIPTION", "Group Name", "dtString"},
    {"QV_GROUPS", "GR_KEY", "Group Key", "dtInteger"},
    {"QV_GROUPS", "GR_PRIVATE_FLAG", "Group Private", "dtInteger"},
    {"QV_GROUP_NAME", "VZ_GR_KEY", "Group Key", "dtInteger"},
    {"QV_GROUP_NAME", "VZ_NA_KEY", "ContactID", "dtInteger"},
};

// Finished takes the last entry as the sign that the dictionary was written. If another pair is
// put at the end, a database that was completed with the older list no longer counts as finished.
constexpr TQVDictJoin kDictJoins[] = {
    {"QV_CONTACT", "QV_ADDRESS", "CO_KEY", "AD_NA_KEY"},      {"QV_CONTACT", "QV_EVENT_VIEW", "CO_KEY", "NA_KEY"},
    {"QV_CONTACT", "QV_GROUP_NAME", "CO_KEY", "VZ_NA_KEY"},   {"QV_CONTACT", "QV_HISTORY_VIEW", "CO_KEY", "NA_KEY"},
    {"QV_CONTACT", "QV_PHONE", "CO_KEY", "PH_NA_KEY"},        {"QV_CONTACT", "QV_PRIMARY_ADDRESS", "CO_KEY", "NA_KEY"},
    {"QV_CONTACT", "QV_PRIMARY_EMAIL", "CO_KEY", "NA_KEY"},   {"QV_CONTACT", "QV_PRIMARY_FAX", "CO_KEY", "NA_KEY"},
    {"QV_CONTACT", "QV_PRIMARY_PHONE", "CO_KEY", "NA_KEY"},
};

} // namespace

// Returns the first default reports file found, or an empty string, which ImportDefaultReports
// logs and passes over.
QString TQVDBAddRO::DefaultReportsFile()
{
  // A path that was set replaces the search altogether: if it does not exist, the result is empty
  // and the usual places are not tried.
  if (!reportsFileOverride().isEmpty())
    return QFileInfo::exists(reportsFileOverride()) ? reportsFileOverride() : QString();
  QStringList candidates;
  // applicationDirPath() needs an application object, which a tool or test may not have; then just
  // the two paths built into the program are tried.
  if (QCoreApplication::instance()) {
    const QString dir = QCoreApplication::applicationDirPath();
    candidates << dir + QStringLiteral("/reports.db") << dir + QStringLiteral("/../share/quorvane/reports.db");
  }
  // Both are macros fixed at build time. They come last, so a file that lies with the running
  // program goes before them.
  candidates << QStringLiteral(QV_REPORTS_INSTALLED) << QStringLiteral(QV_REPORTS_BUILD);
  // isFile() passes over a directory of that name, and the order of the list decides when several
  // files exist.
  for (const QString &c : candidates)
    if (QFileInfo(c).isFile())
      return c;
  return {};
}

// The path is not checked here but when it is read. An empty string removes it and brings back the
// usual search.
void TQVDBAddRO::SetDefaultReportsFile(const QString &aPath)
{
  reportsFileOverride() = aPath;
}

// Describes the tables in the model. Most use the short text form; folder and item get their
// columns one by one, because their first column depends on the engine.
void TQVDBAddRO::DefineTables()
{
  const TADOProviderType p = ProviderType();
  const TQVReportTableNames &rb = ReportTableNames();
  DefineTable(QStringLiteral("QV_OPTIONS"), QStringLiteral("OP_KEY int; OP_NAME str 254; OP_VALUE str 254 N; "
                                                           "OP_CODE int"));
  DefineTable(rb.Field, QStringLiteral("FE_TABLENAME str 50; FE_FIELDNAME str 50; FE_FIELDALIAS str 50; "
                                       "FE_DATATYPE str 50; FE_SELECTABLE str 1 N; FE_SEARCHABLE str 1 N; "
                                       "FE_SORTABLE str 1 N; FE_AUTOSEARCH str 1 N; FE_MANDATORY str 1 N"));
  // The identities: a plain column that a sequence rule fills on
  // PostgreSQL and that MySQL numbers through its key; everywhere else the
  // engine's own auto-increment column.
  const bool plainIdentity = p == ptPostgreSQL || p == ptMySQL;
  // The empty text gives a table without columns, and the returned object takes them in the order
  // of the calls below.
  TDBTable *folder = DefineTable(rb.Folder, QString());
  if (plainIdentity)
    folder->FieldList()->New(QStringLiteral("FO_FOLDERID"), ftInteger, false);
  else
    folder->FieldList()->NewAutoIncrement(QStringLiteral("FO_FOLDERID"), ftInteger);
  folder->FieldList()->New(QStringLiteral("FO_FOLDERNAME"), ftString, false, 50);
  folder->FieldList()->New(QStringLiteral("FO_PARENTID"), ftInteger, false);

  TDBTable *item = DefineTable(rb.Item, QString());
  if (plainIdentity)
    item->FieldList()->New(QStringLiteral("IT_ITEMID"), ftInteger, false);
  else
    item->FieldList()->NewAutoIncrement(QStringLiteral("IT_ITEMID"), ftInteger);
  // Names a folder by number, but no foreign key is defined for it, so the database does not check
  // that the folder exists.
  item->FieldList()->New(QStringLiteral("IT_FOLDERID"), ftInteger, false);
  item->FieldList()->New(QStringLiteral("IT_ITEMNAME"), ftString, false, 50);
  item->FieldList()->New(QStringLiteral("IT_ITEMSIZE"), ftInteger, true);
  item->FieldList()->New(QStringLiteral("IT_ITEMTYPE"), ftInteger, false);
  item->FieldList()->New(QStringLiteral("IT_MODIFIED"), ftFloat, false);
  item->FieldList()->New(QStringLiteral("IT_DELETED"), ftFloat, true);
  // The report's content is a long string on SQL Server and PostgreSQL and a blob elsewhere. The
  // import binds the value by column name and does not distinguish the two.
  if (p == ptMSSQL || p == ptPostgreSQL)
    item->FieldList()->New(QStringLiteral("IT_TEMPLATE"), ftString, true, 4001);
  else
    item->FieldList()->New(QStringLiteral("IT_TEMPLATE"), ftBlob, true);

  DefineTable(rb.Join, QStringLiteral("JO_TABLENAME1 str 50; JO_TABLENAME2 str 50; JO_JOINTYPE str 50 N; "
                                      "JO_FIELDNAMES1 str 254 N; JO_OPERATORS str 60 N; JO_FIELDNAMES2 str 254 N"));
  DefineTable(rb.Table, QStringLiteral("TA_TABLENAME str 50; TA_TABLEALIAS str 50"));
  DefineTable(QStringLiteral("QV_TYPES"),
              QStringLiteral("TY_KEY int; TY_TABLE_NAME str 250; TY_CODE int; TY_DESC str 250"));
}

// The step has no foreign keys, hence the unused argument. The keys differ by engine because the
// number columns do.
void TQVDBAddRO::DefineKeys(bool aForeign)
{
  Q_UNUSED(aForeign);
  const TADOProviderType p = ProviderType();
  const TQVReportTableNames &rb = ReportTableNames();
  // MySQL accepts an auto-increment column only if it is a key, so folder and item are keyed by
  // their numbers here and not by the item's natural key. The method ends at this point, so the
  // keys below are for the other engines.
  if (p == ptMySQL) {
    fDB->Constraints()->NewAutoIncrement(rb.Folder, QStringLiteral("PK_QV_RB_FOLDER"), QStringLiteral("FO_FOLDERID"));
    fDB->Constraints()->NewAutoIncrement(rb.Item, QStringLiteral("PK_QV_RB_ITEM"), QStringLiteral("IT_ITEMID"));
    return;
  }
  DefinePrimary(QStringLiteral("QV_OPTIONS"), QStringLiteral("PK_OPTIONS"), QStringLiteral("OP_KEY"));
  // A field may appear once per table, so two kDictFields entries with the same table and column
  // would clash. The key of the join table does the same for a pair of tables.
  DefinePrimary(rb.Field, QStringLiteral("PK_QV_RB_FIELD"), QStringLiteral("FE_TABLENAME, FE_FIELDNAME"));
  DefinePrimary(rb.Folder, QStringLiteral("PK_QV_RB_FOLDER"), QStringLiteral("FO_FOLDERID"));
  // SQLite's item table has its row id as primary key: the item's natural
  // key is kept by a unique index of the same name instead (below).
  if (p != ptSQLite)
    DefinePrimary(rb.Item, QStringLiteral("PK_QV_RB_ITEM"),
                  QStringLiteral("IT_FOLDERID, IT_ITEMNAME, IT_ITEMTYPE, IT_MODIFIED"));
  DefinePrimary(rb.Join, QStringLiteral("PK_QV_RB_JOIN"), QStringLiteral("JO_TABLENAME1, JO_TABLENAME2"));
  DefinePrimary(rb.Table, QStringLiteral("PK_QV_RB_TABLE"), QStringLiteral("TA_TABLENAME"));
  DefinePrimary(QStringLiteral("QV_TYPES"), QStringLiteral("PK_TYPES"), QStringLiteral("TY_KEY"));
}

// Looks the view up by its exact name, case included. For "QV_EVENT_VIEW" and ptJET it returns the
// Jet text, for another engine the Other text, and for a name not in kViews a null string.
QString TQVDBAddRO::ViewSQL(const QString &aViewName, TADOProviderType aProvider)
{
  for (const ViewDef &v : kViews)
    if (aViewName == QLatin1String(v.Name))
      return L(aProvider == ptJET ? v.Jet : v.Other);
  return {};
}

void TQVDBAddRO::DefineViews()
{
  for (const ViewDef &v : kViews)
    DefineView(L(v.Name), ViewSQL(L(v.Name), ProviderType()));
}

// Prepares an existing database. UpdateDB calls it before RunModel, because QV_EVENT_VIEW selects
// EV_TASKCOMPLETED and could not be made on a QV_EVENT table without that column.
void TQVDBAddRO::RebuildOldViews()
{
  const TADOProviderType p = ProviderType();
  // The views below show columns that later steps add; an older database
  // gets them now, so that the views can be made.
  AddColumn(QStringLiteral("QV_EVENT"), QStringLiteral("EV_TASKCOMPLETED"), ftInteger);
  AddColumn(QStringLiteral("QV_NAME"), QStringLiteral("NA_TITLE"), ftString, 50);
  AddColumn(QStringLiteral("QV_NAME"), QStringLiteral("NA_ACTIVE"), ftInteger);
  if (p == ptOracle || p == ptJET)
    for (const char *v : {"QV_PLINK", "QV_OLINK", "QV_CLINK"})
      DropView(L(v));
  RebuildContactView();
}

// Sets up how folders and items get their numbers, as far as the model did not do it. It changes
// existing tables and so has to follow RunModel.
void TQVDBAddRO::CreateIdentities()
{
  const TADOProviderType p = ProviderType();
  const TQVReportTableNames &rb = ReportTableNames();
  if (p == ptMySQL) {
    // The column was described as a plain integer and becomes self-numbering here. Finished looks
    // for this very attribute, so a run that broke off before this statement is not taken for a
    // complete one.
    Run(QStringLiteral("ALTER TABLE ") + rb.Folder + QStringLiteral(" MODIFY COLUMN FO_FOLDERID INT(10) UNSIGNED NOT "
                                                                   "NULL AUTO_INCREMENT"));
    return;
  }
  if (p == ptSQLite) {
    // Keeps an item from being entered twice with the same folder, name, type and modification
    // time. If the catalog gives no answer, value_or(false) counts the index as missing and its
    // creation is tried.
    if (!Catalog().IndexExists(rb.Item, QStringLiteral("PK_QV_RB_ITEM")).value_or(false))
      Run(QStringLiteral("create unique index PK_QV_RB_ITEM on ") + rb.Item +
          QStringLiteral(" (IT_FOLDERID, IT_ITEMNAME, IT_ITEMTYPE, IT_MODIFIED)"));
    return;
  }
  SetTask(tr("Updating additional information"));
  // Oracle numbers the rows through a sequence and a trigger, PostgreSQL
  // through a sequence and a rule ("if not exists" and "or replace", so
  // that a second run completes what a first one began).
  struct Identity
  {
    const char *Table, *Column, *Sequence, *Setter;
  };
  // The names are written out and not taken from ReportTableNames, because the sequences and
  // setters are named after them.
  static constexpr Identity identities[] = {{"QV_RB_FOLDER", "FO_FOLDERID", "QV_RB_FOLDER_ID_SEQ", "QV_RB_SET_FOLDER_ID"},
                                            {"QV_RB_ITEM", "IT_ITEMID", "QV_RB_ITEM_ID_SEQ", "QV_RB_SET_ITEM_ID"}};
  for (const Identity &i : identities) {
    const QString table = L(i.Table), column = L(i.Column), seq = L(i.Sequence), setter = L(i.Setter);
    if (p == ptOracle) {
      // Without CYCLE a sequence raises an error after its maximum, so numbering ends at 999999;
      // the PostgreSQL sequence below behaves the same.
      Run(QStringLiteral("CREATE SEQUENCE ") + seq + QStringLiteral(" START WITH 1 INCREMENT BY 1 MAXVALUE 999999 "
                                                                   "MINVALUE 1"));
      // The trigger has no FOR EACH ROW, so it runs once after the whole insert and may update its
      // own table, which Oracle refuses to a row trigger. It numbers the rows whose column is 0
      // and leaves other numbers alone.
      Run(QStringLiteral("CREATE TRIGGER ") + setter + QStringLiteral(" AFTER INSERT ON ") + table +
          QStringLiteral(" BEGIN   UPDATE ") + table + QStringLiteral("     SET ") + column + QStringLiteral(" = ") +
          seq + QStringLiteral(".NEXTVAL     WHERE ") + column + QStringLiteral(" = 0; END;"));
    } else if (p == ptPostgreSQL) {
      // PostgreSQL folds unquoted names to lower case; the quotes keep the upper-case spelling of
      // the table.
      const QString quoted = QLatin1Char('"') + table + QLatin1Char('"');
      Run(QStringLiteral("CREATE SEQUENCE IF NOT EXISTS ") + seq +
          QStringLiteral(" START 1 INCREMENT 1 MAXVALUE 999999 MINVALUE 1"));
      // The insert runs first, then the rule's update gives the rows with number 0 the next value
      // of the sequence. The rule reacts to inserts and not to updates, so it does not set itself
      // off.
      Run(QStringLiteral("CREATE OR REPLACE RULE ") + setter + QStringLiteral(" AS ON INSERT TO ") + quoted +
          QStringLiteral(" DO   UPDATE ") + quoted + QStringLiteral("     SET ") + column +
          QStringLiteral(" = NEXTVAL('") + seq + QStringLiteral("')     WHERE ") + column + QStringLiteral(" = 0; "));
    }
  }
  // The default of 0 links inserts to the rules above: an insert that leaves out the number, as
  // the import does, stores 0, and the rule replaces it, for example with 1 for the first folder.
  if (p == ptPostgreSQL) {
    Run(QStringLiteral("ALTER TABLE ") + rb.Folder + QStringLiteral(" ALTER FO_FOLDERID SET DEFAULT 0;"));
    Run(QStringLiteral("ALTER TABLE ") + rb.Item + QStringLiteral(" ALTER IT_ITEMID SET DEFAULT 0;"));
  }
}

// Copies the default folders and items from the SQLite file. A file that is missing or does not
// open is logged and the step goes on, but a failed read or insert goes to Fail. Without a live
// connection there is nothing to bind values to, so a script gets no reports.
void TQVDBAddRO::ImportDefaultReports()
{
  if (fErrorFlag || !Live())
    return;
  const TQVReportTableNames &rb = ReportTableNames();
  // Reports a user made since are never mixed with the defaults again.
  if (AnyRow(QStringLiteral("select count(*) from ") + rb.Folder) ||
      AnyRow(QStringLiteral("select count(*) from ") + rb.Item))
    return;
  const QString path = DefaultReportsFile();
  if (path.isEmpty()) {
    // The step goes on without default reports.
    WriteLogEntry(tr("Filling Folders and Reports tables not successful"), tr("Reports.mdb could not be found"));
    return;
  }
  // Qt keeps connections in a table by name, and adding one under a name in use replaces it. The
  // random part keeps this connection apart from others.
  const QString connName = QStringLiteral("qv_default_reports_") + QUuid::createUuid().toString(QUuid::Id128);
  {
    QSqlDatabase src = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connName);
    src.setDatabaseName(path);
    // Read-only also keeps SQLite from creating an empty database if the file vanished after the
    // search.
    src.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!src.open()) {
      WriteLogEntry(tr("Filling Folders and Reports tables not successful"), src.lastError().text());
    } else {
      // Columns are matched by name; the identities are the new
      // database's own, and the items keep their folder numbers.
      auto copy = [&](const QString &aSource, const QString &aTarget, const QString &aIdentity,
                      const QString &aWhat) {
        QSqlQuery q(src);
        if (!q.exec(QStringLiteral("select * from ") + aSource)) {
          Fail(aWhat, q.lastError().text());
          return;
        }
        // The column list comes from the source, so a column it has beyond the identity must exist
        // in the target table as well.
        const QSqlRecord rec = q.record();
        QStringList columns;
        // The identity is left out, whatever its case, so that the target numbers its own rows.
        // Upper case matches the names used in DefineTables.
        for (int i = 0; i < rec.count(); ++i)
          if (rec.fieldName(i).compare(aIdentity, Qt::CaseInsensitive) != 0)
            columns << rec.fieldName(i).toUpper();
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
          marks << QStringLiteral("?");
        // For the columns A and B this gives "insert into T (A, B) values (?, ?)", so the values
        // must be bound in the order of the columns list.
        const QString sql = QStringLiteral("insert into ") + aTarget + QStringLiteral(" (") +
                            columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                            marks.join(QStringLiteral(", ")) + QLatin1Char(')');
        while (q.next() && !fErrorFlag) {
          // Each row gets a query of its own, so no bound values remain from the row before.
          auto ins = fADOCon->MakeQuery();
          ins->SetSQL(sql);
          // Qt looks up field names without regard to case, so the upper-case name still finds the
          // source column.
          for (const QString &c : columns)
            ins->AddBindValue(q.value(c));
          if (!ins->ExecSQL())
            Fail(aWhat, ins->LastError());
        }
      };
      // Folders go first, as the items name them by number.
      copy(QStringLiteral("QV_RB_FOLDER"), rb.Folder, QStringLiteral("FO_FOLDERID"),
           tr("moving default folders to new database"));
      copy(QStringLiteral("QV_RB_ITEM"), rb.Item, QStringLiteral("IT_ITEMID"),
           tr("moving default items to new database"));
    }
  }
  // The inner block has ended the database object and its queries by now. Qt warns that a
  // connection is still in use if any of them is left when it is removed.
  QSqlDatabase::removeDatabase(connName);
}

// Writes the type rows into a script; a live database uses FillTypes instead. The first seed gets
// key 1, the second 2, and so on, so the order of QVSeedTypes decides the keys.
void TQVDBAddRO::WriteTypeRows()
{
  // A script has no table to take keys from: the new table's rows are
  // numbered from 1.
  int key = 0;
  for (const TQVTypeSeed &seed : QVSeedTypes)
    Run(QStringLiteral("insert into QV_TYPES (TY_KEY, TY_TABLE_NAME, TY_CODE, TY_DESC) values (") +
        QString::number(++key) + QStringLiteral(", ") + SQLQuotedStr(L(seed.TableName)) + QStringLiteral(", ") +
        QString::number(seed.Code) + QStringLiteral(", ") + SQLQuotedStr(L(seed.Description)) + QLatin1Char(')'));
}

void TQVDBAddRO::WriteDataDictionary()
{
  WriteDictionary(kDictTables, kDictFields, kDictJoins);
}

// Tells whether an earlier run was completed. It describes the model as UpdateDB does, without
// RunModel, and then checks what the model cannot show: the numbering on MySQL and the rows.
bool TQVDBAddRO::Finished()
{
  DefineTables();
  DefineViews();
  DefineKeys();
  DefineIndex(QStringLiteral("IX_QV_RB_FOLDER"), ReportTableNames().Folder, QStringLiteral("FO_PARENTID"));
  DefineIndex(QStringLiteral("IX_QV_RB_ITEM"), ReportTableNames().Item, QStringLiteral("IT_FOLDERID"));
  if (!ModelPresent())
    return false;
  // On MySQL the numbering is set after the tables are made, so the tables alone do not prove that
  // the step came that far. The test on database() keeps a table of the same name in another
  // schema from counting.
  if (ProviderType() == ptMySQL &&
      !AnyRow(QStringLiteral("select count(*) from information_schema.columns where table_schema = database() and "
                             "table_name = 'QV_RB_FOLDER' and column_name = 'FO_FOLDERID' and extra like "
                             "'%auto_increment%'")))
    return false;
  // The last join stands for the whole dictionary, so just one row has to be looked up.
  const TQVDictJoin &last = kDictJoins[std::size(kDictJoins) - 1];
  // Both the types and the dictionary must have rows. Default reports are not tested, because the
  // step may end well without them.
  return AnyRow(QStringLiteral("select count(*) from QV_TYPES")) &&
         AnyRow(QStringLiteral("select count(*) from ") + ReportTableNames().Join +
                QStringLiteral(" where JO_TABLENAME1 = ") + SQLQuotedStr(QString::fromLatin1(last.Table1)) +
                QStringLiteral(" and JO_TABLENAME2 = ") + SQLQuotedStr(QString::fromLatin1(last.Table2)));
}

// Runs the step and returns its message. RunModel needs tables, views, keys and indexes described
// beforehand; identities need the finished tables, and the data needs the identities, since
// imported rows come without numbers.
QString TQVDBAddRO::UpdateDB(bool aNewDB)
{
  fNewDB = aNewDB;
  BeginStep();
  // An empty database ends after the sixth task, which CreateIdentities announces itself on some
  // engines. Types, report engine and properties make it nine.
  SetProgressMax(fCreateEmpty ? 6 : 9);
  SetTask(tr("Creating New Tables"));
  DefineTables();
  SetTask(tr("Creating New Views"));
  DefineViews();
  if (!fNewDB)
    RebuildOldViews();
  SetTask(tr("Creating Primary and Foreign Keys for New Tables"));
  DefineKeys();
  SetTask(tr("Creating Indices for New Tables"));
  // The same two indexes are described in Finished; a change here must be made there too, or a
  // database would be compared with another model.
  DefineIndex(QStringLiteral("IX_QV_RB_FOLDER"), ReportTableNames().Folder, QStringLiteral("FO_PARENTID"));
  DefineIndex(QStringLiteral("IX_QV_RB_ITEM"), ReportTableNames().Item, QStringLiteral("IT_FOLDERID"));
  SetTask(tr("Processing Information"));
  RunModel();
  // After a failed model run the tables may be missing, so they are not altered.
  if (!fErrorFlag)
    CreateIdentities();

  if (!fCreateEmpty && !fErrorFlag) {
    BeginData();
    SetTask(tr("Filling Types Table"));
    // A script cannot ask whether the table has rows and writes the types in any case; a live
    // database is filled if it has none, so a second run adds no duplicates.
    if (!Live())
      WriteTypeRows();
    else if (!AnyRow(QStringLiteral("select count(*) from QV_TYPES")))
      FillTypes();
    SetTask(tr("Initializing Report Engine"));
    ImportDefaultReports();
    WriteDataDictionary();
    EndData();
    // Property views are added for an existing database and left out for a new one. This comes
    // after EndData, so it is not part of the data work.
    if (!fNewDB) {
      SetTask(tr("Adding Properties to Report Engine"));
      RebuildPropertyViews(false);
    }
  }
  return FinishStep(tr("Adding the Reports and Options tables to the database was ") +
                    tr("unsuccessful.  Please check appropriate log files for ") + tr("more information."));
}
