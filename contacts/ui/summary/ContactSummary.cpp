/*
 * Shows a read-mostly summary window of one person or company, made of sections chosen and ordered
 * by a list of configured fields. ShowContactSummary decides whether a window is needed;
 * LoadContact then fills the contact with one filler call, arranges the sections and fills their
 * tables from that object. The address and property tables are master and detail: a change of the
 * current row on the left refills the right side. The section number ties together the names, the
 * frames and the tabs opened by the Edit buttons, so these lists must keep the same order. The
 * window deletes itself on closing, after storing its place and size.
 */
#include "ContactSummary.h"

#include "CU.h"
#include "ContactDisplay.h"
#include "ContactDisplayRegRdr.h"
#include "ContactHistoryRules.h"
#include "ContactPAUtils.h"
#include "GroupSelection.h"
#include "OpenWindowLists.h"
#include "QVCSA.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVEvent.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVHistory.h"
#include "QVPhoneAddress.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"
#include "QVRegRdr.h"
#include "QVSecurity.h"
#include "Records.h"
#include "internal/ContactIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Makes the flat, read-only table that the sections share. Uniform row heights let Qt measure one
// row instead of all, which suits these single-line entries.
QTreeWidget *sectionTree(QWidget *aParent, const char *aName, const QStringList &aHeaders)
{
  auto *t = new QTreeWidget(aParent);
  t->setObjectName(QLatin1String(aName));
  t->setRootIsDecorated(false);
  t->setHeaderLabels(aHeaders);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setUniformRowHeights(true);
  t->header()->setStretchLastSection(true);
  return t;
}

QString shortDateTime(TDateTime aValue)
{
  const QDateTime moment = QVDateTime::ToQDateTime(aValue);
  const QLocale locale;
  return QVDateTime::ShortDateText(moment.date(), locale) + QLatin1Char(' ') +
         locale.toString(moment.time(), QLocale::ShortFormat);
}

QString shortDate(TDateTime aValue)
{
  return QVDateTime::ShortDateText(QVDateTime::ToQDateTime(aValue).date());
}

// A time of day when the value carries one, else nothing.
QString shortTimeIfAny(TDateTime aValue)
{
  // The fraction of the value is the time of day: a value ending in .5 gives noon. Exactly
  // midnight counts as no time, so an event entered for 0:00 shows an empty time as well.
  const QTime time = QVDateTime::ToQDateTime(aValue).time();
  return time == QTime(0, 0) ? QString() : QLocale().toString(time, QLocale::ShortFormat);
}

} // namespace

// ---------------------------------------------------------------------------

void ShowContactSummary(TQVDatamod &aDatamod, int aNAKey, TQVCSAList *aFields)
{
  // A contact already open in its own window is brought forward instead of being summed up a
  // second time.
  if (TfrmContactDisplay *open = TfrmContactDisplay::FindWindow(aNAKey)) {
    TQVWindowList::BringToFront(open);
    return;
  }
  // A contact found in the open contact list gets no summary either, and here nothing is brought
  // to the front.
  if (TContactList *list = QVOpenWindowLists().ContactList)
    if (list->FindContact(aNAKey) >= 0)
      return;
  // Checked before any data is loaded. Without the right to read, the call ends without a message.
  if (!TQVSecurity::GetRead(ContactRights(aNAKey)))
    return;
  auto *summary = new TfrmContactSummary(aDatamod, QVRecords());
  if (!summary->LoadContact(aNAKey, aFields)) {
    // The window was never shown or closed, so the delete-on-close attribute does not act and it
    // must be deleted here. Once shown, it has no parent and lives until the user closes it.
    delete summary;
    return;
  }
  summary->show();
}

const QStringList &TfrmContactSummary::SectionNames()
{
  // Positions are section numbers: makeSection and arrangeSections index with them, and EditClick
  // keeps a table in the same order. The names also end up in the object names, such as "pnlPhone"
  // and "btnEditPhone".
  static const QStringList names{QStringLiteral("Name"),   QStringLiteral("Phone"),  QStringLiteral("Address"),
                                 QStringLiteral("History"), QStringLiteral("Events"), QStringLiteral("Groups"),
                                 QStringLiteral("Properties")};
  return names;
}

TfrmContactSummary::TfrmContactSummary(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent, Qt::Window), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmContactSummary"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Contact Summary"));
  createWidgets();
}

