/*
 * Writes contacts or opportunities to CSV files, with columns chosen by an export template. Both
 * exporters put a header line and then one line per record into a string in memory, and encode and
 * save it at the end, so a run the user stops still saves the lines finished so far. Header and
 * values are built separately and must add the same columns in the same order, since nothing
 * matches them by name. Contacts are read in batches through the data filler; opportunities come
 * from one SQL statement whose column aliases are rebuilt when the rows are read. The progress
 * object may be null.
 */
#include "QVExportRun.h"

#include "QVAnsi.h"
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
#include "Records.h"

#include <QLocale>
#include <QSaveFile>
#include <cmath>

IQVExportProgress::~IQVExportProgress() = default;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Inner quotes are doubled before the outer pair is added, otherwise the outer pair would be
// doubled too: 5" pipe becomes "5"" pipe".
QString quoted(const QString &aField)
{
  QString q = aField;
  q.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + q + QLatin1Char('"');
}

// Everything up to and including the space character counts, so tabs, line breaks and plain spaces
// force quotes: New York is quoted, Boston is not. An empty field needs none.
bool needsQuotes(const QString &aField)
{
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
  // Does nothing without a progress object or with a total of zero or less, which also avoids
  // dividing by zero.
  void Step(int aDone, int aTotal)
  {
    if (!fProgress || aTotal <= 0)
      return;
    // Multiplying by 100.0 keeps the sum in floating point. With 1000 records, record 1 gives 0.1,
    // rounded to 0, and reports nothing; record 5 gives 0.5, rounded to 1, and moves the bar.
    const int pos = static_cast<int>(std::lround(aDone * 100.0 / aTotal));
    if (pos > fLast) {
      fLast = pos;
      fProgress->SetPosition(pos);
    }
  }

private:
  IQVExportProgress *fProgress;
  int fLast = 0;
};

} // namespace

namespace QVCsv {

// Quotes only the fields that need it. A single empty field is written as a pair of quotes,
// because otherwise the line would be blank and look like no record at all.
QString MinimalLine(const QStringList &aFields)
{
  if (aFields.size() == 1 && aFields.first().isEmpty())
    return QStringLiteral("\"\"");
  QStringList out;
  out.reserve(aFields.size());
  for (const QString &f : aFields)
    out << (needsQuotes(f) ? quoted(f) : f);
  return out.join(QLatin1Char(','));
}

QString QuoteAllLine(const QStringList &aFields)
{
  QStringList out;
  out.reserve(aFields.size());
  for (const QString &f : aFields)
    out << quoted(f);
  return out.join(QLatin1Char(','));
}

// Always returns exactly max(1, aMaxLines) columns, so the values stay under their headers however
// many lines the address has. Short addresses are padded with blanks.
QStringList StreetColumns(const QString &aAddr, int aMaxLines)
{
  const int m = std::max(1, aMaxLines);
  const QStringList lines = aAddr.isEmpty() ? QStringList() : aAddr.split(kCrLf);
  QStringList cols;
  if (lines.size() <= m) {
    cols = lines;
    while (cols.size() < m)
      cols << QString();
    return cols;
  }
  // The surplus lines are joined into the last column, so no text is lost: lines A, B and C with a
  // limit of 2 give "A" and "B, C"; with a limit of 1 they give "A, B, C".
  cols = lines.mid(0, m - 1);
  cols << lines.mid(m - 1).join(QStringLiteral(", "));
  return cols;
}

// Uses the ANSI bytes when every character survives the conversion. Otherwise the whole text
// becomes UTF-8, with a byte order mark in front so that a reading program can tell the two apart.
QByteArray EncodeFile(const QString &aText)
{
  bool lossless = false;
  const QByteArray ansi = QVAnsi::ToAnsi(aText, &lossless);
  if (lossless)
    return ansi;
  return QByteArrayLiteral("\xEF\xBB\xBF") + aText.toUtf8();
}

// QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
// leaves an existing file at aPath as it was. On false, aError holds the reason.
bool SaveFile(const QString &aPath, const QByteArray &aBytes, QString &aError)
{
  QSaveFile f(aPath);
  if (!f.open(QIODevice::WriteOnly)) {
    aError = f.errorString();
    return false;
  }
  // A short write counts as a failure too, since it would leave the file cut off.
  if (f.write(aBytes) != aBytes.size()) {
    aError = f.errorString();
    f.cancelWriting();
    return false;
  }
  // Nothing appears under the final name before this succeeds, so its result decides whether the
  // export was written.
  if (!f.commit()) {
    aError = f.errorString();
    return false;
  }
  return true;
}

} // namespace QVCsv


