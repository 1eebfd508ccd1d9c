/*
 * Writes contacts and opportunities as CSV files, with the columns an export template chooses. For
 * contacts, Run takes the keys in batches, readRows fills value rows straight from the database,
 * and fields lays a row out as a line; rowOf fills the same kind of row from a loaded contact.
 * Opportunities come from one joined statement, built by SelectSQL and read record by record. Both
 * share the QVCsv helpers for quoting, formula marks, encoding and saving. Headers and values are
 * built by separate methods that walk the same choices in the same order, so a column added to one
 * must be added to the other.
 */
#include "QVExportRun.h"

#include "QVLineBreaks.h"
#include "QVContact.h"
#include "QVContactType.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVExportTemplateRdr.h"
#include "QVOptionManager.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVPropertyValueText.h"
#include "QVRowStream.h"
#include "Records.h"

#include "QVLogs.h"

#include <QLocale>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <set>

using QVRowStream::eachRow;
using QVRowStream::keyList;
using QVRowStream::TResultRow;

IQVExportProgress::~IQVExportProgress() = default;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Wraps the field in quotes and doubles the quotes inside it, as CSV readers expect: say "hi"
// becomes "say ""hi""".
QString quoted(const QString &aField)
{
  QString q = aField;
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

bool needsQuotes(const QString &aField)
{
  // The first test catches the space as well as tabs, line breaks and other control characters, so
  // a field with a blank anywhere is quoted. An empty field needs no quotes here; MinimalLine
  // handles the one case where it does.
  for (const QChar c : aField)
    if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(','))
      return true;
  return false;
}

// Moves the bar only forward, as the percentage grows.
class TProgressSteps
{
public:
  explicit TProgressSteps(IQVExportProgress *aProgress) : fProgress(aProgress) {}
  void Step(int aDone, int aTotal)
  {
    // The progress display is optional, and a total of zero or less, such as an unknown record
    // count, must not reach the division below.
    if (!fProgress || aTotal <= 0)
      return;
    // Rounds to the nearest percent: 1 of 300 gives 0 and moves nothing, 2 of 300 gives 1 and is
    // reported. With thousands of records the display is thus called about a hundred times at
    // most.
    const int pos = static_cast<int>(std::lround(aDone * 100.0 / aTotal));
    if (pos > fLast) {
      fLast = pos;
      fProgress->SetPosition(pos);
    }
  }

private:
  IQVExportProgress *fProgress;
  // The last percentage reported. It starts at 0, so a position of 0 is not sent.
  int fLast = 0;
};

} // namespace

namespace QVCsv {

QString MinimalLine(const QStringList &aFields)
{
  // A single empty field would otherwise give a blank line, which many readers skip; the pair of
  // quotes keeps the record.
  if (aFields.size() == 1 && aFields.first().isEmpty())
    return QStringLiteral("\"\"");
  QStringList out;
  out.reserve(aFields.size());
  for (const QString &f : aFields)
    out << (needsQuotes(f) ? quoted(f) : f);
  return out.join(QLatin1Char(','));
}

// Puts an apostrophe before a text that a spreadsheet would take for a formula: "=A1" becomes
// "'=A1". Texts with another first character, and empty ones, come back unchanged.
QString FormulaSafe(const QString &aField)
{
  static const QString starts = QStringLiteral("=+-@\t\r");
  if (aField.isEmpty() || !starts.contains(aField.front()))
    return aField;
  // A number ("-12,5") is no formula, and a spreadsheet reads it as the
  // number it is.
  bool number = false;
  // The number may be written in the user's format or with a decimal point, so both locales are
  // tried. In a German locale "-12,5" passes the first test and "-12.5" the second.
  QLocale().toDouble(aField, &number);
  if (!number)
    QLocale::c().toDouble(aField, &number);
  return number ? aField : QLatin1Char('\'') + aField;
}

// Takes off the apostrophe that FormulaSafe puts on: "'=A1" becomes "=A1". The character after it
// must be one of the formula starts, so "'tis" keeps its apostrophe. Both methods have to use the
// same list of starts.
QString FormulaText(const QString &aField)
{
  static const QString starts = QStringLiteral("=+-@\t\r");
  return aField.size() > 1 && aField.front() == QLatin1Char('\'') && starts.contains(aField.at(1)) ? aField.mid(1)
                                                                                                 : aField;
}

// Writes a number in the user's locale with as many decimals as it needs and no group separators:
// 1234.5 gives "1234,5" in a German locale, not "1.234,5". The comma then makes MinimalLine quote
// the field.
QString NumberText(double aValue)
{
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(aValue, 'f', QLocale::FloatingPointShortest);
}

// Quotes the empty fields too, so a line of two blanks reads "","".
QString QuoteAllLine(const QStringList &aFields)
{
  QStringList out;
  out.reserve(aFields.size());
  for (const QString &f : aFields)
    out << quoted(f);
  return out.join(QLatin1Char(','));
}

// Spreads an address over exactly aMaxLines columns (at least one), which keeps the later columns
// under their headers whatever the address holds. Missing lines become empty columns; surplus
// lines are folded into the last one.
QStringList StreetColumns(const QString &aAddr, int aMaxLines)
{
  const int m = std::max(1, aMaxLines);
  // An address imported from a spreadsheet breaks its lines with LF alone.
  const QStringList lines = aAddr.isEmpty() ? QStringList() : QVWithLineBreaks(aAddr, kCrLf).split(kCrLf);
  QStringList cols;
  if (lines.size() <= m) {
    cols = lines;
    while (cols.size() < m)
      cols << QString();
    return cols;
  }
  // The first m - 1 lines keep their own columns and the rest share the last: lines A, B, C with
  // two columns give "A" and "B, C". With one column the first part is empty and the whole address
  // is joined.
  cols = lines.mid(0, m - 1);
  cols << lines.mid(m - 1).join(QStringLiteral(", "));
  return cols;
}

QByteArray EncodeFile(const QString &aText)
{
  // The three bytes in front are the UTF-8 byte order mark, by which spreadsheets tell UTF-8 from
  // the system's own code page.
  return QByteArrayLiteral("\xEF\xBB\xBF") + aText.toUtf8();
}

// QSaveFile writes to a temporary file and puts it in the target's place on commit, so a failure
// on the way leaves an existing file as it was. aError is set only when false is returned.
bool SaveFile(const QString &aPath, const QByteArray &aBytes, QString &aError)
{
  QSaveFile f(aPath);
  if (!f.open(QIODevice::WriteOnly)) {
    aError = f.errorString();
    return false;
  }
  // A short write counts as a failure too, since a cut-off file must not replace a whole one.
  if (f.write(aBytes) != aBytes.size()) {
    aError = f.errorString();
    f.cancelWriting();
    return false;
  }
  if (!f.commit()) {
    aError = f.errorString();
    return false;
  }
  return true;
}

} // namespace QVCsv


