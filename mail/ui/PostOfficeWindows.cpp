/*
 * Shows the post office to the user: a login dialog with the prompt object that drives it, a view
 * of one item with its answer buttons, the mailbox with folders and items, and a calendar of one
 * day. Mailbox and calendar share the table helpers and keep fRowIds in step with their table
 * rows, so a row number leads to a message id, which is fetched and given to the fOpen callback.
 * The mailbox reads a folder page by page as the user scrolls, while the calendar reads a whole
 * day at once.
 */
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

// An invalid time gives an empty text, which the item view takes as a reason to leave the row out.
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

// Makes an empty read-only table in which a click selects a whole row, one at a time. The mailbox
// later widens this to several rows.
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

// The row must exist already, so callers enlarge the table first. The table takes ownership of the
// new cells.
void setRow(QTableWidget *aTable, int aRow, const QStringList &aCells)
{
  for (int c = 0; c < aCells.size(); ++c)
    aTable->setItem(aRow, c, new QTableWidgetItem(aCells.at(c)));
}

// Builds a temporary message just to resolve the sender, anew for every call. The calendar uses
// this; the mailbox has a caching member of the same name.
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

// Returns false on cancel, leaving both output arguments and the stored state as they were. The
// password is taken exactly as typed, while the name is trimmed. The name is kept in fLastLogin,
// so a further attempt starts with it and puts the cursor in the password field.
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
  // Only noted here; Accepted acts on it, because at this point the login has not been confirmed.
  fRememberPassword = dlg.RememberBox()->isChecked();
  return true;
}

// Relies on the choice made in the last Ask. Without the tick the name is still passed on, but
// with an empty password in place of the typed one.
void TQVPostOfficeLoginPrompt::Accepted(const QString &aLogin, const QString &aPassword)
{
  if (fRemember)
    fRemember(aLogin, fRememberPassword ? aPassword : QString());
}

// --- Item view -----------------------------------------------------------------------

bool TfrmPOItemView::Answerable(const TQVMailItem &aItem)
{
  // An answer is possible to an assigned task or an appointment with meeting status 1, and only on
  // the received copy: the same item in the outgoing box gives false. Classes ending in .ZEB are
  // excluded whatever box they are in.
  const QString cls = aItem.ClassName.toUpper();
  if (aItem.BoxType != mboxIncoming || aItem.Deleted || cls.endsWith(QLatin1String(".ZEB")))
    return false;
  return (cls.startsWith(QLatin1String("IPM.TASK")) && TOLApiItem::IsAssigned(aItem)) ||
         (cls.startsWith(QLatin1String("IPM.APPOINTMENT")) && TOLApiItem::MeetingStatusOf(aItem) == 1);
}

// Answering has two steps. If recording the answer fails, the result is false and the view stays
// open for another try. If only telling the sender fails, the user is warned but the result is
// still true, since the answer has already been recorded.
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

// fMessage is kept only for an item that can be answered; null means that the view has no Accept
// and Decline buttons. Callers can pass aAnswerable for any item, as the check is made here.
TfrmPOItemView::TfrmPOItemView(const TQVMailItem &aItem, const QString &aSenderName, QWidget *aParent,
                               TGWApiMessagePtr aAnswerable)
    : QDialog(aParent), fMessage(Answerable(aItem) ? std::move(aAnswerable) : nullptr)
{
  setObjectName(QStringLiteral("frmPOItemView"));
  setWindowTitle(aItem.Subject.isEmpty() ? tr("(no subject)") : aItem.Subject);
  auto *form = new QFormLayout;
  // Adds a row only if there is text. Plain-text format is set explicitly because a QLabel would
  // otherwise interpret text that looks like HTML as markup.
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
  // Filling %1 and %2 in one arg() call keeps a "%2" inside a name from being replaced by the
  // answer.
  for (const TQVMailRecipient &r : aItem.Recipients)
    if (r.Answer != manNone)
      answers << tr("%1: %2").arg(r.DisplayName.isEmpty() ? r.Address : r.DisplayName,
                                  r.Answer == manAccepted ? tr("Accepted") : tr("Declined"));
  // A sent calendar item gets the row even with no answers, reading "Not answered yet". Other
  // items get it only once an answer is there.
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
  // The form is already in the layout, so this row is simply added below the box row. Action-role
  // buttons do not close the dialog by themselves; it closes only when Answer returns true. Accept
  // is disabled once the item is accepted, while Decline stays enabled.
  if (fMessage) {
    line(tr("Answer:"), aItem.Accepted ? tr("Accepted") : tr("Not answered yet"));
    QPushButton *accept = buttons->addButton(tr("&Accept"), QDialogButtonBox::ActionRole);
    accept->setObjectName(QStringLiteral("btnAccept"));
    accept->setEnabled(!aItem.Accepted);
    QPushButton *decline = buttons->addButton(tr("&Decline"), QDialogButtonBox::ActionRole);
    decline->setObjectName(QStringLiteral("btnDecline"));
    // QDialog::accept is written out because the local variable accept hides the method's name.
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
    // Reads ahead by one page step: with a step of 20 and a maximum of 200, reading starts at 180.
    // fMore stops this once the folder is exhausted.
    if (fMore && aValue + bar->pageStep() >= bar->maximum())
      FetchMore();
  });
  resize(820, 480);
  // Must come last: selecting the top folder in Refresh fires the connection to showFolder, which
  // fills the table.
  Refresh();
}

