/*
 * Provides the dialog for one property field and the page that arranges fields on person,
 * organization and opportunity tabs. The page has one THalf per requested tab type, each with a
 * tab list, an available-fields list and a selected-fields list whose rows point at the data
 * filler's objects. Button handlers change those objects through helpers, set the half's TabsMod,
 * AvMod or SelMod flag and refill the lists, so the rows follow the data. Save writes all the
 * requested types together and clears the flags. InitFrame must supply the data filler before the
 * buttons are used.
 */
#include "PTSFrame.h"

#include "CU.h"
#include "QVBusyCursor.h"
#include "QVDBDataFiller.h"
#include "QVPrompts.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVUtils.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Data role under which a row keeps the pointer to its object.
constexpr int kItemRole = Qt::UserRole + 1;

// Gives null for a missing row, so callers can pass currentItem() directly. The row does not own
// the object, so lists must be refilled after an object is removed.
TQVItem *itemOf(QListWidgetItem *aItem)
{
  return aItem ? static_cast<TQVItem *>(aItem->data(kItemRole).value<void *>()) : nullptr;
}

void addEntry(QListWidget *aList, const QString &aText, TQVItem *aItem)
{
  auto *entry = new QListWidgetItem(aText, aList);
  // Stored as a TQVItem pointer and read back as the same type in itemOf; casting to void from a
  // derived type instead could break the round trip.
  entry->setData(kItemRole, QVariant::fromValue(static_cast<void *>(aItem)));
}

QPushButton *button(QWidget *aParent, const QString &aText, const QString &aName)
{
  auto *b = new QPushButton(aText, aParent);
  b->setObjectName(aName);
  return b;
}

} // namespace

// ---------------------------------------------------------------------------
// TfrmFieldInfo

