#include "ExportFieldFrames.h"
#include "QVDateEntry.h"

#include "QVExportRun.h"
#include "QVExportTemplateRdr.h"
#include "QVPropertyDef.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QCheckBox *box(QWidget *aParent, const char *aName, const QString &aCaption)
{
  auto *b = new QCheckBox(aCaption, aParent);
  b->setObjectName(QString::fromLatin1(aName));
  return b;
}

QLabel *title(QWidget *aParent)
{
  auto *l = new QLabel(QCoreApplication::translate("TfrmEFGeneralFrame", "Select Those Items You Wish To Export"),
                       aParent);
  QFont f = l->font();
  f.setBold(true);
  l->setFont(f);
  return l;
}

// Fills "%s" of a caption template with a spin box's value whenever it
// changes.
void followSpin(QSpinBox *aSpin, QLabel *aLabel, const QString &aTemplate)
{
  auto update = [aSpin, aLabel, aTemplate] { aLabel->setText(QString(aTemplate).replace(QLatin1String("%s"), QString::number(aSpin->value()))); };
  QObject::connect(aSpin, &QSpinBox::valueChanged, aLabel, update);
  update();
}

} // namespace

// ---------------------------------------------------------------------------

TfrmEFGeneralFrame::TfrmEFGeneralFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmEFGeneral"));
  auto *lay = new QVBoxLayout(this);
  lay->addWidget(title(this));
  chbSalutation = box(this, "chbSalutation", QString());
  chbFName = box(this, "chbFName", QString());
  chbMName = box(this, "chbMName", QString());
  chbLName = box(this, "chbLName", QString());
  chbGeneration = box(this, "chbGeneration", QString());
  chbDisplayName = box(this, "chbDisplayName", QString());
  chbGender = box(this, "chbGender", QString());
  chbCompanyName = box(this, "chbCompanyName", QString());
  for (QCheckBox *b : {chbSalutation, chbFName, chbMName, chbLName, chbGeneration, chbDisplayName, chbGender,
                       chbCompanyName})
    lay->addWidget(b);
  lay->addStretch();
  InitFrameComponents();
}

void TfrmEFGeneralFrame::InitFrameComponents()
{
  const int codes[] = {2101, 2102, 2103, 2104, 2105, 2106, 2107, 2002};
  QCheckBox *boxes[] = {chbSalutation, chbFName, chbMName, chbLName, chbGeneration, chbDisplayName, chbGender,
                        chbCompanyName};
  for (int i = 0; i < 8; ++i)
    boxes[i]->setText(QVExportLabel(codes[i]));
}

void TfrmEFGeneralFrame::SetDefaults()
{
  for (QCheckBox *b : {chbSalutation, chbFName, chbLName, chbGeneration, chbDisplayName, chbGender, chbCompanyName})
    b->setChecked(true);
  chbMName->setChecked(false);
}

void TfrmEFGeneralFrame::Load(const TQVExportTemplateRdr &t)
{
  chbSalutation->setChecked(t.Salutation());
  chbFName->setChecked(t.FName());
  chbMName->setChecked(t.MName());
  chbLName->setChecked(t.LName());
  chbGeneration->setChecked(t.Generation());
  chbDisplayName->setChecked(t.DisplayName());
  chbGender->setChecked(t.Gender());
  chbCompanyName->setChecked(t.CompanyName());
}

void TfrmEFGeneralFrame::Store(TQVExportTemplateRdr &t) const
{
  t.SetSalutation(chbSalutation->isChecked());
  t.SetFName(chbFName->isChecked());
  t.SetMName(chbMName->isChecked());
  t.SetLName(chbLName->isChecked());
  t.SetGeneration(chbGeneration->isChecked());
  t.SetDisplayName(chbDisplayName->isChecked());
  t.SetGender(chbGender->isChecked());
  t.SetCompanyName(chbCompanyName->isChecked());
}

// ---------------------------------------------------------------------------

