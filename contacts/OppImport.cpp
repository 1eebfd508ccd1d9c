/*
 * Turns a sheet read by TQVSheetFile into new opportunities of one contact. DestinationTree lists
 * what can be filled, AutoMatch or Link pairs source columns with those nodes, and each pairing
 * lives twice: as the node's Matched text for the matching step, and as a TImportMap for Run. Run
 * reads only the map list, never the tree, and walks it once per row to fill a fresh record.
 * Everything it saves sits in one database transaction, so a bad cell, a failed save or a cancel
 * undoes the earlier rows too. A row with an unknown template is only counted and passed over.
 */
#include "OppImport.h"

#include "ContactHistoryRules.h"
#include "OppBulkWriter.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunity.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValueText.h"
#include "QVSheetFile.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <optional>

// The list takes ownership. aItem must not be null, because Remove by name, GeneratePrint and Run
// dereference the items without a check. The returned pointer stays valid while the vector grows,
// since only the owning pointers move, and ends when the item is removed, replaced or cleared.
TImportMap *TImportMapList::Add(std::unique_ptr<TImportMap> aItem)
{
  fItems.push_back(std::move(aItem));
  return fItems.back().get();
}

TImportMap *TImportMapList::Insert(int aIndex, std::unique_ptr<TImportMap> aItem)
{
  // An index outside the list is pulled to the nearest end: with 3 items, -5 inserts at the front
  // and 99 becomes 3, which appends.
  aIndex = qBound(0, aIndex, Count());
  return fItems.insert(fItems.begin() + aIndex, std::move(aItem))->get();
}

TImportMap *TImportMapList::Items(int aIndex) const
{
  return aIndex >= 0 && aIndex < Count() ? fItems[size_t(aIndex)].get() : nullptr;
}

// With an index outside the list nothing changes, and aItem is freed when the call ends because
// this function already owns it.
void TImportMapList::SetItems(int aIndex, std::unique_ptr<TImportMap> aItem)
{
  if (aIndex >= 0 && aIndex < Count())
    fItems[size_t(aIndex)] = std::move(aItem);
}

bool TImportMapList::Remove(TImportMap *aItem)
{
  for (auto it = fItems.begin(); it != fItems.end(); ++it)
    if (it->get() == aItem) {
      // Erasing invalidates the iterator, so the loop has to be left at once.
      fItems.erase(it);
      return true;
    }
  return false;
}

bool TImportMapList::Remove(const QString &aDestName)
{
  for (auto it = fItems.begin(); it != fItems.end(); ++it)
    if ((*it)->DestName() == aDestName) {
      fItems.erase(it);
      return true;
    }
  return false;
}

QString TImportMapList::GeneratePrint() const
{
  QStringList lines;
  for (const auto &m : fItems)
    lines << QStringLiteral("Source Field: ") + m->SourceName() + QStringLiteral("\t\tSource Index: ") +
                 QString::number(m->SourceIndex()) + QStringLiteral("\t\tDest Field: ") + m->DestName() +
                 QStringLiteral("\t\tPropDefKey: ") + QString::number(m->PIKey());
  return lines.join(QStringLiteral("\r\n"));
}

// ---------------------------------------------------------------------------

QStringList TOppImport::MainFields()
{
  // The order matters to both callers: it is the column order of the template file and the order
  // of the first nodes in the destination tree.
  return {TemplateField(), StatusField(), DiscussedField(), ClosedField(), EstDateField()};
}

int TOppImport::SourceKindForPath(const QString &aPath)
{
  return TQVSheetFile::IsWorkbookPath(aPath) ? skExcel : skCSV;
}

QString TOppImport::TemplateHeader(TQVDBDataFiller &aFiller)
{
  QStringList fields = MainFields();
  // Without a list of definitions the header still holds the five main fields.
  if (TQVPropDefsList *defs = aFiller.OpportunityManager()->OppFilterPropDefs())
    for (int i = 0; i < defs->Count(); ++i)
      fields << defs->GetPropDef(i)->Description();
  return TQVSheetFile::CSVLine(fields);
}

