/*
 * Edits filter templates: a combo box picks one, and two pairs of lists move general and property
 * fields between what is available and what the template holds. The list rows carry pointers to
 * the field objects, so adding, removing and choosing an operator change the template in memory at
 * once, while the order of the rows is read only on saving. fMode selects the contact or the
 * opportunity manager wherever data is fetched. fTemplate is the current template; it is null when
 * none is selected, and the editing methods then do nothing. fFilling keeps the combo box's own
 * signals from selecting a template while code refills it.
 */
#include "FilterTemplateFrame.h"

#include "CU.h"
#include "FTU.h"
#include "QVDBDataFiller.h"
#include "QVFilter.h"
#include "QVFilterTemplateManager.h"
#include "QVOppManager.h"
#include "QVPrompts.h"
#include "VZWidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Nothing checks the cast: T must be the type whose pointer was stored. The GF lists hold
// TQVFilterField and the PF lists TQVPropDef. A null item, as when no row is current, gives null.
template <class T> T *itemOf(QListWidgetItem *aItem)
{
  return aItem ? static_cast<T *>(aItem->data(Qt::UserRole).value<void *>()) : nullptr;
}

// Giving the list as parent appends the row and makes the list its owner. aObject stays with its
// own list, so deleting a row never deletes the field behind it.
QListWidgetItem *addItem(QListWidget *aList, const QString &aText, void *aObject)
{
  auto *item = new QListWidgetItem(aText, aList);
  item->setData(Qt::UserRole, QVariant::fromValue(aObject));
  return item;
}

// Tells the TFTU helpers which names the template side already shows.
QStringList texts(QListWidget *aList)
{
  QStringList all;
  for (int i = 0; i < aList->count(); ++i)
    all << aList->item(i)->text();
  return all;
}

} // namespace

TfrmFilterTemplate::TfrmFilterTemplate(TQVFFMode aMode, QWidget *aParent) : QWidget(aParent), fMode(aMode)
{
  setObjectName(aMode == ffOP ? QStringLiteral("frmOppFilterTemplate") : QStringLiteral("tsMSFA"));
  createWidgets();
}

void TfrmFilterTemplate::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  auto *top = new QHBoxLayout;
  top->addWidget(new QLabel(tr("Templates"), this));
  pedTemplates = new QComboBox(this);
  pedTemplates->setObjectName(QStringLiteral("pedTemplates"));
  top->addWidget(pedTemplates, 1);
  btnNew = new QPushButton(tr("&New"), this);
  btnNew->setObjectName(QStringLiteral("btnNew"));
  btnDelete = new QPushButton(tr("&Delete"), this);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  btnSave = new QPushButton(tr("&Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  top->addWidget(btnNew);
  top->addWidget(btnDelete);
  top->addWidget(btnSave);
  layout->addLayout(top);
  // The signal also fires when code clears or refills the box, so fFilling lets only other changes
  // through to SelectTemplate().
  connect(pedTemplates, &QComboBox::currentTextChanged, this, [this](const QString &aName) {
    if (!fFilling)
      SelectTemplate(aName);
  });
  connect(btnNew, &QPushButton::clicked, this, &TfrmFilterTemplate::NewClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmFilterTemplate::DeleteClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmFilterTemplate::SaveClick);

  // Builds one half of the page. The widget pointers come in by reference because the lambda fills
  // in the members, and the two member function pointers connect the same layout to either the
  // general or the property methods.
  auto half = [this, layout](const QString &aTitle, QListWidget *&aAvailable, QListWidget *&aTemplate,
                             QComboBox *&aOperator, const QString &aPrefix, void (TfrmFilterTemplate::*aAdd)(),
                             void (TfrmFilterTemplate::*aRemove)()) {
    auto *box = new QGroupBox(aTitle, this);
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel(tr("Available Fields"), box), 0, 0);
    grid->addWidget(new QLabel(tr("Template Fields"), box), 0, 2);
    aAvailable = new QListWidget(box);
    aAvailable->setObjectName(QStringLiteral("lb%1Available").arg(aPrefix));
    aTemplate = new QListWidget(box);
    aTemplate->setObjectName(QStringLiteral("lb%1Template").arg(aPrefix));
    grid->addWidget(aAvailable, 1, 0, 4, 1);
    grid->addWidget(aTemplate, 1, 2, 4, 1);
    auto *add = new QPushButton(QStringLiteral(">"), box);
    add->setToolTip(tr("Add the selected field"));
    auto *remove = new QPushButton(QStringLiteral("<"), box);
    remove->setToolTip(tr("Remove the selected field"));
    auto *up = new QPushButton(tr("Up"), box);
    auto *down = new QPushButton(tr("Down"), box);
    grid->addWidget(add, 1, 1);
    grid->addWidget(remove, 2, 1);
    grid->addWidget(up, 1, 3);
    grid->addWidget(down, 2, 3);
    grid->addWidget(new QLabel(tr("Operator"), box), 5, 2);
    aOperator = new QComboBox(box);
    aOperator->setObjectName(QStringLiteral("ped%1").arg(aPrefix));
    grid->addWidget(aOperator, 6, 2);
    layout->addWidget(box, 1);
    QListWidget *available = aAvailable;
    QListWidget *templ = aTemplate;
    connect(add, &QPushButton::clicked, this, aAdd);
    connect(remove, &QPushButton::clicked, this, aRemove);
    connect(available, &QListWidget::itemDoubleClicked, this, aAdd);
    connect(templ, &QListWidget::itemDoubleClicked, this, aRemove);
    // Moving a row changes only the list widget; the new order reaches the template when
    // SaveClick() reads the rows. A row that cannot move leaves fModified alone.
    connect(up, &QPushButton::clicked, this, [this, templ] {
      if (TVZUI::ListBoxMoveSelectedItemUp(templ))
        fModified = true;
    });
    connect(down, &QPushButton::clicked, this, [this, templ] {
      if (TVZUI::ListBoxMoveSelectedItemDown(templ))
        fModified = true;
    });
    connect(templ, &QListWidget::currentRowChanged, this, [this] { fillOperators(); });
  };
  half(tr("General Fields"), lbGFAvailable, lbGFTemplate, pedGF, QStringLiteral("GF"),
       &TfrmFilterTemplate::AddGeneralField, &TfrmFilterTemplate::RemoveGeneralField);
  half(tr("Property Fields"), lbPFAvailable, lbPFTemplate, pedPF, QStringLiteral("PF"),
       &TfrmFilterTemplate::AddPropertyField, &TfrmFilterTemplate::RemovePropertyField);
  // textActivated is sent only when the user picks an entry, so filling these boxes from code does
  // not write an operator back to the field.
  connect(pedGF, &QComboBox::textActivated, this, &TfrmFilterTemplate::SetGeneralOperator);
  connect(pedPF, &QComboBox::textActivated, this, &TfrmFilterTemplate::SetPropertyOperator);
}

