#pragma once

#include "OLApi.h"

#include <QDialog>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLabel;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;
class QTreeWidget;

// The login window: the mail-system name and password, and whether to
// remember the password.
class TfrmPOLogin : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmPOLogin(QWidget *aParent = nullptr);
  void SetProblem(const QString &aProblem);
  QLineEdit *LoginEdit() const { return fLogin; }
  QLineEdit *PasswordEdit() const { return fPassword; }
  QCheckBox *RememberBox() const { return fRemember; }

private:
  QLineEdit *fLogin;
  QLineEdit *fPassword;
  QCheckBox *fRemember;
  QLabel *fProblem;
};

// Asks through the login window; an accepted answer goes to aRemember
// (with an empty password unless the user asked to remember it).
class TQVPostOfficeLoginPrompt : public TQVMailLoginPrompt
{
public:
  using TRemember = std::function<void(const QString &aLogin, const QString &aPassword)>;
  TQVPostOfficeLoginPrompt(QString aLastLogin, TRemember aRemember);
  bool Ask(QString &aLogin, QString &aPassword, const QString &aProblem) override;
  void Accepted(const QString &aLogin, const QString &aPassword) override;

private:
  QString fLastLogin;
  TRemember fRemember;
  bool fRememberPassword = false;
};

// One item shown read-only: header lines, body and attachments. A task
// assigned to the user or a meeting the user is invited to, given with its
// message, also has "&Accept" and "&Decline", which answer the sender.
class TfrmPOItemView : public QDialog
{
  Q_OBJECT
public:
  TfrmPOItemView(const TQVMailItem &aItem, const QString &aSenderName, QWidget *aParent = nullptr,
                 TGWApiMessagePtr aAnswerable = nullptr);
  // Which received items can be answered.
  static bool Answerable(const TQVMailItem &aItem);
  // Accepts or declines the item and tells its sender; false with the
  // reason shown when the post office refused.
  bool Answer(bool aAccept);

private:
  TGWApiMessagePtr fMessage;
};

// An own task, appointment or note of the object model, edited: subject,
// start, due date (tasks) or end and place (appointments), body. "Save &&
// Close" saves the item into its folder; closing otherwise leaves it
// unsaved.
class TfrmPOItemEditor : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmPOItemEditor(TOLApiItem &aItem, QWidget *aParent = nullptr);
  // Copies the fields into the item and saves it; false with the reason
  // shown when the post office refuses.
  bool SaveItem();

  QLineEdit *edSubject;
  QDateTimeEdit *dtStart;
  QDateTimeEdit *dtEnd; // the due date of a task
  QLineEdit *edLocation;
  // The recipients of an assigned task or a meeting; then "&Send" saves
  // the item and sends it.
  QLineEdit *edTo = nullptr;
  QPlainTextEdit *meBody;

  // Which items the editor opens: the own items of those three kinds.
  static bool Edits(const TOLApiItem &aItem);

private:
  TOLApiItem &fItem;
  bool fAppointment;
  bool fNote;
};

// A new mail: To line completing from the address book, subject, body.
class TfrmPONewMail : public QMainWindow
{
  Q_OBJECT
public:
  TfrmPONewMail(TGWApiAccountPtr aAccount, QWidget *aParent = nullptr);
  void AddTo(const QString &aAddress);
  void FocusField(int aField);
  QLineEdit *ToEdit() const { return fTo; }
  QLineEdit *SubjectEdit() const { return fSubject; }
  QPlainTextEdit *BodyEdit() const { return fBody; }
  // Sends; false with the reason shown when it cannot.
  bool Send();

private:
  TGWApiAccountPtr fAccount;
  QLineEdit *fTo;
  QLineEdit *fSubject;
  QPlainTextEdit *fBody;
};

// Sends a plain mail of the class from the account's work folder to the
// names in aTo (separated by ';'): the sent item, or nullptr with the reason
// shown over aParent. A draft that could not be sent is removed.
TGWApiMessagePtr QVSendPlainMail(QWidget *aParent, const TGWApiAccountPtr &aAccount, const QString &aClassName,
                                 const QString &aTo, const QString &aSubject, const QString &aBody);

