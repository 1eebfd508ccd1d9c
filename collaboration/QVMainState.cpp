/*
 * Holds one program-wide state object and turns option values and start arguments into settings
 * for the main window. QVMainState builds the object on first use and hands out a reference, so a
 * change made through it is seen wherever the state is read.
 */
#include "QVMainState.h"

#include "QVOption.h"
#include "QVOptionManager.h"
#include "Records.h"

TQVMainState &QVMainState()
{
  static TQVMainState state;
  return state;
}

void QVClearMainState()
{
  // Assigning a fresh state also destroys the held collaboration object, while references to the
  // state itself stay valid.
  QVMainState() = TQVMainState();
}

void QVLoadFieldLabels(TQVOptionManager &aOptions)
{
  TQVRecords &records = QVRecords();
  for (int code : DBWordOptionCodes)
    records.SetDBWord(code, aOptions.OptionByCode(code)->OptionValue());
  records.ContactCaptionPrefix = aOptions.OptionByCode(13001)->BooleanValue();
}

TQVViewTabOptions QVLoadViewTabOptions(TQVOptionManager &aOptions)
{
  TQVViewTabOptions tabs;
  for (int i = 0; i < int(tabs.size()); ++i) {
    // Captions and visibility lie five codes apart: tab 3 reads 2404 and 2409.
    tabs[i].Caption = aOptions.OptionByCode(2401 + i)->OptionValue();
    tabs[i].Visible = aOptions.OptionByCode(2406 + i)->BooleanValue();
  }
  return tabs;
}

bool QVNoCollaborationArgument(const QStringList &aArguments)
{
  return aArguments.size() > 1 && aArguments.at(1).toUpper() == QLatin1String("NOCOLLABORATION");
}

TQVCollaborationMode QVCollaborationModeFromOption(const QString &aValue)
{
  if (aValue == QLatin1String("GroupWise"))
    return cmGW;
  if (aValue == QLatin1String("Outlook"))
    return cmOL;
  return cmNone;
}

QString QVOfficeFolderFromCurVer(const QString &aCurVer)
{
  for (int version : {14, 12, 11, 10})
    if (aCurVer == QStringLiteral("Outlook.Application.%1").arg(version))
      return QStringLiteral("Office%1").arg(version);
  return QString();
}
