#include "DocumentMerge.h"

#include "DMUU.h"
#include "DMUValueRows.h"
#include "File_IO.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVExportRun.h"
#include "QVOpportunity.h"
#include "QVReaderLimits.h"
#include "QVHistory.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "RichTextRTF.h"
#include "CU.h"
#include "internal/MergeCopy_p.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>


using namespace QVDocMerge;

namespace {

bool isPropertyCode(const QString &aCode, int aTabType)
{
  int type = 0, key = 0;
  return TDMUU::ParsePropertyCode(aCode, type, key) && type == aTabType;
}

} // namespace

// ---------------------------------------------------------------------------

TDMUMode DMUModeOfFile(const QString &aPath)
{
  const QString ext = QFileInfo(aPath).suffix().toUpper();
  if (ext == QLatin1String("DOCX") || ext == QLatin1String("DOTX"))
    return dmuWordNew;
  if (ext == QLatin1String("DOC") || ext == QLatin1String("DOT"))
    return dmuWordOld;
  if (ext == QLatin1String("WPD") || ext == QLatin1String("WPT"))
    return dmuWordPerfect;
  if (ext == QLatin1String("ODT"))
    return dmuOpenDocument;
  return dmuNone;
}

TQVDocumentMerge::TQVDocumentMerge(TQVDBDataFiller &aFiller) : fFiller(aFiller) {}

QString TQVDocumentMerge::OfficeProgram()
{
  for (const char *name : {"soffice", "libreoffice"}) {
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (path.isEmpty())
      continue;
    // Distributions split LibreOffice into parts: a machine with only the
    // spreadsheet part has the program but cannot convert a letter, and the
    // user is better told to install Writer than that a conversion failed.
    const QDir program = QFileInfo(QFileInfo(path).canonicalFilePath()).absoluteDir();
    const bool seesItsLibraries = !program.entryList({QStringLiteral("lib*lo.so")}, QDir::Files).isEmpty();
    if (seesItsLibraries && !program.exists(QStringLiteral("libswlo.so")))
      return {};
    return path;
  }
  return {};
}

QString TQVDocumentMerge::OfficeMissingText()
{
  return tr("Documents in the old Word format (.doc, .dot) are merged through LibreOffice, which is not installed. "
            "Install LibreOffice Writer (the package libreoffice-writer-nogui) or save the document as .docx.");
}

QString TQVDocumentMerge::WordPerfectText()
{
  return tr("WordPerfect documents (.wpd, .wpt) cannot be merged here: no program on this system writes them. "
            "Save the document as .docx or .odt.");
}

QString TQVDocumentMerge::ResultPath(const QString &aTemplatePath, const QString &aFolder)
{
  const QFileInfo info(aTemplatePath);
  const QString ext = DMUModeOfFile(aTemplatePath) == dmuOpenDocument ? QStringLiteral(".odt") : QStringLiteral(".docx");
  return GetUniqueFileName(aFolder, info.completeBaseName() + QStringLiteral(" (merged)"), ext);
}

