/*
 * Builds and runs the modal dialog that edits one opportunity template. The constructor loads the
 * template into the widgets, with the tab list holding both the choice and the order of property
 * tabs. updateTabText mirrors the checked tabs into a read-only line whenever a check mark or the
 * order changes. SaveClick copies the fields into the template and passes it with CheckedTabKeys
 * to TQVOppSetup, closing the dialog only on success. Data filler and template must be non-null
 * and outlive the dialog.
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
    // The buddy link lets the letter marked with & in the label move the focus to the field.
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
    // Without a match the combo stays on its first entry, which Qt selects when it is added to an
    // empty box.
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
  // Adds a tab once, by key. The template's own tabs come first, checked and in their order, then
  // the remaining ones unchecked: own tabs 5, 2 and overall tabs 2, 5, 7 give 5, 2, 7 with only 7
  // unchecked.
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
  // Connected after the list is filled, so the text is built once by the call below rather than
  // for each added row.
  connect(clbTabs, &QListWidget::itemChanged, this, &TfrmOppInfo::updateTabText);
  // A drag changes the order without changing an item's data, so the model's move signal is needed
  // too.
  connect(clbTabs->model(), &QAbstractItemModel::rowsMoved, this, &TfrmOppInfo::updateTabText);
  updateTabText();
  auto *buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("&Save"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &TfrmOppInfo::SaveClick);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addWidget(buttons, 7, 0, 1, 2);
}

// Names are quoted because they may contain spaces, giving for example "General" "Sales data".
void TfrmOppInfo::updateTabText()
{
  QStringList names;
  for (int i = 0; i < clbTabs->count(); ++i)
    if (clbTabs->item(i)->checkState() == Qt::Checked)
      names << QLatin1Char('"') + clbTabs->item(i)->text() + QLatin1Char('"');
  edTabs->setText(names.join(QLatin1Char(' ')));
}

// Keys come out in list order, which is how the dragged order reaches the save.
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
  // The template object takes the entries before the save runs, whatever its outcome; the tabs
  // travel separately as keys.
  fTemplate->SetBeginDate(QVDateTime::FromDate(deBegin->date()));
  fTemplate->SetEndDate(QVDateTime::FromDate(deEnd->date()));
  fTemplate->SetCreator(edCreator->text());
  fTemplate->SetName(edName->text());
  // With no type to choose from, currentData is invalid and the key becomes -1.
  fTemplate->SetOppTypeKey(cbType->currentData().isValid() ? cbType->currentData().toInt() : -1);
  QString error;
  if (!TQVOppSetup::SaveTemplate(fDataFiller, fTemplate, CheckedTabKeys(), error)) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  accept();
  return true;
}

// Blocks until the dialog closes. True means SaveClick succeeded, as that is the only path here to
// accept.
bool ShowOppTemplateInfo(TQVDBDataFiller *aDataFiller, TQVOppTemplate *aTemplate, const QString &aCreator,
                         QWidget *aParent)
{
  TfrmOppInfo dlg(aDataFiller, aTemplate, aCreator, aParent);
  return dlg.exec() == QDialog::Accepted;
}
