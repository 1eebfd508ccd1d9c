#pragma once

#include "EmailCore.h"
#include "VZUtils.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfrmRichEditor;

// The program's own mail in GroupWise mode: recipients, subject, body,
// attachments and links to contacts; sending files e-mail-sent histories.
// A top-level window that frees itself when closed.
class TfrmSendEmail : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmSendEmail(TQVDBDataFiller *aFiller, QWidget *aParent = nullptr);

  TSendEmailCore Core;

  QLineEdit *edFrom;
  QListWidget *pedRecipients;
  QLineEdit *edSubject;
  TfrmRichEditor *frmBody;
  QPushButton *btnSend, *btnCancel, *btnAddAttach, *btnAddLink;
  QToolButton *btnAttachments, *btnLinks;
  QList<QLabel *> StatusPanels;

  // Rebuilds the recipient box, the two menus and the status bar.
  void Refresh();
  void AddAttachments(const QStringList &aPaths);
  // Sends; true once the mail went out (the window then closes).
  bool DoSend();

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  void rebuildMenus();
};

// The openers of the GroupWise-mode windows table: each shows a new send
// window (or a message why not).
bool ShowSendEmail();
bool ShowSendEmailToContact(int aNAKey, int aOOKey);
bool ShowSendEmailToKeys(const QStringList &aNAKeys);
bool ShowSendEmailToAddresses(const TDblStrList &aPairs, int aOOKey);
bool ShowSendEmailToGroup(int aGRKey);
bool ShowSendEmailToCallList(int aCLKey);
// The recipients that could not be added to a mail, one line each, to
// read beside the mail window or save. Top-level, freed on close.
class TfrmRecipError : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmRecipError(const QStringList &aLines, QWidget *aParent = nullptr);
  QPlainTextEdit *frmRecipErrList;
  QPushButton *btnSave, *btnClose;
  bool SaveList(const QString &aPath) const;
};
void ShowRecipientErrors(const QStringList &aLines);
