/*
 * Builds the pages of the options dialog and moves values between their widgets, fSettings and the
 * registry. buildPages makes one widget for each entry of TQVOptionsSettings::Controls() through
 * makeControl, which files it in fControls under its property name, and then adds the rows that
 * need their own code. LoadOptions, applyEnabling and SaveOptions find the widgets again through
 * that map, so buildPages has to run before them. LoadOptions goes from TQVRegRdr to fSettings to
 * the widgets, and SaveOptions goes the opposite way. The group pickers and the security check
 * boxes write to fSettings while the dialog is open, so SaveOptions does not read those rows back.
 */
#include "QVOptions.h"

#include "IQVShellHost.h"

#include "FormUtilities.h"
#include "HelpRouter.h"
#include "PropVSFrame.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVRegRdr.h"
#include "Records.h"
#include "VZFormRegRdr.h"
#include "VZWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using S = TQVOptionControl;

const QString kQAPrompt = QStringLiteral(
    "If a new contact is created and they are not made a member of group that you have access to, you will not be "
    "able to see them after they are created.  Please select a group for these newly created contacts.");
const QString kEIPrompt = QStringLiteral(
    "The email import process can create new contacts which means that if they are not made a member of a group "
    "that you have access to, you will not be able to see them after they are creted.  Please select a group for "
    "these newly created contacts.");

// The pickers and the mail system's mode come from the program's shell
// host; without one their buttons stay disabled and no mail system is
// assumed.
bool groupWiseMode()
{
  IQVShellHost *host = QVShellHost();
  return host && host->GroupWiseMode();
}

bool outlookMode()
{
  IQVShellHost *host = QVShellHost();
  return host && host->OutlookMode();
}

} // namespace

// Relies on the shape of a page: a QVBoxLayout whose item at index 1 is the form. The casts are
// not checked, so an item put in front of the form would make this return the wrong thing. Items
// added after the form do no harm.
static QFormLayout *formOf(QWidget *aPage)
{
  auto *v = static_cast<QVBoxLayout *>(aPage->layout());
  return static_cast<QFormLayout *>(v->itemAt(1)->layout());
}

