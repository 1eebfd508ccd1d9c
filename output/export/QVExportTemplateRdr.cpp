/*
 * Reads and writes the choices of an export template, kept as text in an ini file, and maintains
 * the list of known templates under a settings key. A getter parses its key anew on each call and
 * falls back to a default when the text is missing or no number. Several setters also delete the
 * keys of the competing mode, so the order of setter calls decides which values remain. The two
 * comparison methods read both sides through these same getters, so a missing key equals a stored
 * default. In the template list, AddTemplatesToReg looks for duplicates in what
 * GetTemplatesFromReg has loaded, so loading comes first. Both apply the naming rule of
 * QVExportTemplates, which also builds the file paths.
 */
#include "QVExportTemplateRdr.h"

#include "QVSettingsNames.h"
#include "WinUtils.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// Section names as they stand in the template file. They are part of the stored format: with a
// changed text the values in existing files are no longer found and the defaults take their place.
// For that reason they are not translated.
const QString sExportType = QStringLiteral("Export Type");
const QString sGeneral = QStringLiteral("General");
const QString sPhone = QStringLiteral("Phone");
const QString sAddress = QStringLiteral("Address");
const QString sOpportunity = QStringLiteral("Opportunity");
const QString sHistory = QStringLiteral("History");
const QString sEvents = QStringLiteral("Events");
const QString sPersonProps = QStringLiteral("Person Properties");
const QString sCompanyProps = QStringLiteral("Company Properties");
const QString sOppProps = QStringLiteral("Opportunity Properties");
const QString sDataBase = QStringLiteral("DataBase");

// Key names within the sections, as fixed as the section names. Some serve two sections: "Export
// By Primary" and "Number To Export" occur under Phone and Address, "Export Method" and the date
// keys under History and Events.
const QString kFileType = QStringLiteral("File Type");
const QString kFileName = QStringLiteral("File Name");
const QString kQualAll = QStringLiteral("QualAll");
const QString kByPrimary = QStringLiteral("Export By Primary");
const QString kNumberToExport = QStringLiteral("Number To Export");
const QString kPrimaryPhone = QStringLiteral("PrimaryPhone");
const QString kPrimaryFax = QStringLiteral("PrimaryFax");
const QString kMaxLines = QStringLiteral("Max Address Lines");
const QString kExportHistories = QStringLiteral("Export Histories");
const QString kExportEvents = QStringLiteral("Export Events");
const QString kExportMethod = QStringLiteral("Export Method");
const QString kFromDate = QStringLiteral("FromDate");
const QString kToDate = QStringLiteral("ToDate");
const QString kMonths = QStringLiteral("Number of Months");
const QString kDBName = QStringLiteral("DBName");

// One on/off choice: where it is stored and what counts while its key is missing. The accessors
// and both comparison methods take the default from here, so a change of it reaches them together.
struct TFlag
{
  const QString &Section;
  QString Key;
  bool Default;
};

// First and last name are on by default: a file of contacts without them
// cannot be sorted, merged or imported again by name.
const TFlag kGeneralFlags[] = {
    {sGeneral, QStringLiteral("Salutation"), true},     {sGeneral, QStringLiteral("FName"), true},
    {sGeneral, QStringLiteral("MName"), false},         {sGeneral, QStringLiteral("LName"), true},
    {sGeneral, QStringLiteral("Generation"), true},     {sGeneral, QStringLiteral("Display Name"), true},
    {sGeneral, QStringLiteral("Gender"), true},         {sGeneral, QStringLiteral("Company Name"), true},
};
// A changed default also changes the meaning of stored templates that lack the key, since nothing
// is written until a setter runs.
const TFlag kAddressFlags[] = {
    {sAddress, QStringLiteral("Address"), true},  {sAddress, QStringLiteral("City"), true},
    {sAddress, QStringLiteral("State"), true},    {sAddress, QStringLiteral("Postal Code"), true},
    {sAddress, QStringLiteral("Country"), false}, {sAddress, QStringLiteral("Email"), true},
    {sAddress, QStringLiteral("URL"), false},
};
// The key texts differ in places from the accessor names: OppCreatedDate reads "OppCreateDate".
// Keep the text when renaming an accessor.
const TFlag kOppFlags[] = {
    {sOpportunity, QStringLiteral("OppCreateDate"), false},       {sOpportunity, QStringLiteral("OppStatus"), true},
    {sOpportunity, QStringLiteral("OppAmtDiscussed"), true},      {sOpportunity, QStringLiteral("OppAmtClosed"), true},
    {sOpportunity, QStringLiteral("OppEstCompletionDate"), true}, {sOpportunity, QStringLiteral("OppSubmittedBy"), false},
    {sOpportunity, QStringLiteral("OppModifiedDate"), false},
};