TfrmContactSummary::~TfrmContactSummary() = default;

// Wraps a body widget in a frame with a bold title and an Edit button. Adding the body to the
// layout makes the frame its parent.
QWidget *TfrmContactSummary::makeSection(TSection aSection, const QString &aTitle, QWidget *aBody)
{
  auto *frame = new QFrame(this);
  frame->setObjectName(QStringLiteral("pnl") + SectionNames().at(aSection));
  frame->setFrameShape(QFrame::StyledPanel);
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(4, 2, 4, 4);
  layout->setSpacing(2);
  auto *head = new QHBoxLayout;
  auto *title = new QLabel(aTitle, frame);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  auto *edit = new QPushButton(tr("Edit"), frame);
  edit->setObjectName(QStringLiteral("btnEdit") + SectionNames().at(aSection));
  edit->setAutoDefault(false);
  connect(edit, &QPushButton::clicked, this, [this, aSection] { EditClick(aSection); });
  head->addWidget(title, 1);
  head->addWidget(edit);
  layout->addLayout(head);
  layout->addWidget(aBody, 1);
  // Starts hidden, outside the section layout; arrangeSections adds and shows the sections that
  // are configured.
  frame->hide();
  return frame;
}

// Builds all the sections once, whether configured or not, so the fill methods can write to their
// tables without asking which ones are shown.
void TfrmContactSummary::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  fSectionLayout = new QVBoxLayout;
  fSectionLayout->setSpacing(1);
  layout->addLayout(fSectionLayout, 1);
  lblNotConfigured = new QLabel(tr("The Contact Summary options have not been configured.  "
                                   "Please contact your system administrator to configure these options."),
                                this);
  lblNotConfigured->setObjectName(QStringLiteral("lblNotConfigured"));
  lblNotConfigured->setWordWrap(true);
  lblNotConfigured->hide();
  layout->addWidget(lblNotConfigured);

  auto *name = new QWidget(this);
  auto *grid = new QGridLayout(name);
  grid->setContentsMargins(0, 0, 0, 0);
  auto value = [name](const char *aName) {
    auto *l = new QLabel(name);
    l->setObjectName(QLatin1String(aName));
    // Without this a label guesses the format, and a name containing markup characters could be
    // drawn as rich text.
    l->setTextFormat(Qt::PlainText);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
  };
  lblDisplayName = value("lblDisplayName");
  lblCompany = value("lblCompany");
  lblPrimPhone = value("lblPrimPhone");
  lblPrimEmail = value("lblPrimEmail");
  const QList<std::pair<QString, QLabel *>> rows{
      {fRecords.DBWordOr(2106, "Display Name"), lblDisplayName},
      {fRecords.DBWordOr(2002, "Organization"), lblCompany},
      {tr("Primary Phone"), lblPrimPhone},
      {tr("Primary Email"), lblPrimEmail}};
  for (int i = 0; i < rows.size(); ++i) {
    grid->addWidget(new QLabel(rows[i].first, name), i, 0);
    grid->addWidget(rows[i].second, i, 1);
  }
  grid->setColumnStretch(1, 1);
  // The empty row below the last label takes up the spare height and keeps the four lines together
  // at the top.
  grid->setRowStretch(rows.size(), 1);

  tlPhone = sectionTree(this, "tlPhone", {tr("Description"), tr("Phone")});
  auto *address = new QWidget(this);
  auto *ah = new QHBoxLayout(address);
  ah->setContentsMargins(0, 0, 0, 0);
  tlAddress = sectionTree(address, "tlAddress", {tr("Description")});
  memAddress = new QPlainTextEdit(address);
  memAddress->setObjectName(QStringLiteral("memAddress"));
  memAddress->setReadOnly(true);
  memAddress->setTabStopDistance(memAddress->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
  ah->addWidget(tlAddress, 1);
  ah->addWidget(memAddress, 2);
  // Selecting an address is enough to show its full text beside the list.
  connect(tlAddress, &QTreeWidget::currentItemChanged, this, [this] { showAddress(); });
  tlHistory = sectionTree(this, "tlHistory",
                          {tr("Date"), tr("Subject"), tr("Event"), tr("Creator"), tr("Call Length")});
  tlEvents = sectionTree(this, "tlEvents",
                         {tr("Subject"), tr("Begin Date"), tr("Due Date"), tr("Start Time"), tr("End Time"),
                          tr("Place / Phone"), tr("Priority"), tr("Created"), tr("Creator")});
  tlGroups = sectionTree(this, "tlGroups", {tr("Group"), tr("Type"), tr("Creator")});
  auto *props = new QWidget(this);
  auto *ph = new QHBoxLayout(props);
  ph->setContentsMargins(0, 0, 0, 0);
  tlPropTabs = sectionTree(props, "tlPropTabs", {tr("Tab")});
  tlProperties = sectionTree(props, "tlProperties", {tr("Property"), tr("Value")});
  ph->addWidget(tlPropTabs, 1);
  ph->addWidget(tlProperties, 2);
  // showProperties reads the contact without testing it, so this table must stay empty until a
  // contact is loaded.
  connect(tlPropTabs, &QTreeWidget::currentItemChanged, this, [this] { showProperties(); });

  // The order is that of SectionNames, since both are indexed by the same section number.
  fSections = {makeSection(csName, tr("Name"), name),           makeSection(csPhone, tr("Phone"), tlPhone),
               makeSection(csAddress, tr("Address"), address),  makeSection(csHistory, tr("History"), tlHistory),
               makeSection(csEvents, tr("Events"), tlEvents),   makeSection(csGroups, tr("Groups"), tlGroups),
               makeSection(csProperties, tr("Properties"), props)};

  fButtonPanel = new QWidget(this);
  auto *buttons = new QHBoxLayout(fButtonPanel);
  buttons->setContentsMargins(0, 4, 0, 0);
  btnOK = new QPushButton(tr("&OK"), fButtonPanel);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  // Goes through closeEvent, so OK stores the window's place just as the close box does.
  connect(btnOK, &QPushButton::clicked, this, &QWidget::close);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  layout->addWidget(fButtonPanel);
}