TfrmEFPhoneFrame::TfrmEFPhoneFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmEFPhone"));
  auto *lay = new QVBoxLayout(this);
  lay->addWidget(title(this));
  auto *method = new QGroupBox(this);
  method->setObjectName(QStringLiteral("rgPhoneExportMethod"));
  auto *ml = new QVBoxLayout(method);
  rbByPrimary = new QRadioButton(tr("Export By Primary Phone And/Or Primary Fax"), method);
  rbByNumber = new QRadioButton(tr("Export a Set Number of Phone Numbers"), method);
  ml->addWidget(rbByPrimary);
  ml->addWidget(rbByNumber);
  lay->addWidget(method);
  chbPrimaryPhone = box(this, "chbPrimaryPhone", tr("Export the Primary Phone number for each contact"));
  chbPrimaryFax = box(this, "chbPrimaryFax", tr("Export the Primary Fax number for each contact"));
  lay->addWidget(chbPrimaryPhone);
  lay->addWidget(chbPrimaryFax);
  auto *row = new QHBoxLayout;
  auto *numLabel = new QLabel(tr("Number of Phones to export:"), this);
  sePhones = new QSpinBox(this);
  sePhones->setObjectName(QStringLiteral("sePhones"));
  sePhones->setRange(0, 100);
  numLabel->setBuddy(sePhones);
  row->addWidget(numLabel);
  row->addWidget(sePhones);
  row->addStretch();
  lay->addLayout(row);
  lblPhones = new QLabel(this);
  lay->addWidget(lblPhones);
  lay->addStretch();
  followSpin(sePhones, lblPhones, tr("Export the first %s phone numbers from each contact record."));
  connect(rbByPrimary, &QRadioButton::toggled, this, [this] { enableByMethod(); });
  SetDefaults();
}

void TfrmEFPhoneFrame::enableByMethod()
{
  const bool primary = rbByPrimary->isChecked();
  chbPrimaryPhone->setEnabled(primary);
  chbPrimaryFax->setEnabled(primary);
  sePhones->setEnabled(!primary);
  lblPhones->setEnabled(!primary);
}

void TfrmEFPhoneFrame::SetDefaults()
{
  rbByPrimary->setChecked(true);
  chbPrimaryPhone->setChecked(true);
  chbPrimaryFax->setChecked(false);
  sePhones->setValue(0);
  enableByMethod();
}

void TfrmEFPhoneFrame::Load(const TQVExportTemplateRdr &t)
{
  (t.PhnExportByPrimary() ? rbByPrimary : rbByNumber)->setChecked(true);
  chbPrimaryPhone->setChecked(t.PrimaryPhone());
  chbPrimaryFax->setChecked(t.PrimaryFax());
  sePhones->setValue(t.PhnNumberToExport());
  enableByMethod();
}

void TfrmEFPhoneFrame::Store(TQVExportTemplateRdr &t) const
{
  if (rbByNumber->isChecked()) {
    t.SetPhnExportByPrimary(false);
    t.SetPhnNumberToExport(sePhones->value());
  } else {
    t.SetPhnExportByPrimary(true);
    t.SetPrimaryPhone(chbPrimaryPhone->isChecked());
    t.SetPrimaryFax(chbPrimaryFax->isChecked());
  }
}

// ---------------------------------------------------------------------------

