/*
 * Lets the user pick one field from a two-column tree and hands back its display text and merge
 * code. PickCmdLineField runs the dialog; the constructor builds the widgets and then has FillList
 * load the tree. The current row is the state that the results depend on: MergeCode takes its
 * code, Confirm accepts the dialog when that code is not empty, and both results are read after
 * the dialog has closed.
 */
#include "CmdLineFieldList.h"

#include "DMUU.h"
#include "QVDBDataFiller.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "Records.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QStandardItem *addRow(QStandardItem *aParent, const QString &aText, const QString &aCode = QString())
{
  return TDMUU::AddFieldNode(aParent, aText, aCode);
}

} // namespace

TfrmCmdLineFieldList::TfrmCmdLineFieldList(TQVDBDataFiller *aFiller, QWidget *aParent)
    : QDialog(aParent), fFiller(aFiller), fModel(new QStandardItemModel(this)), tlQVFields(new QTreeView(this))
{
  setObjectName(QStringLiteral("frmCmdLineFieldList"));
  setWindowTitle(tr("Command Line Parameter Field List"));
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel(tr("Select a Quorvane Field"), this);
  label->setBuddy(tlQVFields);
  layout->addWidget(label);
  tlQVFields->setObjectName(QStringLiteral("tlQVFields"));
  tlQVFields->setModel(fModel);
  tlQVFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tlQVFields->setSelectionBehavior(QAbstractItemView::SelectRows);
  layout->addWidget(tlQVFields, 1);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  QPushButton *cancel = buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  layout->addWidget(buttons);
  // OK and a double click both go through Confirm instead of straight to accept, so a group row,
  // which has no code, cannot end the dialog.
  connect(ok, &QPushButton::clicked, this, &TfrmCmdLineFieldList::Confirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(tlQVFields, &QTreeView::doubleClicked, this, &TfrmCmdLineFieldList::Confirm);
  resize(420, 380);
  FillList();
}

void TfrmCmdLineFieldList::FillList()
{
  fModel->clear();
  // clear() also drops the header labels, so they have to be set again on each fill.
  fModel->setHorizontalHeaderLabels({tr("Field Description"), tr("Merge Code")});
  QStandardItem *root = fModel->invisibleRootItem();
  QStandardItem *basic = addRow(root, tr("Basic Information"));
  // The text may be translated or, for the organization, worded by the database, while the code
  // stays fixed: if the database says "Company", the row reads "Company" but still yields
  // {*Organization Name*}.
  const struct
  {
    QString Text;
    const char *Code;
  } fields[] = {{tr("Display Name"), "{*Display Name*}"},
                {tr("First Name"), "{*First Name*}"},
                {tr("Middle Name"), "{*Middle Name*}"},
                {tr("Last Name"), "{*Last Name*}"},
                {tr("Salutation"), "{*Salutation*}"},
                {tr("Gender"), "{*Gender*}"},
                {tr("Title"), "{*Title*}"},
                {tr("Generational Qualifier"), "{*Generational Qualifier*}"},
                {QVRecords().DBWordOr(2002, "Organization"), "{*Organization Name*}"},
                {tr("Contact Key"), "{*Contact Key*}"}};
  for (const auto &f : fields)
    addRow(basic, f.Text, QString::fromLatin1(f.Code));
  QStandardItem *tabs = addRow(root, tr("Property Tabs"));
  QStandardItem *person = addRow(tabs, tr("Person"));
  QStandardItem *organization = addRow(tabs, tr("Organization"));
  // Without a filler, a connection or a property manager the two group rows stay in the tree with
  // nothing below them.
  if (TQVPropertyManager *pm = fFiller && fFiller->DBConnection() ? fFiller->PropertyManager() : nullptr) {
    TDMUU::AddPropertyTabNodes(person, pm->PersonTabs(), 1);
    TDMUU::AddPropertyTabNodes(organization, pm->CompanyTabs(), 2);
  }
  tlQVFields->expandAll();
  tlQVFields->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // The first row is the "Basic Information" group, so OK has no effect until the user moves to a
  // field.
  tlQVFields->setCurrentIndex(fModel->index(0, 0));
}

QString TfrmCmdLineFieldList::FieldDescription() const
{
  // The current index may sit in the code column, so the text is taken from column 0 of the same
  // row.
  return MergeCode().isEmpty() ? QString() : tlQVFields->currentIndex().siblingAtColumn(0).data().toString();
}

QString TfrmCmdLineFieldList::MergeCode() const
{
  return TDMUU::GetCurrentField(tlQVFields->currentIndex());
}

void TfrmCmdLineFieldList::Confirm()
{
  if (!MergeCode().isEmpty())
    accept();
}

bool PickCmdLineField(TQVDBDataFiller *aFiller, QString &aFieldDesc, QString &aMergeCode)
{
  TfrmCmdLineFieldList dlg(aFiller);
  // Cancelling leaves both output arguments as the caller passed them.
  if (dlg.exec() != QDialog::Accepted)
    return false;
  aFieldDesc = dlg.FieldDescription();
  aMergeCode = dlg.MergeCode();
  return true;
}
