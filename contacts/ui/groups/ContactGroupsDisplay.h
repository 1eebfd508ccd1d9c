#pragma once

#include "VZFormRegRdr.h"

#include <QStringList>
#include <QWidget>

class QStandardItemModel;
class QToolButton;
class QTreeView;
class TQVContactData;

// The groups tab keeps no values of its own, only the list layout.
class TContactGroupsDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactGroupsDisplayRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactGroupsDisplay"), 0, 0) {}
};

class TQVDatamod;

// The "Groups" tab of a contact: the groups the contact belongs to, and the
// way into the group-membership editor. A new contact (quick-add mode) has
// no key yet: the chosen groups wait in fGroupKeyList until the container
// has saved the contact.
class TfrmContactGroupsDisplay : public QWidget
{
  Q_OBJECT

public:
  enum TColumn
  {
    colKey = 0,
    colDescription,
    colType,
    colCreator,
    colModified,
    colCount
  };

  TfrmContactGroupsDisplay(TQVDatamod &aDatamod, QWidget *aParent = nullptr);
  ~TfrmContactGroupsDisplay() override;

  void Init(TQVContactData *aContact);
  void SetCDMode();
  void SetQAMode();
  bool QAMode() const { return fQAMode; }
  void ClearGroupsInfo();
  // Quick-add mode: the saved contact joins the chosen groups where the
  // user may add to them; refusals are told. False when one was not joined.
  bool SaveQAGroupMembership();
  void SetReadOnlyMode();

  // Fills the list from the memberships held (the show event does it).
  void FillGroups();
  // Reads the memberships from the database again, then fills.
  void Refresh();
  void ModifyGroupMembership();
  void OpenSelectedGroup();

  // The container appends the group a new contact must join.
  QStringList fGroupKeyList;

  QTreeView *tlGroups = nullptr;
  QStandardItemModel *fModel = nullptr;
  QToolButton *btnModify = nullptr;
  QToolButton *btnRefresh = nullptr;
  QToolButton *btnOpen = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void hideEvent(QHideEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  void createWidgets();

  TQVContactData *fContact = nullptr;
  QStringList fCDGroups;
  bool fCDMode = false;
  bool fQAMode = false;
  bool fReadOnly = false;
  bool fLayoutRestored = false;
};
