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

enum TSection { secProperty = 0, secStatus, secTypes, secTemplates, secFilterTemplates };

// Rule colours are stored blue-green-red; a high byte 0xFF names a system
// colour (highlight and its text).
QColor toQColor(TColor aColor, const QPalette &aPalette)
{
  if ((static_cast<quint32>(aColor) & 0xFF000000u) == 0xFF000000u)
    return aColor == QVclHighlightText ? aPalette.color(QPalette::HighlightedText)
                                       : aPalette.color(QPalette::Highlight);
  return QColor(aColor & 0xFF, (aColor >> 8) & 0xFF, (aColor >> 16) & 0xFF);
}

TColor toTColor(const QColor &aColor)
{
  return static_cast<TColor>(aColor.red() | (aColor.green() << 8) | (aColor.blue() << 16));
}

} // namespace

// ---------------------------------------------------------------------------
// Template dialog

TfrmOppInfo::TfrmOppInfo(TQVDBDataFiller *aDataFiller, TQVOppTemplate *aTemplate, const QString &aCreator,
                         QWidget *aParent)
    : QDialog(aParent), fDataFiller(aDataFiller), fTemplate(aTemplate)
{
  setObjectName(QStringLiteral("frmOppInfo"));
  setWindowTitle(tr("Opportunity Template Information"));
  auto *form = new QGridLayout(this);
  auto row = [this, form](int aRow, const QString &aLabel, QWidget *aField) {
    auto *label = new QLabel(aLabel, this);
    label->setBuddy(aField);
    form->addWidget(label, aRow, 0);
    form->addWidget(aField, aRow, 1);
  };
  edName = new QLineEdit(aTemplate->Name(), this);
  row(0, tr("Template &Name"), edName);
  edCreator = new QLineEdit(aCreator, this);
  edCreator->setReadOnly(true);
  row(1, tr("Creator"), edCreator);
  auto date = [this](TDateTime aValue) {
    auto *edit = new QDateEdit(this);
    edit->setDisplayFormat(QVDateTime::ShortDateFormat());
    edit->setCalendarPopup(true);
    QVTypedDateEntry(edit);
    // A date not set (not after 31 December 1899) shows today.
    edit->setDate(aValue > 1 ? QVDateTime::ToQDateTime(aValue).date() : QDate::currentDate());
    return edit;
  };
  deBegin = date(aTemplate->BeginDate());
  row(2, tr("&Begin Date"), deBegin);
  deEnd = date(aTemplate->EndDate());
  row(3, tr("&End Date"), deEnd);
  cbType = new QComboBox(this);
  TQVOppTypeList *types = aDataFiller->OpportunityManager()->OppTypeList();
  for (int i = 0; i < types->Count(); ++i) {
    cbType->addItem(types->GetOppType(i)->Name(), types->GetOppType(i)->DBKey());
    if (types->GetOppType(i)->DBKey() == aTemplate->OppTypeKey())
      cbType->setCurrentIndex(i);
  }
  row(4, tr("Opportunity &Type"), cbType);
  edTabs = new QLineEdit(this);
  edTabs->setReadOnly(true);
  row(5, tr("&Property Tabs"), edTabs);
  clbTabs = new QListWidget(this);
  clbTabs->setObjectName(QStringLiteral("clbTabs"));
  // Dragging orders the tabs.
  clbTabs->setDragDropMode(QAbstractItemView::InternalMove);
  form->addWidget(clbTabs, 6, 1);
  QList<int> shown;
  auto addTab = [this, &shown](TQVTab *aTab, bool aChecked) {
    if (!aTab || shown.contains(aTab->DBKey()))
      return;
    shown << aTab->DBKey();
    auto *item = new QListWidgetItem(aTab->Name(), clbTabs);
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled) & ~Qt::ItemIsDropEnabled);
    item->setCheckState(aChecked ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, aTab->DBKey());
  };
  TQVTabList *own = aTemplate->PropertyTabList();
  for (int i = 0; i < own->Count(); ++i)
    addTab(own->GetTab(i), true);
  TQVTabList *all = aDataFiller->PropertyManager()->OpportunityTabs();
  for (int i = 0; all && i < all->Count(); ++i)
    addTab(all->GetTab(i), false);
  connect(clbTabs, &QListWidget::itemChanged, this, &TfrmOppInfo::updateTabText);
  connect(clbTabs->model(), &QAbstractItemModel::rowsMoved, this, &TfrmOppInfo::updateTabText);
  updateTabText();
  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOppInfo::SaveClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addWidget(buttons, 7, 0, 1, 2);
}

