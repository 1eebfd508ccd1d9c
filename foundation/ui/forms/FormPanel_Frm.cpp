/*
 * Docks a window into a TFrmPanel and undocks it, remembering panel and size so that both can be
 * used again.
 */
#include "FormPanel_Frm.h"

#include "FrmPanel.h"

TfrmPanelBase::TfrmPanelBase(QWidget *aParent) : QWidget(aParent) {}

bool TfrmPanelBase::SetToPanel(TFrmPanel *aPanel)
{
  if (!aPanel && !fParentFrmPanel)
    return false;
  if (aPanel)
    fParentFrmPanel = aPanel;
  // Taken before SetForm, which resizes the window to the panel.
  const QSize before = size();
  fParentFrmPanel->SetForm(this);
  fOldSize = before;
  return true;
}

void TfrmPanelBase::RemoveFromPanel()
{
  if (!fParentFrmPanel)
    return;
  fParentFrmPanel->ReleaseForm(-1, -1);
  if (fOldSize.isValid())
    resize(fOldSize);
}

void TfrmPanelBase::Refresh(QObject *) {}
