/*
 * Builds the three panels the import window puts on its pages: progress counters with a bar, the
 * e-mail being looked at, and the contacts it is to be filed under. The import window pushes
 * values into them and reads the chosen contacts back through Targets(). The contact panel keeps
 * the default list it was last given, so the user's changes to the rows can be undone by Reset().
 * In the tree, hidden column 0 carries the contact key as text, column 1 the name and column 2 the
 * company tick. The progress setters pump the event loop so that a long run on the GUI thread
 * still repaints.
 */
#include "ImportEmailWindow.h"
#include "MailWindowParts.h"
#include "IQVCollaborationHost.h"

#include "VZUtils.h"
#include "FormUtilities.h"
#include "HelpRouter.h"
#include "OppGridView.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPrompts.h"
#include "VZFormRegRdr.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Splits on line feeds, drops one trailing carriage return per line and leaves blank lines out:
// "Ann\r\n\r\nBob" gives {Ann, Bob}, and an empty text gives an empty list.
QStringList textLines(const QString &aText)
{
  QStringList out;
  for (QString l : aText.split(QLatin1Char('\n'))) {
    if (l.endsWith(QLatin1Char('\r')))
      l.chop(1);
    if (!l.isEmpty())
      out << l;
  }
  return out;
}

} // namespace

// --- Progress ----------------------------------------------------------------------

TfrmEmailProgress::TfrmEmailProgress(QWidget *aParent) : QWidget(aParent)
{
  auto *form = new QFormLayout(this);
  lblCurrentEmail = new QLabel(QStringLiteral("0"), this);
  lblTotalEmail = new QLabel(QStringLiteral("0"), this);
  lblCurrentTask = new QLabel(tr("none"), this);
  lblCurrentTask->setWordWrap(true);
  lblMessageType = new QLabel(this);
  pbAutoEmail = new QProgressBar(this);
  pbAutoEmail->setObjectName(QStringLiteral("pbAutoEmail"));
  pbAutoEmail->setRange(0, 100);
  form->addRow(tr("Current Email:"), lblCurrentEmail);
  form->addRow(tr("Total Numer of Emails:"), lblTotalEmail);
  form->addRow(tr("Current Task:"), lblCurrentTask);
  form->addRow(tr("Overall Progress:"), pbAutoEmail);
  form->addRow(tr("Message Type:"), lblMessageType);
}

