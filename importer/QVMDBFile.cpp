#include "QVImportTable.h"

#include "ImportSource.h"
#include "QVReaderLimits.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <clocale>
#include <locale.h>
#include <memory>

#include <mdbtools.h>

namespace
{

// mdbtools prints numbers with the C library, which follows the process's
// locale: its numeric part is held at C while a file is read, on this
// thread only, so a comma-decimal desktop cannot change what is parsed.
class TCNumericLocale
{
public:
  TCNumericLocale() : fC(newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr)))
  {
    if (fC)
      fOld = uselocale(fC);
  }
  ~TCNumericLocale()
  {
    if (fC) {
      uselocale(fOld);
      freelocale(fC);
    }
  }

private:
  locale_t fC;
  locale_t fOld = locale_t(nullptr);
};

// Room for one bound cell of a table without memos: every other value lies
// on one page of the file, a few kilobytes at most.
constexpr size_t kBindSize = 256 * 1024;
// The library hands a memo back as UTF-8 text cut to the bound room without
// a word; a memo takes at most three bytes for each character of the file's
// text. The room holds the longest memo the limit allows and a few bytes
// more, so that one the library had to cut is told from one that fits.
size_t memoBindSize(qint64 aMaxCell)
{
  return std::max(kBindSize, size_t(aMaxCell) * 3 + 8);
}
// The most columns the Access format gives a table.
constexpr unsigned int kAccessColumns = 255;

struct TMdbClose
{
  void operator()(MdbHandle *aMdb) const { mdb_close(aMdb); }
};
using TMdbPtr = std::unique_ptr<MdbHandle, TMdbClose>;

// Only files that begin as a Jet database are handed to mdbtools; it reads
// whatever it is given.
bool looksLikeJet(const QString &aPath)
{
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly))
    return false;
  const QByteArray head = file.read(32);
  return head.size() == 32 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
         (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

TMdbPtr openMdb(const QString &aPath, QString &aError)
{
  if (!QFileInfo::exists(aPath)) {
    aError = TQVMDBFile::tr("The file \"%1\" cannot be opened: it does not exist.").arg(aPath);
    return nullptr;
  }
  TMdbPtr mdb(looksLikeJet(aPath) ? mdb_open(QFile::encodeName(aPath).constData(), MDB_NOFLAGS) : nullptr);
  if (!mdb) {
    aError = TQVMDBFile::tr("The file \"%1\" is not an Access database that can be read.").arg(aPath);
    return nullptr;
  }
  mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
  mdb_set_bind_size(mdb.get(), kBindSize);
  mdb_set_boolean_fmt_words(mdb.get());
  if (!mdb_read_catalog(mdb.get(), MDB_TABLE)) {
    aError = TQVMDBFile::tr("The file \"%1\" is damaged: its list of tables cannot be read.").arg(aPath);
    return nullptr;
  }
  return mdb;
}

QString cellOf(int aType, const char *aValue, int aLength)
{
  const QString text = QString::fromUtf8(aValue, aLength);
  if (text.isEmpty())
    return {};
  switch (aType) {
  case MDB_BYTE:
  case MDB_INT:
  case MDB_LONGINT:
  case MDB_MONEY:
  case MDB_FLOAT:
  case MDB_DOUBLE:
  case MDB_NUMERIC: {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? QVImportCells::NumberText(value) : text;
  }
  case MDB_DATETIME: {
    const QDateTime at = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return at.isValid() ? QVImportCells::DateTimeText(at) : text;
  }
  case MDB_BOOL:
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ? QStringLiteral("True")
                                                                          : QStringLiteral("False");
  default:
    return text;
  }
}

} // namespace

bool TQVMDBFile::TableNames(const QString &aPath, QStringList &aNames, QString &aError)
{
  aNames.clear();
  TCNumericLocale cLocale;
  TMdbPtr mdb = openMdb(aPath, aError);
  if (!mdb)
    return false;
  for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
    auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
      aNames << QString::fromUtf8(entry->object_name);
  }
  aNames.sort(Qt::CaseInsensitive);
  return true;
}

