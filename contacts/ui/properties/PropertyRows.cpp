/*
 * Turns property definitions into grid rows and moves values between the row editors and one value
 * list. SetValues and SetReadOnly belong before Build or Append, because a row reads its value and
 * its rights once, while it is made. A text or drop-down edit then takes two steps: rowChanged
 * converts the text into the value record, and rowValidated writes that record through saveValue.
 * Link rows skip the text step, as PickLink and RemoveLink set the linked key themselves. Rows are
 * found again by the definition key kept on their editor widget, so no row numbers or editor
 * pointers are stored.
 */
#include "PropertyRows.h"
#include "QVBusyCursor.h"

#include "ContactDisplay.h"
#include "ContactHistoryRules.h"
#include "CustomMsg.h"
#include "FormUtilities.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVDataModule.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVPropertyValueText.h"
#include "QVSecurity.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace {

// Dynamic property names set on the widget in column 1. EditorOf finds a row by the first and uses
// the second to tell whether the widget is a link holder.
const char *const kKeyProperty = "qvPropDefKey";
const char *const kViewProperty = "qvPropView";

// Shows text in either kind of editor; a widget of another class is left alone. The cursor goes to
// the start so that a long text shows its beginning.
void setTextOf(QWidget *aEditor, const QString &aText)
{
  if (auto *edit = qobject_cast<QLineEdit *>(aEditor)) {
    edit->setText(aText);
    edit->setCursorPosition(0);
  } else if (auto *combo = qobject_cast<QComboBox *>(aEditor)) {
    if (combo->isEditable()) {
      combo->setCurrentText(aText);
    } else {
      // An empty text normally finds no item, so the index stays -1 and the combo shows nothing
      // selected.
      int index = combo->findText(aText);
      // A stored value no longer among the items is still shown as it is.
      if (index < 0 && !aText.isEmpty()) {
        combo->addItem(aText);
        index = combo->count() - 1;
      }
      combo->setCurrentIndex(index);
    }
  }
}

} // namespace

// Decides which views get a row. A definition with another view is still kept in fDefs, but addRow
// leaves it out of the grid.
bool TQVPropertyRows::IsRowView(int aView)
{
  return aView == QVPropView::EditField || aView == QVPropView::DropDownEditable ||
         aView == QVPropView::DropDownReadOnly || aView == QVPropView::DateField || QVPropView::IsLinked(aView);
}

TQVPropertyRows::TQVPropertyRows(TQVDatamod &aDatamod, QTabWidget *aPages, QWidget *aHost)
    : QObject(aHost), fDatamod(aDatamod), fPages(aPages), fHost(aHost)
{
}

TQVPropertyRows::~TQVPropertyRows() = default;

// Neither copies the list nor refreshes rows already built. The list must stay alive while the
// rows are in use.
void TQVPropertyRows::SetValues(TQVPropertyList *aValues, int aOwnerKey)
{
  fValues = aValues;
  fOwnerKey = aOwnerKey;
}

int TQVPropertyRows::ownerKey() const
{
  // A fixed key of 0 or more wins. With -1 the list is asked on each call, so a key the owner gets
  // later is picked up without another SetValues.
  if (fOwnerKey >= 0)
    return fOwnerKey;
  return fValues ? fValues->OwnerDBKey() : -1;
}

// Looks among the definitions of the built pages first and falls back to the property manager, so
// a key without a row can still be resolved. Null when neither knows it.
TQVPropDef *TQVPropertyRows::defOf(int aPropDefKey) const
{
  for (TQVPropDef *def : fDefs)
    if (def->DBKey() == aPropDefKey)
      return def;
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  TQVPropertyManager *man = filler ? filler->PropertyManager() : nullptr;
  return man ? man->PropDefByKey(aPropDefKey) : nullptr;
}

void TQVPropertyRows::Clear()
{
  // The definitions are only forgotten here, not deleted; fDefs holds plain pointers taken from
  // the tabs.
  fDefs.clear();
  while (fPages->count() > 0) {
    QWidget *page = fPages->widget(0);
    fPages->removeTab(0);
    // removeTab takes the page out of the tab widget but does not delete it, so the grid is
    // deleted here together with its editors.
    delete page;
  }
}

