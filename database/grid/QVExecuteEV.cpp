/*
 * Fills Qt item models and a text document with the phones, addresses, property values and history
 * of one contact or opportunity, and writes edited contact properties back. The shared tree
 * fillers and both classes send their statements through runSub, whose null result means there is
 * nothing to show. TExecuteContactEV loads a record in Init, turns it into rows in refresh, and
 * afterwards edits that same record: SetRowText changes a value in memory, SaveRow stores it,
 * while PickLinked and RemoveLinked do both at once. TExecuteOppEV only reads, in a single FillEV
 * call.
 */
#include "QVExecuteEV.h"

#include "CLU.h"
#include "QVContact.h"
#include "QVContactPicker.h"
#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVDataModule.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVPropertyValueText.h"
#include "QVSQL.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "Records.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace {

// An unset function counts as shown, so the panels fill even if SetShown was never called.
bool shown(const TEVShown &aShown)
{
  return !aShown || aShown();
}

QString organizationLabel()
{
  return QVRecords().DBWordOr(2002, "Organization");
}

// Qt items are editable by default, so the flag is cleared on each one to keep the trees
// display-only.
QStandardItem *readOnlyItem(const QString &aText)
{
  auto *item = new QStandardItem(aText);
  item->setEditable(false);
  return item;
}

// The number of texts fixes the number of columns. The items have no owner until the row is
// appended to a model or parent item, which then takes them over.
QList<QStandardItem *> rowOf(const QStringList &aTexts)
{
  QList<QStandardItem *> row;
  for (const QString &text : aTexts)
    row << readOnlyItem(text);
  return row;
}

// The two top rows, the contact's own first, then its company's.
QPair<QStandardItem *, QStandardItem *> addRoots(QStandardItemModel *aTree, const QString &aOwnCaption,
                                                 int aColumns)
{
  // Both lists start with one caption and grow together, so a single loop pads them. With aColumns
  // 5, each gets four empty texts after its caption.
  QStringList own{aOwnCaption}, company{organizationLabel()};
  while (own.size() < aColumns)
    own << QString(), company << QString();
  aTree->appendRow(rowOf(own));
  aTree->appendRow(rowOf(company));
  // Rows 0 and 1 are the new roots only because the callers clear the model first.
  return {aTree->item(0), aTree->item(1)};
}

// Gives null for a missing connection, a failed statement or a result without a data set, so
// callers need just one test. They hold on to the returned action for as long as they read its
// DataSet().
std::unique_ptr<TQVDBAction> runSub(TQVADOConnection *aADOCon, IQVSQL &&aSQL)
{
  if (!aADOCon)
    return nullptr;
  auto action = aADOCon->ExecuteSQL(aSQL.GetSQLValue());
  if (!action->ExecSuccess || !action->DataSet())
    return nullptr;
  return action;
}

} // namespace

// Returns false with an empty tree when the query can't run. A query that finds no phones still
// returns true and leaves the two root rows standing without children.
bool QVFillPhoneTree(QStandardItemModel *aTree, TQVADOConnection *aADOCon, int aNAKey, bool aWithParts)
{
  aTree->clear();
  aTree->setColumnCount(aWithParts ? 5 : 2);
  // The statement is built before runSub can test the connection, so a null one has to be handled
  // here as well.
  auto action = runSub(aADOCon, TSubPhoneSQL(aADOCon ? aADOCon->ProviderType() : ptUnknownProvider, aNAKey));
  if (!action)
    return false;
  auto [own, company] = addRoots(aTree, TExecuteContactEV::ContactPhonesCaption(), aWithParts ? 5 : 2);
  TQVQuery *ds = action->DataSet();
  // First() guards against an empty result; after that, Eof() ends the loop.
  for (bool row = ds->First(); row && !ds->Eof(); ds->Next()) {
    const QString cc = ds->FieldByName(QStringLiteral("PH_COUNTRYCODE")).AsString(),
                  ac = ds->FieldByName(QStringLiteral("PH_AREACODE")).AsString(),
                  phone = ds->FieldByName(QStringLiteral("PH_PHONE")).AsString();
    QStringList texts{ds->FieldByName(QStringLiteral("PH_DESCRIPTION")).AsString(),
                      TQVUtils::CalcPhoneNumber(cc, ac, phone, ds->FieldByName(QStringLiteral("PH_EXTENSION")).AsString())};
    // These land in columns 2 to 4, the order TEVPhoneColumn declares. The extension gets no
    // column of its own and is only handed to CalcPhoneNumber.
    if (aWithParts)
      texts << cc << ac << phone;
    // Any key other than the contact's own goes under the company. For aNAKey 12, a row with
    // PH_NA_KEY 12 hangs under the first root and one with 40 under the second.
    QStandardItem *parent = ds->FieldByName(QStringLiteral("PH_NA_KEY")).AsInteger() == aNAKey ? own : company;
    parent->appendRow(rowOf(texts));
  }
  return true;
}