bool TQVMDBFile::Read(const QString &aPath, const QString &aName, TQVImportTable &aTable, QString &aError)
{
  aTable = TQVImportTable();
  aTable.Name = aName;
  TCNumericLocale cLocale;
  TMdbPtr mdb = openMdb(aPath, aError);
  if (!mdb)
    return false;
  QByteArray name = aName.toUtf8();
  MdbTableDef *table = mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE);
  if (!table) {
    aError = tr("The file \"%1\" holds no table \"%2\".").arg(aPath, aName);
    return false;
  }
  const std::unique_ptr<MdbTableDef, void (*)(MdbTableDef *)> owner(table, mdb_free_tabledef);
  // Every column gets a buffer of its own for the rows: the count the file
  // names is checked before anything is sized by it.
  const qint64 maxColumns = QVReaderLimits::TableColumns.Value();
  if (qint64(table->num_cols) > maxColumns) {
    aError = tr("The file \"%1\" is refused: its table \"%2\" has %3 columns, more than %4; %5.")
                 .arg(aPath, aName)
                 .arg(table->num_cols)
                 .arg(maxColumns)
                 .arg(QVReaderLimits::TableColumns.RaiseText());
    return false;
  }
  if (table->num_cols > kAccessColumns) {
    aError = tr("The file \"%1\" is damaged: its table \"%2\" names %3 columns, more than an Access table can "
                "have (%4).")
                 .arg(aPath, aName)
                 .arg(table->num_cols)
                 .arg(kAccessColumns);
    return false;
  }
  if (!mdb_read_columns(table)) {
    aError = tr("The file \"%1\" is damaged: the columns of table \"%2\" cannot be read.").arg(aPath, aName);
    return false;
  }
  mdb_rewind_table(table);
  const int columns = int(table->num_cols);
  const qint64 maxCell = QVReaderLimits::CellLength.Value();
  std::vector<int> types(columns, 0);
  bool memos = false;
  for (int c = 0; c < columns; ++c) {
    auto *column = static_cast<MdbColumn *>(g_ptr_array_index(table->columns, c));
    aTable.Fields << QString::fromUtf8(column->name);
    types[c] = column->col_type;
    memos = memos || types[c] == MDB_MEMO;
  }
  // The library sizes what it converts by the handle's room, so every
  // column gets that room; memory is taken only as far as a value fills it.
  const size_t bindSize = memos ? memoBindSize(maxCell) : kBindSize;
  mdb_set_bind_size(mdb.get(), bindSize);
  std::vector<std::unique_ptr<char[]>> values(columns);
  std::vector<int> lengths(columns, 0);
  for (int c = 0; c < columns; ++c) {
    values[c].reset(new char[bindSize]);
    values[c][0] = '\0';
    mdb_bind_column(table, c + 1, values[c].get(), &lengths[c]);
  }
  const qint64 maxRows = QVReaderLimits::TableRows.Value();
  while (mdb_fetch_row(table)) {
    if (aTable.Rows.size() >= maxRows) {
      aError = tr("The file \"%1\" is refused: its table \"%2\" has more than %3 rows; %4.")
                   .arg(aPath, aName)
                   .arg(maxRows)
                   .arg(QVReaderLimits::TableRows.RaiseText());
      aTable = TQVImportTable();
      return false;
    }
    QStringList row;
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
      const int length = std::clamp(lengths[c], 0, int(bindSize - 1));
      QString cell = types[c] == MDB_OLE ? QString() : cellOf(types[c], values[c].get(), length);
      if (types[c] == MDB_MEMO && (qint64(length) > maxCell * 3 || cell.size() > maxCell)) {
        aError = tr("The file \"%1\" is refused: the memo of row %2 of table \"%3\" is longer than %4 characters; "
                    "%5.")
                     .arg(aPath)
                     .arg(aTable.Rows.size() + 1)
                     .arg(aName)
                     .arg(maxCell)
                     .arg(QVReaderLimits::CellLength.RaiseText());
        aTable = TQVImportTable();
        return false;
      }
      row << cell;
    }
    aTable.Rows << row;
  }
  return true;
}