void TQVPropertyRows::Build(TQVTabList *aTabs, const std::function<bool(TQVTab *)> &aAccept)
{
  Clear();
  Append(aTabs, aAccept);
}

void TQVPropertyRows::Append(TQVTabList *aTabs, const std::function<bool(TQVTab *)> &aAccept)
{
  TQVBusyCursor busy;
  // While this is set, rowChanged and rowValidated return at once, so filling the editors cannot
  // store or write a value.
  fFilling = true;
  for (int i = 0; aTabs && i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    if (aAccept && !aAccept(tab))
      continue;
    auto *grid = new QTableWidget(0, 2);
    grid->setObjectName(QStringLiteral("cpfInspector"));
    grid->setFrameShape(QFrame::NoFrame);
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setStretchLastSection(true);
    // The grid must be on the tab widget before its rows are added: addRow ends in showValue,
    // which finds the editor by walking the pages.
    fPages->addTab(grid, tab->Description());
    fPages->setCurrentWidget(grid);
    int dividerPos = 0;
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int j = 0; defs && j < defs->Count(); ++j) {
      // Recorded before the row is built, so that defOf finds this very definition when the row
      // shows its value.
      fDefs << defs->GetPropDef(j);
      addRow(grid, defs->GetPropDef(j), dividerPos);
    }
    // dividerPos is the widest caption of this page in pixels. Captions of 60, 90 and 75 give 90
    // and a column of 110; a page without rows gets 20.
    grid->setColumnWidth(0, dividerPos + 20);
  }
  if (fPages->count() > 0)
    fPages->setCurrentIndex(0);
  fFilling = false;
}

// Builds caption and editor for one definition, shows the stored value and widens aDividerPos if
// this caption is the longest so far. The signal handlers capture the definition key instead of
// the row, and look up the record at the time of the edit.
void TQVPropertyRows::addRow(QTableWidget *aGrid, TQVPropDef *aPropDef, int &aDividerPos)
{
  const int view = aPropDef->View();
  if (!IsRowView(view))
    return;
  const int rights =
      fDatamod.GetEffectiveRights(fDatamod.DBConnection(), aPropDef->DBKey(), QStringLiteral("QV_PID"));
  // The contact's own Modify right counts as much as the field's.
  const bool modify = TQVSecurity::GetModify(rights) && !fReadOnly;
  QString caption = aPropDef->Description();
  if (!modify)
    caption += QStringLiteral(" ") + tr("{READ ONLY}");
  const int row = aGrid->rowCount();
  aGrid->insertRow(row);
  auto *captionItem = new QTableWidgetItem(caption);
  captionItem->setFlags(Qt::ItemIsEnabled);
  // CaptionOf searches for this key, since the caption text itself need not be unique.
  captionItem->setData(Qt::UserRole, aPropDef->DBKey());
  aGrid->setItem(row, 0, captionItem);

  const int key = aPropDef->DBKey();
  QWidget *editor = nullptr;
  if (QVPropView::IsLinked(view)) {
    editor = linkEditor(aGrid, aPropDef, modify);
  } else if (view == QVPropView::DropDownEditable || view == QVPropView::DropDownReadOnly) {
    auto *combo = new QComboBox(aGrid);
    combo->setEditable(view == QVPropView::DropDownEditable);
    // One item per line of the definition's list, whichever line ending it uses. Blank lines are
    // dropped: "Red", an empty line and "Blue" give two items.
    combo->addItems(aPropDef->List().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts));
    combo->setEnabled(modify);
    // activated fires for a choice by the user, not for an index set by code, so showValue does
    // not come back through this handler.
    connect(combo, &QComboBox::activated, this, [this, combo, key] {
      rowChanged(key, combo->currentText());
      rowValidated(key);
    });
    // Only an editable combo has a line edit. This connection takes over typed text when the user
    // presses Enter or leaves the field, even if no item was chosen.
    if (QLineEdit *edit = combo->lineEdit())
      connect(edit, &QLineEdit::editingFinished, this, [this, combo, key] {
        rowChanged(key, combo->currentText());
        rowValidated(key);
      });
    editor = combo;
  } else {
    auto *edit = new QLineEdit(aGrid);
    edit->setFrame(false);
    edit->setReadOnly(!modify);
    if (view == QVPropView::DateField)
      edit->setPlaceholderText(QVDateTime::ShortDateFormat());
    // The signal also comes when focus leaves a field that was not edited, and from a read-only
    // one. The test below stops the latter; for the former, saveValue skips a record that is not
    // modified.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, key] {
      if (edit->isReadOnly())
        return;
      rowChanged(key, edit->text());
      rowValidated(key);
    });
    editor = edit;
  }
  // Both properties must be set before showValue is called, because EditorOf recognises the row by
  // them.
  editor->setProperty(kKeyProperty, key);
  editor->setProperty(kViewProperty, view);
  aGrid->setCellWidget(row, 1, editor);
  // Also needed without a stored value: a combo just filled with items would otherwise show its
  // first item as if it had been chosen.
  showValue(key);
  aDividerPos = qMax(aDividerPos, TFormUtilities::GetPixelWidthFromString(caption, fHost->font()));
}

