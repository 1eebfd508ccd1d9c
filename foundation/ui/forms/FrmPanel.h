#pragma once

#include <QFrame>
#include <QPointer>

// A panel that hosts a window docked into it, sized to fill it.
class TFrmPanel : public QFrame
{
  Q_OBJECT

public:
  explicit TFrmPanel(QWidget *aParent = nullptr);

  QWidget *Form() const { return fForm; }
  // Docks aForm: it loses its border and fills the panel.
  void SetForm(QWidget *aForm);
  // Undocks: back to its old parent, border and place (aTop -1: the place
  // it had before docking); errors are ignored.
  void ReleaseForm(int aTop, int aLeft);
  void CloseForm();

protected:
  void resizeEvent(QResizeEvent *aEvent) override;

private:
  void fitForm();

  QPointer<QWidget> fForm;
  QPointer<QWidget> OldParent;
  Qt::WindowFlags OldFrmStyle;
  int OldTop = 0;
  int OldLeft = 0;
  bool OldVisible = false;
};
