#pragma once

#include <QPlainTextEdit>
#include <QPointer>

// Text shown as if it were a label: no border, the window colour,
// read-only, never focused itself; a click hands the focus on.
class TVZDispMemo : public QPlainTextEdit
{
  Q_OBJECT

public:
  explicit TVZDispMemo(QWidget *aParent = nullptr);

  QWidget *ChangeFocusComponent() const { return fChangeFocusComponent; }
  void SetChangeFocusComponent(QWidget *aWidget) { fChangeFocusComponent = aWidget; }

protected:
  void mousePressEvent(QMouseEvent *aEvent) override;

private:
  QPointer<QWidget> fChangeFocusComponent;
};
