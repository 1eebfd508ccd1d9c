/*
 * Builds the page that edits opportunity settings in five sections, with a list on the left
 * switching a stack of pages on the right. Status and type edits are marked as pending in fSLMod
 * and fRTMod, the two embedded frames report their own Modified(), and the template page keeps no
 * such mark. fFilling mutes the change handlers while code sets the widgets. InitFrame supplies
 * the data filler that the lists are read from, and pending edits are offered for saving on a
 * change of section or through CheckForUnsavedData.
 */
#include "OppFrame.h"
#include "QVDateEntry.h"

#include "CU.h"
#include "FilterTemplateFrame.h"
#include "OppSetup.h"
#include "PTSFrame.h"
#include "QVDBDataFiller.h"
#include "QVOppManager.h"
#include "QVOpportunitySetup.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPrompts.h"
#include "QVDateTime.h"
#include "QVUtils.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The values double as row numbers in tlDesc and page numbers in pcSections, so all three orders
// must agree: secTemplates is 3, the fourth row and the fourth page. A new section has to go in at
// the same position in each.
enum TSection { secProperty = 0, secStatus, secTypes, secTemplates, secFilterTemplates };

} // namespace

// ---------------------------------------------------------------------------
// The page

TfrmOpp::TfrmOpp(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("tsOpp"));
  // fDataFiller and fCreator are read when the dialog opens, not here, so values set after
  // construction are the ones used.
  TemplateInfoFn = [this](TQVOppTemplate *aTemplate) {
    return ShowOppTemplateInfo(fDataFiller, aTemplate, fCreator, this);
  };
  // aColor goes in as the colour preselected in the dialog and comes out as the chosen one.
  // Cancelling gives an invalid QColor, and then aColor stays as it was.
  ChooseColorFn = [this](QColor &aColor) {
    const QColor chosen = QColorDialog::getColor(aColor, this);
    if (!chosen.isValid())
      return false;
    aColor = chosen;
    return true;
  };
  createWidgets();
  DisableComponents();
}

void TfrmOpp::createWidgets()
{
  auto *layout = new QHBoxLayout(this);
  tlDesc = new QTreeWidget(this);
  tlDesc->setObjectName(QStringLiteral("tlDesc"));
  tlDesc->setHeaderHidden(true);
  tlDesc->setRootIsDecorated(false);
  // These rows must follow the order of TSection, because the row index is passed to ShowSection
  // as the section.
  for (const QString &text :
       {tr("Property"), tr("Status List"), tr("Types"), tr("Opportunity Templates"), tr("Filter Templates")})
    new QTreeWidgetItem(tlDesc, {text});
  tlDesc->setMaximumWidth(180);
  layout->addWidget(tlDesc);
  pcSections = new QStackedWidget(this);
  frmProperty = new TfrmPTS(pcSections, {ctOpportunity});
  frmProperty->setObjectName(QStringLiteral("tsProperty"));
  pcSections->addWidget(frmProperty);
  pcSections->addWidget(createStatusPage());
  pcSections->addWidget(createTypesPage());
  pcSections->addWidget(createTemplatesPage());
  frmFilterTemplate = new TfrmFilterTemplate(ffOP, pcSections);
  pcSections->addWidget(frmFilterTemplate);
  layout->addWidget(pcSections, 1);
  // ShowSection itself moves the current row, so the fFilling test keeps that from calling back
  // into it. The null test covers the tree having no current item.
  connect(tlDesc, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aCurrent) {
    if (!fFilling && aCurrent)
      ShowSection(tlDesc->indexOfTopLevelItem(aCurrent));
  });
}

