#pragma once

#include "QVDateTime.h"
#include "QVSQL.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TQVDBDataFiller;

// What the opportunity grid asks of the statement it runs.
struct TOppGridQuerySpec
{
  TADOProviderType Provider = ptUnknownProvider;
  // Comma text of e-mail addresses: only opportunities of contacts (and of
  // their organisations) with one of them.
  QString EIEmail;
  // A FROM and WHERE text that replace the builder's defaults (a search
  // panel's or a filter's); empty for none.
  QString QFSQLFrom;
  QString QFSQLWhere;
  bool ShowCompleted = false;
  TOppGridSearchOn SearchOn = ogsoDisplayName;
  // Row security: outside the administrator mode, on a secured database.
  bool Security = false;
  QString cuLDKey;
  QStringList cuGroupLDKeys;
  TDateTime Today = 0;
};

// The statement as the paging grid takes it: the rows without their order,
// and the order.
struct TOppGridStatement
{
  QString Unordered;
  QString OrderBy;
  QString SQL() const { return OrderBy.isEmpty() ? Unordered : Unordered + QLatin1Char(' ') + OrderBy; }
};

// One row of the grid an action works on.
struct TOppGridRow
{
  int NAKey = -1;
  int OOKey = -1;
  QString DisplayName;
  QString TypeName;
};

// The rules of the opportunity grid that need no window: its statement,
// the e-mail narrowing and deleting the selected rows.
class TOppGridRules
{
  Q_DECLARE_TR_FUNCTIONS(TOppGridRules)

public:
  TOppGridRules() = delete;

  // " AND (LOWER(AD_EMAIL) = '...' OR ...)": each address compared whole,
  // letter case aside; an address is a literal, never a pattern.
  static QString EmailCondition(const QString &aEmails);
  static TOppGridStatement BuildStatement(const TOppGridQuerySpec &aSpec);

  // Deletes each row whose contact the user may modify (with its history
  // and property values); the others are handed to aRefused, one call per
  // row, and left alone. Returns the number deleted; a failed deletion
  // goes to aFailed with the data layer's text.
  static int DeleteOpps(TQVDBDataFiller &aFiller, const QList<TOppGridRow> &aRows,
                        const std::function<void(const TOppGridRow &)> &aRefused,
                        const std::function<void(const TOppGridRow &, const QString &)> &aFailed = {});

  // The questions and the refusal of the delete command.
  static QString DeleteOneQuestion(const TOppGridRow &aRow);
  static QString DeleteManyQuestion(int aCount);
  static QString NoModifyText(const QString &aDirectoryName);
};
