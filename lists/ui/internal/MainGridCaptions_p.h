#pragma once

#include "QVContactDragData.h"
#include "QVGridModel.h"
#include "QVIcons.h"

#include <QIdentityProxyModel>

// The captions of the grid's columns and the picture column's images over
// the model's raw fields.
class TMainGridCaptions : public QIdentityProxyModel
{
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QHash<QString, QString> Captions;
  int PictureColumn = -1;

  QVariant headerData(int aSection, Qt::Orientation aOrientation, int aRole) const override
  {
    if (aOrientation == Qt::Horizontal && aRole == Qt::DisplayRole) {
      const QString field = QIdentityProxyModel::headerData(aSection, aOrientation, aRole).toString();
      return Captions.value(field.toUpper(), aSection == PictureColumn ? QString() : field);
    }
    return QIdentityProxyModel::headerData(aSection, aOrientation, aRole);
  }
  QVariant data(const QModelIndex &aIndex, int aRole) const override
  {
    if (aIndex.column() == PictureColumn) {
      if (aRole == Qt::DecorationRole)
        return QVContactKindIcon(QIdentityProxyModel::data(aIndex, Qt::DisplayRole).toInt());
      if (aRole == Qt::DisplayRole)
        return QVariant();
    }
    return QIdentityProxyModel::data(aIndex, aRole);
  }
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
