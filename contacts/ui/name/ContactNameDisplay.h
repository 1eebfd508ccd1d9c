#pragma once

#include "QVContactType.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class TQVContactDisplayRecord;
class TQVRegRdr;

class TQVDatamod;
struct TQVRecords;

// The "Name" tab: the name fields, display name, active flag and the
// company association of the held contact. In contact-display mode every
// committed field is saved at once; in quick-add mode the container saves
// the new contact at the end.
class TfrmContactNameDisplay : public QWidget
{
  Q_OBJECT

public:
  // Saves the record after a committed field (contact-display mode); the
  // container reports a failure.
  using TSaveNow = std::function<void()>;
  using TNotify = std::function<void()>;

  TfrmContactNameDisplay(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactNameDisplay() override;

  void Init(TQVContactDisplayRecord *aRecord, TNotify aSubCompany, TNotify aMainCompany, QLabel *aCompanyDispName,
            QLabel *aPersonDispName, TSaveNow aSaveNow);
  void SetCDMode();
  void SetQAMode();
  void SetReadOnlyMode();
  void FillFormWithNameInfo();
  void ClearNameInfo();
  // Writes every field into the record (without saving).
  void CommitAll();

  void AutoCompleteClick();
  void SelectCompanyClick();
  void OpenCompanyClick();
  void BreakAssociationClick();

  QLineEdit *edtSalutation = nullptr;
  QLineEdit *edtFirstName = nullptr;
  QLineEdit *edtMiddleName = nullptr;
  QLineEdit *edtLastName = nullptr;
  QLineEdit *edtGeneration = nullptr;
  QComboBox *cbGender = nullptr;
  QLineEdit *edtTitle = nullptr;
  QLineEdit *edtDisplayName = nullptr;
  QLineEdit *edtCompany = nullptr;
  QCheckBox *cbActive = nullptr;
  QToolButton *btnAutoComplete = nullptr;
  QToolButton *btnSelectCompany = nullptr;
  QToolButton *btnOpenCompany = nullptr;
  QToolButton *btnBreakAssociation = nullptr;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  void connectSignals();
  void applyLabels();
  // Field -> record, then the save of contact-display mode.
  void commitField(QWidget *aField);
  void composeDisplayName();
  void setHostLabel(QLabel *aLabel, const QString &aText);
  void setCompanyCaptions(bool aHasParent);
  int companyKey() const;

  TQVContactDisplayRecord *fRecord = nullptr;
  TNotify fCDChangeDescsSubComp;
  TNotify fCDChangeDescsMainComp;
  QLabel *fCompanyDispName = nullptr;
  QLabel *fPersonDispName = nullptr;
  TSaveNow fSaveNow;
  bool fQuickAddMode = false;
  bool fFilling = false;
  std::unique_ptr<TQVRegRdr> fQVRegRdr;
  QList<QLabel *> fPersonOnly;
  QLabel *lblDisplayName = nullptr;
  QLabel *lblCompany = nullptr;
};
