#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <memory>

class QListWidget;
class QToolButton;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDblStrList;
class TQVContactWithAddresses;
class TQVDBDataFiller;

// Picks the recipients of an e-mail among a contact's organisation: the
// company and its member persons as a tree, the focused contact's
// addresses to choose from, and the chosen (contact key, address) pairs.
// Only contacts the user may read are listed.
class TfrmSelectEmailAddr : public QDialog
{
  Q_OBJECT

public:
  // aPairs is the caller's list (first column the contact key, second the
  // address); the dialog adds and removes pairs as the user works.
  TfrmSelectEmailAddr(TQVDBDataFiller *aFiller, TDblStrList *aPairs, QWidget *aParent = nullptr);
  ~TfrmSelectEmailAddr() override;

  // Loads the organisation of the contact and focuses the contact.
  void LoadContacts(int aNAKey);

  // Hidden columns of the tree after the display name.
  enum TTreeColumn
  {
    tcDisplayName,
    tcConType,
    tcKey,
    tcSalutation,
    tcFirstName,
    tcMiddleName,
    tcLastName,
    tcGeneration,
    tcGender,
    tcCreationDate,
  };

  void SelectClick();
  void UnselectClick();
  void SelectPrimaryEmailClick();
  void SelectAllEmailClick();
  void ClearAllSelectedClick();
  void AddEmailClick();
  // The key of the focused contact; -1 when none.
  int FocusedKey() const;

  // The add-e-mail step; by default the dialog for a contact key.
  std::function<bool(int aNAKey)> fAddEmail;

  QTreeWidget *tlContacts = nullptr;
  QListWidget *lbAvailable = nullptr;
  QListWidget *lbSelected = nullptr;
  QToolButton *btnSelect = nullptr;
  QToolButton *btnUnselect = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnAddEmail = nullptr;

private:
  void createWidgets();
  QTreeWidgetItem *addContactRow(QTreeWidgetItem *aParent, int aNAKey, int aType);
  void showAddresses();
  void updateArrows();
  void select(const QString &aAddress);
  TQVContactWithAddresses *focusedContact() const;

  TQVDBDataFiller *fFiller;
  TDblStrList *fPairs;
  std::map<int, std::unique_ptr<TQVContactWithAddresses>> fContacts;
};

// True when the dialog was closed with OK; aPairs holds the choice.
bool SelectEmailAddresses(int aNAKey, TQVDBDataFiller *aFiller, TDblStrList *aPairs);
