/*
 * Lists, stores and fetches report templates in the database and converts them to and from files.
 * The query methods build their statement into fLastSQL before running it, so LastSQL shows the
 * statement that failed, and on failure they copy the query's error into fLastError. Results come
 * back through reference parameters. The static helpers touch no database: ReadTemplateFile and
 * ProposedDescription supply what Import takes, while EncodeTemplate and ExportFileName turn a
 * stored template into the bytes and path of a file.
 */
#include "QVReportTemplates.h"

#include "QVAnsi.h"
#include "QVDBAccess.h"
#include "QVDateTime.h"
#include "QVReaderLimits.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

bool TQVReportTemplates::Folders(QList<TFolder> &aFolders)
{
  aFolders.clear();
  fLastSQL = QStringLiteral("SELECT * FROM ") + ReportTableNames().Folder + QStringLiteral(" ") +
             QStringLiteral("ORDER BY FO_FOLDERNAME");
  TQVQuery query(fADOCon);
  query.SetSQL(fLastSQL);
  if (!query.Open()) {
    fLastError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aFolders << TFolder{query.FieldByName(QStringLiteral("FO_FOLDERID")).AsInteger(),
                        query.FieldByName(QStringLiteral("FO_FOLDERNAME")).AsString(),
                        query.FieldByName(QStringLiteral("FO_PARENTID")).AsInteger()};
  return true;
}

bool TQVReportTemplates::Items(int aFolderKey, QList<TItem> &aItems)
{
  aItems.clear();
  // The key is an int, so putting it into the text needs no quoting. Ordering by id after name
  // keeps reports of the same name in a steady order.
  fLastSQL = QStringLiteral("SELECT IT_ITEMID, IT_ITEMNAME FROM ") + ReportTableNames().Item + QStringLiteral(" ") +
             QStringLiteral("WHERE IT_FOLDERID = ") + QString::number(aFolderKey) +
             QStringLiteral(" ORDER BY IT_ITEMNAME, IT_ITEMID");
  TQVQuery query(fADOCon);
  query.SetSQL(fLastSQL);
  if (!query.Open()) {
    fLastError = query.LastError();
    return false;
  }
  for (query.First(); !query.Eof(); query.Next())
    aItems << TItem{query.FieldByName(QStringLiteral("IT_ITEMID")).AsInteger(),
                    query.FieldByName(QStringLiteral("IT_ITEMNAME")).AsString()};
  return true;
}

bool TQVReportTemplates::Import(int aFolderKey, const QString &aDescription, const QString &aTemplate)
{
  // Every value is bound: a decimal comma, an apostrophe or a template of
  // any size reaches the engine unchanged.
  fLastSQL = QStringLiteral("INSERT INTO ") + ReportTableNames().Item +
             QStringLiteral(" (IT_FOLDERID,IT_ITEMNAME,IT_ITEMSIZE,IT_ITEMTYPE,IT_MODIFIED,IT_DELETED,IT_TEMPLATE) ") +
             QStringLiteral("VALUES (?,?,?,?,?,?,?)");
  TQVQuery query(fADOCon);
  query.SetSQL(fLastSQL);
  // The values are bound by position and must follow the column list above, from IT_FOLDERID to
  // IT_TEMPLATE.
  query.AddBindValue(aFolderKey);
  query.AddBindValue(aDescription);
  // Counts UTF-16 units, not bytes: "é" counts 1 although it takes two bytes in UTF-8.
  query.AddBindValue(int(aTemplate.size()));
  query.AddBindValue(1);
  query.AddBindValue(double(QVDateTime::Now()));
  // A null that still carries the type double, so IT_DELETED is stored as NULL.
  query.AddBindValue(QVariant(QMetaType::fromType<double>()));
  query.AddBindValue(aTemplate);
  if (!query.ExecSQL()) {
    fLastError = query.LastError();
    return false;
  }
  return true;
}

bool TQVReportTemplates::Template(int aItemKey, QString &aTemplate)
{
  fLastSQL = QStringLiteral("SELECT IT_TEMPLATE FROM ") + ReportTableNames().Item +
             QStringLiteral(" WHERE IT_ITEMID = ") + QString::number(aItemKey);
  TQVQuery query(fADOCon);
  query.SetSQL(fLastSQL);
  if (!query.Open()) {
    fLastError = query.LastError();
    return false;
  }
  // The query itself succeeded, so there is no engine error to pass on; the report may have been
  // deleted since it was listed.
  if (query.IsEmpty()) {
    fLastError = tr("The report no longer exists.");
    return false;
  }
  const QVariant value = query.FieldByName(QStringLiteral("IT_TEMPLATE")).AsVariant();
  // A blob column gives bytes, a text column text.
  aTemplate = value.typeId() == QMetaType::QByteArray ? QString::fromUtf8(value.toByteArray()) : value.toString();
  return true;
}

QString TQVReportTemplates::ProposedDescription(const QString &aFileName)
{
  QString name = QFileInfo(aFileName).fileName();
  // Cuts at the first match: "Sales.rtm.rtm" gives "Sales", and a name without ".rtm" is kept
  // whole.
  const int at = name.indexOf(QLatin1String(".rtm"));
  if (at >= 0)
    name.truncate(at);
  return name;
}

QString TQVReportTemplates::DecodeTemplate(const QByteArray &aBytes)
{
  // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
  // would wait for more input and the fallback below would not be taken.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(aBytes);
  if (!utf8.hasError())
    return text;
  return QVAnsi::DecodeTextFile(aBytes);
}

bool TQVReportTemplates::ReadTemplateFile(const QString &aPath, QString &aTemplate, QString &aError)
{
  aTemplate.clear();
  QFile in(aPath);
  if (!in.open(QIODevice::ReadOnly)) {
    aError = QCoreApplication::translate("TfrmImportReports", "The report file \"%1\" could not be read: %2")
                 .arg(aPath, in.errorString());
    return false;
  }
  QByteArray bytes;
  // QVReadFileWithin fills aError itself; aTemplate was cleared above and stays empty on failure.
  if (!QVReadFileWithin(in, QVReaderLimits::ReportFile, bytes, aError))
    return false;
  aTemplate = DecodeTemplate(bytes);
  return true;
}

QByteArray TQVReportTemplates::EncodeTemplate(const QString &aTemplate)
{
  return aTemplate.toUtf8();
}

QString TQVReportTemplates::ExportFileName(const QString &aFolder, const QString &aDescription)
{
  QString name;
  // Replaces one character by one: "Q1/Q2: Sales" becomes "Q1_Q2_ Sales".
  for (const QChar c : aDescription)
    name += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32 ||
             c == QChar(0x7f))
                ? QLatin1Char('_')
                : c;
  name = name.trimmed();
  // An empty name also counts as only dots; it is replaced by zero underscores, stays empty and
  // becomes "report" below. A name of ".." becomes "__".
  bool onlyDots = true;
  for (const QChar c : name)
    onlyDots = onlyDots && c == QLatin1Char('.');
  if (onlyDots)
    name = QString(name.size(), QLatin1Char('_'));
  if (name.isEmpty())
    name = QStringLiteral("report");
  return QDir(aFolder).filePath(name + QStringLiteral(".rtm"));
}
