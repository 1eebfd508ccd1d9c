#pragma once

#include <QPointer>
#include <QSize>
#include <QWidget>

class TFrmPanel;

// A window that can dock itself into a TFrmPanel and leave it again.
class TfrmPanelBase : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmPanelBase(QWidget *aParent = nullptr);

  // False when neither aPanel nor a remembered panel is there.
  virtual bool SetToPanel(TFrmPanel *aPanel);
  virtual void RemoveFromPanel();
  // Docked windows redraw their content here.
  virtual void Refresh(QObject *aObj);

  TFrmPanel *ParentFrmPanel() const { return fParentFrmPanel; }
  QSize OldSize() const { return fOldSize; }

private:
  QPointer<TFrmPanel> fParentFrmPanel;
  QSize fOldSize;
};