QWidget *TfrmOpp::createStatusPage()
{
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsStatus"));
  auto *grid = new QHBoxLayout(page);
  auto *left = new QGridLayout;
  auto *right = new QVBoxLayout;
  grid->addLayout(left, 1);
  grid->addLayout(right, 2);
  lbStatus = new QListWidget(page);
  lbStatus->setObjectName(QStringLiteral("lbStatus"));
  // Dragging a status changes its order.
  lbStatus->setDragDropMode(QAbstractItemView::InternalMove);
  left->addWidget(new QLabel(tr("Status List"), page), 0, 0);
  left->addWidget(lbStatus, 1, 0);
  auto *buttons = new QVBoxLayout;
  auto *add = new QPushButton(tr("&Add"), page);
  btnStatusEdit = new QPushButton(tr("&Edit"), page);
  btnStatusRemove = new QPushButton(tr("&Remove"), page);
  auto *up = new QPushButton(tr("Up"), page);
  auto *down = new QPushButton(tr("Down"), page);
  for (QPushButton *b : {add, btnStatusEdit, btnStatusRemove, up, down})
    buttons->addWidget(b);
  buttons->addStretch(1);
  left->addLayout(buttons, 1, 1);
  connect(add, &QPushButton::clicked, this, &TfrmOpp::AddStatus);
  connect(btnStatusEdit, &QPushButton::clicked, this, &TfrmOpp::EditStatus);
  connect(btnStatusRemove, &QPushButton::clicked, this, &TfrmOpp::RemoveStatus);
  connect(up, &QPushButton::clicked, this, [this] { MoveStatus(-1); });
  connect(down, &QPushButton::clicked, this, [this] { MoveStatus(1); });
  connect(lbStatus, &QListWidget::currentRowChanged, this, [this] { statusSelected(); });
  // itemChanged also fires when code alters an item, so only changes made outside a fill count as
  // pending edits.
  connect(lbStatus, &QListWidget::itemChanged, this, [this] {
    if (!fFilling)
      fSLMod = true;
  });
  // A drag moves rows without changing any item's data, so itemChanged would miss it. Inserting
  // rows during a fill does not emit rowsMoved, which is why fFilling is not tested here.
  connect(lbStatus->model(), &QAbstractItemModel::rowsMoved, this, [this] { fSLMod = true; });

  auto *initialLabel = new QLabel(tr("Initial Status"), page);
  cbInitial = new QComboBox(page);
  cbInitial->setObjectName(QStringLiteral("cbInitial"));
  initialLabel->setBuddy(cbInitial);
  auto *completedLabel = new QLabel(tr("Completed Status"), page);
  cbCompleted = new QComboBox(page);
  cbCompleted->setObjectName(QStringLiteral("cbCompleted"));
  completedLabel->setBuddy(cbCompleted);
  for (QWidget *w : std::initializer_list<QWidget *>{initialLabel, cbInitial, completedLabel, cbCompleted})
    right->addWidget(w);
  // Filling a combo box changes its current text as well, and without the fFilling test merely
  // loading the page would mark the statuses as modified.
  for (QComboBox *box : {cbInitial, cbCompleted})
    connect(box, &QComboBox::currentTextChanged, this, [this] {
      if (!fFilling)
        fSLMod = true;
    });

  auto *rule = new QGroupBox(tr("Colour Rule"), page);
  auto *ruleLayout = new QGridLayout(rule);
  auto *ageRow = new QHBoxLayout;
  ageRow->addWidget(new QLabel(tr("If an Opportunity has remained at the selected status for "), rule));
  seAge = new QSpinBox(rule);
  seAge->setObjectName(QStringLiteral("seAge"));
  // QSpinBox stops at 99 by default, so without this range a rule of 120 days would be cut to 99.
  seAge->setRange(0, 99999);
  ageRow->addWidget(seAge);
  ageRow->addWidget(new QLabel(tr("days,"), rule));
  ageRow->addStretch(1);
  ruleLayout->addLayout(ageRow, 0, 0, 1, 2);
  ruleLayout->addWidget(
      new QLabel(tr("then change the foreground and background colors as displayed below."), rule), 1, 0, 1, 2);
  btnForeground = new QPushButton(tr("&Foreground Color"), rule);
  btnBackground = new QPushButton(tr("&Background Color"), rule);
  ruleLayout->addWidget(btnForeground, 2, 0);
  ruleLayout->addWidget(btnBackground, 2, 1);
  // The rows are fixed samples and not read from any opportunity; they give the colour rule
  // something to be displayed on.
  tlPreview = new QTreeWidget(rule);
  tlPreview->setObjectName(QStringLiteral("tlPreview"));
  tlPreview->setRootIsDecorated(false);
  tlPreview->setHeaderLabels({tr("Display Name"), tr("Organization"), tr("Template"), tr("Type"), tr("Status")});
  new QTreeWidgetItem(tlPreview, {tr("Bob"), tr("Abc Company"), tr("Widget 1"), tr("Sales"), tr("Active")});
  new QTreeWidgetItem(tlPreview,
                      {tr("Bobby"), tr("Edf Company"), tr("Widget 2"), tr("Marketing"), tr("Not Updated")});
  new QTreeWidgetItem(tlPreview, {tr("Gloria"), tr("Company 2"), tr("Widget 1"), tr("Sales"), tr("Active")});
  tlPreview->setMaximumHeight(100);
  ruleLayout->addWidget(tlPreview, 3, 0, 1, 2);
  right->addWidget(rule);
  right->addStretch(1);
  // valueChanged fires at each step or accepted keystroke, while editingFinished waits for Enter
  // or loss of focus. Typing 120 can therefore reach AgeChanged with 1, 12 and 120, but StoreAge
  // once at the end.
  connect(seAge, &QSpinBox::valueChanged, this, &TfrmOpp::AgeChanged);
  connect(seAge, &QSpinBox::editingFinished, this, &TfrmOpp::StoreAge);
  connect(btnForeground, &QPushButton::clicked, this, &TfrmOpp::ChooseForeground);
  connect(btnBackground, &QPushButton::clicked, this, &TfrmOpp::ChooseBackground);

  auto *save = new QPushButton(tr("&Save"), page);
  save->setObjectName(QStringLiteral("btnStatusSave"));
  right->addWidget(save, 0, Qt::AlignRight);
  connect(save, &QPushButton::clicked, this, &TfrmOpp::SaveStatuses);
  return page;
}

