#pragma once

#include "QVItem.h"

#include <QString>
#include <QStringList>

// A program on the main window's launcher menu (one QV_APP_LAUNCHER row).
// The record only stores the texts; they are expanded and run elsewhere.
class TQVApp : public TQVItem
{
public:
  // May hold "$(WINDIR)" and "$(WINSYSDIR)", replaced when it runs.
  const QString &Path() const { return fPath; }
  void SetPath(const QString &aValue) { Change(fPath, aValue); }
  // Merge fields are filled in from the current contact when it runs.
  const QString &CmdLine() const { return fCmdLine; }
  void SetCmdLine(const QString &aValue) { Change(fCmdLine, aValue); }
  const QString &StartIn() const { return fStartIn; }
  void SetStartIn(const QString &aValue) { Change(fStartIn, aValue); }
  int ShowState() const { return fShowState; }
  void SetShowState(int aValue) { Change(fShowState, aValue); }
  const QString &HotKey() const { return fHotKey; }
  void SetHotKey(const QString &aValue) { Change(fHotKey, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  QString fPath;
  QString fCmdLine;
  QString fStartIn;
  int fShowState = 0;
  QString fHotKey;
};

class TQVAppLauncherList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVApp, GetApp)

public:
  explicit TQVAppLauncherList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TQVApp>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  // The captions of all entries in list order, taken afresh on every read.
  const QStringList &AppDescriptions();
  TQVApp *AppByKey(int aKey) const { return static_cast<TQVApp *>(ItemByKey(aKey)); }
  // Caption compared without regard to letter case.
  TQVApp *AppByName(const QString &aName) const { return static_cast<TQVApp *>(ItemByDescriptionIgnoreCase(aName)); }

  // Writes pending changes through the data filler and loads the rows
  // afresh. Without a filler nothing happens; when the save fails the list
  // keeps its unsaved changes and is not reloaded. False on either failure.
  bool Refresh();

private:
  QStringList fDescList;
};
