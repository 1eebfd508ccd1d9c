#pragma once

#include <QDialog>
#include <QStringList>
#include <functional>

class QListWidget;
class QPushButton;
class TDblStrList;
class TVZDispMemo;

// "Select List": a message and a list to pick one entry from.
class TfrmDisplaySelectList : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmDisplaySelectList(QWidget *aParent = nullptr);
  void Setup(const QString &aCaption, const QString &aMessage, bool aSelectFirst, const QStringList &aItems,
             bool aShowCancel);
  // The chosen row after OK; -1 otherwise.
  int SelectedIndex() const;

  TVZDispMemo *memoMsg = nullptr;
  QListWidget *lbItems = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

private:
  void createWidgets();
  void connectSignals();
};

// The index of the chosen item, -1 when none was chosen or the dialog was
// closed without OK.
int SelectFromList(const QString &aCaption, const QString &aMessage, bool aSelectFirst, const QStringList &aItems,
                   bool aShowCancel);
// One line per pair, "name : value", Cancel shown.
int SelectFromDblStrList(const QString &aCaption, const QString &aMessage, bool aSelectFirst,
                         const TDblStrList &aList);

// Takes the place of the dialog (tests): gets what it would show and
// returns the chosen index.
using TSelectFromListHook = std::function<int(const QString &aCaption, const QString &aMessage, bool aSelectFirst,
                                              const QStringList &aItems, bool aShowCancel)>;
void SetSelectFromListHook(TSelectFromListHook aHook);
