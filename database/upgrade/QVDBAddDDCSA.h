#pragma once

#include "QVDBUpgradeStep.h"

// The tables of the DD modules, of the contact-screen areas and of the
// contact filter templates, with the built-in list of filterable contact
// fields.
class TQVDBAddDDCSA : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBAddDDCSA)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  // Empty on success, else the step's message with the first error.
  QString UpdateDB(bool aNewDB);
  // The step's work is all on the database, its filter fields included
  // (written together).
  bool Finished();

  void DefineTables();
  void DefineKeys(bool aForeign);
  void DropKeys();
};