QWidget *TfrmOpp::createTypesPage()
{
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsType"));
  auto *layout = new QHBoxLayout(page);
  lbTypes = new QListWidget(page);
  lbTypes->setObjectName(QStringLiteral("lbTypes"));
  layout->addWidget(lbTypes, 1);
  auto *buttons = new QVBoxLayout;
  auto *add = new QPushButton(tr("&Add"), page);
  add->setToolTip(tr("Add Referral Type"));
  auto *edit = new QPushButton(tr("&Edit"), page);
  edit->setToolTip(tr("Edit Referral Type"));
  auto *del = new QPushButton(tr("&Delete"), page);
  del->setToolTip(tr("Delete Referral Type"));
  auto *save = new QPushButton(tr("&Save"), page);
  for (QPushButton *b : {add, edit, del, save})
    buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  // Looks up the selected type at the time of the click and gives an empty string when no row is
  // current, which the edit and delete handlers take as nothing to do. It is copied into those
  // handlers because this local is gone once the page has been built.
  auto guid = [this] {
    QListWidgetItem *item = lbTypes->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
  };
  // fRTMod is set only when the call reports a change, so a cancelled dialog causes no save
  // question later. The list is rebuilt afterwards because its items hold copies of the names.
  connect(add, &QPushButton::clicked, this, [this] {
    if (TQVUtils::AddOppType(fDataFiller)) {
      fRTMod = true;
      fillTypes();
    }
  });
  // Shared by the button and the double click. The signal's item argument is dropped, and the
  // current row decides which type is edited.
  auto editType = [this, guid] {
    if (!guid().isEmpty() && TQVUtils::EditOppType(fDataFiller, guid())) {
      fRTMod = true;
      fillTypes();
    }
  };
  connect(edit, &QPushButton::clicked, this, editType);
  connect(lbTypes, &QListWidget::itemDoubleClicked, this, editType);
  connect(del, &QPushButton::clicked, this, [this, guid] {
    if (!guid().isEmpty() && TQVUtils::DeleteOppType(fDataFiller, guid())) {
      fRTMod = true;
      fillTypes();
    }
  });
  connect(lbTypes, &QListWidget::currentRowChanged, this, [edit, del](int aRow) {
    edit->setEnabled(aRow >= 0);
    del->setEnabled(aRow >= 0);
  });
  connect(save, &QPushButton::clicked, this, &TfrmOpp::SaveTypes);
  return page;
}

