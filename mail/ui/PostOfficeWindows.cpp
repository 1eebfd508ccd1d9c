#include "PostOfficeWindows.h"
#include "QVDateTime.h"
#include "QVDateEntry.h"

#include <QAction>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QCompleter>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStringListModel>
#include <QTableWidget>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString timeText(const QDateTime &aTime)
{
  return aTime.isValid() ? QLocale().toString(aTime, QLocale::ShortFormat) : QString();
}

QString boxText(int aBox)
{
  switch (aBox) {
  case mboxIncoming:
    return QObject::tr("Received");
  case mboxOutgoing:
    return QObject::tr("Sent");
  case mboxPersonal:
    return QObject::tr("Personal");
  default:
    return QObject::tr("Draft");
  }
}

QTableWidget *itemTable(QWidget *aParent, const QStringList &aHeaders)
{
  auto *t = new QTableWidget(0, int(aHeaders.size()), aParent);
  t->setHorizontalHeaderLabels(aHeaders);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

void setRow(QTableWidget *aTable, int aRow, const QStringList &aCells)
{
  for (int c = 0; c < aCells.size(); ++c)
    aTable->setItem(aRow, c, new QTableWidgetItem(aCells.at(c)));
}

QString senderName(const TGWApiAccountPtr &aAccount, const TQVMailItem &aItem)
{
  return TGWApiMessage(aAccount, aItem).Sender().DisplayName;
}

} // namespace

// --- Login -------------------------------------------------------------------------

TfrmPOLogin::TfrmPOLogin(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmPOLogin"));
  setWindowTitle(tr("Log in to the Post Office"));
  fLogin = new QLineEdit(this);
  fLogin->setObjectName(QStringLiteral("edLogin"));
  fPassword = new QLineEdit(this);
  fPassword->setObjectName(QStringLiteral("edPassword"));
  fPassword->setEchoMode(QLineEdit::Password);
  fRemember = new QCheckBox(tr("&Remember the password"), this);
  fProblem = new QLabel(this);
  fProblem->setStyleSheet(QStringLiteral("color: #a00000"));
  fProblem->hide();
  auto *form = new QFormLayout;
  form->addRow(tr("&Mail-system name:"), fLogin);
  form->addRow(tr("&Password:"), fPassword);
  form->addRow(QString(), fRemember);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(fProblem);
  layout->addLayout(form);
  layout->addWidget(buttons);
}

void TfrmPOLogin::SetProblem(const QString &aProblem)
{
  fProblem->setText(aProblem);
  fProblem->setVisible(!aProblem.isEmpty());
}

TQVPostOfficeLoginPrompt::TQVPostOfficeLoginPrompt(QString aLastLogin, TRemember aRemember)
    : fLastLogin(std::move(aLastLogin)), fRemember(std::move(aRemember))
{
}

bool TQVPostOfficeLoginPrompt::Ask(QString &aLogin, QString &aPassword, const QString &aProblem)
{
  TfrmPOLogin dlg;
  dlg.LoginEdit()->setText(fLastLogin);
  dlg.SetProblem(aProblem);
  (fLastLogin.isEmpty() ? dlg.LoginEdit() : dlg.PasswordEdit())->setFocus();
  if (dlg.exec() != QDialog::Accepted)
    return false;
  aLogin = dlg.LoginEdit()->text().trimmed();
  aPassword = dlg.PasswordEdit()->text();
  fLastLogin = aLogin;
  fRememberPassword = dlg.RememberBox()->isChecked();
  return true;
}

void TQVPostOfficeLoginPrompt::Accepted(const QString &aLogin, const QString &aPassword)
{
  if (fRemember)
    fRemember(aLogin, fRememberPassword ? aPassword : QString());
}

// --- Item view -----------------------------------------------------------------------

bool TfrmPOItemView::Answerable(const TQVMailItem &aItem)
{
  const QString cls = aItem.ClassName.toUpper();
  if (aItem.BoxType != mboxIncoming || aItem.Deleted || cls.endsWith(QLatin1String(".ZEB")))
    return false;
  return (cls.startsWith(QLatin1String("IPM.TASK")) && TOLApiItem::IsAssigned(aItem)) ||
         (cls.startsWith(QLatin1String("IPM.APPOINTMENT")) && TOLApiItem::MeetingStatusOf(aItem) == 1);
}

