#pragma once

#include <QCoreApplication>
#include <QObject>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class TQVDatamod;
class TQVMainRegRdr;
class TfrmGroupFilterList;
class TfrmGroupList;
class TfrmMainGridEV;
class TfrmQVMain;
class TQVOppGridView;

// What the main window shows.
enum TMFDisplayMode { mfdmNone = 0, mfdmQVGrid = 1, mfdmGF = 2, mfdmOPGrid = 3 };

// The five views of the main window and its remembered layout: the contact
// grid on the Contacts and Default Group/Filter tabs, the window caption
// that follows the view, and the position, size, view and sort field kept
// between runs.
class QStatusBar;

class TQVMainViews : public QObject
{
  Q_OBJECT

public:
  TQVMainViews(TfrmQVMain *aWindow, TQVDatamod *aDatamod);
  ~TQVMainViews() override;

  TfrmMainGridEV *Grid() const { return frmMainGridEV; }
  TfrmGroupFilterList *GroupFilterTree() const { return frmGroupFilterList; }
  TfrmGroupList *CallListTree() const { return frmCallList; }
  // The opportunity grid; nullptr where the program installed none.
  TQVOppGridView *OppGrid() const { return frmOppGridEV; }
  TMFDisplayMode DisplayMode() const { return fDisplayMode; }
  int ContactFilterIndex() const { return fContactFilterIndex; }
  // The contact-type choice of the search panel.
  void SetContactFilterIndex(int aIndex) { fContactFilterIndex = aIndex; }

  // The tab-change handler.
  void pcMainViewChange(int aIndex);
  // When the window is shown: position, size and sort field.
  void RestoreView();
  // When a database has opened: contact kind and the view stored last.
  void RestoreViewForOpenedDb();
  // When the window closes.
  void SaveView();
  // Shows again the windows that minimizing the main window hid.
  void RestoreAllForms();
  // After the options were saved: the contact view takes the extended
  // view and its section heights again, the opportunity view rebuilds its
  // extended view, and both re-run their queries.
  void ApplyOptions();

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  // The window's placement: stored, or three quarters of the screen.
  void restorePlacement();
  void restorePanelHeights();
  void contactDisplayMode(int aTabIndex);
  void treeDisplayMode(int aTabIndex);
  void opportunityDisplayMode();
  bool runOppGridCommand(const QString &aName);
  void showNotAvailable(int aTabIndex);
  void hideAllForms();
  void wireCommands();
  void reportFirstScreenWhenAsked();
  // Runs a command of the main window on the tree views; true when it did.
  bool runViewCommand(const QString &aName);
  bool runGroupFilterCommand(const QString &aName);
  bool runCallListCommand(const QString &aName);
  bool runContactGridCommand(const QString &aName);
  // Schedule, assign, note and while-you-were-out for the grid's contact.
  bool runContactCollaborationCommand(const QString &aName, int aNAKey);
  // The user's effective rights on the contact of the grid or on the
  // focused group or filter.
  void showItemRights();

  TfrmQVMain *fWindow;
  TQVDatamod *fDatamod;
  TfrmMainGridEV *frmMainGridEV = nullptr;
  TfrmGroupFilterList *frmGroupFilterList = nullptr;
  TfrmGroupList *frmCallList = nullptr;
  TQVOppGridView *frmOppGridEV = nullptr;
  // The opportunity grid last ran the default filter of the second tab.
  bool fOppGridOnDefaultFilter = false;
  std::unique_ptr<TQVMainRegRdr> fRegRdr;
  TMFDisplayMode fDisplayMode = mfdmNone;
  int fContactFilterIndex = 0;
  bool fRestoring = false;
  // Watched for the support diagnostic; asked of the window only once, as
  // the window may be half gone when its last events arrive.
  QPointer<QStatusBar> fStatusBar;
  // The program's windows hidden while the main window is minimized.
  QList<QPointer<QWidget>> fHiddenForms;
};
