/*
 * Keeps the user's list of merge documents and merges a chosen one for a set of contacts or
 * opportunities. The ShowDocumentMerge functions at the end turn their input into merge records
 * and pass them to showMerge, which checks the user's right, sets the records and runs the main
 * dialog. Launch then merges, opens the result, optionally writes history notes and lists the
 * contacts that need attention. The document list lives in the stored settings and is read again
 * after a change, while g_MergeList carries the keys of the last merge to the note step. Editing a
 * document opens it on the desktop beside a window of field codes.
 */
#include "DMUMain.h"

#include "IQVOutputHost.h"

#include "ContactResults.h"
#include "DMUU.h"
#include "DisplaySelectList.h"
#include "FormGeometry.h"
#include "OutputProgress.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVFillerRights.h"
#include "QVHistory.h"
#include "QVLogs.h"
#include "QVOpportunity.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "QVUtils.h"
#include "Records.h"
#include "VZFormRegRdr.h"
#include "VZUtils.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {


QString notInstalledText()
{
  return QCoreApplication::translate("TfrmDMUMain", "The application you have selected does not appear to be installed");
}

bool openWithDesktop(const QString &aPath)
{
  // True means that the desktop accepted the request; the program it starts may still fail to open
  // the file.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(aPath));
}

QString documentsFolder()
{
  const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The home folder stands in on systems that report no documents folder.
  return docs.isEmpty() ? QDir::homePath() : docs;
}

} // namespace

// ---------------------------------------------------------------------------

