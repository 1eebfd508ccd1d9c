#pragma once

#include "IQVOutputHost.h"

#include <QCoreApplication>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// One piece of a statement as the engines read it: what stands in quotes
// (texts, quoted names) and comments is never taken for a keyword.
struct TQVSQLToken
{
  enum TKind { tkSpace, tkComment, tkWord, tkNumber, tkString, tkQuotedName, tkPunct };
  TKind Kind = tkSpace;
  QString Text;

  bool Significant() const { return Kind != tkSpace && Kind != tkComment; }
  // A bare word in any letter case.
  bool IsWord(const char *aUpper) const;
  // The name a word or a quoted name stands for, upper-cased; empty for
  // every other kind.
  QString Name() const;
};

// The statement cut into pieces; false when a text, a quoted name or a
// comment is not closed (the pieces then end there).
bool QVTokenizeSQL(const QString &aSQL, QList<TQVSQLToken> &aTokens);

// Checks of report statements and the rewrites every report statement goes
// through before it runs.
class TQVReportSQL
{
  Q_DECLARE_TR_FUNCTIONS(TQVReportSQL)

public:
  // The keys of a comma list, each a whole number; false with the reason
  // when one is not, or when the list is empty.
  static bool ParseKeyList(const QString &aKeys, QStringList &aParsed, QString &aError);

  // Why a report statement may not run, or empty: it must be one SELECT,
  // change nothing, and name neither the utility, security and directory
  // tables nor a property's view whose key is not in aReadablePropKeys.
  static QString RefusalOfReportSQL(const QString &aSQL, const QSet<int> &aReadablePropKeys);

  // Why a script's command may not run, or empty: no DELETE, DROP,
  // TRUNCATE, ALTER, GRANT or REVOKE anywhere, one statement only, and
  // none of the utility, security and directory tables.
  static QString RefusalOfCommand(const QString &aSQL);

  // Puts every read of the contact table and views and of the opportunity
  // view in place of a select of the rows aCondition (a condition on the
  // named key column, empty for none) lets through, so that a report reads
  // only what its user may read.
  static QString ApplyRowSecurity(const QString &aSQL,
                                  const std::function<QString(const QString &aKeyColumn)> &aCondition);

  // The message a refused DELETE shows.
  static QString DeleteRefusedText();
};