bool TQVDocumentMerge::WriteEmptyDocument(const QString &aPath, QString &aError)
{
  const QString ext = QFileInfo(aPath).suffix().toLower();
  std::vector<TEntry> entries;
  if (ext == QLatin1String("odt")) {
    const QByteArray office = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                              "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                              "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                              "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                              "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
                              "office:version=\"1.3\"";
    entries.push_back({QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"});
    entries.push_back({QStringLiteral("META-INF/manifest.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                       "manifest:version=\"1.3\">"
                       "<manifest:file-entry manifest:full-path=\"/\" "
                       "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
                       "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
                       "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
                       "</manifest:manifest>"});
    entries.push_back({QStringLiteral("content.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content " + office +
                           "><office:automatic-styles/><office:body><office:text><text:p text:style-name=\"Standard\"/>"
                           "</office:text></office:body></office:document-content>"});
    entries.push_back({QStringLiteral("styles.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles " + office +
                           "><office:styles><style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
                           "</office:styles></office:document-styles>"});
  } else if (ext == QLatin1String("docx") || ext == QLatin1String("dotx")) {
    const QByteArray kind = ext == QLatin1String("dotx") ? "template" : "document";
    entries.push_back({QStringLiteral("[Content_Types].xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/word/document.xml\" "
                       "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml." +
                           kind + ".main+xml\"/></Types>"});
    entries.push_back({QStringLiteral("_rels/.rels"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" "
                       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                       "Target=\"word/document.xml\"/></Relationships>"});
    entries.push_back({QStringLiteral("word/document.xml"),
                       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                       "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                       "<w:body><w:p/><w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                       "<w:pgMar w:top=\"1417\" w:right=\"1417\" w:bottom=\"1134\" w:left=\"1417\" w:header=\"708\" "
                       "w:footer=\"708\" w:gutter=\"0\"/></w:sectPr></w:body></w:document>"});
  } else if (ext == QLatin1String("doc") || ext == QLatin1String("dot")) {
    // The old format is made by LibreOffice from a new-format document.
    const QString office = OfficeProgram();
    if (office.isEmpty()) {
      aError = OfficeMissingText();
      return false;
    }
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".docx"));
    if (!WriteEmptyDocument(source, aError))
      return false;
    QProcess p;
    p.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("doc"),
                     QStringLiteral("--outdir"), dir.path(), source});
    const QString made = QDir(dir.path()).filePath(QFileInfo(aPath).completeBaseName() + QStringLiteral(".doc"));
    if (!p.waitForFinished(120000) || !QFileInfo::exists(made) || !QFile::copy(made, aPath)) {
      aError = tr("LibreOffice could not write \"%1\".").arg(QDir::toNativeSeparators(aPath));
      return false;
    }
    return true;
  } else {
    aError = tr("A new document is written as .docx, .dotx, .odt or, with LibreOffice, .doc.");
    return false;
  }
  return writeZip(aPath, entries, aError);
}

TQVMergeResult TQVDocumentMerge::Run(const QString &aTemplatePath, const QList<TQVMergeRecord> &aRecords,
                                     TMergeType aMergeType, const QString &aOutputPath, IQVExportProgress *aProgress)
{
  try {
    return runMerge(aTemplatePath, aRecords, aMergeType, aOutputPath, aProgress);
  } catch (const std::bad_alloc &) {
    // What was made so far went with the stack; the result is written
    // beside its place and renamed only when whole, so only that is left.
    QFile::remove(aOutputPath + QStringLiteral(".part"));
    if (aProgress)
      aProgress->Finish();
    TQVMergeResult result;
    result.Error = tr("\"%1\" could not be merged: it takes more memory than the program could get, and nothing "
                      "was written. Lower the settings \"Options\\Limits\\%2\" and \"Options\\Limits\\%3\" so "
                      "that such a document is refused by its name.")
                       .arg(QDir::toNativeSeparators(aTemplatePath), QString::fromLatin1(QVReaderLimits::XmlElements.Name),
                            QString::fromLatin1(QVReaderLimits::DocumentXmlPart.Name));
    return result;
  }
}

namespace {

// One run of a merge: its steps, in the order Go runs them. What a step
// leaves for the next ones is a member; each step that can fail gives false
// with the reason in the result.
class TMergeRun
{
public:
  TMergeRun(TQVDBDataFiller &aFiller, const QStringList &aFullFieldList, const QString &aTemplatePath,
            const QList<TQVMergeRecord> &aRecords, TMergeType aMergeType, const QString &aOutputPath,
            IQVExportProgress *aProgress)
    : fFiller(aFiller), fFullFieldList(aFullFieldList), fTemplatePath(aTemplatePath), fRecords(aRecords),
      fMergeType(aMergeType), fOutputPath(aOutputPath), fProgress(aProgress)
  {
  }

  TQVMergeResult Go()
  {
    if (!openTemplate() || !readMain())
      return fResult;
    readCodes();
    buildModel();
    if (!mergeRecords() || !finishCopies() || !writePackage())
      return fResult;
    fResult.Written = true;
    fResult.OutputPath = fOutputPath;
    return fResult;
  }

private:
  QString templateName() const { return QDir::toNativeSeparators(fTemplatePath); }

  // The template's kind and the file read as it: a .doc or .dot converted
  // to .docx first.
  bool openTemplate()
  {
    const TDMUMode mode = DMUModeOfFile(fTemplatePath);
    if (mode == dmuWordPerfect) {
      fResult.Error = TQVDocumentMerge::WordPerfectText();
      return false;
    }
    if (mode == dmuNone) {
      fResult.Error =
          TQVDocumentMerge::tr("\"%1\" is no document that can be merged: use a Word (.docx, .dotx, .doc, .dot) or "
                               "OpenDocument (.odt) document.")
              .arg(templateName());
      return false;
    }
    if (!QFileInfo::exists(fTemplatePath)) {
      fResult.Error = TQVDocumentMerge::tr("The document \"%1\" does not exist.").arg(templateName());
      return false;
    }
    fDialect.Odf = mode == dmuOpenDocument;
    fSource = fTemplatePath;
    if (mode != dmuWordOld)
      return true;
    const QString office = TQVDocumentMerge::OfficeProgram();
    if (office.isEmpty()) {
      fResult.Error = TQVDocumentMerge::OfficeMissingText();
      return false;
    }
    QProcess p;
    p.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("docx"),
                     QStringLiteral("--outdir"), fConverted.path(), QFileInfo(fTemplatePath).absoluteFilePath()});
    fSource = QDir(fConverted.path()).filePath(QFileInfo(fTemplatePath).completeBaseName() + QStringLiteral(".docx"));
    if (!p.waitForFinished(120000) || !QFileInfo::exists(fSource)) {
      fResult.Error = TQVDocumentMerge::tr("LibreOffice could not convert \"%1\" to .docx.").arg(templateName());
      return false;
    }
    return true;
  }

  // Unpacks the template and reads its main text into the tree, the parts
  // of the body no merge changes standing in it as fixed texts.
  bool readMain()
  {
    if (!readZip(fSource, fEntries, fResult.DroppedParts, fResult.Error))
      return false;
    const QString mainName = fDialect.Odf ? QStringLiteral("content.xml") : QStringLiteral("word/document.xml");
    for (TEntry &e : fEntries)
      if (e.Name == mainName)
        fMain = &e;
    if (!fMain) {
      fResult.Error =
          TQVDocumentMerge::tr("\"%1\" has no main text (\"%2\" is missing).").arg(templateName(), mainName);
      return false;
    }
    load(*fMain);
    // The parts of the main text no merge changes are merged and written
    // once, as they are read; every copy then takes their text. The tree
    // holds only what a copy changes, never the whole part.
    fFixedTexts.reserve(fMain->Data.size());
    QString xmlError;
    const auto ended = [this](const std::vector<XNode *> &aPath) { bodyPartEnded(aPath); };
    const auto seen = [this](const std::vector<XNode *> &aPath, QStringView aText) {
      return bodyTextSeen(aPath, aText);
    };
    if (!parseXml(fMain->Data, fDoc, xmlError, ended, seen, &fMainHeld) || !splitBody(fDoc, fDialect, fBody)) {
      fResult.Error = TQVDocumentMerge::tr("The main text of \"%1\" cannot be read: %2")
                          .arg(templateName(),
                               xmlError.isEmpty() ? TQVDocumentMerge::tr("it has no document body") : xmlError);
      return false;
    }
    // The part is written anew from the tree and the fixed texts.
    fMain->Data = QByteArray();
    return true;
  }

  // Writes a part of the body once and puts a fixed node in its place; its
  // merged form is kept, as a copy may still change it.
  bool standIn(XNode &aNode)
  {
    XNode holder;
    holder.Children.push_back(aNode);
    mergeTree(holder, fDialect, TValues());
    if (holder.Children.size() != 1)
      return false;
    const int index = int(fFixedTexts.size());
    QByteArray text;
    writeNode(text, holder.Children.front(), fFixedTexts);
    fFixedTexts.push_back(text);
    fFixedForms.emplace(index, std::move(holder.Children.front()));
    aNode = XNode();
    aNode.NodeKind = XNode::kFixed;
    aNode.Fixed = index;
    return true;
  }

  // A copy may still change the first and the last of its parts (a page
  // break or page style goes into the first, a section ends in the last):
  // only the forms of fixed parts that can stand there are kept.
  void forgetForm(int aIndex)
  {
    if (aIndex >= 0 && aIndex != fFirstForm)
      fFixedForms.erase(aIndex);
  }

  // Whether the element a parse just ended is one of the body's parts.
  bool isBodyPart(const std::vector<XNode *> &aPath) const
  {
    const size_t depth = fDialect.Odf ? 5 : 4;
    if (aPath.size() != depth)
      return false;
    if (fDialect.Odf)
      return aPath[2]->Name == QLatin1String("office:body") &&
             aPath[1]->Child(QStringLiteral("office:body")) == aPath[2] &&
             aPath[3]->Name == QLatin1String("office:text") &&
             aPath[2]->Child(QStringLiteral("office:text")) == aPath[3];
    return aPath[2]->Name == QLatin1String("w:body") && aPath[1]->Child(QStringLiteral("w:body")) == aPath[2];
  }

  void bodyPartEnded(const std::vector<XNode *> &aPath)
  {
    if (!isBodyPart(aPath))
      return;
    XNode &n = *aPath.back();
    // OpenDocument's declarations before the text stay once around the
    // copies, Word's section properties after it (see splitBody); neither
    // is ever fixed.
    if (fDialect.Odf ? !fMainSeen && (n.Name.endsWith(QLatin1String("-decls")) ||
                                      n.Name == QLatin1String("office:forms") ||
                                      n.Name == QLatin1String("text:tracked-changes"))
                     : n.Name == QLatin1String("w:sectPr"))
      return;
    const bool first = !fMainSeen;
    fMainSeen = true;
    forgetForm(fLastForm);
    fLastForm = -1;
    // Two fixed parts before this one, neither of which is the first,
    // become one: a body of a million empty paragraphs holds a few
    // nodes and their text, not a node for each.
    std::vector<XNode> &siblings = aPath[aPath.size() - 2]->Children;
    const size_t k = siblings.size();
    XNode *at = &n;
    if (k >= 3 && siblings[k - 3].NodeKind == XNode::kFixed && siblings[k - 2].NodeKind == XNode::kFixed &&
        siblings[k - 3].Fixed != fFirstForm && siblings[k - 3].Fixed + 1 == siblings[k - 2].Fixed &&
        size_t(siblings[k - 2].Fixed) + 1 == fFixedTexts.size()) {
      fFixedTexts.joinLast();
      siblings.erase(siblings.end() - 2);
      --fMainHeld;
      at = &siblings.back(); // the parser forgets its own pointer to it next
    }
    const qint64 elements = isFixedPart(*at) ? elementCount(*at) : 0;
    if (elements == 0 || !standIn(*at))
      return;
    // The part stands as one node now.
    fMainHeld -= elements - 1;
    if (first)
      fFirstForm = at->Fixed;
    fLastForm = at->Fixed;
  }

  // Blank text between the body's parts follows the fixed part before it
  // into its text (it means nothing there), so that it keeps fixed parts
  // side by side.
  bool bodyTextSeen(const std::vector<XNode *> &aPath, QStringView aText)
  {
    const size_t depth = fDialect.Odf ? 4 : 3;
    if (aPath.size() != depth || !fMainSeen ||
        (fDialect.Odf ? aPath[3]->Name != QLatin1String("office:text") || aPath[2]->Name != QLatin1String("office:body")
                      : aPath[2]->Name != QLatin1String("w:body")))
      return false;
    const std::vector<XNode> &siblings = aPath.back()->Children;
    if (siblings.empty() || siblings.back().NodeKind != XNode::kFixed ||
        size_t(siblings.back().Fixed) + 1 != fFixedTexts.size() || !aText.trimmed().isEmpty())
      return false;
    QByteArray blank;
    appendUtf8(blank, aText);
    fFixedTexts.append(blank);
    return true;
  }

  // The codes the document holds, in the run's order, and what the user
  // hears of those that are not merged.
  void readCodes()
  {
    QString text;
    for (const XNode &c : fBody.Main) {
      if (fDialect.IsParagraph(c))
        paragraphAllText(c, fDialect, text);
      else if (c.NodeKind == XNode::kElement)
        allText(c, fDialect, text);
    }
    fSections.Prepare(fEntries, fBody.Main, fBody.Tail, fDialect);
    text += fSections.Text();
    fNotes.Prepare(fEntries, fDialect);
    text += fNotes.Text();
    fMasters.Prepare(fEntries, fDialect);
    text += fMasters.Text();
    const QStringList full = fFullFieldList.isEmpty() ? TDMUU::FullFieldList(&fFiller) : fFullFieldList;
    TDMUU::FillUsedList(fUsed, full, text);
    fResult.UnknownCodes = unknownCodes(text, full);
    readUnmergedCodes();
    for (const QString &c : fUsed)
      fOppProperties = fOppProperties || isPropertyCode(c, 4);
    fAllBraced =
        std::all_of(fUsed.begin(), fUsed.end(), [](const QString &c) { return c.startsWith(QLatin1String("{*")); });
    // Only the columns and parts the codes show are read, never whole
    // contact records: a merge of thousands would spend most of its time
    // building them.
    fReader = std::make_unique<TQVMergeValueReader>(fFiller, fUsed, fMergeType == mtContact);
    for (const QString &c : fUsed)
      fResolved << TDMUU::ResolveCode(c);
  }

  // Other headers, footers and notes are not copied per record: their
  // codes would stay as written, and the user hears so.
  void readUnmergedCodes()
  {
    for (TEntry &e : fEntries) {
      if (!sidePart(e.Name, fDialect.Odf) || fSections.Merges(e.Name) || fNotes.Merges(e.Name))
        continue;
      QString sideText;
      if (fMasters.Active() && e.Name == QLatin1String("styles.xml")) {
        sideText = fMasters.OtherText();
      } else {
        const bool wasLoaded = e.Loaded;
        sideText = partText(load(e), fDialect.Odf);
        if (!wasLoaded)
          unload(e);
      }
      for (const QString &c : unknownCodes(sideText, {}))
        if (!fResult.UnmergedCodes.contains(c))
          fResult.UnmergedCodes << c;
    }
  }

  // A copy starts from the template with the fixed parts stood in for;
  // the template's own paragraphs move into the model: the main text is
  // held once, not once more per use.
  void buildModel()
  {
    for (const XNode &n : fBody.Main)
      maxIds(n, fMaxBookmark, fMaxDrawing);
    fModel.reserve(fBody.Main.size());
    for (XNode &n : fBody.Main) {
      // Any part the reading did not stand in for is stood in for here, its
      // form kept.
      if (n.NodeKind == XNode::kElement && isFixedPart(n))
        standIn(n);
      fModel.push_back(std::move(n));
    }
    fBody.Main.clear();
    fBody.Main.shrink_to_fit();
    fBreaks.emplace(fDialect, fDoc);
    fBreaks->EnsureStyles(fDoc);
  }

  XNode fixedForm(int aIndex) const
  {
    const auto it = fFixedForms.find(aIndex);
    if (it != fFixedForms.end())
      return it->second;
    XDocument form;
    QString error;
    parseXml(fFixedTexts[size_t(aIndex)].toByteArray(), form, error);
    return form.Root.Children.empty() ? XNode() : form.Root.Children.front();
  }

  // Each copy is written as it is made, to a file: a long merge holds the
  // text of about one copy, never of all of them. The part is put together
  // around them as it is packed.
  void spoolOut(bool aAll)
  {
    if (fMerged.size() < (1 << 20) && !aAll)
      return;
    fSpoolFailed = fSpoolFailed || fSpool.write(fMerged) != fMerged.size();
    fMerged.resize(0);
  }

  void writeNodes(const std::vector<XNode> &aNodes)
  {
    for (const XNode &c : aNodes) {
      writeNode(fMerged, c, fFixedTexts);
      spoolOut(false);
    }
  }

  bool mergeRecords()
  {
    if (fProgress)
      fProgress->Start(TQVDocumentMerge::tr("Performing Merge..."));
    if (!fSpool.open()) {
      fResult.Error =
          TQVDocumentMerge::tr("The merged document could not be written: no temporary file can be made in \"%1\".")
              .arg(QDir::toNativeSeparators(QDir::tempPath()));
      return false;
    }
    const int n = int(fRecords.size());
    // A thousand keys a statement, as the export reads them: the longest
    // key list every engine takes, and half the statements of five hundred.
    const int batch = 1000;
    for (int from = 0; from < n && !fResult.Stopped; from += batch)
      if (!mergeBatch(from, std::min(n, from + batch)))
        return false;
    return true;
  }

  // The records from aFrom up to aTo, read with one statement per part.
  bool mergeBatch(int aFrom, int aTo)
  {
    QList<int> keys;
    QStringList oppKeys;
    for (int i = aFrom; i < aTo; ++i) {
      keys << fRecords[i].NAKey;
      oppKeys << QString::number(fRecords[i].OOKey);
    }
    QHash<int, TQVMergeValueRow> contacts;
    if (!fReader->Read(keys, contacts)) {
      fResult.Error = TQVDocumentMerge::tr("The contacts' data could not be read: %1").arg(fReader->LastError());
      fResult.MergedKeys.clear();
      if (fProgress)
        fProgress->Finish();
      return false;
    }
    TQVOppList opps(nullptr);
    if (fMergeType == mtOpp)
      fFiller.FillOppList(oppKeys, &opps);
    for (int i = aFrom; i < aTo; ++i) {
      if (fProgress && fProgress->StopRequested()) {
        fResult.Stopped = true;
        break;
      }
      if (fProgress)
        fProgress->SetPosition(int(std::lround(double(i) / int(fRecords.size()) * 100)));
      mergeRecord(fRecords[i], contacts, opps);
    }
    return true;
  }

  void mergeRecord(const TQVMergeRecord &aRec, const QHash<int, TQVMergeValueRow> &aContacts, TQVOppList &aOpps)
  {
    const auto found = aContacts.constFind(aRec.NAKey);
    const TQVMergeValueRow *contact = found == aContacts.constEnd() ? nullptr : &found.value();
    TQVOpp *opp = nullptr;
    if (fMergeType == mtOpp)
      for (int o = 0; o < aOpps.Count(); ++o)
        if (aOpps.GetOpp(o)->DBKey() == aRec.OOKey && aOpps.GetOpp(o)->OwnerDBKey() == aRec.NAKey)
          opp = aOpps.GetOpp(o);
    const bool mergeable = contact && (contact->ConType == ctPerson || contact->ConType == ctCompany) &&
                           (fMergeType == mtContact || opp);
    if (!mergeable) {
      TQVMergeBlank skipped;
      skipped.NAKey = aRec.NAKey;
      skipped.DisplayText =
          contact ? TQVDocumentMerge::tr("%1 (not merged: no person or organization)").arg(contact->DisplayName)
                  : (fMergeType == mtOpp && found != aContacts.constEnd()
                         ? TQVDocumentMerge::tr("Opportunity %1 (not merged: not found)").arg(aRec.OOKey)
                         : TQVDocumentMerge::tr("Contact %1 (not merged: no person or organization)").arg(aRec.NAKey));
      fResult.Skipped << skipped;
      return;
    }
    if (opp && fOppProperties)
      fFiller.FillOppPropertyList(opp->DBKey(), opp->Properties());
    ++fMergeNum;
    if (!fResult.UnknownCodes.isEmpty())
      fResult.Unknown << TQVMergeBlank{aRec.NAKey, fMergeNum, recordText(opp, *contact), {}};
    writeCopy(valuesOf(aRec, opp, *contact));
    ++fResult.Copies;
    fResult.MergedKeys << QString::number(fMergeType == mtOpp ? aRec.OOKey : aRec.NAKey);
  }

  QString recordText(TQVOpp *aOpp, const TQVMergeValueRow &aContact)
  {
    return fMergeType == mtOpp ? TQVUtils::GenerateOppDesc(&fFiller, aOpp) : aContact.DisplayName;
  }

  // The record's value of every code; the first blank one lists the record
  // among the blanks, with each code that merged blank.
  TValues valuesOf(const TQVMergeRecord &aRec, TQVOpp *aOpp, const TQVMergeValueRow &aContact)
  {
    TValues values;
    values.AllBraced = fAllBraced;
    values.Codes.reserve(fUsed.size());
    bool blank = false;
    for (qsizetype u = 0; u < fUsed.size(); ++u) {
      const QString &c = fUsed[u];
      const QString value = fMergeType == mtOpp ? TDMUU::GetFieldValue(&fFiller, aOpp, &aContact, c)
                                                : TDMUU::GetFieldValue(&fFiller, aContact, fResolved[u], true);
      values.Codes.append({c, cleanValue(value)});
      if (value.isEmpty() && !blank) {
        blank = true;
        fResult.Blanks << TQVMergeBlank{aRec.NAKey, fMergeNum, recordText(aOpp, aContact), {}};
      }
      if (value.isEmpty() && !fResult.Blanks.last().Fields.contains(c))
        fResult.Blanks.last().Fields << c;
    }
    return values;
  }

  // Makes the copy of one record from the model and writes it (with
  // sections per copy, the one before it: its section ends in its last
  // paragraph, the last copy's in the body).
  void writeCopy(const TValues &aValues)
  {
    XNode copy;
    copy.Children = fModel;
    if (fResult.Copies > 0 && !fDialect.Odf && (fMaxBookmark >= 0 || fMaxDrawing > 0))
      for (XNode &c : copy.Children)
        shiftIds(c, fResult.Copies * (fMaxBookmark + 1), fResult.Copies * (fMaxDrawing + 1));
    mergeTree(copy, fDialect, aValues);
    bool lineBreaks = false;
    for (const auto &v : aValues.Codes)
      lineBreaks = lineBreaks || v.second.contains(QLatin1Char('\r'));
    if (lineBreaks)
      writeLineBreaks(copy, fDialect);
    bool odfSpaces = false;
    if (fDialect.Odf)
      for (const auto &v : aValues.Codes)
        odfSpaces = odfSpaces || needsOdfSpaces(v.second);
    if (odfSpaces)
      writeOdfSpaces(copy);
    // Notes, headers and footers of the copy take its values too, with
    // the same blanks and breaks.
    const auto mergePart = [&](XNode &aPart) {
      mergeTree(aPart, fDialect, aValues);
      if (lineBreaks)
        writeLineBreaks(aPart, fDialect);
      if (odfSpaces)
        writeOdfSpaces(aPart);
    };
    if (fNotes.Active())
      fNotes.ForCopy(copy.Children, mergePart);
    if (fMasters.Active()) {
      // A copy's own master page starts its page.
      const QString master = fMasters.ForCopy(fResult.Copies, mergePart);
      unfixFirst(copy);
      fBreaks->InsertMasterPage(copy.Children, master);
    } else if (fResult.Copies > 0 && !fSections.Active()) {
      unfixFirst(copy);
      fBreaks->Insert(copy.Children);
    }
    if (!fSections.Active()) {
      writeNodes(copy.Children);
      return;
    }
    // A new section starts a new page: no page break is needed.
    XNode sect = fSections.ForCopy(fResult.Copies, copy.Children, mergePart);
    if (fHavePending) {
      TCopySections::EndSection(fPending, std::move(fPendingSect), [this](int aIndex) { return fixedForm(aIndex); });
      writeNodes(fPending);
    }
    fPending = std::move(copy.Children);
    fPendingSect = std::move(sect);
    fHavePending = true;
  }

  // The page break or page style goes into the copy's first paragraph:
  // a fixed one is taken as its own merged form there.
  void unfixFirst(XNode &aCopy) const
  {
    for (XNode &c : aCopy.Children) {
      if (c.NodeKind == XNode::kText)
        continue;
      if (c.NodeKind == XNode::kFixed)
        c = fixedForm(c.Fixed);
      break;
    }
  }

  bool finishCopies()
  {
    if (fHavePending) {
      writeNodes(fPending);
      for (XNode &t : fBody.Tail)
        if (t.NodeKind == XNode::kElement && t.Name == QLatin1String("w:sectPr"))
          t = std::move(fPendingSect);
    }
    spoolOut(true);
    fMerged = QByteArray();
    // Every copy is written: the template's paragraphs and their written
    // parts give back their room before the part is put together.
    std::vector<XNode>().swap(fModel);
    fFixedForms.clear();
    std::vector<XNode>().swap(fPending);
    fFixedTexts.clear();
    if (fProgress) {
      if (!fResult.Stopped)
        fProgress->SetPosition(100);
      fProgress->Finish();
    }
    if (fResult.Copies == 0) {
      fResult.MergedKeys.clear();
      fResult.Error = fResult.Stopped ? TQVDocumentMerge::tr("The merge was stopped before the first copy.")
                                      : TQVDocumentMerge::tr("None of the records could be merged: there is no person "
                                                             "or organization among them.");
      return false;
    }
    if (fSpoolFailed || !fSpool.flush()) {
      fResult.MergedKeys.clear();
      fResult.Error = TQVDocumentMerge::tr("The merged document could not be written: the temporary file \"%1\" "
                                           "could not take it (%2).")
                          .arg(QDir::toNativeSeparators(fSpool.fileName()), fSpool.errorString());
      return false;
    }
    return true;
  }

  // Puts the main part together around the spooled copies and packs the
  // result.
  bool writePackage()
  {
    fBody.Container->Children = std::move(fBody.Head);
    // The part is written around a mark where the copies go: a control
    // character no written text holds (the writer leaves them out).
    XNode copies;
    copies.NodeKind = XNode::kFixed;
    copies.Fixed = int(fFixedTexts.size());
    fFixedTexts.push_back(QByteArray(1, '\x01'));
    fBody.Container->Children.push_back(std::move(copies));
    for (XNode &c : fBody.Tail)
      fBody.Container->Children.push_back(std::move(c));
    {
      QByteArray around = writeXml(fDoc, fFixedTexts);
      fDoc = XDocument();
      const qsizetype at = around.indexOf('\x01');
      fMain->Spool = &fSpool;
      fMain->More.push_back(around.mid(at + 1));
      around.truncate(at);
      fMain->Data = std::move(around);
    }
    fNotes.Finish(fEntries);
    fMasters.Finish(fEntries);
    fSections.Finish(fEntries); // fMain is not to be used after this
    for (TEntry &e : fEntries)
      if (e.Name == QLatin1String("[Content_Types].xml"))
        load(e).replace("wordprocessingml.template.main+xml", "wordprocessingml.document.main+xml");
    if (!writeZip(fOutputPath, fEntries, fResult.Error)) {
      fResult.MergedKeys.clear();
      return false;
    }
    return true;
  }

  TQVDBDataFiller &fFiller;
  const QStringList &fFullFieldList;
  const QString &fTemplatePath;
  const QList<TQVMergeRecord> &fRecords;
  const TMergeType fMergeType;
  const QString &fOutputPath;
  IQVExportProgress *const fProgress;

  TQVMergeResult fResult;
  QTemporaryDir fConverted;
  QString fSource;
  TDialect fDialect;
  std::vector<TEntry> fEntries;
  TEntry *fMain = nullptr;
  // The main text: the tree of what a copy changes, and the texts of the
  // parts no merge changes with the forms of those a copy may still change.
  TFixedTexts fFixedTexts;
  std::map<int, XNode> fFixedForms;
  int fFirstForm = -1, fLastForm = -1;
  bool fMainSeen = false;
  qint64 fMainHeld = 0;
  XDocument fDoc;
  TBody fBody;
  TCopySections fSections;
  TCopyNotes fNotes;
  TCopyMasterPages fMasters;
  // The codes the document uses, and what reading their values needs.
  QStringList fUsed;
  QList<TDMUU::TResolvedCode> fResolved;
  bool fOppProperties = false;
  bool fAllBraced = false;
  std::unique_ptr<TQVMergeValueReader> fReader;
  // The copies.
  int fMaxBookmark = -1, fMaxDrawing = 0;
  std::vector<XNode> fModel;
  std::optional<TPageBreaks> fBreaks;
  std::vector<XNode> fPending;
  XNode fPendingSect;
  bool fHavePending = false;
  QTemporaryFile fSpool;
  QByteArray fMerged;
  bool fSpoolFailed = false;
  int fMergeNum = 0;
};

} // namespace

TQVMergeResult TQVDocumentMerge::runMerge(const QString &aTemplatePath, const QList<TQVMergeRecord> &aRecords,
                                          TMergeType aMergeType, const QString &aOutputPath,
                                          IQVExportProgress *aProgress)
{
  return TMergeRun(fFiller, fFullFieldList, aTemplatePath, aRecords, aMergeType, aOutputPath, aProgress).Go();
}

QString TQVDocumentMerge::NoteWithPreface(const QString &aRTF, const QString &aDocumentPath, const QDateTime &aWhen)
{
  QTextDocument doc;
  QString refusal;
  if (TQVRTF::IsRTFText(aRTF)) {
    if (!TQVRTF::ReadRTF(doc, aRTF, refusal)) {
      // Written back from what was read, the note would lose its text.
      qWarning("%s", qUtf8Printable(refusal));
      return aRTF;
    }
  } else
    doc.setPlainText(aRTF);
  const QLocale locale;
  const QString preface = tr("A merge document was created from the") + QLatin1Char('\n') +
                          QDir::toNativeSeparators(aDocumentPath) + QLatin1Char('\n') + tr("document on ") +
                          locale.toString(aWhen.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                          locale.toString(aWhen.time(), QLocale::ShortFormat) + QStringLiteral(".\n\n");
  QTextCursor cursor(&doc);
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(preface);
  return TQVRTF::WriteRTF(doc);
}

int TQVDocumentMerge::SaveHistoryNotes(TQVDBDataFiller &aFiller, TMergeType aMergeType, const QStringList &aKeys,
                                       TQVHistory &aHistory, int &aRefused)
{
  if (aMergeType == mtContact)
    return TCU::CreateHistoryEvent(&aFiller, aKeys, &aHistory, &aRefused);
  int saved = 0;
  aRefused = 0;
  for (const QString &text : aKeys) {
    const int key = text.toInt();
    if (!TQVSecurity::GetModify(aFiller.ItemRights(QStringLiteral("QV_OPPORTUNITIES"), key))) {
      ++aRefused;
      continue;
    }
    aHistory.SetOwnerDBKey(key);
    aHistory.SetDBKey(-1);
    if (aFiller.SaveItem(&aHistory))
      ++saved;
    else
      ++aRefused;
  }
  return saved;
}

QString TQVDocumentMerge::HistoryNotesText(int aSaved, int aRefused)
{
  QString text = aSaved == 1 ? tr("The history note was created for 1 record.")
                             : tr("The history note was created for %1 records.").arg(aSaved);
  if (aRefused > 0)
    text += QLatin1Char(' ') + (aRefused == 1 ? tr("1 record was refused: you may not modify it or it could not be "
                                                   "saved.")
                                              : tr("%1 records were refused: you may not modify them or they could "
                                                   "not be saved.")
                                                    .arg(aRefused));
  return text;
}