bool QVFillAddrTree(QStandardItemModel *aTree, TQVADOConnection *aADOCon, int aNAKey)
{
  aTree->clear();
  // QStandardItemModel::clear() also drops the columns, so the count is set again after it.
  aTree->setColumnCount(2);
  auto action = runSub(aADOCon, TSubAddrSQL(aADOCon ? aADOCon->ProviderType() : ptUnknownProvider, aNAKey));
  if (!action)
    return false;
  auto [own, company] = addRoots(aTree, TExecuteContactEV::ContactAddressCaption(), 2);
  const TQVRecords &words = QVRecords();
  // The order here is the order on screen, below the street. The labels are looked up once and
  // reused for every address.
  const QList<QPair<QString, const char *>> fields = {
      {words.DBWordOr(2302, "City"), "AD_CITY"},       {words.DBWordOr(2303, "State"), "AD_STATE"},
      {words.DBWordOr(2304, "Postal Code"), "AD_ZIP"}, {words.DBWordOr(2305, "Country"), "AD_COUNTRY"},
      {words.DBWordOr(2306, "Email"), "AD_EMAIL"},     {words.DBWordOr(2307, "Web Site"), "AD_URL"}};
  TQVQuery *ds = action->DataSet();
  for (bool row = ds->First(); row && !ds->Eof(); ds->Next()) {
    QStandardItem *parent = ds->FieldByName(QStringLiteral("AD_NA_KEY")).AsInteger() == aNAKey ? own : company;
    // The description heads the address and leaves its second column empty; street and fields
    // become its children.
    QList<QStandardItem *> address = rowOf({ds->FieldByName(QStringLiteral("AD_DESCRIPTION")).AsString(), QString()});
    parent->appendRow(address);
    // The street's first line stands beside its label, further lines
    // under it.
    QString street = ds->FieldByName(QStringLiteral("AD_ADDR")).AsString();
    // The pair has to be replaced before the single carriage return. The other way round, "a\r\nb"
    // would become "a\n\nb" and show an extra blank line.
    street.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = street.split(QLatin1Char('\n'));
    QList<QStandardItem *> streetRow = rowOf({words.DBWordOr(2301, "Address"), lines.value(0)});
    address.first()->appendRow(streetRow);
    for (int i = 1; i < lines.size(); ++i)
      streetRow.first()->appendRow(rowOf({QString(), lines.at(i)}));
    // Empty fields get their row too, so every address has the same shape.
    for (const auto &[label, column] : fields)
      address.first()->appendRow(rowOf({label, ds->FieldByName(QLatin1String(column)).AsString()}));
  }
  return true;
}

// ---------------------------------------------------------------------------

TExecuteContactEV::TExecuteContactEV(QStandardItemModel *aPhoneTreeList, QStandardItemModel *aAddrTreeList,
                                     std::function<void()> aPropertiesFilled)
    : fPhoneTreeList(aPhoneTreeList), fAddrTreeList(aAddrTreeList), fPropertiesFilled(std::move(aPropertiesFilled))
{
}

