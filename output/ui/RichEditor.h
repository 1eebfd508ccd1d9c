#pragma once

#include <QDialog>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class QAction;
class QComboBox;
class QFontComboBox;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class IQVSpeller;
class TQVHunspell;
class TVZFormRegRdr;

// The document control of the editor frame: turns typed web addresses into
// links and follows a link on Ctrl+click.
class TQVRichEdit : public QTextEdit
{
  Q_OBJECT

public:
  explicit TQVRichEdit(QWidget *aParent = nullptr);

  // Makes a link of the address just before the caret, if there is one,
  // and ends the link so that further typing is plain text.
  bool LinkAddressBeforeCaret();

Q_SIGNALS:
  void LinkActivated(const QString &aHref);

protected:
  void keyPressEvent(QKeyEvent *aEvent) override;
  void mouseReleaseEvent(QMouseEvent *aEvent) override;
  void insertFromMimeData(const QMimeData *aSource) override;
};

// The rich-text editor frame that every form showing or editing formatted
// text embeds: a tool bar over the document. Notes are kept as RTF.
class TfrmRichEditor : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmRichEditor(QWidget *aParent = nullptr);
  ~TfrmRichEditor() override;

  // The document as RTF; setting replaces the whole document.
  QString RTF() const;
  void SetRTF(const QString &aRTF);
  QString GetRTF() const { return RTF(); }
  // The document as plain text; setting replaces the whole document.
  QString Text() const;
  void SetText(const QString &aText);
  QString GetText() const { return Text(); }
  QString HTML() const;
  bool ReadOnly() const { return fReadOnly; }
  // Locks the document and hides the tool bar, or the reverse.
  void SetReadOnly(bool aValue);

  // The editor's own format, and back.
  QString SaveToString() const;
  void LoadFromString(const QString &aSource);
  // Plain text at the caret.
  void Insert(const QString &aText);
  // Text appended to the last paragraph.
  void Add(const QString &aText);
  // Text appended as new paragraphs.
  void AddTextToEnd(const QString &aText);
  // RTF when the value begins with the RTF header, else plain text.
  void AddTextOrRTF(const QString &aValue);
  void MoveCaretToBegin();
  void MoveCaretToEnd();
  // Objects are pictures here: asks for a picture file and inserts it at
  // the caret. False when the user cancels or the file is no picture.
  bool InsertOleObject();
  // The same with the file chosen by the caller.
  bool InsertPicture(const QString &aFileName);
  // Print preview of the document; the caption names the window and the
  // print job.
  void Print(const QString &aDialogCaption = QString());
  // Checks spelling from the caret to the end, asking about each unknown
  // word. False when the user stopped.
  bool SpellCheck();
  // Checks a line of plain text (a subject) with the same checker and
  // questions; the line comes back with the replacements chosen.
  bool SpellCheckLine(QString &aText);
  // The checker the spell check uses (not owned); without one the frame
  // uses an installed dictionary of the user's language.
  void SetSpeller(IQVSpeller *aSpeller) { fExternalSpeller = aSpeller; }
  // The editing commands are usable only while the document or one of the
  // font boxes has the focus.
  bool EditingEnabled() const { return fEditingEnabled; }

  // The sizes the size box offers for a font family.
  static QList<int> FontSizesFor(const QString &aFamily);
  // Where the spell check asks the user: returns the replacement, the word
  // itself to keep it, or an empty text to stop. Tests install their own.
  using TSpellPrompt = std::function<QString(const QString &aWord, const QStringList &aSuggestions, bool &aIgnoreAll)>;
  static void SetSpellPrompt(TSpellPrompt aPrompt);

  TQVRichEdit *rveMessage = nullptr;
  QToolBar *dxBarManager1Bar1 = nullptr;
  QFontComboBox *cmbFont = nullptr;
  QComboBox *cmbFontSize = nullptr;
  QToolButton *btnInsertTable = nullptr;

  QAction *actBold = nullptr;
  QAction *actItalic = nullptr;
  QAction *actUnderline = nullptr;
  QAction *actFont = nullptr;
  QAction *actTextColor = nullptr;
  QAction *actBackColor = nullptr;
  QAction *actParagraph = nullptr;
  QAction *actFillColor = nullptr;
  QAction *actBullets = nullptr;
  QAction *actNumbering = nullptr;
  QAction *actIndentInc = nullptr;
  QAction *actIndentDec = nullptr;
  QAction *actAlignLeft = nullptr;
  QAction *actAlignCenter = nullptr;
  QAction *actAlignRight = nullptr;
  QAction *actJustify = nullptr;
  QAction *actHorizontalLine = nullptr;
  QAction *actHyperlink = nullptr;
  QAction *actPicture = nullptr;
  QAction *actInsertTable = nullptr;
  QAction *actInsertRowBelow = nullptr;
  QAction *actInsertRowAbove = nullptr;
  QAction *actInsertColumnLeft = nullptr;
  QAction *actInsertColumnRight = nullptr;
  QAction *actDeleteRows = nullptr;
  QAction *actDeleteColumns = nullptr;
  QAction *actMergeCells = nullptr;
  QAction *actSplitCells = nullptr;
  QAction *actTableProperties = nullptr;
  QAction *actObjectProperties = nullptr;

private:
  void createWidgets();
  void createActions();
  void createTableActions();
  void connectSignals();
  void UpdateCombos();
  void FillSizes(const QString &aFamily);
  void MergeFormat(const QTextCharFormat &aFormat);
  void ToggleList(int aStyle);
  void ChangeIndent(int aDelta);
  void PickColor(bool aBackground);
  void PickFont();
  void PickFillColor();
  void AskHyperlink();
  void UpdateActions();
  void FocusChanged(QWidget *aNow);
  void ShowContextMenu(const QPoint &aPos);
  // The actions the focus switches on and off.
  QList<QAction *> EditingActions() const;
  // The checker in use; null when none is ready.
  IQVSpeller *speller();
  bool spellCheck(QTextDocument &aDocument, int aFrom, QTextEdit *aShowIn);

  // A stored text past the reader's limits: RTF() gives it back unchanged.
  void KeepUnreadRTF(const QString &aRTF);

  bool fReadOnly = false;
  QString fUnreadRTF;
  bool FUpdatingCombos = false;
  bool fEditingEnabled = true;
  std::unique_ptr<TQVHunspell> fSpeller;
  IQVSpeller *fExternalSpeller = nullptr;
};

// "Text editor": one frame with OK and Cancel.
class TfrmRichEditorDialog : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmRichEditorDialog(QWidget *aParent = nullptr);
  ~TfrmRichEditorDialog() override;
  TfrmRichEditor *frmRichEditor = nullptr;

protected:
  void done(int aResult) override;
};

// True on OK, with the edited RTF in aRTF; a read-only dialog hands the
// text back unchanged.
bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF);

// Size and position of a remembered window, through its settings reader.
void QVRestoreFormGeometry(QWidget *aForm, TVZFormRegRdr &aRegRdr);
void QVStoreFormGeometry(const QWidget *aForm, TVZFormRegRdr &aRegRdr);
