#pragma once

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;

// A window that can refuse to close while it holds input it cannot save,
// and that can be closed leaving that input unsaved once the user agrees.
// The main window needs this before it opens another database: input kept
// past the switch would be saved into the wrong database.
class IQVUnsavedInputWindow
{
public:
  virtual ~IQVUnsavedInputWindow();
  // Closes the window without saving anything of it.
  virtual void CloseWithoutSaving() = 0;
};

// A process-wide registry of open windows of one kind: entries pair a key
// text with the window, in the order they were added; duplicates are not
// refused and keys compare without regard to case. The registry never owns
// its windows: a window enters itself when it is shown and leaves in its
// close handler.
class TQVWindowList
{
  Q_DECLARE_TR_FUNCTIONS(TQVWindowList)

public:
  virtual ~TQVWindowList();

  int Count() const { return int(fEntries.size()); }
  QString Key(int aIndex) const;
  QWidget *Window(int aIndex) const;
  // Index of the first entry of the key; -1 when none.
  int IndexOfKey(const QString &aKey) const;
  // Index of the entry of a window; -1 when none.
  int IndexOfWindow(const QWidget *aWindow) const;
  // Brings every window to the front, first entry first.
  void BringAllToFront();

  // Shows a window and makes it the active one, restoring it when it is
  // minimized.
  static void BringToFront(QWidget *aWindow);
  // Brings the window of an entry to the front; false when there is no
  // such entry (an index of -1) or it has no window.
  bool BringToFrontAt(int aIndex) const;

protected:
  int append(const QString &aKey, QWidget *aWindow);
  void removeAt(int aIndex);

private:
  struct TEntry
  {
    QString Key;
    QPointer<QWidget> Window;
  };
  QList<TEntry> fEntries;
};

// Contact windows by contact key; keeps the main menu's Window submenu
// listing them.
class TContactList : public TQVWindowList
{
public:
  // The display name shown for a contact key in the Window menu.
  using TNameOfKey = std::function<QString(int aKey)>;

  TContactList(QMenu *aWindowMenu, QAction *aTile, QAction *aCascade);

  void SetNameOfKey(TNameOfKey aNameOfKey) { fNameOfKey = std::move(aNameOfKey); }

  // -1 without change for a negative key or no window.
  int AddContact(int aKey, QWidget *aWindow);
  void RemoveContactByIndex(int aIndex);
  void RemoveContactByKey(int aKey);
  int FindContact(int aKey) const;
  // The keys of all entries, in order.
  QStringList Keys() const;
  void GenerateWindowList();
  void WindowItemClick(QAction *aSender);
  // A click handler a bar button or menu item with a contact key as its
  // data and a phone number as its text can be bound to: opens the Place a
  // Call window for that contact and number (key -1 for any other sender).
  static void PlaceCallBarButtonClick(QObject *aSender);

private:
  QMenu *fbsiWindow;
  QAction *fbbTile;
  QAction *fbbCascade;
  TNameOfKey fNameOfKey;
};

// Windows of received mail-system items by message id.
class TTaskList : public TQVWindowList
{
public:
  // -1 without change for an empty id or no window.
  int AddTask(const QString &aMsgId, QWidget *aWindow);
  void RemoveTaskByIndex(int aIndex);
  void RemoveTaskByKey(const QString &aMsgId);
  // Brings an open window of the id to the front: true when there is one.
  bool FindTask(const QString &aMsgId);
};

// The group, filter and call-list registries: the same operations, their
// own refusal text when a window cannot be closed.
class TQVClosableWindowList : public TQVWindowList
{
public:
  int Find(int aKey) const { return IndexOfKey(QString::number(aKey)); }
  // -1 when the window is nil; the key is not tested.
  int Add(int aKey, QWidget *aWindow);
  void RemoveByIndex(int aIndex);
  // Asks the window of an entry to close; a failure is shown and goes no
  // further.
  void CloseByIndex(int aIndex);
  // Closes every window; the registry is empty afterwards.
  void CloseAll();

protected:
  explicit TQVClosableWindowList(QString aCloseFailedText) : fCloseFailedText(std::move(aCloseFailedText)) {}
  void removeByKey(int aKey, bool aIgnoreNegative);

private:
  QString fCloseFailedText;
};

class TGlbGroupList : public TQVClosableWindowList
{
public:
  TGlbGroupList();
  int FindGroup(int aKey) const { return Find(aKey); }
  int AddGroup(int aKey, QWidget *aWindow) { return Add(aKey, aWindow); }
  void RemoveGroupByIndex(int aIndex) { RemoveByIndex(aIndex); }
  void RemoveGroupByKey(int aKey) { removeByKey(aKey, true); }
  void CloseGroupByIndex(int aIndex) { CloseByIndex(aIndex); }
};

class TGlbFilterList : public TQVClosableWindowList
{
public:
  TGlbFilterList();
  int FindFilter(int aKey) const { return Find(aKey); }
  int AddFilter(int aKey, QWidget *aWindow) { return Add(aKey, aWindow); }
  void RemoveFilterByIndex(int aIndex) { RemoveByIndex(aIndex); }
  void RemoveFilterByKey(int aKey) { removeByKey(aKey, false); }
  void CloseFilterByIndex(int aIndex) { CloseByIndex(aIndex); }
};

class TGlbCallList : public TQVClosableWindowList
{
public:
  TGlbCallList();
  int FindCallList(int aKey) const { return Find(aKey); }
  int AddCallList(int aKey, QWidget *aWindow) { return Add(aKey, aWindow); }
  void RemoveCallListByIndex(int aIndex) { RemoveByIndex(aIndex); }
  void RemoveCallListByKey(int aKey) { removeByKey(aKey, true); }
  void CloseCallListByIndex(int aIndex) { CloseByIndex(aIndex); }
};

// The five program-wide registries, made and freed by the main window;
// nullptr while it does not exist.
struct TQVOpenWindowLists
{
  TContactList *ContactList = nullptr;
  TGlbGroupList *GroupList = nullptr;
  TGlbFilterList *FilterList = nullptr;
  TGlbCallList *CallList = nullptr;
  TTaskList *TaskList = nullptr;
};
TQVOpenWindowLists &QVOpenWindowLists();
