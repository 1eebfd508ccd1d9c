/*
 * Turns two tables of plain rows into the main window's menus, commands and tool bars, and runs a
 * command when its action is triggered. Actions and menus belong to the window and are found again
 * by object name, so the names in the tables tie everything together. A triggered action goes
 * through run(), which offers it to the test hook and the view handler before the row's own
 * handler. Opening a database refreshes what depends on its data, and each change of tab applies
 * the enable rules of the view now shown. The language menu renews the captions in place, without
 * rebuilding the menus.
 */
#include "QVMainCommands.h"

#include "AdvFilter.h"
#include "PhoneAddrFilter.h"

#include "IQVShellHost.h"
#include "ListWindowHooks.h"
#include "OppGridView.h"

#include "BookmarkUtilities.h"
#include "Bookmarks.h"
#include "GW.h"
#include "GetDBConnInfo.h"
#include "HelpRouter.h"
#include "QVMainIcons.h"
#include "ImportReports.h"
#include "MainGridEVFrame.h"
#include "QVMainViews.h"
#include "QVApp.h"
#include "IQVListsHost.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHelpAbout.h"
#include "QVOptions.h"
#include "IQVOutputHost.h"
#include "QVMain.h"
#include "QVMainState.h"
#include "QVPrompts.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVRegRdr.h"
#include "QVSettingsNames.h"
#include "QVSyncServices.h"
#include "Records.h"
#include "ShellSettingsNames.h"
#include "VZRegistry.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTranslator>

// The order of the calls matters: buildToolbars, the bookmarks object and the language menu look
// up by name what build() has created. Run earlier, the lookups would find nothing.
TQVMainCommands::TQVMainCommands(TfrmQVMain *aWindow, TQVDatamod *aDatamod)
    : QObject(aWindow), fWindow(aWindow), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("QVMainCommands"));
  build();
  buildToolbars();
  fBookmarks = new TBookmarkUtilities(Menu(QStringLiteral("bsiBookmarks")), Command(QStringLiteral("bbOpenBookmarks")),
                                      Command(QStringLiteral("bbAddBookmark")), fDatamod);
  BuildLanguagesMenu();
  // Before a database is open, ApplyView returns at once, so changing tabs then leaves the enabled
  // states alone and updates just the status bar.
  QObject::connect(fWindow->pcMain, &QTabWidget::currentChanged, this, [this](int aIndex) {
    ApplyView(QVCommandViewOfTab(aIndex));
    fWindow->UpdateStatusBar();
  });
}

TQVMainCommands::~TQVMainCommands()
{
  delete fBookmarks;
}

// Runs after readDatabaseOptions has filled QVMainState, since the fax commands and the address
// book caption are taken from there. ReloadDatabaseOptions calls it again for the same database,
// so each step must bear repeating.
void TQVMainCommands::DatabaseOpened()
{
  // Set in both directions, so a database without mass fax hides the commands again after one that
  // had it.
  for (const char *name : {"bbMassFaxSelected", "bbMassFaxGF"})
    Command(QString::fromLatin1(name))->setVisible(QVMainState().MassFaxAvailable);
  // The address book command names the mail system it works with.
  if (const TQVCollaboration *collaboration = QVMainState().Collaboration.get())
    Command(QStringLiteral("bbAddressBook"))
        ->setText(collaboration->Mode() == cmOL ? tr("Outlook Address Book Add / Update")
                                                : tr("GroupWise Address Book Add / Update"));
  BuildAppLauncher();
  fBookmarks->GenerateWindowList();
  ApplyView(QVCommandViewOfTab(fWindow->pcMain->currentIndex()));
}

// The search goes through all descendants of the window and gives nullptr for an unknown name. The
// places in build() and DatabaseOpened that use the result unchecked depend on the table holding
// those names.
QAction *TQVMainCommands::Command(const QString &aName) const
{
  return fWindow->findChild<QAction *>(aName);
}

QMenu *TQVMainCommands::Menu(const QString &aName) const
{
  return fWindow->findChild<QMenu *>(aName);
}

QToolBar *TQVMainCommands::Toolbar(const QString &aName) const
{
  return fWindow->findChild<QToolBar *>(aName);
}