bool TfrmPOItemView::Answer(bool aAccept)
{
  if (!fMessage)
    return false;
  try {
    if (aAccept)
      fMessage->Accept();
    else
      fMessage->Decline();
  } catch (const TQVMailError &e) {
    QMessageBox::warning(this, windowTitle(), e.Text());
    return false;
  }
  try {
    fMessage->SendResponse(aAccept);
  } catch (const TQVMailError &e) {
    QMessageBox::warning(this, windowTitle(), tr("The sender could not be told: %1").arg(e.Text()));
  }
  return true;
}

TfrmPOItemView::TfrmPOItemView(const TQVMailItem &aItem, const QString &aSenderName, QWidget *aParent,
                               TGWApiMessagePtr aAnswerable)
    : QDialog(aParent), fMessage(Answerable(aItem) ? std::move(aAnswerable) : nullptr)
{
  setObjectName(QStringLiteral("frmPOItemView"));
  setWindowTitle(aItem.Subject.isEmpty() ? tr("(no subject)") : aItem.Subject);
  auto *form = new QFormLayout;
  auto line = [&](const QString &aLabel, const QString &aText) {
    if (aText.isEmpty())
      return;
    auto *l = new QLabel(aText, this);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setTextFormat(Qt::PlainText);
    form->addRow(aLabel, l);
  };
  line(tr("From:"), aItem.FromText);
  // What the post office recorded, next to what the creator wrote.
  line(tr("Sent by:"), aSenderName);
  QStringList to;
  for (const TQVMailRecipient &r : aItem.Recipients)
    to << (r.DisplayName.isEmpty() ? r.Address : r.DisplayName);
  line(tr("To:"), to.join(QLatin1String("; ")));
  // The sender's copies of a task or appointment (the sent one, and the
  // one it was cloned from) show what each recipient answered.
  QStringList answers;
  for (const TQVMailRecipient &r : aItem.Recipients)
    if (r.Answer != manNone)
      answers << tr("%1: %2").arg(r.DisplayName.isEmpty() ? r.Address : r.DisplayName,
                                  r.Answer == manAccepted ? tr("Accepted") : tr("Declined"));
  if ((aItem.BoxType == mboxOutgoing && TQVMailItemText::KindOfClass(aItem.ClassName) == mtkICalendar) ||
      !answers.isEmpty()) {
    auto *l = new QLabel(answers.isEmpty() ? tr("Not answered yet") : answers.join(QLatin1String("; ")), this);
    l->setObjectName(QStringLiteral("lblAnswers"));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
    form->addRow(tr("Answers:"), l);
  }
  line(tr("Subject:"), aItem.Subject);
  line(tr("Start:"), timeText(aItem.StartDate));
  line(tr("Due:"), timeText(aItem.DueDate));
  line(tr("End:"), timeText(aItem.EndDate));
  line(tr("Place:"), aItem.Place);
  line(tr("Box:"), boxText(aItem.BoxType));
  auto *body = new QPlainTextEdit(aItem.PlainText, this);
  body->setObjectName(QStringLiteral("meBody"));
  body->setReadOnly(true);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(body, 1);
  if (!aItem.Attachments.isEmpty()) {
    auto *list = new QListWidget(this);
    list->setObjectName(QStringLiteral("lbAttachments"));
    for (const TQVMailAttachment &a : aItem.Attachments)
      list->addItem(QStringLiteral("%1 (%2 bytes)").arg(a.DisplayName).arg(a.Data.size()));
    list->setMaximumHeight(80);
    layout->addWidget(list);
  }
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  if (fMessage) {
    line(tr("Answer:"), aItem.Accepted ? tr("Accepted") : tr("Not answered yet"));
    QPushButton *accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    accept->setEnabled(!aItem.Accepted);
    QPushButton *decline = buttons->addButton(tr("&Decline"), QDialogButtonBox::ActionRole);
    decline->setObjectName(QStringLiteral("btnDecline"));
    connect(accept, &QPushButton::clicked, this, [this] {
      if (Answer(true))
        QDialog::accept();
    });
    connect(decline, &QPushButton::clicked, this, [this] {
      if (Answer(false))
        QDialog::accept();
    });
  }
  layout->addWidget(buttons);
  resize(520, 420);
}

// --- Editing an own item -------------------------------------------------------------