bool TfrmContactSummary::SectionShown(TSection aSection) const
{
  // isHidden tells whether the section itself was hidden. isVisible would say false for all of
  // them as long as the window has not been shown.
  return !fSections.value(aSection)->isHidden();
}

// The person comes first and the company second; null when neither was filled. The fill methods
// rely on LoadContact having checked this.
TQVContactWithAddresses *TfrmContactSummary::contact() const
{
  if (fPerson)
    return fPerson.get();
  return fCompany.get();
}

// Returns false when there is no filler or nothing was filled for the key, and the caller then
// throws the window away. The order matters: the tables are filled after the contact is known to
// exist, and the size is set after arrangeSections has worked out the height.
bool TfrmContactSummary::LoadContact(int aNAKey, TQVCSAList *aFields)
{
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  if (!filler)
    return false;
  fNaKey = aNAKey;
  int months = 36;
  {
    TQVRegRdr reg;
    months = reg.CDHistoryAmount();
  }
  const TDateTime now = QVDateTime::Now();
  // Dates count in days, so the end lies one day ahead and history dated later today is included.
  const TDateTime histTo = now + 1;
  // A month counts as 30 days: a setting of 12 reaches back 360 days, not a full calendar year.
  const TDateTime histFrom = now - double(months) * 30;
  const auto options = TQVFillOptionsSet(foPhone | foAddress | foCompany | foEvent | foHistory | foFilter |
                                         foProperties | foGroups);
  fConType = TQVContactType(fDatamod.GetConTypeFromKey(aNAKey));
  // The fill below may take a while. Override cursors stack, so this one needs its matching
  // restore before any return.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  if (fConType == ctPerson)
    fPerson = filler->FillPersonDataByKey(aNAKey, options, histFrom, histTo);
  else if (fConType == ctCompany)
    fCompany = filler->FillCompanyDataByKey(aNAKey, options, histFrom, histTo);
  QApplication::restoreOverrideCursor();
  // A project has no phones, addresses or primaries to sum up.
  if (!contact())
    return false;
  setWindowTitle(tr("Contact Summary") + QStringLiteral(" - ") + contact()->DisplayName());
  arrangeSections(aFields);
  fillName();
  fillPhones();
  fillAddresses();
  fillHistory();
  fillEvents();
  fillGroups();
  fillPropertyTabs();

  TContactSummaryRegRdr reg;
  const int width = reg.FormWidth();
  // The height worked out from the sections wins over the stored one, which is used only if no
  // height was computed. The width comes from the stored settings.
  resize(width, fArrangedHeight > 0 ? fArrangedHeight : reg.FormHeight());
  move(reg.FormLeftPosition(), reg.FormTopPosition());
  return true;
}

