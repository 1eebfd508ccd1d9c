/*
 * Builds one caption table from the QV_NAME columns listed here and the column descriptions of six
 * record classes, and looks captions up in it. The table is made on first use and shared by every
 * later lookup. Only codes and built-in texts are kept in it; the caption itself is worked out at
 * each request.
 */
#include "QVColumnCaptions.h"

#include "QVColumns.h"
#include "QVContact.h"
#include "QVEvent.h"
#include "QVOptionManager.h"
#include "QVPhoneAddress.h"
#include "Records.h"

#include <QCoreApplication>

namespace {

// The columns of the records whose columns are not described yet.
constexpr TQVColumnCaption kUndescribed[] = {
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
};

const std::vector<TQVColumnCaption> &captions()
{
  static const std::vector<TQVColumnCaption> all = [] {
    std::vector<TQVColumnCaption> rows(std::begin(kUndescribed), std::end(kUndescribed));
    // A described column gets a row only if it has a word code or a built-in caption. One with
    // neither is left out, so QVColumnCaption answers with its plain name.
    for (const TQVRecordColumns *record : QVDescribedContactRecords())
      for (const TQVColumnDesc &c : record->Columns())
        if (c.WordCode != 0 || c.BuiltIn)
          rows.push_back({record->TableName(), c.Name, c.WordCode, c.BuiltIn});
    return rows;
  }();
  return all;
}

} // namespace

const std::vector<const TQVRecordColumns *> &QVDescribedContactRecords()
{
  static const std::vector<const TQVRecordColumns *> records = {
      &TQVNameLink::Columns(), &TQVPhone::Columns(),   &TQVAddress::Columns(),
      &TQVEmailItem::Columns(), &TQVPrimary::Columns(), &TQVEventNameLink::Columns()};
  return records;
}

std::span<const TQVColumnCaption> QVColumnCaptions()
{
  return captions();
}

// The search runs from the front, so if two rows named the same column, the one listed in
// kUndescribed would win over a described one.
const TQVColumnCaption *QVFindColumnCaption(const QString &aTable, const QString &aColumn)
{
  for (const TQVColumnCaption &c : captions())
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
  // The database's word comes first, then the option's built-in default. For NA_FNAME that is word
  // 2102 and then BuiltInOption(2102); c->BuiltIn is null in that row and must not be used.
  const QString word = QVRecords().DBWord(c->WordCode);
  if (!word.isEmpty())
    return word;
  QString name, builtIn;
  TQVOptionManager::BuiltInOption(c->WordCode, name, builtIn);
  return builtIn;
}
