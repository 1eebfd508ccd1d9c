/*
 * Exercises the registries that track open contact, task, group, filter and call list windows,
 * using plain widgets as the windows. The contact registry is judged by the menu it fills and by
 * the phone call it passes to a host, the others mainly by counts, lookups and what happens on
 * closing. TRegisteredWindow takes itself out of its registry inside its close event, so CloseAll
 * is tested on a list that shrinks during the call. The lists host and the message hook are set
 * through free functions, so a test that installs one resets it before its own locals go away.
 */
#include "OpenWindowLists.h"

#include "CustomMsg.h"
#include "IQVListsHost.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QMenu>

#include <stdexcept>

namespace {

// A window that leaves its registry when it closes, as the real windows do;
// it can refuse to close or fail while closing.
class TRegisteredWindow : public QWidget
{
public:
  TRegisteredWindow(TQVClosableWindowList *aList, int aKey, const QString &aCaption) : fList(aList)
  {
    setWindowTitle(aCaption);
    fList->Add(aKey, this);
  }
  bool Refuse = false;
  bool Fail = false;
  int Closes = 0;

protected:
  void closeEvent(QCloseEvent *aEvent) override
  {
    // Counted before both early exits, so a refused or failed attempt counts as well.
    ++Closes;
    // Throwing, like refusing below, leaves the window registered: only a close that goes through
    // reaches the removal.
    if (Fail)
      throw std::runtime_error("busy saving");
    if (Refuse) {
      aEvent->ignore();
      return;
    }
    fList->RemoveByIndex(fList->IndexOfWindow(this));
    aEvent->accept();
  }

private:
  TQVClosableWindowList *fList;
};

// A separator becomes "-", so one string list can check the order and the grouping of a whole
// menu.
QStringList captions(const QMenu &aMenu)
{
  QStringList result;
  for (QAction *a : aMenu.actions())
    result << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return result;
}

} // namespace

TEST(OpenWindowLists, ContactWindowMenuListsTheOpenContactsInOrder)
{
  QMenu menu;
  QAction tile(QStringLiteral("Tile")), cascade(QStringLiteral("Cascade"));
  TContactList contacts(&menu, &tile, &cascade);
  // A single & in a menu text marks a shortcut key, so the contact "Ann & Co" must appear as "Ann
  // && Co" to be shown correctly.
  contacts.SetNameOfKey([](int aKey) { return aKey == 7 ? QStringLiteral("Ann & Co") : QStringLiteral("Bob Lee"); });
  QWidget a, b;
  EXPECT_EQ(contacts.AddContact(7, &a), 0);
  EXPECT_EQ(contacts.AddContact(9, &b), 1);
  // A negative key and a null window are both refused with -1, and neither may leave an item in
  // the menu compared below.
  EXPECT_EQ(contacts.AddContact(-1, &b), -1);
  EXPECT_EQ(contacts.AddContact(3, nullptr), -1);
  EXPECT_EQ(captions(menu), (QStringList{QStringLiteral("Cascade"), QStringLiteral("Tile"), QStringLiteral("-"),
                                         QStringLiteral("Ann && Co"), QStringLiteral("Bob Lee")}));
  EXPECT_EQ(contacts.FindContact(9), 1);
  EXPECT_EQ(contacts.Keys(), (QStringList{QStringLiteral("7"), QStringLiteral("9")}));

  contacts.RemoveContactByKey(7);
  EXPECT_EQ(captions(menu),
            (QStringList{QStringLiteral("Cascade"), QStringLiteral("Tile"), QStringLiteral("-"), QStringLiteral("Bob Lee")}));
  // An index past the end and an unknown key change nothing.
  contacts.RemoveContactByIndex(5);
  contacts.RemoveContactByKey(42);
  EXPECT_EQ(contacts.Count(), 1);
  // With the last contact gone the separator goes too.
  contacts.RemoveContactByIndex(0);
  EXPECT_EQ(captions(menu), (QStringList{QStringLiteral("Cascade"), QStringLiteral("Tile")}));
}

TEST(OpenWindowLists, WindowMenuItemBringsItsContactToTheFront)
{
  QMenu menu;
  TContactList contacts(&menu, nullptr, nullptr);
  QWidget window;
  window.showMinimized();
  contacts.AddContact(12, &window);
  QAction *item = menu.actions().last();
  // The item carries the contact's key as its data.
  EXPECT_EQ(item->data().toInt(), 12);
  item->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
}

// Records the calls asked for; the real window is the contacts subsystem's.
class TCallRecorder : public TQVListsHostNotAvailable
{
public:
  bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) override
  {
    // Joined as key, type number and phone text: "42 0 1 509-555-0108" is key 42, type 0 and the
    // text "1 509-555-0108".
    Calls << QStringLiteral("%1 %2 %3").arg(aNAKey).arg(int(aType)).arg(aPhoneText);
    return true;
  }
  QStringList Calls;
};