// Row numbers of the three tables above, in the same order as the rows. A row added or moved in a
// table needs the same change here; otherwise an accessor silently reads and writes its
// neighbour's key.
enum { gSalutation, gFName, gMName, gLName, gGeneration, gDisplayName, gGender, gCompanyName };
enum { aAddress, aCity, aState, aPostalCode, aCountry, aEmail, aURL };
enum { oCreated, oStatus, oDiscussed, oClosed, oEst, oSubmitted, oModified };

// The key of a property choice: tab key "12" and property key "7" give "12:7". Getters, setters
// and anyPropertyDiffers build it here, so they meet on the same entry.
QString pairKey(const QString &aTabKey, const QString &aPropKey)
{
  return aTabKey + QLatin1Char(':') + aPropKey;
}

} // namespace

// These texts are stored as the value of "Export Method" and compared literally, so they must not
// be translated. MethodToFrom goes with two dates, MethodFrom with a number of months.
const QString TQVExportTemplateRdr::MethodToFrom = QStringLiteral("To From");
const QString TQVExportTemplateRdr::MethodFrom = QStringLiteral("From");

// The order is opportunity, company, person. All three lists have the same type, so the compiler
// does not notice swapped arguments, and the comparisons would then look for the pairs in the
// wrong sections.
TQVExportTemplateRdr::TQVExportTemplateRdr(const QString &aFileName, const TDblStrList *aOppIndents,
                                           const TDblStrList *aCompanyIndents, const TDblStrList *aPersonIndents)
    : TQVIniFile(aFileName), fPersonProperties(aPersonIndents), fCompanyProperties(aCompanyIndents),
      fOppProperties(aOppIndents)
{
}

// ---------------------------------------------------------------------------
// Value forms

bool TQVExportTemplateRdr::readBool(const QString &aSection, const QString &aKey, bool aDefault) const
{
  // The empty fallback makes a missing key fail to parse just as a word does, and both yield
  // aDefault. "0" is false and any other whole number true, so "2" and "-1" count as on, while
  // "yes" gives the default.
  bool ok = false;
  const int v = ReadString(aSection, aKey, QString()).toInt(&ok);
  return ok ? v != 0 : aDefault;
}

// Written as a digit because readBool understands numbers only; "true" would be read back as the
// default.
void TQVExportTemplateRdr::writeBool(const QString &aSection, const QString &aKey, bool aValue)
{
  WriteString(aSection, aKey, aValue ? QStringLiteral("1") : QStringLiteral("0"));
}

// Text that is no whole number, such as "3.5", gives aDefault too. The range is not checked here;
// a caller with limits tests the result itself, as ExportType does.
int TQVExportTemplateRdr::readInt(const QString &aSection, const QString &aKey, int aDefault) const
{
  bool ok = false;
  const int v = ReadString(aSection, aKey, QString()).toInt(&ok);
  return ok ? v : aDefault;
}

void TQVExportTemplateRdr::writeInt(const QString &aSection, const QString &aKey, int aValue)
{
  WriteString(aSection, aKey, QString::number(aValue));
}

TDateTime TQVExportTemplateRdr::readDate(const QString &aSection, const QString &aKey, TDateTime aDefault) const
{
  // Earlier files carry the writer's decimal comma.
  QString text = ReadString(aSection, aKey, QString());
  text.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = text.toDouble(&ok);
  return ok ? v : aDefault;
}

// Fifteen significant digits leave ten for the time of day behind a five-digit day number, so
// 45000.25 comes back unchanged.
void TQVExportTemplateRdr::writeDate(const QString &aSection, const QString &aKey, TDateTime aValue)
{
  // A point whatever the user's notation, so the file reads the same on
  // every machine.
  WriteString(aSection, aKey, QString::number(aValue, 'g', 15));
}

// ---------------------------------------------------------------------------
// Export type

