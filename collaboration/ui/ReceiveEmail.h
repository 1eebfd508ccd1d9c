#pragma once

#include "EmailCore.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class TfrmRichEditor;

// A received mail of the program's class: attachments opened (data files
// only, through the desktop's viewer) or saved, links to contacts opened
// in the database the mail came from. Top-level, freed on close.
class TfrmReceiveEmail : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmReceiveEmail(TQVDBDataFiller *aFiller, QWidget *aParent = nullptr);

  TMessageClass Message;
  QLineEdit *edFrom, *edSubject;
  QListWidget *lbRecipients;
  TfrmRichEditor *frmBody;
  QToolButton *btnAttachments, *btnLinks;
  QPushButton *btnSaveAll, *btnOpenAllLinks, *btnDelete, *btnClose;
  QList<QLabel *> StatusPanels;

  // Loads and shows the message; false (window left empty) when it
  // cannot be read.
  bool Load(const QString &aMsgId);
  // Shows the loaded message.
  void Fill();
  // Choosing the attachment at a position (from 0).
  void ChooseAttachment(int aIndex);
  void OpenLink(int aIndex);
  void SaveAll();

protected:
  void keyPressEvent(QKeyEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;

private:
  TQVDBDataFiller *fFiller;
};

// "Save it to disk" (1), "Open it" (0) or cancelled (3). A runnable
// attachment is offered only saving.
class TfrmAttachConfirm : public QDialog
{
  Q_OBJECT

public:
  TfrmAttachConfirm(const QString &aFileName, bool aMayOpen, QWidget *aParent = nullptr);
  QLabel *lblFile;
  QRadioButton *rbSave, *rbOpen;
  QPushButton *btnOK, *btnCancel;
};
int AskAttachmentAction(const QString &aFileName, bool aMayOpen, int aTop, int aLeft);

// Opens the window of a received mail; the caller registers it among the
// open items under the id.
TfrmReceiveEmail *ShowReceivedEmailWindow(const QString &aMsgId);