// The scroll handler was connected with this as its context, so disconnecting this from the scroll
// bar removes it.
TfrmPOMailbox::~TfrmPOMailbox()
{
  // The list is hidden as the window goes, which moves its scroll bar: no
  // page is read then.
  fItems->verticalScrollBar()->disconnect(this);
}

// Rebuilds the folder tree and returns to the top folder, whichever was open before. If reading
// fails midway, the folders added so far stay and the error is shown below the items.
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

// State tied to the old folder is reset before the first read: row ids must match the empty table,
// the fresh mark starts at the beginning, and fMore has to be true or FetchMore would return at
// once.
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

// Looks each sender up once per opened folder: fifty mails from one sender cost one lookup. An
// item without a sender gives a blank without any lookup.
QString TfrmPOMailbox::senderName(const TQVMailItem &aItem)
{
  if (aItem.Sender.isEmpty())
    return {};
  auto it = fSenderNames.constFind(aItem.Sender);
  if (it == fSenderNames.constEnd())
    it = fSenderNames.insert(aItem.Sender, TGWApiMessage(fAccount, aItem).Sender().DisplayName);
  return it.value();
}

// Appends the next page to the table. Returns false when there is nothing more, when reading
// fails, or when the page comes back empty.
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
  // A full page suggests more. With a folder of exactly two pages, a third read returns no rows,
  // and since 0 is not kPageRows, reading ends there.
  fMore = rows.size() == kPageRows;
  QStringList &problems = fProblemTexts;
  const bool firstPage = fItems->rowCount() == 0;
  int row = fItems->rowCount();
  fItems->setRowCount(row + int(rows.size()));
  for (const TQVMailItemRow &r : rows) {
    // One entry per table row, even for an unreadable item. Its blank id keeps the indexes aligned
    // and tells openRow and AddSelectedToQuorvane to skip the row.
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

// Holds the one filing function shared by all mailbox windows, created on first use. Returning a
// reference lets SetFileSelected replace it.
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
    // The watcher has no parent, so it must delete itself when the call is finished, after success
    // as well as failure.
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

// Takes effect for every mailbox window. With an empty function, AddSelectedToQuorvane does
// nothing beyond checking the selection.
void TfrmPOMailbox::SetFileSelected(TFileSelected aFile)
{
  fileSelected() = std::move(aFile);
}

void TfrmPOMailbox::AddSelectedToQuorvane(TFileHow aHow)
{
  QStringList ids;
  // Unreadable rows have a blank id and drop out; a selection made up only of those leads to the
  // same request as no selection.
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
  // The ids travel as one text, one per line. An empty owner stands for the user's own mailbox;
  // "abc" and "ABC" count as the same login.
  if (fileSelected())
    fileSelected()(ids.join(QLatin1Char('\n')), owner, aHow);
}

void TfrmPOMailbox::openRow(int aRow)
{
  // value() gives an empty id for a row out of range as well, so no separate check is needed.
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
  // The neighbouring days count from fDay, the day on show, which GotoDay sets.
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
    // Lower is preferred: 2 for sent, 1 for received, 0 for everything else.
    return aItem.BoxType == mboxOutgoing ? 2 : aItem.BoxType == mboxIncoming ? 1 : 0;
  };
  QList<TQVMailItem> shown;
  QHash<QString, int> byEvent;
  // Rows with errors and anything that is not a calendar class are left out here without notice.
  for (const TQVMailItemRow &r : fAccount->Store()->PostOffice->MailboxItems(fAccount->Login(), aDay)) {
    if (!r.Error.isEmpty() || TQVMailItemText::KindOfClass(r.Item.ClassName) != mtkICalendar)
      continue;
    // Copies count as one event when all these fields agree. The zero character between them keeps
    // the boundaries apart, so "ab" with "c" does not equal "a" with "bc".
    const QString event = QStringList{r.Item.ClassName.toUpper(), r.Item.Subject, r.Item.StartDate.toString(Qt::ISODate),
                                      r.Item.DueDate.toString(Qt::ISODate), r.Item.EndDate.toString(Qt::ISODate),
                                      r.Item.Place, r.Item.PlainText}
                              .join(QChar(0));
    const auto seen = byEvent.constFind(event);
    // byEvent holds the position in shown. If the sent copy (2) comes first and the received one
    // (1) next, the latter takes over the same place; the original (0) then replaces that. On
    // equal rank the first one stays.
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
    // A task shows the date alone. An invalid time falls through to timeText and gives a blank.
    const auto when = [task](const QDateTime &aTime) {
      return task && aTime.isValid() ? QVDateTime::ShortDateText(aTime.date()) : timeText(aTime);
    };
    setRow(fItems, row, {when(item.StartDate), when(item.EndDate.isValid() ? item.EndDate : item.DueDate),
                         item.Subject, item.Place, senderName(fAccount, item)});
  }
  fItems->resizeColumnsToContents();
}
