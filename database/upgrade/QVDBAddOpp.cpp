/*
 * Moves a database from the older opportunity tables, QV_OP_ and QV_RF, to the QV_OPPORTUNITY
 * ones, and gives filters and reports the new names. The constant lists at the top hold keys,
 * filter fields and dictionary rows, which the methods hand to helpers of the base class. UpdateDB
 * sets the course: it describes tables and views in a model, has RunModel make them, moves the
 * rows between BeginData and EndData, and adds the keys last. The error flag is shared by the
 * whole step. Tables such as QV_NOTE, QV_TYPES, QV_OPTIONS and QV_PID are used but not defined
 * here, so they must exist beforehand.
 */
#include "QVDBAddOpp.h"

#include "QVContactManager.h"
#include "QVDBAccess.h"

namespace {

// Turns the constants of the lists below into QString. They are plain ASCII, which Latin-1 reads
// unchanged; a null pointer, such as Old in kEventFields, would give a null string.
QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

// Table, key name and key column for the eleven tables of DefineTables; a table added there needs
// a row here to get a primary key. Table and key names keep within 30 characters, the limit of
// older Oracle releases, and QV_OPPORTUNITY_FILTER_TEMPLATE uses all 30.
constexpr TQVStepKey kPrimaryKeys[] = {
    {"QV_OPPORTUNITIES", "PK_QV_OPP", "OO_KEY"},
    {"QV_OPPORTUNITY_HISTORY", "PK_OPP_HISTORY", "OH_KEY"},
    {"QV_OPPORTUNITY_EVENT", "PK_OPP_EVENT", "OE_KEY"},
    {"QV_OPPORTUNITY_PDATA", "PK_OPP_PDATA", "RD_KEY"},
    {"QV_OPPORTUNITY_TYPE", "PK_OPP_TYPE", "OY_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE", "PK_OPP_TEMPLATE", "OT_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "PK_OPP_TEMPLATE_PTAB", "PL_KEY"},
    {"QV_OPPORTUNITY_FILTER_TEMPLATE", "PK_OPP_FLTR_TMPLT", "OF_KEY"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "PK_OPP_FLTR_DTL", "OI_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "PK_OPP_FLTR_PRPRTY_DTL", "OL_KEY"},
    {"QV_OPPORTUNITY_FILTER_FIELD", "PK_OPP_FLTR_FLD", "OU_KEY"},
};

// Child table, key name, child column, parent table, parent column. The parents QV_PID and QV_PTAB
// are not defined by this step. OO_NA_KEY and OH_NO_KEY have no entry, so these keys give no error
// from the engine when a contact or a note goes while an opportunity or a history row still names
// it.
constexpr TQVStepKey kForeignKeys[] = {
    {"QV_OPPORTUNITY_HISTORY", "FK_OPP_HISTORY_OPP", "OH_OO_KEY", "QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_EVENT", "FK_OPP_EVENT_OPP", "OE_OO_KEY", "QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_PDATA", "FK_OPP_PDATA_OPP", "RD_OO_KEY", "QV_OPPORTUNITIES", "OO_KEY"},
    {"QV_OPPORTUNITY_PDATA", "FK_OPP_PDATA_PID", "RD_PI_KEY", "QV_PID", "PI_KEY"},
    {"QV_OPPORTUNITIES", "FK_OPP_OPP_TEMPLATE", "OO_OT_KEY", "QV_OPPORTUNITY_TEMPLATE", "OT_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE", "FK_OPP_TEMPLATE_TYPE", "OT_OY_KEY", "QV_OPPORTUNITY_TYPE", "OY_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "FK_OPP_TEMP_PTAB_OPP_TEMPLATE", "PL_OT_KEY", "QV_OPPORTUNITY_TEMPLATE",
     "OT_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE_PTAB", "FK_OPP_TEMP_PTAB", "PL_PT_KEY", "QV_PTAB", "PT_KEY"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "FK_OPP_FLTR_DTL_FLTR_TMPLT", "OI_OF_KEY", "QV_OPPORTUNITY_FILTER_TEMPLATE",
     "OF_KEY"},
    {"QV_OPPORTUNITY_FILTER_DETAIL", "FK_OPP_FLTR_DTL_FLTR_FLD", "OI_OU_KEY", "QV_OPPORTUNITY_FILTER_FIELD",
     "OU_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "FK_OPP_FPDFT", "OL_OF_KEY", "QV_OPPORTUNITY_FILTER_TEMPLATE", "OF_KEY"},
    {"QV_OPPORTUNITY_FLTR_PROP_DTL", "FK_OPP_FLTR_PRPRTY_DTL_PID", "OL_PI_KEY", "QV_PID", "PI_KEY"},
};

// One filter field in its old and new spelling. UpdateFilterFields uses an entry twice: to rename
// a row that has the Old name, and then to make the field from New, Type and Alias if it is still
// lacking.
struct Rename
{
  // Null in kEventFields, whose entries replace nothing; the loop over that list must not read it.
  const char *Old;
  const char *New;
  // English text that QT_TRANSLATE_NOOP merely marks for the translation files. tr() looks it up
  // when the field is written, so the context in the macro must stay the name of the class.
  const char *Alias;
  const char *Type;
};

// The first entry has a special place: UpdateFilterFields also sets its type to STRING, because
// the field changes from a template's integer key to its text code. A new entry must therefore not
// go before it.
constexpr Rename kRenames[] = {
    {"RRF_OOP_KEY", "OT_OPP_CODE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Opportunity Template"), "STRING"},
    {"RRF_TYPE", "OY_NAME", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Opportunity Type"), "STRING"},
    {"RRF_STATUS", "OO_STATUS", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Status"), "STRING"},
    {"RRF_CREATED_DATE", "OO_CREATED_DATE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Created Date"), "DATE"},
    {"RRF_MODIFIED_DATE", "OO_MODIFIED_DATE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Modified Date"), "DATE"},
    {"RRF_DOLLAR_DISCUSSED", "OO_DOLLAR_DISCUSSED", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Amount Discussed"), "FLOAT"},
    {"RRF_DOLLAR_CLOSED", "OO_DOLLAR_CLOSED", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Amount Closed"), "FLOAT"},
    {"RRF_EST_DATE", "OO_EST_DATE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Est. Completion Date"), "DATE"},
    {"RHI_DATE", "OH_DATE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "History Creation Date"), "DATE"},
    {"RHI_SUBJECT", "OH_SUBJECT", QT_TRANSLATE_NOOP("TQVDBAddOpp", "History Subject"), "STRING"},
    {"RHI_CREATOR", "OH_CREATOR", QT_TRANSLATE_NOOP("TQVDBAddOpp", "History Creator"), "STRING"},
};

// The older tables kept events among the history rows. Their one date, RHI_EVENT_DATE, has no
// single successor here, since MigrateHistory copies it to both the begin and the end date.
constexpr Rename kEventFields[] = {
    {nullptr, "OE_BEGIN_DATE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Event Begin Date"), "DATE"},
    {nullptr, "OE_END_DATE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Event End Date"), "DATE"},
    {nullptr, "OE_SUBJECT", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Event Subject"), "STRING"},
    {nullptr, "OE_MEMO", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Event Memo"), "STRING"},
    {nullptr, "OE_PHONE", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Event Phone"), "STRING"},
    {nullptr, "OE_LOCATION", QT_TRANSLATE_NOOP("TQVDBAddOpp", "Event Location"), "STRING"},
};

// History and events are offered through their views, which show the type's description instead of
// its number. The names must agree with those in DefineViews and in the two lists below.
constexpr TQVDictTable kDictTables[] = {
    {"QV_OPPORTUNITIES", "Opportunities"},
    {"QV_OPPORTUNITY_HISTORY_VIEW", "Opportunity History"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "Opportunity Event"},
    {"QV_OPPORTUNITY_TEMPLATE", "Opportunity Template"},
    {"QV_OPPORTUNITY_TYPE", "Opportunity Types"},
};

// Table, column, caption and data type of each report field; the memo field alone has a fifth
// value. A field of a view must be a column that its SELECT returns: TY_DESC is one through the
// join with QV_TYPES, though the history and event tables lack it.
constexpr TQVDictField kDictFields[] = {
    {"QV_OPPORTUNITIES", "OO_KEY", "Opportunity ID", "dtInteger"},
    {"QV_OPPORTUNITIES", "OO_NA_KEY", "ContactID", "dtInteger"},
    {"QV_OPPORTUNITIES", "OO_OT_KEY", "Opportunity Template ID", "dtInteger"},
    {"QV_OPPORTUNITIES", "OO_SUBMITTED_BY", "Opportunity Submitted By", "dtString"},
    {"QV_OPPORTUNITIES", "OO_STATUS", "Opportunity Status", "dtString"},
    {"QV_OPPORTUNITIES", "OO_CREATED_DATE", "Opportunity Created Date", "dtDateTime"},
    {"QV_OPPORTUNITIES", "OO_MODIFIED_DATE", "Opportunity Modified Date", "dtDateTime"},
    {"QV_OPPORTUNITIES", "OO_DOLLAR_DISCUSSED", "Opportunity Amount Discussed", "dtDouble"},
    {"QV_OPPORTUNITIES", "OO_DOLLAR_CLOSED", "Opportunity Amount Closed", "dtDouble"},
    {"QV_OPPORTUNITIES", "OO_EST_DATE", "Opportunity Est. Completion Date", "dtDateTime"},
    {"QV_OPPORTUNITY_HISTORY_VIEW", "OH_OO_KEY", "Opportunity ID", "dtInteger"},
    {"QV_OPPORTUNITY_HISTORY_VIEW", "OH_DATE", "Opportunity History Create Date", "dtDateTime"},
    {"QV_OPPORTUNITY_HISTORY_VIEW", "OH_SUBJECT", "Opportunity History Subject", "dtString"},
    {"QV_OPPORTUNITY_HISTORY_VIEW", "OH_CREATOR", "Opportunity History Creator", "dtString"},
    {"QV_OPPORTUNITY_HISTORY_VIEW", "TY_DESC", "Opportunity History Type", "dtString"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_OO_KEY", "Opportunity ID", "dtInteger"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_BEGIN_DATE", "Opportunity Event Begin Date", "dtDateTime"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_CREATOR", "Opportunity Event Creator", "dtString"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_END_DATE", "Opportunity Event End Date", "dtDateTime"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_LOCATION", "Opportunity Event Location", "dtString"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_MEMO", "Opportunity Event Body", "dtMemo", "TFFFF"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_PHONE", "Opportunity Event Phone", "dtString"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_PRIORITY", "Opportunity Event Priority", "dtInteger"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "OE_SUBJECT", "Opportunity Event Subject", "dtString"},
    {"QV_OPPORTUNITY_EVENT_VIEW", "TY_DESC", "Opportunity Event Type", "dtString"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_KEY", "Opportunity Template ID", "dtInteger"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_TIMESTAMP", "Opportunity Template Create Date", "dtDateTime"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_BEGIN_DATE", "Opportunity Template Begin Date", "dtDateTime"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_END_DATE", "Opportunity Template End Date", "dtDateTime"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_CREATOR", "Opportunity Template Creator", "dtString"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_OPP_CODE", "Opportunity Template Code", "dtString"},
    {"QV_OPPORTUNITY_TEMPLATE", "OT_OY_KEY", "Opportunity Type ID", "dtInteger"},
    {"QV_OPPORTUNITY_TYPE", "OY_KEY", "Opportunity Type ID", "dtInteger"},
    {"QV_OPPORTUNITY_TYPE", "OY_NAME", "Opportunity Type Name", "dtString"},
};

// Left table, right table, left column, right column. The chain runs from type to template to
// opportunity and on to history and events; the contact comes in where CO_KEY equals OO_NA_KEY.
constexpr TQVDictJoin kDictJoins[] = {
    {"QV_CONTACT", "QV_OPPORTUNITIES", "CO_KEY", "OO_NA_KEY"},
    {"QV_OPPORTUNITIES", "QV_OPPORTUNITY_HISTORY_VIEW", "OO_KEY", "OH_OO_KEY"},
    {"QV_OPPORTUNITIES", "QV_OPPORTUNITY_EVENT_VIEW", "OO_KEY", "OE_OO_KEY"},
    {"QV_OPPORTUNITY_TEMPLATE", "QV_OPPORTUNITIES", "OT_KEY", "OO_OT_KEY"},
    {"QV_OPPORTUNITY_TYPE", "QV_OPPORTUNITY_TEMPLATE", "OY_KEY", "OT_OY_KEY"},
};

// The history kinds that kept a note, and those that were events.
const QString kNoteTypes = QStringLiteral("RHI_TYPE IN (1,2,3,15,16)");
// The two conditions share no type, so an old row becomes a note or an event and not both. A row
// of another type, such as 4, matches neither and stays in the old table.
const QString kEventTypes = QStringLiteral("RHI_TYPE IN (8,10)");

} // namespace

// Describes the tables in the step's model; RunModel makes them later. A column reads as name,
// type and size, and a closing N lets it be null: OT_OY_KEY needs that because templates are first
// moved without a type, OE_PHONE because moved events have none.
void TQVDBAddOpp::DefineTables()
{
  DefineTable(QStringLiteral("QV_OPPORTUNITIES"),
              QStringLiteral("OO_KEY int; OO_NA_KEY int; OO_OT_KEY int N; OO_SUBMITTED_BY str 254; OO_STATUS str 254; "
                             "OO_CREATED_DATE dt N; OO_MODIFIED_DATE dt N; OO_DOLLAR_DISCUSSED float N; "
                             "OO_DOLLAR_CLOSED float N; OO_SUBMITTED_BY_EMAIL str 254 N; OO_EST_DATE dt N"));
  // OH_NO_KEY and OH_CONTROL have no N. A moved row therefore needs the number of a note at once,
  // and the text 'BLANK' as a control value until FillControls has run.
  DefineTable(QStringLiteral("QV_OPPORTUNITY_HISTORY"),
              QStringLiteral("OH_KEY int; OH_OO_KEY int; OH_NO_KEY int; OH_TYPE int; OH_DATE dt; OH_SUBJECT str 250 N; "
                             "OH_CREATOR str 250 N; OH_MSGINFO str 254 N; OH_CONTROL str 36; OH_TIMESTAMP dt N"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_EVENT"),
              QStringLiteral("OE_KEY int; OE_OO_KEY int; OE_TYPE int; OE_EXT_ID str 254 N; OE_EXT_TIMESTAMP dt N; "
                             "OE_BEGIN_DATE dt N; OE_END_DATE dt N; OE_PRIORITY int N; OE_PHONE str 250 N; "
                             "OE_SUBJECT str 250 N; OE_CREATOR str 250 N; OE_LOCATION str 250 N; OE_MEMO str 1000 N; "
                             "OE_CONTROL str 36; OE_TIMESTAMP dt N; OE_TASKCOMPLETED int N"));
  // A property value has four nullable columns, for a date, a float, an integer or a text;
  // RD_PI_KEY tells which property it belongs to.
  DefineTable(QStringLiteral("QV_OPPORTUNITY_PDATA"),
              QStringLiteral("RD_KEY int; RD_OO_KEY int; RD_PI_KEY int; RD_DATE dt N; RD_FLOAT float N; RD_INT int N; "
                             "RD_VARCHAR str 250 N; RD_CONTROL str 36; RD_TIMESTAMP dt N"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("OY_KEY int; OY_NAME str 254"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
              QStringLiteral("OT_KEY int; OT_OY_KEY int N; OT_TIMESTAMP dt N; OT_BEGIN_DATE dt N; OT_END_DATE dt N; "
                             "OT_CREATOR str 254 N; OT_OPP_CODE str 254 N"));
  // Links templates with QV_PTAB rows, so a template can have several. The old template table had
  // room for one, in OOP_PT_KEY.
  DefineTable(QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"),
              QStringLiteral("PL_KEY int; PL_OT_KEY int; PL_PT_KEY int; PL_ORDER int"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE"), QStringLiteral("OF_KEY int; OF_NAME str 254"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_FILTER_DETAIL"),
              QStringLiteral("OI_KEY int; OI_OF_KEY int; OI_OU_KEY int; OI_OPERATOR str 50"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_FLTR_PROP_DTL"),
              QStringLiteral("OL_KEY int; OL_PI_KEY int; OL_OF_KEY int; OL_OPERATOR str 50"));
  DefineTable(QStringLiteral("QV_OPPORTUNITY_FILTER_FIELD"),
              QStringLiteral("OU_KEY int; OU_FIELD_NAME str 254; OU_FIELD_TYPE str 25; OU_FIELD_ALIAS str 254"));
}

// The lists used here are the ones DropKeys uses, so a key is dropped under the name it was made
// with. UpdateDB passes true in both its calls.
void TQVDBAddOpp::DefineKeys(bool aForeign)
{
  DefineKeyTable(kPrimaryKeys, kForeignKeys, aForeign);
}

void TQVDBAddOpp::DropKeys()
{
  DropKeyTable(kPrimaryKeys, kForeignKeys);
}

// Both texts start from the opportunity, so one without events still gives a row. OE_OO_KEY is
// taken from the event and is null in that row. The test on TY_TABLE_NAME is needed because
// QV_TYPES also holds the codes of histories, which could otherwise match the same number.
QString TQVDBAddOpp::EventViewSQL(TADOProviderType aProvider)
{
  // With outer joins throughout, an event whose type is not in QV_TYPES still shows, with a null
  // TY_DESC.
  if (aProvider == ptJET)
    return QStringLiteral("SELECT OE_OO_KEY, TY_DESC, OE_BEGIN_DATE, OE_END_DATE, OE_PRIORITY, OE_PHONE, OE_SUBJECT, "
                          "OE_CREATOR, OE_LOCATION, OE_MEMO, OE_TASKCOMPLETED FROM QV_OPPORTUNITIES LEFT JOIN "
                          "(QV_OPPORTUNITY_EVENT LEFT JOIN QV_TYPES ON (  (QV_OPPORTUNITY_EVENT.OE_TYPE = "
                          "QV_TYPES.TY_CODE) AND  (QV_TYPES.TY_TABLE_NAME = 'QV_EVENT') ) ) ON "
                          "QV_OPPORTUNITY_EVENT.OE_OO_KEY = QV_OPPORTUNITIES.OO_KEY");
  // The inner join leaves out an event without a matching type before the opportunity is joined.
  // If that was its one event, the opportunity shows with nulls.
  return QStringLiteral("SELECT OE_OO_KEY, TY_DESC, OE_BEGIN_DATE, OE_END_DATE, OE_PRIORITY, OE_PHONE, OE_SUBJECT, "
                        "OE_CREATOR, OE_LOCATION, OE_MEMO, OE_TASKCOMPLETED FROM QV_OPPORTUNITIES LEFT JOIN "
                        "(QV_OPPORTUNITY_EVENT INNER JOIN QV_TYPES ON ((OE_TYPE = TY_CODE) AND (TY_TABLE_NAME = "
                        "'QV_EVENT') )) ON (OE_OO_KEY = OO_KEY)");
}

void TQVDBAddOpp::DefineViews()
{
  DefineView(QStringLiteral("QV_OPPORTUNITY_EVENT_VIEW"), EventViewSQL(ProviderType()));
  // The engines differ here as in the event view. Jet keeps a history row that has no note or no
  // type, while the other text shows it if both are found, which is why MigrateHistory has to give
  // each moved row a note.
  if (ProviderType() == ptJET)
    DefineView(QStringLiteral("QV_OPPORTUNITY_HISTORY_VIEW"),
               QStringLiteral("SELECT OH_OO_KEY, TY_DESC, OH_DATE, OH_SUBJECT, OH_CREATOR, NO_NOTE FROM "
                              "QV_OPPORTUNITIES LEFT JOIN (QV_NOTE RIGHT JOIN (QV_OPPORTUNITY_HISTORY LEFT JOIN "
                              "QV_TYPES ON ((QV_OPPORTUNITY_HISTORY.OH_TYPE = QV_TYPES.TY_CODE) and "
                              "(QV_TYPES.TY_TABLE_NAME = 'QV_HISTORY')) ) ON QV_NOTE.NO_KEY = "
                              "QV_OPPORTUNITY_HISTORY.OH_NO_KEY) ON QV_OPPORTUNITIES.OO_KEY = "
                              "QV_OPPORTUNITY_HISTORY.OH_OO_KEY"));
  else
    DefineView(QStringLiteral("QV_OPPORTUNITY_HISTORY_VIEW"),
               QStringLiteral("SELECT OH_OO_KEY, TY_DESC, OH_DATE, OH_SUBJECT, OH_CREATOR, NO_NOTE FROM "
                              "QV_OPPORTUNITIES LEFT JOIN (QV_TYPES INNER JOIN (QV_OPPORTUNITY_HISTORY INNER JOIN "
                              "QV_NOTE ON (OH_NO_KEY = NO_KEY)) ON ((OH_TYPE = TY_CODE) AND (TY_TABLE_NAME = "
                              "'QV_HISTORY') )) ON (OH_OO_KEY = OO_KEY)"));
}

// Parent rows go before the rows that name them: filter templates and fields before details, types
// before templates, templates before opportunities, opportunities before properties and history.
// On SQLite the foreign keys are part of the tables by now, so the order must be kept. Without a
// live connection the lambda answers yes for each table, as a script cannot look, and the
// statements are written regardless.
void TQVDBAddOpp::MigrateOldTables()
{
  // Every move leaves out the rows an interrupted earlier run has moved.
  auto has = [this](const char *aTable) { return !Live() || HasTable(L(aTable)); };
  if (has("QV_OP_FILTER_TEMPLATE"))
    CopyRows(QStringLiteral("QV_OP_FILTER_TEMPLATE"), QStringLiteral("QV_OPPORTUNITY_FILTER_TEMPLATE"));
  if (has("QV_OP_FILTER_FIELD"))
    CopyRows(QStringLiteral("QV_OP_FILTER_FIELD"), QStringLiteral("QV_OPPORTUNITY_FILTER_FIELD"));
  if (has("QV_OP_FILTER_DETAIL"))
    CopyRows(QStringLiteral("QV_OP_FILTER_DETAIL"), QStringLiteral("QV_OPPORTUNITY_FILTER_DETAIL"));
  if (has("QV_OP_FILTER_PROPERTY_DETAIL"))
    CopyRows(QStringLiteral("QV_OP_FILTER_PROPERTY_DETAIL"), QStringLiteral("QV_OPPORTUNITY_FLTR_PROP_DTL"));

  // The columns have new names and are therefore listed. The key keeps its value, because the
  // detail rows name their type by that number.
  if (has("QV_RF_TYPE"))
    Run(QStringLiteral("INSERT INTO QV_OPPORTUNITY_TYPE (OY_KEY, OY_NAME) SELECT RRT_KEY, RRT_NAME FROM QV_RF_TYPE "
                       "WHERE NOT EXISTS (SELECT 1 FROM QV_OPPORTUNITY_TYPE WHERE OY_KEY = RRT_KEY)"));
  if (has("QV_OP_OPPORTUNITY")) {
    // Every template moves, also one without a detail row; its type comes
    // from the detail rows below.
    Run(QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE (OT_KEY, OT_OY_KEY, OT_TIMESTAMP, OT_BEGIN_DATE, "
                       "OT_END_DATE, OT_CREATOR, OT_OPP_CODE) SELECT OOP_KEY, NULL, OOP_TIMESTAMP, OOP_BEGIN_DATE, "
                       "OOP_END_DATE, OOP_CREATOR, OOP_OPP_CODE FROM QV_OP_OPPORTUNITY WHERE NOT EXISTS (SELECT 1 FROM "
                       "QV_OPPORTUNITY_TEMPLATE WHERE OT_KEY = OOP_KEY)"));
    // This move reads row by row and builds each insert from the values, which needs a live
    // connection; a script gets nothing from it.
    if (Live() && !fErrorFlag) {
      auto tabs = fADOCon->ExecuteSQLRetryable(
          QStringLiteral("SELECT OOP_KEY, OOP_PT_KEY FROM QV_OP_OPPORTUNITY WHERE OOP_PT_KEY IS NOT NULL"));
      TQVQuery *ds = tabs->DataSet();
      if (!tabs->ExecSuccess || !ds) {
        Fail(QStringLiteral("SELECT OOP_KEY, OOP_PT_KEY FROM QV_OP_OPPORTUNITY"), tabs->ExecErrors);
      } else {
        for (bool more = ds->First(); more && !fErrorFlag; more = ds->Next()) {
          const QString ot = QString::number(ds->Field(0).AsInteger());
          const QString pt = QString::number(ds->Field(1).AsInteger());
          // The pair is tested rather than a key, since PL_KEY is new and nothing in the old row
          // tells which number it received.
          if (AnyRow(QStringLiteral("SELECT COUNT(*) FROM QV_OPPORTUNITY_TEMPLATE_PTAB WHERE PL_OT_KEY = ") + ot +
                     QStringLiteral(" AND PL_PT_KEY = ") + pt))
            continue;
          // MAX without GROUP BY returns one row even from an empty table, so the insert also
          // works for the first link: COALESCE turns the null into 0 and the key becomes 1. With a
          // highest key of 7 the next is 8. The maximum is read anew for each insert, so the keys
          // do not repeat within the loop.
          Run(QStringLiteral("INSERT INTO QV_OPPORTUNITY_TEMPLATE_PTAB (PL_KEY, PL_OT_KEY, PL_PT_KEY, PL_ORDER) "
                             "SELECT COALESCE(MAX(PL_KEY), 0) + 1, ") +
              ot + QStringLiteral(", ") + pt + QStringLiteral(", 0 FROM QV_OPPORTUNITY_TEMPLATE_PTAB"));
        }
      }
    }
  }
  // Must follow both inserts above: the templates have to exist with their null OT_OY_KEY, and the
  // types they are to name have to be in QV_OPPORTUNITY_TYPE.
  if (has("QV_OP_OPPORTUNITY_DETAIL") && !fErrorFlag)
    MoveTemplateTypes(QStringLiteral("QV_OP_OPPORTUNITY_DETAIL"), QStringLiteral("OOD_OOP_KEY"),
                      QStringLiteral("OOD_RRT_KEY"));
  // RRF_KEY is kept as OO_KEY, so the property, history and event rows moved afterwards still find
  // their opportunity.
  if (has("QV_RF"))
    Run(QStringLiteral("INSERT INTO QV_OPPORTUNITIES (OO_KEY, OO_NA_KEY, OO_OT_KEY, OO_SUBMITTED_BY, OO_STATUS, "
                       "OO_CREATED_DATE, OO_MODIFIED_DATE, OO_DOLLAR_DISCUSSED, OO_DOLLAR_CLOSED, "
                       "OO_SUBMITTED_BY_EMAIL, OO_EST_DATE) SELECT RRF_KEY, RRF_NA_KEY, RRF_OOP_KEY, "
                       "RRF_SUBMITTED_BY, RRF_STATUS, RRF_CREATED_DATE, RRF_MODIFIED_DATE, RRF_DOLLAR_DISCUSSED, "
                       "RRF_DOLLAR_CLOSED, RRF_SUBMITTED_BY_EMAIL, RRF_EST_DATE FROM QV_RF WHERE NOT EXISTS (SELECT 1 "
                       "FROM QV_OPPORTUNITIES WHERE OO_KEY = RRF_KEY)"));
  if (has("QV_RF_PDATA"))
    CopyRows(QStringLiteral("QV_RF_PDATA"), QStringLiteral("QV_OPPORTUNITY_PDATA"));
  if (has("QV_RF_HISTORY"))
    MigrateHistory();
  // Old settings become rows of QV_OPTIONS. The values are quoted one by one in this code, so a
  // live connection is needed here too.
  if (has("QV_RF_CONFIG") && Live() && !fErrorFlag) {
    auto config = fADOCon->ExecuteSQLRetryable(QStringLiteral("SELECT * FROM QV_RF_CONFIG"));
    TQVQuery *ds = config->DataSet();
    if (!config->ExecSuccess || !ds) {
      Fail(QStringLiteral("SELECT * FROM QV_RF_CONFIG"), config->ExecErrors);
      return;
    }
    for (bool more = ds->First(); more && !fErrorFlag; more = ds->Next()) {
      const QString name = SQLQuotedStr(ds->FieldByName(QStringLiteral("RCO_NAME")).AsString());
      const QString value = SQLQuotedStr(ds->FieldByName(QStringLiteral("RCO_VALUE")).AsString());
      const QString code = QString::number(ds->FieldByName(QStringLiteral("RCO_CODE")).AsInteger());
      // Name, value and code must all be equal for a row to count as present. A setting with the
      // same name and code but another value is added as a second row.
      if (AnyRow(QStringLiteral("SELECT COUNT(*) FROM QV_OPTIONS WHERE OP_CODE = ") + code +
                 QStringLiteral(" AND OP_NAME = ") + name + QStringLiteral(" AND OP_VALUE = ") + value))
        continue;
      Run(QStringLiteral("INSERT INTO QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) SELECT COALESCE(MAX(OP_KEY), "
                         "0) + 1, ") +
          name + QStringLiteral(", ") + value + QStringLiteral(", ") + code + QStringLiteral(" FROM QV_OPTIONS"));
    }
  }
}

// Splits the old history by type: note types give a row in QV_NOTE and one in
// QV_OPPORTUNITY_HISTORY, event types a row in QV_OPPORTUNITY_EVENT. The early return keeps it
// from working out a key shift after an error.
void TQVDBAddOpp::MigrateHistory()
{
  if (fErrorFlag)
    return;
  // Old notes become notes of their own, their keys shifted past the
  // highest note key; an entry already moved keeps the note it got then.
  const QString shift =
      QString::number(ScalarInt(QStringLiteral("SELECT MAX(NO_KEY) AS ID FROM QV_NOTE"), 0) + 1);
  // The condition looks at the history table because a moved note has a new key that no longer
  // shows its origin. The notes must therefore be inserted before the history rows; in the other
  // order this would exclude each row just moved, and its note would not be made.
  const QString notMoved = QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM QV_OPPORTUNITY_HISTORY WHERE OH_KEY = "
                                          "RHI_KEY)");
  Run(QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_LENGTH, NO_CONTROL, NO_TIMESTAMP) SELECT "
                     "RHI_KEY + ") +
      shift + QStringLiteral(", RHI_NOTE, 0, 0, 'BLANK', RHI_DATE FROM QV_RF_HISTORY WHERE ") + kNoteTypes +
      notMoved);
  // OH_NO_KEY repeats the sum used for NO_KEY. With a highest note key of 500 the shift is 501, so
  // old entry 7 gets note 508 and its history row must name 508 as well. The shift is read once,
  // before the first insert, because the new notes raise the maximum.
  Run(QStringLiteral("INSERT INTO QV_OPPORTUNITY_HISTORY (OH_KEY, OH_OO_KEY, OH_NO_KEY, OH_TYPE, OH_DATE, "
                     "OH_SUBJECT, OH_CREATOR, OH_MSGINFO, OH_CONTROL, OH_TIMESTAMP) SELECT RHI_KEY, RHI_RRF_KEY, "
                     "RHI_KEY + ") +
      shift +
      QStringLiteral(", RHI_TYPE, RHI_DATE, RHI_SUBJECT, RHI_CREATOR, RHI_MSGINFO, 'BLANK', RHI_DATE FROM "
                     "QV_RF_HISTORY WHERE ") +
      kNoteTypes + notMoved);
  // An old event had one date, which becomes both begin and end. Phone and location had no old
  // column and stay null, the priority is set to 3, and the old note text goes into OE_MEMO
  // instead of a QV_NOTE row.
  Run(QStringLiteral("INSERT INTO QV_OPPORTUNITY_EVENT (OE_KEY, OE_OO_KEY, OE_TYPE, OE_EXT_ID, OE_EXT_TIMESTAMP, "
                     "OE_BEGIN_DATE, OE_END_DATE, OE_PRIORITY, OE_PHONE, OE_SUBJECT, OE_CREATOR, OE_LOCATION, OE_MEMO, "
                     "OE_CONTROL, OE_TIMESTAMP) SELECT RHI_KEY, RHI_RRF_KEY, RHI_TYPE, RHI_MSGINFO, RHI_DATE, "
                     "RHI_EVENT_DATE, RHI_EVENT_DATE, 3, NULL, RHI_SUBJECT, RHI_CREATOR, NULL, RHI_NOTE, 'BLANK', "
                     "RHI_DATE FROM QV_RF_HISTORY WHERE ") +
      kEventTypes +
      QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM QV_OPPORTUNITY_EVENT WHERE OE_KEY = RHI_KEY)"));
  // The event types get new codes, 8 becoming 12 and 10 becoming 4. Neither result is the source
  // of the other statement, so their order does not matter and repeating them changes nothing
  // more.
  Run(QStringLiteral("UPDATE QV_OPPORTUNITY_EVENT SET OE_TYPE = 12 WHERE OE_TYPE = 8"));
  Run(QStringLiteral("UPDATE QV_OPPORTUNITY_EVENT SET OE_TYPE = 4 WHERE OE_TYPE = 10"));
}

void TQVDBAddOpp::UpdateFilterFields()
{
  // The old opportunity fields of the contact filter go, with the template
  // lines that used them; "_" is escaped so that it matches itself only.
  const QString oldFields = QStringLiteral("SELECT FF_KEY FROM QV_FILTER_FIELD WHERE FF_FIELD_NAME LIKE 'RRF!_%' "
                                           "ESCAPE '!' OR FF_FIELD_NAME LIKE 'RHI!_%' ESCAPE '!'");
  // The detail rows go first, because they are found through the field names that the next
  // statement deletes.
  Run(QStringLiteral("DELETE FROM QV_FILTER_DETAIL WHERE FD_FF_KEY IN (") + oldFields + QLatin1Char(')'));
  Run(QStringLiteral("DELETE FROM QV_FILTER_FIELD WHERE FF_FIELD_NAME LIKE 'RRF!_%' ESCAPE '!' OR FF_FIELD_NAME "
                     "LIKE 'RHI!_%' ESCAPE '!'"));
  bool first = true;
  for (const Rename &r : kRenames) {
    // In the first pass, for RRF_OOP_KEY, the statement also sets the type to STRING; the other
    // passes change the name alone. Detail rows refer to OU_KEY, so saved filters keep their field
    // through the renaming.
    Run(QStringLiteral("UPDATE QV_OPPORTUNITY_FILTER_FIELD SET OU_FIELD_NAME = ") + SQLQuotedStr(L(r.New)) +
        (first ? QStringLiteral(", OU_FIELD_TYPE = ") + SQLQuotedStr(QStringLiteral("STRING")) : QString()) +
        QStringLiteral(" WHERE OU_FIELD_NAME = ") + SQLQuotedStr(L(r.Old)));
    first = false;
    // A field the update did not find is made.
    AddOppFilterField(L(r.New), L(r.Type), tr(r.Alias));
  }
  // These two old fields have no entry in kRenames. As above, the lines that use a field are
  // deleted while its name can still be looked up.
  for (const char *gone : {"RHI_NOTE", "RHI_EVENT_DATE"}) {
    const QString key = QStringLiteral("SELECT OU_KEY FROM QV_OPPORTUNITY_FILTER_FIELD WHERE OU_FIELD_NAME = ") +
                        SQLQuotedStr(L(gone));
    Run(QStringLiteral("DELETE FROM QV_OPPORTUNITY_FILTER_DETAIL WHERE OI_OU_KEY IN (") + key + QLatin1Char(')'));
    Run(QStringLiteral("DELETE FROM QV_OPPORTUNITY_FILTER_FIELD WHERE OU_FIELD_NAME = ") + SQLQuotedStr(L(gone)));
  }
  for (const Rename &f : kEventFields)
    AddOppFilterField(L(f.New), L(f.Type), tr(f.Alias));
}

void TQVDBAddOpp::UpdateDataDictionary()
{
  // The dictionary rows of the older tables go; "_" matches itself only,
  // so that the rows of the new opportunity tables stay.
  const TQVReportTableNames &rb = ReportTableNames();
  // Completes a condition that starts with a column name, which is also put in for %1. With "!" as
  // escape, QV_OP_FILTER_FIELD matches but QV_OPPORTUNITIES and QV_OPTIONS do not, as both lack an
  // underscore right after QV_OP.
  const QString older = QStringLiteral(" LIKE 'QV!_RF%' ESCAPE '!' OR %1 LIKE 'QV!_OP!_%' ESCAPE '!'");
  Run(QStringLiteral("DELETE FROM ") + rb.Table + QStringLiteral(" WHERE TA_TABLENAME") +
      older.arg(QStringLiteral("TA_TABLENAME")));
  Run(QStringLiteral("DELETE FROM ") + rb.Field + QStringLiteral(" WHERE FE_TABLENAME") +
      older.arg(QStringLiteral("FE_TABLENAME")));
  Run(QStringLiteral("DELETE FROM ") + rb.Join + QStringLiteral(" WHERE JO_TABLENAME1") +
      older.arg(QStringLiteral("JO_TABLENAME1")));
  WriteDictionary(kDictTables, kDictFields, kDictJoins);
}

void TQVDBAddOpp::UpdatePropertyViews()
{
  // The old views are numbered by property key. With a highest key of 3 the names QV_OP_PROPERTY_1
  // to QV_OP_PROPERTY_3 are tried, including those of keys no longer in use; with 0 the loop does
  // nothing.
  const int maxKey = ScalarInt(QStringLiteral("SELECT MAX(PI_KEY) AS ID FROM QV_PID"), 0);
  for (int i = 1; i <= maxKey; ++i)
    DropView(QStringLiteral("QV_OP_PROPERTY_") + QString::number(i));
  RebuildPropertyViews(true);
}

// Runs the whole step and returns its message. The order matters: columns and tables before data,
// the 'BLANK' controls after the moves that write them, property views and keys after the data has
// ended.
QString TQVDBAddOpp::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  // The nine tasks are those of an existing database; a new or empty one skips some of the SetTask
  // calls below.
  BeginStep(aNewDB, aUseProgressBarScreen, 9);
  SetTask(tr("Creating new fields"));
  AddColumn(QStringLiteral("QV_PTAB_PID"), QStringLiteral("PP_ORDER"), ftInteger);
  AddColumn(QStringLiteral("QV_PTAB"), QStringLiteral("PT_ORDER"), ftInteger);
  AddColumn(QStringLiteral("QV_FILTER"), QStringLiteral("FI_OUTPUT"), ftInteger);

  SetTask(tr("Creating New Tables"));
  DefineTables();
  SetTask(tr("Creating New Views"));
  DefineViews();
  // SQLite keeps keys in the table's text: they come with the tables.
  if (ProviderType() == ptSQLite)
    DefineKeys(true);
  SetTask(tr("Processing Information"));
  RunModel();

  BeginData();
  SetTask(tr("Migrating Opp Data"));
  MigrateOldTables();
  // MigrateHistory writes 'BLANK' as control value into these three tables. The condition limits
  // FillControls to such rows, so notes that already have a control value keep it.
  for (const char *t : {"QV_OPPORTUNITY_HISTORY", "QV_OPPORTUNITY_EVENT", "QV_NOTE"}) {
    const QString table = L(t);
    const QString prefix = table == QLatin1String("QV_NOTE")
                               ? QStringLiteral("NO")
                               : (table == QLatin1String("QV_OPPORTUNITY_HISTORY") ? QStringLiteral("OH")
                                                                                    : QStringLiteral("OE"));
    FillControls(table, prefix + QStringLiteral("_KEY"), prefix + QStringLiteral("_CONTROL"),
                 prefix + QStringLiteral("_CONTROL = 'BLANK'"));
  }
  // Filter fields and dictionary are rows, so a database that is to stay empty goes without them.
  if (!fCreateEmpty) {
    SetTask(tr("Updating Filter Field Table"));
    UpdateFilterFields();
    SetTask(tr("Updating Report Engine Data Dictionary"));
    UpdateDataDictionary();
  }
  // A false result is logged here; the error flag then decides whether the property views below
  // are rebuilt.
  if (!EndData())
    WriteLogEntry(tr("One or more errors present in Opportunity schema change"), tr("Rolling back changes"));

  // A new database has no old property views to replace. After an error the existing ones are left
  // as they are.
  if (!fNewDB && !fErrorFlag) {
    SetTask(tr("Updating Opportunity Property Views"));
    UpdatePropertyViews();
  }
  // The keys come once the data is in place.
  SetTask(tr("Creating Primary and Foreign Keys for New Tables"));
  // Keys added before the move would be checked against half-moved data, such as a child row whose
  // parent is still to come.
  DefineKeys(true);
  RunModelConstraints();
  return FinishStep(tr("Adding the opportunity tables to the database was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}
