#pragma once

#include "QVDBAccess.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

class TQVGridCount;

// The rows of a contact grid, read one page at a time in the grid's order.
// The drivers' scrollable results load a whole result set, which for a
// large database would read every contact before the first screen shows;
// this model reads only the page a view asks for (LIMIT/OFFSET in the
// order the grid's index serves, ties broken by the key). It starts with
// the rows of the first page and grows as the view fetches more; once
// CountRows has run, every row is addressable and any page is read on
// demand, so a view can jump to the middle at once.
class TQVGridModel : public QAbstractTableModel
{
  Q_OBJECT

public:
  static constexpr int PageSize = 100;

  explicit TQVGridModel(TQVADOConnection *aADOCon, QObject *aParent = nullptr);
  ~TQVGridModel() override;

  // A statement without its order-by part, the order-by part (may be
  // empty) and the key column; reads the first page. False with the error
  // in LastError() when it fails; the model then keeps what it showed.
  // A key statement (the keys of the same rows in the same order, from
  // fewer tables) lets a page be found by its keys alone before the whole
  // statement reads just those rows, so a jump far into the result pays
  // for the joins of one page only; the count is taken from it as well.
  bool SetQuery(const QString &aUnorderedSQL, const QString &aOrderBy,
                const QString &aKeyColumn = QStringLiteral("NA_KEY"), const QString &aKeySQL = QString(),
                const QString &aKeyOrderBy = QString());
  void Clear();
  bool HasQuery() const { return !fSQL.isEmpty(); }
  // Counts the result's rows so that all of them are addressable.
  bool CountRows();
  bool RowsCounted() const { return fCounted; }
  // The number of the result's rows, -1 while it is not known. Counting in
  // the background tells it without making the rows addressable: the view
  // keeps the rows it fetched, so nothing is kept per row of the result.
  int Total() const { return fTotal; }
  // True when the number is known already; else a count starts on a
  // connection of its own and TotalCounted follows. A new query or Clear
  // stops a count still running.
  bool CountInBackground();
  bool CountingInBackground() const;
  TQVGridCount *BackgroundCount() const { return fCount.get(); }
  // Makes the result's last rows the model's last rows without counting
  // the result: they are read off the other end of the order and follow
  // the rows read from the start. The rows between the two are counted and
  // read once a view shows rows near the first of the last ones (or when
  // CountRows runs). False with the error in LastError() when the read
  // fails.
  bool ReadTheEnd();
  // The last rows stand after those read from the start, the rows between
  // them not read yet.
  bool EndReadAhead() const { return fTail; }

  const QString &SQL() const { return fSQL; }
  const QString &OrderBy() const { return fOrderBy; }
  const QString &LastError() const { return fLastError; }
  // The statement of one page, as it is sent: the whole statement at the
  // page's offset, or (aByKeys, with a key statement) the rows of the
  // page's keys.
  QString PageSQL(int aPage, bool aByKeys) const;
  // The page is read in the turned order from the last row: the rows are
  // counted and the page lies in the second half.
  bool ReadsFromTheEnd(int aPage) const;
  int PagesRead() const { return fPagesRead; }
  int FieldIndex(const QString &aName) const { return fFields.indexOf(aName.toUpper()); }
  // The key of a row; -1 when the row cannot be read.
  int KeyAt(int aRow) const;
  // The first row from aFrom on (aForward) or back from it whose value in
  // aColumn begins with aText, letter case aside; -1 when none does. The
  // whole result is searched: the rows are counted first, so rows the
  // view has not fetched yet are found as well.
  int FindRow(int aColumn, const QString &aText, int aFrom, bool aForward);
  QVariant Value(int aRow, const QString &aField) const;
  // Every row's key in the result's order, from the first of aColumns the
  // statement has, by one read of that column rather than a walk over the
  // pages. True with an empty list when no query is set.
  bool AllKeys(const QStringList &aColumns, QStringList &aKeys) const;

  int rowCount(const QModelIndex &aParent = QModelIndex()) const override;
  int columnCount(const QModelIndex &aParent = QModelIndex()) const override;
  QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole = Qt::DisplayRole) const override;
  bool canFetchMore(const QModelIndex &aParent) const override;
  void fetchMore(const QModelIndex &aParent) override;

Q_SIGNALS:
  // The background count ended; Total() holds its number, or is still -1
  // when it failed (LastError() says why).
  void TotalCounted();

private:
  QString countSQL() const;
  void stopCount();
  using Page = std::vector<QVariantList>;
  const Page *page(int aPage) const;
  QVariant value(int aRow, int aColumn) const;
  bool readPage(int aPage, Page &aRows) const;
  bool runPage(const QString &aSQL, bool aOneRowPerKey, bool aTakeFields, Page &aRows) const;
  QString pageSQL(const QString &aPaging, const QString &aOrder, const QString &aKeyOrder, bool aByKeys) const;
  void askForTheMiddle() const;

  TQVADOConnection *fADOCon;
  QString fSQL;
  QString fOrderBy;
  QString fKeyColumn;
  QString fKeySQL;
  QString fKeyOrderBy;
  QStringList fFields;
  int fRows = 0;
  bool fComplete = false;
  bool fCounted = false;
  int fTotal = -1;
  std::unique_ptr<TQVGridCount> fCount;
  // Rows [fHead, fRows) are fTailRows, the result's last rows.
  bool fTail = false;
  int fHead = 0;
  Page fTailRows;
  mutable bool fMiddleAsked = false;
  mutable QString fLastError;
  mutable QHash<int, Page> fPages;
  mutable QList<int> fPageUse; // least recently used first
  mutable int fPagesRead = 0;
};