// Adds one catalogue entry to the page's form and picks the widget by the first test that fits:
// channel, mail group, bool, choice, months, and a line edit for the rest. The order matters,
// because a mail group entry would otherwise get a plain check box without its frame. Outside the
// first two cases the option's Kind is read, so such a property must be known to
// TQVOptionsSettings::Option.
QWidget *TfrmQVOptions::makeControl(const TQVOptionControl &aControl, QWidget *aPage)
{
  const TQVRegOption *o = TQVOptionsSettings::Option(QLatin1String(aControl.Property));
  QFormLayout *form = formOf(aPage);
  QString caption = QString::fromLatin1(aControl.Caption);
  const QString prop = QLatin1String(aControl.Property);
  if (prop == QLatin1String("OpenCompanyWithPerson") || prop == QLatin1String("CDShowCompPAWithPerson") ||
      prop == QLatin1String("CDPersDefaultInfoTab") || prop == QLatin1String("CDCompDefaultInfoTab")) {
    // These four captions mention contact kinds that a database can rename. If word 2001 were
    // "Client", the caption "Open Company with Person" would end in "Client".
    caption.replace(QStringLiteral("Person"), word(2001, QStringLiteral("Person")), Qt::CaseInsensitive);
    caption.replace(QStringLiteral("Company"), word(2002, QStringLiteral("Company")), Qt::CaseInsensitive);
  }
  static const QMap<QString, int> autoFillWords{{"CAEAutoFillSalutation", 2101}, {"CAEAutoFillFName", 2102},
                                                {"CAEAutoFillMName", 2103},      {"CAEAutoFillLName", 2104},
                                                {"CAEAutoFillGenQual", 2105}};
  // For the five name parts the database word replaces the whole caption, and the catalogue
  // caption serves as its fallback.
  if (autoFillWords.contains(prop))
    caption = word(autoFillWords.value(prop), caption);

  QWidget *w = nullptr;
  // The channel has two widgets for one value, so it returns early and is not put in fControls.
  // Code that loops over the catalogue has to recognise it by its style and use fGW and fSMTP
  // instead.
  if (aControl.Style == S::osChannel) {
    auto *box = new QGroupBox(caption, aPage);
    auto *h = new QHBoxLayout(box);
    fGW = new QRadioButton(QStringLiteral("GroupWise"), box);
    fSMTP = new QRadioButton(QStringLiteral("SMTP"), box);
    h->addWidget(fGW);
    h->addWidget(fSMTP);
    h->addStretch(1);
    form->addRow(box);
    // One connection is enough: the two buttons share a parent and exclude each other, so choosing
    // SMTP after GroupWise also toggles fGW.
    connect(fGW, &QRadioButton::toggled, this, [this] { applyEnabling(); });
    return box;
  }
  static const QMap<QString, QString> mailGroups{
      {"DontShowMailDialogConfirm", "Quorvane Mail Dialog / GroupWise Mail Dialog"},
      {"ShowOLEmailImportDlgConfirm", "Outlook Email Import"}};
  // Each of these check boxes gets a group box of its own as parent, which lets buildPages hide
  // the box and its title through parentWidget().
  if (mailGroups.contains(prop)) {
    auto *box = new QGroupBox(mailGroups.value(prop), aPage);
    auto *v = new QVBoxLayout(box);
    auto *cb = new QCheckBox(caption, box);
    v->addWidget(cb);
    form->addRow(box);
    w = cb;
  } else if (o->Kind == TQVRegOption::okBool) {
    auto *cb = new QCheckBox(caption, aPage);
    form->addRow(cb);
    w = cb;
  } else if (aControl.Style == S::osChoice) {
    // The combo stays empty here, because some of its lists depend on the loaded settings.
    // LoadOptions fills it.
    auto *combo = new QComboBox(aPage);
    form->addRow(caption, combo);
    w = combo;
  } else if (o->Kind == TQVRegOption::okInteger && aControl.Style == S::osMonths) {
    auto *spin = new QSpinBox(aPage);
    // The spin box forces values into its range, so a stored 25 for EVOppNumOfHistories shows as
    // 10 and is saved as 10. Without a range set here Qt's default upper limit of 99 would apply
    // to the others.
    spin->setRange(0, prop == QLatin1String("EVOppNumOfHistories") ? 10 : 9999);
    form->addRow(caption, spin);
    w = spin;
  } else {
    auto *edit = new QLineEdit(aPage);
    if (aControl.Style == S::osPassword)
      edit->setEchoMode(QLineEdit::Password);
    form->addRow(caption, edit);
    w = edit;
  }
  w->setObjectName(prop);
  // LoadOptions, SaveOptions and Control() depend on this entry; a widget missing from the map is
  // neither filled nor read by the catalogue loops.
  fControls.insert(prop, w);
  return w;
}

