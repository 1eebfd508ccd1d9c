/*
 * Lets the user write a message, with a dialog for its extra header lines. The frame keeps the
 * subject and headers in its own boxes and passes calls about the body straight to the rich
 * editor. Headers edited by hand take one path: the "..." button runs EditHeaders, EditSMTPHeaders
 * opens TfrmMMHeaders, and on accept the lines of the dialog come back through SetHeaders. Inside
 * the dialog the list widget itself is the store of lines, and the slots keep the buttons in step
 * with the selection and the edit line. InitFrame should run before the headers are edited,
 * because it supplies the data filler that the field picker is given.
 */
#include "ComposeMail.h"

#include "CU.h"
#include "CmdLineFieldList.h"
#include "QVPrompts.h"
#include "QVReaderLimits.h"
#include "RichEditor.h"
#include "VZWidgets.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

TfrmComposeMail::TfrmComposeMail(QWidget *aParent)
    : QWidget(aParent), edSubject(new QLineEdit(this)), edHeaders(new QPlainTextEdit(this)),
      sbnHeaders(new QToolButton(this)), frmMessage(new TfrmRichEditor(this))
{
  setObjectName(QStringLiteral("frmComposeMail"));
  edSubject->setObjectName(QStringLiteral("edSubject"));
  edHeaders->setObjectName(QStringLiteral("edHeaders"));
  // The box is for display: the user changes headers through the dialog, while SetHeaders can
  // still fill it from code.
  edHeaders->setReadOnly(true);
  edHeaders->setTabChangesFocus(true);
  // Fixed at twice the height of the subject line, so that spare height goes to the body instead.
  edHeaders->setFixedHeight(edSubject->sizeHint().height() * 2);
  sbnHeaders->setObjectName(QStringLiteral("sbnHeaders"));
  sbnHeaders->setText(QStringLiteral("..."));
  sbnHeaders->setToolTip(tr("Click to specify additional header information"));
  frmMessage->setObjectName(QStringLiteral("frmMessage"));

  // Three columns: label, field, header button. The subject spans the last two and the body spans
  // all three; row 3 and column 1 take the stretch, so a larger window gives its room to the text.
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  auto *subject = new QLabel(tr("Subject"), this);
  subject->setBuddy(edSubject);
  grid->addWidget(subject, 0, 0);
  grid->addWidget(edSubject, 0, 1, 1, 2);
  auto *headers = new QLabel(tr("Headers"), this);
  headers->setBuddy(sbnHeaders);
  grid->addWidget(headers, 1, 0, Qt::AlignTop);
  grid->addWidget(edHeaders, 1, 1);
  grid->addWidget(sbnHeaders, 1, 2, Qt::AlignTop);
  auto *body = new QLabel(tr("Email Body"), this);
  body->setBuddy(frmMessage);
  grid->addWidget(body, 2, 0, 1, 3);
  grid->addWidget(frmMessage, 3, 0, 1, 3);
  grid->setRowStretch(3, 1);
  grid->setColumnStretch(1, 1);

  connect(sbnHeaders, &QToolButton::clicked, this, &TfrmComposeMail::EditHeaders);
}

void TfrmComposeMail::Insert(const QString &aText)
{
  frmMessage->Insert(aText);
}

void TfrmComposeMail::Add(const QString &aText)
{
  frmMessage->Add(aText);
}

void TfrmComposeMail::LoadFromString(const QString &aText)
{
  frmMessage->LoadFromString(aText);
}

QString TfrmComposeMail::SaveToString() const
{
  return frmMessage->SaveToString();
}

QString TfrmComposeMail::HTML() const
{
  return frmMessage->HTML();
}

QString TfrmComposeMail::Text() const
{
  return frmMessage->Text();
}

// Greys out the header box and its button together; the text stays readable through Headers() and
// can still be set.
void TfrmComposeMail::EnableHeaders(bool aEnabled)
{
  edHeaders->setEnabled(aEnabled);
  sbnHeaders->setEnabled(aEnabled);
}