// Defined here because the header only forward-declares TQVContactData, and unique_ptr needs the
// complete type to delete it.
TExecuteContactEV::~TExecuteContactEV() = default;

// Only stores the functions; they are asked at the next refresh, so a panel that becomes visible
// later needs another Init to fill.
void TExecuteContactEV::SetShown(TEVShown aPhone, TEVShown aAddr, TEVShown aProp)
{
  fPhoneShown = std::move(aPhone);
  fAddrShown = std::move(aAddr);
  fPropShown = std::move(aProp);
}

// A rejected call returns before any field changes, so the previous contact stays loaded and
// shown.
void TExecuteContactEV::Init(TQVADOConnection *aADOCon, int aNAKey, const QStringList &aPIKeys)
{
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !aADOCon || aNAKey < 0)
    return;
  const int type = datamod->GetConTypeFromKey(aNAKey);
  if (type < ctPerson || type > ctProject)
    return;
  fADOCon = aADOCon;
  fNAKey = aNAKey;
  fConType = TQVContactType(type);
  fPIKeys = aPIKeys;
  // Gathers the property names from all tabs of this contact type; fillProperties drops requested
  // keys whose name is not among them.
  fAllNames.clear();
  TQVDBDataFiller *filler = datamod->DataFiller();
  if (TQVPropertyManager *pm = filler ? filler->PropertyManager() : nullptr) {
    // A project lists what the company tabs list.
    TQVTabList *tabs = fConType == ctPerson ? pm->PersonTabs() : pm->CompanyTabs();
    for (int i = 0; tabs && i < tabs->Count(); ++i)
      fAllNames << tabs->GetTab(i)->ListOfPropNames();
  }
  // Dropped before loading, so that without a filler no record of the previous contact remains
  // under the new key.
  fRecord.reset();
  if (filler)
    fRecord = filler->FillContactDataByKey(aNAKey, foProperties, 0, 0);
  // Comes last because fillProperties reads the record, the names and the keys set above.
  refresh();
}

// The callback runs here too, so the owner of the property panel sees the emptied rows.
void TExecuteContactEV::Clear()
{
  fNAKey = -1;
  fConType = ctUnknownConType;
  fRecord.reset();
  fRows.clear();
  fPhoneTreeList->clear();
  fAddrTreeList->clear();
  if (fPropertiesFilled)
    fPropertiesFilled();
}

// Each panel is emptied even when hidden, so nothing of the previous contact lingers in it. The
// callback runs whether or not any property rows were made.
void TExecuteContactEV::refresh()
{
  fPhoneTreeList->clear();
  if (shown(fPhoneShown))
    QVFillPhoneTree(fPhoneTreeList, fADOCon, fNAKey, true);
  fAddrTreeList->clear();
  if (shown(fAddrShown))
    QVFillAddrTree(fAddrTreeList, fADOCon, fNAKey);
  fRows.clear();
  if (shown(fPropShown))
    fillProperties();
  if (fPropertiesFilled)
    fPropertiesFilled();
}