TfrmEFAddressFrame::TfrmEFAddressFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmEFAddress"));
  auto *lay = new QVBoxLayout(this);
  lay->addWidget(title(this));
  auto *method = new QGroupBox(this);
  method->setObjectName(QStringLiteral("rgAddrExportMethod"));
  auto *ml = new QVBoxLayout(method);
  rbByPrimary = new QRadioButton(tr("Export By Primary Address"), method);
  rbByNumber = new QRadioButton(tr("Export a Set Number of Addresses"), method);
  ml->addWidget(rbByPrimary);
  ml->addWidget(rbByNumber);
  lay->addWidget(method);
  lblPrimary = new QLabel(tr("The Primary Address will be exported."), this);
  lay->addWidget(lblPrimary);
  auto *row = new QHBoxLayout;
  auto *numLabel = new QLabel(tr("Number of Addresses to export:"), this);
  seAddresses = new QSpinBox(this);
  seAddresses->setObjectName(QStringLiteral("seAddresses"));
  seAddresses->setRange(0, 100);
  numLabel->setBuddy(seAddresses);
  row->addWidget(numLabel);
  row->addWidget(seAddresses);
  row->addStretch();
  lay->addLayout(row);
  lblAddresses = new QLabel(this);
  lay->addWidget(lblAddresses);
  followSpin(seAddresses, lblAddresses, tr("Export the first %s addresses from each contact record."));
  auto *fields = new QGridLayout;
  chbAddress = box(this, "chbAddress", QString());
  chbCity = box(this, "chbCity", QString());
  chbState = box(this, "chbState", QString());
  chbPostalCode = box(this, "chbPostalCode", QString());
  chbCountry = box(this, "chbCountry", QString());
  chbEmail = box(this, "chbEmail", QString());
  chbURL = box(this, "chbURL", QString());
  int i = 0;
  for (QCheckBox *b : {chbAddress, chbCity, chbState, chbPostalCode, chbCountry, chbEmail, chbURL}) {
    fields->addWidget(b, i % 4, i / 4);
    ++i;
  }
  lay->addLayout(fields);
  auto *maxRow = new QHBoxLayout;
  lblMaxLines = new QLabel(this);
  seMaxAddrLines = new QSpinBox(this);
  seMaxAddrLines->setObjectName(QStringLiteral("seMaxAddrLines"));
  seMaxAddrLines->setRange(1, 10);
  lblMaxLines->setBuddy(seMaxAddrLines);
  maxRow->addWidget(lblMaxLines);
  maxRow->addWidget(seMaxAddrLines);
  maxRow->addStretch();
  lay->addLayout(maxRow);
  lay->addStretch();
  connect(rbByPrimary, &QRadioButton::toggled, this, [this] { enableByMethod(); });
  InitFrameComponents();
  SetDefaults();
}

void TfrmEFAddressFrame::InitFrameComponents()
{
  const int codes[] = {2301, 2302, 2303, 2304, 2305, 2306, 2307};
  QCheckBox *boxes[] = {chbAddress, chbCity, chbState, chbPostalCode, chbCountry, chbEmail, chbURL};
  for (int i = 0; i < 7; ++i)
    boxes[i]->setText(QVExportLabel(codes[i]));
  lblMaxLines->setText(
      tr("Maximum number of address lines to export:").replace(QLatin1String("address"), QVExportLabel(2301)));
}

void TfrmEFAddressFrame::enableByMethod()
{
  const bool primary = rbByPrimary->isChecked();
  lblPrimary->setEnabled(primary);
  seAddresses->setEnabled(!primary);
  lblAddresses->setEnabled(!primary);
}

void TfrmEFAddressFrame::SetDefaults()
{
  rbByPrimary->setChecked(true);
  seAddresses->setValue(0);
  for (QCheckBox *b : {chbAddress, chbCity, chbState, chbPostalCode, chbEmail})
    b->setChecked(true);
  chbCountry->setChecked(false);
  chbURL->setChecked(false);
  seMaxAddrLines->setValue(1);
  enableByMethod();
}

void TfrmEFAddressFrame::Load(const TQVExportTemplateRdr &t)
{
  (t.addrExportByPrimary() ? rbByPrimary : rbByNumber)->setChecked(true);
  seAddresses->setValue(t.addrNumberToExport());
  chbAddress->setChecked(t.Address());
  chbCity->setChecked(t.City());
  chbState->setChecked(t.State());
  chbPostalCode->setChecked(t.PostalCode());
  chbCountry->setChecked(t.Country());
  chbEmail->setChecked(t.Email());
  chbURL->setChecked(t.URL());
  seMaxAddrLines->setValue(t.MaxAddrLines());
  enableByMethod();
}

void TfrmEFAddressFrame::Store(TQVExportTemplateRdr &t) const
{
  if (rbByNumber->isChecked()) {
    t.SetaddrExportByPrimary(false);
    t.SetaddrNumberToExport(seAddresses->value());
  } else {
    t.SetaddrExportByPrimary(true);
  }
  t.SetAddress(chbAddress->isChecked());
  t.SetCity(chbCity->isChecked());
  t.SetState(chbState->isChecked());
  t.SetPostalCode(chbPostalCode->isChecked());
  t.SetCountry(chbCountry->isChecked());
  t.SetEmail(chbEmail->isChecked());
  t.SetURL(chbURL->isChecked());
  t.SetMaxAddrLines(seMaxAddrLines->value());
}

