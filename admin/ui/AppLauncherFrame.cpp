/*
 * Builds the dialog that splits a command line into an ordered parameter list, and the page where
 * launcher entries are added, edited, saved and deleted. Tree rows carry a database key, and the
 * page goes through that key to reach the app object behind a row. Edits stay in the line edits
 * until SaveEntry hands them to the app, and the enabled state of btnSave doubles as the
 * "modified" flag. InitFrame has to supply the data filler and the list before entries can appear.
 * fShowing silences the selection handler while code rebuilds the tree or moves its selection.
 */
#include "AppLauncherFrame.h"

#include "AppLauncherEdit.h"
#include "CmdLineFieldList.h"
#include "CU.h"
#include "DisplaySelectList.h"
#include "BrowseFolder.h"
#include "FolderMacros.h"
#include "FormGeometry.h"
#include "QVApp.h"
#include "QVDBDataFiller.h"
#include "QVPrompts.h"
#include "QVPropertyManager.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Command-line editor

TfrmCmdLineEditor::TfrmCmdLineEditor(TQVDBDataFiller *aDataFiller, const QString &aCmdLine, QWidget *aParent)
    : QDialog(aParent), fDataFiller(aDataFiller)
{
  setObjectName(QStringLiteral("frmCmdLineEditor"));
  setWindowTitle(tr("Command Line Parameters Editor"));
  // The field picker with each field's name beside its code, as the
  // document and mail windows show them.
  PickFieldFn = [this] {
    // An empty string stands for a cancelled picker, and InsertFieldClick then leaves the edit
    // field alone.
    QString description, code;
    return PickCmdLineField(fDataFiller, description, code) ? code : QString();
  };
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(tr("Order List of Command Line Parameters"), this));
  auto *listRow = new QHBoxLayout;
  lbCmdLine = new QListWidget(this);
  lbCmdLine->setObjectName(QStringLiteral("lbCmdLine"));
  listRow->addWidget(lbCmdLine, 1);
  auto *moves = new QVBoxLayout;
  auto *up = new QPushButton(tr("Up"), this);
  up->setToolTip(tr("Move up (Ctrl+J)"));
  auto *down = new QPushButton(tr("Down"), this);
  down->setToolTip(tr("Move down (Ctrl+K)"));
  moves->addWidget(up);
  moves->addWidget(down);
  moves->addStretch(1);
  listRow->addLayout(moves);
  layout->addLayout(listRow, 1);
  auto *editRow = new QHBoxLayout;
  edCmdLine = new QLineEdit(this);
  edCmdLine->setObjectName(QStringLiteral("edCmdLine"));
  btnInsertField = new QPushButton(tr("&Insert Quorvane Field"), this);
  btnInsertField->setToolTip(tr("Inserts the Selected QV Field at the Current Cursor Location"));
  editRow->addWidget(edCmdLine, 1);
  editRow->addWidget(btnInsertField);
  layout->addLayout(editRow);
  auto *buttons = new QHBoxLayout;
  btnReplace = new QPushButton(tr("&Replace"), this);
  btnAdd = new QPushButton(tr("&Add"), this);
  btnDelete = new QPushButton(tr("&Delete"), this);
  buttons->addWidget(btnReplace);
  buttons->addWidget(btnAdd);
  buttons->addWidget(btnDelete);
  buttons->addStretch(1);
  auto *box = new QDialogButtonBox(this);
  box->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
  box->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  buttons->addWidget(box);
  layout->addLayout(buttons);
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(btnAdd, &QPushButton::clicked, this, &TfrmCmdLineEditor::AddClick);
  connect(btnReplace, &QPushButton::clicked, this, &TfrmCmdLineEditor::ReplaceClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmCmdLineEditor::DeleteClick);
  connect(btnInsertField, &QPushButton::clicked, this, &TfrmCmdLineEditor::InsertFieldClick);
  connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
  // The widget context limits the shortcut to the time when the list itself has focus, so Ctrl+J
  // typed in the edit field does not move a row. Ctrl+K below works the same way.
  auto *ctrlJ = new QShortcut(QKeySequence(QStringLiteral("Ctrl+J")), lbCmdLine);
  ctrlJ->setContext(Qt::WidgetShortcut);
  connect(ctrlJ, &QShortcut::activated, this, [this] { MoveSelected(-1); });
  auto *ctrlK = new QShortcut(QKeySequence(QStringLiteral("Ctrl+K")), lbCmdLine);
  ctrlK->setContext(Qt::WidgetShortcut);
  connect(ctrlK, &QShortcut::activated, this, [this] { MoveSelected(1); });
  connect(lbCmdLine, &QListWidget::currentRowChanged, this, [this](int aRow) {
    // Without the blocker, setText would emit textChanged and run updateButtons, which enables
    // Replace. Right after a row is loaded the field equals that row, so there is nothing to
    // replace until the user types.
    const QSignalBlocker block(edCmdLine);
    edCmdLine->setText(aRow >= 0 ? lbCmdLine->item(aRow)->text() : QString());
    btnReplace->setEnabled(false);
    btnAdd->setEnabled(!edCmdLine->text().isEmpty());
    btnDelete->setEnabled(aRow >= 0);
  });
  connect(edCmdLine, &QLineEdit::textChanged, this, &TfrmCmdLineEditor::updateButtons);

  // Filled after the connections are made, so that selecting row 0 runs the handler above and
  // loads the first parameter into the edit field.
  lbCmdLine->addItems(TQVAppLauncherEdit::SplitParameters(aCmdLine));
  if (lbCmdLine->count() > 0)
    lbCmdLine->setCurrentRow(0);
  updateButtons();
  // Has to follow updateButtons, which enables Replace as soon as a row is selected and the field
  // has text, as is the case here when the first parameter is not empty.
  btnReplace->setEnabled(false);
  QVRestoreFormGeometry(fReg, this);
}

