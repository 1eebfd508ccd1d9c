/*
 * Declares the window that shows a filter's rows, with the functions that open it. Callers outside
 * use the Show functions, which make, bind and show a window that deletes itself on close, or
 * FrontFilterView to reuse an open one. A Bind call fills the private fields, the first show runs
 * them, and the command methods change, run or save them. The key decides between a stored filter,
 * above 0, and an unsaved one.
 */
#pragma once

#include "IQVShellHost.h"
#include "QVFilter.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
// Incomplete here, although fFilterViewRegRdr owns one through a unique_ptr. The destructor must
// stay in a source file that sees the full type.
class TFilterViewRegRdr;
class TQVDatamod;
class TQVFilter;
class TfrmMainGridEV;


// Shows what a filter returns and is where filters are saved.
class TfrmFilterView : public QMainWindow
{
  Q_OBJECT

public:
  // Runs and saves its filters through aDatamod.
  explicit TfrmFilterView(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  ~TfrmFilterView() override;

  // Binding; false (nothing to show) when the key is not a filter.
  bool BindByKey(int aFilterKey);
  // The key must be that of a stored filter; the other arguments override what is stored under it
  // until they are saved.
  bool BindForFilter(int aFilterKey, const QString &aSQLText, const QString &aSQLData, TQVFilterOutput aOutput,
                     TQVFilterType aType, const QString &aSQLEnglish);
  void BindForNewFilter(const QString &aSQLText, const QString &aSQLData, const QString &aSQLEnglish,
                        TQVFilterOutput aOutput, TQVFilterType aType);

  // Finds an action by its name in the command table.
  QAction *command(const char *aName) const;
  int FIKey() const { return fFIKey; }
  bool Modified() const { return fModified; }
  TQVFilterOutput FilterOutput() const { return fFilterOutput; }
  const QString &SQLText() const { return fSQLText; }
  // Not const, as it may make the grid count its rows.
  int ResultCount();

  // Commands.
  void EditFilterClick();
  // Both saves return true only when the filter was stored. CloseClick keeps the window open on
  // false.
  bool SaveClick();
  bool SaveAsClick();
  void PrivateClick();
  void DeleteFilterClick();
  void RefreshClick();
  void ShowSQLTextClick();
  void SwitchOutput(TQVFilterOutput aOutput);
  void SwitchToFilter(const QString &aName);
  void CloseClick();
  void ExportClick();
  void ReportSelectedClick();
  void ReportFilterClick();
  void DocumentMergeClick();
  void EmailSelectedClick();
  void EmailFilterClick();
  void MassEmailFilterClick();
  void MassFaxFilterClick();
  void MassEmailMembersClick();
  void MassEmailRoleClick();
  void CopyGroupToGroupClick();
  void CopyToCallListClick();
  void ContentsClick();

  TfrmMainGridEV *frmMainGridEV;
  // The second page of the stack: the host's frame, or lblOppNotAvailable without one.
  QWidget *OppFrameWidget() const;
  QLabel *lblOppNotAvailable;
  QComboBox *bcFilters;
  QPushButton *btnClose;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  void fillFilterBox();
  void takeFilter(const TQVFilter &aFilter);
  void setupFrames();
  void runQuery();
  void updateCommands();
  void updateCaption();
  void setOutputButtons();
  // Puts the window into the list of open windows under aNewKey, in place of its old entry.
  void moveRegistry(int aNewKey);
  void leaveRegistry();
  bool hasRows();
  bool contactsShown() const;
  TQVFilter *filter() const;
  // Tells the user itself when the right is missing, so callers just return.
  bool mayModify(TQVFilter *aFilter);
  QString barLayoutKey() const;

  // Key of the stored filter, or -1 while it has never been saved.
  int fFIKey = -1;
  TQVFilterType fFilterType = qvftAdvanced;
  TQVFilterOutput fFilterOutput = qvfoContacts;
  // The text that is run, the criteria the editors open with, and the wording. They are kept and
  // saved together.
  QString fSQLText, fSQLData, fSQLEnglish;
  // Set when the window holds something the store does not; makes CloseClick ask.
  bool fModified = false;
  // Guards the one-time work of showEvent, as fClosed does that of closeEvent.
  bool fShown = false;
  bool fClosed = false;
  // The window's own value, which may differ from the stored filter's until SaveClick.
  int fPrivateFlag = QVFilterPublic;
  QStackedWidget *fStack;
  // Null when the shell offers no opportunity frame.
  std::unique_ptr<IQVOppFilterFrame> fOppFrame;
  std::unique_ptr<TFilterViewRegRdr> fFilterViewRegRdr;
  TQVDatamod *fDatamod;
};

void ShowFilterViewByKey(int aFilterKey);
void ShowFilterViewForFilter(int aFilterKey, const QString &aSQLText, const QString &aSQLData, TQVFilterOutput aOutput,
                             TQVFilterType aFilterType, const QString &aSQLEnglish);
void ShowFilterViewForNewFilter(const QString &aSQLText, const QString &aSQLData, const QString &aSQLEnglish,
                                TQVFilterOutput aOutput, TQVFilterType aFilterType);
// Brings an open result window of the key to the front; false when none.
bool FrontFilterView(int aFilterKey);

