#pragma once

#include "ImportSource.h"
#include "QVDelimitedText.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// The pages of the import wizard, in order.
enum TQVImportPage
{
  ipSource,
  ipTextSettings,
  ipTableChoice,
  ipDestination,
  ipGroup,
  ipLinks,
  ipPersonPrimaries,
  ipOrgPrimaries,
  ipCollisions,
  ipProgress,
};

// What the source page shows for the chosen source type.
struct TQVSourceControls
{
  QString Path;
  bool PathEnabled = true;
  bool BrowseEnabled = true;
  // The path is a folder, chosen with the folder browser.
  bool FolderMode = false;
  bool UserVisible = true;
  bool HistoryVisible = false;
  bool HistoryChecked = false;
  // The open dialog's filter; empty in folder mode and for Outlook.
  QString Filter;
};

// The collision page's validation boxes and the rules that tie them.
struct TQVValidationBoxes
{
  bool Email = true;
  bool Address = false;
  bool Phone = false;
  bool GenQual = false;
  bool DisplayName = true;
  bool AddressEnabled = true;
  bool PhoneEnabled = true;
  bool GenQualEnabled = true;

  // Generation qualifier only with the display name; address and phone only
  // with the display name or the e-mail; a disabled box is unticked.
  void Apply();
};

// The text settings page's choices. Nothing chosen, or an "other" field
// left empty, falls back to the comma and the double quote.
struct TQVTextSettings
{
  enum TDelimiter
  {
    tdNone = -1,
    tdSpace,
    tdComma,
    tdSemicolon,
    tdTab,
    tdOther,
  };
  enum TQualifier
  {
    tqNone = -1,
    tqSingleQuote,
    tqDoubleQuote,
    tqOther,
  };
  int Delimiter = tdComma;
  QString OtherDelimiter;
  int Qualifier = tqDoubleQuote;
  QString OtherQualifier;

  TQVDelimitedFormat Format() const;
};

// The wizard's page flow and control rules, apart from its window so that
// they are the same wherever the wizard is shown.
class TQVImportFlow
{
  Q_DECLARE_TR_FUNCTIONS(TQVImportFlow)

public:
  // The items of "Source Type", sorted.
  static QStringList SourceTypes();
  static QString PageTitle(TQVImportPage aPage);
  static QString HelpTopic(TQVImportPage aPage);

  // A new source type: the path is cleared and the controls set for it.
  void SetSourceType(const QString &aItem);
  const QString &SourceType() const { return fSourceType; }
  bool IsHistoryXML() const { return fSourceType == QStringLiteral("History from XML"); }
  TQVSourceControls &Controls() { return fControls; }
  // The kind of source the item opens ("Excel" by the path's extension).
  TADOType SourceKind() const;

  TQVImportPage Page() const { return fPage; }
  QString NextCaption() const { return fNextCaption; }
  bool BackEnabled() const { return fBackEnabled; }
  bool NextEnabled() const { return fNextEnabled; }

  // Whether "&Next" on the source page may open the source at all.
  bool CanOpenSource() const { return !fControls.Path.trimmed().isEmpty(); }
  // "&Next" after the page's own work: aDone says it succeeded (source
  // opened, table chosen, destination connected, at least one link);
  // aTableCount is the opened table source's number of tables. Returns the
  // page now shown.
  TQVImportPage Next(bool aDone, int aTableCount = 1);
  TQVImportPage Back();

private:
  void show(TQVImportPage aPage) { fPage = aPage; }

  QString fSourceType;
  TQVSourceControls fControls;
  TQVImportPage fPage = ipSource;
  QString fNextCaption = QStringLiteral("&Next");
  bool fBackEnabled = false;
  bool fNextEnabled = true;
};
