#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>

class TQVADOConnection;

// Report templates kept in the report folder and item tables. The report
// engine reads the templates; here they are opaque text copied between
// files and the database.
class TQVReportTemplates
{
  Q_DECLARE_TR_FUNCTIONS(TQVReportTemplates)

public:
  struct TFolder
  {
    int Key = -1;
    QString Name;
    int ParentKey = -1;
  };
  struct TItem
  {
    int Key = -1;
    QString Name;
  };

  explicit TQVReportTemplates(TQVADOConnection *aADOCon) : fADOCon(aADOCon) {}

  // The folders by name; false with the error text kept.
  bool Folders(QList<TFolder> &aFolders);
  // The reports of a folder; false with the error text kept.
  bool Items(int aFolderKey, QList<TItem> &aItems);
  // Stores a template under the description in the folder; false with the
  // error text kept.
  bool Import(int aFolderKey, const QString &aDescription, const QString &aTemplate);
  // The stored template of a report; false when it could not be read.
  bool Template(int aItemKey, QString &aTemplate);

  const QString &LastError() const { return fLastError; }
  const QString &LastSQL() const { return fLastSQL; }

  // The description proposed for a file: its name without folder, cut
  // before the first ".rtm" it holds.
  static QString ProposedDescription(const QString &aFileName);
  // A template file's text: UTF-8 when the bytes are valid UTF-8, else as
  // the older programs read text files.
  static QString DecodeTemplate(const QByteArray &aBytes);
  // A report file brought in from outside, read whole within the report
  // file limit; false with the reason (the file named).
  static bool ReadTemplateFile(const QString &aPath, QString &aTemplate, QString &aError);
  static QByteArray EncodeTemplate(const QString &aTemplate);
  // The file a report is exported to: the description made into a file
  // name that stays inside the folder (separators, control characters and
  // names of only dots replaced), with ".rtm".
  static QString ExportFileName(const QString &aFolder, const QString &aDescription);

private:
  TQVADOConnection *fADOCon;
  QString fLastError;
  QString fLastSQL;
};