// Puts a read-only box and three buttons into one holder widget. The box shows the contact's name
// only; the key stays in the value record, so the link cannot be changed by typing.
QWidget *TQVPropertyRows::linkEditor(QTableWidget *aGrid, TQVPropDef *aPropDef, bool aModify)
{
  const int key = aPropDef->DBKey();
  auto *holder = new QWidget(aGrid);
  auto *h = new QHBoxLayout(holder);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(1);
  auto *box = new QLineEdit(holder);
  box->setObjectName(QStringLiteral("edtLink"));
  box->setFrame(false);
  box->setReadOnly(true);
  h->addWidget(box, 1);
  auto button = [&](const char *aName, QStyle::StandardPixmap aIcon, const QString &aTip) {
    auto *b = new QToolButton(holder);
    b->setObjectName(QLatin1String(aName));
    b->setIcon(fHost->style()->standardIcon(aIcon));
    b->setToolTip(aTip);
    b->setAutoRaise(true);
    h->addWidget(b);
    return b;
  };
  const bool companies = aPropDef->View() == QVPropView::LinkedOrganizations;
  QToolButton *pick = button("btnPick", companies ? QStyle::SP_DirHomeIcon : QStyle::SP_FileDialogContentsView,
                             companies ? tr("Select an organization") : tr("Select a contact"));
  QToolButton *open = button("btnOpen", QStyle::SP_DialogOpenButton, tr("Open the linked contact"));
  QToolButton *remove = button("btnRemove", QStyle::SP_DialogDiscardButton, tr("Remove the link"));
  // Opening the link changes nothing, so that button stays when the row may not be modified.
  pick->setVisible(aModify);
  remove->setVisible(aModify);
  connect(pick, &QToolButton::clicked, this, [this, key] { PickLink(key); });
  connect(open, &QToolButton::clicked, this, [this, key] { OpenLink(key); });
  connect(remove, &QToolButton::clicked, this, [this, key] { RemoveLink(key); });
  // Focus given to the cell widget goes on to the box, as the holder itself has nothing to edit.
  holder->setFocusProxy(box);
  return holder;
}

QWidget *TQVPropertyRows::EditorOf(int aPropDefKey) const
{
  for (int p = 0; p < fPages->count(); ++p) {
    auto *grid = qobject_cast<QTableWidget *>(fPages->widget(p));
    for (int r = 0; grid && r < grid->rowCount(); ++r) {
      QWidget *editor = grid->cellWidget(r, 1);
      if (editor && editor->property(kKeyProperty).toInt() == aPropDefKey) {
        // The key sits on the holder, but callers want something that shows text, so a link row
        // gives its inner box.
        if (QVPropView::IsLinked(editor->property(kViewProperty).toInt()))
          return editor->findChild<QLineEdit *>(QStringLiteral("edtLink"));
        return editor;
      }
    }
  }
  return nullptr;
}