// Gives an empty list without a data filler or a manager, so callers can fill the combo box
// without checking first.
QStringList TfrmFilterTemplate::templateNames() const
{
  QStringList names;
  if (!fDataFiller)
    return names;
  if (fMode == ffOP) {
    TQVOppManager *m = fDataFiller->OpportunityManager();
    for (int i = 0; m && i < m->OppFilterTemplates()->Count(); ++i)
      names << m->OppFilterTemplates()->GetOppFilterTemplate(i)->Name();
  } else {
    TQVFilterTemplateManager *m = fDataFiller->FilterTemplatesManager();
    for (int i = 0; m && i < m->FilterTemplates()->Count(); ++i)
      names << m->FilterTemplates()->GetFilterTemplate(i)->Name();
  }
  return names;
}

// An empty name, which is what the combo box reports when nothing is selected, gives null.
TQVItem *TfrmFilterTemplate::templateByName(const QString &aName) const
{
  if (!fDataFiller || aName.isEmpty())
    return nullptr;
  if (fMode == ffOP)
    return fDataFiller->OpportunityManager()->OppFilterTemplates()->FilterTemplateByName(aName);
  return fDataFiller->FilterTemplatesManager()->FilterTemplates()->FilterTemplateByName(aName);
}

// The static_cast is valid because templateByName() took fTemplate from the manager that the same
// fMode selects. Code that sets fTemplate in another way has to keep the two in step.
TQVFilterFieldList *TfrmFilterTemplate::templateFields() const
{
  if (!fTemplate)
    return nullptr;
  if (fMode == ffOP)
    return static_cast<TQVOppFilterTemplate *>(fTemplate)->Fields();
  return static_cast<TQVFilterTemplate *>(fTemplate)->Fields();
}

TQVPropDefsList *TfrmFilterTemplate::templatePropDefs() const
{
  if (!fTemplate)
    return nullptr;
  if (fMode == ffOP)
    return static_cast<TQVOppFilterTemplate *>(fTemplate)->PropDefs();
  return static_cast<TQVFilterTemplate *>(fTemplate)->PropDefs();
}

// Dereferences fDataFiller and its manager unchecked. Callers test fTemplate first, and a non-null
// fTemplate can only have come from that manager.
TQVFilterFieldList *TfrmFilterTemplate::allFields() const
{
  if (fMode == ffOP)
    return fDataFiller->OpportunityManager()->OppFilterFields();
  return fDataFiller->FilterTemplatesManager()->FilterFields();
}

