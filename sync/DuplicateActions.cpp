#include "DuplicateActions.h"

#include "ContactMergeUtil.h"
#include "QVContact.h"
#include "QVDBAccess.h"
#include "QVDBContactIndexes.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVGridIndex.h"
#include "QVSQL.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "Records.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>

#include <exception>

namespace {

QString tr(const char *aText)
{
  return QCoreApplication::translate("TDupAction", aText);
}

constexpr TQVFillOptionsSet kMergeFill = foPhone | foAddress | foCompany | foProperties;

// Field sizes of QV_PHONE.
constexpr int kNumberSize = 25;
constexpr int kAreaCodeSize = 4;
constexpr int kCountryCodeSize = 10;

// Pieces of a text cut at a delimiter; a piece in double quotes keeps the
// delimiters inside it (and loses its quotes), a doubled quote inside
// quotes stands for one.
QStringList splitPieces(const QString &aText, QChar aDelimiter)
{
  QStringList pieces;
  QString piece;
  bool quoted = false;
  for (int i = 0; i < aText.size(); ++i) {
    const QChar c = aText.at(i);
    if (c == QLatin1Char('"')) {
      if (quoted && i + 1 < aText.size() && aText.at(i + 1) == QLatin1Char('"')) {
        piece += c;
        ++i;
      } else {
        quoted = !quoted;
      }
    } else if (c == aDelimiter && !quoted) {
      pieces << piece;
      piece.clear();
    } else {
      piece += c;
    }
  }
  pieces << piece;
  QStringList kept;
  for (const QString &p : pieces)
    if (!p.trimmed().isEmpty())
      kept << p.trimmed();
  return kept;
}

bool isEmptyOfParts(TQVContactWithAddresses *aContact)
{
  return aContact->Phones()->Count() == 0 && aContact->Addresses()->Count() == 0 &&
         aContact->Properties()->Count() == 0;
}

} // namespace

TDupAction::TDupAction(TQVDatamod *aDatamod) : fDatamod(aDatamod) {}

TDupAction::~TDupAction() = default;

TQVDatamod *TDupAction::Datamod() const
{
  return fDatamod ? fDatamod : QVDatamod();
}

TQVDBDataFiller *TDupAction::Filler() const
{
  return Datamod() ? Datamod()->DataFiller() : nullptr;
}

TQVADOConnection *TDupAction::Connection() const
{
  return Filler() ? Filler()->DBConnection() : nullptr;
}

void TDupAction::ReportProblem(const QString &aText)
{
  fMessages << aText;
}

void TDupAction::BackTo(const TMark &aMark)
{
  if (fMessages.size() > aMark.Messages)
    fMessages.resize(aMark.Messages);
  if (fDupList.size() > aMark.DupList)
    fDupList.resize(aMark.DupList);
  NoNameNum = aMark.NoName;
}

QString TDupAction::nameOf(const TQVContactData *aContact) const
{
  return aContact->DisplayName().isEmpty() ? tr("(no name)") : aContact->DisplayName();
}

// ---------------------------------------------------------------------------
// The duplicate query

void TDupAction::SetUpDuplicateActions(int aAction, bool aDisplayName, bool aGenQual, bool aAddress, bool aPhone,
                                       bool aEmail)
{
  fAction = aAction;
  fCheckDisplayName = aDisplayName;
  fCheckGenQual = aGenQual;
  fCheckAddress = aAddress;
  fCheckPhone = aPhone;
  fCheckEmail = aEmail;
  fDupSQL.clear();
  QString where = QStringLiteral("1=2");
  if (aDisplayName || aGenQual || aAddress || aPhone || aEmail) {
    where += QStringLiteral(" OR (1=1 AND QV_NAME.NA_CONTYPE = ?");
    if (aDisplayName)
      where += QStringLiteral(" AND upper(QV_NAME.NA_DISPLAYNAME) = upper(?)");
    if (aGenQual)
      where += QStringLiteral(" AND upper(COALESCE(QV_NAME.NA_GENERATION, '')) = upper(?)");
    if (aAddress)
      where += QStringLiteral(" AND NA_KEY IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE upper(AD_ADDR) IN (?))");
    if (aPhone)
      where += QStringLiteral(" AND NA_KEY IN (SELECT PH_NA_KEY FROM QV_PHONE WHERE PH_PHONE IN (?))");
    if (aEmail)
      where += QStringLiteral(" AND NA_KEY IN (SELECT AD_NA_KEY FROM QV_ADDRESS WHERE upper(AD_EMAIL) IN (?))");
    where += QLatin1Char(')');
  }
  fSQL = QStringLiteral("SELECT DISTINCT NA_KEY FROM QV_NAME WHERE ") + where;
}

