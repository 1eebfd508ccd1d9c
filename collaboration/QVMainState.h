#pragma once

#include "QVCollaboration.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class TQVOptionManager;

// The five view tabs of the main window, in their order.
enum TQVViewTab
{
  vtContacts = 0,
  vtDefaultGF = 1,
  vtGroupsFilters = 2,
  vtOpportunities = 3,
  vtCallLists = 4,
};

struct TQVViewTabOption
{
  QString Caption;
  bool Visible = true;
};

using TQVViewTabOptions = std::array<TQVViewTabOption, 5>;

// Program-wide state that the main window sets when it opens a database
// and other windows read. The open database's name, the no-collaboration
// switch, the mail-system user's name and the field labels live in
// QVRecords() beside the data layer's own values.
struct TQVMainState
{
  QString CurrentUserEmail;
  // Major version of the running Outlook; 0 until read.
  int OutlookVersion = 0;
  // True while the collaboration mode is Outlook.
  bool OutlookMode = false;
  // Copy of the setting "INet Mail Setting" for the mail windows.
  QString INetMailSetting;
  // Option 3007: the mass fax commands are offered.
  bool MassFaxAvailable = false;
  // Option 8001: history entries may be changed by others than their creator.
  bool NonCreatorModifyHistory = false;
  // Null under NOCOLLABORATION and while no database is open.
  std::unique_ptr<TQVCollaboration> Collaboration;
  TQVViewTabOptions ViewTabs;
};

TQVMainState &QVMainState();
void QVClearMainState();

// The database's words for contact types and fields (and the caption
// prefix switch) into QVRecords().
void QVLoadFieldLabels(TQVOptionManager &aOptions);
// Captions and visibility of the view tabs.
TQVViewTabOptions QVLoadViewTabOptions(TQVOptionManager &aOptions);

// True when the first argument after the program asks to run without
// mail-system collaboration (any letter case).
bool QVNoCollaborationArgument(const QStringList &aArguments);
// The mode the database's collaboration option asks for: "GroupWise",
// "Outlook", anything else none.
TQVCollaborationMode QVCollaborationModeFromOption(const QString &aValue);
// The Office folder name of a registered Outlook version text
// ("Outlook.Application.14" gives "Office14"); empty for any other.
QString QVOfficeFolderFromCurVer(const QString &aCurVer);