// Shows the configured sections in the order of the field list, each at its own height, and adds
// up the height the window needs. A null or empty list, or one with no known name, leaves just the
// "not configured" text.
void TfrmContactSummary::arrangeSections(TQVCSAList *aFields)
{
  // Clears the earlier arrangement first. The duplicate test further down depends on the sections
  // starting out hidden.
  for (QWidget *section : fSections) {
    section->hide();
    fSectionLayout->removeWidget(section);
  }
  int height = 0;
  if (aFields) {
    for (int i = 0; i < aFields->Count(); ++i) {
      const TQVCSA *field = aFields->GetCSA(i);
      if (!field)
        continue;
      // The stored names are upper case; a name in any other case selects
      // nothing.
      const int section = [&] {
        for (int s = 0; s < SectionNames().size(); ++s)
          if (field->Description() == SectionNames().at(s).toUpper())
            return s;
        return -1;
      }();
      // An unknown name is skipped, and so is a section listed a second time: the first mention
      // sets its place and height.
      if (section < 0 || !fSections[section]->isHidden())
        continue;
      QWidget *w = fSections[section];
      // Keeps a section at 40 pixels or more, so that a very small or zero setting does not
      // squeeze out its title row.
      w->setFixedHeight(qMax(field->Height(), 40));
      fSectionLayout->addWidget(w);
      w->show();
      // The extra pixel stands for the layout's spacing of 1. Settings of 100 and 20 add 101 and
      // 41, so height ends at 142.
      height += w->height() + 1;
    }
  }
  // Each section shown adds at least 41, so 0 means that none was shown.
  lblNotConfigured->setVisible(height == 0);
  fSectionLayout->addStretch(0);
  fArrangedHeight = fButtonPanel->sizeHint().height() + height + 35 +
                    (height == 0 ? lblNotConfigured->sizeHint().height() : 0);
}

void TfrmContactSummary::fillName()
{
  TQVContactWithAddresses *c = contact();
  lblDisplayName->setText(c->DisplayName());
  QString company;
  // Asked first, so that Company is used only for a contact that has one; otherwise the label
  // stays empty.
  if (c->IsCompanyCreated())
    company = c->Company()->DisplayName();
  lblCompany->setText(company);
  QString phone, email;
  // Takes both pointers together with the type, though one of them is normally null here.
  TCU::FillPrimLabels(fConType, fPerson.get(), fCompany.get(), phone, email);
  lblPrimPhone->setText(phone);
  lblPrimEmail->setText(email);
}

// Lists the contact's own phones first and then, for a person, those of its company. The icon
// tells them apart, as the rows carry no other mark of their owner.
void TfrmContactSummary::fillPhones()
{
  tlPhone->clear();
  auto add = [this](TQVPhoneList *aList, const QIcon &aIcon) {
    for (int i = 0; aList && i < aList->Count(); ++i)
      if (const TQVPhone *phone = aList->GetPhone(i)) {
        auto *item = new QTreeWidgetItem(tlPhone, {phone->Description(), TCU::FormatPhoneNumber(phone)});
        item->setIcon(0, aIcon);
      }
  };
  TQVContactWithAddresses *c = contact();
  add(c->Phones(), fPerson ? QVGenderIcon(fPerson->GetGenderType()) : QVCompanyIcon());
  // For a company contact its phones were already added above, so this second round is for persons
  // only.
  if (fPerson && fPerson->IsCompanyCreated())
    add(fPerson->Company()->Phones(), QVCompanyIcon());
}