// Adds a group box with a check list and its Up, Down and Default buttons to the page. The new
// list is handed back through aList, which is one of the dialog's members, so LoadOptions and
// SaveOptions can reach it later.
void TfrmQVOptions::addOrderedList(QWidget *aPage, const QString &aCaption, QListWidget *&aList,
                                   const QString &aConfirm, void (*aDefault)(TDblStrList &))
{
  auto *box = new QGroupBox(aCaption, aPage);
  auto *h = new QHBoxLayout(box);
  aList = new QListWidget(box);
  QListWidget *list = aList;
  h->addWidget(list, 1);
  auto *col = new QVBoxLayout;
  auto *up = new QPushButton(QStringLiteral("Up"), box);
  auto *down = new QPushButton(QStringLiteral("Down"), box);
  auto *def = new QPushButton(QStringLiteral("Default"), box);
  up->setToolTip(QStringLiteral("Move up (Ctrl+J)"));
  down->setToolTip(QStringLiteral("Move down (Ctrl+K)"));
  def->setToolTip(QStringLiteral("Default"));
  // No row is current in a new list, so both buttons start disabled; the handler below enables
  // them once there is one.
  up->setEnabled(false);
  down->setEnabled(false);
  col->addWidget(up);
  col->addWidget(down);
  col->addWidget(def);
  col->addStretch(1);
  h->addLayout(col);
  formOf(aPage)->addRow(box);
  // The row is -1 when the list loses its current entry, for instance when it is emptied, and then
  // both buttons go grey again. The first and last rows get no special treatment here.
  connect(list, &QListWidget::currentRowChanged, box, [up, down](int aRow) {
    up->setEnabled(aRow >= 0);
    down->setEnabled(aRow >= 0);
  });
  connect(up, &QPushButton::clicked, list, [list] { TVZUI::ListBoxMoveSelectedItemUp(list); });
  connect(down, &QPushButton::clicked, list, [list] { TVZUI::ListBoxMoveSelectedItemDown(list); });
  // Restores the built-in order in the widget alone. fSettings takes the new order when
  // SaveOptions reads the list, so closing without Save drops it. No and Cancel both leave the
  // list as it is.
  connect(def, &QPushButton::clicked, list, [this, list, aConfirm, aDefault] {
    if (QMessageBox::question(this, windowTitle(), aConfirm,
                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel) != QMessageBox::Yes)
      return;
    TDblStrList builtIn;
    aDefault(builtIn);
    TVZUI::FillCheckListBox(list, builtIn);
  });
  // Ctrl+J / Ctrl+K move the selected entry, as the buttons do.
  auto *moveUp = new QAction(list);
  moveUp->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_J)});
  // The keys work just in the list that has the focus. The Company page holds two such lists, and
  // with a window-wide shortcut Qt would find the same key twice and trigger neither action.
  moveUp->setShortcutContext(Qt::WidgetShortcut);
  connect(moveUp, &QAction::triggered, list, [list] { TVZUI::ListBoxMoveSelectedItemUp(list); });
  auto *moveDown = new QAction(list);
  moveDown->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_K)});
  moveDown->setShortcutContext(Qt::WidgetShortcut);
  connect(moveDown, &QAction::triggered, list, [list] { TVZUI::ListBoxMoveSelectedItemDown(list); });
  // An action's shortcut has no effect until the action is added to a widget.
  list->addAction(moveUp);
  list->addAction(moveDown);
}