namespace {

// Engines on which the display name is looked up through the grid's index
// on it, written as the index holds it (its collation, or MariaDB's
// generated column): the plain comparison is in another collation, which
// no index serves, so every contact of the type would be read for each
// one imported. Equal in the index's collation is not always the same
// text, so the exact comparison follows.
bool namesThroughGridIndex(TADOProviderType aProvider)
{
  return aProvider == ptPostgreSQL || aProvider == ptMySQL;
}

} // namespace

int TDupAction::FindDuplicate(TQVContactData *aContact, QString *aError)
{
  TQVADOConnection *con = Connection();
  if (!con) {
    if (aError)
      *aError = tr("The database connection is not open.");
    return -2;
  }
  const TADOProviderType provider = con->ProviderType();
  // Every value is bound, so that a name or address holding quotes or SQL
  // stays a value; the engine upper-cases both sides alike.
  if (fCopiesAskedOf != con) {
    fUpperCasedCopies = TQVDBContactIndexes::KeepsUpperCasedCopies(con);
    fCopiesAskedOf = con;
    fDupSQL.clear();
  }
  QVariantList values;
  auto *withAddresses = dynamic_cast<TQVContactWithAddresses *>(aContact);
  QStringList streets, emails, phones;
  if (withAddresses) {
    TQVAddressList *addresses = withAddresses->Addresses();
    for (int i = 0; i < addresses->Count(); ++i) {
      const TQVAddress *a = addresses->GetAddress(i);
      if (!a->Addr().trimmed().isEmpty())
        streets << a->Addr().trimmed();
      if (!a->Email().trimmed().isEmpty())
        emails << a->Email().trimmed();
    }
    TQVPhoneList *phoneList = withAddresses->Phones();
    for (int i = 0; i < phoneList->Count(); ++i)
      if (!phoneList->GetPhone(i)->PhoneNum().trimmed().isEmpty())
        phones << phoneList->GetPhone(i)->PhoneNum().trimmed();
  }
  if (!fCheckAddress)
    streets.clear();
  if (!fCheckPhone)
    phones.clear();
  if (!fCheckEmail)
    emails.clear();
  const bool throughIndex = fCheckDisplayName && namesThroughGridIndex(provider);
  if (throughIndex)
    values << aContact->DisplayName();
  if (fCheckDisplayName)
    values << aContact->DisplayName();
  if (fCheckGenQual)
    values << aContact->Generation();
  for (const QStringList *list : {&streets, &phones, &emails})
    for (const QString &v : *list)
      values << v;
  // Nothing left to compare (no criterion, or only lists the contact has
  // no entries for): the contact type alone would make every contact of
  // the type a duplicate.
  if (values.isEmpty())
    return -1;
  // The statement depends only on how many entries of each list the
  // contact has: a run of contacts of one shape builds it once.
  const quint64 shapeKey = (quint64(qMin<qsizetype>(streets.size(), 0xFFFFF)) << 40) |
                           (quint64(qMin<qsizetype>(phones.size(), 0xFFFFF)) << 20) |
                           quint64(qMin<qsizetype>(emails.size(), 0xFFFFF));
  auto known = fDupSQL.constFind(shapeKey);
  if (known == fDupSQL.constEnd()) {
    const QString collate = TQVSQL::ExactCollate(provider);
    // An address column is read through its indexed upper-cased copy where
    // the database keeps one: the same value, found without reading every
    // address.
    auto equalsUpper = [&](const QString &aColumn) {
      return TQVDBContactIndexes::UpperCasedTerm(provider, fUpperCasedCopies, aColumn) + QStringLiteral(" = ") +
             TQVSQL::UpperText(provider, QStringLiteral("?")) + collate;
    };
    QStringList conditions;
    auto listCondition = [&](const QString &aSub, const QString &aColumn, bool aUpper, qsizetype aCount) {
      if (aCount == 0)
        return;
      QStringList terms;
      for (qsizetype i = 0; i < aCount; ++i)
        terms << (aUpper ? equalsUpper(aColumn) : aColumn + QStringLiteral(" = ?") + collate);
      conditions << QStringLiteral("NA_KEY IN (") + aSub + QStringLiteral(" WHERE ") +
                        terms.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    };
    if (throughIndex)
      conditions << QVGridIndex::IndexedSortTerm(provider) + QStringLiteral(" = ") +
                        TQVSQL::UpperText(provider, QStringLiteral("?"));
    if (fCheckDisplayName)
      conditions << equalsUpper(QStringLiteral("QV_NAME.NA_DISPLAYNAME"));
    // A qualifier never given is stored empty or not at all; both match an
    // incoming contact without one.
    if (fCheckGenQual)
      conditions << equalsUpper(QStringLiteral("COALESCE(QV_NAME.NA_GENERATION, '')"));
    listCondition(QStringLiteral("SELECT AD_NA_KEY FROM QV_ADDRESS"), QStringLiteral("AD_ADDR"), true, streets.size());
    listCondition(QStringLiteral("SELECT PH_NA_KEY FROM QV_PHONE"), QStringLiteral("PH_PHONE"), false, phones.size());
    listCondition(QStringLiteral("SELECT AD_NA_KEY FROM QV_ADDRESS"), QStringLiteral("AD_EMAIL"), true, emails.size());
    known = fDupSQL.insert(shapeKey, QStringLiteral("SELECT DISTINCT NA_KEY FROM QV_NAME WHERE QV_NAME.NA_CONTYPE = ? AND ") +
                                         conditions.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY NA_KEY"));
  }
  const QString &sql = known.value();
  fLastLookupSQL = sql;
  values.prepend(static_cast<int>(aContact->ConType()));
  // A null text would bind as NULL, which equals nothing.
  for (QVariant &v : values)
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
      v = QStringLiteral("");
  // A run asks the same shape of question for every contact: where the
  // driver gains from it, the statement is prepared once per connection.
  // MariaDB's driver otherwise prepares and closes a bound statement on
  // every run, two round trips and a fresh plan per contact, so the
  // question is kept prepared there too.
  const bool keepPrepared = con->ReusesPreparedStatements() || provider == ptMySQL;
  if (QSqlQuery *cached = keepPrepared ? con->PreparedStatement(sql) : nullptr) {
    con->CountStatement();
    for (const QVariant &v : values)
      cached->addBindValue(v);
    if (!cached->exec()) {
      if (aError)
        *aError = cached->lastError().text();
      cached->finish();
      return -2;
    }
    const int key = cached->next() ? cached->value(0).toInt() : -1;
    cached->finish();
    return key;
  }
  TQVQuery q(con);
  q.SetSQL(sql);
  for (const QVariant &v : values)
    q.AddBindValue(v);
  if (!q.Open()) {
    if (aError)
      *aError = q.LastError();
    return -2;
  }
  if (!q.First() || q.Eof())
    return -1;
  return q.FieldByName(QStringLiteral("NA_KEY")).AsInteger();
}

// ---------------------------------------------------------------------------
// Phones

bool TDupAction::SplitPhoneNumber(const QString &aText, QString &aCountryCode, QString &aAreaCode, QString &aNumber)
{
  const QString text = aText.trimmed();
  if (text.size() <= kNumberSize)
    return false;
  QStringList pieces = splitPieces(text, text.contains(QLatin1Char(' ')) ? QLatin1Char(' ') : QLatin1Char(','));
  if (pieces.isEmpty())
    return false;
  // From the back: each piece keeps the end that fits its field; what is
  // cut off its front goes in front of the piece before it.
  QString carry;
  auto take = [&](int aFromEnd, int aSize) {
    const int index = pieces.size() - aFromEnd;
    QString piece = carry + (index >= 0 ? pieces.at(index) : QString());
    carry.clear();
    if (piece.size() > aSize) {
      carry = piece.left(piece.size() - aSize);
      piece = piece.right(aSize);
    }
    return piece;
  };
  aNumber = take(1, kNumberSize);
  aAreaCode = take(2, kAreaCodeSize);
  aCountryCode = take(3, kCountryCodeSize);
  return true;
}

void TDupAction::SplitLongPhoneNumbers(TQVContactWithAddresses *aContact)
{
  if (!aContact)
    return;
  TQVPhoneList *phones = aContact->Phones();
  for (int i = 0; i < phones->Count(); ++i) {
    TQVPhone *phone = phones->GetPhone(i);
    QString country, area, number;
    if (!SplitPhoneNumber(phone->PhoneNum(), country, area, number))
      continue;
    if (!number.isEmpty())
      phone->SetPhoneNum(number);
    if (!area.isEmpty())
      phone->SetAreaCode(area);
    if (!country.isEmpty())
      phone->SetCountryCode(country);
  }
}

// ---------------------------------------------------------------------------
// Groups

void TDupAction::SetDupGroup(TQVGroup *aValue)
{
  fDupGroup = aValue;
  fDupGroupName = aValue ? aValue->Description() : QString();
}

TQVGroup *TDupAction::ActiveDupGroup()
{
  if (!fUseDupGroup || !fDupGroup || !Filler() || !Filler()->GroupManager())
    return nullptr;
  return static_cast<TQVGroup *>(Filler()->GroupManager()->GroupList()->ItemByDescription(fDupGroupName));
}

void TDupAction::addToGroup(int aKey, int aGroupKey, const QString &aName)
{
  if (aKey <= 0 || aGroupKey < 0)
    return;
  QString error;
  if (!TQVUtils::AddContactToGroup(Connection(), Filler(), aKey, aGroupKey, &error))
    ReportProblem(error.isEmpty()
                      ? tr("\"%1\" was not added to the group: the group is not available or the contact may not be "
                           "changed.")
                            .arg(aName)
                      : tr("\"%1\" could not be added to the group: %2").arg(aName, error));
}

void TDupAction::addToDupGroup(int aKey, const QString &aName)
{
  if (TQVGroup *group = ActiveDupGroup())
    addToGroup(aKey, group->DBKey(), aName);
}

void TDupAction::AddToDupList(TQVContactData *aContactData)
{
  if (!aContactData || !fDupGroup)
    return;
  fDupList << ADupList{aContactData->DisplayName(), QString(), fDupGroupName};
}

// ---------------------------------------------------------------------------
// The checks and the actions

bool TDupAction::mayModify(int aKey, const TQVContactData *aContact)
{
  TQVDBDataFiller *filler = Filler();
  if (filler && TQVSecurity::GetModify(filler->ItemRights(QStringLiteral("QV_NAME"), aKey)))
    return true;
  ReportProblem(tr("\"%1\" duplicates a contact the current user may not change; it was left as it is.")
                    .arg(nameOf(aContact)));
  return false;
}

bool TDupAction::applyAction(TQVContactData *aContact, int aDupKey, bool aIsPerson)
{
  Q_UNUSED(aIsPerson);
  switch (fAction) {
  case caAppend: {
    if (!mayModify(aDupKey, aContact))
      return false;
    std::unique_ptr<TQVContactData> stored = Filler()->FillContactDataByKey(aDupKey, kMergeFill, 0, 0);
    if (!stored) {
      ReportProblem(tr("The contact \"%1\" duplicates could not be read; \"%1\" was not saved.").arg(nameOf(aContact)));
      return false;
    }
    TCMU::MergeContacts(stored.get(), aContact, Filler()->PropertyManager());
    fMerged = std::move(stored);
    return true;
  }
  case caOverwrite:
    if (!mayModify(aDupKey, aContact))
      return false;
    if (!TCMU::OverwriteContacts(aContact, aDupKey, Filler())) {
      ReportProblem(tr("The contact \"%1\" duplicates could not be read; \"%1\" was not saved.").arg(nameOf(aContact)));
      return false;
    }
    return true;
  case caIgnore:
    return false;
  default:
    return true;
  }
}

bool TDupAction::companyToImport(TQVCompanyData *aCompany, int &aDupKey)
{
  aDupKey = -1;
  if (isEmptyOfParts(aCompany) && aCompany->DisplayName().isEmpty() && aCompany->FirstName().isEmpty() &&
      aCompany->LastName().isEmpty())
    return false;
  if (aCompany->ConType() != ctCompany)
    return false;
  aDupKey = Datamod() ? Datamod()->GetCompanyNAKeyFromDisplayName(aCompany->DisplayName()) : -1;
  if (aCompany->DisplayName().isEmpty())
    aCompany->SetDisplayName(QStringLiteral("No Name ") + QString::number(NoNameNum++));
  if (aDupKey < 0)
    return true;
  fCompanyDup = true;
  if (fAction == caCreateDuplicate) {
    // A named person brought the company in as the employer: the person
    // joins the existing company instead of a copy of it.
    if (fPersonHasName) {
      const int saved = fAction;
      fAction = caAppend;
      const bool result = applyAction(aCompany, aDupKey, false);
      fAction = saved;
      return result;
    }
    AddToDupList(aCompany);
    return true;
  }
  return applyAction(aCompany, aDupKey, false);
}

bool TDupAction::personToImport(TQVPersonData *aPerson, int &aDupKey)
{
  aDupKey = -1;
  const bool empty =
      aPerson->ConType() == ctCompany
          ? aPerson->DisplayName().isEmpty() && aPerson->FirstName().isEmpty() && aPerson->LastName().isEmpty()
          : isEmptyOfParts(aPerson) && aPerson->DisplayName().isEmpty() && aPerson->Gender().isEmpty() &&
                aPerson->Comment().isEmpty() && aPerson->FirstName().isEmpty() && aPerson->MiddleName().isEmpty() &&
                aPerson->LastName().isEmpty() && aPerson->Salutation().isEmpty() && aPerson->Generation().isEmpty();
  if (empty)
    return false;
  if (aPerson->DisplayName().isEmpty())
    aPerson->SetDisplayName(QStringLiteral("No Name ") + QString::number(NoNameNum++));
  QString error;
  aDupKey = FindDuplicate(aPerson, &error);
  if (aDupKey == -2) {
    aDupKey = -1;
    ReportProblem(tr("Duplicates of \"%1\" could not be looked up, so it was not saved: %2")
                      .arg(nameOf(aPerson), error));
    return false;
  }
  if (aDupKey < 0)
    return true;
  fPersonDup = true;
  if (fAction == caCreateDuplicate) {
    AddToDupList(aPerson);
    return true;
  }
  return applyAction(aPerson, aDupKey, true);
}

void TDupAction::prepareForSave(TQVContactWithAddresses *aContact)
{
  aContact->SetRevision(1);
  // A contact that already exists keeps the name of whoever created it,
  // and a source that names itself as the creator keeps its name.
  if (aContact->DBKey() <= 0 && aContact->Creator().isEmpty())
    aContact->SetCreator(QVCreatorName());
  SplitLongPhoneNumbers(aContact);
}

bool TDupAction::hasCompanyLink(int aPersonKey)
{
  if (aPersonKey <= 0 || !Connection())
    return false;
  TQVQuery q(Connection());
  q.SetSQL(QStringLiteral("SELECT NL_KEY FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = ?"));
  q.AddBindValue(aPersonKey);
  if (!q.Open()) {
    ReportProblem(tr("The company link of a contact could not be read: %1").arg(q.LastError()));
    return false;
  }
  return q.First() && !q.Eof();
}

TDupImportResult TDupAction::ImportContact(TQVPersonData *aPersonData, TQVCompanyData *aCompanyData, int GroupKey)
{
  TDupImportResult result;
  fPersonDup = false;
  fCompanyDup = false;
  fPersonLinked = false;
  fPersonHasName = aPersonData && (!aPersonData->FirstName().isEmpty() || !aPersonData->LastName().isEmpty());
  TQVDBDataFiller *filler = Filler();
  if (!filler) {
    ReportProblem(tr("The database is not open; nothing was saved."));
    return result;
  }

  // The company the person is to be linked to: the one saved now or the
  // existing one it duplicates.
  int linkKey = -1;
  QString linkName, linkControl;

  if (aCompanyData) {
    try {
      int dupKey = -1;
      fMerged.reset();
      const bool import = companyToImport(aCompanyData, dupKey);
      result.CompanyDuplicate = fCompanyDup;
      if (import) {
        TQVContactWithAddresses *record =
            fMerged ? static_cast<TQVContactWithAddresses *>(fMerged.get()) : aCompanyData;
        prepareForSave(record);
        const bool flagPair = fCompanyDup && fAction == caCreateDuplicate && !fPersonHasName;
        if (flagPair) {
          addToDupGroup(dupKey, nameOf(aCompanyData));
          record->SetDBKey(-1);
        }
        if (filler->SaveItem(record)) {
          if (fMerged) {
            aCompanyData->SetDBKey(record->DBKey());
            aCompanyData->SetGuidKey(record->GuidKey());
            aCompanyData->SetModified(false);
          }
          result.CompanySaved = true;
          result.CompanyKey = record->DBKey();
          linkKey = record->DBKey();
          linkName = record->DisplayName();
          linkControl = record->GuidKey();
          if (flagPair)
            addToDupGroup(record->DBKey(), nameOf(record));
          if (GroupKey != -1)
            addToGroup(record->DBKey(), GroupKey, nameOf(record));
        } else {
          ReportProblem(tr("The company \"%1\" could not be saved: %2").arg(nameOf(record), record->ExecError()));
        }
      } else if (dupKey > 0) {
        // Not changed (ignored, or not the user's to change): the person
        // still belongs to the company that exists.
        linkKey = dupKey;
        linkName = aCompanyData->DisplayName();
        linkControl = Datamod()->GetControlFromKey(Connection(), dupKey);
        result.CompanyKey = dupKey;
      }
    } catch (const std::exception &e) {
      ReportProblem(tr("The company \"%1\" could not be saved: %2")
                        .arg(nameOf(aCompanyData), QString::fromLocal8Bit(e.what())));
    }
    fMerged.reset();
  }

  if (aPersonData) {
    try {
      int dupKey = -1;
      fMerged.reset();
      const bool import = personToImport(aPersonData, dupKey);
      result.PersonDuplicate = fPersonDup;
      if (import) {
        auto *record = fMerged ? static_cast<TQVContactWithAddresses *>(fMerged.get()) : aPersonData;
        prepareForSave(record);
        if (aCompanyData && !aCompanyData->DisplayName().isEmpty() && linkKey > 0) {
          fPersonLinked = hasCompanyLink(record->DBKey());
          if (!(fAction == caAppend && fPersonLinked)) {
            // The person's save writes its company too, so the company
            // goes in as it is stored (active, with its names), never as a
            // bare key that would blank it.
            std::unique_ptr<TQVContactData> stored = filler->FillContactDataByKey(linkKey, 0, 0, 0);
            auto *storedCompany = dynamic_cast<TQVCompanyData *>(stored.get());
            TQVCompanyData company;
            if (storedCompany)
              company.Assign(*storedCompany);
            company.SetDBKey(linkKey);
            company.SetDisplayName(linkName);
            company.SetGuidKey(linkControl);
            company.SetModified(false);
            record->SetCompany(&company);
          }
        }
        const bool flagPair = fPersonDup && fAction == caCreateDuplicate;
        if (flagPair) {
          addToDupGroup(dupKey, nameOf(aPersonData));
          record->SetDBKey(-1);
        }
        if (filler->SaveItem(record)) {
          if (fMerged) {
            aPersonData->SetDBKey(record->DBKey());
            aPersonData->SetGuidKey(record->GuidKey());
            aPersonData->SetModified(false);
          }
          result.PersonSaved = true;
          result.PersonKey = record->DBKey();
          result.PersonControl = record->GuidKey();
          if (flagPair)
            addToDupGroup(record->DBKey(), nameOf(record));
          if (GroupKey != -1)
            addToGroup(record->DBKey(), GroupKey, nameOf(record));
        } else {
          ReportProblem(tr("The contact \"%1\" could not be saved: %2").arg(nameOf(record), record->ExecError()));
        }
      }
    } catch (const std::exception &e) {
      ReportProblem(tr("The contact \"%1\" could not be saved: %2")
                        .arg(nameOf(aPersonData), QString::fromLocal8Bit(e.what())));
    }
    fMerged.reset();
  }
  return result;
}