void TfrmContactSummary::fillAddresses()
{
  tlAddress->clear();
  auto add = [this](TQVAddressList *aList, const QIcon &aIcon) {
    for (int i = 0; aList && i < aList->Count(); ++i)
      if (const TQVAddress *entry = aList->GetAddress(i)) {
        auto *item = new QTreeWidgetItem(tlAddress, {entry->Description()});
        item->setIcon(0, aIcon);
        // The full text is made once and kept on the row, so showAddress needs neither the address
        // object nor the contact when the selection moves.
        item->setData(0, Qt::UserRole, TContactPAUtils::SummaryAddressText(*entry));
      }
  };
  TQVContactWithAddresses *c = contact();
  add(c->Addresses(), fPerson ? QVGenderIcon(fPerson->GetGenderType()) : QVCompanyIcon());
  if (fPerson && fPerson->IsCompanyCreated())
    add(fPerson->Company()->Addresses(), QVCompanyIcon());
  if (tlAddress->topLevelItemCount() > 0)
    tlAddress->setCurrentItem(tlAddress->topLevelItem(0));
  // Selecting the first row may already have shown it. The direct call covers an empty list, where
  // the text of an earlier address would otherwise remain.
  showAddress();
}

void TfrmContactSummary::showAddress()
{
  const QTreeWidgetItem *item = tlAddress->currentItem();
  memAddress->setPlainText(item ? item->data(0, Qt::UserRole).toString() : QString());
}

void TfrmContactSummary::fillHistory()
{
  tlHistory->clear();
  TQVHistoryList *list = contact()->Histories();
  for (int i = 0; list && i < list->Count(); ++i) {
    const TQVHistory *h = list->GetHistory(i);
    if (!h)
      continue;
    int image = 0;
    QString event;
    TCU::GetImageIndexAndDesc(h, contact()->DisplayName(), image, event);
    // An entry without a note counts as a call length of 0.
    const double length = h->HistNote() ? h->HistNote()->PhoneCallLength() : 0;
    new QTreeWidgetItem(tlHistory, {shortDateTime(h->Date()), h->Subject(), event, h->Creator(),
                                    TContactHistoryRules::CallLengthText(length)});
  }
  // The last column is left out because it stretches to fill the rest of the table.
  for (int c = 0; c < tlHistory->columnCount() - 1; ++c)
    tlHistory->resizeColumnToContents(c);
}

// Lists upcoming events only, earliest first. An event without a subject, or one that began before
// today, is left out.
void TfrmContactSummary::fillEvents()
{
  tlEvents->clear();
  TQVEventList *list = contact()->Events();
  std::vector<const TQVEvent *> events;
  // Cut down to the start of the day: at 15:00 an event that began at 9:00 this morning is still
  // listed, while one from yesterday is not.
  const TDateTime today = QVDateTime::DateOf(QVDateTime::Now());
  for (int i = 0; list && i < list->Count(); ++i)
    if (const TQVEvent *e = list->GetEvent(i); e && !e->Subject().isEmpty() && e->BeginDate() >= today)
      events.push_back(e);
  // Collected and sorted apart, so the contact's own list keeps its order. A stable sort leaves
  // events with the same begin in the order they had there.
  std::stable_sort(events.begin(), events.end(),
                   [](const TQVEvent *a, const TQVEvent *b) { return a->BeginDate() < b->BeginDate(); });
  for (const TQVEvent *e : events) {
    // One column serves both: the location if there is one, else the phone number.
    const QString place = !e->Location().isEmpty() ? e->Location() : e->Phone();
    // An end or creation value of 0 means none and gives empty cells, where converting it would
    // print a meaningless early date.
    new QTreeWidgetItem(tlEvents, {e->Subject(), shortDate(e->BeginDate()),
                                   e->EndDate() > 0 ? shortDate(e->EndDate()) : QString(),
                                   shortTimeIfAny(e->BeginDate()),
                                   e->EndDate() > 0 ? shortTimeIfAny(e->EndDate()) : QString(), place,
                                   QString::number(e->Priority()),
                                   e->TimeStamp() > 0 ? shortDate(e->TimeStamp()) : QString(), e->Creator()});
  }
  if (tlEvents->topLevelItemCount() > 0)
    tlEvents->setCurrentItem(tlEvents->topLevelItem(0));
  for (int c = 0; c < tlEvents->columnCount() - 1; ++c)
    tlEvents->resizeColumnToContents(c);
}

