#pragma once

#include "QVContactDragData.h"
#include "QVGridCaptions.h"
#include "QVGridModel.h"

// The main grid's captions, with its rows dragged out as contacts.
class TMainGridCaptions : public TQVGridCaptions
{
public:
  using TQVGridCaptions::TQVGridCaptions;

  // Rows dragged out carry their contacts' keys (CO_KEY where the result
  // has it, else NA_KEY), in selection order.
  Qt::ItemFlags flags(const QModelIndex &aIndex) const override
  {
    return QIdentityProxyModel::flags(aIndex) | Qt::ItemIsDragEnabled;
  }
  QStringList mimeTypes() const override { return {QVContactKeysMimeType()}; }
  QMimeData *mimeData(const QModelIndexList &aIndexes) const override
  {
    auto *grid = static_cast<TQVGridModel *>(sourceModel());
    const int coKey = grid->FieldIndex(QStringLiteral("CO_KEY"));
    QList<int> rows, keys;
    for (const QModelIndex &index : aIndexes)
      if (!rows.contains(index.row()))
        rows << index.row();
    for (int row : rows) {
      const int key = coKey >= 0 ? grid->Value(row, QStringLiteral("CO_KEY")).toInt() : grid->KeyAt(row);
      if (key > 0)
        keys << key;
    }
    return QVNewContactKeysMimeData(keys);
  }
};
