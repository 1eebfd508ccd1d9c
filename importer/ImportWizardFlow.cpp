/*
 * Holds the import wizard's state without its window: the page shown, the source controls and
 * which buttons are on. The source type's text drives it: SetSourceType fills the controls from it
 * and SourceKind turns it into a kind, from which Next chooses the way forward. Next moves only
 * when the page's own work succeeded, while Back asks for no such condition. Both follow the same
 * chain of pages, so a page added to one needs its place in the other.
 */
#include "ImportWizardFlow.h"

#include "ImportTableSource.h"

void TQVValidationBoxes::Apply()
{
  // Turning DisplayName off also unticks GenQual; turning it on again only enables the box and
  // does not bring the tick back.
  GenQualEnabled = DisplayName;
  if (!GenQualEnabled)
    GenQual = false;
  AddressEnabled = PhoneEnabled = DisplayName || Email;
  if (!AddressEnabled) {
    Address = false;
    Phone = false;
  }
}

TQVDelimitedFormat TQVTextSettings::Format() const
{
  // tdComma and tdNone have no case of their own: f then keeps the delimiter it starts with, as it
  // does for an empty other field. The qualifier works the same way.
  TQVDelimitedFormat f;
  switch (Delimiter) {
  case tdSpace:
    f.Delimiter = QStringLiteral(" ");
    break;
  case tdSemicolon:
    f.Delimiter = QStringLiteral(";");
    break;
  case tdTab:
    f.Delimiter = QStringLiteral("\t");
    break;
  case tdOther:
    if (!OtherDelimiter.isEmpty())
      f.Delimiter = OtherDelimiter;
    break;
  default:
    break;
  }
  switch (Qualifier) {
  case tqSingleQuote:
    f.Qualifier = QStringLiteral("'");
    break;
  case tqOther:
    if (!OtherQualifier.isEmpty())
      f.Qualifier = OtherQualifier;
    break;
  default:
    break;
  }
  return f;
}

QStringList TQVImportFlow::SourceTypes()
{
  // SetSourceType, SourceKind and IsHistoryXML compare these texts letter for letter, so a changed
  // item has to change there too.
  return {QStringLiteral("Access"),           QStringLiteral("ACT! TM"),    QStringLiteral("DBase"),
          QStringLiteral("Excel"),            QStringLiteral("GoldMine \u00AE"), QStringLiteral("History from XML"),
          QStringLiteral("Outlook \u00AE"),   QStringLiteral("Text File")};
}

QString TQVImportFlow::PageTitle(TQVImportPage aPage)
{
  // Indexed by TQVImportPage without a check, so the order and number of titles must follow the
  // enum, as must the topics in HelpTopic.
  static const char *const titles[] = {"Source Configuration:",
                                       "Text File Settings:",
                                       "Multiple Tables Found:",
                                       "Database Destination Configuration:",
                                       "Destination Group (optional):",
                                       "Link Fields:",
                                       "Primary Address and Phone (Personal):",
                                       "Primary Address and Phone (Organization):",
                                       "Collision Options:",
                                       "Progress:"};
  return tr(titles[aPage]);
}

QString TQVImportFlow::HelpTopic(TQVImportPage aPage)
{
  static const char *const topics[] = {
      "qvloader_Source_Configuration.htm",   "qvloader_Text_File_Settings.htm",
      "qvloader_Multiple_Tables_Found.htm",  "qvloader_Database_Destination_Configuration.htm",
      "qvloader_Destination_Group.htm",      "qvloader_Link_Fields.htm",
      "qvloader_Primary_Person_Fields.htm",  "qvloader_Primary_Organization_Fields.htm",
      "qvloader_Collision_Options.htm",      "qvloader_Progress.htm"};
  return QString::fromLatin1(topics[aPage]);
}

