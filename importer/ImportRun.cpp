#include "ImportRun.h"

#include "ImportDuplicateActions.h"
#include "ImportGoldMineDb.h"
#include "ImportMainRegRdr.h"
#include "ImportTableSource.h"
#include "QVContact.h"
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVFillerRights.h"
#include "QVLineBreaks.h"
#include "QVLogs.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVReaderLimits.h"
#include "QVSecurity.h"

#include <QLocale>
#include <algorithm>
#include <exception>

TQVImportPrimaries TQVImportPrimaries::Defaults(const QStringList &aAddressKinds, const QStringList &aPhoneKinds)
{
  TQVImportPrimaries p;
  p.MailingAddress = p.Email = aAddressKinds.value(0);
  for (const QString &kind : aPhoneKinds) {
    const bool fax = kind.contains(QStringLiteral("fax"), Qt::CaseInsensitive);
    if (fax && p.Fax.isEmpty())
      p.Fax = kind;
    if (!fax && p.Phone.isEmpty())
      p.Phone = kind;
  }
  return p;
}

TQVImportRun::TQVImportRun(TQVDBDataFiller *aFiller, QVImporter::TDupAction &aDupAction,
                           const TQVImportLabels &aLabels)
    : fFiller(aFiller), fDup(aDupAction), fLabels(aLabels)
{
}

void TQVImportRun::LogImportError(const QString &aImportItem, const QString &aErrorMsg)
{
  fDup.Log(fDatabaseName, aImportItem, aErrorMsg);
}

void TQVImportRun::PopulateAddr(TQVAddress *aAddress, const QString &aDescription, const QString &aStreet,
                                const QString &aCity, const QString &aState, const QString &aZip,
                                const QString &aCountry, const QString &aEmail, const QString &aWeb)
{
  aAddress->SetDescription(aDescription);
  aAddress->SetAddr(aStreet);
  aAddress->SetCity(aCity);
  aAddress->SetState(aState);
  aAddress->SetZip(aZip);
  aAddress->SetCountry(aCountry);
  aAddress->SetEmail(aEmail);
  aAddress->SetUrl(aWeb);
}

void TQVImportRun::PopulatePhone(TQVPhone *aPhone, const QString &aDescription, const QString &aCountryCode,
                                 const QString &aAreaCode, const QString &aNumber, const QString &aExt)
{
  aPhone->SetDescription(aDescription);
  aPhone->SetCountryCode(aCountryCode);
  aPhone->SetAreaCode(aAreaCode);
  aPhone->SetPhoneNum(aNumber);
  aPhone->SetExt(aExt);
}

bool TQVImportRun::at(const QString &aName) const
{
  return fCursor < fMatched->Count() && fMatched->GetItem(1, fCursor) == aName;
}

QString TQVImportRun::cell(int aColumn)
{
  if (fDry || aColumn < 1)
    return QString();
  if (fFirstLine)
    return fTable ? fTable->FirstLineParts().value(aColumn - 1) : QString();
  QString value;
  fSource->GetByIndex(aColumn, value);
  // The program's own exports mark a text that a spreadsheet would run as
  // a formula ("=1+2") with a leading "'"; the mark is no part of it.
  static const QString formulaStarts = QStringLiteral("=+-@\t\r");
  if (fTable && fTable->Kind() == jtText && value.size() > 1 && value.front() == QLatin1Char('\'') &&
      formulaStarts.contains(value.at(1)))
    value.remove(0, 1);
  // A break of a cell (LF from a spreadsheet, CR LF from a text file) is
  // stored as the program stores every break.
  return QVWithLineBreaks(value.trimmed(), u"\r\n");
}

QString TQVImportRun::take()
{
  const QString &value = fMatched->GetItem(2, fCursor);
  fUsed.insert(fCursor);
  ++fCursor;
  const qsizetype end = value.indexOf(QVLinkSep());
  return cell(QStringView(value).first(end < 0 ? value.size() : end).toInt());
}