QString TQVPropertyRows::CaptionOf(int aPropDefKey) const
{
  for (int p = 0; p < fPages->count(); ++p) {
    auto *grid = qobject_cast<QTableWidget *>(fPages->widget(p));
    for (int r = 0; grid && r < grid->rowCount(); ++r)
      if (grid->item(r, 0) && grid->item(r, 0)->data(Qt::UserRole).toInt() == aPropDefKey)
        return grid->item(r, 0)->text();
  }
  return {};
}

// Brings the row in line with the value record. It does nothing when the field has no row or no
// definition, so it may be called after any change.
void TQVPropertyRows::showValue(int aPropDefKey)
{
  QWidget *editor = EditorOf(aPropDefKey);
  TQVPropDef *def = defOf(aPropDefKey);
  if (!editor || !def)
    return;
  TQVProperty *prop = valueOf(aPropDefKey, false);
  if (QVPropView::IsLinked(def->View())) {
    // No record counts as -1, which shows an empty box. In a mass update a modified record without
    // a link shows "(cleared)" instead, to tell a removal to be written from a field nobody
    // touched.
    const int linked = prop ? prop->IntegerValue() : -1;
    if (fMassUpdate && prop && prop->Modified() && linked <= 0)
      setTextOf(editor, tr("(cleared)"));
    else
      setTextOf(editor, linked > 0 ? fDatamod.GetContactDisplayNameFromKey(linked) : QString());
    return;
  }
  const QSignalBlocker block(editor);
  setTextOf(editor, TQVPropertyValueText::ValueText(prop, def->PropType()));
}

// Finds the record of a field and, when aCreate is set, adds one to the list if there is none.
// Callers that merely look pass false, so that showing or leaving a row adds no record. Null
// without a value list.
TQVProperty *TQVPropertyRows::valueOf(int aPropDefKey, bool aCreate)
{
  if (!fValues)
    return nullptr;
  TQVProperty *prop = fValues->PropertyByPropDefKey(aPropDefKey);
  if (!prop && aCreate) {
    prop = fValues->New();
    prop->SetPropDefKey(aPropDefKey);
    prop->SetPropDef(defOf(aPropDefKey));
    // A new contact has no key yet, so the name key is left unset here; saveValue sets it once the
    // owner is known.
    if (ownerKey() > 0)
      prop->SetNameKey(ownerKey());
  }
  return prop;
}

// Converts the text by the type and view of the definition and puts it into the record in memory.
// Writing is left to rowValidated, which the editors call right after.
void TQVPropertyRows::rowChanged(int aPropDefKey, const QString &aText)
{
  if (fFilling || fReadOnly)
    return;
  TQVPropDef *def = defOf(aPropDefKey);
  if (!def)
    return;
  TQVProperty *existing = valueOf(aPropDefKey, false);
  // Nothing typed into a field without a value: no empty record is made.
  if (!existing && aText.isEmpty())
    return;
  TQVProperty *prop = valueOf(aPropDefKey, true);
  QString error;
  if (!TQVPropertyValueText::StoreText(*prop, def->PropType(), def->View(), aText, error)) {
    CustomMessageDlg(error, mtError, mbOK);
    showValue(aPropDefKey); // the stored value stays, and shows again
  }
}

void TQVPropertyRows::rowValidated(int aPropDefKey)
{
  if (fFilling || fReadOnly)
    return;
  if (TQVProperty *prop = valueOf(aPropDefKey, false))
    saveValue(prop);
}

// The common end of text edits and link changes. In deferred mode the modified record simply stays
// in the list.
void TQVPropertyRows::saveValue(TQVProperty *aProp)
{
  // A new contact's values are written with the contact.
  if (fDeferSave || fReadOnly || !aProp->Modified())
    return;
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  if (!filler)
    return;
  // Set again at each save, because the record may have been created before its owner had a key.
  if (ownerKey() > 0)
    aProp->SetNameKey(ownerKey());
  // A failed save is reported and leaves the entered value in the list; fValueSaved runs only
  // after a successful one.
  if (!filler->SaveItem(aProp))
    CustomMessageDlg(tr("The property value could not be saved.") + QStringLiteral("\n\n") + aProp->ExecError(),
                     mtError, mbOK);
  else if (fValueSaved)
    fValueSaved();
}

