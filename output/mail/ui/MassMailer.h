#pragma once

#include "QVMassMailRun.h"

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTreeView;
class TfrmComposeMail;
class TQVDBDataFiller;
class TQVEmailTemplate;

// "Mass Emailer" (or "Mass Fax"): one personalised message per contact of
// a key list, sent over SMTP, with a test run to one address, progress
// per contact and a stop between contacts.
class TfrmMMailerMain : public QDialog
{
  Q_OBJECT

public:
  TfrmMMailerMain(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode,
                  TQVEmailTemplate *aTemplate = nullptr, QWidget *aParent = nullptr);

  // Re-reads the stored settings and shows them.
  void ReadSettings();
  // False, with the message shown, when the settings cannot send.
  bool CheckSettings();
  // False, with the message shown and the field focused, when the reply
  // (sender's) address or the copy address is not one e-mail address:
  // checked before the window leaves its compose page.
  bool CheckAddresses();
  // Before a real run: when some recipients' primary e-mail address is not
  // one e-mail address, names them and asks whether to send to the others;
  // false (the compose page kept as it is) on No, or when none is left.
  bool CheckRecipients();
  void SendEmail();
  void TestEmail();
  // The progress text so far.
  QString ProgressText() const;
  const TQVMassMailSettings &Settings() const { return fSettings; }
  // For tests: where the SMTP client finds the CA of a test server.
  void SetCAFile(const QString &aPath) { fCAFile = aPath; }
  bool Running() const { return fRunning; }

protected:
  void reject() override;

private:
  // aNothingSent tells a failure that sent no message, after which the
  // compose page comes back as it was.
  bool runMail(const QString &aTestAddress, bool &aNothingSent);
  void askToSaveTemplate();
  void addAttachment();
  void removeAttachment();
  void insertField();

  QStringList fNAKeyList;
  TQVDBDataFiller *fDataFiller;
  TQVEmailTemplate *fEmailTemplate;
  bool fFaxMode;
  QString fFaxEmail;
  TQVMassMailSettings fSettings;
  QString fCAFile;
  QString fLoadedBody;
  bool fDone = false;
  bool fRunning = false;
  QString fCaption;

  QStackedWidget *fPages;
  QStandardItemModel *fFields;
  QTreeView *tlFields;
  QLineEdit *edFrom;
  QLineEdit *edReply;
  QLineEdit *edCC;
  QLabel *lblChannel;
  QLabel *lblServer;
  QLabel *lblPort;
  QLabel *lblAuth;
  QPushButton *btnConfigure;
  QListWidget *lbAttachments;
  QPushButton *btnAddAttachment;
  QPushButton *btnRemoveAttachment;
  QCheckBox *cbReceipt;
  QCheckBox *cbHistory;
  TfrmComposeMail *frmCompose;
  QPlainTextEdit *memProgress;
  QProgressBar *pbProgress;
  QPushButton *btnSend;
  QPushButton *btnTest;
  QPushButton *btnCancel;
};

bool ShowMassMailerForKeyList(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, bool aFaxMode);
bool ShowMassMailerForGroup(int aGRKey, TQVDBDataFiller *aFiller, bool aFaxMode);
bool ShowMassMailerForCallList(int aCLKey, TQVDBDataFiller *aFiller);
