#include "QVGridModel.h"

#include "QVGridCount.h"
#include "QVSQL.h"

#include <algorithm>

namespace {

// Pages kept in memory; older ones are read again when needed.
constexpr int kCachedPages = 64;

} // namespace

TQVGridModel::TQVGridModel(TQVADOConnection *aADOCon, QObject *aParent)
    : QAbstractTableModel(aParent), fADOCon(aADOCon)
{}

TQVGridModel::~TQVGridModel() = default;

void TQVGridModel::stopCount()
{
  if (fCount)
    fCount->Cancel();
}

bool TQVGridModel::CountingInBackground() const
{
  return fCount && fCount->Running();
}

QString TQVGridModel::countSQL() const
{
  return QStringLiteral("SELECT COUNT(*) AS QV_ROWS FROM (") + (fKeySQL.isEmpty() ? fSQL : fKeySQL) +
         QStringLiteral(") QV_GRID_ROWS");
}

bool TQVGridModel::CountInBackground()
{
  if (fTotal >= 0)
    return true;
  if (!fADOCon || fSQL.isEmpty())
    return false;
  if (fComplete && !fTail) {
    fTotal = fRows;
    return true;
  }
  if (CountingInBackground())
    return false;
  if (!fCount) {
    fCount = std::make_unique<TQVGridCount>();
    connect(fCount.get(), &TQVGridCount::Counted, this, [this](int aTotal) {
      fTotal = aTotal;
      Q_EMIT TotalCounted();
    });
    connect(fCount.get(), &TQVGridCount::Failed, this, [this](const QString &aError) {
      fLastError = aError;
      Q_EMIT TotalCounted();
    });
    // A server with no connection free for the count: counted on the
    // window's own connection, which holds the window for the count's time
    // but takes no colleague's last slot and leaves no total unknown.
    connect(fCount.get(), &TQVGridCount::NoConnectionFree, this, [this] {
      if (!fADOCon || fSQL.isEmpty())
        return;
      const QString sql = countSQL();
      auto action = fADOCon->ExecuteSQL(sql);
      if (action->ExecSuccess && action->DataSet() && action->DataSet()->First())
        fTotal = action->DataSet()->Field(0).AsInteger();
      else
        fLastError = action->ExecErrors + QStringLiteral("\r\n") + sql;
      Q_EMIT TotalCounted();
    });
  }
  fCount->Start(fADOCon, countSQL());
  return false;
}

void TQVGridModel::Clear()
{
  stopCount();
  fTotal = -1;
  beginResetModel();
  fSQL.clear();
  fOrderBy.clear();
  fKeySQL.clear();
  fKeyOrderBy.clear();
  fFields.clear();
  fPages.clear();
  fPageUse.clear();
  fRows = 0;
  fComplete = true;
  fCounted = false;
  fTail = false;
  fTailRows.clear();
  endResetModel();
}

namespace {

// An order-by part with the key as the last tie-breaker, so that pages
// neither overlap nor leave gaps.
QString orderWithKey(const QString &aOrderBy, const QString &aKeyColumn)
{
  const QString order = aOrderBy.trimmed();
  return order.isEmpty() ? QStringLiteral("ORDER BY ") + aKeyColumn : order + QStringLiteral(", ") + aKeyColumn;
}

// The same order the other way round: each term's direction turned, so
// that the last rows come first and are read off the other end of the
// index. Every engine here puts nulls at the same end in both directions
// of its order, so the turned order is exactly the reverse. Empty where a
// term says where its nulls go.
QString reversedOrder(const QString &aOrder)
{
  QString body = aOrder.trimmed();
  if (!body.startsWith(QLatin1String("ORDER BY "), Qt::CaseInsensitive))
    return {};
  body = body.mid(9);
  QStringList terms;
  int depth = 0, start = 0;
  for (int i = 0; i <= body.size(); ++i) {
    const QChar c = i < body.size() ? body.at(i) : QLatin1Char(',');
    if (c == QLatin1Char('('))
      ++depth;
    else if (c == QLatin1Char(')'))
      --depth;
    else if (c == QLatin1Char(',') && depth == 0) {
      terms << body.mid(start, i - start).trimmed();
      start = i + 1;
    }
  }
  for (QString &t : terms) {
    if (t.contains(QLatin1String("NULLS"), Qt::CaseInsensitive) || t.contains(QLatin1Char('\'')))
      return {};
    if (t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive))
      t.chop(5);
    else if (t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive))
      t = t.left(t.size() - 4) + QStringLiteral(" DESC");
    else
      t += QStringLiteral(" DESC");
  }
  return QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", "));
}

} // namespace

