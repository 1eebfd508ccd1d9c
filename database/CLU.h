#pragma once

#include <QString>
#include <QStringList>

class TQVContactData;
class TQVTabList;

// The merge codes of the documents subsystem that the data module and the
// expanded views need: the placeholders of launcher command lines and the
// value each stands for in one contact.
class TCLU
{
public:
  TCLU() = delete;

  // The ten basic codes, "{*Display Name*}" to "{*Referral_Key*}".
  static void GenerateBasicMergeValuesList(QStringList &aList, bool aClearFirst);
  // One code per property definition of every tab, in tab order.
  static void GeneratePropMergeValuesList(TQVTabList *aTabs, QStringList &aList, bool aClearFirst);
  // The value of a code for the contact; empty when the code names nothing
  // the contact has.
  static void GetFieldValue(TQVContactData *aContact, int aOppKey, QString &aValue, const QString &aMergeCode);
};

// True when the text starts with the rich-text header, case ignored.
bool IsRTFText(const QString &aText);