void TfrmComposeMail::SetReadOnly(bool aValue)
{
  edSubject->setReadOnly(aValue);
  // The header box is read-only from construction, so taking away its button is enough to lock the
  // headers.
  sbnHeaders->setVisible(!aValue);
  frmMessage->SetReadOnly(aValue);
}

QString TfrmComposeMail::Subject() const
{
  return edSubject->text();
}

void TfrmComposeMail::SetSubject(const QString &aValue)
{
  edSubject->setText(aValue);
}

QString TfrmComposeMail::Headers() const
{
  return edHeaders->toPlainText();
}

void TfrmComposeMail::SetHeaders(const QString &aValue)
{
  // Stored lines may end in CR LF; the frame shows and gives back LF.
  edHeaders->setPlainText(QString(aValue).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

QStringList TfrmComposeMail::HeaderLines() const
{
  const QString text = Headers();
  // Splitting an empty string would give one blank entry, so no text has to be answered as no
  // lines. "A\nB" gives two entries, and a blank line in the middle is kept as an empty one.
  return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

void TfrmComposeMail::EditHeaders()
{
  // The dialog always starts empty: what it saves replaces every line.
  QStringList lines;
  // A cancelled dialog leaves the header box as it was; saving an empty list clears it.
  if (EditSMTPHeaders(fDataFiller, lines))
    SetHeaders(lines.join(QLatin1Char('\n')));
}

TfrmMMHeaders::TfrmMMHeaders(TQVDBDataFiller *aFiller, const QStringList &aLines, QWidget *aParent)
    : QDialog(aParent), fDataFiller(aFiller), lbHeaders(new QListWidget(this)), edHeader(new QLineEdit(this)),
      btnAdd(new QPushButton(tr("&Add"), this)), btnReplace(new QPushButton(tr("&Replace"), this)),
      btnDelete(new QPushButton(tr("&Delete"), this)), btnUp(new QPushButton(tr("Move &Up"), this)),
      btnDown(new QPushButton(tr("Move Do&wn"), this))
{
  setObjectName(QStringLiteral("frmMMHeaders"));
  setWindowTitle(tr("SMTP Headers"));
  lbHeaders->setObjectName(QStringLiteral("lbHeaders"));
  edHeader->setObjectName(QStringLiteral("edHeader"));
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnReplace->setObjectName(QStringLiteral("btnReplace"));
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnUp->setObjectName(QStringLiteral("btnUp"));
  btnDown->setObjectName(QStringLiteral("btnDown"));
  auto *insert = new QPushButton(tr("&Insert Quorvane Field"), this);
  insert->setObjectName(QStringLiteral("btnInsertField"));
  insert->setToolTip(tr("Inserts the Selected QV Field at the Current Cursor Location"));
  auto *open = new QPushButton(tr("&Open..."), this);
  open->setObjectName(QStringLiteral("btnOpen"));
  auto *saveList = new QPushButton(tr("Save &List..."), this);
  saveList->setObjectName(QStringLiteral("btnSaveList"));
  auto *save = new QPushButton(tr("&Save"), this);
  save->setObjectName(QStringLiteral("btnSave"));
  save->setDefault(false);
  auto *cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));

  auto *layout = new QVBoxLayout(this);
  auto *listLabel = new QLabel(tr("List of SMTP Headers"), this);
  listLabel->setBuddy(lbHeaders);
  layout->addWidget(listLabel);
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(lbHeaders, 1);
  auto *side = new QVBoxLayout;
  for (QPushButton *b : {btnUp, btnDown, btnDelete, open, saveList})
    side->addWidget(b);
  side->addStretch(1);
  listRow->addLayout(side);
  layout->addLayout(listRow, 1);
  // The edit line fills the row; the insert button stays at its right end.
  auto *editRow = new QHBoxLayout;
  editRow->setSpacing(20);
  editRow->addWidget(edHeader, 1);
  editRow->addWidget(insert);
  layout->addLayout(editRow);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnReplace);
  buttons->addStretch(1);
  buttons->addWidget(save);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  lbHeaders->addItems(aLines);
  // Nothing is selected and the edit line is empty at this point, so none of these commands has
  // anything to work on. EditChanged and LineClicked turn them on later.
  for (QPushButton *b : {btnAdd, btnReplace, btnDelete, btnUp, btnDown})
    b->setEnabled(false);
  // Enter in the edit line adds it, as the Add button would.
  connect(edHeader, &QLineEdit::returnPressed, this, &TfrmMMHeaders::AddLine);
  // textEdited follows the user's typing but not setText, so when LineClicked copies a line into
  // the edit line, Replace stays off until the user changes the text.
  connect(edHeader, &QLineEdit::textEdited, this, &TfrmMMHeaders::EditChanged);
  connect(lbHeaders, &QListWidget::itemSelectionChanged, this, &TfrmMMHeaders::LineClicked);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmMMHeaders::AddLine);
  connect(btnReplace, &QPushButton::clicked, this, &TfrmMMHeaders::ReplaceLine);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmMMHeaders::DeleteLine);
  connect(btnUp, &QPushButton::clicked, this, [this] { TVZUI::ListBoxMoveSelectedItemUp(lbHeaders); });
  connect(btnDown, &QPushButton::clicked, this, [this] { TVZUI::ListBoxMoveSelectedItemDown(lbHeaders); });
  connect(insert, &QPushButton::clicked, this, &TfrmMMHeaders::InsertField);
  connect(open, &QPushButton::clicked, this, &TfrmMMHeaders::OpenFile);
  connect(saveList, &QPushButton::clicked, this, &TfrmMMHeaders::SaveToFile);
  connect(save, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(520, 360);
  edHeader->setFocus();
}

