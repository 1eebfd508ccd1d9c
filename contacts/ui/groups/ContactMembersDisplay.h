#pragma once

#include "VZFormRegRdr.h"

#include <QStringList>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStandardItemModel;
class QToolButton;
class QTreeView;

// The members tab keeps the height of its member panel.
class TContactMembersDisplayRegRdr : public TVZFormRegRdr
{
public:
  TContactMembersDisplayRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactMembersDisplay"), 0, 0) {}
  int MemberPanelHeight() { return readInt(QStringLiteral("MemberPanelHeight"), 140); }
  void SetMemberPanelHeight(int aValue) { writeInt(QStringLiteral("MemberPanelHeight"), aValue); }
};

class TQVDatamod;
struct TQVRecords;

// The "Members" tab of a company: its member persons and its
// sub-companies, both read from the database each time they are filled.
// Contacts join by the contact picker or by dropping rows dragged from a
// contact grid; a read-only tab (the user may not modify the company)
// lists and opens only.
class TfrmContactMembersDisplay : public QWidget
{
  Q_OBJECT

public:
  enum TMemberColumn
  {
    mcKey = 0,
    mcFirstName,
    mcMiddleName,
    mcLastName,
    mcGenQual,
    mcGender,
    mcSalutation,
    mcDisplayName,
    mcCreationDate,
    mcCount
  };
  enum TSubOrgColumn
  {
    scKey = 0,
    scCompanyName,
    scCreationDate,
    scCount
  };

  TfrmContactMembersDisplay(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactMembersDisplay() override;

  void Init(int aCompanyNAKey);
  int CompanyNAKey() const { return fCompanyNAKey; }
  void ClearMembersInfo();
  void ClearSubOrgInfo();
  void SetCDMode() {}
  void SetQAMode() {}
  void LoadRegistryOptions() {}
  void SetReadOnlyMode();
  bool ReadOnly() const { return fReadOnly; }

  void FillMembers();
  void FillSubOrgs();
  // The commands of both lists (aSubOrgs picks the list).
  void AddContacts(bool aSubOrgs);
  void BreakAssociation(bool aSubOrgs);
  void OpenSelectedContact(bool aSubOrgs);
  void MergeSelectedContacts(bool aSubOrgs);
  // Links the contacts of dropped rows; false when the drop was refused.
  bool DropContacts(const QList<int> &aKeys, bool aSubOrgs);

  QSplitter *fSplitter = nullptr;
  QTreeView *tlMembers = nullptr;
  QTreeView *tlSubOrgs = nullptr;
  QStandardItemModel *fMembers = nullptr;
  QStandardItemModel *fSubOrgs = nullptr;
  QLabel *lblTotalMembers = nullptr;
  QLabel *lblMemberCount = nullptr;
  QLabel *lblTotalSubOrgs = nullptr;
  QLabel *lblSubOrgCount = nullptr;
  QToolButton *btnAddMember = nullptr;
  QToolButton *btnBreakMember = nullptr;
  QToolButton *btnRefreshMembers = nullptr;
  QToolButton *btnAddSubOrg = nullptr;
  QToolButton *btnBreakSubOrg = nullptr;
  QToolButton *btnRefreshSubOrgs = nullptr;
  QMenu *pmMembers = nullptr;
  QMenu *pmSubOrgs = nullptr;
  QAction *actAddMember = nullptr;
  QAction *actBreakMember = nullptr;
  QAction *actAddSubOrg = nullptr;
  QAction *actBreakSubOrg = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void hideEvent(QHideEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  void setCaptions();
  QWidget *makePanel(bool aSubOrgs);
  QTreeView *listOf(bool aSubOrgs) const { return aSubOrgs ? tlSubOrgs : tlMembers; }
  // Rows of this tab's own lists are already linked to the company.
  bool ownList(const QObject *aSource) const;
  void reportNoRights(QStringList aNAKeys);

  int fCompanyNAKey = -1;
  bool fReadOnly = false;
  bool fShownOnce = false;
  TContactMembersDisplayRegRdr ContactMembersDisplayRegRdr;
};