// The label for an option code: the word found through QVRecords wins, and the built-in text steps
// in when that word is empty.
QString QVExportLabel(int aOptionCode)
{
  const QString word = QVRecords().DBWord(aOptionCode);
  if (!word.isEmpty())
    return word;
  QString name, builtIn;
  TQVOptionManager::BuiltInOption(aOptionCode, name, builtIn);
  return builtIn;
}

// ---------------------------------------------------------------------------
// Contacts

namespace {
// These positions index fGeneral, kGeneralCodes and TValueRow::General alike. The lists in
// readChoices, rowOf and readRows are written out in the same order, so a new entry has to go to
// the same place in all of them.
enum { gSalutation, gFName, gMName, gLName, gGeneration, gDisplayName, gGender, gCompanyName };
constexpr int kGeneralCodes[] = {2101, 2102, 2103, 2104, 2105, 2106, 2107, 2002};
// City .. web address; the street lines (2301) have columns of their own.
constexpr int kAddrCodes[] = {2301, 2302, 2303, 2304, 2305, 2306, 2307};
// Positions in kAddrCodes and fAddrFlags. The loops over single columns start at aCity, because
// aAddress may take several columns.
enum { aAddress, aCity, aState, aPostalCode, aCountry, aEmail, aURL };
// Four columns that follow the description, which makes five per phone. The blanks written for a
// missing phone in fields count on that number.
constexpr int kPhoneCodes[] = {2201, 2202, 2203, 2204};
} // namespace

TQVContactCsvExport::TQVContactCsvExport(TQVDBDataFiller &aFiller, const TQVExportTemplateRdr &aTemplate,
                                         const TDblStrList &aPersProps, const TDblStrList &aCompProps)
    : fFiller(aFiller), fTemplate(aTemplate)
{
  readChoices();
  TQVPropertyManager *man = fFiller.PropertyManager();
  // Turns pairs of tab key and property key into columns. A key the property manager doesn't know
  // still gives a column, with the bare key in its header and blank values, so the column count
  // follows the template alone.
  auto columns = [man](const TDblStrList &aPairs, const QString &aPrefix) {
    QList<TPropColumn> cols;
    for (int i = 0; i < aPairs.Count(); ++i) {
      TPropColumn c;
      c.TabKey = aPairs.GetItem(1, i);
      c.PropKey = aPairs.GetItem(2, i);
      TQVTab *tab = man ? man->TabByKey(c.TabKey.toInt()) : nullptr;
      c.Def = man ? man->PropDefByKey(c.PropKey.toInt()) : nullptr;
      c.Header = aPrefix + (tab ? tab->Name() : c.TabKey) + QLatin1Char(':') + (c.Def ? c.Def->Name() : c.PropKey);
      cols << c;
    }
    return cols;
  };
  fPersCols = columns(aPersProps, QStringLiteral("PersonTab:"));
  fCompCols = columns(aCompProps, QStringLiteral("OrganizationTab:"));
}

TQVContactCsvExport::~TQVContactCsvExport() = default;

// Copies the template's choices into members once, so that headers and values of a run work from
// the same set.
void TQVContactCsvExport::readChoices()
{
  const TQVExportTemplateRdr &t = fTemplate;
  fQualAll = t.QualAll();
  const bool general[] = {t.Salutation(), t.FName(),       t.MName(),  t.LName(),
                          t.Generation(), t.DisplayName(), t.Gender(), t.CompanyName()};
  std::copy(std::begin(general), std::end(general), fGeneral);
  fPhnByPrimary = t.PhnExportByPrimary();
  fPrimPhone = t.PrimaryPhone();
  fPrimFax = t.PrimaryFax();
  fPhones = t.PhnNumberToExport();
  fAddrByPrimary = t.addrExportByPrimary();
  fAddresses = t.addrNumberToExport();
  const bool addr[] = {t.Address(), t.City(), t.State(), t.PostalCode(), t.Country(), t.Email(), t.URL()};
  std::copy(std::begin(addr), std::end(addr), fAddrFlags);
  // At least one street column, matching the lower bound in StreetColumns; otherwise the header
  // would have fewer columns than the values.
  fMaxLines = std::max(1, t.MaxAddrLines());
}

// Translates the chosen columns into the parts of a contact that have to be filled. With no phone
// column chosen, for example, foPhone stays out.
int TQVContactCsvExport::FillOptions() const
{
  int options = 0;
  if (fGeneral[gCompanyName])
    options |= foCompany;
  // In primary mode the number of phones plays no part, and in the other mode the two primary
  // flags play none. readRows uses the same test for its queries.
  const bool phones = fPhnByPrimary ? (fPrimPhone || fPrimFax) : fPhones > 0;
  if (phones)
    options |= foPhone;
  if (fAddrByPrimary || fAddresses > 0)
    options |= foAddress;
  if (fTemplate.ExportHistories())
    options |= foHistory;
  if (fTemplate.ExportEvents())
    options |= foEvent;
  // One property column is enough, whether it is a person's or an organisation's.
  if (!fPersCols.isEmpty() || !fCompCols.isEmpty())
    options |= foProperties;
  return options;
}

