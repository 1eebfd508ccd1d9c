/*
 * Writes merge codes of the form "{*...*}" and resolves one code to its value for a contact. The
 * two list builders produce the codes and GetFieldValue reads them back, so the wording of the
 * basic codes and the place of the key in the property codes must match on both sides. No state is
 * kept between calls.
 */
#include "CLU.h"

#include "QVContact.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"

void TCLU::GenerateBasicMergeValuesList(QStringList &aList, bool aClearFirst)
{
  // Without clearing, the codes are appended, so both builders can fill the same list.
  if (aClearFirst)
    aList.clear();
  aList << QStringLiteral("{*Display Name*}") << QStringLiteral("{*First Name*}") << QStringLiteral("{*Middle Name*}")
        << QStringLiteral("{*Last Name*}") << QStringLiteral("{*Salutation*}") << QStringLiteral("{*Gender*}")
        << QStringLiteral("{*Generational Qualifier*}") << QStringLiteral("{*Organization Name*}")
        << QStringLiteral("{*Contact Key*}") << QStringLiteral("{*Referral_Key*}");
}

void TCLU::GeneratePropMergeValuesList(TQVTabList *aTabs, QStringList &aList, bool aClearFirst)
{
  // Clearing comes before the null test, so a null aTabs with aClearFirst still leaves an empty
  // list.
  if (aClearFirst)
    aList.clear();
  if (!aTabs)
    return;
  for (int i = 0; i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    if (!tab || !tab->PropertyDefs())
      continue;
    const int type = int(tab->TabType());
    // Every tab type other than 1 is labelled as an organization.
    const QString kind = type == 1 ? QStringLiteral("Person") : QStringLiteral("Organization");
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; d < defs->Count(); ++d) {
      TQVPropDef *def = defs->GetPropDef(d);
      if (!def)
        continue;
      // Type 1, key 42, tab "Private" and definition "Hobby" give
      // "{*1|42|||Person:Private:Hobby*}". Only the key is read back; the words after the bars are
      // for the reader.
      aList << QStringLiteral("{*") + QString::number(type) + QLatin1Char('|') + QString::number(def->DBKey()) +
                   QStringLiteral("|||") + kind + QLatin1Char(':') + tab->Description() + QLatin1Char(':') +
                   def->Description() + QStringLiteral("*}");
    }
  }
}

void TCLU::GetFieldValue(TQVContactData *aContact, int aOppKey, QString &aValue, const QString &aMergeCode)
{
  // Cleared first, so each path below that finds nothing returns an empty value.
  aValue.clear();
  if (!aContact)
    return;
  const QString &c = aMergeCode;
  if (c == QLatin1String("{*Display Name*}"))
    aValue = aContact->DisplayName();
  else if (c == QLatin1String("{*First Name*}"))
    aValue = aContact->FirstName();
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
    // Only a contact of this class can have a company; for others the value stays empty.
    if (auto *asc = dynamic_cast<TQVContactAscCompData *>(aContact))
      if (TQVCompanyData *company = asc->Company())
        aValue = company->DisplayName();
  } else if (c == QLatin1String("{*Contact Key*}"))
    aValue = QString::number(aContact->DBKey());
  else if (c == QLatin1String("{*Referral_Key*}"))
    aValue = QString::number(aOppKey);
  else if (c.startsWith(QLatin1String("{*")) && aContact->Properties()) {
    bool ok = false;
    // mid(2) drops "{*", and section 1 is the text between the first two bars: "1|42|||Person..."
    // gives 42. A code without bars gives an empty section, toInt fails and no property is looked
    // up.
    const int defKey = c.mid(2).section(QLatin1Char('|'), 1, 1).toInt(&ok);
    if (ok)
      if (TQVProperty *p = aContact->Properties()->PropertyByPropDefKey(defKey))
        aValue = p->BaseValue();
  }
}

bool IsRTFText(const QString &aText)
{
  return aText.startsWith(QLatin1String("{\\rtf1"), Qt::CaseInsensitive);
}