// Creates everything in a fixed order: first the pages, then the catalogue controls, then the rows
// and connections that look those controls up in fControls, and last the stretch below each form.
// It is meant to run once, since a second run would add each row again.
void TfrmQVOptions::buildPages()
{
  // Every page of the navigation exists, even one without catalogue controls.
  for (const QString &main : fMainTabList) {
    const QStringList subs = fSubTabLists.value(main);
    if (subs.isEmpty())
      page(main, QString());
    for (const QString &sub : subs)
      page(main, sub);
  }
  // subName turns the catalogue's sub page into the navigation name. The "Person" and "Company"
  // lists further down use the same mapping, so they land on the page that holds the matching
  // catalogue controls.
  for (const TQVOptionControl &c : TQVOptionsSettings::Controls())
    makeControl(c, page(QLatin1String(c.Page), subName(QLatin1String(c.SubPage))));

  // The telephony device: chosen from the devices the program can dial
  // through, shown in "Selected Device".
  {
    auto *device = static_cast<QLineEdit *>(fControls.value(QStringLiteral("TAPIDevice")));
    QFormLayout *form = formOf(page(QStringLiteral("TAPI"), QString()));
    int row = -1;
    QFormLayout::ItemRole role;
    // The button belongs directly under the device field wherever the catalogue put it: with the
    // field in row 1, the button is inserted as row 2.
    form->getWidgetPosition(device, &row, &role);
    fSelectDevice = new QPushButton(QStringLiteral("&Select Device"), device->parentWidget());
    fSelectDevice->setObjectName(QStringLiteral("btnSelectDevice"));
    form->insertRow(row + 1, QString(), fSelectDevice);
    connect(fSelectDevice, &QPushButton::clicked, this, [this, device] {
      // The host gets a copy of the shown name and may change it. The field takes the result just
      // when the host answers true, and SaveOptions later reads it from there like other text.
      QString name = device->text();
      if (QVShellHost() && QVShellHost()->SelectTapiDevice(name))
        device->setText(name);
    });
  }

  // Main grid default, written with the other options on Save.
  {
    QWidget *p = page(QStringLiteral("General"), QString());
    auto *row = new QHBoxLayout;
    fDefaultGF = new QLineEdit(p);
    fDefaultGF->setObjectName(QStringLiteral("edtDefaultGF"));
    fDefaultGF->setReadOnly(true);
    auto *pick = new QPushButton(QStringLiteral("..."), p);
    pick->setObjectName(QStringLiteral("btnDefaultGF"));
    pick->setEnabled(QVShellHost() != nullptr);
    row->addWidget(fDefaultGF, 1);
    row->addWidget(pick);
    // Row 0 puts this above the catalogue rows, which are already in the form.
    formOf(p)->insertRow(0, QStringLiteral("Default Group / Filter"), row);
    connect(pick, &QPushButton::clicked, this, [this] {
      // The host works on copies, so a pick that is called off leaves fSettings unchanged.
      TDefaultGFMode mode = fSettings.DefaultGFMode;
      int k = fSettings.DefaultGF;
      if (!QVShellHost() || !QVShellHost()->PickDefaultGF(mode, k))
        return;
      // fSettings takes the pair as well as the registry; otherwise the later fSettings.Save would
      // work from the choice that was loaded and not from the one just made.
      fSettings.DefaultGFMode = mode;
      fSettings.DefaultGF = k;
      // The choice stands at once: Cancel keeps it.
      TQVRegRdr reg;
      reg.SetMSGDefaultGFMode(mode);
      reg.SetMSGDefaultGF(k);
      showDefaultGF();
    });
  }
  // Security groups for new contacts.
  auto securityRow = [this](const QString &aSub, QLineEdit *&aEdit, int TQVOptionsSettings::*aGroup,
                            bool TQVOptionsSettings::*aShow, const QString &aPrompt, const QString &aCheckCaption) {
    // Both security rows share this code; the pointers to members say which group key and which
    // flag of fSettings a row edits. The handlers copy these pointers, because they run long after
    // this call has returned.
    QWidget *p = page(QStringLiteral("Security"), aSub);
    auto *row = new QHBoxLayout;
    aEdit = new QLineEdit(p);
    aEdit->setReadOnly(true);
    auto *pick = new QPushButton(QStringLiteral("..."), p);
    pick->setEnabled(QVShellHost() != nullptr);
    row->addWidget(aEdit, 1);
    row->addWidget(pick);
    formOf(p)->addRow(QStringLiteral("Default Security Group"), row);
    auto *show = new QCheckBox(aCheckCaption, p);
    formOf(p)->addRow(show);
    // This is the state of fSettings while the pages are built. LoadOptions sets the box again
    // once the stored values have been read.
    show->setChecked(fSettings.*aShow);
    // The flag goes straight into fSettings, since the box is not in fControls and the loop in
    // SaveOptions does not see it.
    connect(show, &QCheckBox::toggled, this, [this, aShow](bool aOn) { fSettings.*aShow = aOn; });
    connect(pick, &QPushButton::clicked, this, [this, aGroup, aShow, aPrompt, show] {
      int k = fSettings.*aGroup;
      bool again = fSettings.*aShow;
      if (!QVShellHost() || !QVShellHost()->PickGroup(aPrompt, k, again))
        return;
      fSettings.*aGroup = k;
      // No separate write to the flag is needed: if the state changes, toggled fires and the
      // handler above stores it; if it does not change, fSettings already holds it.
      show->setChecked(again);
      showSecurityGroups();
    });
    return show;
  };
  // LoadOptions finds the two check boxes by these object names, so a name changed here has to
  // change there too.
  securityRow(QStringLiteral("Quick Add / Full Add"), fSecrQAGroup, &TQVOptionsSettings::SecrQAGroup,
              &TQVOptionsSettings::SecrQAShowAgain, kQAPrompt,
              QStringLiteral("Show the Quick Add / Full Add security Group selection dialog."))
      ->setObjectName(QStringLiteral("chkSecrQAShowAgain"));
  securityRow(QStringLiteral("Email Import"), fSecrEIGroup, &TQVOptionsSettings::SecrEIGroup,
              &TQVOptionsSettings::SecrEIShowAgain, kEIPrompt,
              QStringLiteral("Show the Email Import security Group selection dialog."))
      ->setObjectName(QStringLiteral("chkSecrEIShowAgain"));

  addOrderedList(page(QStringLiteral("Contact Display"), subName(QStringLiteral("Person"))),
                 QStringLiteral("Available Tabs"), fPersTabs,
                 QStringLiteral("Do you want to restore the Person Information Tab order to the default order?"),
                 &TQVRegRdr::GetCDPersInfoTabDefault);
  addOrderedList(page(QStringLiteral("Contact Display"), subName(QStringLiteral("Company"))),
                 QStringLiteral("Available Tabs"), fCompTabs,
                 QStringLiteral("Do you want to restore the Company Information Tab order to the default order?"),
                 &TQVRegRdr::GetCDCompInfoTabDefault);
  // The second list on the Company page. Rows are appended, so it stands below "Available Tabs"
  // because it is added after it.
  addOrderedList(page(QStringLiteral("Contact Display"), subName(QStringLiteral("Company"))),
                 QStringLiteral("Members Tab"), fNameFields,
                 QStringLiteral("Do you want to restore the Company Member Tab name fields order and ") +
                     QStringLiteral("selection to the default order?"),
                 &TQVRegRdr::GetCDNFDefault);
  addOrderedList(page(QStringLiteral("Extended View"), QStringLiteral("Contact")),
                 QStringLiteral("Extended View Available Information"), fEVContact,
                 QStringLiteral("Do you want to restore the Contact Extended View available information selection ") +
                     QStringLiteral("and order to the default values?"),
                 &TQVRegRdr::GetEVContactInfoDefault);
  addOrderedList(page(QStringLiteral("Extended View"), QStringLiteral("Opportunities")),
                 QStringLiteral("Opportunities Extended View Information"), fEVOpp,
                 QStringLiteral("Do you want to restore the Opportunity Extended View available information ") +
                     QStringLiteral("selection and order to the default values?"),
                 &TQVRegRdr::GetEVOppInfoDefault);

  QWidget *qaProps = page(QStringLiteral("Quick Add"), QStringLiteral("Properties"));
  fQAPersonProps = addPropFrame(qaProps, word(2001, QStringLiteral("Person")) + QStringLiteral(" Properties:"),
                                QStringLiteral("frmQAPersonProps"));
  fQACompanyProps = addPropFrame(qaProps, word(2002, QStringLiteral("Organization")) + QStringLiteral(" Properties:"),
                                 QStringLiteral("frmQACompanyProps"));
  const QString evCaption = QStringLiteral("Select the properties which will appear in the Extended View");
  // The frame follows the information list that was put on the same page above. It has no
  // properties to show until LoadOptions calls InitFrame on it.
  fEVContactProps =
      addPropFrame(page(QStringLiteral("Extended View"), QStringLiteral("Contact")), evCaption,
                   QStringLiteral("frmEVContactProps"));
  fEVOppProps = addPropFrame(page(QStringLiteral("Extended View"), QStringLiteral("Opportunities")), evCaption,
                             QStringLiteral("frmEVOppProps"));

  // The three check boxes connected here switch other fields on and off. The casts rely on the
  // catalogue giving each of these properties a check box.
  auto *autoFill = static_cast<QCheckBox *>(fControls.value(QStringLiteral("CAEAutoFillDisplayName")));
  connect(autoFill, &QCheckBox::toggled, this, [this] { applyEnabling(); });
  connect(static_cast<QCheckBox *>(fControls.value(QStringLiteral("MMSMTPReqAuth"))), &QCheckBox::toggled, this,
          [this] { applyEnabling(); });
  connect(static_cast<QCheckBox *>(fControls.value(QStringLiteral("TAPIEnable"))), &QCheckBox::toggled, this,
          [this] { applyEnabling(); });
  auto *ol = fControls.value(QStringLiteral("ShowOLEmailImportDlgConfirm"));
  auto *mailDlg = fControls.value(QStringLiteral("DontShowMailDialogConfirm"));
  // Hides the mail group that does not fit the mail system, box and all; GroupWise is asked first,
  // and with neither system both groups stay. A hidden check box is still loaded and saved, so its
  // stored value survives.
  if (groupWiseMode()) {
    ol->parentWidget()->setVisible(false);
  } else if (outlookMode()) {
    mailDlg->parentWidget()->setVisible(false);
  }
  // The stretch must come after the last row has been added, to push the form to the top. It goes
  // to the end of the page's layout, so the form keeps the index that formOf expects.
  for (QWidget *p : fPageOf)
    static_cast<QVBoxLayout *>(p->layout())->addStretch(1);
}

