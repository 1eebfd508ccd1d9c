#pragma once

#include "QVContactType.h"
#include "VZFormRegRdr.h"

#include <QDialog>

#include <memory>

class QLabel;
class QPushButton;
class TfrmContactDisplayTabs;

// Full add's remembered size and position.
class TFullAddRegRdr : public TVZFormRegRdr
{
public:
  TFullAddRegRdr() : TVZFormRegRdr(QStringLiteral("frmFullAdd"), 700, 710) {}
};

// Opens full add for a person (1), company (2) or project (3). Without the
// right to create contacts the user is told so and nothing opens. True
// only when a new contact was written.
bool ShowFullAdd(int aConType);

class TQVDatamod;
struct TQVRecords;
// The "Full Add" window: a new contact on the tabs of the contact window,
// written once when the user saves, after the duplicate e-mail offers and
// the question about an existing company of the same name.
class TfrmFullAdd : public QDialog
{
  Q_OBJECT

public:
  TfrmFullAdd(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmFullAdd() override;

  void Prepare(TQVContactType aConType);
  // The key of the contact written; -1 while none was.
  int SavedKey() const { return fSavedKey; }

  TQVContactType fConType = ctPerson;
  TfrmContactDisplayTabs *frmContDispTabs = nullptr;
  QLabel *lblContactLabel = nullptr;
  QLabel *lblContactName = nullptr;
  QLabel *lblCompanyLabel = nullptr;
  QLabel *lblCompanyName = nullptr;
  QWidget *fpnlCDTabs = nullptr;
  QPushButton *btnSave = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnHelp = nullptr;

public Q_SLOTS:
  void reject() override;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  void saveClick();
  bool closeQuery();
  // The e-mail offers: true to go on saving; false when the window stays
  // open or closes for an existing contact (aClose).
  bool emailDuplicatesAllowSave(bool &aClose);
  void setCompanyMode(bool aHasParent);
  void arrangeTabs();

  std::unique_ptr<TFullAddRegRdr> fFullAddRegRdr;
  bool fSaveRequested = false;
  bool fDuplicatePath = false;
  int fSavedKey = -1;
  bool fShown = false;
};
