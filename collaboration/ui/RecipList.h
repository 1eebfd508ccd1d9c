#pragma once

#include "QVRecip.h"

#include <QObject>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;
class QTreeView;

// The To, CC and BCC recipients of the program's own mail in a tree: three
// roots, a node per recipient under the root of its type and its further
// addresses under it. The records and their admission live in the model;
// the tree is drawn from it after every change.
class TQVRecipList : public QObject
{
  Q_OBJECT

public:
  explicit TQVRecipList(QTreeView *aTreeList);
  ~TQVRecipList() override;

  TQVRecipListModel &Model() { return fModel; }
  QList<TQVRecipCont> &RecipList() { return fModel.Records(); }
  void SetRecipList(const QList<TQVRecipCont> &aRecords);
  bool IsSuppressed() const { return fModel.IsSuppressed; }
  void SetIsSuppressed(bool aValue) { fModel.IsSuppressed = aValue; }
  const QList<QStringList> &HasNoEmailList() const { return fModel.HasNoEmailList; }

  void InitRecipList();
  bool AddNewRecip(const TQVRecipCont &aRecord, int aPosition = -1);
  bool AddNewRecip(int aNAKey, TQVRecipType aType, int aPosition, bool aSuccessAdd, bool aIsPrim,
                   const QString &aEmailDesc, const QString &aEmail, const QString &aDisplayName, int aConType);
  void AddNonListedEmail(const QString &aEmail, TQVRecipType aType);
  void ChangeRecipType(TQVRecipType aType);
  void ClearRecipList();
  // The focused node's further addresses, then its own address text.
  void GetSelectedEmails(QStringList &aList) const;
  void DeleteSelectedNodeAndData();
  // The focused node's key; -1 for a root; unchanged when none is focused.
  void GetNAKeyFromSelectedNode(int &aKey) const;
  bool IsContactInRecipList(int aNAKey) const { return fModel.IsContactInRecipList(aNAKey); }

  static bool IsContact(int aConType) { return TQVRecipListModel::IsContact(aConType); }
  static bool IsGroup(int aConType) { return TQVRecipListModel::IsGroup(aConType); }
  static bool IsFilter(int aConType) { return TQVRecipListModel::IsFilter(aConType); }
  static bool IsGroupOrFilter(int aConType) { return TQVRecipListModel::IsGroupOrFilter(aConType); }

  // The record a node stands for; -1 for a root or none.
  int PositionOf(const QModelIndex &aIndex) const;

private:
  void rebuild();
  void syncFocus();
  QList<int> selectedPositions() const;

  QTreeView *fTreeList;
  QStandardItemModel *fItems;
  TQVRecipListModel fModel;
};
