#include "ImportGoldMineDb.h"

#include "QVContact.h"
#include "QVDateTime.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"

namespace
{

const QString kCRLF = QStringLiteral("\r\n");

// CONTACT1's bookkeeping fields, never offered as columns.
const QStringList &hiddenFields()
{
  static const QStringList fields{"ACCOUNTNO", "MERGECODES", "CREATEBY", "CREATEON", "CREATEAT",
                                  "OWNER",     "LASTUSER",   "LASTDATE", "LASTTIME", "RECID"};
  return fields;
}

bool same(const QString &aValue, const char *aText)
{
  return aValue.trimmed().compare(QLatin1String(aText), Qt::CaseInsensitive) == 0;
}

} // namespace

TImportGoldMine::TImportGoldMine(const QString &DBPath) : fPath(DBPath)
{
  if (!readTable(QStringLiteral("CONTACT1"), fContact1, true))
    return;
  // The support tables are optional: an account then has no e-mail,
  // profile, additional contacts or history. A damaged one refuses the
  // folder all the same.
  if (!readTable(QStringLiteral("ContSupp"), fContSupp, false) ||
      !readTable(QStringLiteral("conthist"), fContHist, false) ||
      !readTable(QStringLiteral("ContUDef"), fContUDef, false))
    return;
  fAccountField = fContact1.FieldIndex(QStringLiteral("ACCOUNTNO"));
  const int suppAccount = fContSupp.FieldIndex(QStringLiteral("ACCOUNTNO"));
  for (int r = 0; r < fContSupp.Rows.size() && suppAccount >= 0; ++r)
    fSuppByAccount.insert(fContSupp.Rows.at(r).at(suppAccount), r);
  const int histAccount = fContHist.FieldIndex(QStringLiteral("ACCOUNTNO"));
  for (int r = 0; r < fContHist.Rows.size() && histAccount >= 0; ++r)
    fHistByAccount.insert(fContHist.Rows.at(r).at(histAccount), r);

  // Columns: CONTACT1's fields without the bookkeeping ones, each by its
  // description in ContUDef (its own name when ContUDef has none, so no
  // column goes without a name), then the two support columns.
  const int nameField = fContUDef.FieldIndex(QStringLiteral("FIELD_NAME"));
  const int descField = fContUDef.FieldIndex(QStringLiteral("FIELDDESC"));
  for (int f = 0; f < fContact1.Fields.size(); ++f) {
    const QString &name = fContact1.Fields.at(f);
    if (hiddenFields().contains(name, Qt::CaseInsensitive))
      continue;
    QString column = name;
    for (const QStringList &row : std::as_const(fContUDef.Rows))
      if (nameField >= 0 && descField >= 0 && row.at(nameField).compare(name, Qt::CaseInsensitive) == 0) {
        if (!row.at(descField).isEmpty())
          column = row.at(descField);
        break;
      }
    fColumns << column;
    fColumnFields << f;
  }
  fColumns << QStringLiteral("PrimaryE-mail Address") << QStringLiteral("PrimaryWeb Site");
  fEmailIndex = int(fColumns.size()) - 2;
  fWebSiteIndex = int(fColumns.size()) - 1;
  fOpen = true;
}

TImportGoldMine::~TImportGoldMine() = default;

bool TImportGoldMine::readTable(const QString &aName, TQVImportTable &aTable, bool aRequired)
{
  const QString path = TQVDBFTable::TablePath(fPath, aName);
  if (path.isEmpty()) {
    if (aRequired)
      fLastError = tr("Can not import GoldMine, selected directory does not contain a valid GoldMine Database.");
    return !aRequired;
  }
  QString error;
  if (!TQVDBFTable::Read(path, aTable, error)) {
    fLastError = error;
    return false;
  }
  return true;
}

void TImportGoldMine::GetColumns(QStringList &ColNames)
{
  ColNames = fOpen ? fColumns : QStringList();
}

int TImportGoldMine::GetContactNumber()
{
  return fOpen ? int(fContact1.Rows.size()) : 0;
}

void TImportGoldMine::keepCurrent()
{
  fAccountNo.clear();
  fContactName.clear();
  if (fCurrent < 0 || fCurrent >= fContact1.Rows.size())
    return;
  if (fAccountField >= 0)
    fAccountNo = fContact1.Rows.at(fCurrent).at(fAccountField);
  fContactName = fContact1.Cell(fCurrent, QStringLiteral("CONTACT"));
}

void TImportGoldMine::StartFirst()
{
  fCurrent = 0;
  keepCurrent();
}

void TImportGoldMine::MoveNext()
{
  ++fCurrent;
  keepCurrent();
}

QList<int> TImportGoldMine::supportRows() const
{
  QList<int> rows = fSuppByAccount.values(fAccountNo);
  std::sort(rows.begin(), rows.end());
  return rows;
}

QString TImportGoldMine::primarySupport(const QString &aContact) const
{
  for (const int r : supportRows())
    if (same(fContSupp.Cell(r, QStringLiteral("RECTYPE")), "P") &&
        fContSupp.Cell(r, QStringLiteral("CONTACT")).compare(aContact, Qt::CaseInsensitive) == 0 &&
        !fContSupp.Cell(r, QStringLiteral("PHONE")).isEmpty())
      return fContSupp.Cell(r, QStringLiteral("CONTSUPREF"));
  return {};
}