void TExecuteContactEV::fillProperties()
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  TQVPropertyManager *pm = filler ? filler->PropertyManager() : nullptr;
  if (!fRecord || !pm || fPIKeys.isEmpty())
    return;
  // The values come from the loaded record; the statement only tells
  // whether the definitions' views can be read at all.
  if (!runSub(fADOCon, TPropertiesSQL(fNAKey, fPIKeys, fADOCon->ProviderType())))
    return;
  // Rows follow the order of the requested keys. Text that is no number, an unknown definition, a
  // name outside the contact's tabs or a view not handled below is skipped without a message.
  for (const QString &keyText : fPIKeys) {
    bool ok = false;
    const int key = keyText.trimmed().toInt(&ok);
    TQVPropDef *def = ok ? pm->PropDefByKey(key) : nullptr;
    if (!def || !fAllNames.contains(def->Name(), Qt::CaseInsensitive))
      continue;
    const int view = def->View();
    if (view != QVPropView::EditField && view != QVPropView::DateField && view != QVPropView::DropDownEditable &&
        view != QVPropView::DropDownReadOnly && !QVPropView::IsLinked(view))
      continue;
    TEVPropertyRow row;
    row.PIKey = key;
    row.Caption = def->Name();
    row.View = view;
    row.Type = def->PropType();
    // Null when the contact has no value for this definition yet; the row still appears, and
    // propertyOf can make the value on the first edit.
    TQVProperty *prop = fRecord->Properties()->PropertyByPropDef(def);
    if (QVPropView::IsLinked(view)) {
      // A linked property stores a contact key. Only keys above 0 are resolved to a name, so the
      // -1 written by RemoveLinked shows as empty text.
      const int linked = prop ? prop->IntegerValue() : -1;
      row.Text = linked > 0 ? datamod->GetContactDisplayNameFromKey(fADOCon, linked) : QString();
    } else {
      row.Text = TQVPropertyValueText::ValueText(prop, def->PropType());
    }
    // The pair is listed first in the pattern so it counts as one break. "Red\r\nGreen\n\nBlue"
    // gives three choices, the blank line being skipped.
    if (view == QVPropView::DropDownEditable || view == QVPropView::DropDownReadOnly)
      row.Items = def->List().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
    // The caption tells the user; the ReadOnly flag is what the editing methods test.
    if (!TQVSecurity::GetModify(datamod->GetEffectiveRights(fADOCon, key, QStringLiteral("QV_PID")))) {
      row.Caption += QStringLiteral(" {READ ONLY}");
      row.ReadOnly = true;
    }
    fRows << row;
  }
}

// Finds the record's value behind a row through its definition key. With aMake a missing value is
// added to the record in memory, tied to the contact; without it the result is null, which callers
// take as no value.
TQVProperty *TExecuteContactEV::propertyOf(int aRow, bool aMake)
{
  if (!fRecord || aRow < 0 || aRow >= fRows.size())
    return nullptr;
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  TQVPropDef *def = filler ? filler->PropertyManager()->PropDefByKey(fRows.at(aRow).PIKey) : nullptr;
  if (!def)
    return nullptr;
  TQVPropertyList *list = fRecord->Properties();
  if (TQVProperty *prop = list->PropertyByPropDef(def))
    return prop;
  if (!aMake)
    return nullptr;
  TQVProperty *prop = list->New();
  prop->SetPropDef(def);
  prop->SetNameKey(fNAKey);
  return prop;
}

// A missing or unmodified value counts as success, since there is nothing to write. False can come
// with an empty aError when no data filler is available.
bool TExecuteContactEV::saveProperty(TQVProperty *aProp, QString &aError)
{
  aError.clear();
  if (!aProp || !aProp->Modified())
    return true;
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!filler)
    return false;
  aProp->SetNameKey(fNAKey);
  if (filler->SaveItem(aProp))
    return true;
  aError = aProp->ExecError();
  return false;
}

// Changes the value in memory only; SaveRow writes it. Linked rows are refused because their text
// is a display name while the value is a key.
bool TExecuteContactEV::SetRowText(int aRow, const QString &aText, QString &aError)
{
  aError.clear();
  if (aRow < 0 || aRow >= fRows.size() || fRows.at(aRow).ReadOnly || QVPropView::IsLinked(fRows.at(aRow).View))
    return false;
  TQVProperty *prop = propertyOf(aRow, true);
  if (!prop)
    return false;
  TEVPropertyRow &row = fRows[aRow];
  if (!TQVPropertyValueText::StoreText(*prop, row.Type, row.View, aText, aError))
    return false;
  // Set only after StoreText accepted the input, so rejected text never replaces the row's last
  // good one.
  row.Text = aText;
  return true;
}

// Rows that can't be edited report success, so leaving them raises no error. A row without a value
// is not given one just by being left.
bool TExecuteContactEV::SaveRow(int aRow, QString &aError)
{
  aError.clear();
  if (aRow < 0 || aRow >= fRows.size() || fRows.at(aRow).ReadOnly)
    return true;
  return saveProperty(propertyOf(aRow, false), aError);
}

