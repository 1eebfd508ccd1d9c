#pragma once

#include "QVDBUpgradeStep.h"

// The directory and rights tables, the contact rights view and the
// master-password column; besides, the conversion of a database of the
// oldest design (tables without the QV_ prefix) into the current base
// schema, and the writing of a new master password.
class TQVDBAddSecurity : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBAddSecurity)

public:
  TQVDBAddSecurity(TQVADOConnection *aADOCon, TQVDBProgressBar *aProgressBar, TQVDBTaskLabel *aTaskLabel,
                   const QString &aMDP, const QString &aLogFileName);

  // Converts an unprefixed database and secures it; empty on success.
  QString UpdateDB(const QString &aDBName);
  // The level a converted database is stamped with; later steps stamp
  // higher.
  static constexpr double kConvertedMajor = 6;
  static constexpr double kConvertedMinor = 1;
  // The conversion of the oldest design began on the database and did not
  // finish (a run killed or failed halfway).
  static bool ConversionUnfinished(TQVADOConnection *aADOCon);
  // Runs the conversion again on such a database, with the name and master
  // password the first run stored.
  QString ResumeConversion();
  // Stores a new encoded master password in QV_UTIL.
  void SecureDB(const QString &aMDP);

  void DefineTables();
  void DefineKeys(bool aForeign = true);
  void DefineViews();
  // Adds QV_UTIL.UT_MDP when it is missing.
  void AddMDPColumn();
  void DropKeys();
  // Widens the columns the oldest design kept short; never narrows one.
  void WidenFields();
  // The security objects of a database in one go: tables, keys, view and
  // the password column.
  bool CreateSecurityObjects();

  // Makes the contact rights view afresh: older databases carry a text
  // that opens every contact through a row of everybody on one contact.
  QString RebuildSecurityView();
  // The view's text as the engine keeps it (empty when there is none) is
  // not the current one.
  static bool SecurityViewOutdated(TADOProviderType aProvider, const QString &aDefinition);

  // The tables of the oldest design, in the order their rows are moved.
  static const QStringList &OldTables();

private:
  void DropOldKeys();
  void MoveOldData();
  void DropOldViews();

  QString fMDP;
  QString fDBName;
};
