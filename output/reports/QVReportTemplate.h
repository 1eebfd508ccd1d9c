#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

// One thing printed in a band; positions and sizes in millimetres from the
// band's top left corner.
struct TQVReportElement
{
  enum TKind { ekText, ekField, ekPageNumber, ekDate, ekCount, ekSum };
  TKind Kind = ekText;
  // A text (ekText, ekPageNumber: "[Page]", "[Pages]", "[Date]", "[Title]"
  // and "[Var:name]" are filled in) or a field name (ekField, ekSum).
  QString Text;
  double X = 0, Y = 0, Width = 40, Height = 5;
  double FontSize = 10;
  bool Bold = false;
  // "left", "center" or "right".
  QString Align = QStringLiteral("left");
  // Decimals of a sum; -1 as the value comes.
  int Decimals = -1;

  bool operator==(const TQVReportElement &) const = default;
};

struct TQVReportBand
{
  double Height = 0;
  QList<TQVReportElement> Elements;

  bool operator==(const TQVReportBand &) const = default;
};

// A group: a header when the field's value changes, a footer after its
// last row.
struct TQVReportGroup
{
  QString Field;
  bool NewPage = false;
  TQVReportBand Header, Footer;

  bool operator==(const TQVReportGroup &) const = default;
};

struct TQVReportQueryField
{
  QString Table, Field, Alias;
  bool operator==(const TQVReportQueryField &) const = default;
};

struct TQVReportQueryJoin
{
  QString Table1, Table2, JoinType, Fields1, Operators, Fields2;
  bool operator==(const TQVReportQueryJoin &) const = default;
};

// The rows a report prints: dictionary tables, fields, joins and sort, or a
// statement of its own.
struct TQVReportQuery
{
  bool UseSQL = false;
  QString SQL;
  QStringList Tables;
  QList<TQVReportQueryField> Fields;
  QList<TQVReportQueryJoin> Joins;
  QStringList Sort;

  bool operator==(const TQVReportQuery &) const = default;
  // The statement: the own one, or the select of the dictionary choice.
  QString Statement() const;
};

// A report template as it is kept in IT_TEMPLATE: our own XML.
class TQVReportTemplate
{
  Q_DECLARE_TR_FUNCTIONS(TQVReportTemplate)

public:
  QString Title;
  // "A4", "Letter" or "Legal"; margins in millimetres.
  QString PageSize = QStringLiteral("A4");
  bool Landscape = false;
  double MarginLeft = 15, MarginTop = 15, MarginRight = 15, MarginBottom = 15;
  TQVReportQuery Query;
  TQVReportBand TitleBand, HeaderBand, DetailBand, FooterBand, SummaryBand;
  QList<TQVReportGroup> Groups;
  QString Script;

  bool operator==(const TQVReportTemplate &) const = default;

  QString ToXml() const;
  // Reads a template; false with the reason (and the line, where the text
  // is not well-formed) in aError.
  static bool FromXml(const QString &aText, TQVReportTemplate &aTemplate, QString &aError);
  // A template of the earlier report engine (".rtm" files), which cannot
  // be read here.
  static bool IsOldPlatformTemplate(const QString &aText);
  static QString OldPlatformText();
};