// Reads the key from the record, as the row's Text holds only the display name.
int TExecuteContactEV::LinkedKey(int aRow) const
{
  if (!fRecord || aRow < 0 || aRow >= fRows.size())
    return -1;
  TQVProperty *prop = fRecord->Properties()->PropertyByPropDefKey(fRows.at(aRow).PIKey);
  return prop ? prop->IntegerValue() : -1;
}

// False with an empty aError means the row was refused or no contact was chosen; a failed save
// brings the data layer's message.
bool TExecuteContactEV::PickLinked(int aRow, QString &aError)
{
  aError.clear();
  if (aRow < 0 || aRow >= fRows.size() || fRows.at(aRow).ReadOnly || !QVPropView::IsLinked(fRows.at(aRow).View))
    return false;
  const int view = fRows.at(aRow).View;
  // Persons and organizations narrow the picker to their kind; any other linked view offers all
  // contacts.
  const int kind = view == QVPropView::LinkedPersons         ? pckPersons
                   : view == QVPropView::LinkedOrganizations ? pckCompanies
                                                             : pckAllContacts;
  int key = -1;
  if (!PickContact(key, kind, false) || key < 0)
    return false;
  TQVProperty *prop = propertyOf(aRow, true);
  if (!prop)
    return false;
  prop->SetIntegerValue(key);
  if (!saveProperty(prop, aError))
    return false;
  fRows[aRow].Text = QVDatamod()->GetContactDisplayNameFromKey(fADOCon, key);
  return true;
}

// A row that never had a value skips the save and still succeeds with its text cleared.
bool TExecuteContactEV::RemoveLinked(int aRow, QString &aError)
{
  aError.clear();
  if (aRow < 0 || aRow >= fRows.size() || fRows.at(aRow).ReadOnly || !QVPropView::IsLinked(fRows.at(aRow).View))
    return false;
  TQVProperty *prop = propertyOf(aRow, false);
  if (prop) {
    prop->SetIntegerValue(-1);
    if (!saveProperty(prop, aError))
      return false;
  }
  fRows[aRow].Text.clear();
  return true;
}

QString TExecuteContactEV::RemoveQuestion()
{
  return tr("Quorvane is about to remove the Kinlet from the current contact.  Are you sure you want to continue?");
}

// ---------------------------------------------------------------------------

TExecuteOppEV::TExecuteOppEV(QStandardItemModel *aPropInspector, QStandardItemModel *aPhoneTreeList,
                             QStandardItemModel *aAddrTreeList, QTextDocument *aHistRichEdit, TRTFReader aReadRTF)
    : fPropInspector(aPropInspector), fPhoneTreeList(aPhoneTreeList), fAddrTreeList(aAddrTreeList),
      fHistRichEdit(aHistRichEdit), fReadRTF(std::move(aReadRTF))
{
}

void TExecuteOppEV::SetShown(TEVShown aPhone, TEVShown aAddr, TEVShown aProp, TEVShown aHist)
{
  fPhoneShown = std::move(aPhone);
  fAddrShown = std::move(aAddr);
  fPropShown = std::move(aProp);
  fHistShown = std::move(aHist);
}

