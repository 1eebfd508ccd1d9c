/*
 * Lets the user write items: an editor for the user's own tasks, appointments and notes, and a
 * window for new mail. The editor copies the item's values into widgets, and SaveItem writes them
 * back and either saves or sends. The mail window collects recipients, subject and text and passes
 * them to QVSendPlainMail, which creates, fills and sends the draft. In both, post office errors
 * are reported in a message box and the window stays open, so the input is kept and the user can
 * try again.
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

// --- Editing an own item -------------------------------------------------------------

bool TfrmPOItemEditor::Edits(const TOLApiItem &aItem)
{
  // Upper-casing makes the prefix tests ignore case, and a prefix also covers derived classes:
  // "IPM.Task.X" counts as a task. A name in ReceivedByName marks a received item, which is viewed
  // rather than edited.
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
  // A missing start becomes the current time. A missing end is start plus 3600 seconds for an
  // appointment, so 10:00 gives 11:00; a missing due date is the start itself.
  const QDateTime start = aItem.Start().isValid() ? aItem.Start() : now;
  dtStart = dateEdit("dtStart", start);
  const QDateTime end = fAppointment ? (aItem.End().isValid() ? aItem.End() : start.addSecs(3600))
                                     : (aItem.DueDate().isValid() ? aItem.DueDate() : start);
  dtEnd = dateEdit("dtEnd", end);
  // An appointment's end moves with its start, keeping its length.
  if (fAppointment)
    connect(dtStart, &QDateTimeEdit::dateTimeChanged, this,
            [this, previous = start](const QDateTime &aStart) mutable {
              // Moving the start from 10:00 to 10:30 gives 1800 seconds, so an end of 11:00
              // becomes 11:30. previous is kept up to date so that the next change is measured
              // from 10:30.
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
    // The fields a kind does not use are still children of the dialog; without hide() they would
    // appear on top of the others, outside the form.
    dtStart->hide();
    dtEnd->hide();
  }
  if (fAppointment)
    form->addRow(tr("&Location:"), edLocation);
  else
    edLocation->hide();
  // Only an item that goes to others gets a To line. edTo therefore also serves as the sign by
  // which SaveItem sends instead of saving.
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
  // The fields are set anew at each attempt, so a retry after a failure carries the latest input.
  fItem.SetSubject(edSubject->text());
  fItem.SetBody(meBody->toPlainText());
  // A note's hidden date fields still hold the defaults filled in by the constructor, so they must
  // not be written to the item.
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
  // Both name and address go into the list, so typing either one completes. Cards that cannot be
  // parsed are skipped.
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
  // Adding B to "A" gives "A; B", with the semicolon that QVSendPlainMail splits on; a blank line
  // takes the address alone.
  const QString current = fTo->text().trimmed();
  fTo->setText(current.isEmpty() ? aAddress : current + QLatin1String("; ") + aAddress);
}

// Every number but 9 leads to the To line.
void TfrmPONewMail::FocusField(int aField)
{
  // 9 is the body in the command interface's numbering.
  (aField == 9 ? static_cast<QWidget *>(fBody) : fTo)->setFocus();
}

// Returns the sent message, or null after telling the user why nothing was sent, so callers need
// no message of their own. aParent may be null; the title is then empty.
TGWApiMessagePtr QVSendPlainMail(QWidget *aParent, const TGWApiAccountPtr &aAccount, const QString &aClassName,
                                 const QString &aTo, const QString &aSubject, const QString &aBody)
{
  const QString title = aParent ? aParent->windowTitle() : QString();
  // Empty parts are dropped: "A;;B" gives two recipients, and an empty line none, which is refused
  // below before any draft exists.
  const QStringList to = aTo.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (to.isEmpty()) {
    QMessageBox::warning(aParent, title, QObject::tr("Name at least one recipient."));
    return nullptr;
  }
  try {
    // The draft, its filling and its sending are one transaction of the
    // post office: a mail that cannot leave leaves no draft behind.
    TGWApiMessagePtr sent;
    // sent is declared outside because it has to outlive the lambda that fills it.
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
  // The window is passed as parent so that warnings carry its title.
  return QVSendPlainMail(this, fAccount, QStringLiteral("GW.MESSAGE.MAIL"), fTo->text(), fSubject->text(),
                         fBody->toPlainText()) != nullptr;
}