// The word stored in the database wins; the built-in one is used only when that is empty, so
// headers follow the wording set up for this database.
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
// These values index kGeneralCodes, fGeneral and the value array in ContactFields(). All four
// lists must keep the same order and length, and the loops over them count to 8.
enum { gSalutation, gFName, gMName, gLName, gGeneration, gDisplayName, gGender, gCompanyName };
constexpr int kGeneralCodes[] = {2101, 2102, 2103, 2104, 2105, 2106, 2107, 2002};
// City .. web address; the street lines (2301) have columns of their own.
constexpr int kAddrCodes[] = {2301, 2302, 2303, 2304, 2305, 2306, 2307};
// Positions in kAddrCodes, fAddrFlags and the value array in ContactFields(). The loops from aCity
// to aURL rely on these being consecutive.
enum { aAddress, aCity, aState, aPostalCode, aCountry, aEmail, aURL };
// With the description in front, a phone takes five columns; the phone code in ContactFields()
// writes five values to match.
constexpr int kPhoneCodes[] = {2201, 2202, 2203, 2204};
} // namespace

// Resolves the chosen properties once, so header and records share the same column lists. In each
// pair, item 1 is the tab key and item 2 the property key.
TQVContactCsvExport::TQVContactCsvExport(TQVDBDataFiller &aFiller, const TQVExportTemplateRdr &aTemplate,
                                         const TDblStrList &aPersProps, const TDblStrList &aCompProps)
    : fFiller(aFiller), fTemplate(aTemplate)
{
  readChoices();
  TQVPropertyManager *man = fFiller.PropertyManager();
  auto columns = [man](const TDblStrList &aPairs, const QString &aPrefix) {
    QList<TPropColumn> cols;
    for (int i = 0; i < aPairs.Count(); ++i) {
      TPropColumn c;
      c.TabKey = aPairs.GetItem(1, i);
      c.PropKey = aPairs.GetItem(2, i);
      // A missing manager, tab or definition does not remove the column: the header falls back to
      // the key's own text, and with no definition the values stay blank.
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

// Copies the template's choices into fields so that they are not asked for again for every
// contact. The two flag arrays are filled in the order of the enums above.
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
  // At least one line, the same lower limit as in StreetColumns(); otherwise the header could have
  // fewer street columns than the records.
  fMaxLines = std::max(1, t.MaxAddrLines());
}

// Derives which parts of a contact have to be read from the chosen columns, so that unneeded parts
// are not loaded. Histories and events are reported here too, although Run() masks them out.
int TQVContactCsvExport::FillOptions() const
{
  int options = 0;
  if (fGeneral[gCompanyName])
    options |= foCompany;
  // By primary, either flag is enough to need the phones; otherwise the number of phones to export
  // decides.
  const bool phones = fPhnByPrimary ? (fPrimPhone || fPrimFax) : fPhones > 0;
  if (phones)
    options |= foPhone;
  if (fAddrByPrimary || fAddresses > 0)
    options |= foAddress;
  if (fTemplate.ExportHistories())
    options |= foHistory;
  if (fTemplate.ExportEvents())
    options |= foEvent;
  if (!fPersCols.isEmpty() || !fCompCols.isEmpty())
    options |= foProperties;
  return options;
}

// Every branch here has its counterpart in ContactFields(). A column added, removed or moved in
// one must change in the other, or all later values land under the wrong header.
QStringList TQVContactCsvExport::HeaderFields() const
{
  QStringList h;
  for (int g = 0; g < 8; ++g)
    if (fGeneral[g])
      h << QVExportLabel(kGeneralCodes[g]);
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
    // Numbering starts at 1 for the reader: the second phone gets "PhoneDesc 2" and four labels
    // ending in " 2".
    for (int i = 1; i <= fPhones; ++i)
      phoneCols(QStringLiteral("PhoneDesc ") + QString::number(i), QString(), QLatin1Char(' ') + QString::number(i));
  }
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
    // These two columns come with the primary address whatever address flags are set, because the
    // primary e-mail may belong to another address.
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

// Gives the text of one property, or an empty string when the definition is unknown, the contact
// has no such property or the view is not handled. The column is kept in each case.
QString TQVContactCsvExport::propertyExportText(TQVContactData &aContact, const TPropColumn &aColumn) const
{
  if (!aColumn.Def)
    return QString();
  TQVProperty *prop = aContact.Properties()->PropertyByPropDefKey(aColumn.Def->DBKey());
  if (!prop)
    return QString();
  // The definition's view picks the source of the text: the value by its type, the base value, or
  // the date.
  switch (aColumn.Def->View()) {
  case 1:
  case 21:
  case 22:
    switch (aColumn.Def->PropType()) {
    case ptString:
    case ptInteger:
    case ptFloat:
      return TQVPropertyValueText::ValueText(prop, aColumn.Def->PropType());
    default:
      return QString();
    }
  case 3:
  case 31:
  case 32:
    return prop->BaseValue();
  case 4:
    // Zero means no date, so it gives a blank instead of a formatted day.
    return prop->DateValue() == 0 ? QString() : TQVPropertyValueText::DateText(prop->DateValue());
  default:
    return QString();
  }
}

// Builds one record in the column order of HeaderFields(). Whatever the contact lacks becomes a
// blank, never a missing column. Problems found on the way are added to aResult and do not stop
// the line.
QStringList TQVContactCsvExport::ContactFields(TQVContactData &aContact, TQVExportResult &aResult) const
{
  QStringList v;
  const bool person = aContact.ConType() == ctPerson;
  // Not every contact type has phones and addresses or a company; a failed cast gives nullptr,
  // which ends in blanks below.
  auto *withAddr = dynamic_cast<TQVContactWithAddresses *>(&aContact);
  auto *ascComp = dynamic_cast<TQVContactAscCompData *>(&aContact);
  const QString companyName =
      ascComp && ascComp->IsCompanyCreated() ? ascComp->Company()->DisplayName() : QString();
  const QString general[] = {aContact.Salutation(), aContact.FirstName(), aContact.MiddleName(),
                             aContact.LastName(),   aContact.Generation(), aContact.DisplayName(),
                             aContact.Gender(),     companyName};
  // For a contact that is no person, only the display name and company name are filled; the other
  // chosen columns stay blank.
  for (int g = 0; g < 8; ++g)
    if (fGeneral[g])
      v << ((person || g == gDisplayName || g == gCompanyName) ? general[g] : QString());

  // Null writes five blanks, the same width as a phone that was found.
  auto phone = [&v](const TQVPhone *aPhone) {
    if (aPhone)
      v << aPhone->Description() << aPhone->CountryCode() << aPhone->AreaCode() << aPhone->PhoneNum()
        << aPhone->Ext();
    else
      for (int i = 0; i < 5; ++i)
        v << QString();
  };
  TQVPhoneList *phones = withAddr ? withAddr->Phones() : nullptr;
  if (fPhnByPrimary) {
    if (fPrimPhone)
      phone(phones ? phones->PrimPhone() : nullptr);
    if (fPrimFax)
      phone(phones ? phones->PrimFax() : nullptr);
  } else {
    for (int i = 0; i < fPhones; ++i) {
      const TQVPhone *p = phones ? phones->GetPhone(i) : nullptr;
      // An entry without a description is reported and then treated as absent, so the number
      // itself is left out of the line as well.
      if (p && p->Description().isEmpty()) {
        aResult.AddProblem(tr("A Phone number without a Description was encountered.  All phone numbers are "
                              "required to have a description.  Blanks will be inserted into the csv file."));
        p = nullptr;
      }
      phone(p);
    }
  }

  auto address = [&](const TQVAddress *aAddr) {
    v << (aAddr ? aAddr->Description() : QString());
    if (fAddrFlags[aAddress]) {
      const QStringList cols = QVCsv::StreetColumns(aAddr ? aAddr->Addr() : QString(), fMaxLines);
      v << cols;
    }
    // The first entry is only there to keep the indexes in step with the enum; the street text has
    // already been added as separate columns.
    const QString fields[] = {QString(),
                              aAddr ? aAddr->City() : QString(),
                              aAddr ? aAddr->State() : QString(),
                              aAddr ? aAddr->Zip() : QString(),
                              aAddr ? aAddr->Country() : QString(),
                              aAddr ? aAddr->Email() : QString(),
                              aAddr ? aAddr->Url() : QString()};
    for (int a = aCity; a <= aURL; ++a)
      if (fAddrFlags[a])
        v << fields[a];
  };
  TQVAddressList *addrs = withAddr ? withAddr->Addresses() : nullptr;
  if (fAddrByPrimary) {
    address(addrs ? addrs->PrimAddress() : nullptr);
    // Looked up separately from the primary address, so description and e-mail can come from a
    // different entry.
    const TQVAddress *mail = addrs ? addrs->PrimEmail() : nullptr;
    v << (mail ? mail->Description() : QString()) << (mail ? mail->Email() : QString());
  } else {
    for (int i = 0; i < fAddresses; ++i) {
      const TQVAddress *a = addrs ? addrs->GetAddress(i) : nullptr;
      if (a && a->Description().isEmpty()) {
        aResult.AddProblem(tr("An Address without a Description was encountered.  All addresses are required "
                              "to have a description.  Blanks will be inserted into the csv file."));
        a = nullptr;
      }
      address(a);
    }
  }

  // Both property groups take up their columns on every line, and only the group matching the
  // contact's kind is filled: a person leaves all organization columns blank.
  for (const TPropColumn &c : fPersCols)
    v << (person ? propertyExportText(aContact, c) : QString());
  for (const TPropColumn &c : fCompCols)
    v << (person ? QString() : propertyExportText(aContact, c));
  return v;
}

// Ends each line with CR LF, the last one included. The template decides between quoting every
// field and quoting only where needed.
QString TQVContactCsvExport::line(const QStringList &aFields) const
{
  return (fQualAll ? QVCsv::QuoteAllLine(aFields) : QVCsv::MinimalLine(aFields)) + kCrLf;
}

// Writes one line per entry of aNAKeys, in their order. Unreadable contacts are collected and
// reported together at the end instead of ending the run.
TQVExportResult TQVContactCsvExport::Run(const QStringList &aNAKeys, const QString &aPath,
                                         IQVExportProgress *aProgress)
{
  TQVExportResult result;
  QString text = line(HeaderFields());
  if (aProgress)
    aProgress->Start(tr("Exporting Contacts"));
  TProgressSteps steps(aProgress);
  // Only the parts the columns show: histories and events have none.
  const TQVFillOptionsSet options =
      static_cast<TQVFillOptionsSet>(FillOptions()) & (foCompany | foPhone | foAddress | foProperties);
  QStringList failed;
  constexpr qsizetype kBatch = 1000;
  // Batches limit how many contacts are in memory at once, as each map is freed before the next is
  // filled: 2500 keys are read as 1000, 1000 and 500. A stop in the inner loop ends this one
  // through result.Stopped.
  for (qsizetype from = 0; from < aNAKeys.size() && !result.Stopped; from += kBatch) {
    const QStringList batch = aNAKeys.mid(from, kBatch);
    QList<int> keys;
    for (const QString &k : batch) {
      bool ok = false;
      const int key = k.trimmed().toInt(&ok);
      // A key repeated within a batch is read once, but the loop below walks the batch itself, so
      // the keys 5, 5 still give two lines.
      if (ok && !keys.contains(key))
        keys << key;
    }
    std::map<int, std::unique_ptr<TQVContactData>> contacts = fFiller.FillContactsByKeys(keys, options);
    for (qsizetype j = 0; j < batch.size(); ++j) {
      if (aProgress && aProgress->StopRequested()) {
        result.Stopped = true;
        break;
      }
      bool ok = false;
      const int key = batch.at(j).trimmed().toInt(&ok);
      // Text that is no whole number was never requested, so it goes straight to the end iterator
      // and is listed as failed, like a key the filler did not return.
      const auto it = ok ? contacts.find(key) : contacts.end();
      TQVContactData *contact = it == contacts.end() ? nullptr : it->second.get();
      if (!contact) {
        failed << batch.at(j);
      } else if (contact->ConType() == ctPerson || contact->ConType() == ctCompany) {
        text += line(ContactFields(*contact, result));
        ++result.Lines;
      }
      // Counts skipped and failed contacts too, so the bar reaches the end. The first entry of the
      // second batch is 1000 + 0 + 1 = 1001.
      steps.Step(int(from + j + 1), int(aNAKeys.size()));
    }
  }
  if (!failed.isEmpty())
    result.AddProblem(tr("These contacts could not be read and were left out. NAKey is %1").arg(failed.join(", ")));
  if (aProgress)
    aProgress->Finish();
  // Also reached after a stop, with the lines built up to then. Written tells whether the file was
  // saved.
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
// Ties a template choice to its header and its database column. Flag is a pointer to the getter,
// called as (fTemplate.*c.Flag)().
struct TOppColumn
{
  bool (TQVExportTemplateRdr::*Flag)() const;
  const char *Header;
  const char *Column;
};
// Header and values both walk this table in order, so a new row adds the column to both at once.
// The column name also decides the formatting in fieldText().
const TOppColumn kOppColumns[] = {
    {&TQVExportTemplateRdr::OppCreatedDate, "Opp Created Date", "OO_CREATED_DATE"},
    {&TQVExportTemplateRdr::OppStatus, "Opp Status", "OO_STATUS"},
    {&TQVExportTemplateRdr::OppAmtDiscussed, "Opp Amt Discussed", "OO_DOLLAR_DISCUSSED"},
    {&TQVExportTemplateRdr::OppAmtClosed, "Opp Amt Closed", "OO_DOLLAR_CLOSED"},
    {&TQVExportTemplateRdr::OppEstCompletionDate, "Opp Est Completion Date", "OO_EST_DATE"},
    {&TQVExportTemplateRdr::OppSubmittedBy, "Opp Submitted By", "OO_SUBMITTED_BY"},
    {&TQVExportTemplateRdr::OppModifiedDate, "Opp Modified Date", "OO_MODIFIED_DATE"},
};

// The index keeps aliases distinct even if one property is chosen twice: key 12 at positions 0 and
// 1 gives QV_OPP_PROPERTY_12_0 and QV_OPP_PROPERTY_12_1.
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
  // The format follows from the column name: a _DATE ending is shown as date and time, an
  // OO_DOLLAR_ start as a number, everything else as plain text.
  if (col.endsWith("_DATE"))
    return QVDateTime::DateTimeText(aField.AsDateTime());
  // Follows the default locale with up to 15 significant digits. Where that puts a comma in the
  // number, MinimalLine() quotes the field, so it remains one column.
  if (col.startsWith("OO_DOLLAR_"))
    return QLocale().toString(aField.AsFloat(), 'g', 15);
  return aField.AsString();
}
} // namespace

// Five fixed columns come first, then the flagged ones, then the properties. Run() fills its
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

// Returns an empty string and sets aError at the first key that is not a whole number. aOOKeys
// must not be empty, as the IN list would then have no members; Run() checks this first.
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
    // The parsed number is written out again rather than the original text, so " 007 " enters the
    // statement as 7.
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
    // Each chosen property adds its own table, join condition and result column under this alias.
    const QString alias = oppAlias(QString::number(k), i);
    select += QStringLiteral(", ") + alias + QStringLiteral(".OPV_DATA AS ") + alias + QStringLiteral("_OPV_DATA");
    from += QStringLiteral(", QV_OPP_PROPERTY_") + QString::number(k) + QLatin1Char(' ') + alias;
    where += QStringLiteral(" AND OO_KEY = ") + alias + QStringLiteral(".OPV_OO_KEY");
  }
  where += QStringLiteral(" AND OO_KEY in (") + keys.join(QLatin1Char(',')) + QLatin1Char(')');
  // The condition is appended directly after the key list, so it has to bring its own leading AND.
  if (fFiller.DBConnection() && fFiller.DBConnection()->Security())
    where += fFiller.ContactSecurityCondition(QStringLiteral("OO_NA_KEY"));
  return select + kCrLf + from + kCrLf + where;
}