// The order here is a contract with fields: general columns, phones, addresses, then the person's
// and the organisation's properties. A record of either type fills the whole width, with blanks
// where a column is not its own.
QStringList TQVContactCsvExport::HeaderFields() const
{
  QStringList h;
  for (int g = 0; g < 8; ++g)
    if (fGeneral[g])
      h << QVExportLabel(kGeneralCodes[g]);
  // One description column and four number parts. The prefix tells primary phone and fax apart;
  // the suffix numbers the phones otherwise, as in "PhoneDesc 2".
  auto phoneCols = [&h](const QString &aDesc, const QString &aPrefix, const QString &aSuffix) {
    h << aDesc;
    for (int code : kPhoneCodes)
      h << aPrefix + QVExportLabel(code) + aSuffix;
  };
  if (fPhnByPrimary) {
    if (fPrimPhone)
      phoneCols(QStringLiteral("PrimPhone Desc"), QStringLiteral("PrimPhone "), QString());
    if (fPrimFax)
      phoneCols(QStringLiteral("PrimFax Desc"), QStringLiteral("PrimFax "), QString());
  } else {
    for (int i = 1; i <= fPhones; ++i)
      phoneCols(QStringLiteral("PhoneDesc ") + QString::number(i), QString(), QLatin1Char(' ') + QString::number(i));
  }
  // Columns of one numbered address. The street takes fMaxLines columns, so two addresses with
  // three street lines and the city give (1 + 3 + 1) * 2 = 10 columns.
  auto addrCols = [&](const QString &aPrefix) {
    h << aPrefix + QStringLiteral("AddressDesc");
    if (fAddrFlags[aAddress])
      for (int k = 1; k <= fMaxLines; ++k)
        h << aPrefix + QVExportLabel(2301) + QStringLiteral(" Line ") + QString::number(k);
    for (int a = aCity; a <= aURL; ++a)
      if (fAddrFlags[a])
        h << aPrefix + QVExportLabel(kAddrCodes[a]);
  };
  if (fAddrByPrimary) {
    h << QStringLiteral("AddressDesc");
    if (fAddrFlags[aAddress])
      for (int k = 1; k <= fMaxLines; ++k)
        h << QStringLiteral("Prim ") + QVExportLabel(2301) + QStringLiteral(" Line ") + QString::number(k);
    for (int a = aCity; a <= aURL; ++a)
      if (fAddrFlags[a])
        h << QStringLiteral("Prim ") + QVExportLabel(kAddrCodes[a]);
    // These two columns are there even when the e-mail column itself is not chosen, because the
    // primary e-mail may sit in another address than the primary one.
    h << QStringLiteral("Primary Email Address Desc") << QStringLiteral("Primary Email Address");
  } else {
    for (int i = 1; i <= fAddresses; ++i)
      addrCols(QStringLiteral("Addr ") + QString::number(i) + QStringLiteral(": "));
  }
  for (const TPropColumn &c : fPersCols)
    h << c.Header;
  for (const TPropColumn &c : fCompCols)
    h << c.Header;
  return h;
}

// The values of one contact before they are laid out as columns. Both sources, a loaded contact in
// rowOf and the database in readRows, end in this shape, so fields alone decides what a line looks
// like.
struct TQVContactCsvExport::TValueRow
{
  struct TPhone
  {
    QString Desc, Country, Area, Number, Ext;
  };
  struct TAddress
  {
    QString Desc, Addr, City, State, Zip, Country, Email, Url;
  };
  int ConType = 0;
  // Salutation .. gender, then the linked organisation's display name.
  QString General[8];
  // No value means that the contact has no such primary; it becomes blank columns in the line.
  std::optional<TPhone> PrimPhone, PrimFax;
  // The contact's own, in key order, as far as the columns go.
  QList<TPhone> Phones;
  std::optional<TAddress> PrimAddress, PrimEmail;
  QList<TAddress> Addresses;
  // The texts of the person's or the organisation's property columns.
  QStringList Props;
};

QString TQVContactCsvExport::propertyExportText(TQVProperty *aValue, const TPropColumn &aColumn) const
{
  if (!aColumn.Def || !aValue)
    return QString();
  // The property's view decides which of its stored values is the text. The first group goes on to
  // the property type, since it can hold a string or a number; a view or type not listed gives a
  // blank.
  switch (aColumn.Def->View()) {
  case 1:
  case 21:
  case 22:
    switch (aColumn.Def->PropType()) {
    case ptString:
    case ptInteger:
    case ptFloat:
      return TQVPropertyValueText::ValueText(aValue, aColumn.Def->PropType());
    default:
      return QString();
    }
  case 3:
  case 31:
  case 32:
    return aValue->BaseValue();
  case 4:
    // A date of 0 stands for no date. readRows sets that same 0 for a null in the database.
    return aValue->DateValue() == 0 ? QString() : TQVPropertyValueText::DateText(aValue->DateValue());
  default:
    return QString();
  }
}

// Takes the values from a contact that is already loaded. A contact that keeps no addresses or
// phones leaves those parts empty, and fields then writes blanks.
TQVContactCsvExport::TValueRow TQVContactCsvExport::rowOf(TQVContactData &aContact) const
{
  TValueRow row;
  row.ConType = aContact.ConType();
  auto *withAddr = dynamic_cast<TQVContactWithAddresses *>(&aContact);
  auto *ascComp = dynamic_cast<TQVContactAscCompData *>(&aContact);
  // The order follows the enum of general columns. The last entry is the organisation's name, read
  // only when the contact has an organisation object; otherwise it is blank.
  const QString general[] = {aContact.Salutation(), aContact.FirstName(),  aContact.MiddleName(),
                             aContact.LastName(),   aContact.Generation(), aContact.DisplayName(),
                             aContact.Gender(),
                             ascComp && ascComp->IsCompanyCreated() ? ascComp->Company()->DisplayName() : QString()};
  std::copy(std::begin(general), std::end(general), row.General);
  auto phone = [](const TQVPhone *aPhone) {
    return aPhone ? std::optional(TValueRow::TPhone{aPhone->Description(), aPhone->CountryCode(), aPhone->AreaCode(),
                                                    aPhone->PhoneNum(), aPhone->Ext()})
                  : std::nullopt;
  };
  auto address = [](const TQVAddress *aAddr) {
    return aAddr ? std::optional(TValueRow::TAddress{aAddr->Description(), aAddr->Addr(), aAddr->City(),
                                                     aAddr->State(), aAddr->Zip(), aAddr->Country(), aAddr->Email(),
                                                     aAddr->Url()})
                 : std::nullopt;
  };
  if (TQVPhoneList *phones = withAddr ? withAddr->Phones() : nullptr) {
    row.PrimPhone = phone(phones->PrimPhone());
    row.PrimFax = phone(phones->PrimFax());
    // Reads no more phones than there are columns and no more than the contact has. The
    // dereference relies on the list giving an object for positions below Count.
    for (int i = 0; i < std::min(fPhones, phones->Count()); ++i)
      row.Phones << *phone(phones->GetPhone(i));
  }
  if (TQVAddressList *addrs = withAddr ? withAddr->Addresses() : nullptr) {
    row.PrimAddress = address(addrs->PrimAddress());
    row.PrimEmail = address(addrs->PrimEmail());
    for (int i = 0; i < std::min(fAddresses, addrs->Count()); ++i)
      row.Addresses << *address(addrs->GetAddress(i));
  }
  // Adds one text per column, blank ones included, because fields finds a property by its position
  // in the list. Contacts that are not persons use the organisation's columns.
  for (const TPropColumn &c : row.ConType == ctPerson ? fPersCols : fCompCols)
    row.Props << propertyExportText(c.Def ? aContact.Properties()->PropertyByPropDefKey(c.Def->DBKey()) : nullptr, c);
  return row;
}