bool TfrmPOItemEditor::Edits(const TOLApiItem &aItem)
{
  const QString cls = aItem.MessageClass().toUpper();
  const bool kind = cls.startsWith(QLatin1String("IPM.TASK")) || cls.startsWith(QLatin1String("IPM.APPOINTMENT")) ||
                    cls.startsWith(QLatin1String("IPM.STICKYNOTE"));
  return kind && aItem.ReceivedByName().isEmpty();
}

TfrmPOItemEditor::TfrmPOItemEditor(TOLApiItem &aItem, QWidget *aParent) : QDialog(aParent), fItem(aItem)
{
  setObjectName(QStringLiteral("frmPOItemEditor"));
  const QString cls = aItem.MessageClass().toUpper();
  fAppointment = cls.startsWith(QLatin1String("IPM.APPOINTMENT"));
  fNote = cls.startsWith(QLatin1String("IPM.STICKYNOTE"));
  setWindowTitle(fAppointment ? tr("Appointment") : fNote ? tr("Note") : tr("Task"));
  auto *form = new QFormLayout;
  edSubject = new QLineEdit(aItem.Subject(), this);
  edSubject->setObjectName(QStringLiteral("edSubject"));
  form->addRow(tr("S&ubject:"), edSubject);
  const QDateTime now = QDateTime::currentDateTime();
  const auto dateEdit = [this](const char *aName, const QDateTime &aValue) {
    auto *edit = new QDateTimeEdit(aValue, this);
    edit->setObjectName(QLatin1String(aName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QLocale().dateTimeFormat(QLocale::ShortFormat));
    QVTypedDateEntry(edit);
    return edit;
  };
  const QDateTime start = aItem.Start().isValid() ? aItem.Start() : now;
  dtStart = dateEdit("dtStart", start);
  const QDateTime end = fAppointment ? (aItem.End().isValid() ? aItem.End() : start.addSecs(3600))
                                     : (aItem.DueDate().isValid() ? aItem.DueDate() : start);
  dtEnd = dateEdit("dtEnd", end);
  // An appointment's end moves with its start, keeping its length.
  if (fAppointment)
    connect(dtStart, &QDateTimeEdit::dateTimeChanged, this,
            [this, previous = start](const QDateTime &aStart) mutable {
              const qint64 moved = previous.secsTo(aStart);
              previous = aStart;
              if (moved != 0)
                dtEnd->setDateTime(dtEnd->dateTime().addSecs(moved));
            });
  edLocation = new QLineEdit(aItem.Location(), this);
  edLocation->setObjectName(QStringLiteral("edLocation"));
  if (!fNote) {
    form->addRow(tr("&Start:"), dtStart);
    form->addRow(fAppointment ? tr("&End:") : tr("&Due:"), dtEnd);
  } else {
    dtStart->hide();
    dtEnd->hide();
  }
  if (fAppointment)
    form->addRow(tr("&Location:"), edLocation);
  else
    edLocation->hide();
  const bool sends = aItem.Assigned() || aItem.MeetingStatus() == 1;
  if (sends) {
    edTo = new QLineEdit(aItem.To(), this);
    edTo->setObjectName(QStringLiteral("edTo"));
    form->insertRow(0, tr("&To:"), edTo);
  }
  meBody = new QPlainTextEdit(aItem.Body(), this);
  meBody->setObjectName(QStringLiteral("meBody"));
  meBody->setTabChangesFocus(true);
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(meBody, 1);
  auto *buttons = new QDialogButtonBox(this);
  QPushButton *save = buttons->addButton(sends ? tr("&Send") : tr("&Save && Close"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("btnSave"));
  save->setDefault(true);
  buttons->addButton(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    if (SaveItem())
      accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  (edTo ? edTo : edSubject)->setFocus();
  resize(520, 400);
}

bool TfrmPOItemEditor::SaveItem()
{
  fItem.SetSubject(edSubject->text());
  fItem.SetBody(meBody->toPlainText());
  if (!fNote) {
    fItem.SetStart(dtStart->dateTime());
    if (fAppointment) {
      fItem.SetEnd(dtEnd->dateTime());
      fItem.SetLocation(edLocation->text());
    } else {
      fItem.SetDueDate(dtEnd->dateTime());
    }
  }
  try {
    if (edTo) {
      fItem.SetTo(edTo->text());
      fItem.Send();
    } else {
      fItem.Save();
    }
    return true;
  } catch (const TQVMailError &e) {
    QMessageBox::warning(this, windowTitle(), e.Text());
    return false;
  }
}

// --- New mail ------------------------------------------------------------------------

TfrmPONewMail::TfrmPONewMail(TGWApiAccountPtr aAccount, QWidget *aParent)
    : QMainWindow(aParent), fAccount(std::move(aAccount))
{
  setObjectName(QStringLiteral("frmPONewMail"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("New Mail"));
  auto *central = new QWidget(this);
  fTo = new QLineEdit(central);
  fTo->setObjectName(QStringLiteral("edTo"));
  fSubject = new QLineEdit(central);
  fSubject->setObjectName(QStringLiteral("edSubject"));
  fBody = new QPlainTextEdit(central);
  fBody->setObjectName(QStringLiteral("meBody"));
  // The name-completion control: names and addresses of the address book.
  QStringList names;
  for (const QString &card : fAccount->AddressBookEntries()) {
    QString name, address, type;
    if (TQVMailItemText::FromVCard(card, name, address, type))
      names << name << address;
  }
  auto *completer = new QCompleter(names, fTo);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  fTo->setCompleter(completer);
  auto *form = new QFormLayout;
  form->addRow(tr("&To:"), fTo);
  form->addRow(tr("&Subject:"), fSubject);
  auto *layout = new QVBoxLayout(central);
  layout->addLayout(form);
  layout->addWidget(fBody, 1);
  auto *send = new QPushButton(tr("S&end"), central);
  send->setObjectName(QStringLiteral("bbSend"));
  connect(send, &QPushButton::clicked, this, [this] {
    if (Send())
      close();
  });
  layout->addWidget(send, 0, Qt::AlignRight);
  setCentralWidget(central);
  resize(560, 420);
}

void TfrmPONewMail::AddTo(const QString &aAddress)
{
  const QString current = fTo->text().trimmed();
  fTo->setText(current.isEmpty() ? aAddress : current + QLatin1String("; ") + aAddress);
}

void TfrmPONewMail::FocusField(int aField)
{
  // 9 is the body in the command interface's numbering.
  (aField == 9 ? static_cast<QWidget *>(fBody) : fTo)->setFocus();
}

TGWApiMessagePtr QVSendPlainMail(QWidget *aParent, const TGWApiAccountPtr &aAccount, const QString &aClassName,
                                 const QString &aTo, const QString &aSubject, const QString &aBody)
{
  const QString title = aParent ? aParent->windowTitle() : QString();
  const QStringList to = aTo.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (to.isEmpty()) {
    QMessageBox::warning(aParent, title, QObject::tr("Name at least one recipient."));
    return nullptr;
  }
  try {
    // The draft, its filling and its sending are one transaction of the
    // post office: a mail that cannot leave leaves no draft behind.
    TGWApiMessagePtr sent;
    aAccount->InOneTransaction([&] {
      TGWApiMessagePtr draft = aAccount->WorkFolder()->AddMessage(aClassName);
      draft->Change([&](TQVMailItem &i) {
        i.Subject = aSubject;
        i.PlainText = aBody;
        i.FromText = aAccount->Owner().DisplayName;
        for (const QString &t : to)
          i.Recipients << TQVMailRecipient{t.trimmed(), QString(), mttTo, false};
      });
      sent = draft->Send();
    });
    return sent;
  } catch (const TQVMailError &e) {
    QMessageBox::warning(aParent, title, QObject::tr("The mail was not sent: %1").arg(e.Text()));
    return nullptr;
  }
}

bool TfrmPONewMail::Send()
{
  return QVSendPlainMail(this, fAccount, QStringLiteral("GW.MESSAGE.MAIL"), fTo->text(), fSubject->text(),
                         fBody->toPlainText()) != nullptr;
}

// --- Mailbox -------------------------------------------------------------------------

TfrmPOMailbox::TfrmPOMailbox(TGWApiAccountPtr aAccount, TOpenItem aOpen, QWidget *aParent)
    : QMainWindow(aParent), fAccount(std::move(aAccount)), fOpen(std::move(aOpen))
{
  setObjectName(QStringLiteral("frmPOMailbox"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Mailbox of %1").arg(fAccount->Owner().DisplayName));
  auto *split = new QSplitter(this);
  fFolders = new QTreeWidget(split);
  fFolders->setObjectName(QStringLiteral("tvFolders"));
  fFolders->setHeaderLabel(tr("Folders"));
  auto *right = new QWidget(split);
  fItems = itemTable(right, {tr("Subject"), tr("From"), tr("Sent by"), tr("Created"), tr("Box"), tr("Class")});
  fItems->setObjectName(QStringLiteral("grItems"));
  fProblems = new QLabel(right);
  fProblems->setWordWrap(true);
  fProblems->setStyleSheet(QStringLiteral("color: #a00000"));
  fProblems->hide();
  auto *layout = new QVBoxLayout(right);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fItems, 1);
  layout->addWidget(fProblems);
  split->setStretchFactor(1, 3);
  setCentralWidget(split);
  auto *bar = addToolBar(tr("Mailbox"));
  bar->addAction(tr("&Refresh"), this, &TfrmPOMailbox::Refresh);
  QAction *file = bar->addAction(tr("Add selected E-Mail to Quorvane"), this, [this] { AddSelectedToQuorvane(); });
  file->setObjectName(QStringLiteral("actAddToQuorvane"));
  // The button files for the contacts found; its menu offers the choices.
  auto *how = new QMenu(this);
  how->addAction(tr("For the Contacts Found"), this, [this] { AddSelectedToQuorvane(fhAutoContacts); })
      ->setObjectName(QStringLiteral("actAddToContacts"));
  how->addAction(tr("For Contacts I Choose..."), this, [this] { AddSelectedToQuorvane(fhManualContacts); })
      ->setObjectName(QStringLiteral("actAddToChosenContacts"));
  how->addAction(tr("To an Opportunity..."), this, [this] { AddSelectedToQuorvane(fhOpportunity); })
      ->setObjectName(QStringLiteral("actAddToOpportunity"));
  file->setMenu(how);
  if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(file)))
    button->setPopupMode(QToolButton::MenuButtonPopup);
  fItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
  connect(fFolders, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *aItem) {
    if (aItem)
      showFolder(aItem->data(0, Qt::UserRole).toString());
  });
  connect(fItems, &QTableWidget::cellActivated, this, [this](int aRow, int) { openRow(aRow); });
  connect(fItems, &QTableWidget::cellDoubleClicked, this, [this](int aRow, int) { openRow(aRow); });
  // Near the end of what is read, the next page follows.
  connect(fItems->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int aValue) {
    const QScrollBar *bar = fItems->verticalScrollBar();
    if (fMore && aValue + bar->pageStep() >= bar->maximum())
      FetchMore();
  });
  resize(820, 480);
  Refresh();
}

TfrmPOMailbox::~TfrmPOMailbox()
{
  // The list is hidden as the window goes, which moves its scroll bar: no
  // page is read then.
  fItems->verticalScrollBar()->disconnect(this);
}

void TfrmPOMailbox::Refresh()
{
  fFolders->clear();
  try {
    TGWApiFolderPtr root = fAccount->RootFolder();
    auto *top = new QTreeWidgetItem(fFolders, {root->Name()});
    top->setData(0, Qt::UserRole, root->Id());
    std::function<void(const TGWApiFolderPtr &, QTreeWidgetItem *)> add = [&](const TGWApiFolderPtr &aFolder,
                                                                               QTreeWidgetItem *aNode) {
      for (const TGWApiFolderPtr &f : aFolder->Folders()) {
        auto *node = new QTreeWidgetItem(aNode, {f->Name()});
        node->setData(0, Qt::UserRole, f->Id());
        add(f, node);
      }
    };
    add(root, top);
    fFolders->expandAll();
    fFolders->setCurrentItem(top);
  } catch (const TQVMailError &e) {
    fProblems->setText(e.Text());
    fProblems->show();
  }
}

void TfrmPOMailbox::showFolder(const QString &aFolderId)
{
  fItems->setRowCount(0);
  fRowIds.clear();
  fProblemTexts.clear();
  fSenderNames.clear();
  fFolderId = aFolderId;
  fMark = TQVMailPageMark();
  fMore = true;
  FetchMore();
}

QString TfrmPOMailbox::senderName(const TQVMailItem &aItem)
{
  if (aItem.Sender.isEmpty())
    return {};
  auto it = fSenderNames.constFind(aItem.Sender);
  if (it == fSenderNames.constEnd())
    it = fSenderNames.insert(aItem.Sender, TGWApiMessage(fAccount, aItem).Sender().DisplayName);
  return it.value();
}

bool TfrmPOMailbox::FetchMore()
{
  if (!fMore)
    return false;
  QList<TQVMailItemRow> rows;
  QString error;
  if (!fAccount->Store()->PostOffice->FolderItemsPage(fFolderId, fMark, kPageRows, rows, error)) {
    // What was read stays; scrolling to the end again tries once more.
    fProblems->setText(tr("The folder cannot be read: %1").arg(error));
    fProblems->show();
    return false;
  }
  fMore = rows.size() == kPageRows;
  QStringList &problems = fProblemTexts;
  const bool firstPage = fItems->rowCount() == 0;
  int row = fItems->rowCount();
  fItems->setRowCount(row + int(rows.size()));
  for (const TQVMailItemRow &r : rows) {
    fRowIds << (r.Error.isEmpty() ? r.Item.MessageId : QString());
    if (!r.Error.isEmpty()) {
      // The item is listed, with why it cannot be shown.
      setRow(fItems, row++, {tr("(cannot be read)"), QString(), QString(), timeText(r.Item.CreationDate),
                             boxText(r.Item.BoxType), r.Item.ClassName});
      problems << r.Error;
      continue;
    }
    setRow(fItems, row++, {r.Item.Subject, r.Item.FromText, senderName(r.Item), timeText(r.Item.CreationDate),
                           boxText(r.Item.BoxType), r.Item.ClassName});
  }
  // Columns fit the first page; later pages do not make them jump.
  if (firstPage)
    fItems->resizeColumnsToContents();
  fProblems->setText(problems.isEmpty() ? QString() : tr("Items that cannot be read: %1").arg(problems.join(QLatin1String("; "))));
  fProblems->setVisible(!problems.isEmpty());
  return !rows.isEmpty();
}

namespace {

TfrmPOMailbox::TFileSelected &fileSelected()
{
  // The program answers on its own connection, so the call from here
  // never waits for it: the import runs its own questions first.
  static TfrmPOMailbox::TFileSelected file = [](const QString &aIds, const QString &aOwner,
                                                 TfrmPOMailbox::TFileHow aHow) {
    const QString method = aHow == TfrmPOMailbox::fhManualContacts ? QStringLiteral("c_AddIncomingEmailManual")
                           : aHow == TfrmPOMailbox::fhOpportunity  ? QStringLiteral("c_OPAddEmail")
                                                                   : QStringLiteral("c_AddIncomingEmail");
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("Quorvane.ZEB"), QStringLiteral("/ZEB"),
                                                       QStringLiteral("Quorvane.IZEB"), method);
    call << aIds << aOwner;
    auto *watch = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
    QObject::connect(watch, &QDBusPendingCallWatcher::finished, [](QDBusPendingCallWatcher *aWatch) {
      if (aWatch->isError())
        QMessageBox::warning(nullptr, TfrmPOMailbox::tr("Add selected E-Mail to Quorvane"),
                             TfrmPOMailbox::tr("Quorvane could not be reached: %1")
                                 .arg(aWatch->error().message()));
      aWatch->deleteLater();
    });
  };
  return file;
}

} // namespace

