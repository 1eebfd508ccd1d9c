#pragma once

#include "QVRegRdr.h"

#include <QCoreApplication>
#include <QDialog>

#include <memory>

class QAction;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QToolBar;
class QToolButton;
class TQVDBDataFiller;
class TfrmGroupFilterList;
class TfrmGroupList;
class TGroupSingleSelectRegRdr;
class TQVDatamod;

// The frame of the group and call-list pickers: the prompt above a group
// or call-list tree and a bar of commands. OK takes the focused row.
class TfrmGroupListPicker : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmGroupListPicker(QWidget *aParent = nullptr);
  ~TfrmGroupListPicker() override;

  void SetPrompt(const QString &aPrompt);
  QString Prompt() const;
  // The focused row when the picker closed with OK: its key (-1 when no
  // row was focused) and description.
  int ChosenKey() const { return fChosenKey; }
  const QString &ChosenName() const { return fChosenName; }

  QPlainTextEdit *memoMessage = nullptr;
  QToolBar *bmBar = nullptr;
  TfrmGroupList *frmGroupList = nullptr;
  QAction *bbOK = nullptr;
  QAction *bbCancel = nullptr;

  void done(int aResult) override;

protected:
  // Puts an "Add ..." button (named aName) with its public and private
  // entries on the bar.
  QToolButton *addAddButton(const QString &aName, const QString &aCaption, QAction *&aPublic, const QString &aPublicCaption,
                            QAction *&aPrivate, const QString &aPrivateCaption);
  void addOkCancel();
  // Enter anywhere in the window presses OK (the group pickers).
  void enterPressesOK();

private:
  int fChosenKey = -1;
  QString fChosenName;
};

// "Select a Group": picks one group of the group manager's list.
class TfrmGroupSingleSelect : public TfrmGroupListPicker
{
  Q_OBJECT

public:
  explicit TfrmGroupSingleSelect(QWidget *aParent = nullptr);
  ~TfrmGroupSingleSelect() override;

  QToolButton *bsiAddGroup = nullptr;
  QAction *bbAddPublicGroup = nullptr;
  QAction *bbAddPrivateGroup = nullptr;
  QAction *bbOpenGroup = nullptr;

  // Where the bar's layout (the buttons the user hid) is kept.
  static QString BarLayoutPath();

  void done(int aResult) override;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  void addGroup(bool aPublic);
  std::unique_ptr<TGroupSingleSelectRegRdr> GroupSingleSelectRegRdr;
  bool fShown = false;
};

// "Select a Call List": picks one call list of the call-list manager's list.
class TfrmCallListSingleSelect : public TfrmGroupListPicker
{
  Q_OBJECT

public:
  explicit TfrmCallListSingleSelect(TQVDBDataFiller *aDataFiller, QWidget *aParent = nullptr);

  QToolButton *bsiAddCallList = nullptr;
  QAction *bbAddPublicCallList = nullptr;
  QAction *bbAddPrivateCallList = nullptr;
  QAction *bbOpenCallList = nullptr;
};

// "Select a Group" with the box "Do not show this dialog again."
class TfrmGroupSelectShowAgain : public TfrmGroupListPicker
{
  Q_OBJECT

public:
  // aGroupKey: the row focused at first, when it is still a group.
  explicit TfrmGroupSelectShowAgain(int aGroupKey, QWidget *aParent = nullptr);

  QCheckBox *cedShowAgain = nullptr;
};

// "Select a Group / Filter": the group and filter tree with OK and Cancel.
class TfrmGFSingleSelect : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmGFSingleSelect(TQVDatamod &aDatamod, QWidget *aParent = nullptr);

  TDefaultGFMode DefaultGFMode() const { return fDefaultGFMode; }
  int ChosenKey() const { return fKey; }

  TfrmGroupFilterList *frmGroupFilterList = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

  void done(int aResult) override;

private:
  TDefaultGFMode fDefaultGFMode = dgfmNone;
  int fKey = 0;
};

// The group pickers. Each is true only when closed with OK on a row: the
// key (and name) of that row come back; otherwise the key is unchanged.
// The key handed in is not preselected.
bool SelectGroup(int &aGroupKey, const QString &aPrompt);
// The same with "Open Group" disabled.
bool SelectGroupNoOpen(int &aGroupKey, const QString &aPrompt);
bool SelectGroupWithName(const QString &aPrompt, int &aGroupKey, QString &aGroupName);
// "Select a Call List": true on OK on a row, with its key and description.
bool ShowCallListPicker(TQVDBDataFiller *aDataFiller, int &aKey, QString &aName, const QString &aPrompt);
// The show-again group picker: true on OK with the focused row's key (-1
// when none: no group) and aShowAgain = the box not checked.
bool SelectGroupShowAgain(int &aGroupKey, const QString &aPrompt, bool &aShowAgain);
// The main grid's default: true on OK with mode 1 and a group key, mode 2
// and a filter key, or mode 0 and key 0 when the focused row is neither.
bool SelectDefaultGroupFilter(TQVDatamod &aDatamod, TDefaultGFMode &aMode, int &aKey);