// ---------------------------------------------------------------------------

namespace {
constexpr int kTabKeyRole = Qt::UserRole;
constexpr int kPropKeyRole = Qt::UserRole + 1;

QTreeWidget *propTree(QWidget *aParent, const char *aName)
{
  auto *t = new QTreeWidget(aParent);
  t->setObjectName(QString::fromLatin1(aName));
  t->setHeaderHidden(true);
  return t;
}
} // namespace

TfrmEFPropTabsFrame::TfrmEFPropTabsFrame(bool aOpportunities, QWidget *aParent) : QWidget(aParent)
{
  auto *lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  if (aOpportunities) {
    tlOppProps = propTree(this, "tlOppProps");
    lay->addWidget(tlOppProps);
  } else {
    setObjectName(QStringLiteral("frmEFPropTabs"));
    auto *row = new QHBoxLayout;
    for (auto [tree, name, caption] :
         {std::tuple{&tlPersonProps, "tlPersonProps", tr("Person Property Tabs")},
          std::tuple{&tlCompanyProps, "tlCompanyProps", tr("Company Property Tabs")}}) {
      auto *col = new QVBoxLayout;
      *tree = propTree(this, name);
      auto *label = new QLabel(caption, this);
      label->setBuddy(*tree);
      col->addWidget(label);
      col->addWidget(*tree);
      row->addLayout(col);
    }
    lay->addLayout(row);
  }
  for (auto [tree, kind] : trees()) {
    // A click on a tab opens it at its first property.
    connect(tree, &QTreeWidget::itemClicked, tree, [tree = tree](QTreeWidgetItem *aItem) {
      if (aItem->parent() == nullptr && aItem->childCount() > 0) {
        aItem->setExpanded(true);
        tree->setCurrentItem(aItem->child(0));
      }
    });
  }
}

QList<QPair<QTreeWidget *, TfrmEFPropTabsFrame::TKind>> TfrmEFPropTabsFrame::trees() const
{
  QList<QPair<QTreeWidget *, TKind>> list;
  if (tlPersonProps)
    list << qMakePair(tlPersonProps, pkPerson);
  if (tlCompanyProps)
    list << qMakePair(tlCompanyProps, pkCompany);
  if (tlOppProps)
    list << qMakePair(tlOppProps, pkOpp);
  return list;
}

void TfrmEFPropTabsFrame::fillTree(QTreeWidget *aTree, TQVTabList *aTabs)
{
  if (!aTree)
    return;
  aTree->clear();
  for (int i = 0; aTabs && i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    auto *tabItem = new QTreeWidgetItem(aTree, {tab->Name()});
    TQVPropDefsList *defs = tab->PropertyDefs();
    for (int j = 0; defs && j < defs->Count(); ++j) {
      TQVPropDef *def = defs->GetPropDef(j);
      auto *item = new QTreeWidgetItem(tabItem, {def->Name()});
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Unchecked);
      item->setData(0, kTabKeyRole, QString::number(tab->DBKey()));
      item->setData(0, kPropKeyRole, QString::number(def->DBKey()));
    }
  }
  aTree->expandAll();
}

void TfrmEFPropTabsFrame::Fill(TQVTabList *aPersonTabs, TQVTabList *aCompanyTabs, TQVTabList *aOppTabs)
{
  fillTree(tlPersonProps, aPersonTabs);
  fillTree(tlCompanyProps, aCompanyTabs);
  fillTree(tlOppProps, aOppTabs);
}

namespace {
template <class F>
void eachProperty(QTreeWidget *aTree, F aDo)
{
  for (int i = 0; i < aTree->topLevelItemCount(); ++i)
    for (int j = 0; j < aTree->topLevelItem(i)->childCount(); ++j)
      aDo(aTree->topLevelItem(i)->child(j));
}
} // namespace

void TfrmEFPropTabsFrame::ClearMarks()
{
  for (auto [tree, kind] : trees())
    eachProperty(tree, [](QTreeWidgetItem *aItem) { aItem->setCheckState(0, Qt::Unchecked); });
}

