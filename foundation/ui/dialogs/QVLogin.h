#pragma once

#include "Records.h"
#include "VZLDAPS.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class TVZDispMemo;

// The connection values the binding hands over; kept with the form.
struct TQVLoginConnectionValues
{
  QString Host;
  int Port = 0;
  QString SearchDN;
  QString SearchPassword;
  QString SearchBase;
};

// Asks the user for a directory identity: the wizard helps to find the DN
// (browsing the directory or searching for the user name), the short login
// shows a known DN and asks only for the password. The password is not
// checked here; the caller binds with it.
class TfrmQVLogin : public QDialog
{
  Q_OBJECT

public:
  // The directory login the user gives, and the DN last found, are kept in
  // aRecords.
  explicit TfrmQVLogin(TLDAPSettingsStore *aStore = nullptr, TQVRecords &aRecords = QVRecords(),
                       QWidget *aParent = nullptr);
  ~TfrmQVLogin() override;

  void SetConnectionValues(const TQVLoginConnectionValues &aValues) { fValues = aValues; }
  const TQVLoginConnectionValues &ConnectionValues() const { return fValues; }
  // "Directory Service Login Wizard".
  void SetWizardMode();
  // "Directory Service Login" for aDN.
  void SetLoginMode(const QString &aDN);
  bool InWizardMode() const;

  QString DN() const { return fDN; }
  TQVRecords &Records() const { return fRecords; }
  QString PasswordTyped() const;
  TLDAPS &LDAPS() { return *fLDAPS; }
  const QStringList &DNList() const { return fDNList; }

  void BrowseDirectory();
  void SearchDirectory();
  void Login();
  void Cancel();

  QStackedWidget *pcLogin = nullptr;
  QWidget *tsDN = nullptr;
  QWidget *tsLogin = nullptr;
  QWidget *pnlTop = nullptr;
  QWidget *pnlBottom = nullptr;
  QLabel *lblServer = nullptr;
  QPushButton *btnBrowse = nullptr;
  QLineEdit *edUsername = nullptr;
  QPushButton *btnSearch = nullptr;
  QLineEdit *edLoginDN = nullptr;
  QPushButton *btnWizard = nullptr;
  QLineEdit *medPassword = nullptr;
  QLineEdit *edServerName = nullptr;
  QPushButton *btnLogin = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();
  void installHandlers();
  void searchComplete(int aResultCode);
  void scaleTo(int aHeight, int aWidth);

  TLDAPS *fLDAPS = nullptr;
  QStringList fDNList;
  bool fConnectedOK = false;
  TQVRecords &fRecords;
  QString fDN;
  TQVLoginConnectionValues fValues;
};

// The wizard; on OK the program-wide directory login, aDN and aPassword
// are set and the result is true.
bool DirectoryLoginWizard(const TQVLoginConnectionValues &aValues, QString &aDN, QString &aPassword);
// The short login for aDN; aPassword is cleared first.
bool DirectoryLogin(const TQVLoginConnectionValues &aValues, QString &aDN, QString &aPassword);