TfrmFieldInfo::TfrmFieldInfo(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, QWidget *aParent)
    : QDialog(aParent), fDataFiller(aDataFiller), fGuid(aPropDefGuid)
{
  setObjectName(QStringLiteral("frmFieldInfo"));
  TQVPropertyManager *manager = fDataFiller ? fDataFiller->PropertyManager() : nullptr;
  TQVPropDef *def = manager && !fGuid.isEmpty() ? manager->PropDefByGuid(fGuid) : nullptr;
  // A GUID that finds no definition is dropped, so the dialog turns into one for a new field and
  // saves as such.
  if (!def)
    fGuid.clear();
  setWindowTitle(def ? tr("Edit Field Information") : tr("New Field Information"));

  auto *layout = new QVBoxLayout(this);
  auto *group = new QGroupBox(tr("Property Field Options"), this);
  auto *form = new QFormLayout(group);
  edName = new QLineEdit(group);
  edName->setObjectName(QStringLiteral("edName"));
  // The same 50 is used by the character counter below; change both together.
  edName->setMaxLength(50);
  lblCharsLeft = new QLabel(group);
  form->addRow(tr("Property Field Name"), edName);
  form->addRow(QString(), lblCharsLeft);
  cbView = new QComboBox(group);
  cbView->setObjectName(QStringLiteral("cbView"));
  cbView->addItems(TQVFieldInfo::ViewTexts());
  // No view is preselected. The change signal is not connected yet, so ViewChanged does not run
  // here.
  cbView->setCurrentIndex(-1);
  form->addRow(tr("Property Field View"), cbView);
  cbType = new QComboBox(group);
  cbType->setObjectName(QStringLiteral("cbType"));
  cbType->setEnabled(false);
  form->addRow(tr("Property Field Type"), cbType);
  layout->addWidget(group);

  pcSettings = new QStackedWidget(this);
  auto *dd = new QGroupBox(tr("Drop Down Field Settings"), pcSettings);
  auto *ddl = new QVBoxLayout(dd);
  rbDDEditable = new QRadioButton(tr("Drop Down (&Editable)"), dd);
  rbDDReadOnly = new QRadioButton(tr("Drop Down List (&Read Only)"), dd);
  ddl->addWidget(rbDDEditable);
  ddl->addWidget(rbDDReadOnly);
  ddl->addWidget(new QLabel(tr("Drop Down List Selections"), dd));
  memList = new QPlainTextEdit(dd);
  memList->setObjectName(QStringLiteral("memList"));
  ddl->addWidget(memList, 1);
  pcSettings->addWidget(dd);
  auto *linked = new QGroupBox(tr("Linked Field Settings"), pcSettings);
  auto *ll = new QVBoxLayout(linked);
  rbLinkAll = new QRadioButton(tr("Allow Link Selection from &All Contacts"), linked);
  rbLinkPersons = new QRadioButton(tr("Allow Link Selection from &Persons Only"), linked);
  rbLinkOrgs = new QRadioButton(tr("Allow Link Selection from &Organizations Only"), linked);
  ll->addWidget(rbLinkAll);
  ll->addWidget(rbLinkPersons);
  ll->addWidget(rbLinkOrgs);
  ll->addStretch(1);
  pcSettings->addWidget(linked);
  pcSettings->hide();
  layout->addWidget(pcSettings, 1);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnSave = button(this, tr("&Save"), QStringLiteral("btnSave"));
  btnCancel = button(this, tr("&Cancel"), QStringLiteral("btnCancel"));
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);

  // A name of 12 characters shows "38 characters left". The view can be picked only once a name is
  // present.
  auto updateName = [this] {
    lblCharsLeft->setText(QString::number(50 - edName->text().size()) + tr(" characters left"));
    cbView->setEnabled(!edName->text().isEmpty());
  };
  connect(edName, &QLineEdit::textChanged, this, updateName);
  connect(cbView, &QComboBox::currentIndexChanged, this, &TfrmFieldInfo::ViewChanged);
  connect(btnSave, &QPushButton::clicked, this, &TfrmFieldInfo::SaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Loading relies on the connections above: setting the view runs ViewChanged, which fills the
  // type box and resets the radio buttons. The stored sub-choice, list and type must therefore be
  // applied after the view, or they would be overwritten.
  if (def) {
    edName->setText(def->Name());
    int sub = 0;
    const TQVFieldInfo::TView view = TQVFieldInfo::ViewOf(def->View(), sub);
    cbView->setCurrentIndex(view);
    if (view == TQVFieldInfo::fvDropDown) {
      (sub == 1 ? rbDDReadOnly : rbDDEditable)->setChecked(true);
      memList->setPlainText(def->List());
    } else if (view == TQVFieldInfo::fvLinked) {
      (sub == 2 ? rbLinkOrgs : sub == 1 ? rbLinkPersons : rbLinkAll)->setChecked(true);
    }
    // Linked and date fields are left out because ViewChanged has already given them their single
    // fixed type.
    if (view == TQVFieldInfo::fvEdit || view == TQVFieldInfo::fvDropDown) {
      // A type text that is not in the box yields -1 and leaves the type blank.
      cbType->setCurrentIndex(cbType->findText(TQVFieldInfo::TextOfType(def->PropType())));
      if (def->PropType() == ptNone)
        cbType->setEnabled(false);
    }
  }
  // Needed for a new field, where no text change has fired: it shows the full 50 and disables the
  // view box.
  updateName();
  resize(420, 420);
}

// Rebuilds what depends on the view: the type choices and the settings page. Each change of view
// starts again from the first radio button of its page, so earlier sub-choices are not carried
// over.
void TfrmFieldInfo::ViewChanged()
{
  cbType->clear();
  switch (cbView->currentIndex()) {
  case TQVFieldInfo::fvEdit:
  case TQVFieldInfo::fvDropDown:
    cbType->addItems(TQVFieldInfo::TypeTexts());
    // Qt selects the first entry added to an empty box; clearing that leaves the type for the user
    // to pick.
    cbType->setCurrentIndex(-1);
    cbType->setEnabled(true);
    break;
  case TQVFieldInfo::fvLinked:
    // As the only entry it becomes current by itself, so Values() picks up its text although the
    // box is disabled.
    cbType->addItem(tr("Whole Number"));
    cbType->setEnabled(false);
    break;
  case TQVFieldInfo::fvDate:
    cbType->addItem(tr("Date"));
    cbType->setEnabled(false);
    break;
  default:
    break;
  }
  if (cbView->currentIndex() == TQVFieldInfo::fvDropDown) {
    rbDDEditable->setChecked(true);
    // Page 0 is the drop-down group and page 1 the linked group, matching the order in which the
    // constructor adds them.
    pcSettings->setCurrentIndex(0);
    pcSettings->show();
  } else if (cbView->currentIndex() == TQVFieldInfo::fvLinked) {
    rbLinkAll->setChecked(true);
    pcSettings->setCurrentIndex(1);
    pcSettings->show();
  } else {
    pcSettings->hide();
  }
}

