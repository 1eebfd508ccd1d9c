/*
 * Builds the statements for the sections of the contact summary window and reloads their list
 * through the data filler. A section's key decides between update and insert, and both write the
 * same upper-cased name, height and order.
 */
#include "QVCSA.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"

namespace {

QString num(int aValue)
{
  return QString::number(aValue);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVCSA

QString TQVCSA::MakeSQL(TQVQuery *aDS)
{
  if (!Modified())
    return {};
  // Only the written text is upper-cased, fDescription keeps its case: "Notes" goes out as "NOTES"
  // but still reads "Notes" in memory.
  const QString name = SQLQuotedStr(fDescription.toUpper());
  if (fDBKey > 0)
    return QStringLiteral("update QV_CSA set CS_NAME = ") + name + QStringLiteral(", ") +
           QStringLiteral("CS_HEIGHT") + QStringLiteral(" = ") + num(fHeight) + QStringLiteral(", ") +
           QStringLiteral("CS_ORDER") + QStringLiteral(" = ") + num(fOrder) + QStringLiteral(" where ") +
           QStringLiteral("CS_KEY") + QStringLiteral(" = ") + num(fDBKey);
  // Only a section without a positive key gets here, so an update never uses up a new key.
  fInsertKey = MakePrimKey(QStringLiteral("QV_CSA"), QStringLiteral("CS_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("insert into QV_CSA (CS_KEY, CS_NAME, CS_HEIGHT, CS_ORDER) ") + QStringLiteral("values (") +
         num(fInsertKey) + QLatin1Char(',') + name + QLatin1Char(',') + num(fHeight) + QLatin1Char(',') +
         num(fOrder) + QLatin1Char(')');
}

bool TQVCSA::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_CSA"), QStringLiteral("CS_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVCSAList

bool TQVCSAList::Refresh()
{
  TQVDBDataFiller *filler = Filler();
  if (!filler)
    return true;
  // Saving comes first, as the fill below replaces what the list holds.
  if (!filler->SaveItem(this))
    return false;
  return filler->FillCSAList(this);
}

void TQVCSA::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_CSA"))
      .Add(QStringLiteral("CS_NAME"), fDescription);
}