// Takes a zero-based index and shows it counted from one, so index 0 reads "1". The bar does not
// move until UpdateOverallProgressBar() is called.
void TfrmEmailProgress::UpdateCurrentEmail(int aIndex)
{
  fCurrentEmail = aIndex + 1;
  lblCurrentEmail->setText(QString::number(fCurrentEmail));
  // Repaints the label while an import loop holds the GUI thread. Waiting clicks are delivered
  // here too, so a button's slot may run before this returns.
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::UpdateTotalEmail(int aCount)
{
  fTotalEmail = aCount;
  lblTotalEmail->setText(QString::number(aCount));
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::UpdateOverallProgressBar()
{
  // Works from the two stored counts, so both must be set first. A zero total would divide by zero
  // and is shown as 0. Otherwise the percentage is rounded: 1 of 3 gives 33, 2 of 3 gives 67.
  pbAutoEmail->setValue(fTotalEmail == 0 || fCurrentEmail == 0
                            ? 0
                            : int(std::lround(double(fCurrentEmail) / fTotalEmail * 100)));
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::ResetOverallProgressBarTo100()
{
  // Fills the bar without touching the counts; a later UpdateOverallProgressBar() works the value
  // out from them again.
  pbAutoEmail->setValue(100);
}

void TfrmEmailProgress::UpdateCurrentTask(const QString &aText)
{
  lblCurrentTask->setText(aText);
  QCoreApplication::processEvents();
}

void TfrmEmailProgress::SetMessageType(bool aIncoming)
{
  lblMessageType->setText(aIncoming ? tr("Received") : tr("Sent"));
}

// --- The e-mail on display ---------------------------------------------------------

TfrmEmailInfo::TfrmEmailInfo(QWidget *aParent) : QWidget(aParent)
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *box = new QGroupBox(tr("Current Email Information:"), this);
  outer->addWidget(box);
  auto *form = new QFormLayout(box);
  edSender = new QLineEdit(box);
  edSender->setReadOnly(true);
  cbRecipients = new QComboBox(box);
  edSubject = new QLineEdit(box);
  edSubject->setReadOnly(true);
  reMessage = new QTextEdit(box);
  reMessage->setReadOnly(true);
  form->addRow(tr("Sender:"), edSender);
  form->addRow(tr("Recipient:"), cbRecipients);
  form->addRow(tr("Subject:"), edSubject);
  form->addRow(tr("Message:"), reMessage);
}

void TfrmEmailInfo::UpdateEmailInfoGW(const TGWApiMessagePtr &aMessage)
{
  // A null message leaves the previous e-mail on display. The test comes before the wait cursor is
  // set, because override cursors stack and each needs its own restore.
  if (!aMessage)
    return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const TQVPostOfficeGWMessage names(aMessage);
  edSender->setText(names.SenderDisplayName());
  cbRecipients->clear();
  // Recipients are numbered from 1 to RecipientCount() inclusive, not from 0.
  for (int i = 1; i <= names.RecipientCount(); ++i)
    cbRecipients->addItem(names.RecipientDisplayName(i));
  // With no recipients the index is -1, which is Qt's value for no selection.
  cbRecipients->setCurrentIndex(cbRecipients->count() > 0 ? 0 : -1);
  edSubject->setText(aMessage->Item().Subject);
  reMessage->setPlainText(aMessage->Item().PlainText);
  QGuiApplication::restoreOverrideCursor();
}

void TfrmEmailInfo::UpdateEmailInfoOL(const TOLEMail &aEmail)
{
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // Both lists come as text with one entry to a line. The addresses fill the recipient box; the
  // first name and first address also make up the sender.
  const QStringList names = textLines(aEmail.OLNameList), emails = textLines(aEmail.OLEMailList);
  cbRecipients->clear();
  cbRecipients->addItems(emails);
  cbRecipients->setCurrentIndex(emails.isEmpty() ? -1 : 0);
  edSender->clear();
  // The sender is written as "Name <address>" and stays blank unless both lists have a first
  // entry, so no half-filled text appears.
  if (!names.isEmpty() && !emails.isEmpty() && !emails.first().isEmpty())
    edSender->setText(names.first() + QStringLiteral(" <") + emails.first() + QStringLiteral(">"));
  edSubject->setText(aEmail.OLSubject);
  reMessage->setPlainText(aEmail.OLBody);
  QGuiApplication::restoreOverrideCursor();
}

// --- Target contacts ---------------------------------------------------------------

TfrmEmailTC::TfrmEmailTC(QWidget *aParent) : QWidget(aParent)
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto *box = new QGroupBox(tr("Target Contact Selection:"), this);
  outer->addWidget(box);
  auto *v = new QVBoxLayout(box);
  auto *top = new QHBoxLayout;
  auto *label = new QLabel(tr("Target Contact(s):"), box);
  cbSelectAll = new QCheckBox(tr("Select All"), box);
  top->addWidget(label);
  top->addStretch();
  top->addWidget(cbSelectAll);
  v->addLayout(top);
  tlTargetContacts = new QTreeWidget(box);
  tlTargetContacts->setObjectName(QStringLiteral("tlTargetContacts"));
  tlTargetContacts->setRootIsDecorated(false);
  tlTargetContacts->setColumnCount(3);
  tlTargetContacts->setHeaderLabels({QString(), tr("Contact"), tr("Add to Contact's Company")});
  // The key is kept in the row itself, so addRow(), Targets() and the Open button need no separate
  // list that could fall out of step with the tree.
  tlTargetContacts->setColumnHidden(0, true);
  tlTargetContacts->header()->setSectionResizeMode(1, QHeaderView::Stretch);
  label->setBuddy(tlTargetContacts);
  v->addWidget(tlTargetContacts);
  auto *buttons = new QHBoxLayout;
  // The buttons carry the hints' texts; the access keys are the popup
  // menu's, so that they do not take the window's own.
  btnNewPerson = QVNamedButton(tr("Create New Person"), box, "btnNewPerson");
  btnNewCompany = QVNamedButton(tr("Create New Company"), box, "btnNewCompany");
  btnSelect = QVNamedButton(tr("Select Target Contacts"), box, "btnSelect");
  btnRemove = QVNamedButton(tr("Remove Current Target Contact"), box, "btnRemove");
  btnOpen = QVNamedButton(tr("Open Current Target Contact"), box, "btnOpen");
  btnReset = QVNamedButton(tr("Reset to Default Target Contacts"), box, "btnReset");
  for (QPushButton *b : {btnNewPerson, btnNewCompany, btnSelect, btnRemove, btnOpen, btnReset})
    b->setToolTip(b->text());
  // With this policy Qt builds the popup menu from the tree's own actions, in the order they are
  // added below.
  tlTargetContacts->setContextMenuPolicy(Qt::ActionsContextMenu);
  // The person entry must stay first: SetContactTypeNames() finds it as action 0.
  const std::pair<QPushButton *, QString> items[] = {
      {btnNewPerson, tr("&Create New Person")},         {btnNewCompany, tr("C&reate New Organization")},
      {btnSelect, tr("&Select Target Contacts")},       {btnRemove, tr("R&emove Current Target Contact")},
      {btnOpen, tr("&Open Current Target Contact")},    {btnReset, tr("&Reset to Default Target Contacts")}};
  for (const auto &[b, caption] : items) {
    auto *a = new QAction(caption, tlTargetContacts);
    // The menu goes through the button's click(), which does nothing while the button is disabled,
    // so EnableComponents() governs the menu commands as well.
    connect(a, &QAction::triggered, b, &QPushButton::click);
    tlTargetContacts->addAction(a);
  }
  auto *grid = new QVBoxLayout;
  for (QPushButton *b : {btnNewPerson, btnNewCompany, btnSelect, btnRemove, btnOpen, btnReset})
    grid->addWidget(b);
  buttons->addLayout(grid);
  buttons->addStretch();
  v->addLayout(buttons);
  connect(btnNewPerson, &QPushButton::clicked, this, [this] { newContact(1); });
  connect(btnNewCompany, &QPushButton::clicked, this, [this] { newContact(2); });
  connect(btnSelect, &QPushButton::clicked, this, &TfrmEmailTC::selectTargets);
  // Deleting an item takes it out of the tree, and with no current row this deletes a null
  // pointer, which does nothing. The default list is untouched, so Reset() brings a removed
  // default back.
  connect(btnRemove, &QPushButton::clicked, this, [this] { delete tlTargetContacts->currentItem(); });
  connect(btnOpen, &QPushButton::clicked, this, [this] {
    QTreeWidgetItem *item = tlTargetContacts->currentItem();
    IQVCollaborationHost *host = QVCollaborationHost();
    if (item && host)
      host->OpenContact(item->text(0).toInt(), QString(), -1);
  });
  connect(btnReset, &QPushButton::clicked, this, &TfrmEmailTC::Reset);
  // This ticks the company column of the rows present at that moment; it does not select rows, and
  // rows added later keep their own tick.
  connect(cbSelectAll, &QCheckBox::toggled, this, [this](bool aOn) {
    for (int i = 0; i < tlTargetContacts->topLevelItemCount(); ++i)
      tlTargetContacts->topLevelItem(i)->setCheckState(2, aOn ? Qt::Checked : Qt::Unchecked);
  });
  // New contacts are made by the program's quick-add window.
  btnNewPerson->setVisible(QVCollaborationHost() != nullptr);
  // Whether a host exists is looked up once, here, so it has to be in place before the panel is
  // built for these two buttons to show.
  btnNewCompany->setVisible(QVCollaborationHost() != nullptr);
  // The panel starts disabled and waits for EnableComponents(true).
  EnableComponents(false);
}

// An empty name keeps the caption from the constructor. A person name of "Client" gives "Create
// New Client" on the button, its hint and the menu entry.
void TfrmEmailTC::SetContactTypeNames(const QString &aPerson, const QString &aCompany)
{
  const QList<QAction *> menu = tlTargetContacts->actions();
  if (!aPerson.isEmpty()) {
    btnNewPerson->setText(tr("Create New %1").arg(aPerson));
    btnNewPerson->setToolTip(btnNewPerson->text());
    if (!menu.isEmpty())
      menu.at(0)->setText(tr("&Create New %1").arg(aPerson));
  }
  if (!aCompany.isEmpty()) {
    btnNewCompany->setText(tr("Create New %1").arg(aCompany));
    btnNewCompany->setToolTip(btnNewCompany->text());
  }
}

// A contact key appears once in the tree. A second target with the same key is dropped, and the
// first row keeps its name and tick.
void TfrmEmailTC::addRow(const TQVTargetContact &aTarget)
{
  for (int i = 0; i < tlTargetContacts->topLevelItemCount(); ++i)
    if (tlTargetContacts->topLevelItem(i)->text(0).toInt() == aTarget.NAKey)
      return;
  auto *item = new QTreeWidgetItem(tlTargetContacts, {QString::number(aTarget.NAKey), aTarget.DisplayName});
  item->setCheckState(2, aTarget.AddToCompany ? Qt::Checked : Qt::Unchecked);
  // The first row added becomes current, so Open and Remove have something to act on.
  if (!tlTargetContacts->currentItem())
    tlTargetContacts->setCurrentItem(item);
}

// Replaces both the remembered defaults and the rows. Reset() passes the remembered list itself
// in, so that list must not be emptied before the loop has read it.
void TfrmEmailTC::SetDefaults(const QList<TQVTargetContact> &aTargets)
{
  fDefaultTargetContacts = aTargets;
  ClearTreeList();
  for (const TQVTargetContact &t : aTargets)
    addRow(t);
}

// Reads the rows as they now stand, with the user's additions, removals and ticks, in tree order.
QList<TQVTargetContact> TfrmEmailTC::Targets() const
{
  QList<TQVTargetContact> out;
  for (int i = 0; i < tlTargetContacts->topLevelItemCount(); ++i) {
    const QTreeWidgetItem *item = tlTargetContacts->topLevelItem(i);
    out << TQVTargetContact{item->text(0).toInt(), item->text(1), item->checkState(2) == Qt::Checked};
  }
  return out;
}

void TfrmEmailTC::Reset()
{
  SetDefaults(fDefaultTargetContacts);
  // Unticking the box would otherwise fire its toggled slot and clear the company tick on every
  // row, undoing the defaults just restored.
  const QSignalBlocker block(cbSelectAll);
  cbSelectAll->setChecked(false);
}

void TfrmEmailTC::EnableComponents(bool aEnabled)
{
  // The list's type is spelled out because the members are pointers to different widget classes,
  // from which no common type would be deduced.
  for (QWidget *w : std::initializer_list<QWidget *>{cbSelectAll, tlTargetContacts, btnNewPerson, btnNewCompany,
                                                      btnSelect, btnRemove, btnOpen, btnReset})
    w->setEnabled(aEnabled);
}

// Empties the rows only; the remembered defaults stay available to Reset().
void TfrmEmailTC::ClearTreeList()
{
  tlTargetContacts->clear();
}

void TfrmEmailTC::newContact(int aConType)
{
  // The key starts at -1, so a quick-add that reports success without setting one is still turned
  // away by the test below.
  int key = -1;
  IQVCollaborationHost *host = QVCollaborationHost();
  if (!host || !host->QuickAddContactGetKey(aConType, key) || key < 0)
    return;
  TQVDatamod *datamod = QVDatamod();
  const QString name = datamod ? datamod->GetContactDisplayNameFromKey(key) : QString();
  // A contact whose name cannot be found gets no row. A new one starts without the company tick.
  if (!name.isEmpty())
    addRow({key, name, false});
}

void TfrmEmailTC::selectTargets()
{
  IQVContactPicker *picker = QVContactPicker();
  TDblStrList pairs;
  // Backing out of the picker leaves the rows as they were; a successful pick adds to them rather
  // than replacing them.
  if (!picker || !picker->PickContactPairs(pairs, pckAllContacts, false))
    return;
  // Rows of the pair list count from 0 but its columns from 1: column 1 holds the key, column 2
  // the name.
  for (int i = 0; i < pairs.Count(); ++i)
    addRow({pairs.GetItem(1, i).toInt(), pairs.GetItem(2, i), false});
}
