#pragma once

#include "QVDBUpgradeStep.h"

// The e-mail template folders and templates, the task-completed column of
// events and the rebuilt event views; stamps 7.4 / 0.
class TQVDBEmailTemplate : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBEmailTemplate)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 7.4; }
  double VersionMinor() const override { return 0; }

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  void DropKeys();
};

// The separate e-mail address table, the title and active columns of
// contacts and the rebuilt contact view; stamps 9 / 0.
class TQVDBQV9PRD : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBQV9PRD)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 9; }
  double VersionMinor() const override { return 0; }

  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  void DropKeys();
};

// The report dictionary field for the body of opportunity history notes;
// stamps 9 / 2. Exactly one such row marks an up-to-date database.
class TQVDBQV902RB_FIELD : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBQV902RB_FIELD)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  double VersionMajor() const override { return 9; }
  double VersionMinor() const override { return 2; }

  QString UpdateDB(bool aNewDB, bool aUseProgressBarScreen);
};
