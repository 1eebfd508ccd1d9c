#pragma once

#include "VZUtils.h"

#include <QStringList>

class TQVOptionManager;

// The states and provinces the address editors offer, with their postal
// abbreviations: the database's own list (options 9001) or, when it has
// none, the US states, the District of Columbia and the Canadian provinces
// and territories.
class TStateList
{
public:
  // aOptionManager is kept, not owned; without one the built-in list is used.
  explicit TStateList(TQVOptionManager *aOptionManager);

  // First list the names, second the abbreviations.
  TDblStrList &StateList() { return fStateList; }
  const TDblStrList &StateList() const { return fStateList; }
  // One line per state: the name, " (", the abbreviation, ")".
  const QStringList &StateStringList();

  void FillDefaultList();

  // What a state field stores: the abbreviation of the state named aText
  // (in any letter case) when it has one, else aText as typed.
  QString StateAbbreviation(const QString &aText) const;

  // An option's value "Name (AB)" split into its two parts.
  static void SplitStateValue(const QString &aValue, QString &aName, QString &aAbbreviation);

private:
  void LoadStates();

  TQVOptionManager *fOptionManager;
  TDblStrList fStateList;
  QStringList fStateStringList;
};