// Main fields come before the tabs, which AutoMatch relies on: a source column that equals a main
// field is taken there before any property of the same name is looked at. A tab node has no key of
// its own (-1); only its children carry the definition keys that Run looks up.
QList<TImportDestNode> TOppImport::DestinationTree(TQVDBDataFiller &aFiller)
{
  QList<TImportDestNode> tree;
  for (const QString &field : MainFields())
    tree << TImportDestNode{field, -1, {}, {}};
  TQVPropertyManager *props = aFiller.PropertyManager();
  TQVTabList *tabs = props ? props->OpportunityTabs() : nullptr;
  for (int i = 0; tabs && i < tabs->Count(); ++i) {
    TQVTab *tab = tabs->GetTab(i);
    TImportDestNode node{tab->Name(), -1, {}, {}};
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int d = 0; defs && d < defs->Count(); ++d)
      node.Children << TImportDestNode{defs->GetPropDef(d)->Description(), defs->GetPropDef(d)->DBKey(), {}, {}};
    tree << node;
  }
  return tree;
}

void TOppImport::AutoMatch(const QStringList &aSourceFields, QList<TImportDestNode> &aTree, TImportMapList &aMaps)
{
  for (int s = 0; s < aSourceFields.size(); ++s) {
    const QString &source = aSourceFields.at(s);
    for (TImportDestNode &node : aTree) {
      if (!node.Matched.isEmpty())
        continue;
      if (!node.Children.isEmpty()) {
        // There is no break after a hit, here or in the loop over the tabs, so one source column
        // reaches the property on each tab that shows it. The Matched test keeps an earlier link,
        // so a second source column with the same name does not replace the first.
        for (TImportDestNode &child : node.Children)
          if (child.Matched.isEmpty() && child.Caption == source) {
            child.Matched = source;
            auto map = std::make_unique<TImportMap>(source, s, child.Caption, -1);
            map->SetPIKey(child.PIKey);
            aMaps.Add(std::move(map));
          }
      } else if (node.Caption == source) {
        node.Matched = source;
        aMaps.Add(std::make_unique<TImportMap>(source, s, node.Caption, -1));
        // A main field ends the search for this column, so the tabs behind it are not tried.
        break;
      }
    }
  }
}

bool TOppImport::Link(const QString &aSourceName, int aSourceIndex, TImportDestNode &aNode, TImportMapList &aMaps,
                      QString &aError)
{
  if (!aNode.Matched.isEmpty()) {
    aError = tr("The ") + QLatin1Char('"') + aNode.Caption + QLatin1Char('"') + tr(" destination field has ") +
             tr("already been associated.  Please unlink it before attempting ") + tr("to link with another field.");
    return false;
  }
  // The mark and the map must change together: Matched blocks a second link to this node and
  // answers TemplateMatched, while the map is what Run reads.
  aNode.Matched = aSourceName;
  auto map = std::make_unique<TImportMap>(aSourceName, aSourceIndex, aNode.Caption, -1);
  map->SetPIKey(aNode.PIKey);
  aMaps.Add(std::move(map));
  return true;
}

void TOppImport::Unlink(TImportDestNode &aNode, TImportMapList &aMaps)
{
  aNode.Matched.clear();
  aMaps.Remove(aNode.Caption);
}

// To be asked before Run: with no link to the template field Run finds no template for any row, so
// it would create nothing and count each row as skipped. A tree without that node also answers
// false.
bool TOppImport::TemplateMatched(const QList<TImportDestNode> &aTree)
{
  for (const TImportDestNode &node : aTree)
    if (node.Caption == TemplateField())
      return !node.Matched.isEmpty();
  return false;
}

QString TOppImport::TemplateNotMatchedText()
{
  return tr("The Opportunity Template field has not been matched up.  ") +
         tr("This is a required field, please match it to a field from ") +
         tr("the source file before continuing.");
}

// aValue may be overwritten even when the answer is false, so callers use it only after true. A
// numeric workbook cell is taken directly, without a detour through text that would depend on a
// locale.
bool TOppImport::CellToNumber(const QVariant &aCell, double &aValue)
{
  if (aCell.typeId() == QMetaType::Double) {
    aValue = aCell.toDouble();
    return std::isfinite(aValue);
  }
  const QString text = aCell.toString().trimmed();
  bool ok = false;
  // The file's own form first, then the desktop's. "inf" and "nan" read
  // as numbers there, but no amount is one.
  aValue = QLocale::c().toDouble(text, &ok);
  if (!ok)
    aValue = QLocale().toDouble(text, &ok);
  return ok && std::isfinite(aValue);
}