TExportType TQVExportTemplateRdr::ExportType() const
{
  // A number outside etCSV to etXML, for instance from a file edited by hand, is taken as CSV, so
  // the cast never yields a value beyond these limits.
  const int v = readInt(sExportType, kFileType, etCSV);
  return v >= etCSV && v <= etXML ? static_cast<TExportType>(v) : etCSV;
}

void TQVExportTemplateRdr::SetExportType(TExportType aValue)
{
  writeInt(sExportType, kFileType, aValue);
  // A CSV template keeps no history or event choices. Both sections go at once, so after a switch
  // to CSV and back their getters return defaults, and choices made before must be set again.
  if (aValue == etCSV) {
    EraseSection(sHistory);
    EraseSection(sEvents);
  }
}

QString TQVExportTemplateRdr::FileName() const { return ReadString(sExportType, kFileName, QString()); }
void TQVExportTemplateRdr::SetFileName(const QString &aValue) { WriteString(sExportType, kFileName, aValue); }
bool TQVExportTemplateRdr::QualAll() const { return readBool(sExportType, kQualAll, false); }
void TQVExportTemplateRdr::SetQualAll(bool aValue) { writeBool(sExportType, kQualAll, aValue); }

// ---------------------------------------------------------------------------
// General, address and opportunity flags

#define QV_FLAG(Name, Table, Index)                                                                          \
  bool TQVExportTemplateRdr::Name() const                                                                    \
  {                                                                                                          \
    return readBool(Table[Index].Section, Table[Index].Key, Table[Index].Default);                           \
  }                                                                                                          \
  void TQVExportTemplateRdr::Set##Name(bool aValue) { writeBool(Table[Index].Section, Table[Index].Key, aValue); }

// Each line makes a getter and a setter named Set plus the name, both bound to one table row. The
// index must belong to the table named beside it: all of the enums are plain integers, so a mixed
// pair compiles.
QV_FLAG(Salutation, kGeneralFlags, gSalutation)
QV_FLAG(FName, kGeneralFlags, gFName)
QV_FLAG(MName, kGeneralFlags, gMName)
QV_FLAG(LName, kGeneralFlags, gLName)
QV_FLAG(Generation, kGeneralFlags, gGeneration)
QV_FLAG(DisplayName, kGeneralFlags, gDisplayName)
QV_FLAG(Gender, kGeneralFlags, gGender)
QV_FLAG(CompanyName, kGeneralFlags, gCompanyName)
QV_FLAG(Address, kAddressFlags, aAddress)
QV_FLAG(City, kAddressFlags, aCity)
QV_FLAG(State, kAddressFlags, aState)
QV_FLAG(PostalCode, kAddressFlags, aPostalCode)
QV_FLAG(Country, kAddressFlags, aCountry)
QV_FLAG(Email, kAddressFlags, aEmail)
QV_FLAG(URL, kAddressFlags, aURL)
QV_FLAG(OppCreatedDate, kOppFlags, oCreated)
QV_FLAG(OppStatus, kOppFlags, oStatus)
QV_FLAG(OppAmtDiscussed, kOppFlags, oDiscussed)
QV_FLAG(OppAmtClosed, kOppFlags, oClosed)
QV_FLAG(OppEstCompletionDate, kOppFlags, oEst)
QV_FLAG(OppSubmittedBy, kOppFlags, oSubmitted)
QV_FLAG(OppModifiedDate, kOppFlags, oModified)
#undef QV_FLAG

// ---------------------------------------------------------------------------
// Phones and addresses: each mode keeps only its own keys

bool TQVExportTemplateRdr::PhnExportByPrimary() const { return readBool(sPhone, kByPrimary, true); }

// Stores the mode and removes the keys of the other one. Call it before the setters of the chosen
// mode: SetPhnExportByPrimary(true) after SetPhnNumberToExport(3) deletes the 3, and the number
// reads as 0.
void TQVExportTemplateRdr::SetPhnExportByPrimary(bool aValue)
{
  writeBool(sPhone, kByPrimary, aValue);
  if (aValue) {
    DeleteKey(sPhone, kNumberToExport);
  } else {
    DeleteKey(sPhone, kPrimaryPhone);
    DeleteKey(sPhone, kPrimaryFax);
  }
}

// The defaults here, primary phone on and primary fax off, are repeated in the test of
// ExportSelectionDiffersFromDefaultValues and have to change together with it.
bool TQVExportTemplateRdr::PrimaryPhone() const { return readBool(sPhone, kPrimaryPhone, true); }

