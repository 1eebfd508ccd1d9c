#include "QVDBUpgradeSteps.h"

#include "QVDBAccess.h"
#include "QVDBAddAppLauncher.h"
#include "QVDBAddDDCSA.h"
#include "QVDBAddOpp.h"
#include "QVDBAddRO.h"
#include "QVDBAddSecurity.h"
#include "QVDBContactIndexes.h"
#include "QVDBNameOrder.h"
#include "QVDBEmailTemplate.h"
#include "QVDBFiledMailKey.h"
#include "QVDBGroupMemberKey.h"
#include "QVDBKeySources.h"
#include "QVDBManager.h"
#include "QVDBModNLPrim.h"
#include "QVDBNameLinkKey.h"
#include "QVDBOppStatus.h"
#include "QVDBPrimaryKey.h"
#include "QVDBUpdateOpp.h"
#include "QVDBUpdateOppAgain.h"
#include "QVReportLogin.h"
#include "QVSchemaInfo.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// A probe asks whether its table and columns are there, never for their
// rows: a condition no row meets keeps every engine from reading the
// table, so that the checks of an open cost the same at any size.
bool probeRuns(TQVADOConnection *aADOCon, const QString &aSQL)
{
  const bool filtered = aSQL.contains(QLatin1String(" where "), Qt::CaseInsensitive);
  return aADOCon->ExecuteSQL(aSQL + (filtered ? QLatin1String(" and 1 = 0") : QLatin1String(" where 1 = 0")))
      ->ExecSuccess;
}

bool below(double aMajor, double aMinor, double aStepMajor, double aStepMinor);

// The first three steps stamp nothing, and their probe answers as soon as
// their first table is made; on MariaDB a run stopped inside one keeps
// that table. Below the stamp of the fourth step, which runs only after
// them, each is due until the last of its work is there as well.
template <class Step>
bool unstampedStepDue(TQVADOConnection *aADOCon, const char *aProbe, const char *aLogName)
{
  if (!probeRuns(aADOCon, QString::fromLatin1(aProbe)))
    return true;
  double major = 0, minor = 0;
  QVStampedVersion(aADOCon, major, minor);
  if (!below(major, minor, 7, 1))
    return false;
  Step step(aADOCon, nullptr, nullptr, QString::fromLatin1(aLogName));
  return !step.Finished();
}

template <class Step>
QString runStep(const TQVUpgradeStepRun &aRun, const QString &aLogName, bool aCreateEmpty,
                const std::function<QString(Step &)> &aCall)
{
  Step step(aRun.ADOCon, aRun.ProgressBar, aRun.TaskLabel, aLogName);
  if (aRun.Prepare)
    aRun.Prepare(step);
  if (aCreateEmpty)
    step.SetCreateEmpty(aRun.CreateEmpty);
  return aCall(step);
}

// The contact view made afresh; it asks nothing and stamps nothing.
QString rebuildContactView(const TQVUpgradeStepRun &aRun)
{
  TQVDBManager manager(aRun.ADOCon, nullptr, nullptr, QStringLiteral("DBCreate.vzl"), QStringLiteral("QVDBCreate.txt"));
  manager.UpdateContactView();
  return manager.ErrorFlag() ? manager.FirstError() : QString();
}

