/*
 * Builds the add-in's windows and puts them behind the IQVAddinUI calls. TQVAddinWindowsUI makes
 * its dialogs as local objects, runs them over the active window and returns the answer, so a
 * caller never holds a window. Options make a round trip: TfrmOptions turns them into a
 * TQVOptionsChoice, shows that in radio groups whose button ids are the option values, and the
 * choice read back is applied to the options after OK. The launch window is driven from outside
 * instead: it is shown around a TQVLaunchWait, whose Run gives the result.
 */
#include "AddinDialogs.h"

#include "AddinOLContactSync.h"

#include "COMIntegration.h"
#include "HelpRouter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Fills the box with one radio button per text and uses the text's position as the button's id.
// That id is the value the option takes: with the third outgoing text checked, checkedId() gives
// 2. Putting a text in between or changing the order would therefore change the meaning of values
// already saved. The box owns the group, the layout and the buttons.
QButtonGroup *radioGroup(QGroupBox *aBox, const QString &aName, const QStringList &aItems)
{
  aBox->setObjectName(aName);
  auto *group = new QButtonGroup(aBox);
  auto *layout = new QVBoxLayout(aBox);
  for (int i = 0; i < aItems.size(); ++i) {
    auto *b = new QRadioButton(aItems[i], aBox);
    group->addButton(b, i);
    layout->addWidget(b);
  }
  return group;
}

// An index without a button changes nothing. If a stored value were 5, a fresh group would stay
// unchecked, checkedId() would give -1, and read() and Choice() would keep the 5.
void check(QButtonGroup *aGroup, int aIndex)
{
  if (QAbstractButton *b = aGroup->button(aIndex))
    b->setChecked(true);
}

// Null when no window of this application is active; the dialogs then open without a parent.
QWidget *foreground()
{
  return QApplication::activeWindow();
}

} // namespace

TfrmLaunch::TfrmLaunch(TQVLaunchWait &aWait, QWidget *aParent) : QDialog(aParent), fWait(aWait)
{
  setObjectName(QStringLiteral("frmLaunch"));
  setWindowTitle(tr("Launching Quorvane"));
  setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint);
  auto *layout = new QVBoxLayout(this);
  auto *text = new QLabel(tr("Launching Quorvane Please Wait . . . "), this);
  text->setObjectName(QStringLiteral("lblWait"));
  layout->addWidget(text);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttons->setObjectName(QStringLiteral("btnCancel"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, &fWait, &TQVLaunchWait::Cancel);
  connect(&fWait, &TQVLaunchWait::Finished, this, &QDialog::close);
}

// Uses show() rather than exec(), as the wait itself holds control until it ends. Modality has to
// be set before the window is shown, since Qt does not apply it to a visible one.
bool TfrmLaunch::Run()
{
  setModal(true);
  show();
  raise();
  return fWait.Run();
}

// Esc arrives here. It is passed on as a cancel, and the base method is left out so that the
// window does not hide on its own; WaitForLaunch destroys it once Run has returned.
void TfrmLaunch::reject()
{
  fWait.Cancel();
}

TfrmOptions::TfrmOptions(const TQVAddinEmailOptions &aOptions, QWidget *aParent)
    : QDialog(aParent), fChoice(TQVOptionsChoice::FromOptions(aOptions))
{
  setObjectName(QStringLiteral("frmOptions"));
  setWindowTitle(tr("Options"));
  auto *tabs = new QTabWidget(this);
  auto *page = new QWidget(tabs);
  tabs->addTab(page, tr("E-Mail"));
  auto *pageLayout = new QVBoxLayout(page);
  auto *outgoing = new QGroupBox(tr("How should e-mail messages BEING SENT be added to Quorvane?"), page);
  fOutgoing = radioGroup(outgoing, QStringLiteral("rgOutgoing"),
                         {tr("&Always add them to Quorvane"), tr("&Prompt me each time BEFORE sending an e-mail"),
                          tr("&Never add them to Quorvane")});
  auto *contacts = new QGroupBox(tr("How should any selected e-mail messages be added to Quorvane?"), page);
  fAddEmailContacts =
      radioGroup(contacts, QStringLiteral("rgAddEmailContacts"),
                 {tr("Automatically add &selected e-mail messages to Quorvane"),
                  tr("&Manually choose from a list of CONTACTS to add selected e-mails")});
  fPromptBox = new QGroupBox(tr("How should Quorvane handle creation of new contacts?"), page);
  fPrompt = radioGroup(fPromptBox, QStringLiteral("rgPromptContactCreation"),
                       {tr("Automatically &create contacts"), tr("P&rompt me before a new contact is created")});
  pageLayout->addWidget(outgoing);
  pageLayout->addWidget(contacts);
  pageLayout->addWidget(fPromptBox);
  pageLayout->addStretch(1);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  fReset = buttons->addButton(tr("R&eset Defaults"), QDialogButtonBox::ResetRole);
  fReset->setObjectName(QStringLiteral("btnResetDefaults"));
  auto *layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    read();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // idClicked comes from a real click, not from setChecked, so showChoice does not set this off
  // again. read() has to come first: showChoice writes all three groups from fChoice, and an
  // outgoing choice just made but not yet read would jump back to its former value.
  connect(fAddEmailContacts, &QButtonGroup::idClicked, this, [this](int aId) {
    read();
    fChoice.ClickAddEmailContacts(aId);
    showChoice(fChoice);
  });
  // No read() is needed, since the reset sets all three choices anew. The result is only shown;
  // the caller's options stay as they were until OK.
  connect(fReset, &QPushButton::clicked, this, [this] {
    fChoice.ResetDefaults();
    showChoice(fChoice);
  });
  showChoice(fChoice);
}

