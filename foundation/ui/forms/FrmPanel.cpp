/*
 * Hosts one window at a time, remembering its parent, flags and position for ReleaseForm.
 */
#include "FrmPanel.h"

TFrmPanel::TFrmPanel(QWidget *aParent) : QFrame(aParent)
{
  setObjectName(QStringLiteral("FrmPanel"));
}

void TFrmPanel::SetForm(QWidget *aForm)
{
  if (!aForm || aForm == fForm)
    return;
  aForm->hide();
  // Flags, parent and position are read before setParent, which changes them.
  OldFrmStyle = aForm->windowFlags();
  OldParent = aForm->parentWidget();
  OldLeft = aForm->x();
  OldTop = aForm->y();
  OldVisible = aForm->isVisible();
  fForm = aForm;
  aForm->setParent(this, Qt::Widget);
  fitForm();
  aForm->show();
}

void TFrmPanel::ReleaseForm(int aTop, int aLeft)
{
  QWidget *form = fForm;
  if (!form)
    return;
  form->hide();
  // Cleared first, so fitForm no longer touches the leaving window.
  fForm = nullptr;
  form->setParent(OldParent, OldFrmStyle);
  if (aTop == -1)
    form->move(OldLeft, OldTop);
  else
    form->move(aLeft, aTop);
  form->show();
}

void TFrmPanel::CloseForm()
{
  if (fForm)
    fForm->close();
}

void TFrmPanel::resizeEvent(QResizeEvent *aEvent)
{
  QFrame::resizeEvent(aEvent);
  fitForm();
}

void TFrmPanel::fitForm()
{
  if (!fForm)
    return;
  // With frame width 1, a 200 by 100 panel gives the form 196 by 96 at (2, 2).
  const int edge = 2 * frameWidth();
  fForm->setGeometry(edge, edge, std::max(0, width() - 2 * edge), std::max(0, height() - 2 * edge));
}