void TQVImportRun::applyPendingAddress(TQVContactWithAddresses *aContact)
{
  TQVAddressList *list = aContact->Addresses();
  if (list->Count() == 0)
    return;
  TQVAddress *first = list->GetAddress(0);
  if (fPending.Mailing) {
    list->SetPrimAddress(first);
    fPending.Mailing = false;
  }
  if (fPending.Email) {
    list->SetPrimEmail(first);
    fPending.Email = false;
  }
}

void TQVImportRun::applyPendingPhone(TQVContactWithAddresses *aContact)
{
  TQVPhoneList *list = aContact->Phones();
  if (list->Count() == 0)
    return;
  TQVPhone *first = list->GetPhone(0);
  if (fPending.Phone) {
    list->SetPrimPhone(first);
    fPending.Phone = false;
  }
  if (fPending.Fax) {
    list->SetPrimFax(first);
    fPending.Fax = false;
  }
}

namespace {

// Fewer rows than this imported since the statistics were taken never
// make them wrong enough to take them again in the middle of a run.
constexpr qint64 kStatisticsRows = 1000;

// Whether aName is aParts joined by aSep, without joining them: asked for
// every field of every row.
bool isJoined(QStringView aName, std::initializer_list<QStringView> aParts, QStringView aSep)
{
  qsizetype at = 0;
  bool first = true;
  for (const QStringView part : aParts) {
    if (!first) {
      if (aName.sliced(at).startsWith(aSep) == false)
        return false;
      at += aSep.size();
    }
    first = false;
    if (!aName.sliced(at).startsWith(part))
      return false;
    at += part.size();
  }
  return at == aName.size();
}

} // namespace

bool TQVImportRun::nextKind(const QString &aBranch, const QStringList &aFields, QString &aKind,
                            QStringList &aValues)
{
  const QString sep = QVLinkSep();
  while (fCursor < fMatched->Count()) {
    // The entry's first two parts, as splitting it would give them.
    const QString &name = fMatched->GetItem(1, fCursor);
    const qsizetype afterBranch = name.indexOf(sep);
    if (QStringView(name).first(afterBranch < 0 ? name.size() : afterBranch) != aBranch)
      return false;
    if (afterBranch < 0) {
      aKind.clear();
    } else {
      const qsizetype from = afterBranch + sep.size();
      const qsizetype afterKind = name.indexOf(sep, from);
      aKind = name.mid(from, afterKind < 0 ? -1 : afterKind - from);
    }
    const int start = fCursor;
    aValues = QStringList(aFields.size());
    for (int f = 0; f < aFields.size(); ++f)
      if (fCursor < fMatched->Count() && isJoined(fMatched->GetItem(1, fCursor), {aBranch, aKind, aFields.at(f)}, sep))
        aValues[f] = take();
    if (fCursor != start)
      return true;
    // An entry of the branch that names no field of it.
    ++fCursor;
  }
  return false;
}

void TQVImportRun::addresses(TQVContactWithAddresses *aContact, const QString &aBranch,
                             const TQVImportPrimaries &aPrim)
{
  QString kind;
  QStringList values;
  while (nextKind(aBranch, fLabels.AddressFields(), kind, values)) {
    QString street = values.at(0);
    const QString second = values.at(1).trimmed();
    if (!second.isEmpty())
      street += QStringLiteral("\r\n") + second;
    values.removeAt(1);
    bool empty = street.isEmpty();
    for (const QString &v : values)
      empty = empty && v.isEmpty();
    if (empty) {
      if (kind == aPrim.MailingAddress)
        fPending.Mailing = true;
      if (kind == aPrim.Email)
        fPending.Email = true;
      applyPendingAddress(aContact);
      continue;
    }
    TQVAddress *address = aContact->Addresses()->New();
    if (!address) {
      LogImportError(QStringLiteral("NA"), QStringLiteral("aAddress nil in PopulateAddr"));
      continue;
    }
    PopulateAddr(address, kind, street, values.at(1), values.at(2), values.at(3), values.at(4), values.at(5),
                 values.at(6));
    if (fPending.Mailing || fPending.Email) {
      applyPendingAddress(aContact);
    } else {
      if (kind == aPrim.MailingAddress)
        aContact->Addresses()->SetPrimAddress(address);
      if (kind == aPrim.Email)
        aContact->Addresses()->SetPrimEmail(address);
    }
  }
}

