#pragma once

#include <QDialog>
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
class QDateEdit;
class QLineEdit;
class TQVOppStatus;
class TQVOppTemplate;
class TfrmFilterTemplate;
class TfrmPTS;

// "Opportunity Template Information": name, dates, type and the ordered
// property tabs of one template, saved together.
class TfrmOppInfo : public QDialog
{
  Q_OBJECT

public:
  TfrmOppInfo(TQVDBDataFiller *aDataFiller, TQVOppTemplate *aTemplate, const QString &aCreator,
              QWidget *aParent = nullptr);
  // "&Save": false (dialog open, message shown) when the save failed.
  bool SaveClick();
  QList<int> CheckedTabKeys() const;

  QLineEdit *edName = nullptr;
  QLineEdit *edCreator = nullptr;
  QDateEdit *deBegin = nullptr;
  QDateEdit *deEnd = nullptr;
  QComboBox *cbType = nullptr;
  QListWidget *clbTabs = nullptr;
  QLineEdit *edTabs = nullptr;

private:
  void updateTabText();
  TQVDBDataFiller *fDataFiller;
  TQVOppTemplate *fTemplate;
};

bool ShowOppTemplateInfo(TQVDBDataFiller *aDataFiller, TQVOppTemplate *aTemplate, const QString &aCreator,
                         QWidget *aParent = nullptr);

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

  // Templates.
  void AddTemplate();
  void EditTemplate();
  void DeleteTemplate();
  // The creator written on templates: the mail-system login's name.
  void SetCreator(const QString &aName) { fCreator = aName; }
  std::function<bool(TQVOppTemplate *)> TemplateInfoFn;
  QTreeWidget *tlTemplates = nullptr;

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
  QWidget *createTemplatesPage();
  void fillTemplates();
  TQVOppTemplate *focusedTemplate() const;
  void fillStatuses();
  void fillTypes();
  void statusSelected();
  void paintPreview();
  void chooseColour(bool aForeground);
  bool leaveSection(int aSection);

  TQVDBDataFiller *fDataFiller = nullptr;
  bool fSLMod = false;
  bool fRTMod = false;
  bool fFilling = false;
  int fSection = 0;
  QString fCreator;
};
