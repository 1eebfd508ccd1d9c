/*
 * Builds a rich text panel: a tool bar with font, size, formatting and table commands above the
 * text edit rveMessage. The constructor makes the widgets, then the actions, then the connections,
 * each step using what the last one created. Commands run from an action through its handler to
 * the text, for example by way of MergeFormat or TQVRichEditing. In the other direction, caret and
 * format changes reach UpdateCombos and UpdateActions, which set the controls to match;
 * FUpdatingCombos keeps this from writing formats back into the text. FocusChanged turns the
 * commands on and off with the keyboard focus and the read-only state.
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

// Sizes offered for scalable fonts, which have no fixed set of their own. They must stay in
// ascending order, because FontSizesFor returns them without sorting.
const int cFixedSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

} // namespace

// ---------------------------------------------------------- TfrmRichEditor

TfrmRichEditor::TfrmRichEditor(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmRichEditor"));
  createWidgets();
  createActions();
  connectSignals();
  // Text with no font of its own is drawn in the document's default font, and UpdateCombos falls
  // back to it as well. It is therefore set before that call, so that an empty editor shows Arial
  // and 10.
  QFont base(QStringLiteral("Arial"));
  base.setPointSize(10);
  rveMessage->document()->setDefaultFont(base);
  UpdateCombos();
  // No focus yet: nothing to format.
  FocusChanged(QApplication::focusWidget());
}

TfrmRichEditor::~TfrmRichEditor()
{
  // The children go before this object's connections do; a focus change
  // while they are destroyed must not reach them.
  disconnect(qApp, nullptr, this, nullptr);
}

// The widgets get this panel or one of its children as parent, so Qt deletes them with it and
// there is nothing to free by hand.
void TfrmRichEditor::createWidgets()
{
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  dxBarManager1Bar1 = new QToolBar(tr("Editor"), this);
  dxBarManager1Bar1->setObjectName(QStringLiteral("dxBarManager1Bar1"));
  dxBarManager1Bar1->setIconSize(QSize(16, 16));
  cmbFont = new QFontComboBox(this);
  cmbFont->setObjectName(QStringLiteral("cmbFont"));
  cmbFont->setToolTip(tr("Font Family"));
  // Signals are not connected yet, so choosing the starting font here does not format any text.
  cmbFont->setCurrentFont(QFont(QStringLiteral("Arial")));
  cmbFont->setMaximumWidth(140);
  cmbFontSize = new QComboBox(this);
  cmbFontSize->setObjectName(QStringLiteral("cmbFontSize"));
  cmbFontSize->setToolTip(tr("Font Size"));
  // Editable, so that a size missing from the list, such as 13, can be typed; NoInsert keeps typed
  // values from being added to the list.
  cmbFontSize->setEditable(true);
  cmbFontSize->setInsertPolicy(QComboBox::NoInsert);
  cmbFontSize->setMinimumContentsLength(3);
  dxBarManager1Bar1->addWidget(cmbFont);
  dxBarManager1Bar1->addWidget(cmbFontSize);
  lay->addWidget(dxBarManager1Bar1);
  rveMessage = new TQVRichEdit(this);
  // With a stretch of 1 the text takes all the height the tool bar leaves.
  lay->addWidget(rveMessage, 1);
}

void TfrmRichEditor::createActions()
{
  // Makes an action and adds it to the text edit even when it has no place on the tool bar, since
  // a shortcut works only through a widget that holds the action. With WidgetWithChildrenShortcut
  // it fires only while the focus is in such a widget, so two editors in one window do not compete
  // for Ctrl+B.
  auto make = [this](const QString &aCaption, const QString &aHint, const QKeySequence &aKey, bool aCheckable,
                     bool aOnBar = true) {
    auto *a = new QAction(aCaption, this);
    a->setToolTip(aHint);
    a->setShortcut(aKey);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    a->setCheckable(aCheckable);
    if (aOnBar)
      dxBarManager1Bar1->addAction(a);
    rveMessage->addAction(a);
    return a;
  };
  // Short captions on the tool bar; the action texts carry the access keys.
  actBold = make(tr("&Bold"), tr("Bold"), QKeySequence(Qt::CTRL | Qt::Key_B), true);
  actItalic = make(tr("&Italic"), tr("Italic"), QKeySequence(Qt::CTRL | Qt::Key_I), true);
  actUnderline = make(tr("&Underline"), tr("Underline"), QKeySequence(Qt::CTRL | Qt::Key_U), true);
  actTextColor = make(tr("Text &Color..."), tr("Text Color"), QKeySequence(), false);
  actBackColor = make(tr("Text Bac&kground Color..."), tr("Text Background Color"), QKeySequence(), false);
  dxBarManager1Bar1->addSeparator();
  actBullets = make(tr("&Bullets"), tr("Bullets"), QKeySequence(), true);
  actNumbering = make(tr("&Numbering"), tr("Numbering"), QKeySequence(), true);
  actIndentInc = make(tr("&Increase Indent"), tr("Increase Indent"), QKeySequence(), false);
  actIndentDec = make(tr("&Decrease Indent"), tr("Decrease Indent"), QKeySequence(), false);
  dxBarManager1Bar1->addSeparator();
  actAlignLeft = make(tr("Align &Left"), tr("Align Left"), QKeySequence(), true);
  actAlignCenter = make(tr("Align &Center"), tr("Align Center"), QKeySequence(), true);
  actAlignRight = make(tr("Align &Right"), tr("Align Right"), QKeySequence(), true);
  actJustify = make(tr("&Justify"), tr("Justify"), QKeySequence(), true);
  actHorizontalLine = make(tr("&Horizontal Line"), tr("Horizontal Line"), QKeySequence(), false);
  dxBarManager1Bar1->addSeparator();
  actHyperlink = make(tr("Hypertext &Link..."), tr("Hypertext Link"), QKeySequence(), false);
  actPicture = make(tr("&Picture..."), tr("Picture"), QKeySequence(), false);
  // Objects of other programs cannot be embedded here: say so where the
  // user looks for them.
  actPicture->setToolTip(tr("Insert a picture. Objects of other programs (spreadsheets, drawings) cannot be "
                            "inserted here; one in a note shows as its picture and is kept as it was."));
  actPicture->setStatusTip(actPicture->toolTip());
  actFont = make(tr("&Font..."), tr("Font"), QKeySequence(), false, false);
  actParagraph = make(tr("&Paragraph..."), tr("Paragraph"), QKeySequence(), false, false);
  actFillColor = make(tr("&Fill Color..."), tr("Fill Color"), QKeySequence(), false, false);
  actObjectProperties =
      make(tr("Object &Properties..."), tr("Object Properties"), QKeySequence(Qt::ALT | Qt::Key_Return), false, false);
  // Has to come before the icon table below, which copies the pointer actInsertTable as it is at
  // that moment. It also puts the table button at the end of the tool bar.
  createTableActions();
  const struct { QAction *Action; QString Icon; QString Short; } icons[] = {
      {actBold, QStringLiteral("format-text-bold"), tr("B")},
      {actItalic, QStringLiteral("format-text-italic"), tr("I")},
      {actUnderline, QStringLiteral("format-text-underline"), tr("U")},
      {actTextColor, QStringLiteral("format-text-color"), tr("A")},
      {actBackColor, QStringLiteral("format-fill-color"), tr("Bg")},
      {actBullets, QStringLiteral("format-list-unordered"), tr("\u2022")},
      {actNumbering, QStringLiteral("format-list-ordered"), tr("1.")},
      {actIndentInc, QStringLiteral("format-indent-more"), tr("\u2192")},
      {actIndentDec, QStringLiteral("format-indent-less"), tr("\u2190")},
      {actAlignLeft, QStringLiteral("format-justify-left"), tr("Left")},
      {actAlignCenter, QStringLiteral("format-justify-center"), tr("Ctr")},
      {actAlignRight, QStringLiteral("format-justify-right"), tr("Right")},
      {actJustify, QStringLiteral("format-justify-fill"), tr("Just")},
      {actHorizontalLine, QStringLiteral("insert-horizontal-rule"), tr("\u2014")},
      {actHyperlink, QStringLiteral("insert-link"), tr("Link")},
      {actPicture, QStringLiteral("insert-image"), tr("Pic")},
      {actInsertTable, QStringLiteral("insert-table"), tr("Table")},
  };
  // Without an icon theme the tool bar shows short texts.
  for (const auto &entry : icons) {
    const QIcon icon = QVThemeIcon(entry.Icon);
    if (!icon.isNull())
      entry.Action->setIcon(icon);
    else
      entry.Action->setIconText(entry.Short);
  }
  QFont boldFont = actBold->font();
  boldFont.setBold(true);
  actBold->setFont(boldFont);
  QFont italicFont = actItalic->font();
  italicFont.setItalic(true);
  actItalic->setFont(italicFont);
  QFont underFont = actUnderline->font();
  underFont.setUnderline(true);
  actUnderline->setFont(underFont);
}

void TfrmRichEditor::createTableActions()
{
  // Unlike the helper in createActions, this one adds the action to no widget; the actions are
  // reached through the menu and button below. The tool tip is the caption without its access key
  // mark and dots: "&Split Cells..." gives "Split Cells".
  auto make = [this](const QString &aCaption) {
    auto *a = new QAction(aCaption, this);
    a->setToolTip(QString(aCaption).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
    return a;
  };
  actInsertTable = make(tr("&Insert Table..."));
  actInsertRowBelow = make(tr("Insert Row &Below"));
  actInsertRowAbove = make(tr("Insert Row &Above"));
  actInsertColumnLeft = make(tr("Insert Column &Left"));
  actInsertColumnRight = make(tr("Insert Column &Right"));
  actDeleteRows = make(tr("Delete R&ows"));
  actDeleteColumns = make(tr("Delete &Columns"));
  actMergeCells = make(tr("&Merge Cells"));
  actSplitCells = make(tr("&Split Cells..."));
  actTableProperties = make(tr("Table &Properties..."));
  auto *menu = new QMenu(this);
  menu->setObjectName(QStringLiteral("pmTable"));
  menu->addAction(actInsertTable);
  menu->addSeparator();
  menu->addActions({actInsertRowAbove, actInsertRowBelow, actInsertColumnLeft, actInsertColumnRight});
  menu->addSeparator();
  menu->addActions({actDeleteRows, actDeleteColumns});
  menu->addSeparator();
  menu->addActions({actMergeCells, actSplitCells});
  menu->addSeparator();
  menu->addAction(actTableProperties);
  // The commands that need a table are offered only in one.
  connect(menu, &QMenu::aboutToShow, this, [this] {
    // Tested at each opening, as the caret may have moved in or out of a table since the last one.
    // The context menu shows this same menu, so the test covers both ways in.
    const bool inTable = TQVRichEditing::InCell(rveMessage);
    for (QAction *a : {actInsertRowBelow, actInsertRowAbove, actInsertColumnLeft, actInsertColumnRight, actDeleteRows,
                       actDeleteColumns, actMergeCells, actSplitCells, actTableProperties})
      a->setVisible(inTable);
  });
  btnInsertTable = new QToolButton(this);
  btnInsertTable->setObjectName(QStringLiteral("btnInsertTable"));
  btnInsertTable->setDefaultAction(actInsertTable);
  btnInsertTable->setMenu(menu);
  // The button itself runs actInsertTable, while its arrow opens the menu with the other table
  // commands.
  btnInsertTable->setPopupMode(QToolButton::MenuButtonPopup);
  btnInsertTable->setToolTip(tr("Insert Table"));
  // A click must not take the focus from the text, or FocusChanged would disable the very commands
  // this button offers.
  btnInsertTable->setFocusPolicy(Qt::NoFocus);
  dxBarManager1Bar1->addWidget(btnInsertTable);
}

// The actions FocusChanged enables and disables together. A new editing action has to be added
// here too, otherwise it stays enabled while the document is locked or the focus is elsewhere.
QList<QAction *> TfrmRichEditor::EditingActions() const
{
  return {actBold,          actItalic,         actUnderline,       actFont,           actTextColor,
          actBackColor,     actParagraph,      actFillColor,       actBullets,        actNumbering,
          actIndentInc,     actIndentDec,      actAlignLeft,       actAlignCenter,    actAlignRight,
          actJustify,       actHorizontalLine, actHyperlink,       actPicture,        actInsertTable,
          actInsertRowBelow, actInsertRowAbove, actInsertColumnLeft, actInsertColumnRight, actDeleteRows,
          actDeleteColumns, actMergeCells,     actSplitCells,      actTableProperties, actObjectProperties};
}

// Formatting is enabled while the focus is in the text or in one of the two combo boxes. The combo
// boxes count because choosing a font moves the focus to them, and without that they would disable
// themselves on being clicked. aNow is null when no widget of the program has the focus, which
// disables everything.
void TfrmRichEditor::FocusChanged(QWidget *aNow)
{
  const auto within = [aNow](const QWidget *aWidget) {
    return aNow && (aNow == aWidget || aWidget->isAncestorOf(aNow));
  };
  // A locked document takes no formatting, shortcuts included.
  const bool enabled = !fReadOnly && (within(rveMessage) || within(cmbFont) || within(cmbFontSize));
  // Focus changes are frequent and usually leave the state as it was, so the loop over the actions
  // runs only when it flips.
  if (enabled == fEditingEnabled)
    return;
  fEditingEnabled = enabled;
  for (QAction *a : EditingActions())
    a->setEnabled(enabled);
  cmbFont->setEnabled(enabled);
  cmbFontSize->setEnabled(enabled);
  btnInsertTable->setEnabled(enabled);
}

void TfrmRichEditor::ShowContextMenu(const QPoint &aPos)
{
  // createStandardContextMenu hands its menu to the caller, hence the unique_ptr. The actions and
  // the table submenu added below keep their own parents and outlive it, so they can be added
  // again next time.
  std::unique_ptr<QMenu> menu(rveMessage->createStandardContextMenu(aPos));
  if (!fReadOnly) {
    menu->addSeparator();
    menu->addActions({actFont, actParagraph, actTextColor, actBackColor, actFillColor});
    menu->addSeparator();
    menu->addAction(actHyperlink);
    menu->addMenu(btnInsertTable->menu())->setText(tr("&Table"));
    menu->addAction(actObjectProperties);
  }
  // Qt reports the position of a context menu in a text edit relative to its viewport, so that is
  // the widget to map from. exec returns only after the menu has closed, and the menu may then be
  // deleted.
  menu->exec(rveMessage->viewport()->mapToGlobal(aPos));
}

void TfrmRichEditor::connectSignals()
{
  // The handlers listen to triggered, which a user's action emits but setChecked does not.
  // UpdateActions can therefore set the check marks without formatting the text; with toggled it
  // would change the text on caret moves.
  connect(actBold, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
  });
  connect(actItalic, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontItalic(on);
    MergeFormat(f);
  });
  connect(actUnderline, &QAction::triggered, this, [this](bool on) {
    QTextCharFormat f;
    f.setFontUnderline(on);
    MergeFormat(f);
  });
  connect(actTextColor, &QAction::triggered, this, [this] { PickColor(false); });
  connect(actBackColor, &QAction::triggered, this, [this] { PickColor(true); });
  connect(actBullets, &QAction::triggered, this, [this] { ToggleList(QTextListFormat::ListDisc); });
  connect(actNumbering, &QAction::triggered, this, [this] { ToggleList(QTextListFormat::ListDecimal); });
  connect(actIndentInc, &QAction::triggered, this, [this] { ChangeIndent(1); });
  connect(actIndentDec, &QAction::triggered, this, [this] { ChangeIndent(-1); });
  // AlignAbsolute keeps left and right as they are in right-to-left paragraphs, where Qt would
  // otherwise mirror them. UpdateActions follows because the four actions are in no exclusive
  // group: a click on the one already checked unchecks it, and this call sets the mark again.
  connect(actAlignLeft, &QAction::triggered, this, [this] { rveMessage->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); UpdateActions(); });
  connect(actAlignCenter, &QAction::triggered, this, [this] { rveMessage->setAlignment(Qt::AlignHCenter); UpdateActions(); });
  connect(actAlignRight, &QAction::triggered, this, [this] { rveMessage->setAlignment(Qt::AlignRight | Qt::AlignAbsolute); UpdateActions(); });
  connect(actJustify, &QAction::triggered, this, [this] { rveMessage->setAlignment(Qt::AlignJustify); UpdateActions(); });
  connect(actHyperlink, &QAction::triggered, this, &TfrmRichEditor::AskHyperlink);
  connect(actPicture, &QAction::triggered, this, [this] { InsertOleObject(); });
  connect(actFont, &QAction::triggered, this, &TfrmRichEditor::PickFont);
  connect(actFillColor, &QAction::triggered, this, &TfrmRichEditor::PickFillColor);
  connect(actHorizontalLine, &QAction::triggered, this, [this] {
    TQVRichEditing::InsertHorizontalLine(rveMessage);
    rveMessage->setFocus();
  });
  // The dialog changes the text only through Apply after OK. The focus goes back to the text
  // either way, so that typing can go on and FocusChanged finds it where the commands are enabled.
  connect(actParagraph, &QAction::triggered, this, [this] {
    TfrmRichEditorParagraph dlg(rveMessage, this);
    if (dlg.exec() == QDialog::Accepted)
      dlg.Apply();
    rveMessage->setFocus();
  });
  connect(actInsertTable, &QAction::triggered, this, [this] {
    // The second argument is true for a new table and false, as in the handler below, for the
    // table around the caret.
    TfrmRichEditorTable dlg(rveMessage, true, this);
    if (dlg.exec() == QDialog::Accepted)
      dlg.Apply();
    rveMessage->setFocus();
  });
  connect(actTableProperties, &QAction::triggered, this, [this] {
    if (!TQVRichEditing::InCell(rveMessage))
      return QApplication::beep();
    TfrmRichEditorTable dlg(rveMessage, false, this);
    if (dlg.exec() == QDialog::Accepted)
      dlg.Apply();
    rveMessage->setFocus();
  });
  connect(actObjectProperties, &QAction::triggered, this, [this] {
    TfrmRichEditorObject dlg(rveMessage, this);
    // Asked before exec, so that with no object at the caret there is a beep and no empty dialog.
    if (!dlg.HasObject())
      return QApplication::beep();
    if (dlg.exec() == QDialog::Accepted)
      dlg.Apply();
    rveMessage->setFocus();
  });
  // Connects a table command that reports success as a bool; false, for a command that could not
  // be carried out, is answered with a beep. aCommand is captured by value because it is a
  // parameter of this helper and is gone when the signal arrives.
  const auto tableCommand = [this](QAction *aAction, std::function<bool()> aCommand) {
    connect(aAction, &QAction::triggered, this, [this, aCommand] {
      if (!aCommand())
        QApplication::beep();
      rveMessage->setFocus();
    });
  };
  tableCommand(actInsertRowBelow, [this] { return TQVRichEditing::InsertRows(rveMessage, true); });
  tableCommand(actInsertRowAbove, [this] { return TQVRichEditing::InsertRows(rveMessage, false); });
  tableCommand(actInsertColumnLeft, [this] { return TQVRichEditing::InsertColumns(rveMessage, false); });
  tableCommand(actInsertColumnRight, [this] { return TQVRichEditing::InsertColumns(rveMessage, true); });
  tableCommand(actDeleteRows, [this] { return TQVRichEditing::DeleteRows(rveMessage); });
  tableCommand(actDeleteColumns, [this] { return TQVRichEditing::DeleteColumns(rveMessage); });
  tableCommand(actMergeCells, [this] { return TQVRichEditing::MergeCells(rveMessage); });
  tableCommand(actSplitCells, [this] { return TQVRichEditing::SplitCell(rveMessage); });
  rveMessage->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(rveMessage, &QWidget::customContextMenuRequested, this, &TfrmRichEditor::ShowContextMenu);
  // This signal covers the whole program, other windows included; FocusChanged picks out what
  // concerns this editor. The connection is to qApp, which outlives the editor, so the destructor
  // cuts it early.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *aNow) { FocusChanged(aNow); });
  connect(rveMessage, &QTextEdit::currentCharFormatChanged, this, [this] { UpdateCombos(); UpdateActions(); });
  // Needed beside the connection above: moving between paragraphs can change the alignment or list
  // while the character format stays the same, and then only this signal is emitted.
  connect(rveMessage, &QTextEdit::cursorPositionChanged, this, &TfrmRichEditor::UpdateActions);
  connect(rveMessage, &TQVRichEdit::LinkActivated, this, [](const QString &aHref) {
    const QUrl url(aHref);
    // Only addresses of the web and of mail are followed from a note.
    const QString scheme = url.scheme().toLower();
    // Other schemes, such as file, do nothing when clicked, and neither does a target without a
    // scheme, for which the string is empty.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto") ||
        scheme == QLatin1String("ftp"))
      QDesktopServices::openUrl(url);
  });
  // Also emitted when UpdateCombos sets the font to match the caret; the flag stops that from
  // being taken for a user's choice and merged into the text.
  connect(cmbFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &aFont) {
    if (FUpdatingCombos)
      return;
    FUpdatingCombos = true;
    FillSizes(aFont.family());
    // Cleared before MergeFormat, which can change the current format and so lead into
    // UpdateCombos; that method sets and clears the flag itself. The flag is no counter, so
    // guarded sections must not be nested.
    FUpdatingCombos = false;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{aFont.family()});
    MergeFormat(f);
  });
  connect(cmbFontSize, &QComboBox::textActivated, this, [this](const QString &aText) {
    if (FUpdatingCombos)
      return;
    bool ok = false;
    // Whole numbers only: " 12 " gives 12, while "10.5", "abc" and "0" are refused with a beep,
    // and UpdateCombos puts back the size at the caret.
    const int size = aText.trimmed().toInt(&ok);
    if (!ok || size <= 0) {
      QApplication::beep();
      UpdateCombos();
      return;
    }
    QTextCharFormat f;
    f.setFontPointSize(size);
    MergeFormat(f);
  });
}

// Gives the sizes to offer for a family, in ascending order: the fixed list for a scalable font,
// the sizes that exist for a bitmap font, and none for an empty name.
QList<int> TfrmRichEditor::FontSizesFor(const QString &aFamily)
{
  QList<int> sizes;
  if (aFamily.isEmpty())
    return sizes;
  if (QFontDatabase::isSmoothlyScalable(aFamily) || QFontDatabase::isScalable(aFamily)) {
    for (int s : cFixedSizes)
      sizes << s;
    return sizes;
  }
  // Duplicates are dropped before sorting, so 12, 8, 12 would become 8, 12.
  for (int s : QFontDatabase::pointSizes(aFamily))
    if (!sizes.contains(s))
      sizes << s;
  std::sort(sizes.begin(), sizes.end());
  return sizes;
}

void TfrmRichEditor::FillSizes(const QString &aFamily)
{
  // Clearing the box empties its edit field, and the first item added becomes the current one. The
  // text is therefore saved here and written back at the end, so that a new font does not alter
  // the size shown.
  const QString current = cmbFontSize->currentText();
  cmbFontSize->clear();
  for (int s : FontSizesFor(aFamily))
    cmbFontSize->addItem(QString::number(s));
  cmbFontSize->setEditText(current);
}

// Shows the font and size at the caret. A format without a family or size of its own takes it from
// the document's default font. The flag is up throughout, as setCurrentFont makes the font box
// emit its change signal.
void TfrmRichEditor::UpdateCombos()
{
  FUpdatingCombos = true;
  const QTextCharFormat fmt = rveMessage->currentCharFormat();
  QString family = fmt.fontFamilies().toStringList().value(0);
  if (family.isEmpty())
    family = rveMessage->document()->defaultFont().family();
  cmbFont->setCurrentFont(QFont(family));
  FillSizes(family);
  double size = fmt.fontPointSize();
  if (size <= 0)
    size = rveMessage->document()->defaultFont().pointSizeF();
  // The box shows whole points, so 10.5 appears as 11; the text itself keeps its size.
  cmbFontSize->setEditText(QString::number(qRound(size)));
  FUpdatingCombos = false;
}

void TfrmRichEditor::UpdateActions()
{
  const QTextCharFormat fmt = rveMessage->currentCharFormat();
  // Weights from DemiBold up count as bold, so a semi-bold font shows the button pressed, and the
  // next click sets the weight to Normal.
  actBold->setChecked(fmt.fontWeight() >= QFont::DemiBold);
  actItalic->setChecked(fmt.fontItalic());
  actUnderline->setChecked(fmt.fontUnderline());
  const Qt::Alignment a = rveMessage->alignment() & Qt::AlignHorizontal_Mask;
  // Left is checked when none of the others applies, which also covers a paragraph with no
  // horizontal alignment set.
  actAlignLeft->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight | Qt::AlignJustify)));
  actAlignCenter->setChecked(a & Qt::AlignHCenter);
  actAlignRight->setChecked(a & Qt::AlignRight);
  actJustify->setChecked(a & Qt::AlignJustify);
  QTextList *list = rveMessage->textCursor().currentList();
  // 0 stands for no list. Qt's list styles are negative numbers, so it matches neither comparison
  // below and both buttons are released.
  const int style = list ? list->format().style() : 0;
  actBullets->setChecked(style == QTextListFormat::ListDisc);
  actNumbering->setChecked(style == QTextListFormat::ListDecimal);
}

// Applies only the properties set in aFormat and leaves the others alone, so making a word bold
// keeps its colour. With no selection the word at the caret is formatted. textCursor returns a
// copy, so selecting that word does not show in the editor.
void TfrmRichEditor::MergeFormat(const QTextCharFormat &aFormat)
{
  QTextCursor c = rveMessage->textCursor();
  if (!c.hasSelection())
    c.select(QTextCursor::WordUnderCursor);
  c.mergeCharFormat(aFormat);
  // Sets the format for the text typed next, which matters where there is neither a selection nor
  // a word at the caret.
  rveMessage->mergeCurrentCharFormat(aFormat);
  rveMessage->setFocus();
}

// Takes the selected paragraphs out of their list if the list at the cursor already has aStyle;
// otherwise it makes them items of a new list, so bullets turn into numbers in one click. The edit
// block makes it a single undo step.
void TfrmRichEditor::ToggleList(int aStyle)
{
  QTextCursor c = rveMessage->textCursor();
  c.beginEditBlock();
  QTextList *list = c.currentList();
  if (list && list->format().style() == aStyle) {
    // Off again: the paragraphs leave the list.
    const QTextBlock first = rveMessage->document()->findBlock(c.selectionStart());
    const QTextBlock last = rveMessage->document()->findBlock(c.selectionEnd());
    // Without a selection both ends lie in the same paragraph and the loop runs once. Each
    // paragraph is asked for its own list, since a selection can span several lists or plain text.
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
      if (QTextList *l = b.textList())
        l->remove(b);
      QTextCursor bc(b);
      // Read after the removal, so that the format written back is that of a paragraph already out
      // of the list.
      QTextBlockFormat bf = b.blockFormat();
      bf.setIndent(0);
      bc.setBlockFormat(bf);
      if (b == last)
        break;
    }
  } else {
    QTextListFormat lf;
    lf.setStyle(static_cast<QTextListFormat::Style>(aStyle));
    c.createList(lf);
  }
  c.endEditBlock();
  UpdateActions();
  rveMessage->setFocus();
}

void TfrmRichEditor::ChangeIndent(int aDelta)
{
  QTextCursor c = rveMessage->textCursor();
  QTextBlockFormat bf = c.blockFormat();
  // One step is 24 units of left margin, and the margin does not go below zero: from 24, one step
  // back gives 0, and so does another.
  bf.setLeftMargin(std::max(0.0, bf.leftMargin() + aDelta * 24.0));
  c.setBlockFormat(bf);
  rveMessage->setFocus();
}

void TfrmRichEditor::PickColor(bool aBackground)
{
  const QTextCharFormat fmt = rveMessage->currentCharFormat();
  const QColor start = aBackground ? fmt.background().color() : fmt.foreground().color();
  const QColor color = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), this);
  // The dialog returns an invalid colour when cancelled, and the text is then left as it is.
  if (!color.isValid())
    return;
  QTextCharFormat f;
  if (aBackground)
    f.setBackground(color);
  else
    f.setForeground(color);
  MergeFormat(f);
}

void TfrmRichEditor::PickFont()
{
  const QTextCharFormat fmt = rveMessage->currentCharFormat();
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, fmt.font(), this, tr("Font"));
  if (!ok)
    return;
  QTextCharFormat f;
  f.setFontFamilies(QStringList{font.family()});
  // pointSizeF is -1 for a font whose size is set in pixels; 10 points are used then.
  f.setFontPointSize(font.pointSizeF() > 0 ? font.pointSizeF() : 10);
  f.setFontWeight(font.weight());
  f.setFontItalic(font.italic());
  f.setFontUnderline(font.underline());
  f.setFontStrikeOut(font.strikeOut());
  MergeFormat(f);
}

void TfrmRichEditor::PickFillColor()
{
  // The fill goes through TQVRichEditing and not MergeFormat, which handles character formats
  // only. Cancelling changes nothing, but the focus still returns to the text.
  const QColor color = QColorDialog::getColor(Qt::white, this, tr("Fill Color"));
  if (color.isValid())
    TQVRichEditing::SetFillColor(rveMessage, color);
  rveMessage->setFocus();
}

// Asks for a link target, offering the one at the cursor, and trims spaces from the answer. Cancel
// is told from an empty answer by ok alone, since both can give an empty string.
void TfrmRichEditor::AskHyperlink()
{
  QTextCursor c = rveMessage->textCursor();
  bool ok = false;
  const QString href = QInputDialog::getText(this, tr("Hypertext Link"), tr("Target:"), QLineEdit::Normal,
                                             c.charFormat().anchorHref(), &ok)
                           .trimmed();
  if (!ok)
    return;
  QTextCharFormat f;
  // With a selection, an empty target switches the link and its underline off, while a filled one
  // makes the selected text an underlined blue link.
  f.setAnchor(!href.isEmpty());
  f.setAnchorHref(href);
  f.setFontUnderline(!href.isEmpty());
  if (href.isEmpty())
    f.clearForeground();
  else
    f.setForeground(QColor(0, 0, 255));
  // There is no text to carry the link here, so the target itself is inserted as the visible text.
  if (!c.hasSelection()) {
    c.insertText(href, f);
    return;
  }
  c.mergeCharFormat(f);
}