bool TImportGoldMine::GetByIndex(int aIndex, QString &aResult)
{
  aResult.clear();
  if (!fOpen || fCurrent < 0 || fCurrent >= fContact1.Rows.size() || aIndex < 1 || aIndex > fColumns.size())
    return false;
  if (aIndex - 1 == fEmailIndex)
    aResult = primarySupport(QStringLiteral("E-mail Address"));
  else if (aIndex - 1 == fWebSiteIndex)
    aResult = primarySupport(QStringLiteral("Web Site"));
  else
    aResult = fContact1.Rows.at(fCurrent).at(fColumnFields.at(aIndex - 1));
  return true;
}

void TImportGoldMine::Histories(TQVPersonData *PersonTCD)
{
  if (!PersonTCD || !fOpen)
    return;
  QList<int> rows = fHistByAccount.values(fAccountNo);
  std::sort(rows.begin(), rows.end());
  for (const int r : rows) {
    TQVHistory *history = PersonTCD->Histories()->New();
    if (!history)
      continue;
    const QString ref = fContHist.Cell(r, QStringLiteral("REF"));
    const QString type = fContHist.Cell(r, QStringLiteral("RECTYPE"));
    if (!ref.isEmpty())
      history->SetSubject(QVImportCells::Subject250(ref));
    history->HistNote()->SetNote(ref + kCRLF + fContHist.Cell(r, QStringLiteral("NOTES")));
    history->SetHistType(same(type, "CO") ? htOutgoingCall : same(type, "CI") ? htIncomingCall : htNote);
    history->SetDate(QVImportCells::DateOrNow(fContHist.Cell(r, QStringLiteral("ONDATE"))));
    history->SetCreator(fCreatorName);
    history->SetUseHistDate(true);
  }
}

void TImportGoldMine::ImportOtherContactInfo(TQVPersonData *PersonTCD)
{
  if (!PersonTCD || !fOpen)
    return;
  for (const int r : supportRows()) {
    // A profile record: type "P" without a phone (the primary e-mail and
    // web site rows carry one).
    if (!same(fContSupp.Cell(r, QStringLiteral("RECTYPE")), "P") ||
        !fContSupp.Cell(r, QStringLiteral("PHONE")).isEmpty())
      continue;
    TQVHistory *history = PersonTCD->Histories()->New();
    if (!history)
      continue;
    const QString contact = fContSupp.Cell(r, QStringLiteral("CONTACT"));
    if (!contact.isEmpty())
      history->SetSubject(QVImportCells::Subject250(contact));
    QString note = contact;
    for (const char *field : {"CONTSUPREF", "EXT", "FAX"}) {
      const QString value = fContSupp.Cell(r, QString::fromLatin1(field));
      if (!value.isEmpty())
        note += kCRLF + value;
    }
    history->HistNote()->SetNote(note);
    history->SetHistType(htNote);
    history->SetDate(QVImportCells::DateOrNow(fContSupp.Cell(r, QStringLiteral("LASTDATE"))));
    history->SetCreator(fCreatorName);
    history->SetUseHistDate(true);
  }
}

void TImportGoldMine::ImportContacts(const QString &aToGroup, TQVImportContactSink &aSink)
{
  if (!fOpen)
    return;
  for (const int r : supportRows()) {
    if (!same(fContSupp.Cell(r, QStringLiteral("RECTYPE")), "C"))
      continue;
    auto cell = [&](const char *aField) { return fContSupp.Cell(r, QString::fromLatin1(aField)); };
    auto person = std::make_unique<TQVPersonData>();
    person->SetDisplayName(cell("CONTACT"));
    person->SetSalutation(cell("DEAR"));
    person->SetComment(cell("CONTSUPREF") + kCRLF + cell("NOTES"));
    person->SetCreationDate(QVDateTime::Now());
    person->SetCreator(fCreatorName);
    person->SetActive(true);
    bool anyAddress = false;
    for (const char *field : {"ADDRESS1", "ADDRESS2", "ADDRESS3", "CITY", "STATE", "ZIP", "COUNTRY"})
      anyAddress = anyAddress || !cell(field).isEmpty();
    if (anyAddress) {
      TQVAddress *address = person->Addresses()->New();
      address->SetDescription(QStringLiteral("Main"));
      address->SetAddr(cell("ADDRESS1") + kCRLF + cell("ADDRESS2") + kCRLF + cell("ADDRESS3"));
      address->SetCity(cell("CITY"));
      address->SetState(cell("STATE"));
      address->SetZip(cell("ZIP"));
      address->SetCountry(cell("COUNTRY"));
    }
    if (!cell("PHONE").isEmpty() || !cell("EXT").isEmpty()) {
      TQVPhone *phone = person->Phones()->New();
      phone->SetDescription(QStringLiteral("Main"));
      phone->SetPhoneNum(cell("PHONE"));
      phone->SetExt(cell("EXT"));
    }
    if (!cell("FAX").isEmpty()) {
      TQVPhone *phone = person->Phones()->New();
      phone->SetDescription(QStringLiteral("Fax"));
      phone->SetPhoneNum(cell("FAX"));
    }
    TQVCompanyData noCompany;
    aSink.ImportContact(person.get(), &noCompany, aToGroup);
  }
}
