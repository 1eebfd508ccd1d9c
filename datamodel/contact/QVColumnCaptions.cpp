#include "QVColumnCaptions.h"

#include "QVOptionManager.h"
#include "Records.h"

#include <QCoreApplication>

namespace {

constexpr TQVColumnCaption kCaptions[] = {
    {"QV_NAME", "NA_SALUTATION", 2101, nullptr},
    {"QV_NAME", "NA_FNAME", 2102, nullptr},
    {"QV_NAME", "NA_MNAME", 2103, nullptr},
    {"QV_NAME", "NA_LNAME", 2104, nullptr},
    {"QV_NAME", "NA_GENERATION", 2105, nullptr},
    {"QV_NAME", "NA_DISPLAYNAME", 2106, nullptr},
    {"QV_NAME", "NA_GENDER", 2107, nullptr},
    {"QV_NAME", "NA_TITLE", 2108, nullptr},
    {"QV_NAME", "NA_ACTIVE", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Active")},
    {"QV_NAME", "NA_CREATOR", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Creator")},
    {"QV_NAME", "NA_COMMENTS", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Comments")},
    {"QV_NAME", "NA_CONTYPE", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Contact Type")},
    {"QV_NAME", "NA_REVISION_NUMBER", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Revision")},
    {"QV_NAME_LINK", "NL_NA_KEY", 2002, nullptr},
    {"QV_PHONE", "PH_DESCRIPTION", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Description")},
    {"QV_PHONE", "PH_COUNTRYCODE", 2201, nullptr},
    {"QV_PHONE", "PH_AREACODE", 2202, nullptr},
    {"QV_PHONE", "PH_PHONE", 2203, nullptr},
    {"QV_PHONE", "PH_EXTENSION", 2204, nullptr},
    {"QV_ADDRESS", "AD_DESCRIPTION", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Description")},
    {"QV_ADDRESS", "AD_ADDR", 2301, nullptr},
    {"QV_ADDRESS", "AD_CITY", 2302, nullptr},
    {"QV_ADDRESS", "AD_STATE", 2303, nullptr},
    {"QV_ADDRESS", "AD_ZIP", 2304, nullptr},
    {"QV_ADDRESS", "AD_COUNTRY", 2305, nullptr},
    {"QV_ADDRESS", "AD_EMAIL", 2306, nullptr},
    {"QV_ADDRESS", "AD_URL", 2307, nullptr},
    {"QV_EMAIL", "EM_DESCRIPTION", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Description")},
    {"QV_EMAIL", "EM_EMAIL", 2306, nullptr},
    {"QV_PRIMARY", "PR_AD_PH_KEY", 0, QT_TRANSLATE_NOOP("QVColumnCaptions", "Entry")},
};

} // namespace

std::span<const TQVColumnCaption> QVColumnCaptions()
{
  return kCaptions;
}

const TQVColumnCaption *QVFindColumnCaption(const QString &aTable, const QString &aColumn)
{
  for (const TQVColumnCaption &c : kCaptions)
    if (aTable.compare(QLatin1String(c.Table), Qt::CaseInsensitive) == 0 &&
        aColumn.compare(QLatin1String(c.Column), Qt::CaseInsensitive) == 0)
      return &c;
  return nullptr;
}

QString QVColumnCaption(const QString &aTable, const QString &aColumn)
{
  const TQVColumnCaption *c = QVFindColumnCaption(aTable, aColumn);
  if (!c)
    return aColumn;
  if (c->WordCode == 0)
    return QCoreApplication::translate("QVColumnCaptions", c->BuiltIn);
  const QString word = QVRecords().DBWord(c->WordCode);
  if (!word.isEmpty())
    return word;
  QString name, builtIn;
  TQVOptionManager::BuiltInOption(c->WordCode, name, builtIn);
  return builtIn;
}