void TfrmOppInfo::updateTabText()
{
  QStringList names;
  for (int i = 0; i < clbTabs->count(); ++i)
    if (clbTabs->item(i)->checkState() == Qt::Checked)
      names << QLatin1Char('"') + clbTabs->item(i)->text() + QLatin1Char('"');
  edTabs->setText(names.join(QLatin1Char(' ')));
}

QList<int> TfrmOppInfo::CheckedTabKeys() const
{
  QList<int> keys;
  for (int i = 0; i < clbTabs->count(); ++i)
    if (clbTabs->item(i)->checkState() == Qt::Checked)
      keys << clbTabs->item(i)->data(Qt::UserRole).toInt();
  return keys;
}

bool TfrmOppInfo::SaveClick()
{
  fTemplate->SetBeginDate(QVDateTime::FromDate(deBegin->date()));
  fTemplate->SetEndDate(QVDateTime::FromDate(deEnd->date()));
  fTemplate->SetCreator(edCreator->text());
  fTemplate->SetName(edName->text());
  fTemplate->SetOppTypeKey(cbType->currentData().isValid() ? cbType->currentData().toInt() : -1);
  QString error;
  if (!TQVOppSetup::SaveTemplate(fDataFiller, fTemplate, CheckedTabKeys(), error)) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  accept();
  return true;
}

bool ShowOppTemplateInfo(TQVDBDataFiller *aDataFiller, TQVOppTemplate *aTemplate, const QString &aCreator,
                         QWidget *aParent)
{
  TfrmOppInfo dlg(aDataFiller, aTemplate, aCreator, aParent);
  return dlg.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// The page

TfrmOpp::TfrmOpp(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("tsOpp"));
  TemplateInfoFn = [this](TQVOppTemplate *aTemplate) {
    return ShowOppTemplateInfo(fDataFiller, aTemplate, fCreator, this);
  };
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
  connect(lbStatus, &QListWidget::itemChanged, this, [this] {
    if (!fFilling)
      fSLMod = true;
  });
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
  auto guid = [this] {
    QListWidgetItem *item = lbTypes->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
  };
  connect(add, &QPushButton::clicked, this, [this] {
    if (TQVUtils::AddOppType(fDataFiller)) {
      fRTMod = true;
      fillTypes();
    }
  });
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

void TfrmOpp::fillTemplates()
{
  tlTemplates->clear();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  TQVOppTemplateList *list = manager ? manager->OppTemplateList() : nullptr;
  auto date = [](TDateTime aValue) -> QString {
    return aValue > 1 ? QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date()) : QString();
  };
  for (int i = 0; list && i < list->Count(); ++i) {
    TQVOppTemplate *t = list->GetOppTemplate(i);
    new QTreeWidgetItem(tlTemplates, {t->GuidKey(), t->Name(), date(t->TimeStamp()), date(t->BeginDate()),
                                      date(t->EndDate()), t->Creator()});
  }
  tlTemplates->setCurrentItem(tlTemplates->topLevelItem(0));
}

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
  if (TQVOppTemplate *t = focusedTemplate(); t && TemplateInfoFn && TemplateInfoFn(t))
    fillTemplates();
}

void TfrmOpp::DeleteTemplate()
{
  TQVOppTemplate *t = focusedTemplate();
  if (!t || !TCU::ConfirmOppTemplateDeletion(t->Name()))
    return;
  QString error;
  if (!TQVOppSetup::DeleteTemplate(fDataFiller, t, error) && !error.isEmpty())
    QVMessageDlg(error, TQVMsgDlgType::mtInformation, {mrOk});
  fillTemplates();
}

void TfrmOpp::InitFrame(TQVDBDataFiller *aDataFiller)
{
  fDataFiller = aDataFiller;
  fSLMod = fRTMod = false;
  fillStatuses();
  fillTypes();
  fillTemplates();
  frmFilterTemplate->InitFrame(aDataFiller);
  frmProperty->InitFrame(aDataFiller);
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
  fFilling = true;
  tlDesc->setCurrentItem(tlDesc->topLevelItem(aSection));
  fFilling = false;
}