void TQVImportRun::phones(TQVContactWithAddresses *aContact, const QString &aBranch, const TQVImportPrimaries &aPrim)
{
  QString kind;
  QStringList values;
  while (nextKind(aBranch, fLabels.PhoneFields(), kind, values)) {
    if (values.join(QString()).isEmpty()) {
      if (kind == aPrim.Phone)
        fPending.Phone = true;
      if (kind == aPrim.Fax)
        fPending.Fax = true;
      applyPendingPhone(aContact);
      continue;
    }
    TQVPhone *phone = aContact->Phones()->New();
    if (!phone) {
      LogImportError(QStringLiteral("NA"), QStringLiteral("aPhone nil in PopulatePhone"));
      continue;
    }
    PopulatePhone(phone, kind, values.at(0), values.at(1), values.at(2), values.at(3));
    if (fPending.Phone || fPending.Fax) {
      applyPendingPhone(aContact);
    } else {
      if (kind == aPrim.Phone)
        aContact->Phones()->SetPrimPhone(phone);
      if (kind == aPrim.Fax)
        aContact->Phones()->SetPrimFax(phone);
    }
  }
}

void TQVImportRun::properties(TQVPropertyList *aList, const QString &aBranch)
{
  TQVPropertyManager *manager = fFiller ? fFiller->PropertyManager() : nullptr;
  while (fCursor < fMatched->Count()) {
    const QStringList parts = fMatched->GetItem(1, fCursor).split(QVLinkSep());
    if (parts.first() != aBranch)
      break;
    const QString link = fMatched->GetItem(2, fCursor);
    const int key = link.section(QVLinkSep(), 1, 1).toInt();
    TQVPropDef *def = manager && key > 0 ? manager->PropDefByKey(key) : nullptr;
    if (!def) {
      // A template's definition this database does not have.
      ++fCursor;
      continue;
    }
    const QString value = take();
    if (fDry)
      continue;
    TQVProperty *property = aList->New();
    property->SetDescription(parts.value(1));
    property->SetPropDefKey(key);
    property->SetPropDef(def);
    if (value.isEmpty())
      continue;
    const QLocale locale;
    bool ok = true;
    QString error;
    const int view = def->View();
    if (view == QVPropView::EditField || view == QVPropView::DropDownEditable ||
        view == QVPropView::DropDownReadOnly) {
      switch (def->PropType()) {
      case ptString:
        property->SetStringValue(value);
        break;
      case ptInteger: {
        const int number = value.toInt(&ok);
        if (ok)
          property->SetIntegerValue(number);
        else
          error = tr("'%1' is not a valid integer value").arg(value);
        break;
      }
      case ptFloat: {
        const double number = locale.toDouble(value, &ok);
        if (ok)
          property->SetFloatValue(number);
        else
          error = tr("'%1' is not a valid floating point value").arg(value);
        break;
      }
      default:
        break;
      }
    } else if (view == QVPropView::DateField) {
      QDateTime moment;
      if (QVImportCells::ReadDate(value, moment))
        property->SetDateValue(QVDateTime::FromQDateTime(moment));
      else
        error = tr("'%1' is not a valid date and time").arg(value);
    }
    if (!error.isEmpty())
      LogImportError(value, tr("Row %1: %2").arg(fDup.Row()).arg(error));
  }
}

