#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;
class QToolButton;
class QTreeWidget;
class TQVDBDataFiller;

// Picks opportunity templates by their type: one or several (one
// opportunity is made per template) or exactly one (to change an
// opportunity's template). It changes no record.
class TfrmSelectOppTemplate : public QDialog
{
  Q_OBJECT

public:
  TfrmSelectOppTemplate(TQVDBDataFiller *aFiller, bool aMultiSelect, QWidget *aParent = nullptr);
  ~TfrmSelectOppTemplate() override;

  // The select and unselect arrows (and the double clicks).
  void SelectTemplate();
  void UnselectTemplate();
  // Keys of the selected templates in their order.
  QList<int> SelectedKeys() const;

  QLabel *lblInstructions = nullptr;
  QTreeWidget *tlOppType = nullptr;
  QTreeWidget *tlAvailable = nullptr;
  QTreeWidget *tlSelected = nullptr;
  QToolButton *btnSelect = nullptr;
  QToolButton *btnUnselect = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  void createWidgets();
  void fillTypes();
  void typeFocused();
  void updateArrows();

  TQVDBDataFiller *fFiller;
  bool fMultiSelect;
};

// Several templates may be chosen. On OK true and aOTKeys the keys as
// text in the order chosen (possibly none); on Cancel false, the list
// untouched.
bool PickOppTemplates(TQVDBDataFiller *aFiller, QStringList &aOTKeys);
// Exactly one template: true with its key; OK with none or several chosen
// says so and gives false, as does Cancel.
bool PickOppTemplate(TQVDBDataFiller *aFiller, int &aOTKey);