void TfrmOpp::CheckForUnsavedData()
{
  if ((fSLMod || fRTMod || frmFilterTemplate->Modified() || frmProperty->Modified()) &&
      QVMessageDlg(tr("There is unsaved Opportunity Data.  Would you like to save it?"),
                   TQVMsgDlgType::mtConfirmation, {mrYes, mrNo}) == mrYes)
    SaveAll();
}

bool TfrmOpp::SaveAll()
{
  bool all = SaveTypes();
  if (frmProperty->Modified())
    all = frmProperty->Save() && all;
  all = SaveStatuses() && all;
  if (frmFilterTemplate->Modified())
    all = frmFilterTemplate->SaveClick() && all;
  QVMessageDlg(TQVOppSetup::SaveAllMessage(all),
               all ? TQVMsgDlgType::mtInformation : TQVMsgDlgType::mtWarning, {mrOk});
  return all;
}

void TfrmOpp::fillStatuses()
{
  fFilling = true;
  const QString guid = SelectedStatus() ? SelectedStatus()->GuidKey() : QString();
  lbStatus->clear();
  cbInitial->clear();
  cbCompleted->clear();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  TQVOppStatusList *list = manager ? manager->OppStatusList() : nullptr;
  QStringList names;
  int initial = -1, completed = -1, select = 0;
  for (int i = 0; list && i < list->Count(); ++i) {
    TQVOppStatus *status = list->GetTQVOppStatus(i);
    auto *item = new QListWidgetItem(status->Name(), lbStatus);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsDragEnabled);
    item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
    item->setCheckState(status->Active() ? Qt::Checked : Qt::Unchecked);
    item->setData(Qt::UserRole, status->GuidKey());
    names << status->Name();
    if (status->StatusType() == ostInitial && initial < 0)
      initial = i;
    if (status->StatusType() == ostCompleted && completed < 0)
      completed = i;
    if (status->GuidKey() == guid)
      select = i;
  }
  cbInitial->addItems(names);
  cbCompleted->addItems(names);
  cbInitial->setCurrentIndex(initial);
  cbCompleted->setCurrentIndex(completed);
  lbStatus->setCurrentRow(lbStatus->count() ? select : -1);
  fFilling = false;
  statusSelected();
}

TQVOppStatus *TfrmOpp::SelectedStatus() const
{
  QListWidgetItem *item = lbStatus->currentItem();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  return item && manager ? manager->OppStatusList()->OppStatusByGuid(item->data(Qt::UserRole).toString()) : nullptr;
}

void TfrmOpp::statusSelected()
{
  TQVOppStatus *status = SelectedStatus();
  btnStatusRemove->setEnabled(status);
  btnStatusEdit->setEnabled(status);
  seAge->setEnabled(status);
  const bool filling = fFilling;
  fFilling = true;
  seAge->setValue(status && !status->Rule()->DeletionFlag() ? status->Rule()->Age() : 0);
  fFilling = filling;
  AgeChanged(seAge->value());
}

void TfrmOpp::AgeChanged(int aAge)
{
  const bool on = aAge > 0 && SelectedStatus();
  btnForeground->setEnabled(on);
  btnBackground->setEnabled(on);
  tlPreview->setEnabled(on);
  if (on && !fFilling) {
    SelectedStatus()->Rule()->SetDeletionFlag(false);
    SelectedStatus()->Rule()->SetAge(aAge);
    fSLMod = true;
  }
  paintPreview();
}

void TfrmOpp::StoreAge()
{
  if (TQVOppStatus *status = SelectedStatus()) {
    TQVOppSetup::StoreAge(status, seAge->value());
    fSLMod = true;
  }
}