// Wraps a property frame in a titled box at the end of the page's form. The caller keeps the
// returned pointer, which LoadOptions and SaveOptions need.
TfrmPropVSFrame *TfrmQVOptions::addPropFrame(QWidget *aPage, const QString &aCaption, const QString &aName)
{
  auto *box = new QGroupBox(aCaption, aPage);
  auto *layout = new QVBoxLayout(box);
  auto *frame = new TfrmPropVSFrame(box);
  frame->setObjectName(aName);
  frame->setMinimumHeight(160);
  layout->addWidget(frame);
  formOf(aPage)->addRow(box);
  return frame;
}

// Null if the data module, its filler or the connection is missing. It is asked afresh on each
// call, so LoadOptions and SaveOptions each go by the state of the database at that moment.
TQVPropertyManager *TfrmQVOptions::propMan()
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  return filler && filler->DBConnection() ? filler->PropertyManager() : nullptr;
}

// Works out what is enabled from the widgets as they stand, not from fSettings, so it can run
// after each click. It reads fControls, fGW and fSelectDevice with no null test and therefore
// needs the finished pages.
void TfrmQVOptions::applyEnabling()
{
  const bool smtp = !fGW->isChecked();
  const bool auth = static_cast<QCheckBox *>(fControls.value(QStringLiteral("MMSMTPReqAuth")))->isChecked();
  for (const char *p : {"MMSMTPServer", "MMSMTPPort", "MMSMTPReqAuth"})
    fControls.value(QLatin1String(p))->setEnabled(smtp);
  // Login fields need both conditions. With GroupWise chosen they are grey even if the
  // authentication box is still ticked, and they come back when SMTP is chosen again.
  for (const char *p : {"MMSMTPUserName", "MMSMTPPassword"})
    fControls.value(QLatin1String(p))->setEnabled(smtp && auth);
  // In Outlook mode the user cannot choose GroupWise. This greys the button and does not change
  // which one is checked.
  fGW->setEnabled(!outlookMode());
  const bool autoFill =
      static_cast<QCheckBox *>(fControls.value(QStringLiteral("CAEAutoFillDisplayName")))->isChecked();
  for (const char *p : {"CAEAutoFillSalutation", "CAEAutoFillFName", "CAEAutoFillMName", "CAEAutoFillLName",
                        "CAEAutoFillGenQual"})
    fControls.value(QLatin1String(p))->setEnabled(autoFill);
  const bool tapi = static_cast<QCheckBox *>(fControls.value(QStringLiteral("TAPIEnable")))->isChecked();
  for (const char *p : {"TAPIDevice", "TAPIAreaCode", "TAPILocalOutsideAccess", "TAPILongOutsideAccess"})
    fControls.value(QLatin1String(p))->setEnabled(tapi);
  fSelectDevice->setEnabled(tapi && QVShellHost() && QVShellHost()->CanSelectTapiDevice());
}

