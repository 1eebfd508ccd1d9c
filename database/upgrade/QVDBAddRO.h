#pragma once

#include "QVDBUpgradeStep.h"

// The options table, the five report-engine tables with their identity
// handling per engine, the type table with its built-in rows, the six
// reporting views, the report data dictionary, and the default report
// folders and items read from the data file delivered beside the programs.
class TQVDBAddRO : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBAddRO)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB);
  // The step's work is all on the database: tables, views, keys, indexes,
  // the numbering of the report tables, the types and the report
  // dictionary (written together, so the last row stands for them all).
  bool Finished();

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  void DropKeys() {}

  // The default-reports file: a SQLite file with the tables QV_RB_FOLDER
  // and QV_RB_ITEM, looked for beside the programs. Empty when none is
  // found. A test or an installation may name another file.
  static QString DefaultReportsFile();
  static void SetDefaultReportsFile(const QString &aPath);

  // The text of one of the six reporting views for the engine.
  static QString ViewSQL(const QString &aViewName, TADOProviderType aProvider);

private:
  void DefineViews();
  void RebuildOldViews();
  void CreateIdentities();
  void ImportDefaultReports();
  void WriteTypeRows();
  void WriteDataDictionary();
};