bool TOppImport::CellToDate(const QVariant &aCell, double &aValue)
{
  QDateTime at;
  if (aCell.typeId() == QMetaType::QDateTime) {
    at = aCell.toDateTime();
  } else if (aCell.typeId() == QMetaType::Double) {
    // A workbook date without a date format: its serial day number.
    aValue = aCell.toDouble();
    return true;
  } else {
    const QString text = aCell.toString().trimmed();
    // Each format must fit the whole text, so the order does not change the result: "2024-03-05
    // 14:30" fails the first three and is read by the last. Text that fits none of them goes to
    // DateFromText below.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd hh:mm:ss"),
                                  QStringLiteral("yyyy-MM-ddThh:mm:ss"), QStringLiteral("yyyy-MM-dd hh:mm")}) {
      at = QDateTime::fromString(text, format);
      if (at.isValid())
        break;
    }
    if (!at.isValid()) {
      double date = 0;
      if (TQVPropertyValueText::DateFromText(text, date)) {
        aValue = date;
        return true;
      }
    }
  }
  if (!at.isValid())
    return false;
  aValue = QVDateTime::FromQDateTime(at);
  return true;
}

namespace
{

// Which cell of a record a map reads.
QVariant cellOf(const TQVSheetFile &aSource, int aRow, const TImportMap &aMap)
{
  return aSource.Cell(aRow, aMap.SourceIndex());
}

// Blank text counts as empty, but a numeric 0 does not: a cell holding 0 sets an amount to 0,
// while an empty one leaves the field of the new record untouched.
bool isEmptyCell(const QVariant &aCell)
{
  return aCell.isNull() || (aCell.typeId() == QMetaType::QString && aCell.toString().trimmed().isEmpty());
}

} // namespace

