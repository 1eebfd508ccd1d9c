/*
 * Builds the placeholder codes used in merges and looks up the value of a code for one contact.
 * The two list methods produce codes for a user to choose from. GetFieldValue resolves a code,
 * trying the fixed names first and handing whatever is left to GetPropertyFieldValue, which reads
 * the numbers that GeneratePropMergeValue wrote. Writer and reader of that format must therefore
 * change together.
 */
#include "CLU.h"

#include "QVContact.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"

void TCLU::GenerateBasicMergeValuesList(QStringList &aList, bool aClearFirst)
{
  if (aClearFirst)
    aList.clear();
  aList << QStringLiteral("{*Display Name*}") << QStringLiteral("{*First Name*}") << QStringLiteral("{*Middle Name*}")
        << QStringLiteral("{*Last Name*}") << QStringLiteral("{*Salutation*}") << QStringLiteral("{*Gender*}")
        << QStringLiteral("{*Generational Qualifier*}") << QStringLiteral("{*Organization Name*}")
        << QStringLiteral("{*Contact Key*}") << QStringLiteral("{*Referral_Key*}");
}

// With aClearFirst false the codes are appended, so basic and property codes can share one list.
// Without tabs the list is still cleared when asked. Type 1 is worded as Person and every other
// type as Organization.
void TCLU::GeneratePropMergeValuesList(TQVTabList *aTabs, QStringList &aList, bool aClearFirst)
{
  if (aClearFirst)
    aList.clear();
  if (!aTabs)
    return;
  for (int i = 0; i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    if (!tab || !tab->PropertyDefs())
      continue;
    const int type = int(tab->TabType());
    const QString kind = type == 1 ? QStringLiteral("Person") : QStringLiteral("Organization");
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; d < defs->Count(); ++d) {
      TQVPropDef *def = defs->GetPropDef(d);
      if (!def)
        continue;
      aList << GeneratePropMergeValue(type, def->DBKey(), def->Description(), tab->Description(), kind);
    }
  }
}

// Type 1, key 42, word Person, tab Profile and property Birthday give
// "{*1|42|||Person:Profile:Birthday*}". Only the two numbers are read back; the words after the
// bars are for the reader.
QString TCLU::GeneratePropMergeValue(int aTabType, int aPropDefKey, const QString &aPropDesc, const QString &aTabDesc,
                                     const QString &aWord)
{
  return QStringLiteral("{*") + QString::number(aTabType) + QLatin1Char('|') + QString::number(aPropDefKey) +
         QStringLiteral("|||") + aWord + QLatin1Char(':') + aTabDesc + QLatin1Char(':') + aPropDesc +
         QStringLiteral("*}");
}

// From the example code above, the first two sections between bars are 1 and 42. The type is only
// checked, and the search goes by the definition key alone, so a renamed tab or property does not
// break stored codes.
QString TCLU::GetPropertyFieldValue(TQVContactData *aContact, const QString &aMergeCode)
{
  if (!aContact || !aContact->Properties() || !aMergeCode.startsWith(QLatin1String("{*")))
    return {};
  const QString body = aMergeCode.mid(2);
  bool typeOk = false, keyOk = false;
  const int type = body.section(QLatin1Char('|'), 0, 0).toInt(&typeOk);
  const int defKey = body.section(QLatin1Char('|'), 1, 1).toInt(&keyOk);
  if (!typeOk || !keyOk || (type != 1 && type != 2))
    return {};
  TQVProperty *p = aContact->Properties()->PropertyByPropDefKey(defKey);
  return p ? p->BaseValue() : QString();
}

// The code is compared as a whole and with case. The result is cleared first, so no value of an
// earlier call remains; aValue and aMergeCode must be different strings, or the code would be
// cleared too.
void TCLU::GetFieldValue(TQVContactData *aContact, int aOppKey, QString &aValue, const QString &aMergeCode)
{
  aValue.clear();
  if (!aContact)
    return;
  const QString &c = aMergeCode;
  if (c == QLatin1String("{*Display Name*}"))
    aValue = aContact->DisplayName();
  else if (c == QLatin1String("{*First Name*}"))
    aValue = aContact->FirstName();
  else if (c == QLatin1String("{*Title*}"))
    aValue = aContact->Title();
  else if (c == QLatin1String("{*Middle Name*}"))
    aValue = aContact->MiddleName();
  else if (c == QLatin1String("{*Last Name*}"))
    aValue = aContact->LastName();
  else if (c == QLatin1String("{*Salutation*}"))
    aValue = aContact->Salutation();
  else if (c == QLatin1String("{*Gender*}"))
    aValue = aContact->Gender();
  else if (c == QLatin1String("{*Generational Qualifier*}"))
    aValue = aContact->Generation();
  else if (c == QLatin1String("{*Organization Name*}")) {
    // Only a contact of this class with a company set has an organization name; for others the
    // value stays empty.
    if (auto *asc = dynamic_cast<TQVContactAscCompData *>(aContact))
      if (TQVCompanyData *company = asc->Company())
        aValue = company->DisplayName();
  } else if (c == QLatin1String("{*Contact Key*}"))
    aValue = QString::number(aContact->DBKey());
  else if (c == QLatin1String("{*Referral_Key*}"))
    aValue = QString::number(aOppKey);
  else
    aValue = GetPropertyFieldValue(aContact, c);
}

// The header must be the very first characters: a leading space or line break gives false.
bool IsRTFText(const QString &aText)
{
  return aText.startsWith(QLatin1String("{\\rtf1"), Qt::CaseInsensitive);
}