QStringList TQVContactCsvExport::ContactFields(TQVContactData &aContact, TQVExportResult &aResult) const
{
  return fields(rowOf(aContact), aResult);
}

// Lays a row out in the order of HeaderFields. A choice that is switched on adds its full number
// of columns even when the contact has nothing to put there.
QStringList TQVContactCsvExport::fields(const TValueRow &aRow, TQVExportResult &aResult) const
{
  QStringList v;
  const bool person = aRow.ConType == ctPerson;
  // Organisations have no salutation, first name and the like, so apart from the display name and
  // the organisation name their general columns stay blank.
  for (int g = 0; g < 8; ++g)
    if (fGeneral[g])
      v << ((person || g == gDisplayName || g == gCompanyName) ? aRow.General[g] : QString());

  using TPhone = TValueRow::TPhone;
  using TAddress = TValueRow::TAddress;
  auto phone = [&v](const TPhone *aPhone) {
    if (aPhone)
      v << aPhone->Desc << aPhone->Country << aPhone->Area << aPhone->Number << aPhone->Ext;
    else
      for (int i = 0; i < 5; ++i)
        v << QString();
  };
  if (fPhnByPrimary) {
    if (fPrimPhone)
      phone(aRow.PrimPhone ? &*aRow.PrimPhone : nullptr);
    if (fPrimFax)
      phone(aRow.PrimFax ? &*aRow.PrimFax : nullptr);
  } else {
    for (int i = 0; i < fPhones; ++i) {
      // Null when the contact has fewer phones than the template has columns, which the lambda
      // turns into five blanks.
      const TPhone *p = i < aRow.Phones.size() ? &aRow.Phones.at(i) : nullptr;
      // A phone without a description is reported and its whole group left blank. The check
      // applies to numbered phones; a primary phone is written as it comes.
      if (p && p->Desc.isEmpty()) {
        aResult.AddProblem(tr("A Phone number without a Description was encountered.  All phone numbers are "
                              "required to have a description.  Blanks will be inserted into the csv file."));
        p = nullptr;
      }
      phone(p);
    }
  }

  auto address = [&](const TAddress *aAddr) {
    v << (aAddr ? aAddr->Desc : QString());
    if (fAddrFlags[aAddress])
      v << QVCsv::StreetColumns(aAddr ? aAddr->Addr : QString(), fMaxLines);
    // The empty first entry stands in for the street, written above, so that the enum positions
    // can index this list directly.
    const QString fields[] = {QString(),
                              aAddr ? aAddr->City : QString(),
                              aAddr ? aAddr->State : QString(),
                              aAddr ? aAddr->Zip : QString(),
                              aAddr ? aAddr->Country : QString(),
                              aAddr ? aAddr->Email : QString(),
                              aAddr ? aAddr->Url : QString()};
    for (int a = aCity; a <= aURL; ++a)
      if (fAddrFlags[a])
        v << fields[a];
  };
  if (fAddrByPrimary) {
    address(aRow.PrimAddress ? &*aRow.PrimAddress : nullptr);
    // The primary e-mail comes from its own slot, which may be a different address from the one
    // just written.
    const TAddress *mail = aRow.PrimEmail ? &*aRow.PrimEmail : nullptr;
    v << (mail ? mail->Desc : QString()) << (mail ? mail->Email : QString());
  } else {
    for (int i = 0; i < fAddresses; ++i) {
      const TAddress *a = i < aRow.Addresses.size() ? &aRow.Addresses.at(i) : nullptr;
      if (a && a->Desc.isEmpty()) {
        aResult.AddProblem(tr("An Address without a Description was encountered.  All addresses are required "
                              "to have a description.  Blanks will be inserted into the csv file."));
        a = nullptr;
      }
      address(a);
    }
  }

  // Person and organisation columns stand side by side, and a record fills one block and leaves
  // the other blank. With two person and three organisation columns, an organisation gives two
  // blanks and then its three values. value(i) gives an empty text when no properties were read.
  for (int i = 0; i < fPersCols.size(); ++i)
    v << (person ? aRow.Props.value(i) : QString());
  for (int i = 0; i < fCompCols.size(); ++i)
    v << (person ? QString() : aRow.Props.value(i));
  // A contact's columns are texts (phones such as "+49 30 1234" too).
  for (QString &f : v)
    f = QVCsv::FormulaSafe(f);
  return v;
}

