#pragma once

#include "QVContact.h"
#include "QVContactType.h"

#include <QIcon>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMenu;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
class TQVAddress;
class TQVAddressList;
class TQVList;
class TQVPhone;
class TQVPhoneList;
class TQVRegRdr;

// The "Phone & Address" tab: phones with the primary phone and fax,
// mailing addresses with the primary mailing address, e-mail addresses
// with the primary e-mail. A person also sees the company's entries,
// read-only, and may take them as primaries.
//
// Every committed change goes through the container's save (SetSaveNow),
// which writes the whole contact only for a user with the Modify right and
// never in quick-add mode. Filling the tab may choose a missing primary,
// in memory only: looking at a contact never writes it.
class TfrmContactPADisplay : public QWidget
{
  Q_OBJECT

public:
  using TSaveNow = std::function<void()>;

  explicit TfrmContactPADisplay(QWidget *aParent = nullptr);
  ~TfrmContactPADisplay() override;

  // The lists stay owned by the container's record; the company lists and
  // the history list may be null.
  void Init(TQVPhoneList *aPhoneList, TQVPhoneList *aCompPhoneList, TQVGenderType aGenderType,
            QLabel *aPrimEmailLabel, QLabel *aPrimPhoneLabel, TQVContactType aConType, TQVList *aHistoryList,
            TQVAddressList *aCompAddressList, TQVAddressList *aAddressList);
  void SetSaveNow(TSaveNow aSaveNow) { fSaveNow = std::move(aSaveNow); }
  void SetCDMode();
  void SetQAMode();
  void SetReadOnlyMode();
  bool ReadOnly() const { return fReadOnly; }

  void FillFormWithInfo();
  void FillPrimaryLists();
  void FillPrimaryPhoneLists();
  void FillPrimaryAddrLists();
  void ClearInfo();
  // Writes the field being edited into its entry (the container's save
  // and closing the window run it).
  void CommitPendingEdit();

  // -- Commands (buttons and keys) -------------------------------------------
  void AddPhoneClick();
  // The dial button: the selected row's phone through the telephony module.
  void DialClick();
  // "Receive a Call" and "Place a Call" (the selected row's phone as text);
  // false when the call form is not part of the program.
  void miReceiveCallClick();
  bool miPlaceCallClick();
  void RemovePhoneClick();
  void AddAddressClick();
  void RemoveAddressClick();
  void AddEmailClick();
  void RemoveEmailClick();
  // A primary chosen from one of the four drop-downs (by its row).
  void ChoosePrimary(QComboBox *aField, int aRow);

  // The modal steps of adding, replaceable so that the tab can be driven
  // without a user; by default the dialogs.
  std::function<bool(TQVPhoneList *)> fAddPhone;
  std::function<bool(TQVAddressList *, QString &, QString &)> fAddEmail;
  std::function<bool(TQVAddressList *, QString &)> fAskAddressDesc;

  // What the web-site field opens: a web address only (http or https,
  // "www.example.com" taken as http); empty for anything else, so that a
  // stored text can never start a program or open a local file.
  static QUrl WebSiteUrl(const QString &aText);
  void OpenWebSiteClick();

  // The entry the address fields show; null when none.
  TQVAddress *SelectedAddress() const;

