#pragma once

#include "QVIcons.h"

#include <QHash>
#include <QIdentityProxyModel>
#include <QString>

// A contact grid's column captions and its picture column's images over a
// model whose headers are the raw field names.
class TQVGridCaptions : public QIdentityProxyModel
{
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  // Caption by upper-case field name; a field without one shows its name.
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
};