// Reads one batch with a few statements instead of loading contacts one by one: names and
// organisations first, then phones, addresses and properties for those that give lines. The result
// is keyed by contact; a key that is absent could not be read, and Run reports it. aScratch is a
// work record that is overwritten for each value.
std::map<int, TQVContactCsvExport::TValueRow> TQVContactCsvExport::readRows(const QList<int> &aKeys,
                                                                            TQVProperty &aScratch)
{
  std::map<int, TValueRow> rows;
  TQVADOConnection *con = fFiller.DBConnection();
  QString error;
  const bool phonesShown = fPhnByPrimary ? (fPrimPhone || fPrimFax) : fPhones > 0;
  const bool primPhones = fPhnByPrimary && phonesShown;
  const bool addressesShown = fAddrByPrimary || fAddresses > 0;
  // A person's primary may be a row of its organisation: the first link,
  // to a contact that is one.
  const bool companies = fGeneral[gCompanyName] || primPhones || fAddrByPrimary;

  // Columns for the first seven general values, in enum order. The eighth, the organisation's
  // name, comes from the joined QV_NAME row.
  const char *const generalColumns[] = {"NA_SALUTATION", "NA_FNAME",      "NA_MNAME", "NA_LNAME",
                                        "NA_GENERATION", "NA_DISPLAYNAME", "NA_GENDER"};
  QString select = QStringLiteral("SELECT N.NA_KEY, N.NA_CONTYPE");
  for (int g = 0; g < 7; ++g)
    if (fGeneral[g])
      select += QStringLiteral(", N.") + QLatin1String(generalColumns[g]);
  QString from = QStringLiteral(" FROM QV_NAME N");
  if (companies) {
    // These four are the last columns of the statement, at col to col + 3 once the chosen name
    // columns are passed. The join gives one row per link, so a contact with three links comes
    // back three times.
    select += QStringLiteral(", NL_NA_KEY, C.NA_CONTYPE, C.NA_DISPLAYNAME, NL_KEY");
    from += QStringLiteral(" LEFT JOIN QV_NAME_LINK ON NL_NA_SUB_KEY = N.NA_KEY LEFT JOIN QV_NAME C ON C.NA_KEY = "
                           "NL_NA_KEY");
  }
  const bool secured = con && con->Security();
  // The organisation of each person or organisation, when it is one: of
  // several links the first (lowest key) counts, whatever order the rows
  // come in.
  std::map<int, int> companyOf;
  // The lowest link key met so far for each contact. Together with companyOf it makes the result
  // independent of the row order.
  std::map<int, int> firstLink;
  // Contacts already met, including those turned away. A later row of a refused contact therefore
  // doesn't bring it back: it is in here but not in rows.
  std::set<int> seen;
  const bool ok = eachRow(
      con, select + from + QStringLiteral(" WHERE N.NA_KEY") + keyList(aKeys), error, [&](const TResultRow &aDS) {
        const int key = aDS.Field(0).AsInteger();
        const int type = aDS.Field(1).AsInteger();
        // Moves past the chosen name columns. With salutation and last name chosen they sit at 2
        // and 3, and col ends at 4, where the link columns begin.
        int col = 2;
        if (seen.insert(key).second) {
          // Other types are no contacts; a contact the user may not read
          // is left out as one that could not be read.
          if ((type != ctPerson && type != ctCompany && type != ctProject) ||
              (secured && !(fFiller.ItemRights(QStringLiteral("QV_NAME"), key) & 1)))
            return;
          TValueRow &row = rows[key];
          row.ConType = type;
          for (int g = 0; g < 7; ++g)
            if (fGeneral[g])
              row.General[g] = aDS.Field(col++).AsString();
        } else {
          // A repeated row carries the name columns too; they are already stored, so col just
          // steps over them to reach the link.
          for (int g = 0; g < 7; ++g)
            col += fGeneral[g] ? 1 : 0;
        }
        const auto row = rows.find(key);
        if (!companies || row == rows.end() || type == ctProject || aDS.Field(col + 3).IsNull())
          return;
        const int link = aDS.Field(col + 3).AsInteger();
        // A link with a lower key has already decided, so this one is passed over.
        const auto first = firstLink.find(key);
        if (first != firstLink.end() && first->second < link)
          return;
        firstLink[key] = link;
        // The lowest link counts even when it leads to something other than an organisation. If
        // link 9 to an organisation is read first and link 4 to a person next, the organisation is
        // taken back and its name cleared.
        const bool isCompany = !aDS.Field(col).IsNull() && aDS.Field(col + 1).AsInteger() == ctCompany;
        if (isCompany)
          companyOf[key] = aDS.Field(col).AsInteger();
        else
          companyOf.erase(key);
        if (fGeneral[gCompanyName])
          row->second.General[gCompanyName] = isCompany ? aDS.Field(col + 2).AsString() : QString();
      });
  // A statement that fails leaves the whole batch out, named.
  const auto failAll = [&] {
    // An empty result makes Run list the keys of the batch among the contacts that could not be
    // read.
    rows.clear();
    return rows;
  };
  if (!ok)
    return failAll();
  // Only persons and organisations give lines.
  QList<int> lined;
  // Projects get no line but stay in rows. That is how Run tells a project, which it passes over
  // silently, from a contact it couldn't read.
  for (const auto &[key, row] : rows)
    if (row.ConType != ctProject)
      lined << key;
  // Without this return the statements below would ask for an empty list of keys.
  if (lined.isEmpty())
    return rows;
  const QString linedIn = keyList(lined);

  // A primary is the contact's own row or, for a person, its
  // organisation's; of several rows of a type the last one counts, as a
  // load of the contact reads them in key order.
  const auto mayUse = [&](int aContact, const TValueRow &aRow, const TQVField &aOwner) {
    // The owner is null when the primary points to a phone or address that no longer exists, as
    // the outer join then finds no row.
    if (aOwner.IsNull())
      return false;
    const int owner = aOwner.AsInteger();
    const auto company = companyOf.find(aContact);
    // For example, if person 7 is linked to organisation 3, a primary may belong to 7 or 3; one
    // that belongs to contact 5 is not used. An organisation may use its own rows alone.
    return owner == aContact || (aRow.ConType == ctPerson && company != companyOf.end() && owner == company->second);
  };
  // The primary key of the row each (contact, type) took its primary from.
  std::map<std::pair<int, int>, int> primaryRow;
  // Runs one statement over QV_PRIMARY and hands the deciding row of each contact and type to
  // aTake. aJoin has to supply the owner's key first, then the values, and PR_KEY last, followed
  // by its FROM clause; the column numbers below depend on that.
  const auto primaries = [&](const QString &aTypes, const QString &aJoin, auto aTake) {
    return eachRow(con,
                   QStringLiteral("SELECT PR_NA_KEY, PR_TYPE, ") + aJoin + QStringLiteral(" WHERE PR_NA_KEY") +
                       linedIn + QStringLiteral(" AND PR_TYPE IN (") + aTypes + QLatin1Char(')'),
                   error, [&](const TResultRow &aDS) {
                     const auto it = rows.find(aDS.Field(0).AsInteger());
                     if (it == rows.end())
                       return;
                     const int type = aDS.Field(1).AsInteger();
                     const int prKey = aDS.Field(aDS.Count() - 1).AsInteger();
                     // Starts below any key, so the first row is taken. With keys 8 and 5 for the
                     // same contact and type, 8 wins in whichever order they arrive.
                     int &taken = primaryRow.try_emplace({it->first, type}, INT_MIN).first->second;
                     if (prKey < taken)
                       return;
                     taken = prKey;
                     aTake(it->first, it->second, type, aDS);
                   });
  };
  using TPhone = TValueRow::TPhone;
  using TAddress = TValueRow::TAddress;
  // From the third column on.
  const auto phone = [](const TResultRow &aDS) {
    // Position 2 holds the owner's key, so the texts begin at 3, in the order of phoneCols and of
    // the fields of TPhone.
    return TPhone{aDS.Field(3).AsString(), aDS.Field(4).AsString(), aDS.Field(5).AsString(), aDS.Field(6).AsString(),
                  aDS.Field(7).AsString()};
  };
  // Follows the order of addressCols and of the fields of TAddress; the three have to change
  // together.
  const auto address = [](const TResultRow &aDS) {
    return TAddress{aDS.Field(3).AsString(), aDS.Field(4).AsString(), aDS.Field(5).AsString(),
                    aDS.Field(6).AsString(), aDS.Field(7).AsString(), aDS.Field(8).AsString(),
                    aDS.Field(9).AsString(), aDS.Field(10).AsString()};
  };
  // The last column is the row's own key (the primary's, or the phone's
  // or address's).
  const QString phoneCols =
      QStringLiteral("PH_NA_KEY, PH_DESCRIPTION, PH_COUNTRYCODE, PH_AREACODE, PH_PHONE, PH_EXTENSION, ");
  const QString addressCols = QStringLiteral("AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_STATE, AD_ZIP, "
                                             "AD_COUNTRY, AD_EMAIL, AD_URL, ");
  if (primPhones) {
    // Only the chosen types are asked for. In the statement 200 is the primary phone and 201 the
    // primary fax.
    QStringList types;
    if (fPrimPhone)
      types << QStringLiteral("200");
    if (fPrimFax)
      types << QStringLiteral("201");
    if (!primaries(types.join(QLatin1Char(',')),
                   phoneCols + QStringLiteral("PR_KEY FROM QV_PRIMARY LEFT JOIN QV_PHONE ON PH_KEY = PR_AD_PH_KEY"),
                   [&](int aKey, TValueRow &aRow, int aType, const TResultRow &aDS) {
                     std::optional<TPhone> &slot = aType == 200 ? aRow.PrimPhone : aRow.PrimFax;
                     // A deciding row that may not be used empties the slot again, so an earlier
                     // primary with a lower key doesn't show through.
                     slot = mayUse(aKey, aRow, aDS.Field(2)) ? std::optional(phone(aDS)) : std::nullopt;
                   }))
      return failAll();
  } else if (phonesShown) {
    // PH_KEY is selected twice in front to fill the places of PR_NA_KEY and PR_TYPE. That puts the
    // owner at 2 and the texts at 3, where the shared lambda expects them.
    if (!eachRow(con,
                 QStringLiteral("SELECT PH_KEY, PH_KEY, ") + phoneCols + QStringLiteral("PH_KEY FROM QV_PHONE WHERE PH_NA_KEY") +
                     linedIn + QStringLiteral(" ORDER BY PH_KEY"),
                 error, [&](const TResultRow &aDS) {
                   const auto it = rows.find(aDS.Field(2).AsInteger());
                   // The rows arrive in key order, so stopping at the column count keeps the
                   // phones with the lowest keys.
                   if (it != rows.end() && it->second.Phones.size() < fPhones)
                     it->second.Phones << phone(aDS);
                 }))
      return failAll();
  }
  if (fAddrByPrimary) {
    if (!primaries(QStringLiteral("100,101"),
                   addressCols + QStringLiteral("PR_KEY FROM QV_PRIMARY LEFT JOIN QV_ADDRESS ON AD_KEY = PR_AD_PH_KEY"),
                   [&](int aKey, TValueRow &aRow, int aType, const TResultRow &aDS) {
                     // Type 100 is the primary address and 101 the primary e-mail. Both read a
                     // full address row; fields later takes just the description and e-mail of the
                     // second.
                     std::optional<TAddress> &slot = aType == 100 ? aRow.PrimAddress : aRow.PrimEmail;
                     slot = mayUse(aKey, aRow, aDS.Field(2)) ? std::optional(address(aDS)) : std::nullopt;
                   }))
      return failAll();
  } else if (addressesShown) {
    // The doubled AD_KEY pads the front as in the phone statement, so that the address lambda fits
    // both.
    if (!eachRow(con,
                 QStringLiteral("SELECT AD_KEY, AD_KEY, ") + addressCols +
                     QStringLiteral("AD_KEY FROM QV_ADDRESS WHERE AD_NA_KEY") + linedIn + QStringLiteral(" ORDER BY AD_KEY"),
                 error, [&](const TResultRow &aDS) {
                   const auto it = rows.find(aDS.Field(2).AsInteger());
                   if (it != rows.end() && it->second.Addresses.size() < fAddresses)
                     it->second.Addresses << address(aDS);
                 }))
      return failAll();
  }

  // Definitions used by both kinds of contact, without repeats. Columns whose key has no
  // definition are left out and turn up as blanks.
  QList<int> propKeys;
  for (const QList<TPropColumn> *cols : {&fPersCols, &fCompCols})
    for (const TPropColumn &c : *cols)
      if (c.Def && !propKeys.contains(c.Def->DBKey()))
        propKeys << c.Def->DBKey();
  if (!propKeys.isEmpty()) {
    // The first value of a definition counts, as in a loaded contact.
    std::map<std::pair<int, int>, std::array<TQVField, 4>> values;
    if (!eachRow(con,
                 QStringLiteral("SELECT PD_NA_KEY, PD_PI_KEY, PD_DATE, PD_FLOAT, PD_INT, PD_VARCHAR FROM QV_PDATA "
                                "WHERE PD_NA_KEY") +
                     linedIn + QStringLiteral(" AND PD_PI_KEY") + keyList(propKeys) +
                     QStringLiteral(" ORDER BY PD_KEY"),
                 error, [&](const TResultRow &aDS) {
                   // emplace keeps the entry that is already there, and the rows come ordered by
                   // PD_KEY, so the value with the lowest key stays.
                   values.emplace(std::pair{aDS.Field(0).AsInteger(), aDS.Field(1).AsInteger()},
                                  std::array{aDS.Field(2), aDS.Field(3), aDS.Field(4), aDS.Field(5)});
                 }))
      return failAll();
    aScratch.SetFiller(&fFiller);
    // Gives each person and organisation one text per column, in column order, as fields looks
    // them up by position.
    for (auto &[key, row] : rows) {
      if (row.ConType == ctProject)
        continue;
      for (const TPropColumn &c : row.ConType == ctPerson ? fPersCols : fCompCols) {
        // A column without a definition and a contact without a value both end at values.end() and
        // add a blank, which keeps the following columns in place.
        const auto value = c.Def ? values.find({key, c.Def->DBKey()}) : values.end();
        if (value == values.end()) {
          row.Props << QString();
          continue;
        }
        // The value as a loaded contact holds it: "empty" is 0 for the
        // date, -1 for the numbers.
        const auto &[date, number, whole, text] = value->second;
        // The record is reused, so all four values are set anew for each column; one left out
        // would carry over from the contact before. After that the same method as for a loaded
        // contact makes the text.
        aScratch.SetWriteMode(wmCreation);
        aScratch.SetPropDefKey(c.Def->DBKey());
        aScratch.SetPropDef(c.Def);
        aScratch.SetDateValue(date.IsNull() ? 0 : date.AsDateTime());
        aScratch.SetFloatValue(number.IsNull() ? -1.0 : number.AsFloat());
        aScratch.SetIntegerValue(whole.IsNull() ? -1 : whole.AsInteger());
        aScratch.SetStringValue(text.IsNull() ? QString() : text.AsString());
        row.Props << propertyExportText(&aScratch, c);
      }
    }
  }
  return rows;
}

