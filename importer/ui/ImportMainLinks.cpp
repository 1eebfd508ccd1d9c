/*
 * Keeps the mapping from source columns to destination fields and derives the primaries and
 * validation choices that depend on it. fTree is the model and tlQVFieldList mirrors it: edits go
 * to the model first, then the touched rows are repainted, and nodeOf() ties a row to its node by
 * label path. fillTree() needs fColumns and a connected destination. takeLinks() must run before
 * fillPrimaries(), because the latter reads fMatchedList and not the tree.
 */
#include "ImportMain.h"

#include "BrowseFolder.h"
#include "FormGeometry.h"
#include "GetDBConnInfoFrame.h"
#include "GroupPickers.h"
#include "GW.h"
#include "HelpRouter.h"
#include "ImportActDb.h"
#include "ImportGoldMineDb.h"
#include "ImportHistoryXml.h"
#include "ImportMainRegRdr.h"
#include "ImportOutlookDb.h"
#include "ImportProgressbar.h"
#include "ImportTableSource.h"
#include "OL.h"
#include "QVCollaboration.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHelpAbout.h"
#include "QVLogs.h"
#include "QVMainState.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "QVRegRdr.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QUrl>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

void TfrmImportMain::fillTree()
{
  fTree.BuildFromDatabase(fDatamod->DataFiller());
  fTree.Init(fColumns);
  lblPersonBar->setText(fTree.Labels().Person);
  lblOrgBar->setText(fTree.Labels().Organisation);
  lbSourceFields->clear();
  lbSourceFields->addItems(fColumns);
  if (lbSourceFields->count() > 0)
    lbSourceFields->setCurrentRow(0);
  tlQVFieldList->clear();
  // A std::function rather than auto, because the lambda calls itself for the children and needs a
  // name it can capture.
  const std::function<void(QTreeWidgetItem *, const TQVLinkNode &)> add = [&](QTreeWidgetItem *aItem,
                                                                              const TQVLinkNode &aNode) {
    aItem->setText(0, aNode.Label);
    aItem->setText(1, aNode.Linked);
    for (const TQVLinkNode &child : aNode.Children)
      add(new QTreeWidgetItem(aItem), child);
  };
  for (const TQVLinkNode &node : fTree.Nodes())
    add(new QTreeWidgetItem(tlQVFieldList), node);
  // A loaded template stands for the tree until the program ends.
  for (QWidget *w : std::initializer_list<QWidget *>{tlQVFieldList, btnLink, btnUnlink})
    w->setEnabled(fTree.Enabled());
}

// Walks from the item up to its root, prepending each label, so the path reads from the top down:
// branch, kind, field. The text in column 0 is the lookup key, so it must stay equal to the node's
// Label. A null item gives null.
TQVLinkNode *TfrmImportMain::nodeOf(QTreeWidgetItem *aItem)
{
  QStringList path;
  for (QTreeWidgetItem *i = aItem; i; i = i->parent())
    path.prepend(i->text(0));
  return aItem ? fTree.NodeByPath(path) : nullptr;
}

void TfrmImportMain::refreshTreeItem(QTreeWidgetItem *aItem)
{
  if (TQVLinkNode *node = nodeOf(aItem))
    aItem->setText(1, node->Linked);
}

void TfrmImportMain::link()
{
  QTreeWidgetItem *item = tlQVFieldList->currentItem();
  QListWidgetItem *column = lbSourceFields->currentItem();
  if (!item || !column)
    return;
  QString message;
  if (!fTree.Link(nodeOf(item), column->text(), message) && !message.isEmpty())
    QVMessageDlg(message, TQVMsgDlgType::mtInformation, {mrOk});
  // Repainted after a refusal too, so the row shows what the model holds and not what was asked
  // for.
  refreshTreeItem(item);
}

void TfrmImportMain::unlink()
{
  QTreeWidgetItem *item = tlQVFieldList->currentItem();
  fTree.Unlink(nodeOf(item));
  if (item)
    refreshTreeItem(item);
}