TQVPropDefsList *TfrmFilterTemplate::allPropDefs() const
{
  if (fMode == ffOP)
    return fDataFiller->OpportunityManager()->OppFilterPropDefs();
  return fDataFiller->FilterTemplatesManager()->FilterPropDefs();
}

void TfrmFilterTemplate::InitFrame(TQVDBDataFiller *aDataFiller)
{
  fDataFiller = aDataFiller;
  // Dropped before the refill, since it may point into the data of the previous filler.
  fTemplate = nullptr;
  fModified = false;
  fillTemplateBox();
}

void TfrmFilterTemplate::fillTemplateBox()
{
  // The selection is kept by name, as the indexes may change. If the name is gone, findText()
  // gives -1, the text becomes empty, and SelectTemplate() ends with no template and empty lists.
  const QString current = pedTemplates->currentText();
  fFilling = true;
  pedTemplates->clear();
  const bool hasManager = fDataFiller && (fMode == ffOP ? fDataFiller->OpportunityManager() != nullptr
                                                        : fDataFiller->FilterTemplatesManager() != nullptr);
  // A missing filler passes silently; only a filler without its manager brings up the message.
  if (fDataFiller && !hasManager)
    QVMessageDlg(tr("Filter Template Manager has not been created yet."), TQVMsgDlgType::mtError, {mrOk});
  pedTemplates->addItems(templateNames());
  pedTemplates->setCurrentIndex(pedTemplates->findText(current));
  fFilling = false;
  SelectTemplate(pedTemplates->currentText());
}

void TfrmFilterTemplate::SelectTemplate(const QString &aName)
{
  // Called from the combo box the text already matches and this is skipped. Called from code the
  // box is moved first, with fFilling set so that its signal does not lead back here.
  if (pedTemplates->currentText() != aName) {
    fFilling = true;
    pedTemplates->setCurrentIndex(pedTemplates->findText(aName));
    fFilling = false;
  }
  fTemplate = templateByName(aName);
  fillLists();
}

void TfrmFilterTemplate::fillLists()
{
  for (QListWidget *list : {lbGFAvailable, lbGFTemplate, lbPFAvailable, lbPFTemplate})
    list->clear();
  pedGF->clear();
  pedPF->clear();
  if (!fTemplate)
    return;
  TQVFilterFieldList *fields = templateFields();
  for (int i = 0; i < fields->Count(); ++i)
    addItem(lbGFTemplate, fields->GetFilterField(i)->FieldAlias(), fields->GetFilterField(i));
  // The template side has to be filled first, because its texts are what the available side is
  // worked out from. The same holds for the property lists below.
  for (TQVFilterField *field : TFTU::AvailableFields(allFields(), texts(lbGFTemplate)))
    addItem(lbGFAvailable, field->FieldAlias(), field);
  TQVPropDefsList *defs = templatePropDefs();
  for (int i = 0; defs && i < defs->Count(); ++i)
    addItem(lbPFTemplate, defs->GetPropDef(i)->Name(), defs->GetPropDef(i));
  for (TQVPropDef *def : TFTU::AvailablePropDefs(allPropDefs(), texts(lbPFTemplate)))
    addItem(lbPFAvailable, def->Name(), def);
}

// Rebuilds only the available side from the current definitions; the template's rows, with their
// order and operators, stay as they are.
void TfrmFilterTemplate::RefreshPropertyList()
{
  if (!fTemplate)
    return;
  lbPFAvailable->clear();
  for (TQVPropDef *def : TFTU::AvailablePropDefs(allPropDefs(), texts(lbPFTemplate)))
    addItem(lbPFAvailable, def->Name(), def);
}

void TfrmFilterTemplate::fillOperators()
{
  auto fill = [](QComboBox *aBox, const QStringList &aOffered, const QString &aStored) {
    const QSignalBlocker block(aBox);
    aBox->clear();
    aBox->addItems(aOffered);
    // With a single operator on offer index 0 is shown whatever is stored. Otherwise the stored
    // value is turned into its symbol and looked up: found second of three it gives index 1, not
    // found it gives -1 and the box stays blank.
    aBox->setCurrentIndex(aOffered.size() == 1 ? 0 : aBox->findText(TFTU::GetNumberOperatorSymbolFromValue(aStored)));
  };
  if (auto *field = itemOf<TQVFilterField>(lbGFTemplate->currentItem()))
    fill(pedGF, TFTU::OperatorsForField(field->FieldType()), field->FilterDetail()->QVOperator());
  else
    pedGF->clear();
  if (auto *def = itemOf<TQVPropDef>(lbPFTemplate->currentItem()))
    fill(pedPF, TFTU::OperatorsForPropDef(def), TFTU::PropDetail(def, fMode)->QVOperator());
  else
    pedPF->clear();
}