// The template decides whether all fields are quoted or just those that need it; both forms end
// with CR LF.
QString TQVContactCsvExport::line(const QStringList &aFields) const
{
  return (fQualAll ? QVCsv::QuoteAllLine(aFields) : QVCsv::MinimalLine(aFields)) + kCrLf;
}

// Writes the file in the order of the keys given. Contacts that can't be read become a problem in
// the result and don't stop the export. The text is built in memory and saved once at the end.
TQVExportResult TQVContactCsvExport::Run(const QStringList &aNAKeys, const QString &aPath,
                                         IQVExportProgress *aProgress)
{
  TQVExportResult result;
  // The header goes in first, so an empty list of keys still gives a file with column names.
  QString text = line(HeaderFields());
  if (aProgress)
    aProgress->Start(tr("Exporting Contacts"));
  TProgressSteps steps(aProgress);
  // One value per shown property column, read into this one record.
  TQVProperty scratch;
  QStringList failed;
  // Limits the length of the key lists in the statements and the rows held at a time: 2500 keys
  // are read as 1000, 1000 and 500.
  constexpr qsizetype kBatch = 1000;
  for (qsizetype from = 0; from < aNAKeys.size() && !result.Stopped; from += kBatch) {
    const QStringList batch = aNAKeys.mid(from, kBatch);
    QList<int> keys;
    for (const QString &k : batch) {
      bool ok = false;
      const int key = k.trimmed().toInt(&ok);
      // A repeated key is asked for once, but the loop below walks the batch itself, so a contact
      // listed twice gets two lines.
      if (ok && !keys.contains(key))
        keys << key;
    }
    const std::map<int, TValueRow> rows = keys.isEmpty() ? std::map<int, TValueRow>() : readRows(keys, scratch);
    for (qsizetype j = 0; j < batch.size(); ++j) {
      // A stop is noticed before the next contact and ends the outer loop as well. The lines made
      // so far are still saved below.
      if (aProgress && aProgress->StopRequested()) {
        result.Stopped = true;
        break;
      }
      bool ok = false;
      const int key = batch.at(j).trimmed().toInt(&ok);
      const auto it = ok ? rows.find(key) : rows.end();
      // Covers texts that are no number as well as keys without a row; the original text is kept
      // for the message.
      if (it == rows.end()) {
        failed << batch.at(j);
      } else if (it->second.ConType == ctPerson || it->second.ConType == ctCompany) {
        text += line(fields(it->second, result));
        ++result.Lines;
      }
      // Contacts that gave no line count too, so the bar reaches its end.
      steps.Step(int(from + j + 1), int(aNAKeys.size()));
    }
  }
  if (!failed.isEmpty())
    result.AddProblem(tr("These contacts could not be read and were left out. NAKey is %1").arg(failed.join(", ")));
  if (aProgress)
    aProgress->Finish();
  result.Written = QVCsv::SaveFile(aPath, QVCsv::EncodeFile(text), result.Error);
  return result;
}