// Adds a kind to the model, then mirrors just that kind in the widget. Calling fillTree() instead
// would rebuild the model from the database.
void TfrmImportMain::addKind(bool aOrganisation, bool aPhone)
{
  const QString caption = aPhone ? (aOrganisation ? tr("New phone description") : tr("New Phone description"))
                                 : tr("New Address description");
  const QString prompt = aPhone ? tr("Enter in new Phone description to add.")
                                : tr("Enter in new Address description to add.");
  bool ok = false;
  const QString name = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, QString(), &ok);
  if (!ok)
    return;
  TQVLinkNode *kind = aPhone ? fTree.AddPhoneKind(aOrganisation, name) : fTree.AddAddressKind(aOrganisation, name);
  if (!kind)
    return;
  const TQVImportLabels &l = fTree.Labels();
  const QString branch = aPhone ? (aOrganisation ? l.OrgPhones() : l.PersonPhones())
                                : (aOrganisation ? l.OrgAddresses() : l.PersonAddresses());
  // Without Qt::MatchRecursive this searches the top-level items alone, so a kind that shares a
  // branch's label cannot be hit.
  const auto found = tlQVFieldList->findItems(branch, Qt::MatchExactly, 0);
  if (found.isEmpty())
    return;
  auto *item = new QTreeWidgetItem(found.first());
  // The label comes from the node, not from the typed name, so that nodeOf() can find the new row.
  item->setText(0, kind->Label);
  for (const TQVLinkNode &field : kind->Children)
    (new QTreeWidgetItem(item))->setText(0, field.Label);
}

bool TfrmImportMain::takeLinks()
{
  fMatchedList.Assign(fTree.GetMatchedFields());
  return fMatchedList.Count() > 0;
}

void TfrmImportMain::fillPrimaries()
{
  const TQVImportLabels &l = fTree.Labels();
  const QString branches[2][2] = {{l.PersonAddresses(), l.PersonPhones()}, {l.OrgAddresses(), l.OrgPhones()}};
  for (int side = 0; side < 2; ++side) {
    QStringList addresses, phones;
    for (int i = 0; i < fMatchedList.Count(); ++i) {
      // Each path splits into branch, kind and field. "Home" linked through both a street and a
      // city field yields two paths but enters the list once.
      const QStringList parts = fMatchedList.GetItem(1, i).split(QVLinkSep());
      if (parts.size() < 3)
        continue;
      if (parts.first() == branches[side][0] && !addresses.contains(parts.at(1)))
        addresses << parts.at(1);
      if (parts.first() == branches[side][1] && !phones.contains(parts.at(1)))
        phones << parts.at(1);
    }
    const TQVImportPrimaries defaults = TQVImportPrimaries::Defaults(addresses, phones);
    const QString preset[4] = {defaults.MailingAddress, defaults.Email, defaults.Phone, defaults.Fax};
    for (int f = 0; f < 4; ++f) {
      // Once filled, a box holds at least the blank entry, so a count of zero marks the first
      // fill. Count and text must be read before clear().
      QComboBox *box = cbPrimary[side][f];
      // A choice made before stays while its kind is still linked.
      const bool firstFill = box->count() == 0;
      const QString kept = box->currentText();
      // Boxes 0 and 1, mailing address and e-mail, offer address kinds; boxes 2 and 3, phone and
      // fax, offer phone kinds.
      const QStringList kinds = f < 2 ? addresses : phones;
      box->clear();
      box->addItem(QString());
      box->addItems(kinds);
      // On a refill, a blank choice or a kind still listed is kept; a kind no longer linked gives
      // way to the preset. A preset that is not listed leaves the blank entry current.
      box->setCurrentText(!firstFill && (kept.isEmpty() || kinds.contains(kept)) ? kept : preset[f]);
    }
  }
}

void TfrmImportMain::validationChanged()
{
  TQVValidationBoxes boxes{cbEmail->isChecked(), cbAddress->isChecked(), cbPhone->isChecked(),
                           cbGenQual->isChecked(), cbDisplayName->isChecked()};
  boxes.Apply();
  // These three boxes have toggled connected to this method, so writing them back unblocked would
  // re-enter it.
  const QSignalBlocker b1(cbGenQual), b2(cbAddress), b3(cbPhone);
  cbGenQual->setEnabled(boxes.GenQualEnabled);
  cbGenQual->setChecked(boxes.GenQual);
  cbAddress->setEnabled(boxes.AddressEnabled);
  cbAddress->setChecked(boxes.Address);
  cbPhone->setEnabled(boxes.PhoneEnabled);
  cbPhone->setChecked(boxes.Phone);
}
