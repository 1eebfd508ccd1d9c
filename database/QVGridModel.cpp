/*
 * A table model that shows a query's result page by page, so that a long list need not be read
 * whole. SetQuery reads the first page and resets the model; the view then calls canFetchMore and
 * fetchMore to append pages, or CountRows sets the full row count at once. Cell reads go through
 * Value to page(), which takes a page from a small cache or reads it again with PageSQL. fRows is
 * the number of rows announced to the view, and fComplete says that no more are to be fetched.
 */
#include "QVGridModel.h"

#include "QVSQL.h"

namespace {

// Pages kept in memory; older ones are read again when needed.
constexpr int kCachedPages = 64;

} // namespace

TQVGridModel::TQVGridModel(TQVADOConnection *aADOCon, QObject *aParent)
    : QAbstractTableModel(aParent), fADOCon(aADOCon)
{}

void TQVGridModel::Clear()
{
  beginResetModel();
  fSQL.clear();
  fOrderBy.clear();
  fFields.clear();
  fPages.clear();
  fPageUse.clear();
  fRows = 0;
  fComplete = true;
  fCounted = false;
  endResetModel();
}

QString TQVGridModel::PageSQL(int aPage) const
{
  if (!fADOCon)
    return {};
  const TADOProviderType provider = fADOCon->ProviderType();
  // The key breaks ties, so that pages neither overlap nor leave gaps.
  QString order = fOrderBy.trimmed();
  order = order.isEmpty() ? QStringLiteral("ORDER BY ") + fKeyColumn : order + QStringLiteral(", ") + fKeyColumn;
  // Pages count from 0: with a page size of 100, page 3 skips 300 rows.
  const QString paging = TQVSQL::PageClause(provider, PageSize, aPage * PageSize);
  return fSQL + QLatin1Char(' ') + order + paging;
}

bool TQVGridModel::readPage(int aPage, Page &aRows) const
{
  if (!fADOCon)
    return false;
  // An empty clause means the provider has no paging, and the whole result then arrives as page 0.
  const bool paged = !TQVSQL::PageClause(fADOCon->ProviderType(), 1, 0).isEmpty();
  if (!paged && aPage > 0)
    return true; // the first read held every row
  const QString sql = PageSQL(aPage);
  auto query = fADOCon->MakeQuery();
  query->SetSQL(sql);
  if (!query->Open()) {
    fLastError = query->LastError() + QStringLiteral("\r\n") + sql;
    return false;
  }
  ++fPagesRead;
  aRows.clear();
  const int n = query->FieldCount();
  for (query->First(); !query->Eof(); query->Next()) {
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i)
      row << query->Field(i).AsVariant();
    aRows.push_back(std::move(row));
  }
  // Names are kept in upper case, and taken from the first page since later pages come from the
  // same statement.
  if (aPage == 0) {
    QStringList fields;
    for (const QString &f : query->FieldNames())
      fields << f.toUpper();
    const_cast<TQVGridModel *>(this)->fFields = fields;
  }
  return true;
}

const TQVGridModel::Page *TQVGridModel::page(int aPage) const
{
  auto it = fPages.find(aPage);
  if (it == fPages.end()) {
    Page rows;
    if (!readPage(aPage, rows))
      return nullptr;
    // fPageUse runs from the least to the most recently used page, so the first entry is the one
    // to drop when the cache is full.
    if (fPages.size() >= kCachedPages && !fPageUse.isEmpty())
      fPages.remove(fPageUse.takeFirst());
    it = fPages.insert(aPage, std::move(rows));
  }
  // Moving the page to the end marks it as just used. The returned pointer lasts until the page is
  // dropped or the cache cleared, so use it before asking for another page.
  fPageUse.removeOne(aPage);
  fPageUse.append(aPage);
  return &it.value();
}

