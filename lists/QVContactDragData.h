#pragma once

#include <QList>
#include <QString>

class QMimeData;

// Contacts dragged from one window to another carry their keys in the drag
// data itself. The receiver never reads a key out of the source's rows: a
// row's columns differ from list to list (a group tree's first column is a
// group key, not a contact key), so only the source knows which of its
// values is the contact.
QString QVContactKeysMimeType();
// Drag data holding the keys in the given order; the caller owns it.
QMimeData *QVNewContactKeysMimeData(const QList<int> &aKeys);
// The keys of drag data, in their order; empty when it holds none. Texts
// that are not whole positive numbers are left out.
QList<int> QVContactKeysOfMimeData(const QMimeData *aData);
