#pragma once

#include "QVContactPicker.h"
#include "QVSQL.h"

#include <QDialog>
#include <QList>
#include <QPair>

#include <memory>

class QAction;
class QItemSelection;
class QToolBar;
class QToolButton;
class TDblStrList;
class TQuickViewRegRdr;
class TfrmMainGridEV;

class TQVDatamod;
struct TQVRecords;
// The one dialog through which the program asks for one or several
// contacts: the main contact grid over all contacts of a type, sorted and
// searched as in the main window, with a bar of commands under it.
class TfrmQuickView : public QDialog
{
  Q_OBJECT

public:
  TfrmQuickView(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmQuickView() override;

  // The entry points; each shows a dialog of its own and is true on OK.
  // Keys and pairs are only added to the caller's lists.
  static bool PickContacts(QStringList &aKeys, TMainGridContactFilter aContactFilter, bool aModifyCheck);
  static bool PickContact(int &aKey, TMainGridContactFilter aContactFilter, bool aModifyCheck);
  static bool PickContactPairs(TDblStrList &aPairs, TMainGridContactFilter aContactFilter, bool aModifyCheck);

  // Sets the view for a contact type; a single choice turns multi-select
  // off.
  void Setup(TMainGridContactFilter aContactFilter, bool aModifyCheck, bool aSingle);
  // The chosen contacts with their display names, in selection order.
  QList<QPair<int, QString>> Chosen() const { return fChosen; }
  TMainGridContactFilter ContactFilter() const { return fContactFilter; }

  TfrmMainGridEV *frmMainGridEV = nullptr;
  QToolBar *bmBar = nullptr;
  QToolButton *bsiNew = nullptr;
  QAction *bbNewPerson = nullptr;
  QAction *bbNewCompany = nullptr;
  QAction *bbOpen = nullptr;
  QAction *bbRefresh = nullptr;
  QAction *bbCancel = nullptr;
  QAction *bbOK = nullptr;

  void done(int aResult) override;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  bool mayModify(int aKey) const;
  void tellNoModify() const;
  // The choice on OK; false keeps the dialog open (a refused contact).
  bool takeChoice();
  void checkNewSelection(const QItemSelection &aSelected);
  void newContact(int aConType);

  std::unique_ptr<TQuickViewRegRdr> QuickViewRegRdr;
  TMainGridContactFilter fContactFilter = mgcfAll;
  bool fUsedForModifyContact = false;
  bool fSingle = false;
  bool fShown = false;
  bool fChecking = false;
  QList<QPair<int, QString>> fChosen;
};

// The picker the program installs for the layers below (QVSetContactPicker).
class TQVQuickViewPicker : public IQVContactPicker
{
public:
  bool PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight) override;
  bool PickContacts(QStringList &aKeys, int aContactKind, bool aCheckModifyRight) override;
  bool PickContactPairs(TDblStrList &aPairs, int aContactKind, bool aCheckModifyRight) override;
};