// The mailbox: folders and the items of the chosen one.
class TfrmPOMailbox : public QMainWindow
{
  Q_OBJECT
public:
  using TOpenItem = std::function<bool(const TGWApiMessagePtr &aMessage)>;
  TfrmPOMailbox(TGWApiAccountPtr aAccount, TOpenItem aOpen, QWidget *aParent = nullptr);
  ~TfrmPOMailbox() override;
  void Refresh();
  // "Add selected E-Mail to Quorvane": the selected items' ids (one a
  // line) and, for another user's mailbox, its owner's address go to the
  // contact program's automation service on the user's session bus, as a
  // mail client's integration hands them over: filed for the contacts the
  // program finds, for contacts the user chooses, or to an opportunity.
  // Tests put a recorder in.
  enum TFileHow { fhAutoContacts, fhManualContacts, fhOpportunity };
  using TFileSelected = std::function<void(const QString &aIds, const QString &aOwnerAddress, TFileHow aHow)>;
  static void SetFileSelected(TFileSelected aFile);
  void AddSelectedToQuorvane(TFileHow aHow = fhAutoContacts);
  QTreeWidget *Folders() const { return fFolders; }
  QTableWidget *Items() const { return fItems; }

  // A folder is read a page at a time: the first when it is chosen, the
  // next whenever the list is scrolled near its end.
  static constexpr int kPageRows = 100;
  // Reads the folder's next page into the list; false when it had no more.
  bool FetchMore();
  bool CanFetchMore() const { return fMore; }

private:
  void showFolder(const QString &aFolderId);
  void openRow(int aRow);
  QString senderName(const TQVMailItem &aItem);

  TGWApiAccountPtr fAccount;
  TOpenItem fOpen;
  QTreeWidget *fFolders;
  QTableWidget *fItems;
  QLabel *fProblems;
  QStringList fRowIds;
  QString fFolderId;
  TQVMailPageMark fMark;
  bool fMore = false;
  QStringList fProblemTexts;
  // Display names of the senders of the folder shown, each looked up once.
  QHash<QString, QString> fSenderNames;
};

// The calendar by day: the items starting or due on the day shown.
class TfrmPOCalendar : public QMainWindow
{
  Q_OBJECT
public:
  TfrmPOCalendar(TGWApiAccountPtr aAccount, TfrmPOMailbox::TOpenItem aOpen, QWidget *aParent = nullptr);
  void GotoDay(const QDate &aDay);
  const QDate &Day() const { return fDay; }
  QTableWidget *Items() const { return fItems; }

private:
  TGWApiAccountPtr fAccount;
  TfrmPOMailbox::TOpenItem fOpen;
  QDate fDay;
  QLabel *fTitle;
  QTableWidget *fItems;
  QStringList fRowIds;
};

// What the command interface and the object model open: the windows
// above, over the account the program is logged in to.
class TQVPostOfficeWindows : public TGWCommandTarget, public TOLDisplay
{
public:
  using TAccount = std::function<TGWApiAccountPtr()>;
  // aOpenProgramItem gets the items of the program's own classes (message
  // class, id) and answers whether it opened them.
  using TOpenProgramItem = std::function<bool(const QString &aClass, const QString &aMsgId)>;
  TQVPostOfficeWindows(TAccount aAccount, TOpenProgramItem aOpenProgramItem);
  ~TQVPostOfficeWindows() override;

  void NewMail() override;
  bool TextSetTo(const QString &aAddress, bool aAppend) override;
  bool FocusSet(int aField) override;
  bool ItemOpen(const QString &aMessageId) override;
  void OpenCalendar() override;
  void DateRelativeGoto(int aDays) override;
  void PrintCalendarDlg() override;
  void Refresh() override;
  bool DisplayItem(TOLApiItem &aItem, bool aModal) override;
  bool DisplayFolder(TOLApiFolder &aFolder) override;

  // Opens the mailbox window.
  bool OpenMailbox();
  TfrmPONewMail *CurrentNewMail() const { return fNewMail; }
  TfrmPOCalendar *Calendar() const { return fCalendar; }
  TfrmPOMailbox *Mailbox() const { return fMailbox; }

private:
  bool openMessage(const TGWApiMessagePtr &aMessage);

  TAccount fAccount;
  TOpenProgramItem fOpenProgramItem;
  QPointer<TfrmPONewMail> fNewMail;
  QPointer<TfrmPOCalendar> fCalendar;
  QPointer<TfrmPOMailbox> fMailbox;
};
