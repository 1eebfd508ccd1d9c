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
  // One property code, "{*" T "|" K "|||" W ":" tab ":" property "*}".
  static QString GeneratePropMergeValue(int aTabType, int aPropDefKey, const QString &aPropDesc,
                                        const QString &aTabDesc, const QString &aWord);
  // The stored value of a person or organization property code; empty
  // when T is no number, not 1 or 2, or the contact has no such value.
  static QString GetPropertyFieldValue(TQVContactData *aContact, const QString &aMergeCode);
  // The value of a code for the contact; empty when the code names nothing
  // the contact has. "{*Title*}", which the picker offers, gives the title.
  static void GetFieldValue(TQVContactData *aContact, int aOppKey, QString &aValue, const QString &aMergeCode);
};

// True when the text starts with the rich-text header, case ignored.
bool IsRTFText(const QString &aText);