// ---------------------------------------------------------------------------
// Opportunities

TQVOppCsvExport::TQVOppCsvExport(TQVDBDataFiller &aFiller, const TQVExportTemplateRdr &aTemplate,
                                 const TDblStrList &aOppProps)
    : fFiller(aFiller), fTemplate(aTemplate), fOppProps(aOppProps)
{
}

namespace {
// One optional opportunity column: the template method that switches it on, its fixed header, and
// the database column it is read from. HeaderFields and Run both walk the table, so a new entry
// shows up in header and values alike.
struct TOppColumn
{
  bool (TQVExportTemplateRdr::*Flag)() const;
  const char *Header;
  const char *Column;
};
const TOppColumn kOppColumns[] = {
    {&TQVExportTemplateRdr::OppCreatedDate, "Opp Created Date", "OO_CREATED_DATE"},
    {&TQVExportTemplateRdr::OppStatus, "Opp Status", "OO_STATUS"},
    {&TQVExportTemplateRdr::OppAmtDiscussed, "Opp Amt Discussed", "OO_DOLLAR_DISCUSSED"},
    {&TQVExportTemplateRdr::OppAmtClosed, "Opp Amt Closed", "OO_DOLLAR_CLOSED"},
    {&TQVExportTemplateRdr::OppEstCompletionDate, "Opp Est Completion Date", "OO_EST_DATE"},
    {&TQVExportTemplateRdr::OppSubmittedBy, "Opp Submitted By", "OO_SUBMITTED_BY"},
    {&TQVExportTemplateRdr::OppModifiedDate, "Opp Modified Date", "OO_MODIFIED_DATE"},
};

// The position makes the alias unique when a property is listed twice: key 12 at positions 0 and 3
// gives QV_OPP_PROPERTY_12_0 and QV_OPP_PROPERTY_12_3. Run builds the name again to find the
// value, so both sides must form it from the same number.
QString oppAlias(const QString &aPropKey, int aIndex)
{
  return QStringLiteral("QV_OPP_PROPERTY_") + aPropKey + QLatin1Char('_') + QString::number(aIndex);
}

// The text of a result field as the user reads it.
QString fieldText(const TQVField &aField, const char *aColumn)
{
  if (aField.IsNull())
    return QString();
  const QByteArray col(aColumn);
  // The column's name decides the format: OO_EST_DATE ends with _DATE and goes out as a date and
  // time text.
  if (col.endsWith("_DATE"))
    return QVDateTime::DateTimeText(aField.AsDateTime());
  // A number the column holds goes out as it is, a minus sign and all.
  if (col.startsWith("OO_DOLLAR_"))
    return QVCsv::NumberText(aField.AsFloat());
  if (col == "CO_KEY")
    return aField.AsString();
  // Names, codes and other texts may have been typed by users, so they get the formula mark where
  // they need it.
  return QVCsv::FormulaSafe(aField.AsString());
}
} // namespace