void TfrmPOMailbox::SetFileSelected(TFileSelected aFile)
{
  fileSelected() = std::move(aFile);
}

void TfrmPOMailbox::AddSelectedToQuorvane(TFileHow aHow)
{
  QStringList ids;
  for (const QModelIndex &row : fItems->selectionModel()->selectedRows()) {
    const QString id = fRowIds.value(row.row());
    if (!id.isEmpty())
      ids << id;
  }
  if (ids.isEmpty()) {
    QMessageBox::information(this, windowTitle(), tr("Please select the e-mail to add to Quorvane."));
    return;
  }
  // Mail of another user's mailbox is read from that mailbox.
  const QString owner = fAccount->ActingLogin().compare(fAccount->Login(), Qt::CaseInsensitive) == 0
                            ? QString()
                            : fAccount->Owner().EmailAddress;
  if (fileSelected())
    fileSelected()(ids.join(QLatin1Char('\n')), owner, aHow);
}

void TfrmPOMailbox::openRow(int aRow)
{
  const QString id = fRowIds.value(aRow);
  if (id.isEmpty())
    return;
  try {
    fOpen(fAccount->GetMessage(id));
  } catch (const TQVMailError &e) {
    QMessageBox::warning(this, windowTitle(), e.Text());
  }
}

// --- Calendar --------------------------------------------------------------------------

