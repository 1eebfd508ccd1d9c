#pragma once

#include "QVContactManager.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class TQVADOConnection;
class TQVDBDataFiller;
class TQVOppStatus;
class TQVOppStatusList;
class TQVOppTemplate;

// One line of the status check list as the page shows it.
struct TQVOppStatusLine
{
  TQVOppStatus *Status = nullptr;
  bool Active = false;
};

// The colours a preview row is painted with for a status's rule.
struct TQVOppPreviewColours
{
  TColor Text = 0;
  TColor Background = 0;
};

// The rules of the opportunity set-up that need no window.
class TQVOppSetup
{
  Q_DECLARE_TR_FUNCTIONS(TQVOppSetup)

public:
  TQVOppSetup() = delete;

  // The refusals of a status save: no initial status, no completed
  // status (both may show), or one status chosen for both, which would
  // leave no status initial. Empty when the save may go on.
  static QStringList CheckStatusChoice(const QString &aInitial, const QString &aCompleted);
  // Types, order and active flags from the list; then the initial and the
  // completed status by name. False (nothing changed) when a name is in
  // no line.
  static bool ApplyStatusLines(const QList<TQVOppStatusLine> &aLines, const QString &aInitial,
                               const QString &aCompleted);
  // Saves the status list after the checks; on success it is read again.
  // False with the messages to show otherwise.
  static bool SaveStatuses(TQVDBDataFiller *aFiller, const QList<TQVOppStatusLine> &aLines, const QString &aInitial,
                           const QString &aCompleted, QStringList &aMessages);

  // Whether a status may be removed: only when opportunities certainly do
  // not use it. A count that fails refuses too. aMessage says why not.
  static bool MayRemoveStatus(TQVADOConnection *aCon, TQVOppStatus *aStatus, QString &aMessage);
  static QString StatusInUseMessage(const QString &aName);

  // An age above 0 keeps the rule with that age; 0 marks it for deletion,
  // so the status colours nothing.
  static void StoreAge(TQVOppStatus *aStatus, int aAge);
  // Text in the text colour on the background; white text when both are
  // equal, black text on a white background.
  static TQVOppPreviewColours PreviewColours(TColor aText, TColor aBackground);

  // Saves a template and its property tabs (keys in list order) in one
  // transaction; on failure nothing changes in the database and aError
  // says why. The template's tab list is read again afterwards.
  static bool SaveTemplate(TQVDBDataFiller *aFiller, TQVOppTemplate *aTemplate, const QList<int> &aTabKeys,
                           QString &aError);
  // Deletes a template no opportunity uses (a failed check refuses too).
  static bool DeleteTemplate(TQVDBDataFiller *aFiller, TQVOppTemplate *aTemplate, QString &aError);

  // The closing line of "Save all": only when every part was saved.
  static QString SaveAllMessage(bool aAllSaved);
};