void TQVExportTemplateRdr::SetPrimaryPhone(bool aValue)
{
  writeBool(sPhone, kPrimaryPhone, aValue);
  // Only switching the primary phone on rules out a count. Switching it off leaves "Number To
  // Export" alone, and the mode key is untouched in both cases.
  if (aValue)
    DeleteKey(sPhone, kNumberToExport);
}

bool TQVExportTemplateRdr::PrimaryFax() const { return readBool(sPhone, kPrimaryFax, false); }

void TQVExportTemplateRdr::SetPrimaryFax(bool aValue)
{
  writeBool(sPhone, kPrimaryFax, aValue);
  if (aValue)
    DeleteKey(sPhone, kNumberToExport);
}

int TQVExportTemplateRdr::PhnNumberToExport() const { return readInt(sPhone, kNumberToExport, 0); }

// A count and the primary choices exclude each other, so both primary keys go; they then read as
// their defaults, phone on and fax off. The mode key is not written here, so
// SetPhnExportByPrimary(false) must be called as well for the count to take effect.
void TQVExportTemplateRdr::SetPhnNumberToExport(int aValue)
{
  writeInt(sPhone, kNumberToExport, aValue);
  DeleteKey(sPhone, kPrimaryPhone);
  DeleteKey(sPhone, kPrimaryFax);
}

bool TQVExportTemplateRdr::addrExportByPrimary() const { return readBool(sAddress, kByPrimary, true); }

// The count is the only key that belongs to one address mode, so nothing needs deleting when the
// primary mode is left.
void TQVExportTemplateRdr::SetaddrExportByPrimary(bool aValue)
{
  writeBool(sAddress, kByPrimary, aValue);
  if (aValue)
    DeleteKey(sAddress, kNumberToExport);
}

int TQVExportTemplateRdr::addrNumberToExport() const { return readInt(sAddress, kNumberToExport, 0); }
// Unlike the phone counterpart this deletes nothing and leaves the mode as it is. Set the mode
// first, since SetaddrExportByPrimary(true) removes the count again.
void TQVExportTemplateRdr::SetaddrNumberToExport(int aValue) { writeInt(sAddress, kNumberToExport, aValue); }
// The fallback of one line is also the value that ExportSelectionDiffersFromDefaultValues compares
// with; keep the two alike.
int TQVExportTemplateRdr::MaxAddrLines() const { return readInt(sAddress, kMaxLines, 1); }
void TQVExportTemplateRdr::SetMaxAddrLines(int aValue) { writeInt(sAddress, kMaxLines, aValue); }

// ---------------------------------------------------------------------------
// Histories and events

TDateTime TQVExportTemplateRdr::DefaultFromDate() { return QVDateTime::FromDate(QDate::currentDate().addDays(-365)); }
// Worked out on each call and not stored, so a template without date keys always covers the 365
// days up to the current date and moves along with the calendar.
TDateTime TQVExportTemplateRdr::DefaultToDate() { return QVDateTime::FromDate(QDate::currentDate()); }

// Stores the method and deletes the keys that only the other method uses. Returns false for an
// unknown text, in which case no range key is deleted and the reason stays in fLastError until the
// next call.
bool TQVExportTemplateRdr::setExportMethod(const QString &aSection, const QString &aValue, const QString &aSetterName)
{
  WriteString(aSection, kExportMethod, aValue);
  fLastError.clear();
  if (aValue == MethodToFrom) {
    // The date range replaces the month count, which reads as 12 from here on.
    DeleteKey(aSection, kMonths);
  } else if (aValue == MethodFrom) {
    // The month count replaces both dates, which then read as DefaultFromDate or DefaultToDate.
    DeleteKey(aSection, kFromDate);
    DeleteKey(aSection, kToDate);
  } else {
    fLastError = QStringLiteral("TQVExportTemplateRdr.%1").arg(aSetterName) + tr(" must be passed either ") +
                 MethodToFrom + tr(" or ") + MethodFrom;
    // The value stays written, so the user must hear why it will not work.
    TWinUtils::ShowMessage(fLastError);
    return false;
  }
  return true;
}

