#pragma once

#include "QVBusyCursor.h"

#include <QGuiApplication>
#include <QIcon>
#include <QList>
#include <QSet>
#include <QStyle>
#include <QTreeWidgetItem>

class QBoxLayout;
class QDateEdit;
class QToolButton;
class TQVDBDataFiller;


// The images of the history-type list (by the image index TCU gives a
// history entry) and of the event-type list (1-7 by event kind).
const QList<QIcon> &QVHistoryTypeImages();
const QList<QIcon> &QVEventTypeImages();

// A row of the history and events lists: the date columns compare as
// dates of the user's locale, every other column by its characters.
class TQVTabListItem : public QTreeWidgetItem
{
public:
  TQVTabListItem(QTreeWidget *aTree, const QStringList &aValues, const QSet<int> &aDateColumns);
  bool operator<(const QTreeWidgetItem &aOther) const override;

private:
  QSet<int> fDateColumns;
};

// The open database's data filler; nullptr while none is open.
TQVDBDataFiller *QVTabDataFiller();

// The controls of the tabs' tool rows: an icon button with its hint, a
// date field with a calendar, and a caption before a field.
QToolButton *QVTabButton(QWidget *aParent, const char *aName, QStyle::StandardPixmap aIcon, const QString &aHint);
QDateEdit *QVTabDateEdit(QWidget *aParent, const char *aName, const QString &aHint);
void QVAddLabelled(QBoxLayout *aRow, const QString &aCaption, QWidget *aField);
