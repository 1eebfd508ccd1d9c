/*
 * Shows a modal list of the companies' linked property fields and gives back the key of the chosen
 * one. The static SelectLinkedPropertyField builds the dialog, whose constructor fills the tree
 * from LinkedPropertyFields, then runs either the modal loop or the installed hook. Only an
 * accepted dialog has its focused row read through FocusedKey. The hook is shared by all dialogs
 * of the process and stays in force until it is replaced.
 */
#include "SelLP.h"

#include "QVDBDataFiller.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The hook is a static inside a function, so it is built on first use and SetSelLPHook can be
// called early, whatever the order in which other statics are set up.
TSelLPHook &selLPHook()
{
  static TSelLPHook hook;
  return hook;
}

} // namespace

void SetSelLPHook(TSelLPHook aHook)
{
  // An empty function takes the hook out again and brings back the modal loop.
  selLPHook() = std::move(aHook);
}

TfrmSelLP::TfrmSelLP(TQVPropertyManager *aPropMan, const QString &aPrompt, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmSelLP"));
  setWindowTitle(tr("Select Propery Field"));
  auto *layout = new QVBoxLayout(this);
  memMessage = new QPlainTextEdit(aPrompt, this);
  memMessage->setObjectName(QStringLiteral("memMessage"));
  memMessage->setReadOnly(true);
  memMessage->setMaximumHeight(70);
  memMessage->setFocusPolicy(Qt::NoFocus);
  layout->addWidget(memMessage);
  tlProps = new QTreeWidget(this);
  tlProps->setObjectName(QStringLiteral("tlProps"));
  tlProps->setColumnCount(2);
  tlProps->setHeaderLabels({QStringLiteral("PI_KEY"), tr("Property Field Name")});
  // The key column is hidden but not removed, because FocusedKey reads the key back from its text.
  tlProps->setColumnHidden(tlcPIKey, true);
  tlProps->setRootIsDecorated(false);
  tlProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (const auto &[key, name] : LinkedPropertyFields(aPropMan))
    new QTreeWidgetItem(tlProps, {QString::number(key), name});
  layout->addWidget(tlProps, 1);
  auto *buttons = new QDialogButtonBox(this);
  auto *ok = buttons->addButton(tr("&OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double click closes the picker as OK does; the signal's item and column are dropped.
  connect(tlProps, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(360, 320);
}

QList<QPair<int, QString>> TfrmSelLP::LinkedPropertyFields(TQVPropertyManager *aPropMan)
{
  QList<QPair<int, QString>> fields;
  TQVTabList *tabs = aPropMan ? aPropMan->CompanyTabs() : nullptr;
  // A missing manager or tab list ends the loop at once and gives an empty list, so the dialog
  // then opens without rows.
  for (int i = 0; tabs && i < tabs->Count(); ++i) {
    TQVPropDefsList *defs = tabs->GetTab(i)->PropertyDefs();
    for (int j = 0; defs && j < defs->Count(); ++j) {
      TQVPropDef *def = defs->GetPropDef(j);
      // Fields with other kinds of view are left out, since only linked ones may be picked here.
      if (QVPropView::IsLinked(def->View()))
        fields.append({def->DBKey(), def->Description()});
    }
  }
  return fields;
}

int TfrmSelLP::FocusedKey() const
{
  QTreeWidgetItem *item = tlProps->currentItem();
  return item ? item->text(tlcPIKey).toInt() : -1;
}

bool TfrmSelLP::SelectLinkedPropertyField(TQVDBDataFiller *aDataFiller, const QString &aPrompt, int &aPropKey,
                                          QWidget *aParent)
{
  // A null filler becomes a null manager, which leads to an empty picker and not to a failure.
  return SelectLinkedPropertyField(aDataFiller ? aDataFiller->PropertyManager() : nullptr, aPrompt, aPropKey,
                                   aParent);
}

bool TfrmSelLP::SelectLinkedPropertyField(TQVPropertyManager *aPropMan, const QString &aPrompt, int &aPropKey,
                                          QWidget *aParent)
{
  // QDialog closes on Escape with Cancel by itself.
  TfrmSelLP dialog(aPropMan, aPrompt, aParent);
  const int result = selLPHook() ? selLPHook()(&dialog) : dialog.exec();
  // aPropKey is left untouched on cancel, so the caller keeps the value it started with.
  if (result != QDialog::Accepted)
    return false;
  aPropKey = dialog.FocusedKey();
  return true;
}
