/*
 * Connects the contact services interface to this program's windows, mostly by passing the call on
 * to a free function of the same name. The services returning a plain true thereby say that the
 * window exists, not that the user did anything in it. Data comes from the global data module,
 * which may be absent.
 */
#include "ContactWindowServices.h"

#include "AddNewEmail.h"
#include "AddNewPhone.h"
#include "ContactMerge.h"
#include "ContactPropertyFrame.h"
#include "ContactSummary.h"
#include "GroupSelection.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroupManager.h"
#include "QuickAdd.h"
#include "SelectOppTemplate.h"

// The leading :: matters here and in the methods below: without it the method would call itself.
bool TQVContactWindowServices::ShowAddNewPhone(int aNAKey)
{
  ::ShowAddNewPhone(aNAKey);
  return true;
}

bool TQVContactWindowServices::DisplayAddNewEmail(int aNAKey)
{
  ::DisplayAddNewEmail(aNAKey);
  return true;
}

bool TQVContactWindowServices::QuickAddContact(TQVContactType aType)
{
  ::QuickAddContact(int(aType));
  return true;
}

bool TQVContactWindowServices::ShowContactSummary(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  ::ShowContactSummary(aNAKey, filler ? filler->CSAList() : nullptr);
  return true;
}

// Without a group manager or with a negative key no window opens, yet the answer is still true.
bool TQVContactWindowServices::ShowGroupSelection(int aNAKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  if (!filler || !filler->GroupManager() || aNAKey < 0)
    return true;
  ::ShowGroupSelection(filler->GroupManager(), aNAKey);
  return true;
}

// The caller's list is replaced only after OK; on cancel it stays as it was.
TQVPickResult TQVContactWindowServices::PickOppTemplates(QList<int> &aOTKeys)
{
  TQVDatamod *datamod = QVDatamod();
  QStringList keys;
  if (!::PickOppTemplates(datamod ? datamod->DataFiller() : nullptr, keys))
    return qprCancel;
  aOTKeys.clear();
  for (const QString &key : keys)
    aOTKeys << key.toInt();
  return qprOK;
}

namespace {

// The merge wizard's property page: the properties tab in quick-add mode,
// so that values stay in the base record until the merge run saves it.
class TMergePropertyFrame : public TQVMergePropertyFrame
{
public:
  // The frame belongs to aParent, so this adapter does not delete it and must not be used once the
  // parent is gone.
  explicit TMergePropertyFrame(QWidget *aParent) : fFrame(new TfrmContactProperty(aParent)) { fFrame->SetQAMode(); }
  QWidget *Widget() override { return fFrame; }
  void Bind(TQVPropertyList *aProps, TQVContactType aConType) override
  {
    fFrame->Init(aProps, aConType);
    fFrame->FillPropertyTabs();
  }
  void UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp) override
  {
    fFrame->UpdatePropertyFieldValue(aTab, aPropDef, aProp);
  }

private:
  TfrmContactProperty *fFrame;
};

} // namespace

bool TQVContactWindowServices::ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller)
{
  return ::ShowContactMerge(aFiller, aNAKeys, [](QWidget *aParent) -> std::unique_ptr<TQVMergePropertyFrame> {
    return std::make_unique<TMergePropertyFrame>(aParent);
  });
}
