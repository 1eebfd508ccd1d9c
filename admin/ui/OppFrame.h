#pragma once

#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class TQVDBDataFiller;
class TQVOppStatus;
class TfrmFilterTemplate;
class TfrmPTS;

// The Opportunity page: the opportunity tabs and their fields, the status
// list with its initial and completed
// status and colour rules, the opportunity types and the opportunity
// filter templates.
class TfrmOpp : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmOpp(QWidget *aParent = nullptr);

  void InitFrame(TQVDBDataFiller *aDataFiller);
  void EnableComponents();
  void DisableComponents();
  void CheckForUnsavedData();
  // Saves every section; the closing message only when all was saved.
  bool SaveAll();

  void ShowSection(int aSection);
  int CurrentSection() const;

  // Status list.
  bool SaveStatuses();
  void AddStatus();
  void EditStatus();
  void RemoveStatus();
  void MoveStatus(int aDelta);
  void AgeChanged(int aAge);
  void StoreAge();
  TQVOppStatus *SelectedStatus() const;
  // The colour dialog; tests answer in its place.
  std::function<bool(QColor &)> ChooseColorFn;
  void ChooseForeground();
  void ChooseBackground();

  // Types.
  bool SaveTypes();

  bool StatusListModified() const { return fSLMod; }

  QTreeWidget *tlDesc = nullptr;
  QStackedWidget *pcSections = nullptr;
  QListWidget *lbStatus = nullptr;
  QComboBox *cbInitial = nullptr;
  QComboBox *cbCompleted = nullptr;
  QSpinBox *seAge = nullptr;
  QPushButton *btnForeground = nullptr;
  QPushButton *btnBackground = nullptr;
  QTreeWidget *tlPreview = nullptr;
  QPushButton *btnStatusRemove = nullptr;
  QPushButton *btnStatusEdit = nullptr;
  QListWidget *lbTypes = nullptr;
  TfrmFilterTemplate *frmFilterTemplate = nullptr;
  TfrmPTS *frmProperty = nullptr;

private:
  void createWidgets();
  QWidget *createStatusPage();
  QWidget *createTypesPage();
  void fillStatuses();
  void fillTypes();
  void statusSelected();
  void paintPreview();
  bool leaveSection(int aSection);

  TQVDBDataFiller *fDataFiller = nullptr;
  bool fSLMod = false;
  bool fRTMod = false;
  bool fFilling = false;
  int fSection = 0;
};
