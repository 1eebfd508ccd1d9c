#pragma once

#include "WhileOut.h"

#include <QDateTime>
#include <QWidget>
#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TfrmRichEditor;
class QPushButton;
class TQVContactData;
class TQVDBDataFiller;
class TVZFormRegRdr;

// "While you were out": a phone message for colleagues about a caller, or
// a received one shown read-only. The window frees itself on close.
class TfrmWhileOut : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmWhileOut(TQVDBDataFiller *aDataFiller);
  ~TfrmWhileOut() override;

  // Create mode: the caller with his phones (false when he cannot be read).
  bool LinkCaller(int aNAKey);
  // View mode: a message that arrived.
  bool LoadMessage(const TGWApiMessagePtr &aMessage);

  TQVWhileOutValues Values() const;
  bool CreateMode() const { return fCreateMode; }
  bool Sent() const { return fSent; }
  // Sends; false (the window open, its input kept) with the reason shown.
  bool Send();
  void Print();
  // Adds a phone to the caller through the contact services and chooses it.
  void AddPhone();
  QString Sender() const;

Q_SIGNALS:
  void Closed();

protected:
  void closeEvent(QCloseEvent *aEvent) override;

private:
  void build();
  void phoneChosen(const QString &aPhone);

  TQVDBDataFiller *fDataFiller;
  int fNAKey = -1;
  std::unique_ptr<TQVContactData> fContact;
  bool fCreateMode = true;
  bool fSent = false;
  QDateTime fCreateDate;
  QString fCallerCompany;
  QString fGWMsgID;
  QString fReceivedRtf;
  std::unique_ptr<TVZFormRegRdr> fRegRdr;

  QLabel *lblTo;
  QLineEdit *gwncc;
  QLineEdit *edFrom;
  QLineEdit *edCaller;
  QPushButton *btnSelectNewCaller;
  QPushButton *btnAddPhone;
  QComboBox *pedPhone;
  QComboBox *pedPriority;
  std::array<QCheckBox *, wobCount> fBoxes{};
  TfrmRichEditor *frmNote;
  QPushButton *btnSend;
  QPushButton *btnReturnCall;
  QPushButton *btnSpellCheck;
};

// The openers of the collaboration windows table.
bool ShowWhileOutWindow(int aNAKey);
bool ShowWhileOutMessageWindow(const QString &aMsgId);
bool ShowWhileOutForHistoryWindow(int aHIKey);