// SubChoice uses the numbering the constructor reads back: for drop-downs 0 is editable and 1
// read-only; for links 0 is all contacts, 1 persons and 2 organizations. Other views give 0. The
// list text is passed along whatever the view is.
TQVFieldInfo::TValues TfrmFieldInfo::Values() const
{
  TQVFieldInfo::TValues v;
  v.Name = edName->text();
  v.View = static_cast<TQVFieldInfo::TView>(cbView->currentIndex());
  v.SubChoice = v.View == TQVFieldInfo::fvDropDown ? (rbDDReadOnly->isChecked() ? 1 : 0)
                : v.View == TQVFieldInfo::fvLinked ? (rbLinkOrgs->isChecked() ? 2 : rbLinkPersons->isChecked() ? 1 : 0)
                                                   : 0;
  v.TypeText = cbType->currentText();
  v.ListText = memList->toPlainText();
  return v;
}

// An empty fGuid means a new field. After a failed save the dialog stays open with its entries
// intact.
void TfrmFieldInfo::SaveClick()
{
  QString error;
  if (!TQVFieldInfo::Save(fDataFiller, fGuid, Values(), error)) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk, mrCancel});
    return;
  }
  accept();
}

// Pass an empty GUID to create a field. True comes back only after a successful save.
bool ShowFieldInfo(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, QWidget *aParent)
{
  TfrmFieldInfo dialog(aDataFiller, aPropDefGuid, aParent);
  return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------
// TfrmPTS

TfrmPTS::TfrmPTS(QWidget *aParent, const QList<int> &aTabTypes) : QWidget(aParent), fTabTypes(aTabTypes)
{
  setObjectName(QStringLiteral("frmPTS"));
  fPerson.TabType = ctPerson;
  fOrg.TabType = ctCompany;
  fOpp.TabType = ctOpportunity;
  auto *layout = new QVBoxLayout(this);
  auto *halves = new QHBoxLayout;
  // Keeps the order person, organization, opportunity however aTabTypes is sorted. A half not
  // asked for gets no widgets, so later loops must go through fHalves rather than the three
  // members.
  for (THalf *h : {&fPerson, &fOrg, &fOpp})
    if (aTabTypes.contains(h->TabType))
      fHalves << h;
  for (THalf *h : fHalves)
    halves->addWidget(createHalf(*h, h == &fPerson ? tr("Person Tabs")
                                     : h == &fOrg  ? tr("Organization Tabs")
                                                   : tr("Opportunity Tabs")));
  layout->addLayout(halves, 1);
  auto *bottom = new QHBoxLayout;
  bottom->addStretch(1);
  btnSave = button(this, tr("&Save"), QStringLiteral("btnSave"));
  bottom->addWidget(btnSave);
  layout->addLayout(bottom);
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
}

// Creates the widgets of one half and connects their handlers. The half's TabType must be set
// beforehand, as it decides captions, object names and whether the tab move buttons show.
QWidget *TfrmPTS::createHalf(THalf &aHalf, const QString &aTitle)
{
  const bool person = aHalf.TabType == ctPerson;
  const bool opp = aHalf.TabType == ctOpportunity;
  // Suffix that keeps object names distinct between halves, for example btnAddTabPT and
  // btnAddTabOPT.
  const QString p = person ? QStringLiteral("PT") : opp ? QStringLiteral("OPT") : QStringLiteral("OT");
  auto *box = new QGroupBox(aTitle, this);
  auto *grid = new QGridLayout(box);
  aHalf.lbTabs = new QListWidget(box);
  aHalf.lbTabs->setObjectName(QStringLiteral("lb") + p);
  aHalf.lbAvFields = new QListWidget(box);
  aHalf.lbAvFields->setObjectName(QStringLiteral("lb") + p + QStringLiteral("AvFields"));
  aHalf.lbSelFields = new QListWidget(box);
  aHalf.lbSelFields->setObjectName(QStringLiteral("lb") + p + QStringLiteral("SelFields"));
  grid->addWidget(aHalf.lbTabs, 0, 0, 2, 2);
  auto *tabButtons = new QVBoxLayout;
  QPushButton *add = button(box, person ? tr("Add Person Tab") : opp ? tr("Add Opportunity Tab") : tr("Add Organization Tab"),
                            QStringLiteral("btnAddTab") + p);
  QPushButton *del = button(box, person ? tr("Delete Person Tab") : opp ? tr("Delete Opportunity Tab") : tr("Delete Organization Tab"),
                            QStringLiteral("btnDelTab") + p);
  QPushButton *edit = button(box, person ? tr("Edit Person Tab") : opp ? tr("Edit Opportunity Tab") : tr("Edit Organization Tab"),
                             QStringLiteral("btnEditTab") + p);
  QPushButton *up = button(box, tr("Up"), QStringLiteral("btnTabUp") + p);
  QPushButton *down = button(box, tr("Down"), QStringLiteral("btnTabDown") + p);
  for (QPushButton *b : {add, del, edit, up, down})
    tabButtons->addWidget(b);
  tabButtons->addStretch(1);
  grid->addLayout(tabButtons, 0, 2, 2, 1);
  // Opportunity tabs keep their order.
  up->setVisible(!opp);
  down->setVisible(!opp);
  grid->addWidget(new QLabel(tr("Available Fields"), box), 2, 0);
  grid->addWidget(new QLabel(tr("Selected Fields"), box), 2, 2);
  grid->addWidget(aHalf.lbAvFields, 3, 0);
  auto *mid = new QVBoxLayout;
  QPushButton *link = button(box, tr(">"), QStringLiteral("btnLink") + p);
  link->setToolTip(tr("Show the field on the tab"));
  QPushButton *unlink = button(box, tr("<"), QStringLiteral("btnUnlink") + p);
  unlink->setToolTip(tr("Remove the field from the tab"));
  QPushButton *fUp = button(box, tr("Up"), QStringLiteral("btnFieldUp") + p);
  QPushButton *fDown = button(box, tr("Down"), QStringLiteral("btnFieldDown") + p);
  for (QPushButton *b : {link, unlink, fUp, fDown})
    mid->addWidget(b);
  mid->addStretch(1);
  grid->addLayout(mid, 3, 1);
  grid->addWidget(aHalf.lbSelFields, 3, 2);
  auto *fieldButtons = new QHBoxLayout;
  QPushButton *addField = button(box, tr("Add Field"), QStringLiteral("btnAddField") + p);
  QPushButton *delField = button(box, tr("Delete Field"), QStringLiteral("btnDelField") + p);
  QPushButton *editField = button(box, tr("Edit Field"), QStringLiteral("btnEditField") + p);
  for (QPushButton *b : {addField, delField, editField})
    fieldButtons->addWidget(b);
  grid->addLayout(fieldButtons, 4, 0, 1, 3);

  // The handlers capture this pointer by value; it refers to a member of the page and stays valid
  // as long as they are connected.
  THalf *h = &aHalf;
  connect(h->lbTabs, &QListWidget::currentRowChanged, this, [this, h] { FillFields(*h); });
  connect(add, &QPushButton::clicked, this, [this, h] {
    if (TQVUtils::AddTab(fDataFiller, h->TabType)) {
      h->TabsMod = true;
      refillAll();
    }
  });
  connect(del, &QPushButton::clicked, this, [this, h] {
    // Needs a selected tab, and a false answer from the helper changes nothing. After a deletion
    // the lists are refilled so that no row keeps pointing at the removed tab.
    if (TQVTab *tab = selectedTab(*h); tab && TQVUtils::DeleteTab(fDataFiller, h->TabType, tab->GuidKey())) {
      h->TabsMod = true;
      refillAll();
    }
  });
  connect(edit, &QPushButton::clicked, this, [this, h] {
    if (TQVTab *tab = selectedTab(*h); tab && TQVUtils::EditTabName(fDataFiller, tab)) {
      h->TabsMod = true;
      refillAll();
    }
  });
  auto moveTab = [this, h](int aDelta) {
    const int row = h->lbTabs->currentRow();
    if (TQVPropertyTabs::MoveTab(TQVUtils::TabListOf(fDataFiller, h->TabType), row, aDelta)) {
      h->TabsMod = true;
      fillTabs(*h);
      // fillTabs restores the old row number, where the neighbour now sits, so the selection has
      // to follow the moved tab: row 2 moved up becomes row 1.
      h->lbTabs->setCurrentRow(row + aDelta);
    }
  };
  connect(up, &QPushButton::clicked, this, [moveTab] { moveTab(-1); });
  connect(down, &QPushButton::clicked, this, [moveTab] { moveTab(1); });
  connect(link, &QPushButton::clicked, this, [this, h] { LinkSelectedField(*h); });
  connect(h->lbAvFields, &QListWidget::itemDoubleClicked, this, [this, h] { LinkSelectedField(*h); });
  auto unlinkField = [this, h] {
    TQVTab *tab = selectedTab(*h);
    // Rows of the selected list hold the link between tab and field, not the field definition.
    // Unlinking uses the link's own GUID.
    TQVItem *link = itemOf(h->lbSelFields->currentItem());
    if (!tab || !link)
      return;
    TQVPropertyTabs::UnlinkField(tab, link->GuidKey());
    h->SelMod = true;
    FillFields(*h);
  };
  connect(unlink, &QPushButton::clicked, this, unlinkField);
  connect(h->lbSelFields, &QListWidget::itemDoubleClicked, this, unlinkField);
  auto moveField = [this, h](int aDelta) {
    const int row = h->lbSelFields->currentRow();
    if (TQVPropertyTabs::MoveLink(fDataFiller, selectedTab(*h), row, aDelta)) {
      h->SelMod = true;
      FillFields(*h);
      // FillFields empties the list and loses the current row; setting it again lets the user
      // press the button repeatedly for the same field.
      h->lbSelFields->setCurrentRow(row + aDelta);
    }
  };
  connect(fUp, &QPushButton::clicked, this, [moveField] { moveField(-1); });
  connect(fDown, &QPushButton::clicked, this, [moveField] { moveField(1); });
  connect(addField, &QPushButton::clicked, this, [this, h] {
    if (ShowFieldInfo(fDataFiller, QString(), this)) {
      h->AvMod = true;
      // Field definitions are shared by the halves, so a new one has to be offered in each of
      // them.
      for (THalf *half : fHalves)
        FillFields(*half);
    }
  });
  connect(editField, &QPushButton::clicked, this, [this, h] {
    // A current row in the available list wins over one in the selected list. From a selected row
    // the definition is reached through the link's PropDefGuid, as the link's own GUID would not
    // find it.
    QString guid;
    if (TQVItem *item = itemOf(h->lbAvFields->currentItem()))
      guid = item->GuidKey();
    else if (auto *link = static_cast<TQVPTabPIDLink *>(itemOf(h->lbSelFields->currentItem())))
      guid = link->PropDefGuid;
    if (!guid.isEmpty() && ShowFieldInfo(fDataFiller, guid, this)) {
      h->AvMod = true;
      for (THalf *half : fHalves)
        FillFields(*half);
    }
  });
  connect(delField, &QPushButton::clicked, this, [this, h] {
    // Only a field in the available list can be deleted, and only after confirmation. The pointer
    // is not used again once the definition is deleted.
    TQVItem *def = itemOf(h->lbAvFields->currentItem());
    if (!def || !TCU::ConfirmPropertyFieldDeletion(def->Description()))
      return;
    fDataFiller->PropertyManager()->PropDefs()->DeleteByGUID(def->GuidKey());
    h->AvMod = true;
    for (THalf *half : fHalves)
      FillFields(*half);
  });
  return box;
}

// Starts with clean flags, so whatever was pending on the page no longer counts as modified.
void TfrmPTS::InitFrame(TQVDBDataFiller *aDataFiller)
{
  fDataFiller = aDataFiller;
  for (THalf *h : fHalves) {
    h->TabsMod = h->AvMod = h->SelMod = false;
    fillTabs(*h);
    // Also covers a half without tabs, where no row gets selected to trigger the fill.
    FillFields(*h);
  }
}

// Restores the selection by row number, not by tab; if that row is gone, as with row 4 of a list
// now holding 3, the first is chosen.
void TfrmPTS::fillTabs(THalf &aHalf)
{
  const int row = aHalf.lbTabs->currentRow();
  aHalf.lbTabs->clear();
  QList<TQVUtils::TFieldEntry> entries;
  TQVUtils::FillTabListHelper(TQVUtils::TabListOf(fDataFiller, aHalf.TabType), entries);
  // The stable sort keeps tabs with equal Order values in the sequence the helper delivered.
  std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) {
    return static_cast<TQVTab *>(a.Item)->Order() < static_cast<TQVTab *>(b.Item)->Order();
  });
  for (const auto &entry : entries)
    addEntry(aHalf.lbTabs, entry.Name, entry.Item);
  if (aHalf.lbTabs->count() > 0)
    aHalf.lbTabs->setCurrentRow(row >= 0 && row < aHalf.lbTabs->count() ? row : 0);
}

