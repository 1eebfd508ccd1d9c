#pragma once

#include <QCoreApplication>
#include <QString>

class TQVDBDataFiller;

// Which mail system the open database works beside.
enum TQVCollaborationMode
{
  cmNone = 0,
  cmGW = 1, // GroupWise
  cmOL = 2, // Outlook
};

// The Outlook application object the data module makes for Outlook mode.
// No Outlook exists on this platform, so no such object is ever made; the
// type stands where callers hand one over.
class TQVOutlookApp;

// What this machine offers of the two mail systems. Neither exists here,
// so both answer "not found"; the mail-system bridge replaces these
// answers once it is built.
class TQVMailSystems
{
public:
  TQVMailSystems() = delete;

  // True when the GroupWise client can be driven from here.
  static bool GroupWiseAvailable();
  // The registered "Outlook.Application\CurVer" text, such as
  // "Outlook.Application.14"; empty when Outlook is not registered.
  static QString OutlookCurVer();
};

// The one program-wide collaboration object of the open database: its mode
// decides which mail commands, option pages and tab controls are shown,
// and it logs in to the mail system of that mode.
class TQVCollaboration
{
  Q_DECLARE_TR_FUNCTIONS(TQVCollaboration)

public:
  TQVCollaboration(TQVCollaborationMode aMode, TQVOutlookApp *aOutlookApp, TQVDBDataFiller *aDataFiller);
  ~TQVCollaboration();
  TQVCollaboration(const TQVCollaboration &) = delete;
  TQVCollaboration &operator=(const TQVCollaboration &) = delete;

  TQVCollaborationMode Mode() const { return fMode; }
  TQVOutlookApp *OutlookApp() const { return fOutlookApp; }
  TQVDBDataFiller *DataFiller() const { return fDataFiller; }

  // Logs in to the mail system of the mode and gives the user's address
  // and display name; false in cmNone and while the mail system cannot be
  // reached (the out values are then left as they were).
  bool Login(QString &aEmailAddress, QString &aDisplayName);

private:
  TQVCollaborationMode fMode;
  TQVOutlookApp *fOutlookApp;
  TQVDBDataFiller *fDataFiller;
};
