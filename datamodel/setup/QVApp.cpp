/*
 * Turns launcher entries into SQL for their QV_APP_LAUNCHER rows and keeps the list in step with
 * the database. An unchanged entry yields no statement, one with a positive key an update, and any
 * other an insert under a freshly made key. The list saves its pending changes before it is filled
 * again.
 */
#include "QVApp.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVApp

QString TQVApp::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  if (fDBKey > 0)
    return QStringLiteral("update QV_APP_LAUNCHER set AL_DESCRIPTION = ") + SQLQuotedStr(fDescription) +
           QStringLiteral(",AL_PATH = ") + SQLQuotedStr(fPath) + QStringLiteral(",AL_CMDLINE = ") +
           SQLQuotedStr(fCmdLine) + QStringLiteral(",AL_HOTKEY = ") + SQLQuotedStr(fHotKey) +
           QStringLiteral(",AL_STARTIN = ") + SQLQuotedStr(fStartIn) + QStringLiteral(",AL_SHOWSTATE = ") +
           num(fShowState) + QStringLiteral(" where ") + QStringLiteral("AL_KEY") + QStringLiteral(" = ") +
           num(fDBKey);
  // The new key goes to fInsertKey while fDBKey stays as it was. A negative result means no key
  // was obtained, and then no insert is built.
  fInsertKey = MakePrimKey(QStringLiteral("QV_APP_LAUNCHER"), QStringLiteral("AL_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("insert into QV_APP_LAUNCHER (AL_KEY,AL_DESCRIPTION,AL_PATH,AL_CMDLINE,AL_HOTKEY,AL_STARTIN,"
                        "AL_SHOWSTATE) ") +
         QStringLiteral("values (") + num(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(fDescription) +
         QLatin1Char(',') + SQLQuotedStr(fPath) + QLatin1Char(',') + SQLQuotedStr(fCmdLine) + QLatin1Char(',') +
         SQLQuotedStr(fHotKey) + QLatin1Char(',') + SQLQuotedStr(fStartIn) + QLatin1Char(',') + num(fShowState) +
         QStringLiteral(") ");
}

bool TQVApp::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_APP_LAUNCHER"), QStringLiteral("AL_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVAppLauncherList

const QStringList &TQVAppLauncherList::AppDescriptions()
{
  // The result is a reference to this one member, so a later call changes what an earlier caller
  // still holds. Empty slots are skipped: with the second of three entries null, the third caption
  // stands at index 1.
  fDescList.clear();
  for (const auto &item : fList)
    if (item)
      fDescList << item->Description();
  return fDescList;
}

bool TQVAppLauncherList::Refresh()
{
  TQVDBDataFiller *filler = Filler();
  if (!filler)
    return true;
  if (!filler->SaveItem(this))
    return false;
  return filler->FillAppLauncherList(this);
}

void TQVApp::TextColumns(TQVTextColumns &aColumns)
{
  // Column names must match those in MakeSQL. AL_SHOWSTATE is left out because it is a number.
  aColumns.Table(QStringLiteral("QV_APP_LAUNCHER"))
      .Add(QStringLiteral("AL_DESCRIPTION"), fDescription)
      .Add(QStringLiteral("AL_PATH"), fPath)
      .Add(QStringLiteral("AL_CMDLINE"), fCmdLine)
      .Add(QStringLiteral("AL_STARTIN"), fStartIn)
      .Add(QStringLiteral("AL_HOTKEY"), fHotKey);
}
