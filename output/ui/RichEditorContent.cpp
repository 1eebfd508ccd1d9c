/*
 * Loads, edits, saves and prints formatted text held in the QTextDocument of rveMessage, which
 * takes RTF, plain text or HTML with its pictures inside. An RTF source the reader refuses is kept
 * in fUnreadRTF: the editor then shows the reason, stays locked, and RTF() returns the source
 * unchanged. The loading methods clear that state first through KeepUnreadRTF, which reapplies the
 * lock by way of SetReadOnly. Spell checking walks a document from one misspelling to the next and
 * asks through a shared prompt or a dialog. ShowRichTextDialog runs the editor modally and changes
 * the caller's string only after an accepted edit.
 */
#include "RichEditor.h"

#include "QVHtmlPictures.h"
#include "QVHunspell.h"
#include "RichEditorCommands.h"
#include "QVIcons.h"
#include "RichTextRTF.h"
#include "VZFormRegRdr.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMessageBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPageLayout>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// One prompt serves every editor in the process. While it is empty, spellCheck asks with
// TfrmSpellCheck instead.
TfrmRichEditor::TSpellPrompt &SpellPrompt()
{
  static TfrmRichEditor::TSpellPrompt prompt;
  return prompt;
}

// The dialog the spell check asks with.
class TfrmSpellCheck : public QDialog
{
public:
  TfrmSpellCheck(const QString &aWord, const QStringList &aSuggestions, QWidget *aParent) : QDialog(aParent)
  {
    setWindowTitle(tr("Spelling"));
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(tr("Not in the dictionary: \"%1\"").arg(aWord), this));
    // The first suggestion is offered, or the word itself when there is none. Change then returns
    // the word as it was, which spellCheck treats like Ignore.
    edtChange = new QLineEdit(aSuggestions.value(0, aWord), this);
    lay->addWidget(edtChange);
    lstSuggestions = new QListWidget(this);
    lstSuggestions->addItems(aSuggestions);
    lay->addWidget(lstSuggestions);
    auto *buttons = new QHBoxLayout;
    auto *btnChange = new QPushButton(tr("&Change"), this);
    auto *btnIgnore = new QPushButton(tr("&Ignore"), this);
    auto *btnIgnoreAll = new QPushButton(tr("Ignore &All"), this);
    auto *btnCancel = new QPushButton(tr("&Cancel"), this);
    btnChange->setDefault(true);
    for (QPushButton *b : {btnChange, btnIgnore, btnIgnoreAll, btnCancel})
      buttons->addWidget(b);
    lay->addLayout(buttons);
    // Selecting a suggestion copies it to the edit line, so Change and a double click can both
    // take their answer from there.
    connect(lstSuggestions, &QListWidget::currentTextChanged, edtChange, &QLineEdit::setText);
    connect(lstSuggestions, &QListWidget::itemDoubleClicked, this, [this] { fResult = edtChange->text(); accept(); });
    connect(btnChange, &QPushButton::clicked, this, [this] { fResult = edtChange->text(); accept(); });
    // Handing back the same word means no replacement; the check goes on behind it.
    connect(btnIgnore, &QPushButton::clicked, this, [this, aWord] { fResult = aWord; accept(); });
    connect(btnIgnoreAll, &QPushButton::clicked, this, [this, aWord] { fResult = aWord; fIgnoreAll = true; accept(); });
    // Rejecting leaves the caller's answer empty, and an empty answer ends the whole check.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  }
  // Read by spellCheck only after the dialog was accepted.
  QString fResult;
  bool fIgnoreAll = false;
  QLineEdit *edtChange = nullptr;
  QListWidget *lstSuggestions = nullptr;
};