// Applies to the current row of the template list and changes the field object itself, so
// switching rows does not lose the choice. Without a current row nothing happens.
void TfrmFilterTemplate::SetGeneralOperator(const QString &aSymbol)
{
  if (auto *field = itemOf<TQVFilterField>(lbGFTemplate->currentItem())) {
    field->FilterDetail()->SetQVOperator(TFTU::GetNumberOperatorValueFromSymbol(aSymbol));
    fModified = true;
  }
}

void TfrmFilterTemplate::SetPropertyOperator(const QString &aSymbol)
{
  if (auto *def = itemOf<TQVPropDef>(lbPFTemplate->currentItem())) {
    TFTU::PropDetail(def, fMode)->SetQVOperator(TFTU::GetNumberOperatorValueFromSymbol(aSymbol));
    fModified = true;
  }
}

void TfrmFilterTemplate::AddGeneralField()
{
  auto *field = itemOf<TQVFilterField>(lbGFAvailable->currentItem());
  if (!fTemplate || !field)
    return;
  // The template gets a copy of its own, so that setting an operator later does not alter the
  // shared entry in the list of available fields.
  auto *copy = static_cast<TQVFilterField *>(templateFields()->NewItem());
  copy->Assign(*field);
  addItem(lbGFTemplate, copy->FieldAlias(), copy);
  // Deleting the item takes its row out of the widget; the shared field it pointed to lives on.
  delete lbGFAvailable->currentItem();
  fModified = true;
}

void TfrmFilterTemplate::RemoveGeneralField()
{
  auto *field = itemOf<TQVFilterField>(lbGFTemplate->currentItem());
  if (!fTemplate || !field)
    return;
  // The row goes before the field: no row is then left pointing to a removed object, and texts()
  // below no longer counts the name as used. The pointer was fetched above because currentItem()
  // changes here.
  delete lbGFTemplate->currentItem();
  templateFields()->DeleteByGUID(field->GuidKey());
  // Refilled from the shared fields, since the object just removed was only the template's copy
  // and cannot serve as an available entry.
  lbGFAvailable->clear();
  for (TQVFilterField *f : TFTU::AvailableFields(allFields(), texts(lbGFTemplate)))
    addItem(lbGFAvailable, f->FieldAlias(), f);
  fModified = true;
}

void TfrmFilterTemplate::AddPropertyField()
{
  auto *def = itemOf<TQVPropDef>(lbPFAvailable->currentItem());
  TQVPropDefsList *defs = templatePropDefs();
  if (!fTemplate || !def || !defs)
    return;
  // Add() returns the template's own definition. The row must carry that one and not def, because
  // operators are set and removal is done through the row's pointer.
  TQVPropDef *copy = defs->Add(*def);
  addItem(lbPFTemplate, copy->Name(), copy);
  delete lbPFAvailable->currentItem();
  fModified = true;
}

void TfrmFilterTemplate::RemovePropertyField()
{
  auto *def = itemOf<TQVPropDef>(lbPFTemplate->currentItem());
  TQVPropDefsList *defs = templatePropDefs();
  if (!fTemplate || !def || !defs)
    return;
  // Same order as for general fields: first the row, then the definition, then the available side,
  // which depends on the remaining rows.
  delete lbPFTemplate->currentItem();
  defs->DeleteByGUID(def->GuidKey());
  RefreshPropertyList();
  fModified = true;
}

// Follows the rows from top to bottom, which is how the order made with Up and Down gets into the
// saved template.
QList<TQVFilterField *> TfrmFilterTemplate::shownFields() const
{
  QList<TQVFilterField *> fields;
  for (int i = 0; i < lbGFTemplate->count(); ++i)
    fields << itemOf<TQVFilterField>(lbGFTemplate->item(i));
  return fields;
}

QList<TQVPropDef *> TfrmFilterTemplate::shownPropDefs() const
{
  QList<TQVPropDef *> defs;
  for (int i = 0; i < lbPFTemplate->count(); ++i)
    defs << itemOf<TQVPropDef>(lbPFTemplate->item(i));
  return defs;
}

