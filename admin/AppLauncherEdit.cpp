/*
 * Turns the launcher editor's texts into a stored entry and back into lists. SaveEntry converts
 * the path, parameters and start folder to their stored form, checks their lengths, and only then
 * fills the entry and hands it to the data filler. Splitting and joining parameters is left to
 * TQVDatamod, so both directions follow its rules.
 */
#include "AppLauncherEdit.h"

#include "FolderMacros.h"
#include "QVApp.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"

QString TQVAppLauncherEdit::NewAppName(int aNumber)
{
  return QStringLiteral("NewApp") + QString::number(aNumber);
}

QString TQVAppLauncherEdit::StoredText(const QString &aText)
{
  return QVFolderMacros::Insert(aText);
}

QStringList TQVAppLauncherEdit::LengthMessages(const QString &aPath, const QString &aCmdLine,
                                               const QString &aStartIn)
{
  QStringList messages;
  const QString max = QString::number(MaxLength);
  // Exactly 2000 characters still fit, and 2001 give a message. The three tests are independent,
  // so one call can report all three values.
  if (aPath.size() > MaxLength)
    messages << tr("The application's path has exceeded the maximum length of ") + max + tr(" characters");
  if (aCmdLine.size() > MaxLength)
    messages << tr("The application's command line parameters has exceeded the ") + tr("maximum length of ") + max +
                    tr(" characters");
  if (aStartIn.size() > MaxLength)
    messages << tr("The application's start in directory has exceeded the ") + tr("maximum length of ") + max +
                    tr(" characters");
  return messages;
}

bool TQVAppLauncherEdit::SaveEntry(TQVDBDataFiller *aFiller, TQVApp *aApp, const QString &aDescription,
                                   const QString &aPath, const QString &aCmdLine, const QString &aStartIn,
                                   QStringList &aMessages)
{
  aMessages.clear();
  if (!aFiller || !aApp) {
    aMessages << tr("No database is open.");
    return false;
  }
  // The conversion comes before the length check because writing macros can change a text's
  // length, and the limit applies to what is stored.
  const QString path = StoredText(aPath);
  const QString cmdLine = StoredText(aCmdLine);
  const QString startIn = StoredText(aStartIn);
  aMessages = LengthMessages(path, cmdLine, startIn);
  if (!aMessages.isEmpty()) {
    aMessages << tr("The entry was not saved.");
    return false;
  }
  // The entry is changed only from here on, after every length check has passed.
  aApp->SetDescription(aDescription);
  aApp->SetPath(path);
  aApp->SetCmdLine(cmdLine);
  aApp->SetStartIn(startIn);
  if (!aFiller->SaveItem(aApp)) {
    aMessages << tr("The entry was not saved: %1").arg(aApp->ExecError());
    return false;
  }
  return true;
}

QStringList TQVAppLauncherEdit::SplitParameters(const QString &aCmdLine)
{
  return TQVDatamod::SplitCommandLine(aCmdLine);
}

QString TQVAppLauncherEdit::JoinParameters(const QStringList &aParameters)
{
  return TQVDatamod::JoinCommandLine(aParameters);
}