void TQVImportRun::BuildContactFromRow(TQVRowSource &aSource, const TDblStrList &aMatched,
                                       const TQVImportRunOptions &aOptions, bool aFirstLine, bool aDryRun)
{
  fSource = &aSource;
  fTable = dynamic_cast<TQVTableSource *>(&aSource);
  fMatched = &aMatched;
  fFirstLine = aFirstLine;
  fDry = aDryRun;
  fCursor = 0;
  fUsed.clear();
  fPending = Pending();

  TQVPersonData person;
  TQVCompanyData company;
  // A batch takes its day once: asking the clock reads the time zone's
  // file, which costs a contact's worth of statements.
  const TDateTime today = fToday > 0 ? fToday : QVDateTime::DateOf(QVDateTime::Now());
  for (TQVContactData *c : {static_cast<TQVContactData *>(&person), static_cast<TQVContactData *>(&company)}) {
    c->SetCreationDate(today);
    c->SetActive(true);
    if (!fCreatorName.isEmpty())
      c->SetCreator(fCreatorName);
  }
  if (at(fLabels.Salutation))
    person.SetSalutation(take());
  if (at(fLabels.FirstName))
    person.SetFirstName(take());
  if (at(fLabels.MiddleName))
    person.SetMiddleName(take());
  if (at(fLabels.LastName))
    person.SetLastName(take());
  if (at(fLabels.GenQual))
    person.SetGeneration(take());
  if (at(fLabels.DisplayName))
    person.SetDisplayName(take());
  if (person.DisplayName().isEmpty()) {
    QString name;
    for (const QString &part : {person.FirstName(), person.MiddleName(), person.LastName()})
      if (!part.isEmpty())
        name += part + QLatin1Char(' ');
    if (!name.isEmpty() && !person.Generation().isEmpty())
      name += person.Generation();
    person.SetDisplayName(name.trimmed());
  }
  if (at(fLabels.Gender))
    person.SetGender(take());
  if (at(QStringLiteral("Comment")))
    person.SetComment(take());
  if (at(fLabels.Organisation))
    company.SetDisplayName(take());

  addresses(&person, fLabels.PersonAddresses(), aOptions.Person);
  phones(&person, fLabels.PersonPhones(), aOptions.Person);
  addresses(&company, fLabels.OrgAddresses(), aOptions.Organisation);
  phones(&company, fLabels.OrgPhones(), aOptions.Organisation);
  properties(person.Properties(), fLabels.PersonProperties());
  properties(company.Properties(), fLabels.OrgProperties());
  if (fDry)
    return;

  auto *goldMine = dynamic_cast<TImportGoldMine *>(&aSource);
  if (aOptions.IncludeHistory)
    aSource.Histories(&person);
  if (goldMine) {
    goldMine->ImportOtherContactInfo(&person);
    goldMine->ImportContacts(aOptions.GroupName, fDup);
  }
  fDup.ImportContact(&person, &company, aOptions.GroupName);
}

QString TQVImportRunResult::Summary() const
{
  QStringList lines;
  lines << (Rows == 1 ? tr("1 row read: ") : tr("%1 rows read: ").arg(Rows)) +
               tr("%1 imported, %2 skipped, %3 failed.").arg(Imported).arg(Skipped).arg(Failed);
  lines << tr("%1 people and %2 organizations added, %3 existing contacts updated.")
               .arg(Persons)
               .arg(Companies)
               .arg(Updated);
  if (ResumedAfterRow >= 0)
    lines << tr("The import went on after row %1, where the last run stopped.").arg(ResumedAfterRow);
  if (Stopped)
    lines << tr("The import was stopped; the rows after row %1 were not read.").arg(LastCommittedRow);
  if (Failed > 0)
    lines << tr("Each row that failed is listed with its reason in the import log.");
  return lines.join(QLatin1Char('\n'));
}

bool TImportMainRegRdr::SetResume(const QString &aSource, int aRow, int aPendingRow, int aPendingKey,
                                  const QString &aPendingControl)
{
  openForm();
  const QStringList path = CurrentPath().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
  const std::shared_ptr<IQVRegistryHive> hive = QVRegistryHives::CurrentUser();
  if (!hive || !HasCurrentKey())
    return false;
  const std::vector<TQVRegValue> values{
      TQVRegValue::FromString(QVRegValue::ImportResumeSource, aSource),
      TQVRegValue::FromDWord(QVRegValue::ImportResumeRow, quint32(aRow)),
      TQVRegValue::FromDWord(QVRegValue::ImportResumePendingRow, quint32(aPendingRow)),
      TQVRegValue::FromDWord(QVRegValue::ImportResumePendingKey, quint32(aPendingKey)),
      TQVRegValue::FromString(QVRegValue::ImportResumePendingControl, aPendingControl)};
  return hive->Change([&](TQVRegKey &aRoot) {
    TQVRegKey *key = aRoot.FindOrCreate(path);
    bool changed = false;
    for (const TQVRegValue &v : values)
      changed = key->SetValue(v) || changed;
    return changed;
  });
}

