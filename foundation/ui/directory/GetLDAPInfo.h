#pragma once

#include "VZLDAPS.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;
class TVZDispMemo;
class TVZRadioGroup;

// "Get Directory Information": an administrator enters, tests and stores
// the directory connection settings. Every event of a test connection is
// written to the status log, which can be printed.
class TfrmGetLDAPInfo2 : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmGetLDAPInfo2(TLDAPSettingsStore *aStore = nullptr, QWidget *aParent = nullptr);
  ~TfrmGetLDAPInfo2() override;

  void Restore();
  void TestConnection();
  void PrintResults();
  void Reset();
  void OK();
  void Cancel();
  // Settings as the fields give them, for testing and saving; false with
  // the conversion error when a number field holds no number.
  bool FieldsToSettings(TLDAPSettings &aSettings, bool aForSaving, QString &aError) const;
  TLDAPS &LDAPS() { return *fLDAPS; }
  // True from a test connection's start until its search completed or the
  // connection failed.
  bool Testing() const { return fTesting; }

  QTabWidget *pcPages = nullptr;
  QWidget *tsInfo = nullptr;
  QWidget *tsFirewall = nullptr;
  QWidget *tsSSL = nullptr;
  QComboBox *pedLDAPType = nullptr;
  QLineEdit *edLDAPServer = nullptr;
  QComboBox *pedLDAPPort = nullptr;
  QLineEdit *edLDAPUsername = nullptr;
  QLineEdit *edLDAPPassword = nullptr;
  QLineEdit *edLDAPBaseSearchContext = nullptr;
  QLineEdit *edTimeout = nullptr;
  QToolButton *udTimeoutUp = nullptr;
  QToolButton *udTimeoutDown = nullptr;
  QLineEdit *edFWHost = nullptr;
  QLineEdit *medFWPort = nullptr;
  QLineEdit *edFWUsername = nullptr;
  QLineEdit *edFWPassword = nullptr;
  TVZRadioGroup *rgFirewallAutodetect = nullptr;
  TVZRadioGroup *rgFirewallType = nullptr;
  QLineEdit *edSSLCertStore = nullptr;
  QLabel *lblStoreMY = nullptr;
  QLabel *lblStoreCA = nullptr;
  QLabel *lblStoreROOT = nullptr;
  QLabel *lblStoreSPC = nullptr;
  QPushButton *btnSSLCertFile = nullptr;
  QLineEdit *medSSLCertPassword = nullptr;
  QLineEdit *edSSLCertSubject = nullptr;
  TVZRadioGroup *rgSSLCertType = nullptr;
  TVZDispMemo *memoInstructions = nullptr;
  QLabel *lblReset = nullptr;
  QTextEdit *reStatusLog = nullptr;
  QPushButton *btnTest = nullptr;
  QPushButton *btnPrint = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;
  QPushButton *btnRestore = nullptr;
  QPushButton *btnReset = nullptr;
  QPushButton *btnSave = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  void createWidgets();
  QWidget *createInfoPage();
  QWidget *createFirewallPage();
  QWidget *createSSLPage();
  void connectSignals();
  void installHandlers();
  void settingsToFields(const TLDAPSettings &aSettings);
  bool applyFields();
  void connectionFailed();
  void certTypeChanged();
  void checkPort(QLineEdit *aField);
  void log(const QString &aLine);
  void logBlock(const QStringList &aLines);
  void resultMessage(int aResultCode);
  void unbindIfConnected();

  TLDAPS *fLDAPS = nullptr;
  bool fTesting = false;
  QString fCertFilter;
  QString fCertDefaultSuffix;
  QString fCertDefaultName;
};

// Shows the dialog modally; true when it closed with OK (settings saved).
bool ShowGetLDAPInfo();