TfrmPOCalendar::TfrmPOCalendar(TGWApiAccountPtr aAccount, TfrmPOMailbox::TOpenItem aOpen, QWidget *aParent)
    : QMainWindow(aParent), fAccount(std::move(aAccount)), fOpen(std::move(aOpen))
{
  setObjectName(QStringLiteral("frmPOCalendar"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Calendar of %1").arg(fAccount->Owner().DisplayName));
  auto *central = new QWidget(this);
  fTitle = new QLabel(central);
  fTitle->setObjectName(QStringLiteral("lblDay"));
  QFont f = fTitle->font();
  f.setBold(true);
  fTitle->setFont(f);
  auto *prev = new QPushButton(tr("< &Previous day"), central);
  auto *today = new QPushButton(tr("&Today"), central);
  auto *next = new QPushButton(tr("&Next day >"), central);
  connect(prev, &QPushButton::clicked, this, [this] { GotoDay(fDay.addDays(-1)); });
  connect(today, &QPushButton::clicked, this, [this] { GotoDay(QDate::currentDate()); });
  connect(next, &QPushButton::clicked, this, [this] { GotoDay(fDay.addDays(1)); });
  auto *top = new QHBoxLayout;
  top->addWidget(prev);
  top->addWidget(fTitle, 1, Qt::AlignCenter);
  top->addWidget(today);
  top->addWidget(next);
  fItems = itemTable(central, {tr("Start"), tr("Due / End"), tr("Subject"), tr("Place"), tr("Sent by")});
  fItems->setObjectName(QStringLiteral("grDay"));
  connect(fItems, &QTableWidget::cellActivated, this, [this](int aRow, int) {
    const QString id = fRowIds.value(aRow);
    if (!id.isEmpty())
      try {
        fOpen(fAccount->GetMessage(id));
      } catch (const TQVMailError &e) {
        QMessageBox::warning(this, windowTitle(), e.Text());
      }
  });
  connect(fItems, &QTableWidget::cellDoubleClicked, fItems, &QTableWidget::cellActivated);
  auto *layout = new QVBoxLayout(central);
  layout->addLayout(top);
  layout->addWidget(fItems, 1);
  setCentralWidget(central);
  resize(720, 420);
  GotoDay(QDate::currentDate());
}

void TfrmPOCalendar::GotoDay(const QDate &aDay)
{
  fDay = aDay;
  fTitle->setText(QLocale().toString(aDay, QLocale::LongFormat));
  fItems->setRowCount(0);
  fRowIds.clear();
  // An item the user sent to others and to themselves lies in the mailbox
  // as the kept original, the sent copy and the received copy: the day
  // shows it once, by the copy the user works with (own, then received).
  const auto rank = [](const TQVMailItem &aItem) {
    return aItem.BoxType == mboxOutgoing ? 2 : aItem.BoxType == mboxIncoming ? 1 : 0;
  };
  QList<TQVMailItem> shown;
  QHash<QString, int> byEvent;
  for (const TQVMailItemRow &r : fAccount->Store()->PostOffice->MailboxItems(fAccount->Login(), aDay)) {
    if (!r.Error.isEmpty() || TQVMailItemText::KindOfClass(r.Item.ClassName) != mtkICalendar)
      continue;
    const QString event = QStringList{r.Item.ClassName.toUpper(), r.Item.Subject, r.Item.StartDate.toString(Qt::ISODate),
                                      r.Item.DueDate.toString(Qt::ISODate), r.Item.EndDate.toString(Qt::ISODate),
                                      r.Item.Place, r.Item.PlainText}
                              .join(QChar(0));
    const auto seen = byEvent.constFind(event);
    if (seen == byEvent.cend()) {
      byEvent.insert(event, int(shown.size()));
      shown << r.Item;
    } else if (rank(r.Item) < rank(shown.at(*seen))) {
      shown[*seen] = r.Item;
    }
  }
  for (const TQVMailItem &item : shown) {
    const int row = fItems->rowCount();
    fItems->insertRow(row);
    fRowIds << item.MessageId;
    // A task has days, not hours.
    const bool task = item.ClassName.contains(QLatin1String("TASK"), Qt::CaseInsensitive);
    const auto when = [task](const QDateTime &aTime) {
      return task && aTime.isValid() ? QVDateTime::ShortDateText(aTime.date()) : timeText(aTime);
    };
    setRow(fItems, row, {when(item.StartDate), when(item.EndDate.isValid() ? item.EndDate : item.DueDate),
                         item.Subject, item.Place, senderName(fAccount, item)});
  }
  fItems->resizeColumnsToContents();
}

// --- Command target ----------------------------------------------------------------------

TQVPostOfficeWindows::TQVPostOfficeWindows(TAccount aAccount, TOpenProgramItem aOpenProgramItem)
    : fAccount(std::move(aAccount)), fOpenProgramItem(std::move(aOpenProgramItem))
{
}

TQVPostOfficeWindows::~TQVPostOfficeWindows()
{
  for (QWidget *w : {static_cast<QWidget *>(fNewMail.data()), static_cast<QWidget *>(fCalendar.data()),
                     static_cast<QWidget *>(fMailbox.data())})
    delete w;
}

bool TQVPostOfficeWindows::openMessage(const TGWApiMessagePtr &aMessage)
{
  if (!aMessage)
    return false;
  // Items of the program's own classes open in the program's windows.
  if (aMessage->ClassName().toUpper().endsWith(QLatin1String(".ZEB")) && fOpenProgramItem &&
      fOpenProgramItem(aMessage->ClassName().toUpper(), aMessage->MessageId()))
    return true;
  try {
    if (aMessage->BoxType() == mboxIncoming && !aMessage->Item().Opened)
      aMessage->MarkOpened();
  } catch (const TQVMailError &) {
    // Shown all the same; the mark follows the next time.
  }
  TfrmPOItemView view(aMessage->Item(), aMessage->Sender().DisplayName, nullptr, aMessage);
  view.exec();
  return true;
}

void TQVPostOfficeWindows::NewMail()
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return;
  fNewMail = new TfrmPONewMail(account);
  fNewMail->show();
}

bool TQVPostOfficeWindows::TextSetTo(const QString &aAddress, bool)
{
  if (!fNewMail)
    return false;
  fNewMail->AddTo(aAddress);
  return true;
}

bool TQVPostOfficeWindows::FocusSet(int aField)
{
  if (!fNewMail)
    return false;
  fNewMail->FocusField(aField);
  return true;
}

bool TQVPostOfficeWindows::ItemOpen(const QString &aMessageId)
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return false;
  try {
    return openMessage(account->GetMessage(aMessageId));
  } catch (const TQVMailError &) {
    return false;
  }
}