bool TQVGridModel::SetQuery(const QString &aUnorderedSQL, const QString &aOrderBy, const QString &aKeyColumn)
{
  // The first page is read before anything changes, so a statement that
  // fails leaves the rows the view shows as they were.
  const QString oldSQL = fSQL, oldOrder = fOrderBy, oldKey = fKeyColumn;
  const QStringList oldFields = fFields;
  fSQL = aUnorderedSQL;
  fOrderBy = aOrderBy;
  fKeyColumn = aKeyColumn;
  fLastError.clear();
  Page first;
  // readPage works from the members, which is why they are set first and put back on failure.
  // fLastError keeps the reason.
  if (!readPage(0, first)) {
    fSQL = oldSQL;
    fOrderBy = oldOrder;
    fKeyColumn = oldKey;
    fFields = oldFields;
    return false;
  }
  const QStringList newFields = fFields;
  beginResetModel();
  fFields = newFields;
  fPages.clear();
  fPageUse.clear();
  fCounted = false;
  fRows = int(first.size());
  const bool paged = !TQVSQL::PageClause(fADOCon->ProviderType(), 1, 0).isEmpty();
  // A first page that is not full is also the last; without paging it holds everything.
  fComplete = !paged || fRows < PageSize;
  fPages.insert(0, std::move(first));
  fPageUse.append(0);
  endResetModel();
  return true;
}

bool TQVGridModel::CountRows()
{
  if (!fADOCon || fSQL.isEmpty())
    return false;
  // With all rows already loaded, fRows is the count and no query is needed.
  if (fComplete) {
    fCounted = true;
    return true;
  }
  const QString sql = QStringLiteral("SELECT COUNT(*) AS QV_ROWS FROM (") + fSQL + QStringLiteral(") QV_GRID_ROWS");
  auto action = fADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess || !action->DataSet()) {
    fLastError = action->ExecErrors + QStringLiteral("\r\n") + sql;
    return false;
  }
  const int total = action->DataSet()->Field(0).AsInteger();
  // The model only grows here. The new rows are announced without being read; page() loads them
  // when a cell is asked for.
  if (total > fRows) {
    beginInsertRows({}, fRows, total - 1);
    fRows = total;
    endInsertRows();
  }
  fCounted = true;
  fComplete = true;
  return true;
}

int TQVGridModel::rowCount(const QModelIndex &aParent) const
{
  return aParent.isValid() ? 0 : fRows;
}

int TQVGridModel::columnCount(const QModelIndex &aParent) const
{
  return aParent.isValid() ? 0 : int(fFields.size());
}

QVariant TQVGridModel::Value(int aRow, const QString &aField) const
{
  const int column = FieldIndex(aField);
  if (aRow < 0 || aRow >= fRows || column < 0)
    return {};
  // With a page size of 100, row 250 is entry 50 of page 2.
  const Page *rows = page(aRow / PageSize);
  const int i = aRow % PageSize;
  // The page may have come back shorter than when its rows were announced; such cells are empty.
  if (!rows || i >= int(rows->size()))
    return {};
  return (*rows)[size_t(i)].value(column);
}

int TQVGridModel::KeyAt(int aRow) const
{
  const QVariant v = Value(aRow, fKeyColumn);
  bool ok = false;
  const int key = v.toInt(&ok);
  // -1 stands for no key: a row out of range, a failed read or a value that is not a number.
  return ok ? key : -1;
}

QVariant TQVGridModel::data(const QModelIndex &aIndex, int aRole) const
{
  if (!aIndex.isValid() || (aRole != Qt::DisplayRole && aRole != Qt::EditRole))
    return {};
  return Value(aIndex.row(), fFields.value(aIndex.column()));
}

QVariant TQVGridModel::headerData(int aSection, Qt::Orientation aOrientation, int aRole) const
{
  if (aRole != Qt::DisplayRole)
    return {};
  if (aOrientation == Qt::Horizontal)
    return fFields.value(aSection);
  return aSection + 1;
}

bool TQVGridModel::canFetchMore(const QModelIndex &aParent) const
{
  return !aParent.isValid() && !fComplete && !fSQL.isEmpty();
}

void TQVGridModel::fetchMore(const QModelIndex &aParent)
{
  if (!canFetchMore(aParent))
    return;
  // While fetching is still open, fRows is a whole number of full pages, so the division gives the
  // next unread page.
  const int next = fRows / PageSize;
  const Page *rows = page(next);
  if (!rows) {
    // A failed read ends the fetching, so the view does not repeat the failing query again and
    // again.
    fComplete = true;
    return;
  }
  const int added = int(rows->size());
  if (added > 0) {
    beginInsertRows({}, fRows, fRows + added - 1);
    fRows += added;
    endInsertRows();
  }
  // If the total is an exact multiple of the page size, the last fetch adds 0 rows and closes the
  // list here.
  if (added < PageSize)
    fComplete = true;
}