// Unlike the contact export, this returns without writing a file when the keys, the connection or
// the query fail; the reason is then in result.Error.
TQVExportResult TQVOppCsvExport::Run(const QStringList &aOOKeys, const QString &aPath, IQVExportProgress *aProgress)
{
  TQVExportResult result;
  QString text = QVCsv::MinimalLine(HeaderFields()) + kCrLf;
  if (aProgress)
    aProgress->Start(tr("Exporting Opportunities"));
  // Without keys the query is skipped and the file holds the header line alone.
  if (!aOOKeys.isEmpty()) {
    const QString sql = SelectSQL(aOOKeys, result.Error);
    TQVADOConnection *con = fFiller.DBConnection();
    // No query is made when SelectSQL() returned nothing; its error is kept, because the message
    // about the database is set only if no other is present.
    std::unique_ptr<TQVQuery> ds = con && !sql.isEmpty() ? con->MakeQuery() : nullptr;
    if (ds) {
      ds->SetSQL(sql);
      if (!ds->Open())
        result.Error = ds->LastError();
    } else if (result.Error.isEmpty()) {
      result.Error = tr("There is no open database.");
    }
    // Finish() is called on this early way out too, so that a started progress display is ended.
    if (!result.Error.isEmpty()) {
      if (aProgress)
        aProgress->Finish();
      return result;
    }
    QStringList flagged;
    // Collected once before the loop, as the choices are the same for every row.
    for (const TOppColumn &c : kOppColumns)
      if ((fTemplate.*c.Flag)())
        flagged << QString::fromLatin1(c.Column);
    TProgressSteps steps(aProgress);
    const int rows = ds->RecordCount();
    int row = 0;
    // Tests both the result of moving and Eof(), so an empty result enters the loop not even once.
    for (bool more = ds->First(); more && !ds->Eof(); more = ds->Next()) {
      if (aProgress && aProgress->StopRequested()) {
        result.Stopped = true;
        break;
      }
      QStringList v;
      // Same order as the five fixed headers; CO_KEY stands under ContactKey.
      for (const char *col : {"CO_KEY", "CO_DISPLAYNAME", "CO_OR_DISPLAYNAME", "OT_OPP_CODE", "OY_NAME"})
        v << fieldText(ds->FieldByName(QString::fromLatin1(col)), col);
      for (const QString &col : flagged)
        v << fieldText(ds->FieldByName(col), col.toLatin1().constData());
      // The alias is rebuilt from the parsed number and the position, just as SelectSQL() formed
      // it. Using the raw key text could miss the column, for example "07" against 7.
      for (int i = 0; i < fOppProps.Count(); ++i)
        v << ds->FieldByName(oppAlias(QString::number(fOppProps.GetItem(2, i).toInt()), i) +
                             QStringLiteral("_OPV_DATA"))
                 .AsString();
      text += QVCsv::MinimalLine(v) + kCrLf;
      ++result.Lines;
      steps.Step(++row, rows);
    }
  }
  if (aProgress)
    aProgress->Finish();
  result.Written = QVCsv::SaveFile(aPath, QVCsv::EncodeFile(text), result.Error);
  return result;
}