// Five fixed columns, then the chosen ones of kOppColumns, then the properties. Run adds its
// values in this same order.
QStringList TQVOppCsvExport::HeaderFields() const
{
  QStringList h{QStringLiteral("ContactKey"), QVExportLabel(2106), QVExportLabel(2002),
                QStringLiteral("Opportunity Template"), QStringLiteral("Opportunity Type")};
  for (const TOppColumn &c : kOppColumns)
    if ((fTemplate.*c.Flag)())
      h << QString::fromLatin1(c.Header);
  TQVPropertyManager *man = fFiller.PropertyManager();
  for (int i = 0; i < fOppProps.Count(); ++i) {
    TQVTab *tab = man ? man->TabByKey(fOppProps.GetItem(1, i).toInt()) : nullptr;
    TQVPropDef *def = man ? man->PropDefByKey(fOppProps.GetItem(2, i).toInt()) : nullptr;
    h << QStringLiteral("OppTab:") + (tab ? tab->Name() : fOppProps.GetItem(1, i)) + QLatin1Char(':') +
             (def ? def->Name() : fOppProps.GetItem(2, i));
  }
  return h;
}

// Builds the one statement for all opportunities, with a joined table per property column. On a
// bad key it returns an empty text and puts the reason in aError. The list of keys must not be
// empty, which Run sees to.
QString TQVOppCsvExport::SelectSQL(const QStringList &aOOKeys, QString &aError) const
{
  // Keys and property keys enter the statement as text: only whole
  // numbers may.
  QStringList keys;
  for (const QString &k : aOOKeys) {
    bool ok = false;
    const int n = k.trimmed().toInt(&ok);
    if (!ok) {
      aError = tr("\"%1\" is no opportunity key.").arg(k);
      return QString();
    }
    // Writes the parsed number instead of the text that came in, so " 007 " enters the statement
    // as 7.
    keys << QString::number(n);
  }
  QString select = QStringLiteral("SELECT CO_KEY, CO_DISPLAYNAME, CO_OR_DISPLAYNAME, QV_OPPORTUNITIES.*, "
                                  "OT_OPP_CODE, OY_NAME");
  QString from = QStringLiteral("FROM QV_CONTACT, QV_OPPORTUNITIES, QV_OPPORTUNITY_TEMPLATE, QV_OPPORTUNITY_TYPE");
  QString where = QStringLiteral("WHERE CO_KEY = OO_NA_KEY AND OO_OT_KEY = OT_KEY AND OT_OY_KEY = OY_KEY");
  for (int i = 0; i < fOppProps.Count(); ++i) {
    bool ok = false;
    const int k = fOppProps.GetItem(2, i).toInt(&ok);
    if (!ok) {
      aError = tr("\"%1\" is no property key.").arg(fOppProps.GetItem(2, i));
      return QString();
    }
    // Table, alias and result column are all formed from the parsed number; the same property
    // listed twice joins its table twice under two aliases.
    const QString alias = oppAlias(QString::number(k), i);
    select += QStringLiteral(", ") + alias + QStringLiteral(".OPV_DATA AS ") + alias + QStringLiteral("_OPV_DATA");
    from += QStringLiteral(", QV_OPP_PROPERTY_") + QString::number(k) + QLatin1Char(' ') + alias;
    where += QStringLiteral(" AND OO_KEY = ") + alias + QStringLiteral(".OPV_OO_KEY");
  }
  where += QStringLiteral(" AND OO_KEY in (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
  // With security on, the filler's condition on the contact's key narrows the statement to what
  // the user may see.
  if (fFiller.DBConnection() && fFiller.DBConnection()->Security())
    where += fFiller.ContactSecurityCondition(QStringLiteral("OO_NA_KEY"));
  return select + kCrLf + from + kCrLf + where;
}

// Unlike the contact export, a bad key or a database error ends the run before anything is saved,
// so an existing file at the path stays as it was. Lines follow the order in which the query
// returns them, since the statement sets none.
TQVExportResult TQVOppCsvExport::Run(const QStringList &aOOKeys, const QString &aPath, IQVExportProgress *aProgress)
{
  TQVExportResult result;
  QString text = QVCsv::MinimalLine(HeaderFields()) + kCrLf;
  if (aProgress)
    aProgress->Start(tr("Exporting Opportunities"));
  // With no keys the statement is skipped, and a file with just the header is written.
  if (!aOOKeys.isEmpty()) {
    const QString sql = SelectSQL(aOOKeys, result.Error);
    TQVADOConnection *con = fFiller.DBConnection();
    // An empty statement means that SelectSQL has already given its reason; the branch below adds
    // its own message only when there is none.
    std::unique_ptr<TQVQuery> ds = con && !sql.isEmpty() ? con->MakeQuery() : nullptr;
    if (ds) {
      ds->SetSQL(sql);
      if (!ds->Open())
        result.Error = ds->LastError();
    } else if (result.Error.isEmpty()) {
      result.Error = tr("There is no open database.");
    }
    if (!result.Error.isEmpty()) {
      // Finish must be called on this way out too, as Start has already been called.
      if (aProgress)
        aProgress->Finish();
      return result;
    }
    // The chosen columns are worked out once here instead of for each record.
    QStringList flagged;
    for (const TOppColumn &c : kOppColumns)
      if ((fTemplate.*c.Flag)())
        flagged << QString::fromLatin1(c.Column);
    TProgressSteps steps(aProgress);
    // Used for the progress bar alone; the loop runs to the end of the data whatever this count
    // says.
    const int rows = ds->RecordCount();
    int row = 0;
    for (bool more = ds->First(); more && !ds->Eof(); more = ds->Next()) {
      if (aProgress && aProgress->StopRequested()) {
        result.Stopped = true;
        break;
      }
      QStringList v;
      // The order matches the five fixed headers.
      for (const char *col : {"CO_KEY", "CO_DISPLAYNAME", "CO_OR_DISPLAYNAME", "OT_OPP_CODE", "OY_NAME"})
        v << fieldText(ds->FieldByName(QString::fromLatin1(col)), col);
      for (const QString &col : flagged)
        v << fieldText(ds->FieldByName(col), col.toLatin1().constData());
      // Parsing the key again gives the alias that SelectSQL used, even if the key was stored with
      // blanks around it. The parse can't fail here, as SelectSQL would have refused the key.
      for (int i = 0; i < fOppProps.Count(); ++i)
        v << QVCsv::FormulaSafe(ds->FieldByName(oppAlias(QString::number(fOppProps.GetItem(2, i).toInt()), i) +
                                                QStringLiteral("_OPV_DATA"))
                                     .AsString());
      text += QVCsv::MinimalLine(v) + kCrLf;
      ++result.Lines;
      steps.Step(++row, rows);
    }
  }
  if (aProgress)
    aProgress->Finish();
  // Reached after a stop as well, so the records read up to then are kept in the file.
  result.Written = QVCsv::SaveFile(aPath, QVCsv::EncodeFile(text), result.Error);
  return result;
}
