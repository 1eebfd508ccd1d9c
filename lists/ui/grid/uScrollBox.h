#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A scroll box for pages built from rows at run time. Its bars are drawn by
// the program's style like every other control, show only while the rows
// need them, and the content never stays scrolled past its end when rows
// go away. Rows are stacked from the top at the box's full width. The box
// takes the style's window colour and takes it again whenever the style or
// palette changes.
class TScrollBox : public QScrollArea
{
  Q_OBJECT

public:
  explicit TScrollBox(QWidget *aParent = nullptr);

  // The widget the rows stand on, and its layout (rows keep their order).
  QWidget *Content() const { return fContent; }
  QVBoxLayout *ContentLayout() const { return fLayout; }
  // Puts a row below the others.
  void AddRow(QWidget *aRow);

protected:
  void changeEvent(QEvent *aEvent) override;

private:
  void applyColour();

  QWidget *fContent = nullptr;
  QVBoxLayout *fLayout = nullptr;
};