void TfrmOpp::paintPreview()
{
  QTreeWidgetItem *row = tlPreview->topLevelItem(1);
  TQVOppStatus *status = SelectedStatus();
  for (int c = 0; c < tlPreview->columnCount(); ++c) {
    row->setData(c, Qt::ForegroundRole, QVariant());
    row->setData(c, Qt::BackgroundRole, QVariant());
  }
  if (!status || seAge->value() <= 0)
    return;
  const QPalette palette = tlPreview->palette();
  const QColor text = toQColor(status->Rule()->ForegroundColor(), palette);
  const QColor back = toQColor(status->Rule()->BackgroundColor(), palette);
  const TQVOppPreviewColours shown = TQVOppSetup::PreviewColours(toTColor(text), toTColor(back));
  for (int c = 0; c < tlPreview->columnCount(); ++c) {
    row->setForeground(c, toQColor(shown.Text, palette));
    row->setBackground(c, toQColor(shown.Background, palette));
  }
}

void TfrmOpp::chooseColour(bool aForeground)
{
  TQVOppStatus *status = SelectedStatus();
  if (!status)
    return;
  TQVOppRule *rule = status->Rule();
  QColor color = toQColor(aForeground ? rule->ForegroundColor() : rule->BackgroundColor(), palette());
  if (!ChooseColorFn || !ChooseColorFn(color))
    return;
  if (aForeground)
    rule->SetForegroundColor(toTColor(color));
  else
    rule->SetBackgroundColor(toTColor(color));
  fSLMod = true;
  paintPreview();
}

void TfrmOpp::ChooseForeground()
{
  chooseColour(true);
}

void TfrmOpp::ChooseBackground()
{
  chooseColour(false);
}

bool TfrmOpp::SaveStatuses()
{
  if (!fDataFiller)
    return false;
  TQVOppStatusList *list = fDataFiller->OpportunityManager()->OppStatusList();
  QList<TQVOppStatusLine> lines;
  for (int i = 0; i < lbStatus->count(); ++i)
    if (TQVOppStatus *status = list->OppStatusByGuid(lbStatus->item(i)->data(Qt::UserRole).toString()))
      lines << TQVOppStatusLine{status, lbStatus->item(i)->checkState() == Qt::Checked};
  QStringList messages;
  if (!TQVOppSetup::SaveStatuses(fDataFiller, lines, cbInitial->currentText(), cbCompleted->currentText(),
                                 messages)) {
    for (const QString &message : messages)
      QVMessageDlg(message, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  fSLMod = false;
  fillStatuses();
  return true;
}

void TfrmOpp::AddStatus()
{
  if (fSLMod && !SaveStatuses())
    return;
  if (TQVUtils::AddOppStatus(fDataFiller)) {
    fSLMod = true;
    fillStatuses();
    lbStatus->setCurrentRow(lbStatus->count() - 1);
  }
}

void TfrmOpp::EditStatus()
{
  TQVOppStatus *status = SelectedStatus();
  if (!status)
    return;
  const QString guid = status->GuidKey();
  if (fSLMod && !SaveStatuses())
    return;
  if (TQVUtils::EditOppStatus(fDataFiller, guid)) {
    fSLMod = true;
    fillStatuses();
  }
}

void TfrmOpp::RemoveStatus()
{
  TQVOppStatus *status = SelectedStatus();
  if (!status)
    return;
  QString message;
  if (!TQVOppSetup::MayRemoveStatus(fDataFiller->DBConnection(), status, message)) {
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk, mrCancel});
    return;
  }
  if (TQVUtils::DeleteOppStatus(fDataFiller, status->GuidKey())) {
    fSLMod = true;
    fillStatuses();
  }
}

void TfrmOpp::MoveStatus(int aDelta)
{
  const int row = lbStatus->currentRow();
  const int to = row + aDelta;
  if (row < 0 || to < 0 || to >= lbStatus->count())
    return;
  fFilling = true;
  QListWidgetItem *item = lbStatus->takeItem(row);
  lbStatus->insertItem(to, item);
  lbStatus->setCurrentRow(to);
  fFilling = false;
  fSLMod = true;
}

void TfrmOpp::fillTypes()
{
  lbTypes->clear();
  TQVOppManager *manager = fDataFiller ? fDataFiller->OpportunityManager() : nullptr;
  TQVOppTypeList *list = manager ? manager->OppTypeList() : nullptr;
  for (int i = 0; list && i < list->Count(); ++i) {
    auto *item = new QListWidgetItem(list->GetOppType(i)->Name(), lbTypes);
    item->setData(Qt::UserRole, list->GetOppType(i)->GuidKey());
  }
}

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
  fRTMod = false;
  return true;
}
