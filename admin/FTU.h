#pragma once

#include "QVPropertyDef.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;
class TQVFilterDetail;
class TQVFilterField;
class TQVFilterFieldList;
class TQVFilterPropertyDetail;
class TQVFilterTemplate;
class TQVOppFilterTemplate;

// Field lists, operators and checks of contact and opportunity filter
// templates.
class TFTU
{
  Q_DECLARE_TR_FUNCTIONS(TFTU)

public:
  TFTU() = delete;

  // The operators offered, as shown: by a field's type text ...
  static QStringList OperatorsForField(const QString &aFieldType);
  // ... or by a definition's view (linked and date views) and value type.
  static QStringList OperatorsForPropDef(const TQVPropDef *aPropDef);
  static QStringList OperatorListString();
  static QStringList OperatorListIntFloat();
  static QStringList OperatorListDate();

  // "EQ", "LTE", "GTE" shown as "=", "<=", ">=" and back; other texts pass.
  static QString GetNumberOperatorSymbolFromValue(const QString &aValue);
  static QString GetNumberOperatorValueFromSymbol(const QString &aSymbol);

  // The detail a mode's templates keep on a definition.
  static TQVFilterPropertyDetail *PropDetail(TQVPropDef *aPropDef, TQVFFMode aMode);

  // Every field a template may still take: those whose caption is not in
  // the template; definitions by their name.
  static QList<TQVFilterField *> AvailableFields(TQVFilterFieldList *aAll, const QStringList &aTaken);
  static QList<TQVPropDef *> AvailablePropDefs(TQVPropDefsList *aAll, const QStringList &aTaken);

  // Text fields (and text or linked properties) get "LIKE"; false at the
  // first one without operator, whose name goes to aMissing.
  static bool CheckGFOperators(const QList<TQVFilterField *> &aFields, QString &aMissing);
  static bool CheckPFOperators(const QList<TQVPropDef *> &aPropDefs, TQVFFMode aMode, QString &aMissing);
  static QString MissingOperatorMessage(const QString &aFieldName);

  // Saves a template with its fields and properties in the given order:
  // the template's row, then its detail rows rewritten, all in one
  // transaction. On failure nothing changes in the database, the template
  // keeps its key and aError says why.
  static bool SaveTemplate(TQVDBDataFiller *aFiller, TQVFilterTemplate *aTemplate,
                           const QList<TQVFilterField *> &aFields, const QList<TQVPropDef *> &aPropDefs,
                           QString &aError);
  static bool SaveTemplate(TQVDBDataFiller *aFiller, TQVOppFilterTemplate *aTemplate,
                           const QList<TQVFilterField *> &aFields, const QList<TQVPropDef *> &aPropDefs,
                           QString &aError);
};
