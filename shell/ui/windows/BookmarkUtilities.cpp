/*
 * Keeps the Bookmarks menu in step with the bookmarks stored in the registry. GenerateWindowList
 * rebuilds the whole menu from the store, so code here that changes the store calls it afterwards.
 * A chosen item carries its contact key to BookmarkClick, which opens the contact or offers to
 * remove the entry.
 */
#include "BookmarkUtilities.h"

#include "Bookmarks.h"
#include "QVBookmarks.h"
#include "QVDataModule.h"
#include "QVMain.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"

#include <QAction>
#include <QMenu>

TBookmarkUtilities::TBookmarkUtilities(QMenu *aBookmarksMenu, QAction *aOpenBookmarks, QAction *aAddBookmark,
                                       TQVDatamod *aDatamod)
    : fbsiBM(aBookmarksMenu), fbbOpenBM(aOpenBookmarks), fbbAddBM(aAddBookmark), fDatamod(aDatamod)
{
}

void TBookmarkUtilities::GenerateWindowList()
{
  if (!fbsiBM)
    return;
  // QMenu::clear deletes the actions the menu owns, here the bookmark items of the last build. The
  // two commands are added again right after, so they must not be owned by this menu.
  fbsiBM->clear();
  fbsiBM->addAction(fbbAddBM);
  fbsiBM->addAction(fbbOpenBM);
  TQVRegRdr reg;
  const TDblStrList marks = TQVBookmarks::Read(reg);
  bool first = true;
  for (int i = 0; i < marks.Count(); ++i) {
    int key = -1;
    // A value of another program under the key, not named by a contact
    // key, is no bookmark.
    if (!TQVBookmarks::KeyOf(marks.L1.at(i), key))
      continue;
    // The key must be parsed before its rights can be asked for. Without a connection every
    // bookmark is passed over and the menu holds just the two commands.
    if (!fDatamod->DBConnection() ||
        (fDatamod->GetEffectiveRights(fDatamod->DBConnection(), key, QStringLiteral("QV_NAME")) & 1) == 0)
      continue;
    // The separator waits for the first item that passes the tests, so a menu without bookmarks
    // does not end in a stray line.
    if (first)
      fbsiBM->addSeparator();
    first = false;
    QString caption = marks.L2.value(i);
    // A single & in a menu text marks a shortcut letter and is not shown, so "A & B" is added as
    // "A && B".
    QAction *item = fbsiBM->addAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
    item->setData(key);
    connect(item, &QAction::triggered, this, [this, key] { BookmarkClick(key); });
  }
}

void TBookmarkUtilities::AddBookmarks(const QList<int> &aNAKeys)
{
  TQVRegRdr reg;
  for (int key : aNAKeys)
    if (key >= 0)
      TQVBookmarks::Add(reg, key, fDatamod->GetContactDisplayNameFromKey(key));
  GenerateWindowList();
}

void TBookmarkUtilities::ShowBookmarksWindow()
{
  TfrmBookmarks::ShowWindow(this);
}

void TBookmarkUtilities::BookmarkClick(int aNAKey)
{
  // Type 0 is taken to mean that the contact no longer exists.
  if (fDatamod->GetConTypeFromKey(aNAKey) != 0) {
    if (aNAKey >= 0)
      TfrmQVMain::OpenContact(aNAKey, QString(), -1);
    return;
  }
  if (QVMessageDlg(QCoreApplication::translate("BookmarkUtilities",
                                               "Could not locate Bookmark, Contact may no longer exist.\n"
                                               "Do you wish to Delete this Bookmark?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo, mrCancel}) != mrYes)
    return;
  TQVRegRdr reg;
  TQVBookmarks::Remove(reg, QString::number(aNAKey));
  GenerateWindowList();
}
