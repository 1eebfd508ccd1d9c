#pragma once

#include "EmailCore.h"
#include "QVHunspell.h"
#include "VZUtils.h"

#include <QWidget>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPrinter;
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
  QPushButton *btnSend, *btnCancel, *btnAddressBook, *btnAddAttach, *btnAddLink, *btnSpellCheck;
  QToolButton *btnAttachments, *btnLinks;
  QList<QLabel *> StatusPanels;

  // Rebuilds the recipient box, the two menus and the status bar.
  void Refresh();
  void AddAttachments(const QStringList &aPaths);
  // Edits the recipients in the address book.
  void OpenAddressBook();
  // The subject, then the body from the caret.
  void SpellCheck();
  // Sends; true once the mail went out (the window then closes).
  bool DoSend();

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  void rebuildMenus();
  std::unique_ptr<IQVSpeller> fSpeller;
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
  QPushButton *btnSave, *btnPrint, *btnClose;
  // Saved as plain text of at most 50 characters a line.
  bool SaveList(const QString &aPath) const;
  static QStringList WrapLines(const QString &aText, int aWidth);
  // Prints the list under its title on the given printer.
  void PrintList(QPrinter &aPrinter) const;
  static QString PrintTitle();
};
void ShowRecipientErrors(const QStringList &aLines);