TQVTab *TfrmPTS::selectedTab(THalf &aHalf)
{
  return static_cast<TQVTab *>(itemOf(aHalf.lbTabs->currentItem()));
}

// Splits the fields for the selected tab into definitions still available and links already on the
// tab. Both lists lose their current row, so callers that want to keep one must set it afterwards.
void TfrmPTS::FillFields(THalf &aHalf)
{
  aHalf.lbAvFields->clear();
  aHalf.lbSelFields->clear();
  QList<TQVUtils::TFieldEntry> available, selected;
  TQVUtils::FillAvFieldsHelper(fDataFiller, selectedTab(aHalf), available, selected);
  for (const auto &entry : available)
    addEntry(aHalf.lbAvFields, entry.Name, entry.Item);
  for (const auto &entry : selected)
    addEntry(aHalf.lbSelFields, entry.Name, entry.Item);
}

void TfrmPTS::refillAll()
{
  for (THalf *h : fHalves)
    fillTabs(*h);
  for (THalf *h : fHalves)
    FillFields(*h);
}

// Needs both a tab and an available field. SelMod is set only if LinkField reports success.
void TfrmPTS::LinkSelectedField(THalf &aHalf)
{
  TQVTab *tab = selectedTab(aHalf);
  auto *def = static_cast<TQVPropDef *>(itemOf(aHalf.lbAvFields->currentItem()));
  if (!tab || !def || !TQVPropertyTabs::LinkField(fDataFiller, tab, def))
    return;
  aHalf.SelMod = true;
  FillFields(aHalf);
}