// The preview with its own caption; printing uses it as the job title.
void PreviewAndPrint(QTextDocument *aDoc, const QString &aCaption, QWidget *aParent)
{
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
  printer.setCopyCount(1);
  printer.setCollateCopies(false);
  const QString caption = aCaption.isEmpty() ? QObject::tr("Print Preview") : aCaption;
  // A caption equal to the translated default counts as no caption, so the job gets the general
  // name instead of the preview's title.
  printer.setDocName(caption == QObject::tr("Print Preview") ? QObject::tr("Quorvane print") : caption);
  QPrintPreviewDialog preview(&printer, aParent);
  preview.setObjectName(QStringLiteral("frmRichEditorPrintPreview"));
  preview.setWindowTitle(caption);
  TFormTemplateRegRdr regRdr;
  QVRestoreFormGeometry(&preview, regRdr);
  // The preview asks for the pages through this signal whenever it needs them. The captured
  // document pointer has to stay valid until exec() returns.
  QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                   [aDoc](QPrinter *aPrinter) { aDoc->print(aPrinter); });
  preview.exec();
  // Stored after exec() has returned, so the size and place the user left the window with are the
  // ones kept.
  QVStoreFormGeometry(&preview, regRdr);
}

} // namespace

// ------------------------------------------------------------ TQVRichEdit

TQVRichEdit::TQVRichEdit(QWidget *aParent) : QTextEdit(aParent)
{
  setObjectName(QStringLiteral("rveMessage"));
  setAcceptRichText(true);
  setLineWrapMode(QTextEdit::WidgetWidth);
}

