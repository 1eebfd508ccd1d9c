#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TQVDBDataFiller;
class TQVSheetFile;

// One link between a source column and a destination field.
class TImportMap
{
public:
  TImportMap() = default;
  TImportMap(const QString &aSourceName, int aSourceIndex, const QString &aDestName, int aDestIndex)
      : fSourceName(aSourceName), fSourceIndex(aSourceIndex), fDestName(aDestName), fDestIndex(aDestIndex)
  {
  }

  const QString &SourceName() const { return fSourceName; }
  void SetSourceName(const QString &aValue) { fSourceName = aValue; }
  int SourceIndex() const { return fSourceIndex; }
  void SetSourceIndex(int aValue) { fSourceIndex = aValue; }
  const QString &DestName() const { return fDestName; }
  void SetDestName(const QString &aValue) { fDestName = aValue; }
  int DestIndex() const { return fDestIndex; }
  void SetDestIndex(int aValue) { fDestIndex = aValue; }
  // The property definition key; -1 when the destination is no property.
  int PIKey() const { return fPIKey; }
  void SetPIKey(int aValue) { fPIKey = aValue; }

private:
  QString fSourceName;
  int fSourceIndex = -1;
  QString fDestName;
  int fDestIndex = -1;
  int fPIKey = -1;
};

// The mapping of an import; owns its items.
class TImportMapList
{
public:
  int Count() const { return int(fItems.size()); }
  TImportMap *Add(std::unique_ptr<TImportMap> aItem);
  TImportMap *Insert(int aIndex, std::unique_ptr<TImportMap> aItem);
  TImportMap *First() const { return fItems.empty() ? nullptr : fItems.front().get(); }
  TImportMap *Last() const { return fItems.empty() ? nullptr : fItems.back().get(); }
  TImportMap *Items(int aIndex) const;
  void SetItems(int aIndex, std::unique_ptr<TImportMap> aItem);
  // Removes (and frees) that item; false when it is not in the list.
  bool Remove(TImportMap *aItem);
  // Removes the first item whose destination is that name (case-sensitive).
  bool Remove(const QString &aDestName);
  void Clear() { fItems.clear(); }
  // One line per item: "Source Field: ..\t\tSource Index: ..\t\tDest Field:
  // ..\t\tPropDefKey: ..", lines joined by CR LF.
  QString GeneratePrint() const;

private:
  std::vector<std::unique_ptr<TImportMap>> fItems;
};

// A field the import can fill: a main field, or a property tab with one
// child per definition.
struct TImportDestNode
{
  QString Caption;
  int PIKey = -1;
  QList<TImportDestNode> Children;
  // The source column linked to it; empty when none.
  QString Matched;
};

// The import of opportunities for one contact from a spreadsheet or CSV
// file: the template header, the destinations, the column matching and the
// run. The run writes every row in one transaction: a cell that does not
// convert writes nothing and is named by row and column.
class TOppImport
{
  Q_DECLARE_TR_FUNCTIONS(TOppImport)

public:
  static QString TemplateField() { return QStringLiteral("Opportunity Template"); }
  static QString StatusField() { return QStringLiteral("Opportunity Status"); }
  static QString DiscussedField() { return QStringLiteral("Amount Discussed"); }
  static QString ClosedField() { return QStringLiteral("Amount Closed"); }
  static QString EstDateField() { return QStringLiteral("Estimated Completion Date"); }
  static QStringList MainFields();

  // The source type after a path was chosen: a name ending in ".xls" or
  // ".xlsx" (letter case aside) is a workbook, any other a CSV file.
  static int SourceKindForPath(const QString &aPath);

  // The template file's one line: the main fields, then every definition
  // on the opportunity tabs, in RFC 4180 form (a name with a comma is
  // quoted).
  static QString TemplateHeader(TQVDBDataFiller &aFiller);
  // The destinations: the main fields, then one node per opportunity tab
  // with its definitions.
  static QList<TImportDestNode> DestinationTree(TQVDBDataFiller &aFiller);

  // Links every source column to the destinations of the same name
  // (case-sensitive): a main field once, a property on every tab it is on.
  static void AutoMatch(const QStringList &aSourceFields, QList<TImportDestNode> &aTree, TImportMapList &aMaps);
  // Links a source column to a node; false with the message when the node
  // is already matched.
  static bool Link(const QString &aSourceName, int aSourceIndex, TImportDestNode &aNode, TImportMapList &aMaps,
                   QString &aError);
  static void Unlink(TImportDestNode &aNode, TImportMapList &aMaps);
  static bool TemplateMatched(const QList<TImportDestNode> &aTree);
  static QString TemplateNotMatchedText();

  struct TResult
  {
    bool Ok = false;
    int Created = 0;
    // Rows whose template text names no template; nothing was written for
    // them.
    int SkippedUnknownTemplate = 0;
    QList<int> NewKeys;
    QString Error;
  };
  // Progress: rows done and the row count; answering false stops the
  // import (nothing is written).
  using TProgress = std::function<bool(int aDone, int aCount)>;
  // Creates one opportunity of aNAKey per record of the sheet read. Needs
  // the Modify right on the contact. aSubmittedBy names the user.
  static TResult Run(TQVDBDataFiller &aFiller, int aNAKey, const TQVSheetFile &aSource, const TImportMapList &aMaps,
                     const QString &aSubmittedBy, const TProgress &aProgress = {});

  // The conversions of a cell; false when it does not read.
  static bool CellToNumber(const QVariant &aCell, double &aValue);
  static bool CellToDate(const QVariant &aCell, double &aValue);
};