TfrmCmdLineEditor::~TfrmCmdLineEditor()
{
  // Runs however the dialog was closed, so the window geometry is stored after Cancel as well as
  // after Save.
  QVStoreFormGeometry(fReg, this);
}

void TfrmCmdLineEditor::updateButtons()
{
  const bool text = !edCmdLine->text().isEmpty();
  btnAdd->setEnabled(text);
  // Replace needs both a text and a target row; Add needs just the text, and Delete just the row.
  btnReplace->setEnabled(text && lbCmdLine->currentRow() >= 0);
  btnDelete->setEnabled(lbCmdLine->currentRow() >= 0);
}

QString TfrmCmdLineEditor::CmdLine() const
{
  // Reads the list rows in their present order, not the edit field: text typed but not yet added
  // or put in place with Replace is left out of the result.
  QStringList parts;
  for (int i = 0; i < lbCmdLine->count(); ++i)
    parts << lbCmdLine->item(i)->text();
  return TQVAppLauncherEdit::JoinParameters(parts);
}

void TfrmCmdLineEditor::AddClick()
{
  if (edCmdLine->text().isEmpty())
    return;
  lbCmdLine->addItem(edCmdLine->text());
  // Selecting the new row makes the selection handler copy its text into the edit field, so
  // clear() has to come afterwards. Clearing then emits textChanged, and updateButtons switches
  // Add and Replace off.
  lbCmdLine->setCurrentRow(lbCmdLine->count() - 1);
  edCmdLine->clear();
}

void TfrmCmdLineEditor::ReplaceClick()
{
  if (edCmdLine->text().isEmpty() || !lbCmdLine->currentItem())
    return;
  // The current row stays the same, so the selection handler does not run and the edit field keeps
  // its text.
  lbCmdLine->currentItem()->setText(edCmdLine->text());
}

void TfrmCmdLineEditor::DeleteClick()
{
  QListWidgetItem *item = lbCmdLine->currentItem();
  // Deleting a QListWidgetItem also takes it out of its list widget, so no separate takeItem is
  // needed.
  if (item && TCU::ConfirmCmdLineDeletion(item->text()))
    delete item;
}

void TfrmCmdLineEditor::InsertFieldClick()
{
  const QString code = PickFieldFn ? PickFieldFn() : QString();
  // Inserts at the cursor and replaces selected text, if there is some. The change emits
  // textChanged, which brings the buttons up to date.
  if (!code.isEmpty())
    edCmdLine->insert(code);
}

