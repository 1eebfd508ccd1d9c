/*
 * Gathers what one new rights assignment needs over several pages: a category, an option within
 * it, and the boxes ticked for it. The answers build up in fChoice and fBoxes while the step and
 * click methods move between pages. Nothing is handed out until Result() combines the two. Those
 * methods and the widgets are public, so code can drive the dialog the same way a user does.
 */
#pragma once

#include "EditRightsDlg.h"
#include "RightsUtil.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TQVADOConnection;
class TQVDatamod;
class TQVRootAccess;
class TfrmPropVSFrame;

// "Assigned Rights Creation Wizard": category, what it applies to, the
// rights. The caller writes the rows from Result().
class TfrmNewRights : public QDialog
{
  Q_OBJECT

public:
  TfrmNewRights(TQVDatamod *aDatamod, const QString &aDN, TQVRootAccess *aRootAccess, QWidget *aParent = nullptr);

  void SetCategory(TQVNewRightsCategory aCategory);
  void SetOption(int aOption);
  void NextClick();
  void BackClick();
  void SelectClick();
  void ConfirmPropsClick();
  // Computed from the current choice and boxes on each call, so a result taken earlier does not
  // follow later clicks.
  TQVNewRightsResult Result() const { return TQVNewRights::Result(fChoice, fBoxes.Rights); }
  int Rights() const { return fBoxes.Rights; }
  int Option() const { return fChoice.Option; }
  QWidget *CurrentPage() const;
  TQVRightCheckBox *Box(TQVRightBox aBox) const { return fBoxes.Box(aBox); }

  // The pickers; tests answer in their place.
  std::function<bool(int &)> PickContactFn;
  // Both pickers hand their answer back through the reference arguments. They can be replaced
  // after construction, but calling an empty std::function throws.
  std::function<bool(int &, QString &)> PickGroupFn;

  QStackedWidget *pcMain = nullptr;
  QWidget *tsCategory = nullptr;
  QWidget *tsCategoryOptions = nullptr;
  QWidget *tsRights = nullptr;
  QList<QRadioButton *> rgCategories;
  QList<QRadioButton *> rgOptions; // the chosen category's options
  QLabel *lblInstruction = nullptr;
  QLabel *lblOptionInstruction = nullptr;
  QLineEdit *edSelection = nullptr;
  QPushButton *btnSelect = nullptr;
  TfrmPropVSFrame *frmProps = nullptr;
  QLabel *lblSumCategory = nullptr;
  QLabel *lblSumOption = nullptr;
  QLabel *lblSumOptionCaption = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;

private:
  void createWidgets();
  void rightsFromDefaults();
  void visibleRights();
  void showOptions();
  QString selectionText() const;
  int defaultRights() const;

  TQVDatamod *fDatamod;
  QString fDN;
  TQVRootAccess *fRootAccess;
  bool fHasAllContacts = false;
  bool fHasAllGroups = false;
  bool fHasAllProperties = false;
  bool fHasGenFeatures = false;
  TQVNewRightsChoice fChoice;
  TQVRightsBoxes fBoxes;
  TRightsUtil fRightsUtil;
  QWidget *fOptionsBox = nullptr;
};

bool ShowNewRightsWizard(TQVDatamod *aDatamod, const QString &aDN, TQVRootAccess *aRootAccess,
                         TQVNewRightsResult &aResult, QWidget *aParent = nullptr);