bool TfrmPTS::Modified() const
{
  for (const THalf *h : fHalves)
    if (h->TabsMod || h->AvMod || h->SelMod)
      return true;
  return false;
}

// Saves the tab types given to the constructor, for all halves in one call. On failure the flags
// stay set, so the changes still count as unsaved.
bool TfrmPTS::Save()
{
  QString error;
  bool ok;
  {
    // The inner block ends the busy cursor's life before a message can appear.
    TQVBusyCursor busy;
    ok = TQVPropertyTabs::Save(fDataFiller, error, fTabTypes);
  }
  if (!ok) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  for (THalf *h : fHalves)
    h->TabsMod = h->AvMod = h->SelMod = false;
  refillAll();
  Q_EMIT Saved(tr("The property tabs were saved."));
  return true;
}

// Tells the caller whether it may go on: true when nothing is pending, the user answers no, or the
// save works; false only when the save fails. Answering no leaves the changes and their flags in
// place.
bool TfrmPTS::CheckForUnsavedData()
{
  if (!fDataFiller || !Modified())
    return true;
  if (QVMessageDlg(tr("There is unsaved Property Data.  Would you like to save it?"), TQVMsgDlgType::mtConfirmation,
                   {mrYes, mrNo}) != mrYes)
    return true;
  return Save();
}

void TfrmPTS::EnableComponents()
{
  // Enabled only: the page shows when its tab is chosen, never over another.
  setEnabled(true);
}

void TfrmPTS::DisableComponents()
{
  setEnabled(false);
}
