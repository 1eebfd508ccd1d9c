/*
 * Brings a database up by three separate steps: folders and templates for e-mail, a table of
 * e-mail addresses per contact, and a data dictionary entry for the body of an opportunity's
 * history. The first two describe their tables and keys and have RunModel carry the description
 * out, then alter older tables and views only where the database is not new. Dictionary and row
 * changes come last, between BeginData and EndData, since they concern columns the earlier part
 * provides. Each UpdateDB returns what FinishStep makes of its failure message.
 */
#include "QVDBEmailTemplate.h"

#include "QVDBAccess.h"
#include "QVDBAddOpp.h"
#include "QVDBAddRO.h"

// ---------------------------------------------------------------------------
// E-mail templates

void TQVDBEmailTemplate::DefineTables()
{
  // N marks a column that may be null. EF_PARENT_KEY has it, so a top folder can exist without a
  // parent.
  DefineTable(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_KEY int; EF_PARENT_KEY int N; EF_DESC str 254 N; "
                                                             "EF_CONTROL str 36 N; EF_TIMESTAMP dt N"));
  // ET_EF_KEY has no N: a template cannot be stored outside a folder, so its folder row has to be
  // written first.
  DefineTable(QStringLiteral("QV_EMAILTEMPLATE"),
              QStringLiteral("ET_KEY int; ET_EF_KEY int; ET_DESC str 254 N; ET_CREATOR str 254 N; ET_SUBJECT str 254 "
                             "N; ET_HEADERS str 254 N; ET_PLAINTEXT str 2000 N; ET_HTMLTEXT str 2000 N; "
                             "ET_PRIVATE_FLAG int N; ET_ACTIVE int N; ET_CONTROL str 36 N; ET_CREATION_DATE dt N; "
                             "ET_TIMESTAMP dt N"));
}

