/*
 * Keeps track of the program's open windows so that other code can find, raise, remove or close
 * them by key, by index or by window. The base class holds the entries and does the bounds checks,
 * and the derived registries turn their own keys into text and pass them down. The contact
 * registry also rebuilds the Window menu after each change to its entries, and a click there leads
 * back through the key to the window. Lookups give -1 when nothing matches, which the index
 * methods accept and ignore.
 */
#include "OpenWindowLists.h"

#include "CustomMsg.h"
#include "IQVListsHost.h"

#include <QAction>
#include <QMenu>

// -- TQVWindowList -----------------------------------------------------------

IQVUnsavedInputWindow::~IQVUnsavedInputWindow() = default;

TQVWindowList::~TQVWindowList() = default;

QString TQVWindowList::Key(int aIndex) const
{
  return aIndex >= 0 && aIndex < Count() ? fEntries.at(aIndex).Key : QString();
}

// Gives nullptr in two cases: an index outside the list, and an entry whose window was deleted,
// since the QPointer in the entry clears itself.
QWidget *TQVWindowList::Window(int aIndex) const
{
  return aIndex >= 0 && aIndex < Count() ? fEntries.at(aIndex).Window.data() : nullptr;
}

int TQVWindowList::IndexOfKey(const QString &aKey) const
{
  for (int i = 0; i < Count(); ++i)
    if (fEntries.at(i).Key.compare(aKey, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// A null aWindow finds the first entry whose window was deleted, because a cleared QPointer
// compares equal to nullptr. CloseAll relies on this.
int TQVWindowList::IndexOfWindow(const QWidget *aWindow) const
{
  for (int i = 0; i < Count(); ++i)
    if (fEntries.at(i).Window == aWindow)
      return i;
  return -1;
}

void TQVWindowList::BringAllToFront()
{
  // A copy: bringing a window forward may let it close and leave the list.
  const QList<TEntry> entries = fEntries;
  // The copied entries hold QPointers too, so a window deleted during the loop reads as null and
  // is passed over.
  for (const TEntry &entry : entries)
    if (entry.Window)
      BringToFront(entry.Window);
}

void TQVWindowList::BringToFront(QWidget *aWindow)
{
  if (!aWindow)
    return;
  if (aWindow->isMinimized())
    aWindow->showNormal();
  else
    aWindow->show();
  aWindow->raise();
  aWindow->activateWindow();
}

bool TQVWindowList::BringToFrontAt(int aIndex) const
{
  QWidget *window = Window(aIndex);
  if (!window)
    return false;
  BringToFront(window);
  return true;
}

// The index returned holds only until an earlier entry is removed, as the later ones then move
// down by one.
int TQVWindowList::append(const QString &aKey, QWidget *aWindow)
{
  fEntries.append({aKey, aWindow});
  return Count() - 1;
}

// An index outside the list is ignored, so the result of a lookup can be passed in untested: -1
// removes nothing.
void TQVWindowList::removeAt(int aIndex)
{
  if (aIndex >= 0 && aIndex < Count())
    fEntries.removeAt(aIndex);
}

// -- TContactList ------------------------------------------------------------

TContactList::TContactList(QMenu *aWindowMenu, QAction *aTile, QAction *aCascade)
    : fbsiWindow(aWindowMenu), fbbTile(aTile), fbbCascade(aCascade)
{
}

int TContactList::AddContact(int aKey, QWidget *aWindow)
{
  if (aKey < 0 || !aWindow)
    return -1;
  const int index = append(QString::number(aKey), aWindow);
  GenerateWindowList();
  return index;
}

void TContactList::RemoveContactByIndex(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  removeAt(aIndex);
  GenerateWindowList();
}

// Removes one entry only: with two windows under key 7, the first added leaves and the second
// stays listed.
void TContactList::RemoveContactByKey(int aKey)
{
  const int index = FindContact(aKey);
  if (index >= 0)
    RemoveContactByIndex(index);
}

int TContactList::FindContact(int aKey) const
{
  return IndexOfKey(QString::number(aKey));
}

QStringList TContactList::Keys() const
{
  QStringList keys;
  for (int i = 0; i < Count(); ++i)
    keys << Key(i);
  return keys;
}

void TContactList::GenerateWindowList()
{
  if (!fbsiWindow)
    return;
  // The contact items of an earlier rebuild belong to the menu, which
  // frees them here; Tile and Cascade belong to the main window.
  fbsiWindow->clear();
  if (fbbCascade)
    fbsiWindow->addAction(fbbCascade);
  if (fbbTile)
    fbsiWindow->addAction(fbbTile);
  for (int i = 0; i < Count(); ++i) {
    if (i == 0)
      fbsiWindow->addSeparator();
    const int key = Key(i).toInt();
    // Without a name function the menu shows the key's digits. An ampersand is doubled so that
    // "Smith & Co" isn't shown with an access key in place of the sign.
    QString caption = fNameOfKey ? fNameOfKey(key) : Key(i);
    auto *item = new QAction(caption.replace(QLatin1Char('&'), QLatin1String("&&")), fbsiWindow);
    // The item carries the key, not the index, because indexes shift as windows leave; the click
    // looks the key up afresh.
    item->setData(key);
    QObject::connect(item, &QAction::triggered, fbsiWindow, [this, item] { WindowItemClick(item); });
    fbsiWindow->addAction(item);
  }
}

void TContactList::WindowItemClick(QAction *aSender)
{
  if (!aSender)
    return;
  const int index = FindContact(aSender->data().toInt());
  if (index >= 0)
    BringToFront(Window(index));
}

void TContactList::PlaceCallBarButtonClick(QObject *aSender)
{
  int key = -1;
  QString phone;
  if (auto *item = qobject_cast<QAction *>(aSender)) {
    bool ok = false;
    // Data that is missing or not a number clears ok, and the call window then gets -1 instead of
    // the 0 that toInt returns.
    key = item->data().toInt(&ok);
    if (!ok)
      key = -1;
    phone = item->text().remove(QLatin1Char('&'));
  }
  if (!QVListsHostOrNone().ShowPlaceReceiveCall(key, prctPlace, phone))
    CustomMessageDlg(ContactNotAvailableText(QStringLiteral("Place a Call")), mtInformation, mbOK);
}

// -- TTaskList ---------------------------------------------------------------

int TTaskList::AddTask(const QString &aMsgId, QWidget *aWindow)
{
  if (aMsgId.isEmpty() || !aWindow)
    return -1;
  return append(aMsgId, aWindow);
}

void TTaskList::RemoveTaskByIndex(int aIndex)
{
  removeAt(aIndex);
}

void TTaskList::RemoveTaskByKey(const QString &aMsgId)
{
  removeAt(IndexOfKey(aMsgId));
}

bool TTaskList::FindTask(const QString &aMsgId)
{
  const int index = IndexOfKey(aMsgId);
  if (index < 0)
    return false;
  BringToFront(Window(index));
  return true;
}

// -- Group, filter and call-list registries ----------------------------------

int TQVClosableWindowList::Add(int aKey, QWidget *aWindow)
{
  if (!aWindow)
    return -1;
  return append(QString::number(aKey), aWindow);
}

void TQVClosableWindowList::RemoveByIndex(int aIndex)
{
  removeAt(aIndex);
}

// Groups and call lists pass true, so a negative key removes nothing there. Filters pass false, so
// an entry added under -1 can be removed by that key.
void TQVClosableWindowList::removeByKey(int aKey, bool aIgnoreNegative)
{
  if (aIgnoreNegative && aKey < 0)
    return;
  removeAt(Find(aKey));
}

void TQVClosableWindowList::CloseByIndex(int aIndex)
{
  QWidget *window = Window(aIndex);
  if (!window)
    return;
  try {
    window->close();
  } catch (const std::exception &e) {
    CustomMessageDlg(fCloseFailedText + window->windowTitle() + QStringLiteral("\" ") + QString::fromUtf8(e.what()),
                     mtCustom, mbOK);
  }
}

void TQVClosableWindowList::CloseAll()
{
  // Every pass takes out the entry it looked at, by the window's own close handler or by the code
  // below, so the loop ends even when windows refuse to close.
  while (Count() > 0) {
    QPointer<QWidget> window = Window(0);
    if (!window) {
      removeAt(0);
      continue;
    }
    CloseByIndex(0);
    // A window that refused to close, failed, or did not leave the list is
    // taken out here, so that no later window is skipped. One deleted at
    // once leaves an entry without a window.
    const int left = IndexOfWindow(window);
    if (left >= 0)
      removeAt(left);
  }
}

// The text ends in an open quotation mark; CloseByIndex adds the window title, the closing mark
// and the error. It is translated once, when the registry is made.
TGlbGroupList::TGlbGroupList() : TQVClosableWindowList(tr("Unable to close Group \"")) {}
TGlbFilterList::TGlbFilterList() : TQVClosableWindowList(tr("Unable to close Filter \"")) {}
TGlbCallList::TGlbCallList() : TQVClosableWindowList(tr("Unable to close CallList \"")) {}

TQVOpenWindowLists &QVOpenWindowLists()
{
  static TQVOpenWindowLists lists;
  return lists;
}