TOppImport::TResult TOppImport::Run(TQVDBDataFiller &aFiller, int aNAKey, const TQVSheetFile &aSource,
                                    const TImportMapList &aMaps, const QString &aSubmittedBy,
                                    const TProgress &aProgress)
{
  TResult result;
  // Checked before the transaction starts, so a refusal has nothing to roll back.
  if (!TContactHistoryRules::HasModify(aFiller, aNAKey)) {
    result.Error = TContactHistoryRules::NoModifyContactText(aFiller);
    return result;
  }
  TQVOppManager *om = aFiller.OpportunityManager();
  TQVOppTemplateList *templates = om->OppTemplateList();
  TQVOppStatusList *statuses = om->OppStatusList();
  TQVPropertyManager *props = aFiller.PropertyManager();
  TQVADOConnection *con = aFiller.DBConnection();
  if (!con->BeginTrans()) {
    result.Error = tr("The import could not be started: the database refused a transaction.");
    return result;
  }
  // For use only after BeginTrans has succeeded. The rollback removes the rows saved so far, so
  // their count and keys are cleared as well; otherwise the caller would get keys of records that
  // do not exist.
  const auto fail = [&](const QString &aError) {
    con->RollbackTrans();
    result.Error = aError;
    result.Created = 0;
    result.NewKeys.clear();
    return result;
  };
  // Many rows go through statements prepared once, without reading each
  // row back; an engine that cannot try a taken key again inside the
  // transaction saves the records one by one.
  std::optional<TOppBulkWriter> bulk;
  if (TOppBulkWriter::Supports(con))
    bulk.emplace(con);
  const int count = aSource.RowCount();
  for (int r = 0; r < count; ++r) {
    // Row numbers as the sheet shows them: the header is row 1.
    const int sheetRow = r + 2;
    // The last three texts go in with a single arg call, so a cell that itself contains "%4" is
    // shown as it is and not filled in.
    const auto badCell = [&](const TImportMap &aMap, const QVariant &aCell, const QString &aWhat) {
      return tr("Row %1, column \"%2\": \"%3\" is not a valid %4. Nothing was imported.")
          .arg(sheetRow)
          .arg(aMap.SourceName(), TQVSheetFile::CellText(aCell), aWhat);
    };
    // A new record for each row, so a value from one row cannot carry over to the next. The
    // initial status set here remains when the status column is not mapped or its cell is empty.
    TQVOpp opp;
    opp.SetOwnerDBKey(aNAKey);
    if (statuses)
      opp.SetOppStatus(statuses->InitialStatus());
    bool save = true;
    bool templateSet = false;
    for (int m = 0; m < aMaps.Count(); ++m) {
      const TImportMap &map = *aMaps.Items(m);
      const QVariant cell = cellOf(aSource, r, map);
      const QString dest = map.DestName();
      if (dest == TemplateField()) {
        TQVOppTemplate *t = templates ? templates->OppTemplateByDescription(TQVSheetFile::CellText(cell)) : nullptr;
        if (t) {
          opp.SetOppTemplateKey(t->DBKey());
          templateSet = true;
        } else {
          // The remaining maps are still processed, so an unreadable amount or date in a row with
          // an unknown template ends the whole import.
          save = false;
        }
      } else if (dest == StatusField()) {
        if (!isEmptyCell(cell))
          opp.SetStatus(TQVSheetFile::CellText(cell).trimmed(), statuses);
      } else if (dest == DiscussedField() || dest == ClosedField()) {
        if (isEmptyCell(cell))
          continue;
        double value = 0;
        if (!CellToNumber(cell, value))
          return fail(badCell(map, cell, tr("number")));
        if (dest == DiscussedField())
          opp.SetDollarsDiscussed(value);
        else
          opp.SetDollarsClosed(value);
      } else if (dest == EstDateField()) {
        if (isEmptyCell(cell))
          continue;
        double value = 0;
        if (!CellToDate(cell, value))
          return fail(badCell(map, cell, tr("date")));
        opp.SetEstimatedCompletionDate(value);
      } else if (map.PIKey() >= 0) {
        // The definition is looked up by key; if it is not found, the cell is ignored and the row
        // is still saved.
        TQVPropDef *def = props ? props->PropDefByKey(map.PIKey()) : nullptr;
        if (!def || isEmptyCell(cell))
          continue;
        // The value is created before its cell is converted. That leaves no half-filled value
        // behind, because a failed conversion ends the run before this record is saved.
        TQVProperty *value = opp.Properties()->New();
        value->SetPropDefKey(def->DBKey());
        value->SetPropDef(def);
        QString error;
        bool ok = true;
        if (def->PropType() == ptDate) {
          double date = 0;
          ok = CellToDate(cell, date);
          if (ok)
            value->SetDateValue(date);
        } else if ((def->PropType() == ptInteger || def->PropType() == ptFloat) &&
                   cell.typeId() == QMetaType::Double) {
          // The conversion to int drops the fraction: a cell of 7.9 is stored as 7. The text
          // branch below does the same.
          if (def->PropType() == ptInteger)
            value->SetIntegerValue(int(cell.toDouble()));
          else
            value->SetFloatValue(cell.toDouble());
        } else if (def->PropType() == ptInteger || def->PropType() == ptFloat) {
          double number = 0;
          ok = CellToNumber(cell, number);
          if (ok && def->PropType() == ptInteger)
            value->SetIntegerValue(int(number));
          else if (ok)
            value->SetFloatValue(number);
        } else {
          ok = TQVPropertyValueText::StoreText(*value, def->PropType(), def->View(), TQVSheetFile::CellText(cell),
                                               error);
        }
        if (!ok)
          return fail(badCell(map, cell, def->PropType() == ptDate ? tr("date") : tr("number")));
      }
    }
    // templateSet is also false when no map leads to the template field, so such rows are counted
    // here too.
    if (!save || !templateSet) {
      ++result.SkippedUnknownTemplate;
    } else {
      opp.SetSubmittedBy(aSubmittedBy);
      QString error;
      const bool saved = bulk ? bulk->Write(opp, error) : aFiller.SaveItem(&opp);
      // The two ways of saving report differently: the bulk writer fills error, SaveItem leaves
      // its text on the record.
      if (!saved)
        return fail(tr("Row %1 could not be saved: %2").arg(sheetRow).arg(bulk ? error : opp.ExecError()));
      ++result.Created;
      result.NewKeys << opp.DBKey();
    }
    // Called after skipped rows as well, so 3 rows give 1, 2 and 3 of 3. The commit comes after
    // the loop, so even a false on the last row undoes everything.
    if (aProgress && !aProgress(r + 1, count))
      return fail(tr("The import was cancelled. Nothing was imported."));
  }
  if (!con->CommitTrans())
    return fail(tr("The imported opportunities could not be written."));
  // Done only after the commit has succeeded; each failing path has returned before this point.
  if (bulk)
    bulk->KeepKeyHints();
  result.Ok = true;
  return result;
}