TfrmDMUFieldList::TfrmDMUFieldList(TQVDBDataFiller *aFiller, const QString &aDocumentPath, QWidget *aParent)
    : QWidget(aParent, Qt::Window | Qt::WindowStaysOnTopHint), fFiller(aFiller), fDocumentPath(aDocumentPath),
      fModel(new QStandardItemModel(this)), tlFields(new QTreeView(this)), lblHint(new QLabel(this))
{
  setObjectName(QStringLiteral("frmDMUFieldList"));
  // openFieldList creates this window with new and keeps no pointer to it, so the window has to
  // delete itself when it closes.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("DMU Field List"));
  tlFields->setObjectName(QStringLiteral("tlFields"));
  tlFields->setModel(fModel);
  tlFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  lblHint->setObjectName(QStringLiteral("lblHint"));
  lblHint->setWordWrap(true);
  lblHint->setText(tr("\"Add Field\" copies the field's code; paste it into the document where the value belongs."));
  auto *add = new QPushButton(tr("&Add Field"), this);
  add->setObjectName(QStringLiteral("btnAddField"));
  auto *close = new QPushButton(tr("&Close"), this);
  close->setObjectName(QStringLiteral("btnClose"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(tlFields, 1);
  layout->addWidget(lblHint);
  auto *buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addStretch(1);
  buttons->addWidget(close);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TfrmDMUFieldList::AddField);
  connect(tlFields, &QTreeView::doubleClicked, this, &TfrmDMUFieldList::AddField);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  TDMUU::FillFieldList(fFiller, fModel);
  tlFields->expandAll();
  tlFields->header()->setSectionResizeMode(TDMUU::fcDisplayText, QHeaderView::ResizeToContents);
  resize(268, 414);
}

bool TfrmDMUFieldList::AddField()
{
  const QString code = TDMUU::GetCurrentField(tlFields->currentIndex());
  // A group row has no code; the clipboard then keeps what it held.
  if (code.isEmpty())
    return false;
  QGuiApplication::clipboard()->setText(code);
  lblHint->setText(tr("%1 is copied: paste it into the document.").arg(code));
  return true;
}

void TfrmDMUFieldList::showEvent(QShowEvent *aEvent)
{
  TDMUFieldListRegRdr reg;
  QVRestoreFormGeometry(reg, this);
  QWidget::showEvent(aEvent);
  // A window can be shown more than once, for instance after being hidden, but the document is to
  // be opened a single time. Without a document path the window is just a field list.
  if (fOpened || fDocumentPath.isEmpty())
    return;
  // Set before the attempt, so a failure is reported once and not repeated at the next show.
  fOpened = true;
  QString error;
  // NewDocument merely adds the path to the list; the file itself is created here, when it does
  // not exist yet. An existing file is opened with its content untouched.
  if (!QFileInfo::exists(fDocumentPath) && !TQVDocumentMerge::WriteEmptyDocument(fDocumentPath, error)) {
    QMessageBox::warning(this, windowTitle(), error);
    return;
  }
  if (!openWithDesktop(fDocumentPath))
    QMessageBox::warning(this, windowTitle(), notInstalledText());
}

void TfrmDMUFieldList::closeEvent(QCloseEvent *aEvent)
{
  TDMUFieldListRegRdr reg;
  QVStoreFormGeometry(reg, this);
  QWidget::closeEvent(aEvent);
}

void TfrmDMUFieldList::keyPressEvent(QKeyEvent *aEvent)
{
  // A plain QWidget does not close on Escape as a QDialog does, so the key is handled here.
  if (aEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

// ---------------------------------------------------------------------------

TfrmDMUMain::TfrmDMUMain(TQVDBDataFiller *aFiller, QWidget *aParent) : QDialog(aParent), fFiller(aFiller)
{
  setObjectName(QStringLiteral("frmDMUMain"));
  setWindowTitle(tr("Document Merge Utility"));
  // The order matters. createActions hangs the menu bar on the layout made by createWidgets, and
  // fillDocuments makes a row current, which fires updateActions through the connected signals;
  // the actions it enables or disables must exist by then.
  createWidgets();
  createActions();
  fillDocuments();
  updateActions();
}

TfrmDMUMain::~TfrmDMUMain() = default;

void TfrmDMUMain::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *caption = new QLabel(tr("The Mail Merge will be performed for the following Contact/Group/Filter:"), this);
  caption->setWordWrap(true);
  lblCGFName = new QLabel(this);
  lblCGFName->setObjectName(QStringLiteral("lblCGFName"));
  // The label comes from contact, group or opportunity data. Plain text keeps Qt from reading
  // characters such as "<b>" in it as formatting.
  lblCGFName->setTextFormat(Qt::PlainText);
  QFont bold = lblCGFName->font();
  bold.setBold(true);
  lblCGFName->setFont(bold);
  lblCGFName->setWordWrap(true);
  lvDocs = new QTreeWidget(this);
  lvDocs->setObjectName(QStringLiteral("lvDocs"));
  lvDocs->setHeaderLabels({tr("File Name"), tr("File Path")});
  lvDocs->setRootIsDecorated(false);
  lvDocs->setSelectionMode(QAbstractItemView::ExtendedSelection);
  lvDocs->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  btnLaunch = new QPushButton(tr("&Launch"), this);
  btnLaunch->setObjectName(QStringLiteral("btnLaunch"));
  btnLaunch->setDefault(true);
  btnClose = new QPushButton(tr("&Close"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  layout->addWidget(caption);
  layout->addWidget(lblCGFName);
  layout->addWidget(lvDocs, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnLaunch);
  buttons->addWidget(btnClose);
  layout->addLayout(buttons);
  connect(btnLaunch, &QPushButton::clicked, this, &TfrmDMUMain::Launch);
  connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
  connect(lvDocs, &QTreeWidget::itemSelectionChanged, this, &TfrmDMUMain::updateActions);
  connect(lvDocs, &QTreeWidget::currentItemChanged, this, &TfrmDMUMain::updateActions);
  connect(lvDocs, &QTreeWidget::itemDoubleClicked, this, &TfrmDMUMain::EditDocument);
  resize(640, 310);
}

void TfrmDMUMain::createActions()
{
  auto *menus = new QMenuBar(this);
  layout()->setMenuBar(menus);
  QMenu *file = menus->addMenu(tr("&File"));
  actNew = file->addAction(tr("&New Document"), this, &TfrmDMUMain::NewDocument);
  actAdd = file->addAction(tr("&Add Existing Document"), this, [this] {
    const QString path = QFileDialog::getOpenFileName(this, tr("Add Existing Document"), documentsFolder(),
                                                      tr("All files (*);;Word (*.doc *.docx *.dotx);;OpenDocument "
                                                         "Text (*.odt)"));
    if (!path.isEmpty())
      AddDocument(path);
  });
  actEdit = file->addAction(tr("&Edit Document"), this, &TfrmDMUMain::EditDocument);
  actRemove = file->addAction(tr("&Remove Document"), this, &TfrmDMUMain::RemoveSelectedDocuments);
  file->addSeparator();
  actLaunch = file->addAction(tr("&Launch"), this, &TfrmDMUMain::Launch);
  file->addSeparator();
  actClose = file->addAction(tr("&Close"), this, &QDialog::accept);
  QMenu *options = menus->addMenu(tr("&Options"));
  actHistoryNote = options->addAction(tr("&Create a History Note for Contact / Group / Filter"));
  actHistoryNote->setObjectName(QStringLiteral("actHistoryNote"));
  actHistoryNote->setCheckable(true);
  // The object names come from the menu texts without "&" and spaces: "&New Document" gives
  // "actNewDocument". The history action is not in this list because it was named above.
  for (QAction *a : {actNew, actAdd, actEdit, actRemove, actLaunch, actClose})
    a->setObjectName(QStringLiteral("act") + a->text().remove(QLatin1Char('&')).remove(QLatin1Char(' ')));
  TQVRegRdr reg;
  actHistoryNote->setChecked(reg.DMUMakeHistNote());
}

void TfrmDMUMain::SetRecords(const QList<TQVMergeRecord> &aRecords, TMergeType aMergeType, const QString &aLabel)
{
  // Launch merges exactly these records, so they have to be set before the dialog runs. The type
  // also decides which kind of history note is written.
  fKeyOwnerList = aRecords;
  fMergeType = aMergeType;
  lblCGFName->setText(aLabel);
}

bool TfrmDMUMain::HistoryNoteChecked() const
{
  return actHistoryNote->isChecked();
}

void TfrmDMUMain::SetHistoryNoteChecked(bool aValue)
{
  actHistoryNote->setChecked(aValue);
}

void TfrmDMUMain::fillDocuments()
{
  lvDocs->clear();
  TQVRegRdr reg;
  const TDblStrList &docs = reg.DMUDocs();
  // The lists in docs count from 1: list 1 holds the file names, list 2 the paths. Paths are shown
  // with the platform's separators, so code that reads them back from the tree converts them
  // first.
  for (int i = 0; i < docs.Count(); ++i)
    new QTreeWidgetItem(lvDocs, {docs.GetItem(1, i), QDir::toNativeSeparators(docs.GetItem(2, i))});
  if (lvDocs->topLevelItemCount() > 0)
    lvDocs->setCurrentItem(lvDocs->topLevelItem(0));
}

void TfrmDMUMain::updateActions()
{
  // Editing and launching work on one document, while the list allows several to be selected for
  // removal.
  const bool one = lvDocs->selectedItems().size() == 1;
  actEdit->setEnabled(one);
  actLaunch->setEnabled(one);
  btnLaunch->setEnabled(one);
  actRemove->setEnabled(lvDocs->currentItem() != nullptr);
}

bool TfrmDMUMain::AddDocument(const QString &aPath)
{
  // An absolute path with forward slashes is the form used for storing and comparing, so the same
  // file is recognised however its path was written.
  const QString path = QDir::fromNativeSeparators(QFileInfo(aPath).absoluteFilePath());
  const QString name = QFileInfo(path).fileName();
  TQVRegRdr reg;
  const TDblStrList &docs = reg.DMUDocs();
  // Documents are told apart by file name, not by path. With /a/Letter.docx in the list, adding it
  // again succeeds at once and changes nothing, while adding /b/Letter.docx finds the same name
  // with another path and asks whether to replace the entry.
  const int at = docs.L1.indexOf(name);
  if (at >= 0) {
    if (QDir::fromNativeSeparators(docs.GetItem(2, at)) == path)
      return true;
    if (Ask(tr("A document called \"%1\" already exists.  Do you want to replace it?").arg(name)) != QMessageBox::Yes)
      return false;
    reg.RemoveMergeUtilDoc(docs.GetItem(2, at));
  }
  TQVRegRdr writer;
  if (!writer.AddMergUtilDoc(path))
    return false;
  fillDocuments();
  // fillDocuments has rebuilt the rows and made the first one current, so the added document is
  // looked up by name and selected.
  for (int i = 0; i < lvDocs->topLevelItemCount(); ++i)
    if (lvDocs->topLevelItem(i)->text(0) == name) {
      lvDocs->setCurrentItem(lvDocs->topLevelItem(i));
      lvDocs->topLevelItem(i)->setSelected(true);
    }
  return true;
}

void TfrmDMUMain::RemoveSelectedDocuments()
{
  TQVRegRdr reg;
  // Column 1 holds the displayed path, so it is turned back first: on Windows
  // "C:\Docs\Letter.docx" becomes "C:/Docs/Letter.docx". The tree is refilled after the loop
  // because refilling deletes the items being read.
  for (QTreeWidgetItem *item : lvDocs->selectedItems())
    reg.RemoveMergeUtilDoc(QDir::fromNativeSeparators(item->text(1)));
  fillDocuments();
  updateActions();
}

void TfrmDMUMain::NewDocument()
{
  const QStringList kinds{tr("Microsoft Word Document (new format)"), tr("Microsoft Word Document (old format)"),
                          tr("WordPerfect Document"), tr("OpenDocument Text")};
  // The returned position also indexes filters and defaults below, so the three lists must keep
  // the same order and length. A negative value means that nothing was chosen.
  const int kind = SelectFromList(tr("New Document"), tr("Select the kind of document to create:"), true, kinds, true);
  if (kind < 0)
    return;
  // WordPerfect ends here with an explanation, which is why its entries in filters and defaults
  // are empty: they are never used.
  if (kind == 2) {
    Tell(TQVDocumentMerge::WordPerfectText(), true);
    return;
  }
  // The old Word format depends on an office program being found, so this is settled before the
  // user is asked for a file name.
  if (kind == 1 && TQVDocumentMerge::OfficeProgram().isEmpty()) {
    Tell(TQVDocumentMerge::OfficeMissingText(), true);
    return;
  }
  const QString filters[] = {tr("Word (*.docx);;Word Templates (*.dotx)"), tr("Word (*.doc);;Word Templates (*.dot)"),
                             QString(), tr("OpenDocument Text (*.odt)")};
  const char *defaults[] = {".dotx", ".dot", "", ".odt"};
  QString path = QFileDialog::getSaveFileName(this, tr("New Document"), documentsFolder(),
                                              filters[kind] + tr(";;All files (*)"));
  if (path.isEmpty())
    return;
  // A typed suffix is kept, and a missing one is filled in by kind: "Letter" as OpenDocument Text
  // becomes "Letter.odt".
  if (QFileInfo(path).suffix().isEmpty())
    path += QString::fromLatin1(defaults[kind]);
  // False means that the user declined to replace an entry of the same name or that the entry
  // could not be stored; no field list opens then.
  if (!AddDocument(path))
    return;
  openFieldList(path);
}

void TfrmDMUMain::EditDocument()
{
  const QList<QTreeWidgetItem *> items = lvDocs->selectedItems();
  if (items.size() == 1)
    openFieldList(QDir::fromNativeSeparators(items.first()->text(1)));
}

void TfrmDMUMain::openFieldList(const QString &aPath)
{
  auto *list = new TfrmDMUFieldList(fFiller, aPath);
  list->show();
}

void TfrmDMUMain::Launch()
{
  const QList<QTreeWidgetItem *> items = lvDocs->selectedItems();
  if (items.size() != 1 || !fFiller)
    return;
  const QString path = QDir::fromNativeSeparators(items.first()->text(1));
  // Emptied before the run, so that a merge that fails does not leave the keys of an earlier one
  // behind.
  g_MergeList.clear();
  const QString folder = ResultFolder();
  QDir().mkpath(folder);
  TQVDocumentMerge merge(*fFiller);
  const TQVMergeResult result =
      merge.Run(path, fKeyOwnerList, fMergeType, TQVDocumentMerge::ResultPath(path, folder), Progress());
  // Without a written file there is nothing to open, note or list, so the error text ends the
  // launch.
  if (!result.Written) {
    Tell(result.Error, true);
    return;
  }
  // These are the keys the run reports as merged, not all the records asked for; history notes are
  // written from this list.
  g_MergeList = result.MergedKeys;
  if (!result.DroppedParts.isEmpty())
    Tell(tr("The document \"%1\" holds parts whose names lead out of the document; they were left out of the "
            "merged document:\n%2")
             .arg(QDir::toNativeSeparators(path), result.DroppedParts.join(QLatin1Char('\n'))),
         true);
  // The merge has succeeded even if no program opens the file, so this is a notice and the steps
  // below still run. For a result named Letter.docx the text speaks of ".docx" documents; without
  // a suffix it says "such". Passing the values in one arg() call keeps a "%2" inside a file name
  // from being taken for a placeholder.
  if (!OpenDocument(result.OutputPath))
    Tell(notInstalledText() + QStringLiteral("\n\n") +
             tr("No program on this computer is set up to open %1 documents, so the merged document was not "
                "shown. It is saved as \"%2\" in the folder \"%3\". Open it from there with a word processor "
                "that reads %1 files, or set one up as the program for them.")
                 .arg(QFileInfo(result.OutputPath).suffix().isEmpty()
                          ? tr("such")
                          : QStringLiteral(".") + QFileInfo(result.OutputPath).suffix(),
                      QFileInfo(result.OutputPath).fileName(),
                      QDir::toNativeSeparators(QFileInfo(result.OutputPath).absolutePath())),
         true);
  // No note is offered when no contact was merged.
  if (HistoryNoteChecked() && !g_MergeList.isEmpty())
    writeHistoryNote(path);
  // Any one of these findings brings up the list. If codes in headers, footers or notes are the
  // sole finding, the message appears above an empty list.
  if (!result.Blanks.isEmpty() || !result.Skipped.isEmpty() || !result.Unknown.isEmpty() ||
      !result.UnmergedCodes.isEmpty()) {
    TVarList rows(3);
    for (const TQVMergeBlank &b : result.Blanks) {
      QStringList fields;
      for (QString field : b.Fields) {
        // Takes the markers off for display: "{*First Name*}" has 14 characters, and 10 of them
        // from position 2 give "First Name". A field without both markers is shown as it is.
        if (field.startsWith(QLatin1String("{*")) && field.endsWith(QLatin1String("*}")))
          field = field.mid(2, field.size() - 4);
        fields << field;
      }
      // The cells follow the column order of the results dialog: key, merge index, text. A contact
      // lacking title and gender reads "... (blank: Title, Gender)".
      rows.Add({QString::number(b.NAKey), QString::number(b.MergeNum),
                fields.isEmpty() ? b.DisplayText
                                 : tr("%1 (blank: %2)").arg(b.DisplayText, fields.join(QStringLiteral(", ")))});
    }
    const QString unknown = result.UnknownCodes.join(QStringLiteral(", "));
    // A contact that also had blank fields gets a second row here, since each finding has its own
    // row.
    for (const TQVMergeBlank &u : result.Unknown)
      rows.Add({QString::number(u.NAKey), QString::number(u.MergeNum),
                tr("%1 (codes left as written: %2)").arg(u.DisplayText, unknown)});
    // A skipped record has no copy and so no index. The empty cell counts as 0 when the dialog
    // sorts, which puts these rows above those with a positive index.
    for (const TQVMergeBlank &s : result.Skipped)
      rows.Add({QString::number(s.NAKey), QString(), s.DisplayText});
    QStringList message;
    // Each finding adds its own sentence, and they are joined with spaces at the end. The words
    // "Display Name" are replaced by the database's term when the dialog takes the message.
    if (!result.Blanks.isEmpty())
      message << tr("In performing the Document Merge one or more contacts was found to have had one or more "
                    "blank fields.  Here is a list of those contacts (Display Name) and where they appeared in "
                    "the merge.");
    if (!result.UnknownCodes.isEmpty())
      message << tr("The document holds %1, which the field list does not know; it stays in every copy as "
                    "written.  Insert the code from the field list instead.")
                     .arg(unknown);
    if (!result.UnmergedCodes.isEmpty())
      message << tr("The codes %1 in the headers, footers or notes of the document are not replaced.")
                     .arg(result.UnmergedCodes.join(QStringLiteral(", ")));
    if (!result.Skipped.isEmpty())
      message << tr("Rows without a merge index got no copy.");
    ShowResults(rows, tr("DMU Results"), message.join(QLatin1Char(' ')));
  }
}

void TfrmDMUMain::writeHistoryNote(const QString &aDocumentPath)
{
  // An opportunity merge needs its own history type. Both are handled through the base class from
  // here on.
  std::unique_ptr<TQVHistory> history =
      fMergeType == mtOpp ? std::make_unique<TQVOppHistory>() : std::make_unique<TQVHistory>();
  if (!AskHistoryNote(*history))
    return;
  // Done after the form has closed, so the user edits just the note; the text built from the
  // document path and the current time is put together when the note is about to be saved.
  history->HistNote()->SetNote(
      TQVDocumentMerge::NoteWithPreface(history->HistNote()->Note(), aDocumentPath, QDateTime::currentDateTime()));
  int refused = 0;
  // The return value counts the saved notes, and refused is filled by the call. One refusal is
  // enough to turn the closing message into a warning.
  const int saved = TQVDocumentMerge::SaveHistoryNotes(*fFiller, fMergeType, g_MergeList, *history, refused);
  Tell(TQVDocumentMerge::HistoryNotesText(saved, refused), refused > 0);
}

bool TfrmDMUMain::MayUse(TQVDBDataFiller *aFiller, QString &aRefusal)
{
  TQVADOConnection *con = aFiller ? aFiller->DBConnection() : nullptr;
  // The refusal text stays empty in this case; showMerge checks the connection beforehand, so it
  // does not end up showing an empty message.
  if (!con)
    return false;
  // A connection without security has no rights to check, so everyone may use the utility.
  if (!con->Security())
    return true;
  const int rightsMask = aFiller->AreaRights(TQVRightsArea::GenFeatures);
  if (TQVSecurity::GetDMU(rightsMask))
    return true;
  IQVFillerRights *rights = aFiller->RightsModel();
  const QString dn = rights ? rights->LDAPDN(aFiller->QVLDAPCon()) : QString();
  aRefusal = tr("The current user, \"%1\" has not been given access to the Document Merge Utility.  Please contact "
                "your Quorvane Administrator to obtain access to this feature.")
                 .arg(dn);
  // The refused attempt is logged together with the rights mask that led to it.
  TQVSecurityLog log;
  log.WriteLogEntry(QVRecords().CurrentDBName, dn, QStringLiteral("QV_ROOT"), tr("User tried to use the Document "
                                                                                "Merge Utility"),
                    -1, rightsMask);
  return false;
}

void TfrmDMUMain::showEvent(QShowEvent *aEvent)
{
  TDMUMainRegRdr reg;
  QVRestoreFormGeometry(reg, this);
  QDialog::showEvent(aEvent);
  lvDocs->setFocus();
}

void TfrmDMUMain::done(int aResult)
{
  TDMUMainRegRdr reg;
  QVStoreFormGeometry(reg, this);
  TQVRegRdr settings;
  // Stored on every way out, including Escape, and read back by createActions the next time the
  // dialog is built.
  settings.SetDMUMakeHistNote(actHistoryNote->isChecked());
  QDialog::done(aResult);
}

QString TfrmDMUMain::ResultFolder()
{
  // Merged documents go to the user's documents folder, not next to the document they were made
  // from.
  return documentsFolder();
}

bool TfrmDMUMain::OpenDocument(const QString &aPath)
{
  return openWithDesktop(aPath);
}

void TfrmDMUMain::Tell(const QString &aText, bool aWarning)
{
  if (aWarning)
    QMessageBox::warning(this, windowTitle(), aText);
  else
    QMessageBox::information(this, windowTitle(), aText);
}

int TfrmDMUMain::Ask(const QString &aText)
{
  // AddDocument treats No and Cancel alike: anything but Yes keeps the old entry.
  return QMessageBox::question(this, windowTitle(), aText, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

bool TfrmDMUMain::AskHistoryNote(TQVHistory &aHistory)
{
  // The form lives with the contact windows.
  IQVOutputHost *host = QVOutputHost();
  // The form is supplied by the host program. Without a host the user is told so, and the false
  // result makes writeHistoryNote stop before saving anything.
  if (!host) {
    Tell(tr("No history note form is available in this program."), true);
    return false;
  }
  return host->AskDMUHistoryNote(aHistory, fMergeType == mtOpp);
}

void TfrmDMUMain::ShowResults(const TVarList &aRows, const QString &aCaption, const QString &aMessage)
{
  ShowContactResults(aRows, aCaption, aMessage);
}

IQVExportProgress *TfrmDMUMain::Progress()
{
  // Created at the first merge and reused for later ones. The dialog keeps ownership, so callers
  // must not delete the returned pointer.
  if (!fProgress)
    fProgress = std::make_unique<TQVWindowProgress>(this);
  return fProgress.get();
}

// ---------------------------------------------------------------------------

namespace {

// False means that there was no connection to work with. True means that the request was dealt
// with, which includes a refused user who has just seen the reason; it does not say that a
// document was merged. The dialog is modal and lives on the stack, so the filler has to stay valid
// until exec() returns.
bool showMerge(TQVDBDataFiller *aFiller, const QList<TQVMergeRecord> &aRecords, TMergeType aType,
               const QString &aLabel, const QString &aCaption = QString(), int aGRKey = -1)
{
  if (!aFiller || !aFiller->DBConnection())
    return false;
  QString refusal;
  if (!TfrmDMUMain::MayUse(aFiller, refusal)) {
    QVMessageDlg(refusal, TQVMsgDlgType::mtWarning, {mrOk});
    return true;
  }
  TfrmDMUMain window(aFiller);
  window.SetRecords(aRecords, aType, aLabel);
  window.SetGroupKey(aGRKey);
  if (!aCaption.isEmpty())
    window.setWindowTitle(aCaption);
  window.exec();
  return true;
}

QString displayName(TQVDBDataFiller *aFiller, int aNAKey)
{
  std::unique_ptr<TQVContactData> contact = aFiller->FillContactDataByKey(aNAKey, 0, 0, 0);
  // A contact that cannot be loaded gives an empty label; the merge dialog still opens.
  return contact ? contact->DisplayName() : QString();
}

// Turns key texts into records, passing over whatever is not a whole number: "12", " 7 ", "x" and
// "" give the keys 12 and 7. Order and duplicates are kept. The second value is the place of the
// opportunity key, and -1 marks its absence.
QList<TQVMergeRecord> contactRecords(const QStringList &aKeys)
{
  QList<TQVMergeRecord> records;
  for (const QString &k : aKeys) {
    bool ok = false;
    const int key = k.trimmed().toInt(&ok);
    if (ok)
      records << TQVMergeRecord{key, -1};
  }
  return records;
}

} // namespace

bool ShowDocumentMergeForContact(TQVDBDataFiller *aFiller, int aNAKey)
{
  // Checked here as well as in showMerge, because the display name is loaded through the filler
  // before showMerge is entered.
  if (!aFiller || !aFiller->DBConnection())
    return false;
  return showMerge(aFiller, {{aNAKey, -1}}, mtContact, displayName(aFiller, aNAKey));
}

bool ShowDocumentMergeForKeyList(TQVDBDataFiller *aFiller, const QStringList &aNAKeys, const QString &aCaption)
{
  // The caption is shown as the label above the document list; the window keeps its usual title.
  return showMerge(aFiller, contactRecords(aNAKeys), mtContact, aCaption);
}

bool ShowDocumentMergeForGroup(TQVDBDataFiller *aFiller, int aGRKey, const QStringList &aMemberKeys)
{
  if (!aFiller || !aFiller->DBConnection())
    return false;
  QString description;
  std::unique_ptr<TQVQuery> q = aFiller->DBConnection()->MakeQuery();
  q->SetSQL(QStringLiteral("SELECT GR_DESCRIPTION FROM QV_GROUPS WHERE GR_KEY = ?"));
  q->AddBindValue(aGRKey);
  // The query serves the label alone, as the members come from the caller. If it fails or finds no
  // group, the label stays empty and the merge goes on.
  if (q->Open() && !q->Eof())
    description = q->FieldByName(QStringLiteral("GR_DESCRIPTION")).AsString();
  return showMerge(aFiller, contactRecords(aMemberKeys), mtContact, description, QString(), aGRKey);
}

bool ShowDocumentMergeForOpportunity(TQVDBDataFiller *aFiller, int aOOKey, int aNAKey)
{
  if (!aFiller || !aFiller->DBConnection())
    return false;
  const QString desc = TQVUtils::GenerateOppDesc(aFiller, aOOKey);
  // The description serves as both the label and the window title.
  return showMerge(aFiller, {{aNAKey, aOOKey}}, mtOpp, desc, desc);
}

bool ShowDocumentMergeForOpportunities(TQVDBDataFiller *aFiller, const QList<TQVMergeRecord> &aPairs)
{
  // With several opportunities no single description fits, so the label combines "Multiple " with
  // the database's word for them, "Multiple Opportunities" by default.
  return showMerge(aFiller, aPairs, mtOpp,
                   QCoreApplication::translate("TfrmDMUMain", "Multiple ") +
                       QVRecords().DBWordOr(2404, "Opportunities"));
}