void TQVImportFlow::SetSourceType(const QString &aItem)
{
  fSourceType = aItem;
  // Starting from a fresh struct clears the path and the history tick of the type before; an item
  // with no branch keeps these defaults.
  TQVSourceControls c;
  if (aItem == QStringLiteral("Text File")) {
    c.UserVisible = false;
    c.Filter = QStringLiteral("Text File(*.txt, *.csv)|*.txt;*.csv|All (*.*)|*.*");
  } else if (aItem == QStringLiteral("History from XML")) {
    c.UserVisible = false;
    c.Filter = QStringLiteral("XML File(*.xml)|*.xml");
  } else if (aItem == QStringLiteral("Access")) {
    c.Filter = QStringLiteral("Access(*.mdb)|*.mdb");
  } else if (aItem == QStringLiteral("Excel")) {
    c.Filter = QStringLiteral("Excel(*.xls)|*.xls|Excel 2007(*.xlsx)|*.xlsx");
  } else if (aItem == QStringLiteral("DBase")) {
    c.FolderMode = true;
  } else if (aItem == QStringLiteral("GoldMine \u00AE")) {
    c.FolderMode = true;
    c.HistoryVisible = true;
  } else if (aItem == QStringLiteral("ACT! TM")) {
    c.HistoryVisible = true;
    c.Filter = QStringLiteral("Act Database (*.dbf)|*.dbf");
  } else if (aItem == QStringLiteral("Outlook \u00AE")) {
    // The fixed text stands in for a path, so CanOpenSource holds although the field and the
    // browse button are off.
    c.Path = QStringLiteral("Microsoft Outlook");
    c.PathEnabled = false;
    c.BrowseEnabled = false;
    c.UserVisible = false;
    c.HistoryVisible = true;
  }
  fControls = c;
}

TADOType TQVImportFlow::SourceKind() const
{
  if (fSourceType == QStringLiteral("Access"))
    return jtAccess;
  // The path decides here, so it has to be chosen first: an empty path gives jtExcel, "book.XLSX"
  // gives jtExcel2007.
  if (fSourceType == QStringLiteral("Excel"))
    return TQVTableSource::ExcelKind(fControls.Path);
  if (fSourceType == QStringLiteral("DBase"))
    return jtDBase;
  if (fSourceType == QStringLiteral("GoldMine \u00AE"))
    return GoldMineDB;
  if (fSourceType == QStringLiteral("ACT! TM"))
    return ACTDB;
  if (fSourceType == QStringLiteral("Outlook \u00AE"))
    return OutLookDB;
  if (IsHistoryXML())
    return jtXML;
  return jtText;
}

TQVImportPage TQVImportFlow::Next(bool aDone, int aTableCount)
{
  if (!aDone)
    return fPage;
  switch (fPage) {
  case ipSource: {
    fBackEnabled = true;
    // A workbook with 3 sheets goes to the table choice, one with a single sheet straight to the
    // destination; the databases of other programs go there whatever the count.
    const TADOType kind = SourceKind();
    if (kind == jtText)
      show(ipTextSettings);
    else if ((kind == jtDBase || kind == jtExcel || kind == jtExcel2007 || kind == jtAccess) && aTableCount > 1)
      show(ipTableChoice);
    else
      show(ipDestination);
    break;
  }
  case ipTextSettings:
  case ipTableChoice:
    show(ipDestination);
    break;
  case ipDestination:
    show(IsHistoryXML() ? ipProgress : ipGroup);
    if (fPage == ipProgress)
      fNextCaption = QStringLiteral("&Import");
    break;
  case ipGroup:
    show(ipLinks);
    break;
  case ipLinks:
    show(ipPersonPrimaries);
    break;
  case ipPersonPrimaries:
    show(ipOrgPrimaries);
    break;
  case ipOrgPrimaries:
    show(ipCollisions);
    break;
  case ipCollisions:
    show(ipProgress);
    fNextCaption = QStringLiteral("&Import");
    break;
  case ipProgress:
    // The run: Next stays off until the user goes back to the collisions.
    fNextEnabled = false;
    break;
  }
  return fPage;
}

TQVImportPage TQVImportFlow::Back()
{
  switch (fPage) {
  case ipSource:
    break;
  case ipTextSettings:
  case ipTableChoice:
  case ipDestination:
    // The destination too returns to the source, past the text settings or table choice, and Next
    // then chooses the way anew.
    show(ipSource);
    fBackEnabled = false;
    break;
  case ipGroup:
    show(ipDestination);
    break;
  case ipLinks:
    show(ipGroup);
    break;
  case ipPersonPrimaries:
    show(ipLinks);
    break;
  case ipOrgPrimaries:
    show(ipPersonPrimaries);
    break;
  case ipCollisions:
    show(ipOrgPrimaries);
    break;
  case ipProgress:
    // Mirrors the shortcut in Next, so a history file does not land on the collision page, which
    // it skipped on the way forward.
    show(IsHistoryXML() ? ipDestination : ipCollisions);
    fNextCaption = QStringLiteral("&Next");
    break;
  }
  fNextEnabled = true;
  return fPage;
}