QWidget *TfrmOpp::createTemplatesPage()
{
  auto *page = new QWidget(this);
  page->setObjectName(QStringLiteral("tsTemplate"));
  auto *layout = new QHBoxLayout(page);
  tlTemplates = new QTreeWidget(page);
  tlTemplates->setObjectName(QStringLiteral("tlTemplates"));
  tlTemplates->setRootIsDecorated(false);
  tlTemplates->setHeaderLabels(
      {QStringLiteral("GUID"), tr("Opportunity Code"), tr("Creation Date"), tr("Begin Date"), tr("End Date"), tr("Creator")});
  // The hidden GUID column is how focusedTemplate gets from a row back to its template, so it must
  // stay column 0 here and in fillTemplates.
  tlTemplates->setColumnHidden(0, true);
  layout->addWidget(tlTemplates, 1);
  auto *buttons = new QVBoxLayout;
  auto *add = new QPushButton(tr("&Add"), page);
  add->setToolTip(tr("Add Template"));
  auto *edit = new QPushButton(tr("&Edit"), page);
  edit->setToolTip(tr("Edit Template"));
  auto *del = new QPushButton(tr("&Delete"), page);
  del->setToolTip(tr("Delete Template"));
  for (QPushButton *b : {add, edit, del})
    buttons->addWidget(b);
  buttons->addStretch(1);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &TfrmOpp::AddTemplate);
  connect(edit, &QPushButton::clicked, this, &TfrmOpp::EditTemplate);
  connect(tlTemplates, &QTreeWidget::itemActivated, this, &TfrmOpp::EditTemplate);
  connect(del, &QPushButton::clicked, this, &TfrmOpp::DeleteTemplate);
  connect(tlTemplates, &QTreeWidget::currentItemChanged, this, [edit, del](QTreeWidgetItem *aItem) {
    edit->setEnabled(aItem);
    del->setEnabled(aItem);
  });
  return page;
}

// Rebuilds the tree from the manager's list. With no data filler or no manager it is simply left
// empty.
void TfrmOpp::fillTemplates()
{
  tlTemplates->clear();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  TQVOppTemplateList *list = manager ? manager->OppTemplateList() : nullptr;
  // Values up to 1 count as no date and give an empty cell, so a template with an end date of 0
  // shows nothing there. Above that only the date part is shown; the time of day is dropped.
  auto date = [](TDateTime aValue) -> QString {
    return aValue > 1 ? QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date()) : QString();
  };
  for (int i = 0; list && i < list->Count(); ++i) {
    TQVOppTemplate *t = list->GetOppTemplate(i);
    new QTreeWidgetItem(tlTemplates, {t->GuidKey(), t->Name(), date(t->TimeStamp()), date(t->BeginDate()),
                                      date(t->EndDate()), t->Creator()});
  }
  // On an empty tree topLevelItem(0) is null, which just means no current item. Otherwise the
  // first row is selected after each refill, whichever row was current before.
  tlTemplates->setCurrentItem(tlTemplates->topLevelItem(0));
}

// Finds the template by GUID and not by row number, so the result does not depend on the tree and
// the list having the same order. Gives null when no row is current or there is no manager.
TQVOppTemplate *TfrmOpp::focusedTemplate() const
{
  QTreeWidgetItem *item = tlTemplates->currentItem();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  return item && manager ? manager->OppTemplateList()->OppTemplateByGuid(item->text(0)) : nullptr;
}

void TfrmOpp::AddTemplate()
{
  if (!fDataFiller)
    return;
  TQVOppTemplateList *list = fDataFiller->OpportunityManager()->OppTemplateList();
  // NewItem creates the template through the list before the dialog opens, so the dialog edits a
  // real entry. The GUID is noted first, as the key for taking that entry out again.
  auto *t = static_cast<TQVOppTemplate *>(list->NewItem());
  const QString guid = t->GuidKey();
  if (!TemplateInfoFn || !TemplateInfoFn(t)) {
    // Cancelled: the new template goes again, nothing was written.
    list->DeleteByGUID(guid);
  }
  fillTemplates();
}

void TfrmOpp::EditTemplate()
{
  // The tree is refilled only after the dialog is accepted, so cancelling keeps the current
  // selection.
  if (TQVOppTemplate *t = focusedTemplate(); t && TemplateInfoFn && TemplateInfoFn(t))
    fillTemplates();
}

void TfrmOpp::DeleteTemplate()
{
  TQVOppTemplate *t = focusedTemplate();
  if (!t || !TCU::ConfirmOppTemplateDeletion(t->Name()))
    return;
  QString error;
  // A message appears only when the failure brought some text with it. The tree is refilled
  // whatever the outcome, so it shows what the list now holds.
  if (!TQVOppSetup::DeleteTemplate(fDataFiller, t, error) && !error.isEmpty())
    QVMessageDlg(error, TQVMsgDlgType::mtInformation, {mrOk});
  fillTemplates();
}

// Binds the page to a data filler and reloads each section. fDataFiller has to be set first,
// because the fill methods read it, and pending marks from earlier data are dropped without a
// question.
void TfrmOpp::InitFrame(TQVDBDataFiller *aDataFiller)
{
  fDataFiller = aDataFiller;
  fSLMod = fRTMod = false;
  fillStatuses();
  fillTypes();
  fillTemplates();
  frmFilterTemplate->InitFrame(aDataFiller);
  frmProperty->InitFrame(aDataFiller);
  // Setting fSection beforehand makes ShowSection see no change of section, so it does not ask
  // about saving the section shown before the reload.
  fSection = secProperty;
  ShowSection(secProperty);
}