void TQVPropertyRows::PickLink(int aPropDefKey)
{
  if (fReadOnly)
    return;
  TQVPropDef *def = defOf(aPropDefKey);
  if (!def)
    return;
  // The view limits the picker to persons or to companies; any other link view offers all
  // contacts.
  const int kind = def->View() == QVPropView::LinkedPersons         ? pckPersons
                   : def->View() == QVPropView::LinkedOrganizations ? pckCompanies
                                                                    : pckAllContacts;
  int chosen = -1;
  if (!PickContact(chosen, kind, false) || chosen < 0)
    return;
  // Only a contact the user may read can be linked: the link would show
  // its name to everybody who sees this contact.
  if (!TQVSecurity::GetRead(ContactRights(chosen))) {
    const QString dn = fDatamod.DataFiller() ? TContactHistoryRules::DirectoryName(*fDatamod.DataFiller())
                                                         : QString();
    CustomMessageDlg(tr("The current user, \"%1\" has not been given access to read this contact.  Please contact "
                        "your Quorvane Administrator to obtain access to read this contact.")
                         .arg(dn),
                     mtInformation, mbOK);
    return;
  }
  // The record is created only after the choice and the read check, so a cancelled or refused pick
  // leaves the list as it was.
  TQVProperty *prop = valueOf(aPropDefKey, true);
  prop->SetIntegerValue(chosen);
  saveValue(prop);
  showValue(aPropDefKey);
}

void TQVPropertyRows::OpenLink(int aPropDefKey)
{
  TQVProperty *prop = valueOf(aPropDefKey, false);
  if (prop && prop->IntegerValue() > 0)
    OpenContact(prop->IntegerValue(), QString(), -1);
}

void TQVPropertyRows::RemoveLink(int aPropDefKey)
{
  if (fReadOnly)
    return;
  const QString question =
      fMassUpdate ? tr("All Kinlets will be removed for selected opportunites for this property. Are you sure you want "
                       "to continue? ")
                  : tr("Quorvane is about to remove the Kinlet from the current contact.  Are you sure you "
                       "want to continue?");
  if (CustomMessageDlg(question, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
    return;
  // A mass update starts without values: the cleared link is one to write.
  TQVProperty *prop = valueOf(aPropDefKey, fMassUpdate);
  if (!prop)
    return;
  prop->SetIntegerValue(-1);
  // A record just created may hold no link already, so setting -1 need not count as a change.
  // Marked by hand, it gets past the test in saveValue and shows as "(cleared)".
  if (fMassUpdate)
    prop->SetModified(true);
  saveValue(prop);
  showValue(aPropDefKey);
}

// Changes what is displayed and leaves the value list alone. Page and row are matched by their
// visible texts, not by key, so a definition from elsewhere can be previewed too; the search goes
// on after a match.
void TQVPropertyRows::UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp)
{
  if (!aTab || !aPropDef || !aProp || !IsRowView(aPropDef->View()))
    return;
  for (int p = 0; p < fPages->count(); ++p) {
    if (fPages->tabText(p) != aTab->Description())
      continue;
    auto *grid = qobject_cast<QTableWidget *>(fPages->widget(p));
    for (int r = 0; grid && r < grid->rowCount(); ++r) {
      QTableWidgetItem *caption = grid->item(r, 0);
      QWidget *editor = grid->cellWidget(r, 1);
      if (!caption || !editor || caption->text() != aPropDef->Description())
        continue;
      if (QVPropView::IsLinked(editor->property(kViewProperty).toInt()))
        editor = editor->findChild<QLineEdit *>(QStringLiteral("edtLink"));
      // Keeps the text put in here from being handled as an edit by the user.
      const QSignalBlocker block(editor);
      setTextOf(editor, aProp->BaseValue());
    }
  }
}