TEST(OpenWindowLists, APhoneItemPlacesACallToItsContact)
{
  TCallRecorder calls;
  QVSetListsHost(&calls);
  QAction item(QStringLiteral("1 509-555-0108"));
  item.setData(42);
  TContactList::PlaceCallBarButtonClick(&item);
  // An action without data must give key -1, not the 0 that an empty QVariant converts to. A
  // sender that is no action also gives -1, with an empty text.
  QAction untagged(QStringLiteral("555-0199"));
  TContactList::PlaceCallBarButtonClick(&untagged);
  QObject neither;
  TContactList::PlaceCallBarButtonClick(&neither);
  QVSetListsHost(nullptr);
  EXPECT_EQ(calls.Calls, (QStringList{QStringLiteral("42 0 1 509-555-0108"), QStringLiteral("-1 0 555-0199"),
                                      QStringLiteral("-1 0 ")}));
}

TEST(OpenWindowLists, TaskIdsAreFoundInAnyLetterCase)
{
  TTaskList tasks;
  QWidget window;
  EXPECT_EQ(tasks.AddTask(QString(), &window), -1);
  EXPECT_EQ(tasks.AddTask(QStringLiteral("AbC-1"), nullptr), -1);
  EXPECT_EQ(tasks.AddTask(QStringLiteral("AbC-1"), &window), 0);
  EXPECT_TRUE(tasks.FindTask(QStringLiteral("abc-1")));
  // The test never shows the window itself, so its visibility has to come from the registry.
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(tasks.FindTask(QStringLiteral("abc-2")));
  tasks.RemoveTaskByKey(QStringLiteral("ABC-1"));
  EXPECT_EQ(tasks.Count(), 0);
  tasks.RemoveTaskByIndex(3);
}

TEST(OpenWindowLists, CloseAllLeavesTheRegistryEmptyWhateverTheWindowsDo)
{
  QStringList shown;
  // The hook answers OK at once and holds a reference to shown, so it has to be cleared while
  // shown still exists.
  SetCustomMessageHook([&shown](const QString &, const QString &aMsg, int) {
    shown << aMsg;
    return int(mrOk);
  });
  TGlbGroupList groups;
  auto *ok = new TRegisteredWindow(&groups, 1, QStringLiteral("Staff"));
  auto *refusing = new TRegisteredWindow(&groups, 2, QStringLiteral("Board"));
  refusing->Refuse = true;
  auto *failing = new TRegisteredWindow(&groups, 3, QStringLiteral("Press"));
  failing->Fail = true;
  auto *last = new TRegisteredWindow(&groups, 4, QStringLiteral("Last"));
  for (QWidget *w : {static_cast<QWidget *>(ok), static_cast<QWidget *>(refusing), static_cast<QWidget *>(failing),
                     static_cast<QWidget *>(last)})
    w->show();

  groups.CloseAll();
  SetCustomMessageHook({});
  // The refusing and the failing window did not remove themselves, yet no entry may remain, and a
  // refusal is not tried a second time.
  EXPECT_EQ(groups.Count(), 0);
  EXPECT_EQ(ok->Closes, 1);
  EXPECT_EQ(refusing->Closes, 1);
  EXPECT_EQ(last->Closes, 1);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Unable to close Group \"Press\" busy saving")});
  // The test owns these windows: an accepted close only hides them, and leaving the registry does
  // not delete them.
  for (QWidget *w : {static_cast<QWidget *>(ok), static_cast<QWidget *>(refusing), static_cast<QWidget *>(failing),
                     static_cast<QWidget *>(last)})
    delete w;

  TGlbCallList empty;
  empty.CloseAll();
  EXPECT_EQ(empty.Count(), 0);
}

TEST(OpenWindowLists, GroupFilterAndCallListKeysFollowTheirOwnRules)
{
  QWidget a, b;
  TGlbGroupList groups;
  EXPECT_EQ(groups.AddGroup(-1, &a), 0); // the key is not tested on adding
  EXPECT_EQ(groups.AddGroup(5, nullptr), -1);
  groups.RemoveGroupByKey(-1);           // negative keys are ignored on removal
  EXPECT_EQ(groups.FindGroup(-1), 0);
  TGlbFilterList filters;
  filters.AddFilter(-1, &a);
  filters.RemoveFilterByKey(-1);         // the filter registry removes them
  EXPECT_EQ(filters.Count(), 0);
  TGlbCallList calls;
  calls.AddCallList(8, &a);
  // A key may occur twice. Finding gives the first entry, and removing by key takes out one entry
  // only, so key 8 then leads to b.
  calls.AddCallList(8, &b);
  EXPECT_EQ(calls.FindCallList(8), 0);
  calls.RemoveCallListByKey(8);
  EXPECT_EQ(calls.Window(calls.FindCallList(8)), &b);
  calls.CloseCallListByIndex(9);
}