bool TQVGridModel::ReadsFromTheEnd(int aPage) const
{
  // Once the rows are counted, a page in the second half is nearer the
  // end: the engine skips fewer rows coming from there.
  return fCounted && fADOCon && fRows > PageSize && aPage * PageSize >= fRows / 2 &&
         !reversedOrder(orderWithKey(fOrderBy, fKeyColumn)).isEmpty() &&
         (fKeySQL.isEmpty() || !reversedOrder(orderWithKey(fKeyOrderBy, fKeyColumn)).isEmpty());
}

QString TQVGridModel::PageSQL(int aPage, bool aByKeys) const
{
  if (!fADOCon)
    return {};
  QString paging = TQVSQL::PageClause(fADOCon->ProviderType(), PageSize, aPage * PageSize);
  QString order = orderWithKey(fOrderBy, fKeyColumn);
  QString keyOrder = orderWithKey(fKeyOrderBy, fKeyColumn);
  if (!paging.isEmpty() && ReadsFromTheEnd(aPage)) {
    // The page's rows counted from the last one, last first; readPage
    // turns them round again.
    const int count = qMin(PageSize, fRows - aPage * PageSize);
    paging = TQVSQL::PageClause(fADOCon->ProviderType(), count, fRows - aPage * PageSize - count);
    order = reversedOrder(order);
    keyOrder = reversedOrder(keyOrder);
  }
  return pageSQL(paging, order, keyOrder, aByKeys);
}

QString TQVGridModel::pageSQL(const QString &aPaging, const QString &aOrder, const QString &aKeyOrder,
                              bool aByKeys) const
{
  if (!aByKeys || fKeySQL.isEmpty() || aPaging.isEmpty())
    return fSQL + QLatin1Char(' ') + aOrder + aPaging;
  // The page's keys drive the join, so the engine skips the offset over
  // the keys alone and reads the whole statement's rows of those keys only.
  const QString keys = fKeySQL + QLatin1Char(' ') + aKeyOrder + aPaging;
  return QStringLiteral("SELECT QV_GRID.* FROM (") + keys + QStringLiteral(") QV_PAGE, (") + fSQL +
         QStringLiteral(") QV_GRID WHERE QV_GRID.") + fKeyColumn + QStringLiteral(" = QV_PAGE.") + fKeyColumn +
         QLatin1Char(' ') + aOrder;
}

bool TQVGridModel::runPage(const QString &aSQL, bool aOneRowPerKey, bool aTakeFields, Page &aRows) const
{
  auto query = fADOCon->MakeQuery();
  query->SetSQL(aSQL);
  if (!query->Open()) {
    fLastError = query->LastError() + QStringLiteral("\r\n") + aSQL;
    return false;
  }
  ++fPagesRead;
  // The query's rows are shared with the page, not copied value by value.
  const int keyField = aOneRowPerKey ? query->FieldIndex(fKeyColumn) : -1;
  if (keyField < 0) {
    aRows = query->Rows();
  } else {
    // A contact linked to two companies (which the program never writes)
    // stands in the view twice; a page of keys shows it once, with one of
    // them. Its rows sort next to each other.
    aRows.clear();
    aRows.reserve(query->Rows().size());
    for (const QVariantList &row : query->Rows())
      if (aRows.empty() || row.value(keyField) != aRows.back().value(keyField))
        aRows.push_back(row);
  }
  if (aTakeFields) {
    QStringList fields;
    for (const QString &f : query->FieldNames())
      fields << f.toUpper();
    const_cast<TQVGridModel *>(this)->fFields = fields;
  }
  return true;
}

bool TQVGridModel::readPage(int aPage, Page &aRows) const
{
  if (!fADOCon)
    return false;
  const bool paged = !TQVSQL::PageClause(fADOCon->ProviderType(), 1, 0).isEmpty();
  if (!paged && aPage > 0)
    return true; // the first read held every row
  if (aPage > 0 && ReadsFromTheEnd(aPage)) {
    if (!runPage(PageSQL(aPage, !fKeySQL.isEmpty()), !fKeySQL.isEmpty(), false, aRows))
      return false;
    std::reverse(aRows.begin(), aRows.end());
    return true;
  }
  if (fKeySQL.isEmpty() || !paged)
    return runPage(PageSQL(aPage, false), false, aPage == 0, aRows);
  if (aPage > 0)
    return runPage(PageSQL(aPage, true), true, false, aRows);
  // The first screen is read straight off the index. Its rows are the
  // first page of keys unless a contact stands in it twice; then it is
  // read again by its keys, so that the next page starts where it ends.
  if (!runPage(PageSQL(0, false), false, true, aRows))
    return false;
  const int key = FieldIndex(fKeyColumn);
  for (size_t i = 1; i < aRows.size(); ++i)
    if (aRows[i].value(key) == aRows[i - 1].value(key))
      return runPage(PageSQL(0, true), true, true, aRows);
  return true;
}

