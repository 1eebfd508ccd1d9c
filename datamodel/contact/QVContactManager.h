#pragma once

#include "QVDateTime.h"
#include "VZDB.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>

// A colour value: red in the lowest byte, green in the second, blue in the
// third.
using TColor = std::int32_t;

// Literal SQL text for the provider of the open connection. Every value
// that enters a statement as text goes through one of these.
QString SQLQuotedStr(const QString &aText);
QString SQLDateTimeLiteral(TADOProviderType aProvider, TDateTime aValue);
QString SQLCurrentTimestamp(TADOProviderType aProvider);
// The same moment for a statement prepared once and run with bound values:
// the literal's expression with "?" where its value stands, and the value
// to bind (a text, or a number rounded as the literal writes it), so that
// both forms store the same moment.
QString SQLDateTimeParameter(TADOProviderType aProvider, TDateTime aValue, QVariant &aBound);
// A number bound in place of an SQLExponentNumber literal: rounded to the
// literal's digits, so that it is stored alike.
double SQLExponentValue(double aValue);
TColor HTMLColorToColor(const QString &aHTMLColor);
QString ColorToHTMLColor(TColor aColor);

// The number form of the SQL Server and Access literals: 15 significant
// digits, "." as separator, an exponent of at least four digits.
QString SQLExponentNumber(double aValue);

// The data filler belongs to this unit; it has a pair of its own.
#include "QVDBDataFiller.h"