// Shows an empty field if no default is set or there is no host to name it; the key in fSettings
// is not touched in either case.
void TfrmQVOptions::showDefaultGF()
{
  IQVShellHost *host = QVShellHost();
  fDefaultGF->setText(fSettings.DefaultGFMode != dgfmNone && host
                          ? host->DefaultGFName(fSettings.DefaultGFMode, fSettings.DefaultGF)
                          : QString());
}

// Refreshes both fields from the keys in fSettings. Without a host the fields are empty while the
// keys stay as they are.
void TfrmQVOptions::showSecurityGroups()
{
  IQVShellHost *host = QVShellHost();
  fSecrQAGroup->setText(host ? host->GroupName(fSettings.SecrQAGroup) : QString());
  fSecrEIGroup->setText(host ? host->GroupName(fSettings.SecrEIGroup) : QString());
}

// Fills fSettings from the registry and then each widget from fSettings. Check boxes of the
// catalogue are set with their signals blocked, so applyEnabling has to be the last step. Combo
// boxes are cleared before they are filled, which keeps a second load from doubling their items.
void TfrmQVOptions::LoadOptions()
{
  TQVRegRdr rdr;
  fSettings.Load(rdr, groupWiseMode());
  for (const TQVOptionControl &c : TQVOptionsSettings::Controls()) {
    const QString prop = QLatin1String(c.Property);
    const QVariant v = fSettings.Value(prop);
    QWidget *w = fControls.value(prop);
    // Must be tested by style, because w is null for the channel and the casts below would pass
    // over it.
    if (c.Style == S::osChannel) {
      (v.toBool() ? fGW : fSMTP)->setChecked(true);
    } else if (auto *cb = qobject_cast<QCheckBox *>(w)) {
      // Without the block applyEnabling would run in the middle of the loop, from boxes that are
      // partly loaded.
      QSignalBlocker block(cb);
      // An inverted option is worded as the opposite of what is stored: a stored true shows as
      // unticked, and SaveOptions turns it back.
      cb->setChecked(c.Style == S::osInverted ? !v.toBool() : v.toBool());
    } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
      spin->setValue(v.toInt());
    } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
      edit->setText(v.toString());
    } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
      combo->clear();
      // Stays -1 if the stored value is not in the list, which leaves the combo without a choice
      // instead of on its first item.
      int index = -1;
      if (prop == QLatin1String("CDEventType")) {
        combo->addItems(TQVOptionsSettings::EventTypes());
        index = TQVOptionsSettings::EventTypes().indexOf(v.toString());
      } else if (prop == QLatin1String("CDPersDefaultInfoTab") || prop == QLatin1String("CDCompDefaultInfoTab")) {
        // The choices are the tab names in L1 of the list loaded with these settings, in that
        // list's order. Moving tabs on the page afterwards does not refill the combo.
        const TDblStrList &tabs = prop == QLatin1String("CDPersDefaultInfoTab") ? fSettings.CDPersInfoTabs
                                                                                 : fSettings.CDCompInfoTabs;
        combo->addItems(tabs.L1);
        index = tabs.L1.indexOf(v.toString());
      } else if (prop == QLatin1String("SpellDictionaryName")) {
        const QStringList installed = TQVSpellDictionaries::Installed();
        // The user sees the display name while the item's data keeps the file, which is what
        // SaveOptions stores.
        for (const QString &file : installed)
          combo->addItem(TQVSpellDictionaries::DisplayName(file), file);
        index = TQVSpellDictionaries::IndexOfSetting(installed, v.toString());
        // The stored text and the index it led to are kept together, so that SaveOptions can tell
        // an untouched combo from a new choice.
        fLoadedDictionary = v.toString();
        fLoadedDictionaryIndex = index;
      }
      combo->setCurrentIndex(index);
    }
  }
  TVZUI::FillCheckListBox(fPersTabs, fSettings.CDPersInfoTabs);
  TVZUI::FillCheckListBox(fCompTabs, fSettings.CDCompInfoTabs);
  TVZUI::FillCheckListBox(fNameFields, fSettings.CDMemberNameFields);
  TVZUI::FillCheckListBox(fEVContact, fSettings.EVContactInfo);
  TVZUI::FillCheckListBox(fEVOpp, fSettings.EVOppInfo);
  // Each frame keeps its stored key list in step with the user's clicks.
  TQVPropertyManager *man = propMan();
  // Pairs each frame with its key list in fSettings, so the loop below can set up the four of them
  // alike.
  const std::pair<TfrmPropVSFrame *, QStringList *> frames[] = {
      {fQAPersonProps, &fSettings.QAPersonProperties}, {fQACompanyProps, &fSettings.QACompanyProperties},
      {fEVContactProps, &fSettings.EVContactProperties}, {fEVOppProps, &fSettings.EVOppProperties}};
  for (const auto &[frame, keys] : frames) {
    // The contact frame of the Extended View is set up without a contact type; the other three
    // name theirs, with opportunities as the remaining case.
    if (frame == fEVContactProps)
      frame->InitFrame(man);
    else
      frame->InitFrame(man, frame == fQAPersonProps    ? ctPerson
                            : frame == fQACompanyProps ? ctCompany
                                                       : ctOpportunity);
    // Comes after InitFrame, which supplies the properties that the stored keys refer to. Without
    // a property manager the frame is then disabled.
    frame->CheckPreviouslyUsedProps(keys);
    frame->SetEnableState(man != nullptr);
  }
  // These two boxes are not in fControls, so they are found by name. Setting one may fire its
  // toggled handler, which writes the same value back to fSettings.
  for (QCheckBox *show : findChildren<QCheckBox *>()) {
    if (show->objectName() == QLatin1String("chkSecrQAShowAgain"))
      show->setChecked(fSettings.SecrQAShowAgain);
    else if (show->objectName() == QLatin1String("chkSecrEIShowAgain"))
      show->setChecked(fSettings.SecrEIShowAgain);
  }
  showDefaultGF();
  showSecurityGroups();
  applyEnabling();
}