bool TQVExportTemplateRdr::ExportHistories() const { return readBool(sHistory, kExportHistories, false); }
void TQVExportTemplateRdr::SetExportHistories(bool aValue) { writeBool(sHistory, kExportHistories, aValue); }
QString TQVExportTemplateRdr::HistoryExportMethod() const { return ReadString(sHistory, kExportMethod, MethodToFrom); }
bool TQVExportTemplateRdr::SetHistoryExportMethod(const QString &aValue)
{
  return setExportMethod(sHistory, aValue, QStringLiteral("SetExportHistories"));
}
TDateTime TQVExportTemplateRdr::HistoryFromDate() const { return readDate(sHistory, kFromDate, DefaultFromDate()); }
// Setting a date drops the month count, just as SetHistoryNumberOfMonths drops the dates, so
// whichever kind is set last remains. The stored method does not follow; SetHistoryExportMethod
// changes that.
void TQVExportTemplateRdr::SetHistoryFromDate(TDateTime aValue)
{
  writeDate(sHistory, kFromDate, aValue);
  DeleteKey(sHistory, kMonths);
}
TDateTime TQVExportTemplateRdr::HistoryToDate() const { return readDate(sHistory, kToDate, DefaultToDate()); }
void TQVExportTemplateRdr::SetHistoryToDate(TDateTime aValue)
{
  writeDate(sHistory, kToDate, aValue);
  DeleteKey(sHistory, kMonths);
}
int TQVExportTemplateRdr::HistoryNumberOfMonths() const { return readInt(sHistory, kMonths, 12); }
// Both dates go, even if only one of them had been set, so no half of an old range is left beside
// the month count.
void TQVExportTemplateRdr::SetHistoryNumberOfMonths(int aValue)
{
  writeInt(sHistory, kMonths, aValue);
  DeleteKey(sHistory, kFromDate);
  DeleteKey(sHistory, kToDate);
}

// The event accessors follow the history rules under their own section, so the shared key names do
// not collide. A change to the range handling of one group usually belongs in the other as well.
bool TQVExportTemplateRdr::ExportEvents() const { return readBool(sEvents, kExportEvents, false); }
void TQVExportTemplateRdr::SetExportEvents(bool aValue) { writeBool(sEvents, kExportEvents, aValue); }
QString TQVExportTemplateRdr::EventsExportMethod() const { return ReadString(sEvents, kExportMethod, MethodToFrom); }
bool TQVExportTemplateRdr::SetEventsExportMethod(const QString &aValue)
{
  return setExportMethod(sEvents, aValue, QStringLiteral("SetExportEvents"));
}
TDateTime TQVExportTemplateRdr::EventsFromDate() const { return readDate(sEvents, kFromDate, DefaultFromDate()); }
void TQVExportTemplateRdr::SetEventsFromDate(TDateTime aValue)
{
  writeDate(sEvents, kFromDate, aValue);
  DeleteKey(sEvents, kMonths);
}
TDateTime TQVExportTemplateRdr::EventsToDate() const { return readDate(sEvents, kToDate, DefaultToDate()); }
void TQVExportTemplateRdr::SetEventsToDate(TDateTime aValue)
{
  writeDate(sEvents, kToDate, aValue);
  DeleteKey(sEvents, kMonths);
}
int TQVExportTemplateRdr::EventsNumberOfMonths() const { return readInt(sEvents, kMonths, 12); }
void TQVExportTemplateRdr::SetEventsNumberOfMonths(int aValue)
{
  writeInt(sEvents, kMonths, aValue);
  DeleteKey(sEvents, kFromDate);
  DeleteKey(sEvents, kToDate);
}

// ---------------------------------------------------------------------------
// Properties

QString TQVExportTemplateRdr::DBName() const { return ReadString(sDataBase, kDBName, QString()); }

void TQVExportTemplateRdr::SetDBName(const QString &aValue)
{
  // Without this test an empty name would create the section merely to hold nothing. Once the
  // section exists, an empty name is written and so clears the earlier one.
  if (aValue.isEmpty() && !SectionExists(sDataBase))
    return;
  WriteString(sDataBase, kDBName, aValue);
}

bool TQVExportTemplateRdr::GetPersonProperty(const QString &aTabKey, const QString &aPropKey) const
{
  return readBool(sPersonProps, pairKey(aTabKey, aPropKey), false);
}
bool TQVExportTemplateRdr::GetCompanyProperty(const QString &aTabKey, const QString &aPropKey) const
{
  return readBool(sCompanyProps, pairKey(aTabKey, aPropKey), false);
}
bool TQVExportTemplateRdr::GetOppProperty(const QString &aTabKey, const QString &aPropKey) const
{
  return readBool(sOppProps, pairKey(aTabKey, aPropKey), false);
}