// Primary keys are defined first because both foreign keys refer to EF_KEY. With aForeign false
// the tables keep only their primary keys.
void TQVDBEmailTemplate::DefineKeys(bool aForeign)
{
  DefinePrimary(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("PK_EF"), QStringLiteral("EF_KEY"));
  DefinePrimary(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("PK_ET"), QStringLiteral("ET_KEY"));
  if (!aForeign)
    return;
  // The folder tree is a reference from the table to itself: a folder with EF_PARENT_KEY 7 needs a
  // row with EF_KEY 7, while a null parent is not checked.
  DefineForeign(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("FK_EF_EF"), QStringLiteral("EF_PARENT_KEY"),
                QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_KEY"));
  DefineForeign(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("FK_ET_EF"), QStringLiteral("ET_EF_KEY"),
                QStringLiteral("QV_ETFOLDERS"), QStringLiteral("EF_KEY"));
}

// The reverse order of DefineKeys: PK_EF is still referred to by FK_EF_EF and FK_ET_EF, and
// engines refuse to drop a primary key in that state. The last argument is true for a primary key,
// false for a foreign one.
void TQVDBEmailTemplate::DropKeys()
{
  DropKey(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("FK_EF_EF"), false);
  DropKey(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("FK_ET_EF"), false);
  DropKey(QStringLiteral("QV_ETFOLDERS"), QStringLiteral("PK_EF"), true);
  DropKey(QStringLiteral("QV_EMAILTEMPLATE"), QStringLiteral("PK_ET"), true);
}

QString TQVDBEmailTemplate::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  BeginStep(aNewDB, aUseProgressBarScreen, aNewDB ? 2 : -1);
  SetTask(tr("Adding new tables"));
  DefineTables();
  // The keys the folders and templates were always meant to have.
  SetTask(tr("Adding Constraints"));
  DefineKeys(true);
  RunModel();
  // On a new database this step leaves QV_EVENT and the two event views alone. On an older one the
  // column goes in before the views are defined again.
  if (!fNewDB) {
    SetTask(tr("Update Existing Schema"));
    AddColumn(QStringLiteral("QV_EVENT"), QStringLiteral("EV_TASKCOMPLETED"), ftInteger);
    SetTask(tr("Modifying Event Views"));
    DefineView(QStringLiteral("QV_EVENT_VIEW"), TQVDBAddRO::ViewSQL(QStringLiteral("QV_EVENT_VIEW"), ProviderType()));
    DefineView(QStringLiteral("QV_OPPORTUNITY_EVENT_VIEW"), TQVDBAddOpp::EventViewSQL(ProviderType()));
    RunModel();
  }
  BeginData();
  SetTask(tr("Updating Data Dictionary"));
  // Entered under the view's name, not the table's, and for new and older databases alike.
  DictField(QStringLiteral("QV_EVENT_VIEW"), QStringLiteral("EV_TASKCOMPLETED"), QStringLiteral("Event Task Completed"),
            QStringLiteral("dtInteger"));
  DictField(QStringLiteral("QV_OPPORTUNITY_EVENT_VIEW"), QStringLiteral("OE_TASKCOMPLETED"),
            QStringLiteral("Opportunity Event Task Completed"), QStringLiteral("dtInteger"));
  EndData();
  return FinishStep(tr("Adding the e-mail template tables to the database was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}

// ---------------------------------------------------------------------------
// E-mail table

void TQVDBQV9PRD::DefineTables()
{
  // The last two columns are named AD_, not EM_. QV_ADDRESS has an AD_CONTROL too, so a query
  // joining both tables must qualify it. EM_RO and AD_CONTROL have no N, so an insert must supply
  // them.
  DefineTable(QStringLiteral("QV_EMAIL"), QStringLiteral("EM_KEY int; EM_NA_KEY int; EM_DESCRIPTION str 50 N; "
                                                         "EM_EMAIL str 254 N; EM_RO int; AD_CONTROL str 36; "
                                                         "AD_TIMESTAMP dt N"));
}

void TQVDBQV9PRD::DefineKeys(bool aForeign)
{
  DefinePrimary(QStringLiteral("QV_EMAIL"), QStringLiteral("PK_EMAIL"), QStringLiteral("EM_KEY"));
  // This key needs QV_NAME to exist already, with NA_KEY as its key; aForeign false avoids that
  // dependence.
  if (aForeign)
    DefineForeign(QStringLiteral("QV_EMAIL"), QStringLiteral("FK_EMAIL_NAME"), QStringLiteral("EM_NA_KEY"),
                  QStringLiteral("QV_NAME"), QStringLiteral("NA_KEY"));
}

void TQVDBQV9PRD::DropKeys()
{
  DropKey(QStringLiteral("QV_EMAIL"), QStringLiteral("FK_EMAIL_NAME"), false);
  DropKey(QStringLiteral("QV_EMAIL"), QStringLiteral("PK_EMAIL"), true);
}

QString TQVDBQV9PRD::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  BeginStep(aNewDB, aUseProgressBarScreen, aNewDB ? 2 : -1);
  SetTask(tr("Adding new tables"));
  DefineTables();
  SetTask(tr("Adding Constraints"));
  DefineKeys(true);
  RunModel();
  if (!fNewDB) {
    SetTask(tr("Update Existing Schema"));
    // Both columns must be there before the update below, which reads and sets NA_ACTIVE.
    AddColumn(QStringLiteral("QV_NAME"), QStringLiteral("NA_TITLE"), ftString, 50);
    AddColumn(QStringLiteral("QV_NAME"), QStringLiteral("NA_ACTIVE"), ftInteger);
    SetTask(tr("Modifying Event Views"));
    // The contact view as the database creation makes it, so that an
    // upgraded database and a new one show the same columns.
    RebuildContactView();
    // On a repeated run a contact with NA_ACTIVE 0 stays 0; only a null becomes 1.
    BeginData();
    // Every contact that existed before is active; one a user has marked
    // since an interrupted earlier run keeps its mark.
    Run(QStringLiteral("UPDATE QV_NAME SET NA_ACTIVE = 1 WHERE NA_ACTIVE IS NULL"));
    EndData();
  }
  return FinishStep(tr("Adding the e-mail address table to the database was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}

// ---------------------------------------------------------------------------
// History note report field

QString TQVDBQV902RB_FIELD::UpdateDB(bool aNewDB, bool aUseProgressBarScreen)
{
  // This step defines no table or key, so there is no RunModel, and new and older databases get
  // the same entry.
  BeginStep(aNewDB, aUseProgressBarScreen, aNewDB ? 2 : -1);
  BeginData();
  SetTask(tr("Updating Data Dictionary"));
  DictField(QStringLiteral("QV_OPPORTUNITY_HISTORY_VIEW"), QStringLiteral("NO_NOTE"), QStringLiteral("History Body"),
            QStringLiteral("dtMemo"));
  EndData();
  return FinishStep(tr("Adding the history note report field to the database was unsuccessful.  Please check "
                       "appropriate log files for more information."));
}