const TQVGridModel::Page *TQVGridModel::page(int aPage) const
{
  auto it = fPages.find(aPage);
  if (it == fPages.end()) {
    Page rows;
    if (!readPage(aPage, rows))
      return nullptr;
    if (fPages.size() >= kCachedPages && !fPageUse.isEmpty())
      fPages.remove(fPageUse.takeFirst());
    it = fPages.insert(aPage, std::move(rows));
  }
  fPageUse.removeOne(aPage);
  fPageUse.append(aPage);
  return &it.value();
}

bool TQVGridModel::SetQuery(const QString &aUnorderedSQL, const QString &aOrderBy, const QString &aKeyColumn,
                            const QString &aKeySQL, const QString &aKeyOrderBy)
{
  // The first page is read before anything changes, so a statement that
  // fails leaves the rows the view shows as they were.
  const QString oldSQL = fSQL, oldOrder = fOrderBy, oldKey = fKeyColumn, oldKeySQL = fKeySQL,
                oldKeyOrder = fKeyOrderBy;
  const QStringList oldFields = fFields;
  fSQL = aUnorderedSQL;
  fOrderBy = aOrderBy;
  fKeyColumn = aKeyColumn;
  fKeySQL = aKeySQL;
  fKeyOrderBy = aKeyOrderBy;
  fLastError.clear();
  Page first;
  if (!readPage(0, first)) {
    fSQL = oldSQL;
    fOrderBy = oldOrder;
    fKeyColumn = oldKey;
    fKeySQL = oldKeySQL;
    fKeyOrderBy = oldKeyOrder;
    fFields = oldFields;
    return false;
  }
  const QStringList newFields = fFields;
  // The count of the rows shown until now no longer matters.
  stopCount();
  beginResetModel();
  fFields = newFields;
  fPages.clear();
  fPageUse.clear();
  fCounted = false;
  fTail = false;
  fTailRows.clear();
  fRows = int(first.size());
  const bool paged = !TQVSQL::PageClause(fADOCon->ProviderType(), 1, 0).isEmpty();
  fComplete = !paged || fRows < PageSize;
  fTotal = fComplete ? fRows : -1;
  fPages.insert(0, std::move(first));
  fPageUse.append(0);
  endResetModel();
  return true;
}

bool TQVGridModel::CountRows()
{
  if (!fADOCon || fSQL.isEmpty())
    return false;
  if (fComplete) {
    fCounted = true;
    fTotal = fRows;
    return true;
  }
  stopCount();
  const QString sql = countSQL();
  auto action = fADOCon->ExecuteSQL(sql);
  if (!action->ExecSuccess || !action->DataSet()) {
    fLastError = action->ExecErrors + QStringLiteral("\r\n") + sql;
    return false;
  }
  const int total = action->DataSet()->Field(0).AsInteger();
  fTotal = total;
  if (fTail) {
    // The rows between the first and the last ones come in between; the
    // last rows keep their place at the end and are read again by page
    // from there.
    const int middle = total - fRows;
    if (middle < 0) {
      // Fewer rows than were read: the result changed meanwhile.
      beginResetModel();
      fTail = false;
      fTailRows.clear();
      fPages.clear();
      fPageUse.clear();
      fRows = total;
      fCounted = true;
      fComplete = true;
      endResetModel();
      return true;
    }
    if (middle > 0)
      beginInsertRows({}, fHead, fHead + middle - 1);
    fTail = false;
    fTailRows.clear();
    fRows = total;
    fCounted = true;
    fComplete = true;
    if (middle > 0)
      endInsertRows();
    return true;
  }
  if (total > fRows) {
    beginInsertRows({}, fRows, total - 1);
    fRows = total;
    endInsertRows();
  }
  fCounted = true;
  fComplete = true;
  return true;
}