// Switching a property on also records the name of the open database, to which the tab and
// property keys belong. Switching one off stores "0" and leaves the recorded name alone, even when
// no property remains chosen.
void TQVExportTemplateRdr::setProperty(const QString &aSection, const QString &aTabKey, const QString &aPropKey,
                                       bool aValue)
{
  writeBool(aSection, pairKey(aTabKey, aPropKey), aValue);
  if (aValue)
    SetDBName(fOpenDatabaseName);
}

void TQVExportTemplateRdr::SetPersonProperty(const QString &aTabKey, const QString &aPropKey, bool aValue)
{
  setProperty(sPersonProps, aTabKey, aPropKey, aValue);
}
void TQVExportTemplateRdr::SetCompanyProperty(const QString &aTabKey, const QString &aPropKey, bool aValue)
{
  setProperty(sCompanyProps, aTabKey, aPropKey, aValue);
}
void TQVExportTemplateRdr::SetOppProperty(const QString &aTabKey, const QString &aPropKey, bool aValue)
{
  setProperty(sOppProps, aTabKey, aPropKey, aValue);
}

// ---------------------------------------------------------------------------
// Comparisons

bool TQVExportTemplateRdr::anyPropertyDiffers(const TQVExportTemplateRdr &aOther, bool aAgainstDefaults) const
{
  struct TPairs
  {
    const TDblStrList *List;
    const QString &Section;
  };
  // Ties each list of pairs to the section its choices are stored in. Only pairs in the lists of
  // this object are compared, so a choice in the file for a pair outside them goes unnoticed.
  const TPairs all[] = {{fPersonProperties, sPersonProps},
                        {fCompanyProperties, sCompanyProps},
                        {fOppProperties, sOppProps}};
  for (const TPairs &p : all) {
    // A list that was not given counts as having no difference.
    if (!p.List)
      continue;
    for (int i = 0; i < p.List->Count(); ++i) {
      const QString key = pairKey(p.List->GetItem(1, i), p.List->GetItem(2, i));
      const bool theirs = aOther.readBool(p.Section, key, false);
      // Against the defaults no property is chosen, so the first pair switched on in aOther
      // decides. Otherwise a missing key and a stored "0" are equal, as both read as false.
      const bool ours = aAgainstDefaults ? false : readBool(p.Section, key, false);
      if (theirs != ours)
        return true;
    }
  }
  return false;
}

// Tells whether aTempRdr departs from a fresh template. All choices are read from aTempRdr; this
// object supplies only the lists of property pairs. The file name is not part of the comparison.
bool TQVExportTemplateRdr::ExportSelectionDiffersFromDefaultValues(const TQVExportTemplateRdr &aTempRdr) const
{
  const TQVExportTemplateRdr &t = aTempRdr;
  if (t.ExportType() != etCSV || t.QualAll())
    return true;
  for (const TFlag &f : kGeneralFlags)
    if (t.readBool(f.Section, f.Key, f.Default) != f.Default)
      return true;
  // The default is by primary with the phone and without the fax. The phone count needs no test,
  // because it matters only outside this mode and that already returns true.
  if (!t.PhnExportByPrimary() || !(t.PrimaryPhone() && !t.PrimaryFax()))
    return true;
  if (!t.addrExportByPrimary())
    return true;
  for (const TFlag &f : kAddressFlags)
    if (t.readBool(f.Section, f.Key, f.Default) != f.Default)
      return true;
  if (t.MaxAddrLines() != 1)
    return true;
  if (anyPropertyDiffers(t, true))
    return true;
  for (const TFlag &f : kOppFlags)
    if (t.readBool(f.Section, f.Key, f.Default) != f.Default)
      return true;
  if (t.ExportType() == etAccess && (t.ExportHistories() || t.ExportEvents()))
    return true;
  return false;
}

