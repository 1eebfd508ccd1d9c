#pragma once

#include "AddinUI.h"
#include "OLContactSync.h"

// The add-in's "Quorvane / Outlook Sync": the main program's window on the
// add-in's own run and settings, without duplicate handling; the group is
// chosen in the main program.
class TfrmAddinOLContactSync : public TfrmOLContactSync
{
  Q_OBJECT

public:
  TfrmAddinOLContactSync(TOLApiApplication *aOLApp, TQVDatamod *aDatamod, IQVAddinUI::TSelectGroup aSelectGroup,
                         QWidget *aParent = nullptr);

protected:
  bool chooseGroup(int &aKey, QString &aName) override;

private:
  IQVAddinUI::TSelectGroup fSelectGroup;
};