bool TQVRichEdit::LinkAddressBeforeCaret()
{
  QTextCursor c = textCursor();
  // A selection is about to be replaced by the key, and text that is already a link keeps its
  // target.
  if (c.hasSelection() || c.charFormat().isAnchor())
    return false;
  int start = 0;
  const QString address = QVAddressBefore(c.block().text(), c.positionInBlock(), start);
  if (address.isEmpty())
    return false;
  QString href = address;
  if (href.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
    href.prepend(QLatin1String("http://"));
  const int end = c.position();
  QTextCursor link(document());
  // start counts from the beginning of the paragraph, whereas setPosition wants a position in the
  // document.
  link.setPosition(c.block().position() + start);
  link.setPosition(end, QTextCursor::KeepAnchor);
  QTextCharFormat fmt;
  fmt.setAnchor(true);
  fmt.setAnchorHref(href);
  fmt.setFontUnderline(true);
  fmt.setForeground(QColor(0, 0, 255));
  // Merging changes just the link properties, so the font and size of the typed address remain.
  link.mergeCharFormat(fmt);
  // Typing goes on in plain text.
  QTextCharFormat plain = c.charFormat();
  // The format was read after the merge and so carries the link's marks already. They are taken
  // off one by one to keep the rest of the formatting.
  plain.setAnchor(false);
  plain.setAnchorHref(QString());
  plain.setFontUnderline(false);
  plain.clearForeground();
  c.setPosition(end);
  c.setCharFormat(plain);
  // textCursor() gave a copy; without setting it back the widget would go on typing inside the
  // link.
  setTextCursor(c);
  return true;
}

// The address is linked before the base class inserts the ending character, which therefore lands
// outside the link. A full stop is not an ending key, since addresses contain full stops.
void TQVRichEdit::keyPressEvent(QKeyEvent *aEvent)
{
  const int key = aEvent->key();
  const bool ends = key == Qt::Key_Space || key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter ||
                    aEvent->text() == QLatin1String(",") || aEvent->text() == QLatin1String(";");
  if (ends && !isReadOnly())
    LinkAddressBeforeCaret();
  QTextEdit::keyPressEvent(aEvent);
}

// Ctrl with a click on a link emits LinkActivated and skips the base class; other releases get the
// normal handling.
void TQVRichEdit::mouseReleaseEvent(QMouseEvent *aEvent)
{
  if (aEvent->modifiers() & Qt::ControlModifier) {
    const QString href = anchorAt(aEvent->pos());
    if (!href.isEmpty()) {
      Q_EMIT LinkActivated(href);
      return;
    }
  }
  QTextEdit::mouseReleaseEvent(aEvent);
}

// RTF is preferred over the other formats on offer. If the reader refuses it, the reason is shown
// and nothing is inserted, not even from another format.
void TQVRichEdit::insertFromMimeData(const QMimeData *aSource)
{
  if (aSource->hasFormat(QStringLiteral("text/rtf")) || aSource->hasFormat(QStringLiteral("application/rtf"))) {
    QByteArray data = aSource->data(QStringLiteral("text/rtf"));
    if (data.isEmpty())
      data = aSource->data(QStringLiteral("application/rtf"));
    // Reading into a separate document leaves the editor's text alone on a refusal and lets the
    // result go in at the caret.
    QTextDocument pasted;
    QString refusal;
    // Latin-1 maps each byte to the character of the same code, so the reader sees the bytes
    // unaltered.
    if (TQVRTF::ReadRTF(pasted, QString::fromLatin1(data), refusal))
      textCursor().insertFragment(QTextDocumentFragment(&pasted));
    else
      QMessageBox::warning(this, windowTitle(), refusal);
    return;
  }
  QTextEdit::insertFromMimeData(aSource);
}

// ---------------------------------------------------------- TfrmRichEditor

QString TfrmRichEditor::RTF() const
{
  // A text the reader refused goes back as it came, not as the reason shown.
  if (!fUnreadRTF.isNull())
    return fUnreadRTF;
  return TQVRTF::WriteRTF(*rveMessage->document());
}

void TfrmRichEditor::SetRTF(const QString &aRTF)
{
  QString refusal;
  // Cleared before reading, so that a readable text after a refused one unlocks the editor again.
  KeepUnreadRTF(QString());
  if (!TQVRTF::ReadRTF(*rveMessage->document(), aRTF, refusal)) {
    // Replaces the document's whole content, including whatever the reader may have put there
    // before it refused.
    rveMessage->document()->setPlainText(refusal);
    KeepUnreadRTF(aRTF);
  }
  MoveCaretToBegin();
  UpdateCombos();
}

// While a refused source is kept, this returns the displayed reason; RTF() returns the source.
QString TfrmRichEditor::Text() const
{
  return rveMessage->document()->toPlainText();
}

void TfrmRichEditor::KeepUnreadRTF(const QString &aRTF)
{
  // While the reason stands in place of the text, nothing can be typed
  // over it and taken for the text.
  const bool wasKept = !fUnreadRTF.isNull();
  // Assigned before SetReadOnly is called, because that method works out the lock from this field.
  // Null means nothing is kept.
  fUnreadRTF = aRTF;
  // Runs only when the kept state begins or ends. Passing fReadOnly leaves the caller's own choice
  // of read-only as it was.
  if (wasKept != !aRTF.isNull())
    SetReadOnly(fReadOnly);
}

void TfrmRichEditor::SetText(const QString &aText)
{
  KeepUnreadRTF(QString());
  // The default font is carried over the clearing, and the character format is reset so the new
  // text does not take on formatting of the old.
  const QFont base = rveMessage->document()->defaultFont();
  rveMessage->document()->clear();
  rveMessage->document()->setDefaultFont(base);
  rveMessage->setCurrentCharFormat(QTextCharFormat());
  rveMessage->insertPlainText(aText);
  MoveCaretToBegin();
}

QString TfrmRichEditor::HTML() const
{
  // Pictures travel inside; the mail turns them into parts of their own.
  return QVHtmlWithPictures(*rveMessage->document());
}

// The tool bar's visibility follows the caller's wish alone, while the text is also locked when a
// refused source is kept. SetReadOnly(false) on a refused text thus shows the bar but leaves the
// text locked.
void TfrmRichEditor::SetReadOnly(bool aValue)
{
  fReadOnly = aValue;
  dxBarManager1Bar1->setVisible(!aValue);
  const bool locked = aValue || !fUnreadRTF.isNull();
  rveMessage->setReadOnly(locked);
  // Has to follow setReadOnly, which chooses interaction flags of its own and would drop the
  // keyboard selection and links wanted here.
  rveMessage->setTextInteractionFlags(locked ? (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                                 Qt::LinksAccessibleByMouse)
                                             : Qt::TextEditorInteraction);
  // Brings the tool bar's enabled state in line with the new lock, as no focus change may follow
  // to do it.
  FocusChanged(QApplication::focusWidget());
}

QString TfrmRichEditor::SaveToString() const
{
  return QVHtmlWithPictures(*rveMessage->document());
}

void TfrmRichEditor::LoadFromString(const QString &aSource)
{
  KeepUnreadRTF(QString());
  QVSetHtmlWithPictures(*rveMessage->document(), aSource);
}

// Replaces the selection, if there is one, and takes on the formatting at the caret.
void TfrmRichEditor::Insert(const QString &aText)
{
  rveMessage->textCursor().insertText(aText);
}

// Continues the last paragraph in plain format, whereas AddTextToEnd begins a new one. A cursor of
// its own keeps the user's selection from being replaced.
void TfrmRichEditor::Add(const QString &aText)
{
  QTextCursor c(rveMessage->document());
  c.movePosition(QTextCursor::End);
  c.insertText(aText, QTextCharFormat());
}

void TfrmRichEditor::AddTextToEnd(const QString &aText)
{
  QTextCursor c(rveMessage->document());
  c.movePosition(QTextCursor::End);
  const bool empty = rveMessage->document()->isEmpty();
  const QStringList lines = QString(aText).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
  for (int i = 0; i < lines.size(); ++i) {
    // An empty document already has one paragraph, which takes the first line. Otherwise each line
    // opens its own: "second" plus "third\r\nfourth" gives three paragraphs.
    if (!(empty && i == 0))
      c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    c.insertText(lines.at(i), QTextCharFormat());
  }
}

void TfrmRichEditor::AddTextOrRTF(const QString &aValue)
{
  if (TQVRTF::IsRTFText(aValue))
    SetRTF(aValue);
  else
    SetText(aValue);
}

void TfrmRichEditor::MoveCaretToBegin()
{
  QTextCursor c = rveMessage->textCursor();
  c.movePosition(QTextCursor::Start);
  rveMessage->setTextCursor(c);
}

void TfrmRichEditor::MoveCaretToEnd()
{
  QTextCursor c = rveMessage->textCursor();
  c.movePosition(QTextCursor::End);
  rveMessage->setTextCursor(c);
}

bool TfrmRichEditor::InsertOleObject()
{
  QStringList patterns;
  for (const QByteArray &fmt : QImageReader::supportedImageFormats())
    patterns << QStringLiteral("*.") + QString::fromLatin1(fmt);
  const QString file = QFileDialog::getOpenFileName(this, tr("Insert Picture"), QString(),
                                                    tr("Pictures (%1)").arg(patterns.join(u' ')));
  if (file.isEmpty())
    return false;
  return InsertPicture(file);
}

bool TfrmRichEditor::InsertPicture(const QString &aFileName)
{
  QImage image(aFileName);
  if (image.isNull())
    return false;
  // Counted over all editors, so each picture inserted here gets a resource name of its own for
  // the run.
  static int counter = 0;
  const QString name = QStringLiteral("inserted-image-%1").arg(++counter);
  // The image format refers to the picture by name, so the pixels must be registered under that
  // name in the same document.
  rveMessage->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
  QTextImageFormat fmt;
  fmt.setName(name);
  // Wide pictures are shrunk to the page.
  const double maxWidth = 600;
  // A picture of 1200 by 800 gets the factor 0.5 and is shown at 600 by 400; one 300 wide keeps
  // its size. The stored image is not reduced.
  const double scale = image.width() > maxWidth ? maxWidth / image.width() : 1.0;
  fmt.setWidth(qRound(image.width() * scale));
  fmt.setHeight(qRound(image.height() * scale));
  rveMessage->textCursor().insertImage(fmt);
  return true;
}

void TfrmRichEditor::Print(const QString &aDialogCaption)
{
  PreviewAndPrint(rveMessage->document(), aDialogCaption, this);
}

void TfrmRichEditor::SetSpellPrompt(TSpellPrompt aPrompt)
{
  SpellPrompt() = std::move(aPrompt);
}

// A checker set from outside wins; otherwise one is created on first use and kept by the frame.
// Returns null when that one is not ready.
IQVSpeller *TfrmRichEditor::speller()
{
  if (fExternalSpeller)
    return fExternalSpeller;
  if (!fSpeller)
    fSpeller = std::make_unique<TQVHunspell>();
  return fSpeller->IsReady() ? fSpeller.get() : nullptr;
}

// Returns true once no misspelling is left after aFrom, and false when there is no checker or the
// user stops. Replacements made before stopping remain.
bool TfrmRichEditor::spellCheck(QTextDocument &aDocument, int aFrom, QTextEdit *aShowIn)
{
  IQVSpeller *checker = speller();
  if (!checker) {
    QApplication::beep();
    return false;
  }
  int from = aFrom;
  for (;;) {
    QTextCursor hit = QVNextMisspelling(aDocument, from, *checker);
    if (hit.isNull())
      return true;
    if (aShowIn)
      aShowIn->setTextCursor(hit);
    const QString word = hit.selectedText();
    const QStringList suggestions = checker->Suggestions(word);
    bool ignoreAll = false;
    QString answer;
    if (SpellPrompt()) {
      answer = SpellPrompt()(word, suggestions, ignoreAll);
    } else {
      TfrmSpellCheck dlg(word, suggestions, this);
      if (dlg.exec() == QDialog::Accepted) {
        answer = dlg.fResult;
        ignoreAll = dlg.fIgnoreAll;
      }
    }
    if (answer.isEmpty())
      return false;
    if (ignoreAll)
      checker->IgnoreWord(word);
    if (answer != word)
      hit.insertText(answer);
    // Searching resumes behind the word, so a replacement is not checked again. "apointment" at 4
    // to 14 replaced by "appointment" moves the end to 15, and inserting has already moved the
    // cursor there.
    from = hit.selectionEnd();
  }
}

// Starts at the caret or the beginning of the selection and does not wrap round to the text before
// it.
bool TfrmRichEditor::SpellCheck()
{
  return spellCheck(*rveMessage->document(), rveMessage->textCursor().selectionStart(), rveMessage);
}

bool TfrmRichEditor::SpellCheckLine(QString &aText)
{
  // A line outside the document (a subject) goes through the same checker
  // and questions; it is changed only where the user chose a replacement.
  QTextDocument line;
  line.setPlainText(aText);
  const bool finished = spellCheck(line, 0, nullptr);
  // Written back even if the user stopped, so the caller gets the replacements accepted up to
  // then.
  aText = line.toPlainText();
  return finished;
}

// ---------------------------------------------------- TfrmRichEditorDialog

TfrmRichEditorDialog::TfrmRichEditorDialog(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmRichEditorDialog"));
  setWindowTitle(tr("Text editor"));
  auto *lay = new QVBoxLayout(this);
  frmRichEditor = new TfrmRichEditor(this);
  lay->addWidget(frmRichEditor, 1);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  lay->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  TFormTemplateRegRdr regRdr;
  QVRestoreFormGeometry(this, regRdr);
}

TfrmRichEditorDialog::~TfrmRichEditorDialog() = default;

// Accepting, rejecting and closing the dialog all end here, so the geometry is stored whichever
// way it goes.
void TfrmRichEditorDialog::done(int aResult)
{
  TFormTemplateRegRdr regRdr;
  QVStoreFormGeometry(this, regRdr);
  QDialog::done(aResult);
}

bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF)
{
  TfrmRichEditorDialog dlg;
  dlg.setWindowTitle(aCaption);
  dlg.frmRichEditor->SetReadOnly(aReadOnly);
  dlg.frmRichEditor->AddTextOrRTF(aRTF);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // A read-only call leaves the caller's string exactly as it was. After an edit even plain input
  // comes back as RTF.
  if (!aReadOnly)
    aRTF = dlg.frmRichEditor->RTF();
  return true;
}

void QVRestoreFormGeometry(QWidget *aForm, TVZFormRegRdr &aRegRdr)
{
  const int w = aRegRdr.FormWidth();
  const int h = aRegRdr.FormHeight();
  // Unless both sizes are positive, the form keeps the size it has.
  if (w > 0 && h > 0)
    aForm->resize(w, h);
  const int left = aRegRdr.FormLeftPosition();
  const int top = aRegRdr.FormTopPosition();
  // Negative positions are raised to 0, so a stored left of -8 puts the form at the edge.
  aForm->move(std::max(0, left), std::max(0, top));
}

// width() and height() leave out the window frame and x() and y() include it, just as resize() and
// move() expect when restoring.
void QVStoreFormGeometry(const QWidget *aForm, TVZFormRegRdr &aRegRdr)
{
  aRegRdr.SetFormWidth(aForm->width());
  aRegRdr.SetFormHeight(aForm->height());
  aRegRdr.SetFormLeftPosition(aForm->x());
  aRegRdr.SetFormTopPosition(aForm->y());
}
