#include "ImportActDb.h"

#include "QVContact.h"
#include "QVDateTime.h"
#include "QVHistory.h"

class TActDbfDatabase::TDbfView : public TActView
{
public:
  explicit TDbfView(const TQVImportTable &aTable) : fTable(aTable) {}
  void Lookup(int, const QString &, int) override { fRow = 0; }
  bool IsEOF() override { return fRow >= fTable.Rows.size(); }
  void MoveFirst() override { fRow = 0; }
  void MoveNext() override { ++fRow; }
  int RecordCount() override { return int(fTable.Rows.size()); }
  int FieldCount() override { return int(fTable.Fields.size()); }
  QVariant FieldIDAt(int aPosition) override { return aPosition; }
  QString Label(const QVariant &aFieldID) override { return fTable.Fields.value(aFieldID.toInt() - 1); }
  QString Data(const QVariant &aField) override
  {
    return IsEOF() ? QString() : fTable.Rows.at(fRow).value(aField.toInt() - 1);
  }
  void SetContactScope(const QString &) override {}

private:
  const TQVImportTable &fTable;
  int fRow = 0;
};

TActDbfDatabase::TActDbfDatabase() = default;
TActDbfDatabase::~TActDbfDatabase() = default;

bool TActDbfDatabase::Open(const QString &aPath)
{
  fOpen = TQVDBFTable::Read(aPath, fTable, fError);
  fContacts = std::make_unique<TDbfView>(fTable);
  return fOpen;
}

TActView *TActDbfDatabase::Contact()
{
  return fOpen ? fContacts.get() : nullptr;
}

TImportAct::TImportAct(std::unique_ptr<TActDatabase> aDatabase)
    : fActDb(aDatabase ? std::move(aDatabase) : std::make_unique<TActDbfDatabase>())
{
}

TImportAct::~TImportAct()
{
  if (fActDb && fActDb->IsOpen())
    fActDb->Close();
}

QString TImportAct::HistoryNotice()
{
  return tr("ACT! activities and notes cannot be read here: only the contacts of the .dbf file are imported.");
}

bool TImportAct::ConnectToDb(const QString &dbName, const QString &UName, const QString &Password)
{
  fDBName = dbName;
  fUName = UName;
  fPassword = Password;
  fLastError.clear();
  fLogin = fActDb->Open(dbName);
  if (!fLogin) {
    fLastError = fActDb->LastError();
    return false;
  }
  if (fActDb->IsMultiUser()) {
    fActDb->validateuser(UName, Password);
    fLogin = !fActDb->Error();
    fAlreadyLoggedIn = fLogin;
    if (!fLogin)
      fLastError = tr("The user \"%1\" could not be validated for \"%2\".").arg(UName, dbName);
  }
  return fLogin;
}

void TImportAct::GetColumns(QStringList &ColNames)
{
  ColNames.clear();
  fLabels.clear();
  TActView *contacts = fLogin ? fActDb->Contact() : nullptr;
  if (!contacts)
    return;
  contacts->Lookup(26, QString(), 1);
  if (contacts->IsEOF())
    return;
  for (int p = fActDb->FirstColumnPosition(); p <= contacts->FieldCount(); ++p)
    fLabels << contacts->Label(contacts->FieldIDAt(p));
  ColNames = fLabels;
}

int TImportAct::GetContactNumber()
{
  TActView *contacts = fLogin ? fActDb->Contact() : nullptr;
  return contacts ? contacts->RecordCount() : 0;
}

void TImportAct::keepRecord()
{
  TActView *contacts = fActDb->Contact();
  if (!contacts || contacts->IsEOF())
    return;
  fValues.clear();
  fStrContactID = contacts->Data(1);
  for (int p = fActDb->FirstColumnPosition(); p <= contacts->FieldCount(); ++p)
    fValues << contacts->Data(contacts->FieldIDAt(p));
}

void TImportAct::StartFirst()
{
  if (TActView *contacts = fLogin ? fActDb->Contact() : nullptr) {
    contacts->MoveFirst();
    keepRecord();
  }
}

void TImportAct::MoveNext()
{
  if (TActView *contacts = fLogin ? fActDb->Contact() : nullptr) {
    contacts->MoveNext();
    keepRecord();
  }
}

bool TImportAct::GetByIndex(int aIndex, QString &aResult)
{
  aResult.clear();
  if (aIndex < 1 || aIndex > fValues.size())
    return false;
  aResult = fValues.at(aIndex - 1);
  return true;
}

void TImportAct::Histories(TQVPersonData *PersonTCD)
{
  if (!PersonTCD || !fLogin)
    return;
  auto add = [&](int aType, const QString &aSubject, const QString &aNote, const QString &aDate) {
    TQVHistory *history = PersonTCD->Histories()->New();
    if (!history)
      return;
    if (!aSubject.isEmpty())
      history->SetSubject(aSubject);
    history->HistNote()->SetNote(aNote);
    history->SetHistType(TQVHistType(aType));
    history->SetDate(QVImportCells::DateOrNow(aDate));
    history->SetCreator(fCreatorName);
    history->SetUseHistDate(true);
  };
  if (TActView *activities = fActDb->IsOpen() ? fActDb->ACTIVITY() : nullptr) {
    activities->SetContactScope(fStrContactID);
    for (activities->MoveFirst(); !activities->IsEOF(); activities->MoveNext()) {
      const int kind = activities->Data(25).toInt();
      const QString text = activities->Data(27);
      // A long text gives the subject its first 250 characters; a short
      // one leaves the activity's own subject.
      const QString subject = text.isEmpty() ? QString() : (text.size() > 250 ? text.left(250) : activities->Data(26));
      add(kind != 0 ? htNote : htIncomingCall, subject, text, activities->Data(28));
    }
  }
  if (TActView *notes = fActDb->IsOpen() ? fActDb->NOTEHISTORY() : nullptr) {
    notes->SetContactScope(fStrContactID);
    for (notes->MoveFirst(); !notes->IsEOF(); notes->MoveNext()) {
      const QString kindText = notes->Data(25);
      const int kind = kindText.toInt();
      if (kind == 3)
        continue;
      const QString text = notes->Data(26);
      const int type = kind == 0 ? htOutgoingCall : (kind == 1 || kind == 2) ? htIncomingCall : htNote;
      add(type, QVImportCells::Subject250(text), text, notes->Data(200));
    }
  }
}