void TfrmCmdLineEditor::MoveSelected(int aDelta)
{
  const int row = lbCmdLine->currentRow();
  const int to = row + aDelta;
  // Ignores a move without a selection or past either end. With three rows, row 2 and a delta of 1
  // give 3, which is not below the count, so nothing happens.
  if (row < 0 || to < 0 || to >= lbCmdLine->count())
    return;
  // takeItem hands the item over to this method until insertItem gives it back to the list. Taking
  // it out also shifts the selection, so the row is selected again at its new place.
  QListWidgetItem *item = lbCmdLine->takeItem(row);
  lbCmdLine->insertItem(to, item);
  lbCmdLine->setCurrentRow(to);
}

bool ShowCmdLineEditor(TQVDBDataFiller *aDataFiller, QString &aCmdLine, QWidget *aParent)
{
  TfrmCmdLineEditor dlg(aDataFiller, aCmdLine, aParent);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // Written only after Save; on Cancel the caller's string keeps its value.
  aCmdLine = dlg.CmdLine();
  return true;
}

// ---------------------------------------------------------------------------
// Launcher page

TfrmAppLauncher::TfrmAppLauncher(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("tsAppLauncher"));
  ChooseFileFn = [this] {
    return QFileDialog::getOpenFileName(this, tr("Select an Application to Launch"), QString(),
                                        tr("All files (*)"));
  };
  // The program's own folder browser, as in the importer: folders only,
  // the selection on its status line, opening at the folder already set.
  ChooseFolderFn = [this] {
    TBrowseFolder folder(this);
    folder.SetTitle(tr("Start Location"));
    folder.SetFlags(bfFileSysDirsOnly | bfStatusText);
    folder.SetShowPathInStatusArea(true);
    folder.Setdirectory(QVFolderMacros::Expand(edStartIn->text()));
    return folder.Execute() ? folder.directory() : QString();
  };
  // Reads fQVDBDataFiller when called, not now, because InitFrame sets it after construction.
  EditCmdLineFn = [this](QString &aCmdLine) { return ShowCmdLineEditor(fQVDBDataFiller, aCmdLine, this); };
  // The widgets must exist before DisableComponents, which dereferences their pointers.
  createWidgets();
  DisableComponents();
}

