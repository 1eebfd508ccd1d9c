#pragma once

#include "AddressBookCore.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class QTreeView;
class TfrmGroupFilterList;
class TfrmMainGridEV;
class TQVRecipList;

// "Quorvane Address Book": fills the To, CC and BCC recipients of a mail
// from the contacts of a grid or the members of groups and filters. Shown
// modally for one run; frees itself when closed.
class TfrmQVAddressBook : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmQVAddressBook(QWidget *aParent = nullptr);
  ~TfrmQVAddressBook() override;

  void SetRecipList(const QList<TQVRecipCont> &aRecords);
  QList<TQVRecipCont> RecipList() const;

  // The "&To:", "&CC:" and "&BCC" commands: by where the focus was last,
  // the selected grid rows, the focused group's or filter's members, or
  // the selected recipients change their type.
  void AddByFocus(TQVRecipType aType);
  void AddSelectedGridRows(TQVRecipType aType);
  void AddGroupFilterMembers(TQVRecipType aType);
  void AddKeyList(const QStringList &aNAKeys, TQVRecipType aType);
  // The recipient tree's popup for the focused node.
  void BuildRecipientMenu();
  void ContactSelectorChange(int aIndex);

  QComboBox *pedContact = nullptr;
  TfrmMainGridEV *frmMainGrid = nullptr;
  TfrmGroupFilterList *frmGroupFilterList = nullptr;
  QTreeView *tlRecipients = nullptr;
  TQVRecipList *RecipWrapper = nullptr;
  QPushButton *btnTo = nullptr, *btnCC = nullptr, *btnBCC = nullptr;
  QPushButton *btnNew = nullptr, *btnOK = nullptr, *btnHelp = nullptr;
  QStatusBar *sbMain = nullptr;
  QMenu *pmRecipients = nullptr;
  QMenu *pmGrid = nullptr;
  QMenu *pmGroups = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  enum TSource
  {
    srcNone,
    srcGrid,
    srcGroups,
    srcRecipients
  };
  void createWidgets();
  void createMenus();
  void focusChanged(QWidget *aNow);
  // The contact the grid's popup acts on: the grid's current row when the
  // grid has the focus, else the selected recipient; -1 for none.
  int popupContactKey() const;

  std::unique_ptr<TQVAddressBookCore> fCore;
  TQVAddressBookRegRdr fRegRdr;
  TSource fLastFocus = srcNone;
  bool fCreating = true;
};

// Runs the address book on the caller's recipients (or on none); when it
// returns the list holds the edited recipients. True once it was shown.
bool ShowAddressBook(QList<TQVRecipCont> *aRecipList);
