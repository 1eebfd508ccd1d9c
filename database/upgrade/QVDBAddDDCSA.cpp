/*
 * Upgrade step that creates the tables for modules, CSA entries and filter templates, widens the
 * address email column and fills the list of fields a filter can use. The tables and keys are
 * first declared and then built by RunModel, and Finished declares the same ones to check them.
 * The key tables serve both defining and dropping. The field list goes in last, since its table
 * has to exist by then, and only if no error was flagged before.
 */
#include "QVDBAddDDCSA.h"

#include "QVContactManager.h"

namespace {

struct FilterFieldDef
{
  int Key;
  const char *Field;
  const char *Type;
  const char *Alias;
};

// The number becomes FF_KEY, which FD_FF_KEY in the filter details refers to, so renumbering a row
// would point saved filters at another field. New fields need a number that is not yet used.
// QT_TRANSLATE_NOOP only marks the alias for translation; the lookup happens when the row is
// inserted.
constexpr FilterFieldDef kFilterFields[] = {
    {1, "NA_SALUTATION", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Salutation")},
    {2, "NA_MNAME", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Middle Name")},
    {3, "NA_GENERATION", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Generational Qualifier")},
    {4, "NA_GENDER", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Gender")},
    {5, "NA_CREATION_DATE", "DATE", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Contact Creation Date")},
    {6, "CO_OR_DISPLAYNAME", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Contact Organization Name")},
    {7, "PH_DESCRIPTION", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Phone Description")},
    {8, "PH_COUNTRYCODE", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Country Code")},
    {9, "PH_AREACODE", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Area Code")},
    {10, "PH_PHONE", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Phone Number")},
    {11, "PH_EXTENSION", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Extension")},
    {12, "AD_DESCRIPTION", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Address Description")},
    {13, "AD_ADDR", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Address")},
    {14, "AD_CITY", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "City")},
    {15, "AD_STATE", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "State")},
    {16, "AD_ZIP", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Zip")},
    {17, "AD_COUNTRY", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Country")},
    {18, "AD_URL", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "URL")},
    {19, "AD_EMAIL", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Email")},
    {20, "HI_DATE", "DATE", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "History Date")},
    {21, "HI_SUBJECT", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "History Subject")},
    {22, "HI_CREATOR", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "History Creator")},
    {23, "EV_BEGIN_DATE", "DATE", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Event Begin Date")},
    {24, "EV_END_DATE", "DATE", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Event End Date")},
    {25, "EV_SUBJECT", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Event Subject")},
    {26, "EV_MEMO", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Event Memo")},
    {27, "EV_PHONE", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Event Phone")},
    {28, "EV_LOCATION", "STRING", QT_TRANSLATE_NOOP("TQVDBAddDDCSA", "Event Location")},
};

constexpr TQVStepKey kPrimaryKeys[] = {
    {"QV_DDMODULE", "PK_QV_DDMODULE", "MO_KEY"},
    {"QV_DDMODULE_ENTRY", "PK_QV_DDMODULE_ENTRY", "ME_KEY"},
    {"QV_CSA", "PK_QV_CSA", "CS_KEY"},
    {"QV_FILTER_TEMPLATE", "PK_QV_FILTER_TEMPLATE", "FT_KEY"},
    {"QV_FILTER_DETAIL", "PK_QV_FILTER_DETAIL", "FD_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "PK_QV_FILTER_PROPERTY_DETAIL", "FP_KEY"},
    {"QV_FILTER_FIELD", "PK_QV_FILTER_FIELD", "FF_KEY"},
};

// Each row gives the table, the constraint name and the column, then the table and column referred
// to. QV_PID is not created by this step, so it has to be in the database already.
constexpr TQVStepKey kForeignKeys[] = {
    {"QV_DDMODULE_ENTRY", "FK_QV_DDMODULE_ENTRY_MODULE", "ME_MO_KEY", "QV_DDMODULE", "MO_KEY"},
    {"QV_FILTER_DETAIL", "FK_QV_FLTR_DTL_FLTR_TMPLT", "FD_FT_KEY", "QV_FILTER_TEMPLATE", "FT_KEY"},
    {"QV_FILTER_DETAIL", "FK_QV_FLTR_DTL_FLTR_FLD", "FD_FF_KEY", "QV_FILTER_FIELD", "FF_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FK_QV_FPDFT", "FP_FT_KEY", "QV_FILTER_TEMPLATE", "FT_KEY"},
    {"QV_FILTER_PROPERTY_DETAIL", "FK_QV_FLTR_PRPRTY_DTL_PID", "FP_PI_KEY", "QV_PID", "PI_KEY"},
};

QString L(const char *aText)
{
  return QString::fromLatin1(aText);
}

} // namespace

void TQVDBAddDDCSA::DefineTables()
{
  DefineTable(QStringLiteral("QV_DDMODULE"), QStringLiteral("MO_KEY int; MO_NAME str 254"));
  DefineTable(QStringLiteral("QV_DDMODULE_ENTRY"),
              QStringLiteral("ME_KEY int; ME_MO_KEY int; ME_TYPE int N; ME_URL str 254 N"));
  DefineTable(QStringLiteral("QV_CSA"), QStringLiteral("CS_KEY int; CS_NAME str 50; CS_HEIGHT int; CS_ORDER int"));
  DefineTable(QStringLiteral("QV_FILTER_TEMPLATE"), QStringLiteral("FT_KEY int; FT_NAME str 254"));
  DefineTable(QStringLiteral("QV_FILTER_DETAIL"),
              QStringLiteral("FD_KEY int; FD_FT_KEY int; FD_FF_KEY int; FD_OPERATOR str 50"));
  DefineTable(QStringLiteral("QV_FILTER_PROPERTY_DETAIL"),
              QStringLiteral("FP_KEY int; FP_PI_KEY int; FP_FT_KEY int; FP_OPERATOR str 50"));
  DefineTable(QStringLiteral("QV_FILTER_FIELD"),
              QStringLiteral("FF_KEY int; FF_FIELD_NAME str 254; FF_FIELD_TYPE str 25; FF_FIELD_ALIAS str 254"));
}

void TQVDBAddDDCSA::DefineKeys(bool aForeign)
{
  DefineKeyTable(kPrimaryKeys, kForeignKeys, aForeign);
}

void TQVDBAddDDCSA::DropKeys()
{
  // Takes the same two lists as DefineKeys, so a key added there is dropped here too.
  DropKeyTable(kPrimaryKeys, kForeignKeys);
}

// The tables and keys are declared before ModelPresent is asked about them. The step counts as
// finished only if the email column is wide enough and the field list has at least one row, so a
// run that stopped before the filling is not taken for a complete one.
bool TQVDBAddDDCSA::Finished()
{
  DefineTables();
  DefineKeys(true);
  return ModelPresent() && ColumnWidened(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_EMAIL"), 254) &&
         AnyRow(QStringLiteral("select count(*) from QV_FILTER_FIELD"));
}

QString TQVDBAddDDCSA::UpdateDB(bool aNewDB)
{
  fNewDB = aNewDB;
  BeginStep();
  SetProgressMax(fCreateEmpty ? 5 : 4);
  SetTask(tr("Creating New Tables"));
  DefineTables();
  SetTask(tr("Creating Primary and Foreign Keys for New Tables"));
  DefineKeys(true);
  SetTask(tr("Processing Information"));
  RunModel();
  SetTask(tr("Increasing Field Lengths"));
  // QV_ADDRESS is not among the tables declared above, so RunModel does not cover this column and
  // it is widened separately.
  WidenColumn(QStringLiteral("QV_ADDRESS"), QStringLiteral("AD_EMAIL"), 254, true);
  // A database that is to stay empty gets the tables but not the field list. After an error the
  // filling is left out as well, since its table may be missing.
  if (!fCreateEmpty && !fErrorFlag) {
    SetTask(tr("Filling Filter Field Table"));
    BeginData();
    for (const FilterFieldDef &f : kFilterFields) {
      const QString key = QString::number(f.Key);
      // Rows already there are passed over, so a repeated run fills only the gaps: if keys 1 to 10
      // exist, it inserts 11 to 28. Inserting them again would break the primary key on FF_KEY.
      if (Live() && AnyRow(QStringLiteral("select count(*) from QV_FILTER_FIELD where FF_KEY = ") + key))
        continue;
      // The first row gives values (1,'NA_SALUTATION','STRING','Salutation') when the alias is not
      // translated. The alias is stored in the language in use during the upgrade, and since a
      // translation may contain an apostrophe, it has to go through SQLQuotedStr.
      Run(QStringLiteral("insert into QV_FILTER_FIELD (FF_KEY,FF_FIELD_NAME,FF_FIELD_TYPE,FF_FIELD_ALIAS) values (") +
          key + QLatin1Char(',') + SQLQuotedStr(L(f.Field)) + QLatin1Char(',') + SQLQuotedStr(L(f.Type)) +
          QLatin1Char(',') + SQLQuotedStr(tr(f.Alias)) + QLatin1Char(')'));
    }
    EndData();
  }
  return FinishStep(tr("Adding the filter template tables to the database was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}
