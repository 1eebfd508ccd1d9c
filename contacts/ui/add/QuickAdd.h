#pragma once

#include "QuickAddContact.h"
#include "VZFormRegRdr.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TQAAddrFrameList;
class TQAPhoneFrameList;
class TQAPropFrameList;
class TQVDBDataFiller;
class TQVRegRdr;
class TScrollBox;

// Quick add's remembered size and position.
class TQuickAddRegRdr : public TVZFormRegRdr
{
public:
  TQuickAddRegRdr() : TVZFormRegRdr(QStringLiteral("frmQuickAdd"), 540, 705) {}
};

// Opens quick add for a person (1) or company (2). Without the right to
// create contacts the user is told so and nothing opens. True when the
// window closed after at least one contact was saved (or an existing one
// was opened instead); aKey then holds the contact saved last (0 when
// none was saved).
bool QuickAddContact(int aConType);
bool QuickAddContactGetKey(int aConType, int &aKey);

// The "Quick Add" window: a new person or company on one page, saved with
// its phones, addresses, primaries, properties and security group after
// the duplicate searches. "&Save" keeps the window for the next contact.
class TfrmQuickAdd : public QDialog
{
  Q_OBJECT

public:
  TfrmQuickAdd(TQVDBDataFiller *aDataFiller, QWidget *aParent = nullptr);
  ~TfrmQuickAdd() override;

  // Builds the page for the type (before showing).
  void Prepare(TQVContactType aConType);
  // "&Save": true when a contact was saved (the page is then empty again).
  bool SaveContact();
  // "S&ave && Close".
  void SaveAndClose();
  bool ClosedWithOK() const { return fClosedWithOK; }
  int LastSavedNAKey() const { return fLastSavedNAKey; }

  // The page as the user filled it.
  TQuickAddInput Input() const;
  TQAPrimGroup PrimGroup(TQAPrimKind aKind) const;

  TQVContactType fConType = ctPerson;
  int fQASecrGRKey = -1;

  TScrollBox *sbxMain = nullptr;
  QLineEdit *edSal = nullptr;
  QLineEdit *edFName = nullptr;
  QLineEdit *edMName = nullptr;
  QLineEdit *edLName = nullptr;
  QLineEdit *edGenQual = nullptr;
  QComboBox *edGender = nullptr;
  QLineEdit *edDisplayName = nullptr;
  QCheckBox *cbxActive = nullptr;
  QComboBox *ledCompany = nullptr;
  QPushButton *btnBreakAssociation = nullptr;
  QWidget *pnlNameRow1 = nullptr;
  QWidget *pnlNameRow2 = nullptr;
  QWidget *pnlPhones = nullptr;
  QWidget *pnlAddresses = nullptr;
  QWidget *pnlProps = nullptr;
  QWidget *pnlPropsLeft = nullptr;
  QWidget *pnlPropsRight = nullptr;
  QGroupBox *rgPrim[qaPrimCount] = {};
  // Says above the primary groups which entries become the primaries.
  QLabel *lblPrimNote = nullptr;
  QCheckBox *cedOpenOpportunity = nullptr;
  QPushButton *btnSave = nullptr;
  QPushButton *btnSaveClose = nullptr;
  QPushButton *btnCancel = nullptr;
  std::unique_ptr<TQAPhoneFrameList> fPhoneRowList;
  std::unique_ptr<TQAAddrFrameList> fAddrRowList;
  std::unique_ptr<TQAPropFrameList> fPropRowList;

public Q_SLOTS:
  void reject() override;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();
  void fillCompanies();
  void addPropertyRows();
  void setPrimGroup(TQAPrimKind aKind, const TQAPrimGroup &aGroup);
  void rebuildGroups();
  void clearPage();
  void autoFill(bool aEnabled);
  bool closeQuery();
  void storePlace();

  TQVDBDataFiller *fDataFiller;
  std::unique_ptr<TQuickAddRegRdr> fQuickAddRegRdr;
  std::unique_ptr<TQVRegRdr> fQVRegRdr;
  QStringList fPhoneDescs;
  QStringList fAddrDescs;
  bool fClosedWithOK = false;
  int fLastSavedNAKey = 0;
  QWidget *fFirstVisibleNameControl = nullptr;
  bool fPlaceStored = false;
  // The display name last composed from the name fields.
  QString fComposedDisplayName;
  bool fClearing = false;
};