void TfrmFilterTemplate::NewClick()
{
  if (!fDataFiller)
    return;
  const QStringList names = templateNames();
  QString name;
  // Existing names are passed in for the duplicate check; a false result ends the call before
  // anything has been created.
  if (!TCU::GetNewFilterTemplateNameCheckDuplicate(&names, name))
    return;
  if (fMode == ffOP)
    static_cast<TQVOppFilterTemplate *>(fDataFiller->OpportunityManager()->OppFilterTemplates()->NewItem())
        ->SetName(name);
  else
    static_cast<TQVFilterTemplate *>(fDataFiller->FilterTemplatesManager()->FilterTemplates()->NewItem())
        ->SetName(name);
  fModified = true;
  // Adding to an empty combo box makes the entry current and would select it by signal; with
  // fFilling set the selection happens once, in the call below.
  fFilling = true;
  pedTemplates->addItem(name);
  fFilling = false;
  SelectTemplate(name);
}

void TfrmFilterTemplate::DeleteClick()
{
  if (!fTemplate || !TCU::ConfirmFilterTemplateDeletion(fTemplate->Description()))
    return;
  TQVList *list = fTemplate->OwnerList();
  if (list) {
    // The template leaves the list in memory first, and saving the list then carries the deletion
    // to the database.
    list->DeleteByGUID(fTemplate->GuidKey());
    if (!fDataFiller->SaveItem(list))
      QVMessageDlg(tr("The template was not deleted: %1").arg(list->ExecError()), TQVMsgDlgType::mtError, {mrOk});
  }
  // The object was removed from its list above, so the pointer must not be used again.
  fTemplate = nullptr;
  fModified = true;
  // Clears the text as well, so that fillTemplateBox() does not look for the deleted name.
  pedTemplates->setCurrentIndex(-1);
  fillTemplateBox();
}

bool TfrmFilterTemplate::SaveClick()
{
  if (!fTemplate || !fDataFiller)
    return false;
  QString missingGF, missingPF;
  const QList<TQVFilterField *> fields = shownFields();
  const QList<TQVPropDef *> defs = shownPropDefs();
  // Both checks run before the refusal, so a user with gaps in both lists hears of both in one
  // attempt.
  const bool gfOK = TFTU::CheckGFOperators(fields, missingGF);
  if (!gfOK)
    QVMessageDlg(TFTU::MissingOperatorMessage(missingGF), TQVMsgDlgType::mtError, {mrOk});
  const bool pfOK = TFTU::CheckPFOperators(defs, fMode, missingPF);
  if (!pfOK)
    QVMessageDlg(TFTU::MissingOperatorMessage(missingPF), TQVMsgDlgType::mtError, {mrOk});
  if (!gfOK || !pfOK)
    return false;
  QString error;
  // Kept as a copy, because fTemplate is given up after the reload and the name is needed to
  // select the template again and to report it.
  const QString name = fTemplate->Description();
  const bool saved = fMode == ffOP ? TFTU::SaveTemplate(fDataFiller, static_cast<TQVOppFilterTemplate *>(fTemplate),
                                                        fields, defs, error)
                                   : TFTU::SaveTemplate(fDataFiller, static_cast<TQVFilterTemplate *>(fTemplate),
                                                        fields, defs, error);
  if (!saved) {
    // The edits stay on screen so that they can be saved again.
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fModified = false;
  if (fMode == ffOP)
    fDataFiller->FillFilterTemplateList(fDataFiller->OpportunityManager()->OppFilterTemplates());
  else
    fDataFiller->FilterTemplatesManager()->Reload();
  // After the reload the old template may be gone. It is dropped before the box is refilled, and
  // SelectTemplate() looks it up afresh by name.
  fTemplate = nullptr;
  fFilling = true;
  pedTemplates->clear();
  pedTemplates->addItems(templateNames());
  fFilling = false;
  SelectTemplate(name);
  // Sent last, so that a receiver finds the page already showing the reloaded template.
  Q_EMIT Saved(tr("The filter template \"%1\" was saved.").arg(name));
  return true;
}

void TfrmFilterTemplate::EnableComponents()
{
  // The explicit list type is needed because the members point to different widget classes. Keep
  // the entries the same as in DisableComponents(), or a widget disabled there stays so.
  for (QWidget *w : std::initializer_list<QWidget *>{pedTemplates, btnNew, btnSave, btnDelete, lbGFAvailable,
                                                     lbGFTemplate, lbPFAvailable, lbPFTemplate, pedGF, pedPF})
    w->setEnabled(true);
}

void TfrmFilterTemplate::DisableComponents()
{
  for (QWidget *w : std::initializer_list<QWidget *>{pedTemplates, btnNew, btnSave, btnDelete, lbGFAvailable,
                                                     lbGFTemplate, lbPFAvailable, lbPFTemplate, pedGF, pedPF})
    w->setEnabled(false);
}