TQVImportResumeStore::~TQVImportResumeStore()
{
  try {
    writeHeld();
  } catch (const ERegistryException &) {
    // The pending checkpoint stored resumes after the same row.
  }
}

bool TQVImportResumeStore::Stored(TQVImportCheckpoint &aCheckpoint) const
{
  TImportMainRegRdr reg;
  if (fSource.isEmpty() || reg.ResumeSource() != fSource)
    return false;
  if (fHeldRow >= 0) {
    aCheckpoint = TQVImportCheckpoint();
    aCheckpoint.CommittedRow = fHeldRow;
    return fHeldRow > 0;
  }
  aCheckpoint.CommittedRow = reg.ResumeRow();
  aCheckpoint.PendingRow = reg.ResumePendingRow();
  aCheckpoint.PendingKey = reg.ResumePendingKey();
  aCheckpoint.PendingControl = reg.ResumePendingControl();
  return aCheckpoint.CommittedRow > 0 || aCheckpoint.PendingRow > 0;
}

// All values in one write: a run that dies meanwhile leaves the checkpoint
// before or the one after, each resuming no later than the rows the
// database holds. Another source's values are replaced with this one's.
void TQVImportResumeStore::Pending(const TQVImportCheckpoint &aCheckpoint)
{
  fHeldRow = -1;
  fLastPending = aCheckpoint;
  TImportMainRegRdr().SetResume(fSource, aCheckpoint.CommittedRow, aCheckpoint.PendingRow, aCheckpoint.PendingKey,
                                aCheckpoint.PendingControl);
}

void TQVImportResumeStore::Committed(int aRow)
{
  // The stored pending batch ends at this row and names the person it
  // saved last: found in the database, it resumes after this row already.
  if (fLastPending.PendingRow == aRow && fLastPending.PendingKey > 0 && fLastPending.PendingRow > 0) {
    fHeldRow = aRow;
    return;
  }
  fHeldRow = -1;
  fLastPending = TQVImportCheckpoint();
  TImportMainRegRdr().SetResume(fSource, aRow, -1, -1, QString());
}

void TQVImportResumeStore::writeHeld()
{
  if (fHeldRow < 0)
    return;
  const int row = fHeldRow;
  fHeldRow = -1;
  fLastPending = TQVImportCheckpoint();
  TImportMainRegRdr reg;
  if (reg.ResumeSource() == fSource)
    reg.SetResume(fSource, row, -1, -1, QString());
}

void TQVImportResumeStore::Finished()
{
  fHeldRow = -1;
  fLastPending = TQVImportCheckpoint();
  TImportMainRegRdr reg;
  if (reg.ResumeSource() == fSource)
    reg.SetResumeSource(QString());
}

int TQVImportRun::ResumeAfter(TQVADOConnection *aCon, const TQVImportCheckpoint &aCheckpoint)
{
  if (aCheckpoint.PendingRow <= aCheckpoint.CommittedRow || aCheckpoint.PendingKey <= 0 || !aCon)
    return aCheckpoint.CommittedRow;
  auto a = aCon->ExecuteSQL(QStringLiteral("select count(*) from QV_NAME where NA_KEY = %1 and NA_CONTROL = %2")
                                .arg(aCheckpoint.PendingKey)
                                .arg(SQLQuotedStr(aCheckpoint.PendingControl)));
  TQVQuery *ds = a->DataSet();
  const bool there = a->ExecSuccess && ds && ds->First() && ds->Field(0).AsInteger() > 0;
  return there ? aCheckpoint.PendingRow : aCheckpoint.CommittedRow;
}

