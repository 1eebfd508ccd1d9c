#pragma once

#include <QIcon>
#include <QList>
#include <QSet>
#include <QTreeWidgetItem>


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
