#pragma once

#include "QVFilter.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class TQVPropertyManager;

// The statement text a saved filter runs. A filter's stored SQL text was
// written by whoever saved it, possibly another user, so it is never run as
// it stands: advanced and phone/address filters are built again from their
// stored criteria (FI_SQLDATA) with the condition builders, and a saved
// quick filter, which keeps no criteria, runs only when its text is made of
// nothing but the pieces the quick filter itself writes.
class TQVSavedFilterSQL
{
  Q_DECLARE_TR_FUNCTIONS(TQVSavedFilterSQL)

public:
  using TGroupKeyOf = std::function<int(const QString &)>;

  // The FROM and WHERE text of the filter for the provider; false with the
  // reason in aError when the filter cannot be run.
  // aGroupKey, where given, turns the group name of a membership row into
  // the key of the group the running user sees by that name (-1 for none),
  // so that another user's private group of that name is never searched.
  static bool SQLText(const TQVFilter &aFilter, TADOProviderType aProvider, TQVPropertyManager *aPropMan,
                      QString &aSQLText, QString &aError, const TGroupKeyOf &aGroupKey = {});

  // The phone/address filter's text from its saved data (14 items).
  static bool PhoneAddrSQLText(const QString &aSQLData, TADOProviderType aProvider, QString &aSQLText);
  // The advanced filter's text from its saved lines; property rows need the
  // property manager. A property row whose tab or definition it does not
  // know (deleted, or keys that are no numbers) refuses the whole filter,
  // with the reason in aReason.
  static bool AdvancedSQLText(const QString &aSQLData, TADOProviderType aProvider, TQVPropertyManager *aPropMan,
                              QString &aSQLText);
  static bool AdvancedSQLText(const QString &aSQLData, TADOProviderType aProvider, TQVPropertyManager *aPropMan,
                              QString &aSQLText, QString &aReason, const TGroupKeyOf &aGroupKey = {});
  // One saved line of an advanced filter (a criterion or a group
  // separator) appended to the FROM and WHERE texts; the editor's rows make
  // their text through this too, so a filter runs the same when it is made
  // and when it is reopened. aLineOption is the line option index of a
  // criterion (0 And, 1 Or, 4 NewGroup, 5 End), -1 for a separator. False
  // when the line does not read.
  static bool AdvancedLineSQL(const QString &aLine, TADOProviderType aProvider, TQVPropertyManager *aPropMan,
                              QString &aFrom, QString &aWhere, int &aLineOption, QString &aReason,
                              const TGroupKeyOf &aGroupKey = {});
  // True when a quick filter's text holds only contact tables and columns,
  // literals, the builders' keywords and closed parentheses.
  static bool IsQuickFilterText(const QString &aSQLText);
};