void TQVPostOfficeWindows::OpenCalendar()
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return;
  // The mailbox shows what arrived; the calendar the day on top of it.
  OpenMailbox();
  if (!fCalendar)
    fCalendar = new TfrmPOCalendar(account, [this](const TGWApiMessagePtr &m) { return openMessage(m); });
  fCalendar->show();
  fCalendar->raise();
  fCalendar->activateWindow();
}

void TQVPostOfficeWindows::DateRelativeGoto(int aDays)
{
  if (!fCalendar)
    OpenCalendar();
  if (fCalendar)
    fCalendar->GotoDay(QDate::currentDate().addDays(aDays));
}

void TQVPostOfficeWindows::PrintCalendarDlg()
{
  QMessageBox::information(nullptr, QObject::tr("Print Calendar"),
                           QObject::tr("Printing the calendar is not available in this version of Quorvane."));
}

void TQVPostOfficeWindows::Refresh()
{
  if (fMailbox)
    fMailbox->Refresh();
  if (fCalendar)
    fCalendar->GotoDay(fCalendar->Day());
}

bool TQVPostOfficeWindows::DisplayItem(TOLApiItem &aItem, bool aModal)
{
  // An own item shown modally is the user's to fill in and save.
  if (aModal && TfrmPOItemEditor::Edits(aItem)) {
    TfrmPOItemEditor editor(aItem);
    editor.exec();
    return true;
  }
  auto *view = new TfrmPOItemView(aItem.Item(), aItem.SenderName(), nullptr,
                                  std::make_shared<TGWApiMessage>(aItem.Account(), aItem.Item()));
  view->setAttribute(Qt::WA_DeleteOnClose);
  if (aModal) {
    view->exec();
    return true;
  }
  view->show();
  return true;
}

bool TQVPostOfficeWindows::DisplayFolder(TOLApiFolder &aFolder)
{
  if (aFolder.Kind() == oldfCalendar) {
    OpenCalendar();
    return fCalendar != nullptr;
  }
  return OpenMailbox();
}

bool TQVPostOfficeWindows::OpenMailbox()
{
  TGWApiAccountPtr account = fAccount();
  if (!account)
    return false;
  if (!fMailbox)
    fMailbox = new TfrmPOMailbox(account, [this](const TGWApiMessagePtr &m) { return openMessage(m); });
  fMailbox->show();
  fMailbox->raise();
  return true;
}
