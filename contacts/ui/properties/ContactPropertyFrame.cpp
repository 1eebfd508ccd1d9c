/*
 * Puts the contact's property pages and a Refresh button into one widget, and leaves the rows,
 * conversion and saving to a TQVPropertyRows that works on the same tab widget. Init hands over
 * the value list and the contact type, and FillPropertyTabs then builds pages for the tabs of that
 * type. The mode setters pass one flag each down to the rows. The remaining methods forward a
 * definition key, or a value to preview, unchanged.
 */
#include "ContactPropertyFrame.h"

#include "PropertyRows.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVPropertyValue.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmContactProperty::TfrmContactProperty(TQVDatamod &aDatamod, QWidget *aParent) : QWidget(aParent), fDatamod(aDatamod)
{
  setObjectName(QStringLiteral("frmContactProperty"));
  createWidgets();
}

TfrmContactProperty::~TfrmContactProperty() = default;

void TfrmContactProperty::createWidgets()
{
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  pcTabs = new QTabWidget(this);
  pcTabs->setObjectName(QStringLiteral("pcTabs"));
  pcTabs->setTabPosition(QTabWidget::South);
  layout->addWidget(pcTabs, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnRefresh = new QPushButton(tr("Refresh"), this);
  btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
  buttons->addWidget(btnRefresh);
  layout->addLayout(buttons);
  // Needs pcTabs, so it comes after the tab widget is made. The frame is passed as host, which
  // makes it the Qt parent that deletes the rows object.
  fRows = new TQVPropertyRows(fDatamod, pcTabs, this);
  connect(btnRefresh, &QPushButton::clicked, this, &TfrmContactProperty::FillPropertyTabs);
}

// Stores the list and type but builds nothing: pages already shown keep their old content until
// FillPropertyTabs runs.
void TfrmContactProperty::Init(TQVPropertyList *aPropList, TQVContactType aConType)
{
  PropList = aPropList;
  ConType = aConType;
  // The contact's key is known only once a new contact is saved: the
  // list's owner is asked at each save.
  fRows->SetValues(aPropList, -1);
}

void TfrmContactProperty::SetValueSaved(std::function<void()> aValueSaved)
{
  fRows->SetValueSaved(std::move(aValueSaved));
}

void TfrmContactProperty::SetCDMode()
{
  fRows->SetDeferSave(false);
}

void TfrmContactProperty::SetQAMode()
{
  fRows->SetDeferSave(true);
}

void TfrmContactProperty::SetReadOnlyMode()
{
  fReadOnly = true;
  // Rights are worked out while a row is built, so pages that exist already must be built again.
  // Without pages the flag alone is enough, as the first build reads it.
  fRows->SetReadOnly(true);
  if (pcTabs->count() > 0)
    FillPropertyTabs();
}

void TfrmContactProperty::FillPropertyTabs()
{
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  TQVPropertyManager *man = filler ? filler->PropertyManager() : nullptr;
  const TQVContactType type = ConType;
  // Without a filler or manager the tab list is null, and Build then just removes the old pages.
  fRows->Build(man ? man->Tabs() : nullptr, [type](TQVTab *aTab) { return aTab->TabType() == type; });
}

QWidget *TfrmContactProperty::EditorOf(int aPropDefKey) const
{
  return fRows->EditorOf(aPropDefKey);
}

QString TfrmContactProperty::CaptionOf(int aPropDefKey) const
{
  return fRows->CaptionOf(aPropDefKey);
}

void TfrmContactProperty::PickLink(int aPropDefKey)
{
  fRows->PickLink(aPropDefKey);
}

void TfrmContactProperty::OpenLink(int aPropDefKey)
{
  fRows->OpenLink(aPropDefKey);
}

void TfrmContactProperty::RemoveLink(int aPropDefKey)
{
  fRows->RemoveLink(aPropDefKey);
}

void TfrmContactProperty::UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp)
{
  fRows->UpdatePropertyFieldValue(aTab, aPropDef, aProp);
}
