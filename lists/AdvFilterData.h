#pragma once

#include "QVFilter.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;

// One line of an advanced filter's saved data (FI_SQLDATA): a criterion of
// ten items or a group separator of two. Items are kept as the texts they
// are stored as, so a line read and written again is the same text.
struct TAdvFilterLine
{
  bool GroupSeparator = false;
  QString ContactKind = QStringLiteral("cffi__AllContacts"); // 0
  QString ItemKey;                                           // 1: fixed key or property tab key
  QString PropKey;                                           // 2: property definition key
  QString Operator;                                          // 3 (the separator's And/Or text)
  QString ListValue;                                         // 4
  QString TextValue;                                         // 5
  QString Days = QStringLiteral("0");                        // 6
  QString Date1 = QStringLiteral("0");                       // 7: day serial
  QString Date2 = QStringLiteral("0");                       // 8
  QString LineOption = QStringLiteral("clot_End");           // 9

  QString ToLine() const;
  // False, leaving the line as it was, unless the text holds two items
  // starting with "NewGroup" or ten items.
  bool FromLine(const QString &aText);
};

// Day serials (days since 30 December 1899) of the date boxes: written as
// whole days, the same in every locale; read with either decimal separator,
// since older data was written with the locale's.
QString QVFilterSerialText(double aSerial);
double QVFilterSerialValue(const QString &aText);

// The phone/address filter's saved data: apply-to and 13 criteria of an
// operator index (-1 for none) and a value.
struct TPhoneAddrFilterData
{
  static constexpr int CriterionCount = 13;
  int ApplyTo = 0;
  int Operator[CriterionCount] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  QString Value[CriterionCount];

  QString ToText() const;
  // False, leaving the data as it was, unless the text holds 14 items.
  bool FromText(const QString &aText);
};

// Storing filters in QV_FILTER from the filter windows.
class TQVFilterStore
{
  Q_DECLARE_TR_FUNCTIONS(TQVFilterStore)

public:
  // FI_SQLTEXT and FI_SQLDATA hold this many characters.
  static constexpr int MaxTextLength = 2000;

  // False with the reason when a text is longer than its column holds;
  // engines differ (one refuses, another may cut), so none is sent.
  static bool TextsFit(const QString &aSQLText, const QString &aSQLData, QString &aError);
  // A private filter is listed by its creator's name: without a known name
  // it would show for everyone without one.
  static bool CanBePrivate(TQVDBDataFiller *aFiller);
  // Adds and saves a new filter; on failure the filter list is as before
  // and aError says why.
  static bool SaveNew(TQVDBDataFiller *aFiller, const QString &aName, bool aPrivate, const QString &aSQLText,
                      const QString &aSQLData, const QString &aSQLEnglish, TQVFilterType aType,
                      TQVFilterOutput aOutput, int &aFIKey, QString &aError);
  // Writes new texts into a saved filter (the caller checked the rights).
  static bool SaveExisting(TQVDBDataFiller *aFiller, TQVFilter *aFilter, const QString &aSQLText,
                           const QString &aSQLData, const QString &aSQLEnglish, TQVFilterType aType,
                           TQVFilterOutput aOutput, QString &aError);
};