bool TQVGridModel::ReadTheEnd()
{
  if (!fADOCon || fSQL.isEmpty())
    return false;
  if (fComplete || fTail)
    return true;
  const QString paging = TQVSQL::PageClause(fADOCon->ProviderType(), PageSize, 0);
  const QString order = reversedOrder(orderWithKey(fOrderBy, fKeyColumn));
  const QString keyOrder = reversedOrder(orderWithKey(fKeyOrderBy, fKeyColumn));
  if (paging.isEmpty() || order.isEmpty() || (!fKeySQL.isEmpty() && keyOrder.isEmpty()))
    return CountRows();
  Page rows;
  if (!runPage(pageSQL(paging, order, keyOrder, true), !fKeySQL.isEmpty(), false, rows))
    return false;
  std::reverse(rows.begin(), rows.end());
  // Last rows that reach back to those read from the start make a short
  // result, whose count costs no more than the rows already read.
  bool meets = int(rows.size()) < PageSize;
  const int key = FieldIndex(fKeyColumn);
  const QVariant lastRead = fRows > 0 ? Value(fRows - 1, fKeyColumn) : QVariant();
  for (const QVariantList &row : rows)
    meets = meets || row.value(key) == lastRead;
  if (meets)
    return CountRows();
  beginInsertRows({}, fRows, fRows + int(rows.size()) - 1);
  fTail = true;
  fHead = fRows;
  fRows += int(rows.size());
  fTailRows = std::move(rows);
  fMiddleAsked = false;
  endInsertRows();
  return true;
}

void TQVGridModel::askForTheMiddle() const
{
  if (fMiddleAsked)
    return;
  fMiddleAsked = true;
  // Not while the view reads its rows: the rows come in between later.
  auto *self = const_cast<TQVGridModel *>(this);
  QMetaObject::invokeMethod(
      self,
      [self] {
        if (self->fTail)
          self->CountRows();
      },
      Qt::QueuedConnection);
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
  return value(aRow, FieldIndex(aField));
}

QVariant TQVGridModel::value(int aRow, int aColumn) const
{
  if (aRow < 0 || aRow >= fRows || aColumn < 0 || aColumn >= int(fFields.size()))
    return {};
  if (fTail && aRow >= fHead) {
    const int i = aRow - fHead;
    // Near the first of the last rows the rows before them are needed.
    if (i < PageSize / 2)
      askForTheMiddle();
    return fTailRows[size_t(i)].value(aColumn);
  }
  const Page *rows = page(aRow / PageSize);
  const int i = aRow % PageSize;
  if (!rows || i >= int(rows->size()))
    return {};
  return (*rows)[size_t(i)].value(aColumn);
}

int TQVGridModel::KeyAt(int aRow) const
{
  const QVariant v = Value(aRow, fKeyColumn);
  bool ok = false;
  const int key = v.toInt(&ok);
  return ok ? key : -1;
}

int TQVGridModel::FindRow(int aColumn, const QString &aText, int aFrom, bool aForward)
{
  const QString field = fFields.value(aColumn);
  if (aText.isEmpty() || field.isEmpty() || fSQL.isEmpty())
    return -1;
  // A failed count leaves the rows read so far to search.
  CountRows();
  for (int row = aFrom; row >= 0 && row < fRows; row += aForward ? 1 : -1)
    if (Value(row, field).toString().startsWith(aText, Qt::CaseInsensitive))
      return row;
  return -1;
}

QVariant TQVGridModel::data(const QModelIndex &aIndex, int aRole) const
{
  if (!aIndex.isValid() || (aRole != Qt::DisplayRole && aRole != Qt::EditRole))
    return {};
  // A view asks for every cell it paints: by the column, not its name.
  return value(aIndex.row(), aIndex.column());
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
  return !aParent.isValid() && !fComplete && !fTail && !fSQL.isEmpty();
}

void TQVGridModel::fetchMore(const QModelIndex &aParent)
{
  if (!canFetchMore(aParent))
    return;
  const int next = fRows / PageSize;
  const Page *rows = page(next);
  if (!rows) {
    fComplete = true;
    return;
  }
  const int added = int(rows->size());
  if (added > 0) {
    beginInsertRows({}, fRows, fRows + added - 1);
    fRows += added;
    endInsertRows();
  }
  if (added < PageSize) {
    fComplete = true;
    fTotal = fRows;
  }
}

bool TQVGridModel::AllKeys(const QStringList &aColumns, QStringList &aKeys) const
{
  aKeys.clear();
  if (!fADOCon || !HasQuery())
    return true;
  auto action = fADOCon->ExecuteSQL(fSQL + (fOrderBy.isEmpty() ? QString() : QLatin1Char(' ') + fOrderBy));
  TQVQuery *ds = action->ExecSuccess ? action->DataSet() : nullptr;
  if (!ds) {
    fLastError = action->ExecErrors;
    return false;
  }
  QString column;
  for (const QString &c : aColumns)
    if (ds->HasField(c)) {
      column = c;
      break;
    }
  if (column.isEmpty())
    return false;
  for (bool row = ds->First(); row && !ds->Eof(); ds->Next())
    if (!ds->FieldByName(column).IsNull())
      aKeys << QString::number(ds->FieldByName(column).AsInteger());
  return true;
}