// Reads the lines back in the order shown, so moves made with Up and Down are part of the result.
QStringList TfrmMMHeaders::Lines() const
{
  QStringList out;
  for (int i = 0; i < lbHeaders->count(); ++i)
    out << lbHeaders->item(i)->text();
  return out;
}

// Add needs text; Replace needs text and also a current line to put it in.
void TfrmMMHeaders::EditChanged()
{
  const bool filled = !edHeader->text().isEmpty();
  btnAdd->setEnabled(filled);
  btnReplace->setEnabled(filled && lbHeaders->currentRow() >= 0);
}

// Brings the buttons and the edit line into step with the selection. It runs on selection changes,
// and LoadFile and DeleteLine also call it directly. Without a selection the edit line keeps its
// text, so a header being typed is not lost.
void TfrmMMHeaders::LineClicked()
{
  const bool selected = !lbHeaders->selectedItems().isEmpty();
  btnUp->setEnabled(selected);
  btnDown->setEnabled(selected);
  btnDelete->setEnabled(selected);
  // The edit line is about to hold the same text as the selected line, so there is nothing to
  // replace until EditChanged sees an edit.
  btnReplace->setEnabled(false);
  if (selected)
    edHeader->setText(lbHeaders->currentItem()->text());
}

void TfrmMMHeaders::AddLine()
{
  // Enter in the edit line also arrives here, even while the Add button is disabled, so the empty
  // case is tested again.
  if (edHeader->text().isEmpty())
    return;
  lbHeaders->addItem(edHeader->text());
  // Making the new line current runs LineClicked, which copies its text back into the edit line.
  // The clear must therefore come after this step, or the text just added would be left standing
  // there.
  lbHeaders->setCurrentRow(lbHeaders->count() - 1);
  edHeader->clear();
  btnAdd->setEnabled(false);
}

void TfrmMMHeaders::ReplaceLine()
{
  QListWidgetItem *item = lbHeaders->currentItem();
  // An item can be current without being selected, so both are tested before its text is
  // overwritten.
  if (!item || !item->isSelected() || edHeader->text().isEmpty())
    return;
  item->setText(edHeader->text());
}