void TfrmOpp::EnableComponents()
{
  setEnabled(true);
}

void TfrmOpp::DisableComponents()
{
  setEnabled(false);
}

int TfrmOpp::CurrentSection() const
{
  return fSection;
}

// Offers to save the section being left, if it has pending edits. The result is false only when
// the user chose to save and the save failed; answering No gives true and leaves the pending mark
// set. secTemplates has no branch, since that page tracks no pending edits.
bool TfrmOpp::leaveSection(int aSection)
{
  auto ask = [](const QString &aText) {
    return QVMessageDlg(aText, TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes;
  };
  if (aSection == secProperty && frmProperty->Modified() &&
      ask(tr("There is unsaved opportunity property data.  Would you like to save it?")))
    return frmProperty->Save();
  if (aSection == secStatus && fSLMod && ask(tr("There is unsaved status list data.  Would you like to save it?")))
    return SaveStatuses();
  if (aSection == secTypes && fRTMod &&
      ask(tr("There is unsaved opportunity type data.  Would you like to save it?")))
    return SaveTypes();
  if (aSection == secFilterTemplates && frmFilterTemplate->Modified() &&
      ask(tr("There is unsaved opportunity filter template data.  Would you like to save it?")))
    return frmFilterTemplate->SaveClick();
  return true;
}

void TfrmOpp::ShowSection(int aSection)
{
  if (aSection != fSection)
    leaveSection(fSection);
  fSection = aSection;
  pcSections->setCurrentIndex(aSection);
  // When code and not a click asks for the section, moving the current row emits
  // currentItemChanged, and the flag stops a second run of this method. It is cleared outright,
  // not put back to its earlier value, so do not call this in the middle of a fill.
  fFilling = true;
  tlDesc->setCurrentItem(tlDesc->topLevelItem(aSection));
  fFilling = false;
}

// Asks a single question covering the sections that track edits, whichever is on show. Answering
// No leaves the marks set, so the next call asks again.
void TfrmOpp::CheckForUnsavedData()
{
  if ((fSLMod || fRTMod || frmFilterTemplate->Modified() || frmProperty->Modified()) &&
      QVMessageDlg(tr("There is unsaved Opportunity Data.  Would you like to save it?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes)
    SaveAll();
}

bool TfrmOpp::SaveAll()
{
  // Types and statuses are saved whether marked or not, while the two frames are saved only when
  // modified.
  bool all = SaveTypes();
  // The save stands to the left of && so that it runs even after an earlier failure. If the types
  // failed, all is already false, yet the properties are still saved and the final message reports
  // the failure.
  if (frmProperty->Modified())
    all = frmProperty->Save() && all;
  all = SaveStatuses() && all;
  if (frmFilterTemplate->Modified())
    all = frmFilterTemplate->SaveClick() && all;
  QVMessageDlg(TQVOppSetup::SaveAllMessage(all),
               all ? TQVMsgDlgType::mtInformation : TQVMsgDlgType::mtWarning, {mrOk});
  return all;
}

void TfrmOpp::fillTypes()
{
  lbTypes->clear();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  TQVOppTypeList *list = manager ? manager->OppTypeList() : nullptr;
  for (int i = 0; list && i < list->Count(); ++i) {
    auto *item = new QListWidgetItem(list->GetOppType(i)->Name(), lbTypes);
    // The GUID travels with the row, and the edit and delete handlers read it from this role to
    // know which type is meant, even if two types share a name.
    item->setData(Qt::UserRole, list->GetOppType(i)->GuidKey());
  }
}

// Writes the whole type list in one call, not just the type last edited. Without a data filler it
// returns false, which SaveAll counts as a failure.
bool TfrmOpp::SaveTypes()
{
  if (!fDataFiller)
    return false;
  TQVOppTypeList *list = fDataFiller->OpportunityManager()->OppTypeList();
  if (!fDataFiller->SaveItem(list)) {
    QVMessageDlg(tr("The opportunity types were not saved: %1").arg(list->ExecError()), TQVMsgDlgType::mtError,
                 {mrOk});
    return false;
  }
  // Reached only after a successful save; on failure the mark stays, so the user is asked again on
  // leaving the section.
  fRTMod = false;
  return true;
}