  // Phone pane
  QToolButton *hdrPhone = nullptr;
  QTableWidget *tlPhone = nullptr;
  QComboBox *cbPrimPhone = nullptr;
  QComboBox *cbPrimFax = nullptr;
  QToolButton *btnAddPhone = nullptr;
  QToolButton *btnRemovePhone = nullptr;
  QToolButton *btnRefreshPhone = nullptr;
  QToolButton *btnDialPhone = nullptr;
  QToolButton *btnPhoneCommands = nullptr;
  QMenu *pmPhone = nullptr;
  QAction *actReceiveCall = nullptr;
  QAction *actPlaceCall = nullptr;
  QAction *actScheduleCallback = nullptr;
  QAction *actAssignCallback = nullptr;
  QAction *actWhileOut = nullptr;
  // Address pane
  QToolButton *hdrAddress = nullptr;
  QTableWidget *tlAddressDesc = nullptr;
  QPlainTextEdit *edtAddress = nullptr;
  QLineEdit *edtCity = nullptr;
  QComboBox *cbState = nullptr;
  QLineEdit *edtZip = nullptr;
  QComboBox *cbCountry = nullptr;
  QLineEdit *edtWebSite = nullptr;
  QComboBox *cbPrimAddress = nullptr;
  QToolButton *btnAddAddress = nullptr;
  QToolButton *btnRemoveAddress = nullptr;
  QToolButton *btnRefreshAddress = nullptr;
  // E-mail pane
  QToolButton *hdrEmail = nullptr;
  QTableWidget *tlEmail = nullptr;
  QComboBox *cbPrimEmail = nullptr;
  QToolButton *btnAddEmail = nullptr;
  QToolButton *btnRemoveEmail = nullptr;
  QToolButton *btnRefreshEmail = nullptr;

  // Columns of the phone grid; the last one is hidden.
  enum TPhoneColumn
  {
    pcDescription,
    pcCountryCode,
    pcAreaCode,
    pcPhone,
    pcExt,
    pcIndex,
  };

protected:
  void showEvent(QShowEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  QWidget *createPhonePane();
  QWidget *createAddressPane();
  QWidget *createEmailPane();
  void connectSignals();
  void applyCaptions();
  void restoreLayout();
  void storeLayout();
  void updateCommandState();

  void fillPhones();
  void fillAddresses();
  void phoneCellEdited(QTableWidgetItem *aItem);
  void addressDescEdited(QTableWidgetItem *aItem);
  void emailCellEdited(QTableWidgetItem *aItem);
  void showSelectedAddress();
  void commitAddressField(QWidget *aField);
  void reEdit(QTableWidget *aTable, int aRow, int aColumn);
  void setCellText(QTableWidgetItem *aItem, const QString &aText);

  void save();
  // The contact the tab shows (the history list's owner); -1 when none.
  int ownerKey() const;
  void removePhone(TQVPhone *aPhone);
  void removeAddress(TQVAddress *aAddress);
  void showPrimPhoneLabel();
  void showPrimEmailLabel();
  bool isOwnRow(const QTableWidget *aTable, int aRow) const;
  int rowIndex(const QTableWidget *aTable, int aRow) const;
  bool showCompanyEntries() const;
  QIcon ownIcon() const;
  void addRow(QTableWidget *aTable, const QStringList &aCells, int aIndex, const QString &aGuid, bool aOwn);

  TQVPhoneList *fPhoneList = nullptr;
  TQVPhoneList *fCompPhoneList = nullptr;
  TQVAddressList *fAddressList = nullptr;
  TQVAddressList *fCompAddressList = nullptr;
  TQVList *fHistoryList = nullptr;
  TQVGenderType fGenderType = gtUnknown;
  TQVContactType fConType = ctUnknownConType;
  QLabel *fPrimEmailLabel = nullptr;
  QLabel *fPrimPhoneLabel = nullptr;
  TSaveNow fSaveNow;
  bool fQuickAddMode = false;
  bool fReadOnly = false;
  // While the tab fills its controls, their change handlers stay quiet.
  int fFilling = 0;
  bool fShownOnce = false;
  QSplitter *fPanes = nullptr;
  QSplitter *fAddressSplit = nullptr;
  QWidget *pnlPhone = nullptr;
  QWidget *pnlAddress = nullptr;
  QWidget *pnlEmail = nullptr;
  QList<QWidget *> fAddressFields;
  QList<QLabel *> fPhoneCaptions;
  QList<QLabel *> fAddressCaptions;
  QLabel *lblEmailCaption = nullptr;
};
