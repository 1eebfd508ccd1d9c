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

// Every mask of eight bits that holds the Read bit.
QString readBitValueList()
{
  QStringList values;
  for (int v = 1; v <= 255; v += 2)
    values << QString::number(v);
  return values.join(QLatin1Char(','));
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
  switch (rowOf(aProvider).Bit) {
  case BitForm::BitAndFunction:
    return QStringLiteral("(BITAND(SE_RIGHTS,1) = 1)");
  case BitForm::Ampersand:
    return QStringLiteral("(SE_RIGHTS & 1 = 1)");
  case BitForm::InList:
    break;
  }
  return QStringLiteral(" SE_RIGHTS in (") + readBitValueList() + QStringLiteral(")");
}

QString QVContactSecurityCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList)
{
  const QString b = QVReadBitTest(aProvider);
  const QString keys = QStringLiteral(" AND SE_LD_KEY in (") + aLDKeyList + QStringLiteral("))");
  const QString &k = aKeyColumn;
  if (QVHasNameSecurityView(aProvider))
    return QStringLiteral(" AND ") + k + QStringLiteral(" in (select SE_QV_KEY from QV_NAME_SECURITY where ") + b +
           keys;
  // The view's three sets, spelled out.
  return QStringLiteral(" AND (") + k +
         QStringLiteral(" in (select SE_QV_KEY\r\nfrom QV_SECURITY\r\nwhere SE_QV_TABLE = 'QV_NAME' AND ") + b + keys +
         QStringLiteral("\r\n or ") + k +
         QStringLiteral(" in (\r\nselect VZ_NA_KEY\r\nfrom QV_SECURITY, QV_GROUP_NAME\r\nwhere VZ_GR_KEY = "
                        "SE_QV_KEY and SE_QV_TABLE = 'NAME_MEMBER' AND ") +
         b + keys + QStringLiteral("\r\n or ") + k +
         QStringLiteral(" in (\r\nselect NA_KEY\r\nfrom QV_SECURITY, QV_NAME\r\nwhere SE_QV_TABLE = 'QV_NAME' AND "
                        "SE_QV_KEY = -1 AND ") +
         b + keys + QLatin1Char(')');
}
