#pragma once

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

class IQVExportProgress;
class QDateTime;
class TQVDBDataFiller;
class TQVHistory;

// The kind of a merge document, from its extension.
enum TDMUMode { dmuNone = 0, dmuWordNew = 1, dmuWordOld = 2, dmuWordPerfect = 3, dmuOpenDocument = 4 };
enum TMergeType { mtContact = 0, mtOpp = 1 };

TDMUMode DMUModeOfFile(const QString &aPath);

// One record of a run: a contact, or an opportunity with its contact.
struct TQVMergeRecord
{
  int NAKey = -1;
  int OOKey = -1;
};

// A merged record with at least one blank field, and on which copy.
struct TQVMergeBlank
{
  int NAKey = -1;
  int MergeNum = 0;
  QString DisplayText;
  // The codes that merged blank for this contact, in the order they stand.
  QStringList Fields;
};

struct TQVMergeResult
{
  bool Written = false;
  bool Stopped = false;
  // Why nothing was written; empty when Written.
  QString Error;
  QString OutputPath;
  // The keys that got a copy: contact keys in a contact merge, opportunity
  // keys in an opportunity merge. Only these get the history note.
  QStringList MergedKeys;
  QList<TQVMergeBlank> Blanks;
  // Records that got no copy (no person or organization behind the key),
  // with the text to list them by.
  QList<TQVMergeBlank> Skipped;
  // Text of the main part written like a merge code but none of the
  // catalogue's (misspelt, or a property renamed since): it stays in every
  // copy, listed in Unknown with each record that got such a copy.
  QStringList UnknownCodes;
  QList<TQVMergeBlank> Unknown;
  // Codes in headers, footers, footnotes and endnotes, which are not
  // merged and stay as written.
  QStringList UnmergedCodes;
  // Parts of the template whose names lead out of the package (a parent
  // step, a root or drive, a backslash): left out of the merged document.
  QStringList DroppedParts;
  int Copies = 0;
};

// Fills a Word (.docx, .dotx) or OpenDocument (.odt) document once per
// record and writes all copies, page after page, into one new document.
// The document's main text is copied per record; a code is found across
// the runs of a paragraph and replaced in its first run's format; a line
// break in a value becomes a line break; a paragraph that held only codes
// with empty values is dropped; bookmark and drawing ids are renumbered
// per copy. .doc and .dot go through LibreOffice when it is installed.
class TQVDocumentMerge
{
  Q_DECLARE_TR_FUNCTIONS(TQVDocumentMerge)

public:
  explicit TQVDocumentMerge(TQVDBDataFiller &aFiller);

  // The codes the run resolves; by default TDMUU::FullFieldList.
  void SetFullFieldList(const QStringList &aCodes) { fFullFieldList = aCodes; }

  // Merges the records into aOutputPath (its extension is the caller's
  // choice; .docx for Word, .odt for OpenDocument). Nothing is left at
  // aOutputPath when the result is not Written; a merge that runs out of
  // memory ends so too, its Error naming the document and the limits to
  // lower.
  TQVMergeResult Run(const QString &aTemplatePath, const QList<TQVMergeRecord> &aRecords, TMergeType aMergeType,
                     const QString &aOutputPath, IQVExportProgress *aProgress);

  // The result's path for a template: "<name> (merged).<ext>" in aFolder,
  // made unique; the extension is that of the kind written.
  static QString ResultPath(const QString &aTemplatePath, const QString &aFolder);
  // Writes an empty document of the kind of aPath's extension (.docx,
  // .dotx, .odt); false with the reason in aError.
  static bool WriteEmptyDocument(const QString &aPath, QString &aError);
  // The LibreOffice program, or empty when it is not installed.
  static QString OfficeProgram();
  static QString OfficeMissingText();
  static QString WordPerfectText();

  // The history note of a run: aRTF with "A merge document was created
  // from the" ... at its very beginning, written back as RTF.
  static QString NoteWithPreface(const QString &aRTF, const QString &aDocumentPath, const QDateTime &aWhen);
  // Saves a copy of the note for every merged key the user may modify
  // (contacts, or opportunities in an opportunity merge; aHistory is then
  // an opportunity history). Gives how many were saved; aRefused counts
  // the others.
  static int SaveHistoryNotes(TQVDBDataFiller &aFiller, TMergeType aMergeType, const QStringList &aKeys,
                              TQVHistory &aHistory, int &aRefused);
  // What the user is told after the notes were saved.
  static QString HistoryNotesText(int aSaved, int aRefused);

private:
  TQVMergeResult runMerge(const QString &aTemplatePath, const QList<TQVMergeRecord> &aRecords, TMergeType aMergeType,
                          const QString &aOutputPath, IQVExportProgress *aProgress);

  TQVDBDataFiller &fFiller;
  QStringList fFullFieldList;
};