void TfrmMMHeaders::DeleteLine()
{
  QListWidgetItem *item = lbHeaders->currentItem();
  if (!item || !item->isSelected() || !TCU::ConfirmSMTPHeaderDeletion(item->text()))
    return;
  // Deleting a QListWidgetItem also takes it out of its list. The item must not be used after
  // this, and the buttons are then set again for whatever is selected now.
  delete item;
  LineClicked();
}

void TfrmMMHeaders::InsertField()
{
  QString desc, code;
  if (!PickCmdLineField(fDataFiller, desc, code))
    return;
  // The code goes in at the cursor and replaces any selected text; the edit line then takes the
  // focus so that typing can go on.
  edHeader->insert(code);
  edHeader->setFocus();
  EditChanged();
}

// Reads a header list file into aLines without touching the dialog. aLines is emptied first, so a
// false answer leaves it empty, with the reason in aError.
bool TfrmMMHeaders::ReadLines(const QString &aPath, QStringList &aLines, QString &aError)
{
  aLines.clear();
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
    aError = tr("Unable to read \"%1\".").arg(aPath);
    return false;
  }
  QByteArray bytes;
  if (!QVReadFileWithin(file, QVReaderLimits::HeaderListFile, bytes, aError))
    return false;
  // The line end after the last line is not a line of its own: "A\nB\n" and "A\nB" both give two
  // entries. Just one is dropped, so "A\n\n" gives "A" and a blank line.
  if (bytes.endsWith('\n'))
    bytes.chop(1);
  // Each line becomes an entry of the list: counted before it is split.
  const qint64 most = QVReaderLimits::HeaderListLines.Value();
  // Lines are one more than the line ends between them: "A\nB" has one LF and counts as two. A
  // file with exactly the allowed number is still read.
  if (bytes.count('\n') + 1 > most) {
    aError = tr("The file \"%1\" was not read: it holds more than %2 lines; %3.")
                 .arg(QFileInfo(aPath).fileName())
                 .arg(most)
                 .arg(QVReaderLimits::HeaderListLines.RaiseText());
    return false;
  }
  aLines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
  return true;
}

bool TfrmMMHeaders::LoadFile(const QString &aPath, QString *aError)
{
  QStringList lines;
  QString error;
  // The file is read into a local list first, so a failed read leaves the lines on screen as they
  // were.
  if (!ReadLines(aPath, lines, error)) {
    if (aError)
      *aError = error;
    return false;
  }
  lbHeaders->clear();
  lbHeaders->addItems(lines);
  // The new lines come in unselected, so this turns off the buttons that act on a selected line.
  LineClicked();
  return true;
}

// Writes through QSaveFile, which replaces the target only on commit. If opening, writing or
// committing fails, the answer is false and an existing file keeps its old content.
bool TfrmMMHeaders::SaveFile(const QString &aPath) const
{
  QSaveFile file(aPath);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
    return false;
  for (const QString &l : Lines())
    file.write((l + QLatin1Char('\n')).toUtf8());
  return file.commit();
}

void TfrmMMHeaders::OpenFile()
{
  const QString path = QFileDialog::getOpenFileName(this, tr("Open"), QString(),
                                                    tr("Text Files (*.txt);;All Files (*.*)"));
  QString error;
  if (!path.isEmpty() && !LoadFile(path, &error))
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
}

void TfrmMMHeaders::SaveToFile()
{
  QString path = QFileDialog::getSaveFileName(this, tr("Save"), QString(), tr("Text Files (*.txt);;All Files (*.*)"));
  if (path.isEmpty())
    return;
  // A name typed without an extension gets one: "headers" becomes "headers.txt", while
  // "headers.lst" stays as it is.
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".txt");
  if (!SaveFile(path))
    QVMessageDlg(tr("Unable to write \"%1\".").arg(path), TQVMsgDlgType::mtError, {mrOk});
}

bool EditSMTPHeaders(TQVDBDataFiller *aFiller, QStringList &aLines)
{
  TfrmMMHeaders dlg(aFiller, aLines);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // The lines are copied out while the dialog still exists; it is destroyed on return.
  aLines = dlg.Lines();
  return true;
}
