#pragma once

#include "QVFillerRights.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rights of a secured database as a test sets them: full rights on
// every contact but those listed as read-only (by key, or by table and key
// as "QV_NAME12" in ReadOnlyRows), and the right to create contacts while
// CanCreate is set. The user is DN ("cn=clerk,o=test" unless set), key 1.
class TFakeFillerRights : public IQVFillerRights
{
public:
  void GetCurrentUserLDKeys(TQVADOConnection *, TQVLDAPCon *, QString &aKey, QStringList &aGroups) override
  {
    aKey = QStringLiteral("1");
    aGroups.clear();
  }
  TQVLDAPCon *MakeLDAPCon() override { return nullptr; }
  QString LDAPDN(TQVLDAPCon *) override { return DN; }
  TQVRootAccess *RootAccess(TQVADOConnection *) override { return nullptr; }
  TQVRootER *RootER(TQVADOConnection *, const QString &) override { return nullptr; }
  int AreaRights(TQVADOConnection *, const QString &, TQVRightsArea) override { return CanCreate ? 15 : 1; }
  int ItemRights(TQVADOConnection *, const QString &, const QString &aTable, int aKey, const QString &,
                 const QStringList &) override
  {
    if (Unreadable.contains(aKey))
      return 0;
    return ReadOnly.contains(aKey) || ReadOnlyRows.contains(aTable + QString::number(aKey)) ? 1 : 15;
  }
  void Refresh() override {}
  void ShowMessage(const QString &) override {}

  QList<int> ReadOnly;
  // Rows the user may not even read (no rights at all).
  QList<int> Unreadable;
  QStringList ReadOnlyRows;
  bool CanCreate = true;
  QString DN = QStringLiteral("cn=clerk,o=test");
};
