#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TQVApp;
class TQVDBDataFiller;

// The rules of the launcher editor that need no window.
class TQVAppLauncherEdit
{
  Q_DECLARE_TR_FUNCTIONS(TQVAppLauncherEdit)

public:
  TQVAppLauncherEdit() = delete;

  static constexpr int MaxLength = 2000;

  // "NewApp" followed by the number.
  static QString NewAppName(int aNumber);
  // What the entry's fields store: the folders written as their macros.
  static QString StoredText(const QString &aText);
  // The messages of values over the length the table holds; empty when
  // all fit.
  static QStringList LengthMessages(const QString &aPath, const QString &aCmdLine, const QString &aStartIn);
  // Takes the four fields into the entry and saves it. A value that is
  // too long refuses the save: the entry and its row stay as they were
  // and aMessages says why.
  static bool SaveEntry(TQVDBDataFiller *aFiller, TQVApp *aApp, const QString &aDescription, const QString &aPath,
                        const QString &aCmdLine, const QString &aStartIn, QStringList &aMessages);

  // The editor's list of parameters, parted and joined as the program
  // parts them when it starts the entry.
  static QStringList SplitParameters(const QString &aCmdLine);
  static QString JoinParameters(const QStringList &aParameters);
};