std::vector<TQVUpgradeStepRow> makeSteps()
{
  std::vector<TQVUpgradeStepRow> rows;
  rows.push_back({1, QStringLiteral("TQVDBAddAppLauncher"), QStringLiteral("select * from QV_APP_LAUNCHER"),
                  QStringLiteral("DBAddAppLauncher.vzl"), -1, 0, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBAddAppLauncher>(r, QStringLiteral("DBAddAppLauncher.vzl"), false,
                                                       [](TQVDBAddAppLauncher &s) { return s.UpdateDB(); });
                  },
                  [](TQVADOConnection *c) {
                    return unstampedStepDue<TQVDBAddAppLauncher>(c, "select * from QV_APP_LAUNCHER",
                                                                 "DBAddAppLauncher.vzl");
                  }});
  rows.push_back({2, QStringLiteral("TQVDBAddRO"), QStringLiteral("select * from QV_OPTIONS"),
                  QStringLiteral("DBAddRO.vzl"), -1, 0, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBAddRO>(r, QStringLiteral("DBAddRO.vzl"), true,
                                               [&r](TQVDBAddRO &s) { return s.UpdateDB(r.NewDB); });
                  },
                  [](TQVADOConnection *c) {
                    return unstampedStepDue<TQVDBAddRO>(c, "select * from QV_OPTIONS", "DBAddRO.vzl");
                  }});
  rows.push_back({3, QStringLiteral("TQVDBAddDDCSA"), QStringLiteral("select * from QV_FILTER_FIELD"),
                  QStringLiteral("DBAddDDCSA.vzl"), -1, 0, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBAddDDCSA>(r, QStringLiteral("DBAddDDCSA.vzl"), true,
                                                  [&r](TQVDBAddDDCSA &s) { return s.UpdateDB(r.NewDB); });
                  },
                  [](TQVADOConnection *c) {
                    return unstampedStepDue<TQVDBAddDDCSA>(c, "select * from QV_FILTER_FIELD", "DBAddDDCSA.vzl");
                  }});
  rows.push_back({4, QStringLiteral("TQVDBModNLPrim"), QStringLiteral("select NL_CONTROL from QV_NAME_LINK"),
                  QStringLiteral("DBAddBasicObjects.vzl"), 7, 1, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBModNLPrim>(r, QStringLiteral("DBAddBasicObjects.vzl"), true,
                                                   [&r](TQVDBModNLPrim &s) {
                                                     return s.UpdateDB(r.UseProgressBarScreen);
                                                   });
                  },
                  // The step adds its columns, the stamp's among them, and
                  // writes the stamp last: any of them missing, or no stamp,
                  // is a run of its own that stopped.
                  [](TQVADOConnection *c) {
                    if (!probeRuns(c, QStringLiteral("select NL_CONTROL from QV_NAME_LINK")))
                      return true;
                    TQVSchemaInfo info(c);
                    for (const auto &[table, column] :
                         {std::pair{"QV_NAME_LINK", "NL_TIMESTAMP"}, {"QV_UTIL", "UT_MINVER_MAJOR"},
                          {"QV_UTIL", "UT_MINVER_MINOR"}})
                      if (!info.ColumnExists(QString::fromLatin1(table), QString::fromLatin1(column)).value_or(true))
                        return true;
                    double major = 0, minor = 0;
                    QVStampedVersion(c, major, minor);
                    return below(major, minor, 7, 1);
                  }});
  // The contact view of the current design; not a step of its own when a
  // database is created (the creation makes the view).
  rows.push_back({5, QStringLiteral("UpdateContactView"), QStringLiteral("select CO_CONTROL from QV_CONTACT where CO_KEY = 0"),
                  QStringLiteral("DBCreate.vzl"), -1, 0, {}, false, [](const TQVUpgradeStepRun &r) {
                    return rebuildContactView(r);
                  }, {}, false});
  rows.push_back({6, QStringLiteral("TQVDBAddOpp"), QStringLiteral("select OY_KEY from QV_OPPORTUNITY_TYPE"),
                  QStringLiteral("DBAddOpp.vzl"), 7.2, 0, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBAddOpp>(r, QStringLiteral("DBAddOpp.vzl"), true, [&r](TQVDBAddOpp &s) {
                      return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                    });
                  }});
  rows.push_back({7, QStringLiteral("TQVDBUpdateOpp"),
                  QStringLiteral("select count(*) from QV_OPPORTUNITIES where OO_CONTROL is null"),
                  QStringLiteral("DBAddOpp.vzl"), 7.2, 1, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBUpdateOpp>(r, QStringLiteral("DBAddOpp.vzl"), true, [&r](TQVDBUpdateOpp &s) {
                      return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                    });
                  }});
  rows.push_back({8, QStringLiteral("TQVDBUpdateOppAgain"), QStringLiteral("select count(*) from QV_CALLLIST_NAME"),
                  QStringLiteral("DBOppUpdateAgain.vzl"), 7.2, 2, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBUpdateOppAgain>(r, QStringLiteral("DBOppUpdateAgain.vzl"), true,
                                                        [&r](TQVDBUpdateOppAgain &s) {
                                                          return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                                                        });
                  }});
  rows.push_back({9, QStringLiteral("TQVDBOppStatus"), QStringLiteral("select count(*) from QV_OPPORTUNITY_STATUS"),
                  QStringLiteral("DBOppStatus.vzl"), 7.4, 0, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBOppStatus>(r, QStringLiteral("DBOppStatus.vzl"), true, [&r](TQVDBOppStatus &s) {
                      s.SetRemoteDB(r.RemoteDB);
                      return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                    });
                  }});
  // The e-mail template step stamps the version the status step stamped:
  // its last row tells whether it finished.
  rows.push_back({10, QStringLiteral("TQVDBEmailTemplate"), QStringLiteral("select count(*) from QV_EMAILTEMPLATE"),
                  QStringLiteral("DBEmailTemplate.vzl"), 7.4, 0,
                  QStringLiteral("select count(*) from %1 where FE_TABLENAME = 'QV_OPPORTUNITY_EVENT_VIEW' and "
                                 "FE_FIELDNAME = 'OE_TASKCOMPLETED'"),
                  true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBEmailTemplate>(r, QStringLiteral("DBEmailTemplate.vzl"), true,
                                                       [&r](TQVDBEmailTemplate &s) {
                                                         return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                                                       });
                  }});
  rows.push_back({11, QStringLiteral("TQVDBQV9PRD"), QStringLiteral("select count(*) from QV_EMAIL"),
                  QStringLiteral("DBEmailTemplate.vzl"), 9, 0, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBQV9PRD>(r, QStringLiteral("DBEmailTemplate.vzl"), true, [&r](TQVDBQV9PRD &s) {
                      return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                    });
                  }});
  rows.push_back({12, QStringLiteral("TQVDBQV902RB_FIELD"), QString(), QStringLiteral("DBEmailTemplate.vzl"),
                  kQVDesignMajor, kQVDesignMinor, {}, true, [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBQV902RB_FIELD>(r, QStringLiteral("DBEmailTemplate.vzl"), true,
                                                       [&r](TQVDBQV902RB_FIELD &s) {
                                                         return s.UpdateDB(r.NewDB, r.UseProgressBarScreen);
                                                       });
                  }});
  // Databases made before the contact rights view was mended carry a view
  // that opens every contact through a row of everybody on one contact:
  // it is made again, whatever level the database is at.
  rows.push_back({13, QStringLiteral("RebuildSecurityView"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {},
                  false,
                  [](const TQVUpgradeStepRun &r) {
                    TQVDBAddSecurity step(r.ADOCon, r.ProgressBar, r.TaskLabel, QString(), QStringLiteral("DBUpdate.vzl"));
                    return step.RebuildSecurityView();
                  },
                  [](TQVADOConnection *aCon) {
                    TQVSchemaInfo info(aCon);
                    const std::optional<QString> text = info.ViewDefinition(QStringLiteral("QV_NAME_SECURITY"));
                    if (!text)
                      return false;
                    // Without the rights tables the database is the security
                    // step's to secure; with them, a view dropped by a run
                    // that stopped before making it again is made now.
                    if (text->isEmpty())
                      return info.TableExists(QStringLiteral("QV_SECURITY")).value_or(false) &&
                             TQVDBAddSecurity::SecurityViewOutdated(aCon->ProviderType(), *text);
                    return TQVDBAddSecurity::SecurityViewOutdated(aCon->ProviderType(), *text);
                  }});
  // Each membership once: repeats that two writers stored are folded, then
  // the key on group and contact keeps it so. A new database gets the key
  // with its other objects.
  rows.push_back({14, QStringLiteral("TQVDBGroupMemberKey"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {},
                  true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBGroupMemberKey>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                        [&r](TQVDBGroupMemberKey &s) { return s.UpdateDB(r.NewDB); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBGroupMemberKey::Due(aCon); }});
  // The indexes of every contact link, last, once every table they are on
  // is there. A database without them is slow, not wrong: users are not
  // refused while they are missing.
  rows.push_back({15, QStringLiteral("TQVDBContactIndexes"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {},
                  true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBContactIndexes>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                        [](TQVDBContactIndexes &s) { return s.UpdateDB(); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBContactIndexes::Due(aCon); }, false});
  // The grid's name index in the collation names sort in, once its table
  // is there. A database whose index still sorts by code point shows names
  // out of alphabetical order, and is slow on the new statements (they no
  // longer match its index), but is not wrong: users are not refused.
  rows.push_back({16, QStringLiteral("TQVDBNameOrder"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {}, true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBNameOrder>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                   [](TQVDBNameOrder &s) { return s.UpdateDB(); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBNameOrder::Due(aCon); }, false});
  // The key sources new rows take their keys from, once every table is
  // there, each starting above the keys its table holds. Without them keys
  // are the maximum plus one, as before: users are not refused.
  rows.push_back({17, QStringLiteral("TQVDBKeySources"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {}, true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBKeySources>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                    [](TQVDBKeySources &s) { return s.UpdateDB(); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBKeySources::Due(aCon); }, false});
  // The server login reports run under, its rights and the row policies
  // that confine it, after every table and view it reads is there. It
  // changes nothing older programs rely on, so it runs without asking; a
  // new database gets it as its last creation step. While it is due,
  // reports are refused on the server; users are not.
  rows.push_back({18, QStringLiteral("QVReportLogin"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {}, false,
                  [](const TQVUpgradeStepRun &r) { return QVReportLogin::Make(r.ADOCon); },
                  [](TQVADOConnection *aCon) { return QVReportLogin::Due(aCon); }, false});
  // Each primary of a contact once per type: repeats that two writers
  // stored are merged into the one the contact shows, then the key on
  // contact and type keeps it so. A database without it lets two writers
  // store two, as before: users are not refused.
  rows.push_back({19, QStringLiteral("TQVDBPrimaryKey"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {}, true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBPrimaryKey>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                    [&r](TQVDBPrimaryKey &s) { return s.UpdateDB(r.NewDB); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBPrimaryKey::Due(aCon); }, false});
  // Each mail filed once for a contact: copies that two programs filed are
  // removed, then the key keeps it so. Without it a mail may be filed
  // twice, as before: users are not refused.
  rows.push_back({20, QStringLiteral("TQVDBFiledMailKey"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {},
                  true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBFiledMailKey>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                      [&r](TQVDBFiledMailKey &s) { return s.UpdateDB(r.NewDB); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBFiledMailKey::Due(aCon); }, false});
  // Each member linked to one company: repeats that two writers stored
  // are merged into the one the contact shows, then the key on the member
  // keeps it so. Without it two users may each give a person a first
  // company, as before: users are not refused.
  rows.push_back({21, QStringLiteral("TQVDBNameLinkKey"), QString(), QStringLiteral("DBUpdate.vzl"), -1, 0, {}, true,
                  [](const TQVUpgradeStepRun &r) {
                    return runStep<TQVDBNameLinkKey>(r, QStringLiteral("DBUpdate.vzl"), false,
                                                     [&r](TQVDBNameLinkKey &s) { return s.UpdateDB(r.NewDB); });
                  },
                  [](TQVADOConnection *aCon) { return TQVDBNameLinkKey::Due(aCon); }, false});
  return rows;
}


// The report-field probe: exactly one row of the history note field.
bool reportFieldPresent(TQVADOConnection *aADOCon)
{
  auto a = aADOCon->ExecuteSQL(QStringLiteral("select * from ") + ReportTableNames().Field +
                               QStringLiteral(" where FE_TABLENAME = 'QV_OPPORTUNITY_HISTORY_VIEW' AND FE_FIELDNAME = "
                                              "'NO_NOTE'"));
  return a->ExecSuccess && a->DataSet() && a->DataSet()->RecordCount() == 1;
}

bool below(double aMajor, double aMinor, double aStepMajor, double aStepMinor)
{
  constexpr double eps = 1e-9;
  if (aMajor < aStepMajor - eps)
    return true;
  return std::fabs(aMajor - aStepMajor) <= eps && aMinor < aStepMinor - eps;
}

} // namespace

const std::vector<TQVUpgradeStepRow> &QVUpgradeSteps()
{
  static const std::vector<TQVUpgradeStepRow> rows = makeSteps();
  return rows;
}

void QVStampedVersion(TQVADOConnection *aADOCon, double &aMajor, double &aMinor)
{
  aMajor = 0;
  aMinor = 0;
  auto a = aADOCon->ExecuteSQL(QStringLiteral("SELECT UT_MINVER_MAJOR, UT_MINVER_MINOR FROM QV_UTIL"));
  TQVQuery *ds = a->DataSet();
  if (!a->ExecSuccess || !ds || !ds->First())
    return;
  aMajor = ds->Field(0).AsFloat();
  aMinor = ds->Field(1).AsFloat();
}

bool QVUpgradeStepDue(const TQVUpgradeStepRow &aRow, TQVADOConnection *aADOCon)
{
  if (!aADOCon || !aADOCon->Connected())
    return false;
  if (aRow.Due)
    return aRow.Due(aADOCon);
  const bool present =
      aRow.ProbeSQL.isEmpty() ? reportFieldPresent(aADOCon) : probeRuns(aADOCon, aRow.ProbeSQL);
  if (!present)
    return true;
  // A database without a stamp predates the stamps, or was not made by the
  // steps at all: the probe alone decides there.
  double major = 0, minor = 0;
  QVStampedVersion(aADOCon, major, minor);
  if (major <= 0)
    return false;
  if (aRow.Major >= 0 && below(major, minor, aRow.Major, aRow.Minor))
    return true;
  // A stamp above the step's comes from a later step, which ran only after
  // this one finished.
  if (!aRow.CompletionSQL.isEmpty() && !below(aRow.Major, aRow.Minor, major, minor))
    return aADOCon->ExecuteScalarSQL(aRow.CompletionSQL.arg(ReportTableNames().Field)) == 0;
  return false;
}

namespace {
const QString kUpgradeRunTable = QStringLiteral("QV_UPGRADE_RUN");
}

bool QVUpgradeRunUnfinished(TQVADOConnection *aADOCon)
{
  return aADOCon && TQVSchemaInfo(aADOCon).TableExists(kUpgradeRunTable).value_or(false);
}

bool QVBeginUpgradeRun(TQVADOConnection *aADOCon)
{
  if (QVUpgradeRunUnfinished(aADOCon))
    return true;
  return aADOCon->ExecuteSQL(QStringLiteral("CREATE TABLE ") + kUpgradeRunTable +
                             QStringLiteral(" (UR_STARTED VARCHAR(50))"))
      ->ExecSuccess;
}

bool QVEndUpgradeRun(TQVADOConnection *aADOCon)
{
  if (!QVUpgradeRunUnfinished(aADOCon))
    return true;
  return aADOCon->ExecuteSQL(QStringLiteral("DROP TABLE ") + kUpgradeRunTable)->ExecSuccess;
}

bool QVUpgradeFinished(TQVADOConnection *aADOCon)
{
  if (!aADOCon || !aADOCon->Connected())
    return false;
  if (QVUpgradeRunUnfinished(aADOCon))
    return false;
  double major = 0, minor = 0;
  QVStampedVersion(aADOCon, major, minor);
  if (below(major, minor, kQVDesignMajor, kQVDesignMinor))
    return false;
  for (const TQVUpgradeStepRow &row : QVUpgradeSteps())
    if (row.RequiredForUsers && QVUpgradeStepDue(row, aADOCon))
      return false;
  return true;
}

QString QVRunUpgradeSteps(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel,
                          const std::function<bool()> &aConfirm)
{
  // A newer program's design is not ours to change: the steps would stamp
  // it down to this program's level and leave its own objects behind.
  double stampMajor = 0, stampMinor = 0;
  QVStampedVersion(aADOCon, stampMajor, stampMinor);
  if (QVNewerDesign(stampMajor, stampMinor))
    return QVNewerDesignText(stampMajor, stampMinor);
  bool confirmed = false;
  // A conversion of the oldest design that stopped halfway leaves its rows
  // in the old tables: the steps would work on empty ones and then fail on
  // their keys. It is finished first.
  if (TQVDBAddSecurity::ConversionUnfinished(aADOCon)) {
    if (aConfirm && !aConfirm())
      return QCoreApplication::translate("QVUpgradeSteps",
                                         "The conversion of this database from the Quorvane 6.0 design was not "
                                         "finished.  It must be finished before the database can be used.");
    confirmed = true;
    TQVDBAddSecurity step(aADOCon, aProgressBar, aTaskLabel, QString(), QStringLiteral("DBUpdate.vzl"));
    const QString result = step.ResumeConversion();
    if (!result.isEmpty())
      return result;
  }
  for (const TQVUpgradeStepRow &row : QVUpgradeSteps()) {
    if (!QVUpgradeStepDue(row, aADOCon))
      continue;
    // The contact view is made again without asking.
    if (row.InCreation && !confirmed) {
      if (aConfirm && !aConfirm())
        continue;
      confirmed = true;
    }
    TQVUpgradeStepRun run;
    run.ADOCon = aADOCon;
    run.ProgressBar = aProgressBar;
    run.TaskLabel = aTaskLabel;
    run.NewDB = false;
    run.UseProgressBarScreen = true;
    if (!QVBeginUpgradeRun(aADOCon))
      return QCoreApplication::translate("QVUpgradeSteps",
                                         "The upgrade could not be started: its mark (the table \"%1\") could not "
                                         "be made.")
          .arg(kUpgradeRunTable);
    const QString result = row.Run(run);
    if (!result.isEmpty())
      return result;
  }
  // Also when nothing was due: a run killed after its last step left its
  // mark.
  if (!QVEndUpgradeRun(aADOCon))
    return QCoreApplication::translate("QVUpgradeSteps", "The upgrade ran to its end, but its mark (the table "
                                                         "\"%1\") could not be removed.")
        .arg(kUpgradeRunTable);
  return {};
}
