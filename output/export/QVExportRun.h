#pragma once

#include "VZUtils.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <map>

class TQVDBDataFiller;
class TQVContactData;
class TQVExportTemplateRdr;
class TQVPropDef;
class TQVProperty;

// What a long export shows while it runs. The run asks StopRequested
// before each item; Position is a percentage.
class IQVExportProgress
{
public:
  virtual ~IQVExportProgress();
  virtual void Start(const QString &aCaption) = 0;
  virtual bool StopRequested() = 0;
  virtual void SetPosition(int aPercent) = 0;
  virtual void Finish() = 0;
};

// The outcome of one export run. Problems with single items (a contact
// that did not load, a phone without description) do not stop the run;
// they are collected, each text once, for the user to read at the end.
struct TQVExportResult
{
  bool Written = false;
  bool Stopped = false;
  QString Error;
  QStringList Problems;
  int Lines = 0;

  void AddProblem(const QString &aText)
  {
    if (!Problems.contains(aText))
      Problems << aText;
  }
};

namespace QVCsv {

// Fields joined by ","; a field holding a double quote, a comma, a blank or
// any character below the blank is quoted with inner quotes doubled. A line
// of one empty field is written as two double quotes.
QString MinimalLine(const QStringList &aFields);
// Every field quoted, inner quotes doubled.
QString QuoteAllLine(const QStringList &aFields);
// A text value that begins with "=", "+", "-", "@", a tab or a CR gets a
// leading "'", so that a spreadsheet shows it as text and never runs it as
// a formula; the importer takes the mark off again (FormulaText).
QString FormulaSafe(const QString &aField);
QString FormulaText(const QString &aField);
// A number as the window shows it without grouping: in the user's locale,
// in full and never with an exponent (1e15 is "1000000000000000").
QString NumberText(double aValue);
// The street lines of an address spread over aMaxLines columns: the last
// column takes the remaining lines joined by ", ".
QStringList StreetColumns(const QString &aAddr, int aMaxLines);
// UTF-8, the system's encoding here, with a byte-order mark: spreadsheets
// take a file without one for the legacy code page and garble its letters.
QByteArray EncodeFile(const QString &aText);
// Writes the whole file at once; an existing file is replaced only when
// every byte was written. False with the reason in aError.
bool SaveFile(const QString &aPath, const QByteArray &aBytes, QString &aError);

} // namespace QVCsv

// The column header of a field label option (2101 salutation ... 2307
// web address): the open database's word, else the built-in one.
QString QVExportLabel(int aOptionCode);

// The contact CSV export: the template's columns for every contact of a
// key list, one line each, in list order.
class TQVContactCsvExport
{
  Q_DECLARE_TR_FUNCTIONS(TQVContactCsvExport)

public:
  // aPersProps and aCompProps: the chosen (tab key, property key) pairs.
  TQVContactCsvExport(TQVDBDataFiller &aFiller, const TQVExportTemplateRdr &aTemplate, const TDblStrList &aPersProps,
                      const TDblStrList &aCompProps);
  ~TQVContactCsvExport();

  QStringList HeaderFields() const;
  // The fields of one loaded contact in header order; problems go into
  // aResult.
  QStringList ContactFields(TQVContactData &aContact, TQVExportResult &aResult) const;
  // Which parts a contact must be loaded with for these columns.
  int FillOptions() const;

  TQVExportResult Run(const QStringList &aNAKeys, const QString &aPath, IQVExportProgress *aProgress);

private:
  struct TPropColumn
  {
    QString TabKey;
    QString PropKey;
    QString Header;
    TQVPropDef *Def = nullptr;
  };
  // The values of one contact the columns show.
  struct TValueRow;
  void readChoices();
  QString line(const QStringList &aFields) const;
  QString propertyExportText(TQVProperty *aValue, const TPropColumn &aColumn) const;
  TValueRow rowOf(TQVContactData &aContact) const;
  QStringList fields(const TValueRow &aRow, TQVExportResult &aResult) const;
  // The rows of a batch of keys, read by the shown columns only; a contact
  // that could not be read, or that the user may not read, has none.
  // aScratch takes each shown property value in turn.
  std::map<int, TValueRow> readRows(const QList<int> &aKeys, TQVProperty &aScratch);

  TQVDBDataFiller &fFiller;
  const TQVExportTemplateRdr &fTemplate;
  QList<TPropColumn> fPersCols;
  QList<TPropColumn> fCompCols;
  // The template's choices, read once.
  bool fQualAll = false;
  bool fGeneral[8] = {};
  bool fPhnByPrimary = true, fPrimPhone = true, fPrimFax = false;
  int fPhones = 0;
  bool fAddrByPrimary = true;
  int fAddresses = 0;
  bool fAddrFlags[7] = {};
  int fMaxLines = 1;
};

// The opportunity CSV export: one statement over the chosen opportunities.
class TQVOppCsvExport
{
  Q_DECLARE_TR_FUNCTIONS(TQVOppCsvExport)

public:
  TQVOppCsvExport(TQVDBDataFiller &aFiller, const TQVExportTemplateRdr &aTemplate, const TDblStrList &aOppProps);

  QStringList HeaderFields() const;
  // The statement, or empty with aError when a key is no whole number.
  QString SelectSQL(const QStringList &aOOKeys, QString &aError) const;
  TQVExportResult Run(const QStringList &aOOKeys, const QString &aPath, IQVExportProgress *aProgress);

private:
  TQVDBDataFiller &fFiller;
  const TQVExportTemplateRdr &fTemplate;
  const TDblStrList &fOppProps;
};