void TfrmOptions::showChoice(const TQVOptionsChoice &aChoice)
{
  check(fOutgoing, aChoice.Outgoing);
  check(fAddEmailContacts, aChoice.AddEmailContacts);
  check(fPrompt, aChoice.PromptContactCreation);
  fPromptBox->setEnabled(aChoice.PromptCreationEnabled);
}

// Starts from fChoice and overlays the checked buttons, so a group with nothing checked (id -1)
// keeps the value it was given. It works after the dialog has closed too, as the controls live as
// long as the dialog.
TQVOptionsChoice TfrmOptions::Choice() const
{
  TQVOptionsChoice c = fChoice;
  if (fOutgoing->checkedId() >= 0)
    c.Outgoing = fOutgoing->checkedId();
  if (fAddEmailContacts->checkedId() >= 0)
    c.AddEmailContacts = fAddEmailContacts->checkedId();
  if (fPrompt->checkedId() >= 0)
    c.PromptContactCreation = fPrompt->checkedId();
  c.PromptCreationEnabled = fPromptBox->isEnabled();
  return c;
}

// Leaves PromptCreationEnabled alone: that one follows from the choices made in fChoice and goes
// to the controls, not back.
void TfrmOptions::read()
{
  if (fOutgoing->checkedId() >= 0)
    fChoice.Outgoing = fOutgoing->checkedId();
  if (fAddEmailContacts->checkedId() >= 0)
    fChoice.AddEmailContacts = fAddEmailContacts->checkedId();
  if (fPrompt->checkedId() >= 0)
    fChoice.PromptContactCreation = fPrompt->checkedId();
}

TfrmMessageDialog::TfrmMessageDialog(const QString &aText, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmMessageDialog"));
  setWindowTitle(QStringLiteral("Quorvane"));
  // Adds to the flags a dialog already has, where TfrmLaunch replaces them.
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint);
  auto *layout = new QVBoxLayout(this);
  auto *label = new QLabel(aText, this);
  label->setObjectName(QStringLiteral("lblMessage"));
  label->setWordWrap(true);
  layout->addWidget(label);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Ties the window to the size its layout asks for, so it grows with the wrapped text and cannot
  // be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

TfrmAbout::TfrmAbout(QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(tr("About"));
  auto *layout = new QHBoxLayout(this);
  auto *picture = new QLabel(this);
  picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  picture->setAlignment(Qt::AlignTop);
  layout->addWidget(picture);
  auto *right = new QVBoxLayout;
  auto *name = new QLabel(QStringLiteral("<b>Quorvane</b>"), this);
  name->setObjectName(QStringLiteral("lblProgramName"));
  right->addWidget(name);
  right->addWidget(new QLabel(tr("Version") + QStringLiteral("  7.4.1"), this));
  right->addWidget(new QLabel(tr("Compiled:") + QStringLiteral("  12 / 2008"), this));
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Help, this);
  right->addStretch(1);
  right->addWidget(buttons);
  layout->addLayout(right);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  // The path is built from the folder of this program's own help file, with the file name
  // replaced. Without a router the button does nothing.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [] {
    // The main program's installed help pages, beside this program's.
    const QString file =
        QFileInfo(THTMLhelpRouter::ApplicationHelpFile()).absoluteDir().filePath(QStringLiteral("qv.chm"));
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(file, QStringLiteral("Outlook_Email_Import.htm"));
  });
}

void TQVAddinWindowsUI::ShowMessage(const QString &aText)
{
  QMessageBox::information(foreground(), QStringLiteral("Quorvane"), aText);
}

void TQVAddinWindowsUI::ShowError(const QString &aText)
{
  QMessageBox::critical(foreground(), QStringLiteral("Error"), aText);
}

bool TQVAddinWindowsUI::AskMessageDialog(const QString &aText)
{
  TfrmMessageDialog dlg(aText, foreground());
  return dlg.exec() == QDialog::Accepted;
}

bool TQVAddinWindowsUI::WaitForLaunch(TQVLaunchWait &aWait)
{
  TfrmLaunch dlg(aWait, foreground());
  return dlg.Run();
}

// Cancel leaves aOptions untouched. Save is not called here, so after a true result storing the
// options is up to the caller.
bool TQVAddinWindowsUI::ShowOptionsDialog(TQVAddinEmailOptions &aOptions)
{
  TfrmOptions dlg(aOptions, foreground());
  if (dlg.exec() != QDialog::Accepted)
    return false;
  dlg.Choice().ApplyTo(aOptions);
  return true;
}

void TQVAddinWindowsUI::ShowAbout()
{
  TfrmAbout dlg(foreground());
  dlg.exec();
}

// The form gets plain pointers to the data module and the Outlook object; both must stay alive
// until exec() returns.
bool TQVAddinWindowsUI::ShowContactSync(TQVDatamod &aDatamod, TOLApiApplication *aOLApp,
                                        const TSelectGroup &aSelectGroup)
{
  TfrmAddinOLContactSync form(aOLApp, &aDatamod, aSelectGroup, QApplication::activeWindow());
  return form.exec() == QDialog::Accepted;
}