void TfrmAppLauncher::createWidgets()
{
  auto *layout = new QHBoxLayout(this);
  auto *left = new QVBoxLayout;
  tlApps = new QTreeWidget(this);
  tlApps->setObjectName(QStringLiteral("tlApps"));
  tlApps->setHeaderLabels({tr("Description"), tr("Key")});
  // The hidden column holds the app's database key as text; appOf reads it to find the app for a
  // row.
  tlApps->setColumnHidden(1, true);
  tlApps->setRootIsDecorated(false);
  tlApps->installEventFilter(this);
  left->addWidget(tlApps, 1);
  auto *treeButtons = new QHBoxLayout;
  btnAdd = new QPushButton(tr("&Add"), this);
  btnAdd->setObjectName(QStringLiteral("btnAdd"));
  btnDelete = new QPushButton(tr("D&elete"), this);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  treeButtons->addWidget(btnAdd);
  treeButtons->addWidget(btnDelete);
  left->addLayout(treeButtons);
  layout->addLayout(left, 1);

  auto *details = new QGridLayout;
  // Makes one labelled field. Each takes two grid rows, the label at aRow * 2 and the edit below
  // it, so field 3 fills rows 6 and 7 and the show options can start at row 8. aEdit refers to the
  // member pointer, which is set here.
  auto line = [this, details](int aRow, const QString &aLabel, QLineEdit *&aEdit, const QString &aName,
                              QPushButton **aButton, const QString &aHint) {
    auto *label = new QLabel(aLabel, this);
    aEdit = new QLineEdit(this);
    aEdit->setObjectName(aName);
    label->setBuddy(aEdit);
    details->addWidget(label, aRow * 2, 0, 1, 2);
    details->addWidget(aEdit, aRow * 2 + 1, 0);
    if (aButton) {
      *aButton = new QPushButton(QStringLiteral("..."), this);
      (*aButton)->setToolTip(aHint);
      details->addWidget(*aButton, aRow * 2 + 1, 1);
    }
    // textEdited reports typing but not setText, so filling the fields from an app does not mark
    // them as modified. Code that changes a field for the user, such as the browse handlers, has
    // to enable Save itself.
    connect(aEdit, &QLineEdit::textEdited, this, [this] {
      if (FocusedApp())
        btnSave->setEnabled(true);
    });
  };
  line(0, tr("&Description"), edDescription, QStringLiteral("edDescription"), nullptr, QString());
  line(1, tr("Application &Location"), edPath, QStringLiteral("edPath"), &btnBrowsePath,
       tr("Select an Application to Launch"));
  line(2, tr("Command Line &Parameters"), edCmdLine, QStringLiteral("edCmdLine"), &btnCmdLine,
       tr("Click Here for Advanced Command Line Options"));
  line(3, tr("S&tart Location"), edStartIn, QStringLiteral("edStartIn"), &btnBrowseStartIn,
       tr("Select the folder the application starts in"));
  gbShowOptions = new QGroupBox(tr("Show Options"), this);
  auto *show = new QVBoxLayout(gbShowOptions);
  for (const QString &text : {tr("Show Application Normal"), tr("Show Application Minimized"),
                              tr("Show Application Maximized"), tr("Show Application Inactive")})
    show->addWidget(new QRadioButton(text, gbShowOptions));
  static_cast<QRadioButton *>(show->itemAt(0)->widget())->setChecked(true);
  // Programs always start in the normal window state.
  gbShowOptions->setToolTip(tr("Programs are started in their normal window state."));
  details->addWidget(gbShowOptions, 8, 0, 1, 2);
  auto *buttons = new QHBoxLayout;
  btnSave = new QPushButton(tr("&Save Current Command Line"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnTest = new QPushButton(tr("Test Current Command Line"), this);
  btnTest->setObjectName(QStringLiteral("btnTest"));
  buttons->addWidget(btnSave);
  buttons->addWidget(btnTest);
  buttons->addStretch(1);
  details->addLayout(buttons, 9, 0, 1, 2);
  details->setRowStretch(10, 1);
  layout->addLayout(details, 2);

  connect(btnAdd, &QPushButton::clicked, this, &TfrmAppLauncher::AddClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmAppLauncher::DeleteClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmAppLauncher::SaveClick);
  connect(btnTest, &QPushButton::clicked, this, &TfrmAppLauncher::TestClick);
  connect(btnBrowsePath, &QPushButton::clicked, this, &TfrmAppLauncher::BrowseApplication);
  connect(btnBrowseStartIn, &QPushButton::clicked, this, &TfrmAppLauncher::BrowseStartIn);
  connect(btnCmdLine, &QPushButton::clicked, this, &TfrmAppLauncher::CmdLineClick);
  connect(tlApps, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *aCurrent, QTreeWidgetItem *aPrevious) {
            if (fShowing)
              return;
            // The question comes first because the fields still hold the previous entry's text;
            // showEntry overwrites it.
            askUnsaved(aPrevious);
            showEntry(aCurrent);
          });
  // setText does not emit textEdited, so tidying the text when editing ends leaves the state of
  // Save as it was.
  for (QLineEdit *edit : {edPath, edCmdLine, edStartIn})
    connect(edit, &QLineEdit::editingFinished, this,
            [edit] { edit->setText(TQVAppLauncherEdit::StoredText(edit->text())); });
  connect(edDescription, &QLineEdit::editingFinished, this, [this] {
    if (TQVApp *app = FocusedApp())
      app->SetDescription(edDescription->text());
  });
}

bool TfrmAppLauncher::eventFilter(QObject *aObject, QEvent *aEvent)
{
  // Returning true consumes the key, so the tree does not handle it as well. Other keys and events
  // take the normal path.
  if (aObject == tlApps && aEvent->type() == QEvent::KeyPress && tlApps->isEnabled()) {
    const int key = static_cast<QKeyEvent *>(aEvent)->key();
    if (key == Qt::Key_Insert) {
      AddClick();
      return true;
    }
    if (key == Qt::Key_Delete) {
      DeleteClick();
      return true;
    }
  }
  return QWidget::eventFilter(aObject, aEvent);
}

TQVApp *TfrmAppLauncher::appOf(QTreeWidgetItem *aItem) const
{
  // Gives null for a missing row or before a list is set, so callers check the result before using
  // it.
  return aItem && fAppLauncherList ? fAppLauncherList->AppByKey(aItem->text(1).toInt()) : nullptr;
}

TQVApp *TfrmAppLauncher::FocusedApp() const
{
  return appOf(tlApps->currentItem());
}

void TfrmAppLauncher::InitFrame(TQVDBDataFiller *aDataFiller, TQVAppLauncherList *aList)
{
  // Both pointers are kept and used by later clicks, so the objects must stay alive as long as the
  // page is in use.
  fQVDBDataFiller = aDataFiller;
  fAppLauncherList = aList;
  fillTree();
}

void TfrmAppLauncher::setDetailsEnabled(bool aEnabled)
{
  for (QWidget *w : std::initializer_list<QWidget *>{edDescription, edPath, edCmdLine, edStartIn, btnBrowsePath,
                                                     btnCmdLine, btnBrowseStartIn, gbShowOptions})
    w->setEnabled(aEnabled);
  // Save is switched off with the fields but not on with them; it waits for a change.
  if (!aEnabled)
    btnSave->setEnabled(false);
}

void TfrmAppLauncher::fillTree(int aFocusKey)
{
  // Clearing and selecting would otherwise run the selection handler on a half-built tree and
  // could ask about unsaved changes. As the handler is held back, showEntry is called directly at
  // the end.
  fShowing = true;
  tlApps->clear();
  QTreeWidgetItem *focus = nullptr;
  for (int i = 0; fAppLauncherList && i < fAppLauncherList->Count(); ++i) {
    TQVApp *app = fAppLauncherList->GetApp(i);
    auto *item = new QTreeWidgetItem(tlApps, {app->Description(), QString::number(app->DBKey())});
    // The first row is the fallback, and a row with the wanted key replaces it. With keys 5, 8 and
    // 9 and a focus key of 8, focus goes from 5 to 8 and stays there; with an unknown key it stays
    // on 5.
    if (!focus || app->DBKey() == aFocusKey)
      focus = item;
  }
  tlApps->setCurrentItem(focus);
  fShowing = false;
  if (!focus) {
    for (QLineEdit *edit : {edDescription, edPath, edCmdLine, edStartIn})
      edit->clear();
    setDetailsEnabled(false);
    return;
  }
  showEntry(focus);
}

void TfrmAppLauncher::showEntry(QTreeWidgetItem *aItem)
{
  TQVApp *app = appOf(aItem);
  if (!app) {
    setDetailsEnabled(false);
    return;
  }
  setDetailsEnabled(true);
  edDescription->setText(app->Description());
  edPath->setText(app->Path());
  edCmdLine->setText(app->CmdLine());
  edStartIn->setText(app->StartIn());
  // Marks the fields as unmodified, which askUnsaved relies on when the selection next changes.
  btnSave->setEnabled(false);
}

void TfrmAppLauncher::askUnsaved(QTreeWidgetItem *aItem)
{
  TQVApp *app = appOf(aItem);
  // Save being enabled means there are unsaved edits. The fields must still belong to aItem at
  // this point, since their text is what gets saved to its app.
  if (!app || !btnSave->isEnabled())
    return;
  const int answer = QVMessageDlg(tr("You have made changes to the \"%1\" application details.  Do you want ")
                                          .arg(edDescription->text()) +
                                      tr("to save those changes?"),
                                  TQVMsgDlgType::mtConfirmation, {mrYes, mrNo});
  if (answer != mrYes)
    return;
  QStringList messages;
  if (!TQVAppLauncherEdit::SaveEntry(fQVDBDataFiller, app, edDescription->text(), edPath->text(),
                                     edCmdLine->text(), edStartIn->text(), messages))
    QVMessageDlg(messages.join(QLatin1Char('\n')), TQVMsgDlgType::mtError, {mrOk});
  else
    aItem->setText(0, app->Description());
}

void TfrmAppLauncher::CheckForUnsavedData()
{
  askUnsaved(tlApps->currentItem());
}

bool TfrmAppLauncher::SaveClick()
{
  TQVApp *app = FocusedApp();
  if (!app)
    return false;
  QStringList messages;
  if (!TQVAppLauncherEdit::SaveEntry(fQVDBDataFiller, app, edDescription->text(), edPath->text(),
                                     edCmdLine->text(), edStartIn->text(), messages)) {
    QVMessageDlg(messages.join(QLatin1Char('\n')), TQVMsgDlgType::mtError, {mrOk});
    // The fields and Save stay as they are, so the user can correct the input and try again.
    return false;
  }
  tlApps->currentItem()->setText(0, app->Description());
  // Shows what the app now holds, which may differ from the typed text.
  edPath->setText(app->Path());
  edCmdLine->setText(app->CmdLine());
  edStartIn->setText(app->StartIn());
  btnSave->setEnabled(false);
  Q_EMIT Saved(tr("The application \"%1\" was saved.").arg(app->Description()));
  return true;
}

void TfrmAppLauncher::AddClick()
{
  if (!fAppLauncherList || !fQVDBDataFiller)
    return;
  askUnsaved(tlApps->currentItem());
  TQVApp *app = fAppLauncherList->New();
  // The counter advances even if the save below fails, so the next attempt passes a new number to
  // NewAppName.
  app->SetDescription(TQVAppLauncherEdit::NewAppName(fNewAppCount++));
  if (!fQVDBDataFiller->SaveItem(app)) {
    QVMessageDlg(tr("The new entry was not saved: %1").arg(app->ExecError()), TQVMsgDlgType::mtError, {mrOk});
    // Takes the unsaved app back out of the list, after its error text has been read for the
    // message.
    fAppLauncherList->DeleteByGUID(app->GuidKey());
    fillTree();
    return;
  }
  // Unsaved edits were already asked about above; with the handler active, selecting the new row
  // could ask a second time.
  fShowing = true;
  auto *item = new QTreeWidgetItem(tlApps, {app->Description(), QString::number(app->DBKey())});
  tlApps->setCurrentItem(item);
  fShowing = false;
  showEntry(item);
  edPath->setFocus();
}

void TfrmAppLauncher::DeleteClick()
{
  TQVApp *app = FocusedApp();
  if (!app || !TCU::ConfirmAppLauncherAppDeletion(app->Description()))
    return;
  fAppLauncherList->DeleteByGUID(app->GuidKey());
  // The list is saved rather than the app, and it is also where the error text is read from.
  if (!fQVDBDataFiller->SaveItem(fAppLauncherList))
    QVMessageDlg(tr("The entry was not deleted: %1").arg(fAppLauncherList->ExecError()), TQVMsgDlgType::mtError,
                 {mrOk});
  // Rebuilt after a failed save too, so the tree follows the list in memory. Unsaved edits to the
  // removed entry are dropped without a question.
  fillTree();
}

void TfrmAppLauncher::TestClick()
{
  if (TQVApp *app = FocusedApp())
    QVMessageDlg(app->Path() + QLatin1Char(' ') + app->CmdLine(), TQVMsgDlgType::mtInformation, {mrOk});
}

void TfrmAppLauncher::BrowseApplication()
{
  const QString file = ChooseFileFn ? ChooseFileFn() : QString();
  if (file.isEmpty())
    return;
  edPath->setText(TQVAppLauncherEdit::StoredText(file));
  // setText does not emit textEdited, so Save is enabled by hand, provided an entry is selected to
  // receive the path.
  btnSave->setEnabled(FocusedApp() != nullptr);
}

void TfrmAppLauncher::BrowseStartIn()
{
  const QString folder = ChooseFolderFn ? ChooseFolderFn() : QString();
  edStartIn->setText(TQVAppLauncherEdit::StoredText(folder));
  btnSave->setEnabled(FocusedApp() != nullptr);
}

void TfrmAppLauncher::CmdLineClick()
{
  // The editor works on a copy, so the field keeps its text when the editor is cancelled.
  QString cmdLine = edCmdLine->text();
  if (!EditCmdLineFn || !EditCmdLineFn(cmdLine))
    return;
  edCmdLine->setText(TQVAppLauncherEdit::StoredText(cmdLine));
  btnSave->setEnabled(FocusedApp() != nullptr);
}

void TfrmAppLauncher::EnableComponents()
{
  // The line edits and their browse buttons are not enabled here; showEntry does that once it has
  // an app to show.
  for (QWidget *w : std::initializer_list<QWidget *>{btnAdd, btnDelete, tlApps, btnTest, gbShowOptions})
    w->setEnabled(true);
}

void TfrmAppLauncher::DisableComponents()
{
  for (QWidget *w : std::initializer_list<QWidget *>{btnAdd, btnDelete, tlApps, btnTest, gbShowOptions})
    w->setEnabled(false);
  // Also switches Save off, so askUnsaved has no pending edits to ask about while the page is
  // disabled.
  setDetailsEnabled(false);
}