// Each panel is optional: a null model or document passed to the constructor skips it. History
// must stay the last panel, because its early returns leave the whole method.
void TExecuteOppEV::FillEV(TQVADOConnection *aADOCon, int aNAKey, int aOOKey, const QStringList &aPIKeys,
                           int aNumOfHistories)
{
  fNAKey = aNAKey;
  fOOKey = aOOKey;
  fPIKeys = aPIKeys;
  fNumOfHistories = aNumOfHistories;
  fHistories.clear();
  const TADOProviderType provider = aADOCon ? aADOCon->ProviderType() : ptUnknownProvider;

  if (fPhoneTreeList) {
    fPhoneTreeList->clear();
    if (shown(fPhoneShown))
      QVFillPhoneTree(fPhoneTreeList, aADOCon, aNAKey, false);
  }
  if (fAddrTreeList) {
    fAddrTreeList->clear();
    if (shown(fAddrShown))
      QVFillAddrTree(fAddrTreeList, aADOCon, aNAKey);
  }
  if (fPropInspector) {
    fPropInspector->clear();
    fPropInspector->setColumnCount(2);
    TQVDatamod *datamod = QVDatamod();
    TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
    TQVPropertyManager *pm = filler ? filler->PropertyManager() : nullptr;
    if (shown(fPropShown) && pm && !aPIKeys.isEmpty()) {
      // One statement fetches all requested properties as columns of a single row, unlike the
      // contact panel, which reads a loaded record.
      if (auto action = runSub(aADOCon, TOppPropertiesSQL(aOOKey, aPIKeys, provider))) {
        TQVQuery *ds = action->DataSet();
        const bool row = ds->First();
        for (const QString &keyText : aPIKeys) {
          bool ok = false;
          const int key = keyText.trimmed().toInt(&ok);
          TQVPropDef *def = ok ? pm->PropDefByKey(key) : nullptr;
          if (!def)
            continue;
          // Key 17 is read from column PVDATA17. If the row or the column is missing, the property
          // is still listed with an empty value.
          const QString column = QStringLiteral("PVDATA") + QString::number(key);
          QList<QStandardItem *> items = rowOf(
              {def->Name(), row && ds->HasField(column) ? ds->FieldByName(column).AsString() : QString()});
          // Keeps the definition key on the name item, so a row can be traced back to its
          // property.
          items.first()->setData(key, Qt::UserRole);
          fPropInspector->appendRow(items);
        }
      }
    }
  }
  if (fHistRichEdit) {
    if (!shown(fHistShown))
      return;
    auto action = runSub(aADOCon, TOppHistoriesSQL(provider, aOOKey, aNumOfHistories));
    if (!action)
      return;
    fHistRichEdit->clear();
    TQVQuery *ds = action->DataSet();
    QTextCursor cursor(fHistRichEdit);
    const QLocale locale;
    // Makes every entry but the first open a new paragraph, so the document has no blank line at
    // the top.
    bool first = true;
    for (bool row = ds->First(); row && !ds->Eof(); ds->Next()) {
      // Engines that take no row limit in the statement stop here.
      if (aNumOfHistories > 0 && fHistories.size() >= aNumOfHistories)
        break;
      TEVOppHistory entry;
      const QDateTime when = QVDateTime::ToQDateTime(ds->FieldByName(QStringLiteral("OH_DATE")).AsDateTime());
      entry.Heading = QVDateTime::ShortDateText(when.date(), locale) + QLatin1Char(' ') +
                      locale.toString(when.time(), QLocale::ShortFormat) + QStringLiteral(" : ") +
                      ds->FieldByName(QStringLiteral("OH_SUBJECT")).AsString();
      entry.Note = ds->FieldByName(QStringLiteral("NO_NOTE")).AsString();
      entry.RTF = IsRTFText(entry.Note);
      fHistories << entry;
      if (!first)
        cursor.insertBlock();
      first = false;
      cursor.insertText(entry.Heading);
      // The first block ends the heading, the second leaves an empty line before the note.
      cursor.insertBlock();
      cursor.insertBlock();
      // The note is read into a document of its own and copied over as a fragment, so the reader
      // never touches the entries already written. Without a reader, even a note marked as RTF
      // goes in as raw text.
      if (entry.RTF && fReadRTF) {
        QTextDocument note;
        fReadRTF(note, entry.Note);
        cursor.insertFragment(QTextDocumentFragment(&note));
      } else {
        cursor.insertText(entry.Note);
      }
      // Puts the dashed rule on a line of its own below the note.
      cursor.insertBlock();
      cursor.insertText(QString(52, QLatin1Char('-')));
    }
  }
}