QStringList TQVImportRun::CheckMatchedList(const TDblStrList &aMatched, int aColumnCount)
{
  // A dry build of an empty row walks the list as every row will.
  TQVTableSource none;
  BuildContactFromRow(none, aMatched, TQVImportRunOptions(), false, true);
  QStringList out;
  for (int i = 0; i < aMatched.Count(); ++i) {
    const QString name = aMatched.GetItem(1, i);
    const int column = aMatched.GetItem(2, i).section(QVLinkSep(), 0, 0).toInt();
    if (!fUsed.contains(i))
      out << tr("\"%1\" is not a field of this database or is out of order; it is not imported.").arg(name);
    else if (column < 1 || column > aColumnCount)
      out << tr("\"%1\" names column %2, but the source has %3 columns.").arg(name).arg(column).arg(aColumnCount);
  }
  return out;
}

TQVImportRunResult TQVImportRun::RunImport(TQVRowSource &aSource, const TDblStrList &aMatched,
                                           const TQVImportRunOptions &aOptions, TQVImportProgress *aProgress)
{
  TQVImportRunResult result;
  if (!fFiller || !TQVSecurity::GetWrite(fFiller->AreaRights(TQVRightsArea::Contacts))) {
    IQVFillerRights *rights = fFiller ? fFiller->RightsModel() : nullptr;
    result.Message = tr("The current user, \"%1\" has not been given access to create contacts.  Please contact "
                        "your Quorvane Administrator to obtain access to create contacts.")
                         .arg(rights ? rights->LDAPDN(fFiller->QVLDAPCon()) : QString());
    return result;
  }
  auto *table = dynamic_cast<TQVTableSource *>(&aSource);
  if (table && !table->HasDataSet()) {
    result.Message = table->LastError();
    return result;
  }
  result.Started = true;
  fDup.SetDatabaseName(fDatabaseName);
  fDup.SetUpDuplicateActions(aOptions.Action, aOptions.CheckDisplayName, aOptions.CheckGenQual,
                             aOptions.CheckAddress, aOptions.CheckPhone, aOptions.CheckEmail);
  aSource.SetCreatorName(fCreatorName);
  const int count = aSource.GetContactNumber();
  aSource.StartFirst();
  if (aProgress)
    aProgress->Start(count > 0 ? count : 100);

  // One row; false when it failed (its writes are then undone).
  bool outOfMemory = false;
  const auto buildRow = [&](int aRow, bool aFirstLine) {
    fDup.SetRow(aRow);
    const int failuresBefore = fDup.FailureCount();
    try {
      BuildContactFromRow(aSource, aMatched, aOptions, aFirstLine);
      const TDupImportResult &saved = fDup.LastResult();
      const bool newPerson = saved.PersonSaved && !saved.PersonDuplicate;
      const bool newCompany = saved.CompanySaved && !saved.CompanyDuplicate;
      result.Persons += newPerson ? 1 : 0;
      result.Companies += newCompany ? 1 : 0;
      // A duplicate saved again was appended to or overwritten, or (with
      // "Create Duplicate Contact") made anew.
      result.Updated += (saved.PersonSaved && saved.PersonDuplicate) ? 1 : 0;
      if (fDup.FailureCount() != failuresBefore) {
        ++result.Failed;
        return false;
      }
      if (saved.PersonSaved || saved.CompanySaved)
        ++result.Imported;
      else
        ++result.Skipped;
      result.LastSavedRow = aRow;
      if (newPerson && saved.PersonKey > 0) {
        fBatchNewKey = saved.PersonKey;
        fBatchNewControl = saved.PersonControl;
      }
      return true;
    } catch (const std::bad_alloc &) {
      // Not the row's fault: the run ends here, its batch taken back.
      outOfMemory = true;
      return false;
    } catch (const std::exception &e) {
      // The row is lost, the run goes on; the log says which row and why.
      ++result.Failed;
      LogImportError(tr("Row %1").arg(aRow), QString::fromLocal8Bit(e.what()));
      return false;
    }
  };

  // Rows are written a batch to a transaction: a commit per contact costs
  // more than the contact's own rows. A batch is first written on trust,
  // with no savepoint per row (one costs about as much as the row's own
  // writes); when one of its rows fails, the batch is taken back and
  // written again with each row a piece of its own, so that the failed
  // row alone is left out. A batch the engine took back whole (a
  // deadlock, a lost connection) is read and written again once; the run
  // stops if it is lost again, with every batch before it kept and the
  // place to continue from recorded. Log entries of a batch wait for its
  // commit, so a row written twice is logged once. Written on trust, a
  // row's INSERTs are held back where the engine takes several statements
  // in one exchange, and go to it together just before the next row's
  // first look-up, one round trip to the server for all of them instead
  // of one each. A held row the engine refuses fails the batch as any
  // failed row does, and the batch written again holds nothing back.
  TQVADOConnection *con = fFiller->DBConnection();
  const int batchRows = std::max(1, aOptions.BatchRows);
  const bool firstLine = table && aOptions.ImportFirstLine && table->Kind() == jtText;
  const int firstRow = firstLine ? 0 : 1;
  int committed = std::max(aOptions.ResumeAfterRow, firstRow - 1);
  result.ResumedAfterRow = aOptions.ResumeAfterRow >= firstRow ? aOptions.ResumeAfterRow : -1;
  // The source's cursor at the first row after aRow.
  const auto seekAfter = [&](int aRow) {
    aSource.StartFirst();
    for (int r = 1; r <= aRow; ++r)
      aSource.MoveNext();
  };
  if (committed > 0)
    seekAfter(committed);

  // What the engine's statistics last counted of the tables each row's
  // look-ups and key checks read. Statistics taken while a table was
  // nearly empty make the engine read all of it for each look-up once it
  // has grown, so a table that may have outgrown its figure (rows
  // imported since at least as many as it counted) has them taken again
  // between batches: a few times a run, each time at double the size.
  const QStringList lookedUp{QStringLiteral("QV_NAME"), QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_PHONE"),
                             QStringLiteral("QV_NOTE")};
  QList<qint64> counted;
  for (const QString &t : lookedUp)
    counted << con->StatisticsRows(t);
  int importedAtCount = 0;
  const auto refreshOutgrown = [&] {
    const qint64 since = result.Imported - importedAtCount;
    QStringList stale;
    for (int i = 0; i < lookedUp.size(); ++i)
      if (counted[i] >= 0 && since >= std::max<qint64>(counted[i], kStatisticsRows))
        stale << lookedUp[i];
    if (stale.isEmpty() || !con->UpdateStatistics(stale))
      return;
    for (int i = 0; i < lookedUp.size(); ++i)
      if (stale.contains(lookedUp[i]))
        counted[i] = con->StatisticsRows(lookedUp[i]);
    importedAtCount = result.Imported;
  };

  con->BeginBulkWrite();
  fDup.SetHoldLog(true);
  bool lostTwice = false;
  bool retried = false;
  // Whether the batch under way gives each row a savepoint.
  bool pieces = false;
  int row = committed + 1;
  const int last = count > 0 ? count : (firstLine ? 0 : -1);
  while (row <= last) {
    // One batch: rows row .. batchEnd.
    const TQVImportRunResult before = result;
    const QVImporter::TDupAction::TBatchMark mark = fDup.BatchMark();
    const int batchFirst = row;
    fToday = QVDateTime::DateOf(QVDateTime::Now());
    fBatchNewKey = -1;
    fBatchNewControl.clear();
    bool lost = !con->BeginTrans();
    con->SetHoldRowWrites(!pieces);
    bool stop = false;
    bool failedOnTrust = false;
    int done = batchFirst - 1;
    while (!lost && row <= last && row - batchFirst < batchRows) {
      if (aProgress && aProgress->Cancelled()) {
        stop = true;
        break;
      }
      const bool part = pieces && con->BeginPart();
      const bool ok = buildRow(row, row == 0);
      if (outOfMemory)
        break;
      if (part && con->EndPart(ok) == TQVADOConnection::TPartEnd::Lost)
        lost = true;
      if (!part && !con->InTransaction())
        lost = true;
      // A held row refused meanwhile (this row's or one before it).
      if ((!ok || !con->HeldRowWriteError().isEmpty()) && !pieces && !lost) {
        failedOnTrust = true;
        break;
      }
      if (lost)
        break;
      done = row;
      ++result.Rows;
      if (aProgress && row > 0)
        aProgress->Step(row, QString());
      if (row > 0)
        aSource.MoveNext();
      ++row;
    }
    if (outOfMemory) {
      // Nothing of the batch stays; the batches before it do, and the run
      // can go on after them.
      if (con->InTransaction())
        con->RollbackTrans();
      result = before;
      fDup.BackToBatchMark(mark);
      result.Stopped = true;
      result.Message = tr("The import ran out of memory at row %1 and was stopped; the rows up to row %2 were "
                          "imported and nothing after them.  Lower the setting \"Options\\Limits\\%3\" so that "
                          "such a source is refused by its name, or import it in parts.")
                           .arg(row)
                           .arg(committed)
                           .arg(QString::fromLatin1(QVReaderLimits::JobMemory.Name));
      LogImportError(tr("Row %1").arg(row), result.Message);
      break;
    }
    // The batch's last held rows reach the engine before its checkpoint.
    if (!lost && !failedOnTrust && !con->SendHeldRowWrites()) {
      if (con->InTransaction())
        failedOnTrust = true;
      else
        lost = true;
    }
    if (failedOnTrust) {
      con->RollbackTrans();
      result = before;
      fDup.BackToBatchMark(mark);
      if (con->Killed()) {
        lostTwice = true;
        break;
      }
      pieces = true;
      row = batchFirst;
      seekAfter(batchFirst - 1);
      continue;
    }
    if (!lost) {
      if (fCheckpoints && done >= batchFirst)
        fCheckpoints->Pending({committed, done, fBatchNewKey, fBatchNewControl});
      lost = !con->CommitTrans();
    } else if (con->InTransaction()) {
      con->RollbackTrans();
    }
    if (lost) {
      result = before;
      fDup.BackToBatchMark(mark);
      if (retried || con->Killed()) {
        lostTwice = true;
        break;
      }
      // Once more from the batch's first row, a piece a row.
      retried = true;
      pieces = true;
      row = batchFirst;
      seekAfter(batchFirst - 1);
      continue;
    }
    fDup.WriteHeldLog();
    retried = false;
    pieces = false;
    committed = done;
    if (fCheckpoints && done >= batchFirst)
      fCheckpoints->Committed(committed);
    if (!stop && row <= last)
      refreshOutgrown();
    if (stop) {
      result.Stopped = true;
      break;
    }
  }
  if (count <= 0) {
    result.Message = table && table->Kind() == jtExcel
                         ? tr("Error reading source data, no records found.  Try importing from a different page "
                              "in the Excel file.")
                         : tr("Error reading source data, no records found.");
  }
  con->SetHoldRowWrites(false);
  con->EndBulkWrite();
  fDup.SetHoldLog(false);
  fToday = 0;
  result.LastCommittedRow = committed;
  // Imports are how a database grows: the engine learns its new size, so
  // that searches keep reading through the indexes.
  if (result.Imported > 0) {
    if (con->ProviderType() == ptSQLite)
      con->UpdateStatistics();
    else
      refreshOutgrown();
  }
  if (lostTwice) {
    result.Stopped = true;
    result.Message = tr("The database did not keep the rows after row %1 (%2); they were not imported.  Run the "
                        "import again to continue after row %1.")
                         .arg(committed)
                         .arg(con->Killed() ? tr("the connection was lost") : tr("the transaction was ended by the "
                                                                                  "database"));
    LogImportError(tr("Row %1").arg(committed + 1), result.Message);
  } else if (result.Stopped && !outOfMemory) {
    LogImportError(tr("Row %1").arg(committed),
                   tr("The import was stopped after row %1 of %2; the rows up to it were imported.")
                       .arg(committed)
                       .arg(count));
  } else if (fCheckpoints) {
    fCheckpoints->Finished();
  }
  if (aProgress)
    aProgress->Finish();
  return result;
}