// Checks the port before it changes fSettings, so a refusal leaves both the settings and the
// registry alone. After that the widgets are read into fSettings, and the registry is written in
// one go at the end.
bool TfrmQVOptions::SaveOptions()
{
  auto *port = static_cast<QLineEdit *>(fControls.value(QStringLiteral("MMSMTPPort")));
  // An empty port means the standard SMTP port, and the field shows the 25 that will be stored.
  if (port->text().trimmed().isEmpty())
    port->setText(QStringLiteral("25"));
  bool ok = false;
  // ok is false for text that is not a whole number, such as "25x".
  const int portNumber = port->text().trimmed().toInt(&ok);
  if (!ok) {
    QMessageBox::warning(this, windowTitle(), QStringLiteral("The SMTP port number is invalid"));
    // The page must come to the front first, or the focus would go to a field the user cannot see.
    OpenAt(QStringLiteral("Email"), QString());
    port->setFocus();
    return false;
  }
  for (const TQVOptionControl &c : TQVOptionsSettings::Controls()) {
    const QString prop = QLatin1String(c.Property);
    QWidget *w = fControls.value(prop);
    QVariant v;
    if (c.Style == S::osChannel)
      v = fGW->isChecked();
    else if (prop == QLatin1String("MMSMTPPort"))
      v = portNumber;
    else if (auto *cb = qobject_cast<QCheckBox *>(w))
      v = c.Style == S::osInverted ? !cb->isChecked() : cb->isChecked();
    else if (auto *spin = qobject_cast<QSpinBox *>(w))
      v = spin->value();
    else if (auto *edit = qobject_cast<QLineEdit *>(w))
      v = edit->text();
    else if (auto *combo = qobject_cast<QComboBox *>(w)) {
      // This also covers a combo that LoadOptions left at -1: if it is still at -1 the indexes
      // match, and the stored name is kept rather than replaced by empty text.
      if (prop == QLatin1String("SpellDictionaryName"))
        // An untouched choice keeps the stored name, so that a stored
        // default stays the default.
        v = combo->currentIndex() == fLoadedDictionaryIndex ? fLoadedDictionary : combo->currentData().toString();
      else
        v = combo->currentText();
    }
    fSettings.SetValue(prop, v);
  }
  QStringList none;
  auto read = [&](QListWidget *aList, TDblStrList &aDest) {
    // Copied first, because aDest is overwritten by the same call that needs its former L2.
    const QStringList init = aDest.L2;
    TVZUI::GetInfoFromCheckListBox(aList, aDest, init);
  };
  read(fPersTabs, fSettings.CDPersInfoTabs);
  read(fCompTabs, fSettings.CDCompInfoTabs);
  read(fNameFields, fSettings.CDMemberNameFields);
  read(fEVContact, fSettings.EVContactInfo);
  read(fEVOpp, fSettings.EVOppInfo);
  // Without a database the frames list nothing: the stored keys stay.
  if (propMan()) {
    fQAPersonProps->FillSelectedPropKeys(fSettings.QAPersonProperties);
    fQACompanyProps->FillSelectedPropKeys(fSettings.QACompanyProperties);
    fEVContactProps->FillSelectedPropKeys(fSettings.EVContactProperties);
    fEVOppProps->FillSelectedPropKeys(fSettings.EVOppProperties);
  }
  TQVRegRdr rdr;
  fSettings.Save(rdr);
  return true;
}