void TfrmContactSummary::fillGroups()
{
  // Emptied before the checks, so a missing group manager leaves an empty table and no old rows.
  tlGroups->clear();
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  TQVGroupManager *manager = filler ? filler->GroupManager() : nullptr;
  TQVGroupList *groups = manager ? manager->GroupList() : nullptr;
  if (!groups)
    return;
  for (const QString &key : contact()->Groups()) {
    // The contact holds its groups as keys in text form, and the name, type and creator come from
    // the manager's list. A key not found there is skipped.
    const auto *group = static_cast<const TQVGroup *>(groups->ItemByKey(key.toInt()));
    if (!group)
      continue;
    const bool isPrivate = group->GroupType() == qvgtGroupPrivate;
    auto *item = new QTreeWidgetItem(
        tlGroups, {group->Description(), isPrivate ? tr("Private Group") : tr("Public Group"), group->Creator()});
    item->setIcon(0, QVGroupIcon(isPrivate));
  }
}

void TfrmContactSummary::fillPropertyTabs()
{
  tlPropTabs->clear();
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  TQVPropertyManager *manager = filler ? filler->PropertyManager() : nullptr;
  TQVTabList *tabs = manager ? manager->Tabs() : nullptr;
  for (int i = 0; tabs && i < tabs->Count(); ++i) {
    TQVTab *tab = tabs->GetTab(i);
    if (!tab || tab->TabType() != fConType)
      continue;
    auto *item = new QTreeWidgetItem(tlPropTabs, {tab->Name()});
    // The row borrows the tab from the property manager's list. It is stored as void pointer and
    // must be read back as exactly that type, as showProperties does.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(tab)));
  }
  if (tlPropTabs->topLevelItemCount() > 0)
    tlPropTabs->setCurrentItem(tlPropTabs->topLevelItem(0));
  // Called directly as well, so that the property table is cleared when the contact's type has no
  // tabs and no selection signal comes.
  showProperties();
}

// Lists each definition of the selected tab, with an empty value when the contact has none, so the
// user also sees which fields are not filled in.
void TfrmContactSummary::showProperties()
{
  tlProperties->clear();
  const QTreeWidgetItem *item = tlPropTabs->currentItem();
  auto *tab = item ? static_cast<TQVTab *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
  TQVPropDefsList *defs = tab ? tab->PropertyDefs() : nullptr;
  TQVPropertyList *values = contact()->Properties();
  for (int i = 0; defs && i < defs->Count(); ++i) {
    const TQVPropDef *def = defs->GetPropDef(i);
    if (!def)
      continue;
    TQVProperty *value = values ? values->PropertyByPropDef(def) : nullptr;
    QString text;
    if (value) {
      const int view = def->View();
      // For these views the stored integer is the key of another contact, and the name of that
      // contact is shown. A negative key means no link and leaves the text empty.
      if (view == 3 || view == 31 || view == 32) {
        if (value->IntegerValue() >= 0)
          text = fDatamod.GetContactDisplayNameFromKey(value->IntegerValue());
      } else {
        text = value->BaseValue();
      }
    }
    new QTreeWidgetItem(tlProperties, {def->Name(), text});
  }
}

void TfrmContactSummary::EditClick(TSection aSection)
{
  // Indexed by section number. Phone and address share one tab in the contact window, so that name
  // appears twice.
  static const char *const tabs[] = {"Name",   "Phone & Address", "Phone & Address", "History",
                                     "Events", "Groups",          "Properties"};
  // Groups are edited in their own dialog and not in the contact window. The table is then filled
  // again from newly read groups, so the change shows while the summary stays open.
  if (aSection == csGroups) {
    TQVDBDataFiller *filler = fDatamod.DataFiller();
    if (!filler)
      return;
    ShowGroupSelection(fDatamod, filler->GroupManager(), fNaKey);
    // The filler appends: the groups are read afresh.
    contact()->Groups().clear();
    filler->FillContactsGroups(contact());
    fillGroups();
    return;
  }
  OpenContact(fNaKey, QLatin1String(tabs[aSection]), -1);
}

void TfrmContactSummary::keyPressEvent(QKeyEvent *aEvent)
{
  // A plain widget does not close on Escape as a dialog does. Using close lets closeEvent store
  // the place here too.
  if (aEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

void TfrmContactSummary::closeEvent(QCloseEvent *aEvent)
{
  TContactSummaryRegRdr reg;
  // Height and width leave out the window frame and x and y include it, which is what resize and
  // move expect when LoadContact uses the stored values.
  reg.SetFormHeight(height());
  reg.SetFormWidth(width());
  reg.SetFormTopPosition(y());
  reg.SetFormLeftPosition(x());
  aEvent->accept();
}
