#pragma once

#include "QVContactDisplayRecord.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>

class QLabel;
class QTabWidget;
class TfrmContactCommentsDisplay;
class TfrmContactGroupsDisplay;
class TfrmContactEventsDisplay;
class TfrmContactHistoryDisplay;
class TfrmContactMembersDisplay;
class TfrmContactNameDisplay;
class TfrmContactPADisplay;
class TfrmContactOpp;
class TfrmContactProperty;

class TQVDatamod;
struct TQVRecords;

// The page control of a contact: holds the one contact record, gives each
// tab its part, fills a tab when it is activated and saves the record when
// its host closes. Tabs whose windows the program does not have yet are
// not offered.
class TfrmContactDisplayTabs : public QWidget
{
  Q_OBJECT

public:
  TfrmContactDisplayTabs(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactDisplayTabs() override;

  // The tab names in the order of the design.
  static QStringList TabNames();

  void SetCDMode();
  void SetQAMode();
  // Loads a stored contact and hands it to the tabs; false when it could
  // not be read whole (LoadError says why; nothing will be saved).
  bool CreateContactData(TQVContactType aType, int aKey, int aOppKey);
  // A new, empty contact of the type (quick-add mode).
  void CreatecontactData(TQVContactType aType);
  const QString &LoadError() const { return fRecord.LastError(); }

  void SetActivePage(QWidget *aTab);
  // The tab of a tab name; any other text, and a tab not offered, gives
  // the "Name" tab.
  QWidget *GeTcxTabSheetFromTabDesc(const QString &aTabName) const;
  QString TabName(QWidget *aTab) const;
  void SetReadOnlyMode();
  bool ReadOnly() const { return !fRecord.CanModify(); }

  // Commits the focused editor, then saves what changed. False when a save
  // was due and failed (LastSaveError says why; the input stays).
  bool SaveContactInfo();
  const QString &LastSaveError() const { return fRecord.LastError(); }
  // From now on nothing of the contact is written: neither committed
  // fields nor the save on close.
  void DropInput();
  bool DisplayNameFilled();
  // A company is held whose display name another stored company has.
  bool CompanyNameExists();
  // The display name is filled and the security group of a new contact
  // is chosen (the user may cancel that choice).
  bool OkayToSave();
  bool ContactIsFilledOut();
  void SetNameTabFocused();
  // The phone and address tab's "Place a Call" command; false when the
  // program cannot place calls.
  bool PlaceCallClick();
  void ClearNameDisp();

  TQVContactDisplayRecord &Record() { return fRecord; }
  // Shows the record's values again in the name, comments and phone and
  // address tabs.
  void ShowRecordValues();

  // Set by the host before loading.
  QLabel *fPersonDispName = nullptr;
  QLabel *fCompanyDispName = nullptr;
  QLabel *fPrimPhoneLabel = nullptr;
  QLabel *fPrimEmailLabel = nullptr;
  std::function<void()> fCDChangeDescsMainComp;
  std::function<void()> fCDChangeDescsSubComp;
  // Shows a failed save of a committed field.
  std::function<void(const QString &)> fReportSaveError;
  bool fSaveContact = true;
  bool fInputDropped = false;
  int fQASecrGroupKey = -1;

  QTabWidget *pcContact = nullptr;
  TfrmContactNameDisplay *frmContactNameDisplay = nullptr;
  QWidget *tsName = nullptr;
  TfrmContactPADisplay *frmContactPADisplay = nullptr;
  TfrmContactCommentsDisplay *frmContactCommentsDisplay = nullptr;
  TfrmContactGroupsDisplay *frmContactGroupsDisplay = nullptr;
  TfrmContactMembersDisplay *frmContactMembersDisplay = nullptr;
  TfrmContactHistoryDisplay *frmContactHistoryDisplay = nullptr;
  TfrmContactEventsDisplay *frmContactEventsDisplay = nullptr;
  TfrmContactOpp *frmContactOpp = nullptr;
  TfrmContactProperty *frmContactProperty = nullptr;
  QWidget *tsProperties = nullptr;
  // The empty placeholder page, hidden for persons and companies.
  QWidget *tsNone = nullptr;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  void giveParts();
  void pcContactChange(int aIndex);
  void saveNow();
  // While a save meets another user's change of the same fields: asks the
  // user whose values to keep and saves again.
  TQVContactDisplayRecord::TSaveResult
  resolvingConflicts(TQVContactDisplayRecord::TSaveResult aResult,
                     const std::function<TQVContactDisplayRecord::TSaveResult()> &aSaveAgain);

  TQVContactDisplayRecord fRecord;
  bool fCreating = true;
  bool fPropertiesFilled = false;
  int fOppKey = -1;
};
