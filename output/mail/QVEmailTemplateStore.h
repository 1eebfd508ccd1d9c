#pragma once

#include "QVDateTime.h"

#include <QCoreApplication>
#include <QString>

#include <vector>

class TQVADOConnection;

// One row of the template folder tree.
struct TQVETFolderRow
{
  int Key = -1;
  int ParentKey = -1;
  QString Name;
  QString GUID;
};

// One template as the browser lists it.
struct TQVETRow
{
  int Key = -1;
  QString Description;
  QString Creator;
  bool Active = true;
  bool Private = false;
  TDateTime Created = 0;
  TDateTime Modified = 0;
  QString Subject;
  QString Headers;
  QString Body;
};

// What the template windows read straight from the tables for display.
// Every failure gives the message the windows show: "Unable to access
// email template folder information." with the statement and the error.
class TQVEmailTemplateStore
{
  Q_DECLARE_TR_FUNCTIONS(TQVEmailTemplateStore)

public:
  TQVEmailTemplateStore() = delete;

  static bool ReadFolders(TQVADOConnection *aCon, std::vector<TQVETFolderRow> &aRows, QString &aError);
  // The active templates of a folder that are public or private to
  // aUserName (bound, never spliced in); an empty name sees no private
  // template, not even one saved without a creator.
  static bool ReadTemplates(TQVADOConnection *aCon, int aFolderKey, const QString &aUserName,
                            std::vector<TQVETRow> &aRows, QString &aError);
  // True when the folder holds no folder and no template, inactive and
  // other users' private ones counted too.
  static bool FolderIsEmpty(TQVADOConnection *aCon, int aFolderKey, bool &aEmpty, QString &aError);
};
