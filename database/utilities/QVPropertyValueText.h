#pragma once

#include "QVPropertyDef.h"

#include <QString>

class TQVProperty;

// The text of a property value as the properties tab shows and takes it,
// apart from the widgets. "No value" (-1 for numbers, 0 for dates) shows as
// an empty text, so a cleared value stays cleared after a refresh.
class TQVPropertyValueText
{
public:
  TQVPropertyValueText() = delete;

  // The shown text of aProp (may be null) for a definition of aType. A
  // number still held as text shows converted (or as the text when it does
  // not convert); the record is not changed.
  static QString ValueText(TQVProperty *aProp, TQVPropType aType);
  // Stores aText typed into a text, list or date row (view codes 1, 21, 22
  // and 4); the text shown, confirmed unchanged, changes nothing. False,
  // with the message for the user in aError and the value unchanged, when
  // a number or a date does not convert; an empty text clears the value.
  static bool StoreText(TQVProperty &aProp, TQVPropType aType, int aView, const QString &aText, QString &aError);
  // The date text of a date row, and its reading; false when not a date.
  static QString DateText(double aDate);
  static bool DateFromText(const QString &aText, double &aDate);
};
