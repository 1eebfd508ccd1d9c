/*
 * Carries contact keys between windows as comma-separated decimal text under a private MIME type,
 * so keys 12 and 7 travel as "12,7".
 */
#include "QVContactDragData.h"

#include <QMimeData>
#include <QStringList>

QString QVContactKeysMimeType()
{
  return QStringLiteral("application/x-quorvane-contact-keys");
}

QMimeData *QVNewContactKeysMimeData(const QList<int> &aKeys)
{
  QStringList texts;
  texts.reserve(aKeys.size());
  for (int key : aKeys)
    texts << QString::number(key);
  auto *data = new QMimeData;
  data->setData(QVContactKeysMimeType(), texts.join(QLatin1Char(',')).toLatin1());
  return data;
}

QList<int> QVContactKeysOfMimeData(const QMimeData *aData)
{
  QList<int> keys;
  if (!aData || !aData->hasFormat(QVContactKeysMimeType()))
    return keys;
  const QList<QByteArray> parts = aData->data(QVContactKeysMimeType()).split(',');
  for (const QByteArray &part : parts) {
    bool ok = false;
    // An empty payload splits into one empty part, whose conversion fails, so it yields no keys.
    const int key = part.trimmed().toInt(&ok);
    if (ok && key > 0)
      keys << key;
  }
  return keys;
}