void TfrmEFPropTabsFrame::Load(const TQVExportTemplateRdr &aTemplate)
{
  for (auto [tree, kind] : trees())
    eachProperty(tree, [&aTemplate, kind = kind](QTreeWidgetItem *aItem) {
      const QString tab = aItem->data(0, kTabKeyRole).toString(), prop = aItem->data(0, kPropKeyRole).toString();
      const bool on = kind == pkPerson    ? aTemplate.GetPersonProperty(tab, prop)
                      : kind == pkCompany ? aTemplate.GetCompanyProperty(tab, prop)
                                          : aTemplate.GetOppProperty(tab, prop);
      aItem->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    });
}

void TfrmEFPropTabsFrame::Store(TQVExportTemplateRdr &aTemplate) const
{
  for (auto [tree, kind] : trees())
    eachProperty(tree, [&aTemplate, kind = kind](QTreeWidgetItem *aItem) {
      const QString tab = aItem->data(0, kTabKeyRole).toString(), prop = aItem->data(0, kPropKeyRole).toString();
      const bool on = aItem->checkState(0) == Qt::Checked;
      if (kind == pkPerson)
        aTemplate.SetPersonProperty(tab, prop, on);
      else if (kind == pkCompany)
        aTemplate.SetCompanyProperty(tab, prop, on);
      else
        aTemplate.SetOppProperty(tab, prop, on);
    });
}

bool TfrmEFPropTabsFrame::AnyMarked() const
{
  bool any = false;
  for (auto [tree, kind] : trees())
    eachProperty(tree, [&any](QTreeWidgetItem *aItem) { any = any || aItem->checkState(0) == Qt::Checked; });
  return any;
}

// ---------------------------------------------------------------------------

TfrmEFOppFrame::TfrmEFOppFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmEFOpp"));
  auto *lay = new QVBoxLayout(this);
  lay->addWidget(title(this));
  auto *grid = new QGridLayout;
  cedCreatedDate = box(this, "cedCreatedDate", tr("Created Date"));
  cedStatus = box(this, "cedStatus", tr("Status"));
  cedAmtDiscussed = box(this, "cedAmtDiscussed", tr("Amount Discussed"));
  cedAmtClosed = box(this, "cedAmtClosed", tr("Amount Closed"));
  cedModifiedDate = box(this, "cedModifiedDate", tr("Modified Date"));
  cedSubmittedBy = box(this, "cedSubmittedBy", tr("Submitted By"));
  cedEstDate = box(this, "cedEstDate", tr("Est Completion Date"));
  int i = 0;
  for (QCheckBox *b :
       {cedCreatedDate, cedStatus, cedAmtDiscussed, cedAmtClosed, cedModifiedDate, cedSubmittedBy, cedEstDate}) {
    grid->addWidget(b, i % 4, i / 4);
    ++i;
  }
  lay->addLayout(grid);
  fProps = new TfrmEFPropTabsFrame(true, this);
  lay->addWidget(fProps, 1);
  SetDefaults();
}

void TfrmEFOppFrame::SetDefaults()
{
  for (QCheckBox *b : {cedStatus, cedAmtDiscussed, cedAmtClosed, cedEstDate})
    b->setChecked(true);
  for (QCheckBox *b : {cedCreatedDate, cedModifiedDate, cedSubmittedBy})
    b->setChecked(false);
}

void TfrmEFOppFrame::Load(const TQVExportTemplateRdr &t)
{
  cedCreatedDate->setChecked(t.OppCreatedDate());
  cedStatus->setChecked(t.OppStatus());
  cedAmtDiscussed->setChecked(t.OppAmtDiscussed());
  cedAmtClosed->setChecked(t.OppAmtClosed());
  cedEstDate->setChecked(t.OppEstCompletionDate());
  cedSubmittedBy->setChecked(t.OppSubmittedBy());
  cedModifiedDate->setChecked(t.OppModifiedDate());
}

