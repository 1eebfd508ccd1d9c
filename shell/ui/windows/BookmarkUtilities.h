#pragma once

#include <QCoreApplication>
#include <QList>
#include <QObject>

class QAction;
class QMenu;
class TQVDatamod;

// Builds the Bookmarks menu of the main window from the bookmarks of the
// open database and adds the current contacts to them.
class TBookmarkUtilities : public QObject
{
  Q_OBJECT

public:
  TBookmarkUtilities(QMenu *aBookmarksMenu, QAction *aOpenBookmarks, QAction *aAddBookmark, TQVDatamod *aDatamod);

  // Rebuilds the menu: the two commands, then one item per bookmark the
  // user may read, in the order they were added.
  void GenerateWindowList();
  // Bookmarks the contacts (the grid's selection, in selection order);
  // keys below 0 are passed over.
  void AddBookmarks(const QList<int> &aNAKeys);
  void AddBookmark(int aNAKey) { AddBookmarks({aNAKey}); }
  void ShowBookmarksWindow();
  // A bookmark item was chosen: opens its contact, or offers to delete a
  // bookmark whose contact is gone.
  void BookmarkClick(int aNAKey);

private:
  QMenu *fbsiBM;
  QAction *fbbOpenBM;
  QAction *fbbAddBM;
  TQVDatamod *fDatamod;
};