// Tells whether the choices in aTempRdr differ from those stored here. Values are compared as
// read, not as text: a template without "LName" equals one holding "1", since the flag is on by
// default.
bool TQVExportTemplateRdr::ExportSelectionDiffersFromIni(const TQVExportTemplateRdr &aTempRdr) const
{
  const TQVExportTemplateRdr &t = aTempRdr;
  if (ExportType() != t.ExportType() || QualAll() != t.QualAll())
    return true;
  // A generic parameter taken by reference keeps the array type with its length, so one lambda can
  // loop over tables of different sizes.
  auto flagsDiffer = [&](const auto &aFlags) {
    for (const TFlag &f : aFlags)
      if (readBool(f.Section, f.Key, f.Default) != t.readBool(f.Section, f.Key, f.Default))
        return true;
    return false;
  };
  if (flagsDiffer(kGeneralFlags))
    return true;
  if (PhnExportByPrimary() != t.PhnExportByPrimary())
    return true;
  // The modes are equal by now, so the one of aTempRdr stands for both. Only the values of that
  // mode are compared; a leftover count in primary mode is no difference.
  if (!t.PhnExportByPrimary() ? PhnNumberToExport() != t.PhnNumberToExport()
                              : PrimaryPhone() != t.PrimaryPhone() || PrimaryFax() != t.PrimaryFax())
    return true;
  if (flagsDiffer(kAddressFlags) || MaxAddrLines() != t.MaxAddrLines() ||
      addrExportByPrimary() != t.addrExportByPrimary())
    return true;
  // The address count matters only when neither side exports by primary.
  if (!addrExportByPrimary() && !t.addrExportByPrimary() && addrNumberToExport() != t.addrNumberToExport())
    return true;
  if (anyPropertyDiffers(t, false))
    return true;
  if (flagsDiffer(kOppFlags))
    return true;
  // The types were found equal at the top, so this holds for both sides. History and event choices
  // count for Access alone, and their ranges only when both sides export them.
  if (t.ExportType() == etAccess) {
    if (ExportHistories() != t.ExportHistories())
      return true;
    if (ExportHistories() && t.ExportHistories()) {
      if (t.HistoryExportMethod() == MethodToFrom ? HistoryFromDate() != t.HistoryFromDate() ||
                                                        HistoryToDate() != t.HistoryToDate()
                                                  : HistoryNumberOfMonths() != t.HistoryNumberOfMonths())
        return true;
    }
    if (ExportEvents() != t.ExportEvents())
      return true;
    if (ExportEvents() && t.ExportEvents()) {
      if (t.EventsExportMethod() == MethodToFrom
              ? EventsFromDate() != t.EventsFromDate() || EventsToDate() != t.EventsToDate()
              : EventsNumberOfMonths() != t.EventsNumberOfMonths())
        return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// The template list

const QString TQVExportRegRdr::DefaultTemplateName = QStringLiteral("Default Template");

namespace {
const QString kExportTemplatesKey = QVRegKey::Root + QStringLiteral("\\ExportTemplates\\");
}

TQVExportRegRdr::TQVExportRegRdr() = default;

namespace {

// A template's entry names a plain file name, and its file is that name
// with the extension "etf".
bool plainTemplateEntry(const QString &aName, const QString &aPath)
{
  // CheckTemplateName trims before it tests, so blanks at the ends need the second condition.
  // "Sales" with a path ending in "/Sales.etf" passes; "Sales " fails, as does "Sales" with
  // "Other.etf" or with no path.
  return QVExportTemplates::CheckTemplateName(aName).isEmpty() && aName == aName.trimmed() &&
         QFileInfo(aPath).fileName() == aName + QStringLiteral(".etf");
}

} // namespace

// Fills templateslist anew and returns a pointer to this member. The object keeps ownership, and
// the next call empties the list a caller may still be holding. If reading the entries fails, a
// warning is logged and the list is empty.
TDblStrList *TQVExportRegRdr::GetTemplatesFromReg()
{
  templateslist.Clear();
  try {
    if (OpenKey(kExportTemplatesKey, true)) {
      TDblStrList stored;
      ReadDblStrList(&stored);
      CloseKey();
      // An entry the wizard could not have made (edited by hand, or left by
      // an older release) is passed over: its file is opened and deleted
      // by that name.
      for (int i = 0; i < stored.Count(); ++i)
        if (plainTemplateEntry(stored.L1.at(i), stored.L2.value(i)))
          templateslist.Add(stored.L1.at(i), stored.L2.value(i));
        else
          qWarning("The export template entry \"%s\" is not a plain template file name and is not listed.",
                   qUtf8Printable(stored.L1.at(i)));
    }
  } catch (const ERegistryException &e) {
    qWarning("The list of export templates could not be read: %s", qUtf8Printable(e.Message()));
  }
  return &templateslist;
}

// Cuts exactly four characters, whatever they are: "Sales.etf" gives "Sales", while ".etf" gives
// an empty name. The extension itself is not checked here; AddTemplatesToReg does that by
// comparing the name plus ".etf" with the file name.
QString TQVExportRegRdr::FileNameWithoutExt(const QString &aFileName)
{
  const QString name = QFileInfo(aFileName).fileName();
  return name.size() > 4 ? name.left(name.size() - 4) : QString();
}

// Lists a template under its file name and returns false if it was not stored: for the default
// template's name, a name that is not plain, a name already listed or a settings error.
// "Sales.json" is refused too, as it is cut to "Sales." and "Sales..etf" is not its file name.
bool TQVExportRegRdr::AddTemplatesToReg(const QString &aFullNamePath)
{
  const QString name = FileNameWithoutExt(aFullNamePath);
  if (name == DefaultTemplateName || !plainTemplateEntry(name, aFullNamePath))
    return false;
  // Compared without regard to case, because "sales.etf" and "Sales.etf" are one file on many file
  // systems. The search covers the loaded list, not the stored entries.
  for (const QString &known : templateslist.L1)
    if (QString::compare(known, name, Qt::CaseInsensitive) == 0)
      return false;
  try {
    if (!OpenKey(kExportTemplatesKey, true))
      return false;
    templateslist.Add(name, aFullNamePath);
    // templatesTemp carries just the new entry, so the other entries are not written again.
    templatesTemp.Clear();
    templatesTemp.Add(name, aFullNamePath);
    WriteDblStrList(&templatesTemp);
    CloseKey();
  } catch (const ERegistryException &e) {
    qWarning("An export template could not be listed: %s", qUtf8Printable(e.Message()));
    // An exception skips the CloseKey above, so the key is closed here before leaving.
    CloseKey();
    return false;
  }
  return true;
}

// Removes the entry only: the file stays on disk, and templateslist keeps the name until
// GetTemplatesFromReg is called again. A settings error is swallowed, so the caller does not learn
// of it.
void TQVExportRegRdr::DeleteTemplatesFromReg(const QString &aFullNamePath)
{
  try {
    if (OpenKey(kExportTemplatesKey, true)) {
      DeleteValue(FileNameWithoutExt(aFullNamePath));
      CloseKey();
    }
  } catch (const ERegistryException &) {
    CloseKey();
  }
}

// ---------------------------------------------------------------------------

namespace QVExportTemplates {

// Creates the folder when needed and returns it with a closing slash, which TemplatePath relies
// on. Qt derives the location from the application's names, so these have to be set before the
// first call.
QString TemplateFolder()
{
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Template/");
  QDir().mkpath(dir);
  return dir;
}

// Joins the parts without checking them; pass a name that CheckTemplateName accepts, already
// trimmed.
QString TemplatePath(const QString &aName)
{
  return TemplateFolder() + aName + QStringLiteral(".etf");
}

// Returns an empty text for a usable name, else the translated reason to show. The test runs on
// the trimmed name, so " Sales " is accepted and the caller has to trim it before use.
QString CheckTemplateName(const QString &aName)
{
  const QString name = aName.trimmed();
  if (name.isEmpty())
    return TQVExportTemplateRdr::tr("A template name must not be empty.");
  // The name becomes part of a path, and a separator or ".." could lead out of the template
  // folder. The test for ".." is broad: "a..b" is refused as well, while a single point inside a
  // name is allowed.
  if (name == QLatin1String(".") || name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/')) ||
      name.contains(QLatin1Char('\\')))
    return TQVExportTemplateRdr::tr("A template name must not contain \"/\", \"\\\" or \"..\".");
  // Other_Format covers invisible characters such as joiners and direction marks, with which two
  // different names could look the same in the list.
  for (const QChar c : name)
    if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
      return TQVExportTemplateRdr::tr("A template name must not contain control characters.");
  // The list keeps the name as a settings value name, read back from the
  // file name without its extension.
  if (name.size() > 200)
    return TQVExportTemplateRdr::tr("A template name must not be longer than 200 characters.");
  return QString();
}

} // namespace QVExportTemplates