// Makes two passes over the table: the first takes the window's own menus off the bar, the second
// places everything in row order. A menu's row must stand before the rows of its items, because
// the parent is looked up while the item's row is handled; an item whose parent is not found yet
// lands in no menu.
void TQVMainCommands::build()
{
  QMenuBar *bar = fWindow->menuBar();
  // The menus the window made already are put in the table's order.
  for (const TQVCommandDef &def : QVMainCommandTable())
    if (def.Kind == ckMenu)
      if (QMenu *m = Menu(QString::fromLatin1(def.Name))) {
        bar->removeAction(m->menuAction());
        // Clearing deletes the actions the menu itself owns. Those owned by the window survive and
        // are found by Command() in the second pass.
        m->clear();
      }
  for (const TQVCommandDef &def : QVMainCommandTable()) {
    const QString name = QString::fromLatin1(def.Name);
    const QString parentName = QString::fromLatin1(def.Menu);
    QMenu *parent = parentName.isEmpty() ? nullptr : Menu(parentName);
    QAction *action = nullptr;
    if (def.Kind == ckMenu) {
      QMenu *m = Menu(name);
      if (!m) {
        m = new QMenu(tr(def.Caption), fWindow);
        m->setObjectName(name);
      }
      action = m->menuAction();
      if (parent) {
        if (def.GroupStart)
          parent->addSeparator();
        parent->addAction(action);
      } else if (name.startsWith(QLatin1String("bsiTB")) || name == QLatin1String("bsiAppLauncher")) {
        // a tool bar's submenu
      } else {
        bar->addAction(action);
      }
    } else {
      action = Command(name);
      // An action that exists already was made by the window or by an earlier row of the same
      // name. It keeps its text, shortcut and wiring and is merely placed; connecting it again
      // would run the command twice for one click.
      const bool existing = action != nullptr;
      if (!action) {
        action = new QAction(tr(def.Caption), fWindow);
        action->setObjectName(name);
        action->setShortcut(QKeySequence(QString::fromLatin1(def.Shortcut)));
        action->setCheckable(def.Kind == ckToggle);
        // Shortcuts work wherever the command stands, even in a closed
        // submenu of a tool bar.
        fWindow->addAction(action);
      }
      if (parent) {
        if (def.GroupStart)
          parent->addSeparator();
        parent->addAction(action);
      }
      if (!existing && def.Handler) {
        // The lambda keeps a pointer into the table, so the table must stay in place, unchanged in
        // size, for as long as the actions live.
        const TQVCommandDef *d = &def;
        QObject::connect(action, &QAction::triggered, this, [this, d, action] { run(*d, action); });
      }
    }
    if (def.NeedsDatabase)
      fWindow->RegisterDatabaseCommand(action);
  }
  // Never shown: the contact-window list fills it.
  Menu(QStringLiteral("bsiWindow"))->menuAction()->setVisible(false);
  // An action group is exclusive by default, so checking one sort order unchecks the one before.
  auto *sort = new QActionGroup(this);
  for (const char *name : {"bbSortDisplayName", "bbSortFirstName", "bbSortLastName", "bbSortCompany"})
    sort->addAction(Command(QString::fromLatin1(name)));
  // Hidden until DatabaseOpened knows whether the database allows mass fax.
  for (const char *name : {"bbMassFaxSelected", "bbMassFaxGF"})
    Command(QString::fromLatin1(name))->setVisible(false);
}

