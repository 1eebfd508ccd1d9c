#pragma once

#include <QDialog>
#include <QPointer>

class QPushButton;
class QTreeWidget;
class TBookmarkUtilities;

// The Bookmarks window: every bookmark of the open database, to open or
// delete. At most one is open; it stands beside the main window.
class TfrmBookmarks : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmBookmarks(TBookmarkUtilities *aBookMarkUtil);
  ~TfrmBookmarks() override;

  // Shows the one window (made when none is open) and brings it up.
  static TfrmBookmarks *ShowWindow(TBookmarkUtilities *aBookMarkUtil);
  static TfrmBookmarks *Instance();

  void Fill();
  void OpenClick();
  void DeleteClick();

  QTreeWidget *tlBookMark = nullptr;
  QPushButton *btnOpen = nullptr;
  QPushButton *btnDelete = nullptr;
  QPushButton *btnClose = nullptr;

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  void reject() override;

private:
  void createWidgets();
  void savePosition();

  QPointer<TBookmarkUtilities> fBookMarkUtil;
};
