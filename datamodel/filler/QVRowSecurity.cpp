#include "QVRowSecurity.h"

#include <QStringList>

namespace {

// How SE_RIGHTS is tested for the Read bit.
enum class BitForm { BitAndFunction, Ampersand, InList };

struct RowSecurityRow
{
  TADOProviderType Type;
  BitForm Bit;
  bool NameSecurityView;
};

// SQLite and engines of unknown dialect take the forms every engine runs:
// the spelled-out rights sets, with a list of values for the bit test where
// the dialect is unknown.
constexpr RowSecurityRow kRows[] = {
    {ptOracle, BitForm::BitAndFunction, true},  {ptMSSQL, BitForm::Ampersand, true},
    {ptDb2, BitForm::BitAndFunction, true},     {ptSybase, BitForm::Ampersand, true},
    {ptPervasive, BitForm::InList, false},      {ptJET, BitForm::InList, false},
    {ptPostgreSQL, BitForm::Ampersand, true},   {ptUnknownProvider, BitForm::InList, false},
    {ptMySQL, BitForm::Ampersand, true},        {ptACE, BitForm::InList, false},
    {ptSQLite, BitForm::Ampersand, false},
};
static_assert(std::size(kRows) == ptSQLite + 1, "one row per provider");

const RowSecurityRow &rowOf(TADOProviderType aType)
{
  for (const RowSecurityRow &row : kRows)
    if (row.Type == aType)
      return row;
  return kRows[ptUnknownProvider];
}

// Every mask of eight bits that holds the bits of aBit.
QString bitValueList(int aBit)
{
  QStringList values;
  for (int v = 1; v <= 255; ++v)
    if ((v & aBit) == aBit)
      values << QString::number(v);
  return values.join(QLatin1Char(','));
}

QString bitTest(TADOProviderType aProvider, int aBit)
{
  const QString b = QString::number(aBit);
  switch (rowOf(aProvider).Bit) {
  case BitForm::BitAndFunction:
    return QStringLiteral("(BITAND(SE_RIGHTS,") + b + QStringLiteral(") = ") + b + QLatin1Char(')');
  case BitForm::Ampersand:
    return QStringLiteral("(SE_RIGHTS & ") + b + QStringLiteral(" = ") + b + QLatin1Char(')');
  case BitForm::InList:
    break;
  }
  return QStringLiteral(" SE_RIGHTS in (") + bitValueList(aBit) + QStringLiteral(")");
}

} // namespace

bool QVHasNameSecurityView(TADOProviderType aProvider)
{
  return rowOf(aProvider).NameSecurityView;
}

QString QVNameSecurityViewSQL()
{
  // Rows on one contact keep their directory key and count for that
  // contact; only rows on all contacts (item key -1) are spread over every
  // contact.
  return QStringLiteral("select SE_LD_KEY, SE_QV_KEY, SE_RIGHTS from QV_SECURITY where SE_QV_TABLE = 'QV_NAME' "
                        "union all select SE_LD_KEY, VZ_NA_KEY, SE_RIGHTS from QV_SECURITY, QV_GROUP_NAME where "
                        "VZ_GR_KEY = SE_QV_KEY AND SE_QV_TABLE = 'NAME_MEMBER' "
                        "union all select SE_LD_KEY, NA_KEY, SE_RIGHTS from QV_SECURITY, QV_NAME where "
                        "SE_QV_TABLE = 'QV_NAME' AND SE_QV_KEY = -1");
}

QString QVReadBitTest(TADOProviderType aProvider)
{
  return bitTest(aProvider, 1);
}

QString QVContactReadCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList)
{
  return QVContactRightCondition(aProvider, aKeyColumn, aLDKeyList, 1);
}

QString QVContactRightCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList,
                                int aBit)
{
  // A grant on all contacts does not depend on the row, so it stands as a
  // test the engine evaluates once instead of a set of every contact (as
  // the view spells it); the per-contact grants are two key sets the
  // engine can hash. Every engine runs this form, so the million-row grid
  // and the filler's loads ask the same question.
  const QString read = bitTest(aProvider, aBit);
  const QString users = QStringLiteral("SE_LD_KEY in (") + aLDKeyList + QStringLiteral(")");
  const QString &k = aKeyColumn;
  const QString crlf = QStringLiteral("\r\n");
  return QStringLiteral("(exists (select SE_KEY from QV_SECURITY where SE_QV_TABLE = 'QV_NAME' AND SE_QV_KEY = -1 "
                        "AND ") +
         read + QStringLiteral(" AND ") + users + QStringLiteral(")") + crlf + QStringLiteral(" or ") + k +
         QStringLiteral(" in (select SE_QV_KEY from QV_SECURITY where SE_QV_TABLE = 'QV_NAME' AND ") + read +
         QStringLiteral(" AND ") + users + QStringLiteral(")") + crlf + QStringLiteral(" or ") + k +
         QStringLiteral(" in (select VZ_NA_KEY from QV_SECURITY, QV_GROUP_NAME where VZ_GR_KEY = SE_QV_KEY AND "
                        "SE_QV_TABLE = 'NAME_MEMBER' AND ") +
         read + QStringLiteral(" AND ") + users + QStringLiteral("))");
}

QString QVContactSecurityCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList)
{
  return QStringLiteral(" AND ") + QVContactReadCondition(aProvider, aKeyColumn, aLDKeyList);
}
