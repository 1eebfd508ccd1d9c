#pragma once

#include "QVDBUpgradeStep.h"

#include <span>

// An index on a column that ties a row to its contact (or to an
// opportunity, a note, a group): every load of a contact, every page of a
// grid, every membership list and every foreign-key check on a delete
// reads by one of them, and without the index each of them reads the whole
// table.
struct TQVContactIndexDef
{
  const char *Name;
  const char *Table;
  const char *Columns;
  // Oracle databases get an index on the same column from their base
  // objects and refuse a second one.
  bool OnOracle = true;
};

// Adds every index of the table that is missing, on the tables the
// database has. A new database gets them with its other objects; an older
// one when it is upgraded. Stamps no version; a second run finds the
// indexes and does nothing.
class TQVDBContactIndexes : public TQVDBUpgradeStep
{
  Q_DECLARE_TR_FUNCTIONS(TQVDBContactIndexes)

public:
  using TQVDBUpgradeStep::TQVDBUpgradeStep;

  static std::span<const TQVContactIndexDef> Definitions();
  // The upper-cased name indexes the search panels read, as the provider
  // writes them (none where the engine cannot index an expression).
  static std::span<const TQVContactIndexDef> SearchDefinitions(TADOProviderType aProvider);
  // The upper-cased e-mail address and street the duplicate check compares,
  // where the provider can index them (none elsewhere). On MariaDB they are
  // on generated upper-cased copies of the columns.
  static std::span<const TQVContactIndexDef> DuplicateDefinitions(TADOProviderType aProvider);
  // The database has the upper-cased copies (a MariaDB database the step
  // has run on); asks the catalogue, so callers ask once.
  static bool KeepsUpperCasedCopies(TQVADOConnection *aADOCon);
  // What a comparison of an upper-cased column reads: its indexed copy
  // where the database keeps one (aCopies), else the upper-cased column.
  // Both give the same value for every row.
  static QString UpperCasedTerm(TADOProviderType aProvider, bool aCopies, const QString &aColumn);
  // Where the engine cannot index an expression (MariaDB), the
  // upper-cased names are generated columns of QV_NAME that the search
  // indexes are on; the contact view passes each on under its own name.
  struct TSearchColumn
  {
    const char *Column;     // in QV_NAME
    const char *Source;     // the name it holds upper-cased
    const char *ViewColumn; // in QV_CONTACT
    const char *ViewSource; // the view's column of Source
  };
  static std::span<const TSearchColumn> SearchColumns(TADOProviderType aProvider);
  // Whether the connection's contact view has every search column; tells
  // TQVSQL so (SetSearchColumnsInView) and answers it.
  static bool NoteSearchColumns(TQVADOConnection *aADOCon);
  // The statement that adds a search column to QV_NAME.
  static QString SearchColumnSQL(const TSearchColumn &aColumn);
  // Some index of the table is missing on a table the database has.
  static bool Due(TQVADOConnection *aADOCon);

  // Empty on success, else the step's message with the first error.
  QString UpdateDB();
};