// Puts the same QAction objects on the tool bars that stand in the menus, so enabled state, check
// mark and caption stay equal in both places. For the button and for each item, a menu of that
// name is preferred to a command; a name that matches neither is skipped without a message.
void TQVMainCommands::buildToolbars()
{
  for (const TQVToolbarDef &def : QVMainToolbarTable()) {
    auto *bar = new QToolBar(tr(def.Caption), fWindow);
    bar->setObjectName(QString::fromLatin1(def.Name));
    fWindow->addToolBar(Qt::TopToolBarArea, bar);
    const QString button = QString::fromLatin1(def.Button);
    if (QMenu *menu = Menu(button)) {
      for (const QString &item : QString::fromLatin1(def.Items).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (item == QLatin1String("-"))
          menu->addSeparator();
        else if (QMenu *sub = Menu(item))
          menu->addAction(sub->menuAction());
        else if (QAction *a = Command(item))
          menu->addAction(a);
      }
      bar->addAction(menu->menuAction());
      // With InstantPopup a click anywhere on the button opens the submenu, which has no action of
      // its own to run.
      if (auto *tb = qobject_cast<QToolButton *>(bar->widgetForAction(menu->menuAction())))
        tb->setPopupMode(QToolButton::InstantPopup);
    } else if (QAction *a = Command(button)) {
      bar->addAction(a);
    }
  }
  QVApplyMainIcons(fWindow);
}

void TQVMainCommands::Retranslate()
{
  for (const TQVCommandDef &def : QVMainCommandTable()) {
    const QString name = QString::fromLatin1(def.Name);
    if (def.Kind == ckMenu) {
      if (QMenu *m = Menu(name))
        m->setTitle(tr(def.Caption));
    } else if (QAction *a = Command(name)) {
      a->setText(tr(def.Caption));
    }
  }
  for (const TQVToolbarDef &def : QVMainToolbarTable())
    if (QToolBar *bar = Toolbar(QString::fromLatin1(def.Name)))
      bar->setWindowTitle(tr(def.Caption));
  // The table's captions have just replaced the database's own words for person and company, so
  // these have to be put in again last.
  fWindow->ApplyFieldLabels();
}

void TQVMainCommands::ApplyView(TQVCommandView aView)
{
  // Enabling commands here without a database would undo the disabled state they have while none
  // is open.
  if (!fWindow->DatabaseOpen())
    return;
  for (const TQVCommandDef &def : QVMainCommandTable()) {
    const TQVCommandViewState state = QVCommandStateInView(def, aView);
    if (state == csKeep)
      continue;
    const QString name = QString::fromLatin1(def.Name);
    QAction *a = def.Kind == ckMenu ? (Menu(name) ? Menu(name)->menuAction() : nullptr) : Command(name);
    if (a)
      a->setEnabled(state == csOn);
  }
}

// The first taker wins: the test hook swallows the command, then the view handler may answer true
// for it, and the row's handler runs only if neither did. Rows without a handler are never
// connected in build(), so the member pointer is not null here.
void TQVMainCommands::run(const TQVCommandDef &aDef, QAction *aAction)
{
  if (fTriggerHook) {
    fTriggerHook(QString::fromLatin1(aDef.Name));
    return;
  }
  if (fViewCommandHandler && fViewCommandHandler(QString::fromLatin1(aDef.Name)))
    return;
  // Lets the handler see which action started it; the pointer holds for the length of that call
  // and is null otherwise.
  fTriggered = aAction;
  (this->*aDef.Handler)();
  fTriggered = nullptr;
}

void TQVMainCommands::BuildLanguagesMenu()
{
  QMenu *menu = Menu(QStringLiteral("bsiLanguages"));
  menu->clear();
  auto *group = new QActionGroup(menu);
  group->setExclusive(true);
  const QString current = QVLanguages::Current();
  for (const QVLanguages::TLanguage &language : QVLanguages::Available()) {
    QAction *item = menu->addAction(language.Caption);
    item->setCheckable(true);
    item->setData(language.Locale);
    item->setChecked(language.Locale == current);
    group->addAction(item);
    // The lambda outlives the loop, so it takes its own copy of the locale instead of a reference
    // to the loop's entry.
    const QString locale = language.Locale;
    QObject::connect(item, &QAction::triggered, this, [this, locale] {
      if (locale == QVLanguages::Current())
        return;
      // The captions are renewed only after the new translation is installed, because tr() reads
      // from whatever is installed at that moment.
      if (QVLanguages::Switch(locale))
        Retranslate();
      else
        QVMessageDlg(tr("The translation could not be loaded."), TQVMsgDlgType::mtError, {mrOk});
    });
  }
  // Shown only when there is a choice.
  menu->menuAction()->setVisible(menu->actions().size() > 1);
}