void TfrmEFOppFrame::Store(TQVExportTemplateRdr &t) const
{
  t.SetOppCreatedDate(cedCreatedDate->isChecked());
  t.SetOppStatus(cedStatus->isChecked());
  t.SetOppAmtDiscussed(cedAmtDiscussed->isChecked());
  t.SetOppAmtClosed(cedAmtClosed->isChecked());
  t.SetOppEstCompletionDate(cedEstDate->isChecked());
  t.SetOppSubmittedBy(cedSubmittedBy->isChecked());
  t.SetOppModifiedDate(cedModifiedDate->isChecked());
}

// ---------------------------------------------------------------------------

TfrmEFHistoryFrame::TfrmEFHistoryFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmEFHistory"));
  auto *lay = new QFormLayout(this);
  histFrom = new QDateEdit(QDate(2000, 1, 1), this);
  histFrom->setObjectName(QStringLiteral("histFrom"));
  histTo = new QDateEdit(QDate::currentDate(), this);
  histTo->setObjectName(QStringLiteral("histTo"));
  for (QDateEdit *e : {histFrom, histTo}) {
    e->setCalendarPopup(true);
    e->setDisplayFormat(QVDateTime::ShortDateFormat());
  }
  QVTypedDateEntry(histFrom, tr("Export history from"));
  QVTypedDateEntry(histTo, tr("Export history to"));
  lay->addRow(tr("Export history from:"), histFrom);
  lay->addRow(tr("to:"), histTo);
  connect(histTo, &QDateEdit::dateChanged, this, [this](const QDate &aTo) {
    if (aTo < histFrom->date())
      histFrom->setDate(aTo);
  });
}

// ---------------------------------------------------------------------------

TfrmExportTypeFrame::TfrmExportTypeFrame(QWidget *aParent) : QWidget(aParent)
{
  setObjectName(QStringLiteral("frmExportType"));
  auto *lay = new QVBoxLayout(this);
  lblLocation = new QLabel(this);
  edLocation = new QLineEdit(this);
  edLocation->setObjectName(QStringLiteral("edLocation"));
  lblLocation->setBuddy(edLocation);
  sbtnSaveOpen = new QToolButton(this);
  sbtnSaveOpen->setObjectName(QStringLiteral("sbtnSaveOpen"));
  sbtnSaveOpen->setText(QStringLiteral("..."));
  sbtnSaveOpen->setToolTip(tr("Browse"));
  auto *row = new QHBoxLayout;
  row->addWidget(edLocation, 1);
  row->addWidget(sbtnSaveOpen);
  lay->addWidget(lblLocation);
  lay->addLayout(row);
  chbQualAll = box(this, "chbQualAll", tr("Use the double quote text qualifier for all data."));
  lay->addWidget(chbQualAll);
  lay->addStretch();
  connect(sbtnSaveOpen, &QToolButton::clicked, this, [this] {
    const QString filter = fType == etXML      ? tr("XML File (*.xml)")
                           : fType == etAccess ? tr("Access(*.mdb)")
                                               : tr("csv File (*.csv);;Text File( *.txt);;All (*)");
    QFileDialog dlg(this, lblLocation->text(), edLocation->text(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(fType == etXML ? QStringLiteral("xml") : QStringLiteral("csv"));
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty())
      edLocation->setText(QDir::toNativeSeparators(dlg.selectedFiles().first()));
  });
  InitFrameComponents(etCSV);
}

void TfrmExportTypeFrame::InitFrameComponents(TExportType aType)
{
  fType = aType;
  lblLocation->setText(aType == etXML      ? tr("Location of XML File:")
                       : aType == etAccess ? tr("Location of Access Database:")
                                           : tr("Location of CSV File:"));
  chbQualAll->setVisible(aType != etXML);
}

bool TfrmExportTypeFrame::LocationValid(QString &aError) const
{
  const QString location = edLocation->text().trimmed();
  const QFileInfo fi(location);
  // A relative name would land in whatever folder the program started in.
  if (location.isEmpty() || fi.isRelative() || fi.fileName().isEmpty() || fi.isDir() || !fi.absoluteDir().exists()) {
    aError = tr("The ") + QLatin1Char('"') + lblLocation->text() + QLatin1Char('"') +
             tr(" field must contain a valid path.");
    return false;
  }
  return true;
}
