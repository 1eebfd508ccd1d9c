/*
 * Leads the user through creating an assigned right: first the category, then which contact, group
 * or properties it covers, then the rights themselves. fChoice gathers the category, option and
 * key or keys, and fBoxes the mask. SetCategory() resets the choice and rebuilds the option page,
 * and SetOption() clears the selection made so far. General features skip the option page and full
 * access ends on it, so Next and Back decide by the page shown and the category.
 * ShowNewRightsWizard() runs the dialog and returns the result.
 */
#include "NewRightsWiz.h"

#include "GroupPickers.h"
#include "PropVSFrame.h"
#include "QVContactPicker.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVPrompts.h"
#include "QVSecurity.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The texts of the option page for one category. Items and Instructions run in parallel: the
// position of a radio button is its option number and also the index of its instruction.
struct TOptionTexts
{
  QString Title;
  QStringList Items;
  QStringList Instructions;
  QString Button;
};

// In the three categories with options, option 0 covers the whole category and 1 a single item;
// contacts add 2 for a group. SetOption(), visibleRights() and SelectClick() rely on these
// positions, so reordering the items means changing them too. The texts use TfrmNewRights::tr so
// that this free function translates in the dialog's context.
TOptionTexts optionTexts(TQVNewRightsCategory aCategory)
{
  switch (aCategory) {
  case nrcContact:
    return {TfrmNewRights::tr("Select Contact Access by"),
            {TfrmNewRights::tr("All Contacts"), TfrmNewRights::tr("Individual"), TfrmNewRights::tr("Group")},
            {TfrmNewRights::tr("If you want this LDAP user or group to have different \"default\" access to "
                               "contacts, then create an \"All Contacts\" assigned right and specify what kind of "
                               "access you want them to have.  Each LDAP entry is allowed only one \"All "
                               "Contacts\" assigned right, because any additional right woudl be redundant."),
             TfrmNewRights::tr("Creates an assigned access for an LDAP user or group to a Quorvane contact."),
             TfrmNewRights::tr("Creates an assigned access for an LDAP user or group to a Quorvane group of "
                               "contacts.  The LDAP user or group will be granted whatever access you choose for "
                               "all the members of that group dynamically.")},
            TfrmNewRights::tr("Select Contact(s)/Group")};
  case nrcGroups:
    return {TfrmNewRights::tr("Assign Rights to"),
            {TfrmNewRights::tr("All Groups"), TfrmNewRights::tr("Individual Group")},
            {TfrmNewRights::tr("If you want this LDAP user or group to have different \"default\" acces to "
                               "groups, then create an \"All Groups\" assigned right and specify what kind of "
                               "access you want them to have.  Each LDAP entry is allowed only one \"All Groups\" "
                               "assigned right, because any additional right would be redundant."),
             TfrmNewRights::tr("Creates an assigned access right for an LDAP user or group to a Quorvane group.  "
                               "This means that the LDAP user or group will have whatever access you give them to "
                               "that group, not the members of the group.")},
            TfrmNewRights::tr("Select Group")};
  case nrcProperties:
    return {TfrmNewRights::tr("Assign Rights to:"),
            {TfrmNewRights::tr("&All Properties"), TfrmNewRights::tr("&Individual Property")},
            {TfrmNewRights::tr("If you want this LDAP user or group to have different \"default\" access to "
                               "properties, then create an \"All Properties\"assigned right and specify what kind "
                               "of access you want them to have.  Each LDAP entry is allowed only one \"All "
                               "Properties\" assigned right, because any additional right would be redundant."),
             TfrmNewRights::tr("Creates an assigned access right for an LDAP user or group to an individual "
                               "property.")},
            TfrmNewRights::tr("C&onfim Selection")};
  case nrcGenFeatures:
    // Without items showOptions() hides the option box and the selection row, and the single
    // instruction is the only text left.
    return {QString(), {}, {TfrmNewRights::tr("There are no options for the General Features category.  Just "
                                              "select which features for which you want to grant access.")},
            QString()};
  // Left to the return below the switch, which also gives the function a result for a value
  // outside the enum.
  case nrcFullAccess:
    break;
  }
  return {QString(), {}, {TfrmNewRights::tr("You have chosen to create full access rights to all access right "
                                            "categories.")},
          QString()};
}

QString categoryInstruction(TQVNewRightsCategory aCategory)
{
  switch (aCategory) {
  case nrcGenFeatures:
    return TfrmNewRights::tr("Grants access to some of the general features of Quorvane.");
  case nrcContact:
    return TfrmNewRights::tr("Give an LDAP user or group access to contacts by either selecting \"All Contacts\", "
                             "an individual, or a group.");
  case nrcGroups:
    return TfrmNewRights::tr("Give an LDAP user or group access to Quorvane groups by either selecting \"All "
                             "Groups\" or an individual group.");
  case nrcProperties:
    return TfrmNewRights::tr("Creates an assigned access right for an LDAP user or group to a specific property "
                             "field or several property fields.");
  case nrcFullAccess:
    break;
  }
  return TfrmNewRights::tr("Creates full rights for all categories for an LDAP user or group.");
}

} // namespace

TfrmNewRights::TfrmNewRights(TQVDatamod *aDatamod, const QString &aDN, TQVRootAccess *aRootAccess,
                             QWidget *aParent)
    : QDialog(aParent), fDatamod(aDatamod), fDN(aDN), fRootAccess(aRootAccess)
{
  PickContactFn = [](int &aKey) { return PickContact(aKey, 1, false); };
  // The title is chosen when the picker opens, so it follows the category at that moment. If the
  // group cannot be found in the loaded list, its key as a number stands in for the name, and the
  // pick still counts.
  PickGroupFn = [this](int &aKey, QString &aName) {
    if (!SelectGroupNoOpen(aKey, fChoice.Category == nrcContact ? tr("Select a Group for Contact Visibility")
                                                                : tr("Select a Group")))
      return false;
    TQVGroupManager *groups = fDatamod && fDatamod->DataFiller() ? fDatamod->DataFiller()->GroupManager() : nullptr;
    TQVGroup *group = groups && groups->GroupList() ? groups->GroupList()->GroupByKey(aKey) : nullptr;
    aName = group ? group->Description() : QString::number(aKey);
    return true;
  };
  createWidgets();
  setWindowTitle(tr("Assigned Rights Creation Wizard") + tr(" for ") + QLatin1Char('"') +
                 TQVNewRights::DNDisplayName(aDN) + QLatin1Char('"'));
  // frmProps is made by createWidgets(), so this has to follow it.
  if (fDatamod && fDatamod->DataFiller())
    frmProps->InitFrame(fDatamod->DataFiller()->PropertyManager());
  if (TQVADOConnection *con = fDatamod ? fDatamod->DBConnection() : nullptr) {
    int rights = 0;
    // The lookups return -1 when the entry has no such right yet. Only that is kept, as
    // SetOption() and NextClick() use it to refuse a second one; the rights value that comes back
    // is not used.
    fHasAllContacts = fDatamod->FindLDAPEntryNameAll(con, aDN, rights) != -1;
    fHasAllGroups = fDatamod->FindLDAPEntryAllGroups(con, aDN, rights) != -1;
    fHasAllProperties = fDatamod->FindLDAPEntryAllProperties(con, aDN, rights) != -1;
    fHasGenFeatures = fDatamod->FindLDAPEntryGenFeatures(con, aDN, rights) != -1;
  }
  // Needs the widgets, fRootAccess and the property frame in place, since it sets the radio
  // buttons, the boxes and the option page.
  SetCategory(nrcGenFeatures);
}

void TfrmNewRights::createWidgets()
{
  setObjectName(QStringLiteral("frmNewRights"));
  auto *layout = new QVBoxLayout(this);
  pcMain = new QStackedWidget(this);
  layout->addWidget(pcMain, 1);

  tsCategory = new QWidget(pcMain);
  tsCategory->setObjectName(QStringLiteral("tsCategory"));
  auto *cat = new QVBoxLayout(tsCategory);
  cat->addWidget(new QLabel(tr("To successfully create an assigned access right for an LDAP entry simply follow the ") +
                                QLatin1Char('\n') + tr("steps in this wizard."),
                            tsCategory));
  auto *catBox = new QGroupBox(tr("Categories"), tsCategory);
  catBox->setObjectName(QStringLiteral("rgCategories"));
  auto *catLayout = new QVBoxLayout(catBox);
  auto *catGroup = new QButtonGroup(this);
  // The enum value serves as button id and, through the order of appending, as index into
  // rgCategories. SetCategory() looks the button up by that value, so the categories must run
  // without gaps from 0.
  for (int i = nrcGenFeatures; i <= nrcFullAccess; ++i) {
    auto *radio = new QRadioButton(TQVNewRights::CategoryText(static_cast<TQVNewRightsCategory>(i)), catBox);
    catGroup->addButton(radio, i);
    catLayout->addWidget(radio);
    rgCategories << radio;
    connect(radio, &QRadioButton::clicked, this,
            [this, i] { SetCategory(static_cast<TQVNewRightsCategory>(i)); });
  }
  cat->addWidget(catBox);
  lblInstruction = new QLabel(tsCategory);
  lblInstruction->setWordWrap(true);
  cat->addWidget(lblInstruction);
  cat->addStretch(1);
  // A QStackedWidget shows the first page added to it, which is how the wizard opens on the
  // categories.
  pcMain->addWidget(tsCategory);

  tsCategoryOptions = new QWidget(pcMain);
  tsCategoryOptions->setObjectName(QStringLiteral("tsCategoryOptions"));
  auto *opt = new QVBoxLayout(tsCategoryOptions);
  fOptionsBox = new QGroupBox(tsCategoryOptions);
  fOptionsBox->setObjectName(QStringLiteral("rgOptions"));
  // The layout installs itself in the box, so no pointer is kept; showOptions() reaches it through
  // fOptionsBox->layout().
  new QVBoxLayout(fOptionsBox);
  opt->addWidget(fOptionsBox);
  lblOptionInstruction = new QLabel(tsCategoryOptions);
  lblOptionInstruction->setWordWrap(true);
  opt->addWidget(lblOptionInstruction);
  frmProps = new TfrmPropVSFrame(tsCategoryOptions);
  opt->addWidget(frmProps, 1);
  auto *sel = new QHBoxLayout;
  edSelection = new QLineEdit(tsCategoryOptions);
  edSelection->setObjectName(QStringLiteral("edSelection"));
  // Read-only, so the text can come only from SetOption() or a pick. NextClick() depends on this
  // when it takes an empty text to mean that nothing was chosen.
  edSelection->setReadOnly(true);
  btnSelect = new QPushButton(tsCategoryOptions);
  btnSelect->setObjectName(QStringLiteral("btnSelect"));
  connect(btnSelect, &QPushButton::clicked, this, &TfrmNewRights::SelectClick);
  sel->addWidget(edSelection, 1);
  sel->addWidget(btnSelect);
  opt->addLayout(sel);
  opt->addStretch(1);
  pcMain->addWidget(tsCategoryOptions);

  tsRights = new QWidget(pcMain);
  tsRights->setObjectName(QStringLiteral("tsRights"));
  auto *rights = new QVBoxLayout(tsRights);
  auto *sum = new QGridLayout;
  sum->addWidget(new QLabel(tr("Category:"), tsRights), 0, 0);
  lblSumCategory = new QLabel(tsRights);
  sum->addWidget(lblSumCategory, 0, 1);
  lblSumOptionCaption = new QLabel(tr("Category Option:"), tsRights);
  sum->addWidget(lblSumOptionCaption, 1, 0);
  lblSumOption = new QLabel(tsRights);
  lblSumOption->setWordWrap(true);
  sum->addWidget(lblSumOption, 1, 1);
  sum->addWidget(new QLabel(tr("Rights:"), tsRights), 2, 0);
  sum->setColumnStretch(1, 1);
  rights->addLayout(sum);
  // No callback is passed: the mask is kept up to date inside fBoxes and needs no reaction from
  // the page.
  fBoxes.Create(tsRights, rights);
  rights->addStretch(1);
  pcMain->addWidget(tsRights);

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnBack = new QPushButton(tr("< &Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnBack->setEnabled(false);
  btnNext = new QPushButton(tr("&Next >"), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  auto *cancel = new QPushButton(tr("&Cancel"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(btnBack, &QPushButton::clicked, this, &TfrmNewRights::BackClick);
  connect(btnNext, &QPushButton::clicked, this, &TfrmNewRights::NextClick);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(560, 460);
}

QWidget *TfrmNewRights::CurrentPage() const
{
  return pcMain->currentWidget();
}

// The mask that the category's root rights grant by default, against which the boxes show a right
// as inherited. It is 0 without root access; full access shares the contact defaults.
int TfrmNewRights::defaultRights() const
{
  if (!fRootAccess)
    return 0;
  switch (fChoice.Category) {
  case nrcGenFeatures:
    return fRootAccess->GenFeaturesAccess()->Rights();
  case nrcGroups:
    return fRootAccess->GroupAccess()->Rights();
  case nrcProperties:
    return fRootAccess->PropertyAccess()->Rights();
  case nrcContact:
  case nrcFullAccess:
    break;
  }
  return fRootAccess->ContactAccess()->Rights();
}

void TfrmNewRights::rightsFromDefaults()
{
  // Starts with mask 0, so nothing is assigned yet and only the defaults can gray a box.
  fBoxes.SetFromMask(0, false, defaultRights());
}

// Picks the variant for the category and option, then renames, shows or hides the boxes. It leaves
// the mask alone. Full access sets no variant, so the one set earlier stays; that category never
// reaches the rights page through NextClick().
void TfrmNewRights::visibleRights()
{
  switch (fChoice.Category) {
  case nrcGenFeatures:
    fRightsUtil.SetVAR_GF();
    break;
  case nrcContact:
    if (fChoice.Option == 0)
      fRightsUtil.SetVAR_CV_AllContacts();
    else if (fChoice.Option == 1)
      fRightsUtil.SetVAR_CV_Individual();
    else
      fRightsUtil.SetVAR_CV_Group();
    break;
  case nrcGroups:
    if (fChoice.Option == 0)
      fRightsUtil.SetVAR_GR_AllGroups();
    else
      fRightsUtil.SetVAR_GR_Group();
    break;
  case nrcProperties:
    if (fChoice.Option == 0)
      fRightsUtil.SetVAR_PF_AllProperties();
    else
      fRightsUtil.SetVAR_PF_Individual();
    break;
  case nrcFullAccess:
    break;
  }
  fBoxes.ApplyView(fRightsUtil);
}

void TfrmNewRights::SetCategory(TQVNewRightsCategory aCategory)
{
  // A fresh choice drops the key and property list of the previous category, which would mean
  // something else in the new one.
  fChoice = TQVNewRightsChoice();
  fChoice.Category = aCategory;
  // setChecked() does not emit clicked, so this does not call SetCategory() again.
  rgCategories.value(aCategory)->setChecked(true);
  rightsFromDefaults();
  lblInstruction->setText(categoryInstruction(aCategory));
  // Must come before SetOption(), which checks one of the radio buttons created here.
  showOptions();
  // The preset option of each category.
  if (aCategory == nrcContact || aCategory == nrcGroups || aCategory == nrcProperties)
    SetOption(1);
  else
    visibleRights();
}

void TfrmNewRights::showOptions()
{
  const TOptionTexts texts = optionTexts(fChoice.Category);
  // Deleting a button also takes it out of the layout and the box. This runs from the category
  // buttons; called from an option button's own click it would destroy the sender.
  for (QRadioButton *radio : rgOptions)
    delete radio;
  rgOptions.clear();
  auto *group = new QButtonGroup(fOptionsBox);
  for (int i = 0; i < texts.Items.size(); ++i) {
    auto *radio = new QRadioButton(texts.Items.at(i), fOptionsBox);
    group->addButton(radio, i);
    fOptionsBox->layout()->addWidget(radio);
    rgOptions << radio;
    connect(radio, &QRadioButton::clicked, this, [this, i] { SetOption(i); });
  }
  static_cast<QGroupBox *>(fOptionsBox)->setTitle(texts.Title);
  fOptionsBox->setVisible(!texts.Items.isEmpty());
  lblOptionInstruction->setText(texts.Instructions.value(0));
  btnSelect->setText(texts.Button);
  const bool hasSelection = !texts.Items.isEmpty();
  edSelection->setVisible(hasSelection);
  btnSelect->setVisible(hasSelection);
  // The property frame is used by one category only and would otherwise take up room on the page.
  frmProps->setVisible(fChoice.Category == nrcProperties);
  edSelection->clear();
}

// Switches the option and discards the earlier pick, as a contact's key would be wrong for a
// group. Option 0 may be turned into 1: if the entry already has an "All Contacts" right, choosing
// 0 shows the message, sets aOption to 1, checks "Individual" and leaves the selection empty and
// the button enabled.
void TfrmNewRights::SetOption(int aOption)
{
  const QString name = TQVNewRights::DNDisplayName(fDN);
  if (aOption == 0) {
    const bool taken = (fChoice.Category == nrcContact && fHasAllContacts) ||
                       (fChoice.Category == nrcGroups && fHasAllGroups) ||
                       (fChoice.Category == nrcProperties && fHasAllProperties);
    if (taken) {
      QVMessageDlg(fChoice.Category == nrcContact  ? TQVNewRights::AllContactsTaken(name)
                   : fChoice.Category == nrcGroups ? TQVNewRights::AllGroupsTaken(name)
                                                   : TQVNewRights::AllPropertiesTaken(name),
                   TQVMsgDlgType::mtInformation, {mrOk});
      aOption = 1;
    }
  }
  fChoice.Option = aOption;
  // -1 and an empty list mean that nothing has been picked yet; NextClick() tests for both.
  fChoice.Key = -1;
  fChoice.PropKeyList.clear();
  // value() gives null for an index without a button. Checking the button here also moves the mark
  // back when option 0 was refused.
  if (QRadioButton *radio = rgOptions.value(aOption))
    radio->setChecked(true);
  const TOptionTexts texts = optionTexts(fChoice.Category);
  lblOptionInstruction->setText(texts.Instructions.value(aOption, texts.Instructions.value(0)));
  edSelection->clear();
  // Option 0 needs no pick, so its text is filled in at once; that lets it pass the test for an
  // empty selection in NextClick().
  if (aOption == 0) {
    if (fChoice.Category == nrcContact)
      edSelection->setText(QStringLiteral("\"%1\"").arg(tr("All Contacts")));
    else if (fChoice.Category == nrcGroups)
      edSelection->setText(QStringLiteral("\"%1\"").arg(tr("All Groups")));
    else if (fChoice.Category == nrcProperties)
      edSelection->setText(tr("All Properties"));
  }
  btnSelect->setEnabled(aOption != 0);
  edSelection->setEnabled(aOption != 0);
  frmProps->SetEnableState(fChoice.Category == nrcProperties && aOption != 0);
  if (fChoice.Category == nrcProperties && aOption != 0)
    frmProps->SetSearchMode(0);
  visibleRights();
}

void TfrmNewRights::SelectClick()
{
  // Properties are chosen in the frame on the page, not in a dialog, so the button only takes over
  // what is selected there.
  if (fChoice.Category == nrcProperties) {
    ConfirmPropsClick();
    return;
  }
  if (fChoice.Option == 0)
    return;
  if (fChoice.Category == nrcContact && fChoice.Option == 1) {
    int key = -1;
    // A missing picker, a cancelled dialog and a negative key end here alike, and an earlier pick
    // stays as it was.
    if (!PickContactFn || !PickContactFn(key) || key < 0)
      return;
    fChoice.Key = key;
    edSelection->setText(fDatamod ? fDatamod->GetContactDisplayNameFromKey(key) : QString::number(key));
    return;
  }
  // What is left is a group: option 2 of contacts or option 1 of groups.
  int key = -1;
  QString name;
  if (!PickGroupFn || !PickGroupFn(key, name) || key < 0)
    return;
  fChoice.Key = key;
  edSelection->setText(name);
}

// Takes over the selection as it is now; later changes in the frame count only after another
// click. If both texts come back empty, an earlier selection is cleared and Next refuses to go on.
void TfrmNewRights::ConfirmPropsClick()
{
  QString descriptions, keys;
  frmProps->GetSelectedPropsCommaText(fChoice.Option, descriptions, keys);
  edSelection->setText(descriptions);
  fChoice.PropKeyList = keys;
}

QString TfrmNewRights::selectionText() const
{
  return edSelection->text();
}

void TfrmNewRights::NextClick()
{
  const QString name = TQVNewRights::DNDisplayName(fDN);
  // Fills in the summary before showing the last page. General features have no option, so that
  // row is hidden for them. Only the caption of Next changes; what the button does depends on the
  // page.
  auto toRights = [this] {
    lblSumCategory->setText(TQVNewRights::CategoryText(fChoice.Category));
    lblSumOption->setText(selectionText());
    lblSumOption->setVisible(fChoice.Category != nrcGenFeatures);
    lblSumOptionCaption->setVisible(fChoice.Category != nrcGenFeatures);
    pcMain->setCurrentWidget(tsRights);
    btnNext->setText(tr("&Finish"));
  };
  QWidget *page = pcMain->currentWidget();
  if (page == tsCategory) {
    btnBack->setEnabled(true);
    if (fChoice.Category == nrcGenFeatures) {
      // A second general features right is refused here, because this category has no option page
      // where SetOption() could do so.
      if (fHasGenFeatures) {
        QVMessageDlg(TQVNewRights::GenFeaturesTaken(name), TQVMsgDlgType::mtInformation, {mrOk});
        return;
      }
      toRights();
      return;
    }
    pcMain->setCurrentWidget(tsCategoryOptions);
    // There is nothing to pick and no rights page for full access, so its next click already
    // finishes.
    if (fChoice.Category == nrcFullAccess)
      btnNext->setText(tr("&Finish"));
    return;
  }
  if (page == tsCategoryOptions) {
    if (fChoice.Category == nrcFullAccess) {
      accept();
      return;
    }
    // A chosen item needs its key (or keys); typing is not possible.
    const bool chosen = !selectionText().isEmpty() &&
                        (fChoice.Option == 0 || fChoice.Key >= 0 || !fChoice.PropKeyList.isEmpty());
    // Example: contacts with option 1 and no pick have an empty text and key -1, so the message
    // appears. After picking key 12 the text is filled and 12 >= 0, so the rights page follows.
    // With option 0 the preset text is enough.
    if (fChoice.Category != nrcGenFeatures && !chosen) {
      QVMessageDlg(TQVNewRights::MissingInformation(), TQVMsgDlgType::mtInformation, {mrOk});
      return;
    }
    toRights();
    return;
  }
  // Only the rights page gets this far, so the click is its Finish.
  accept();
}

void TfrmNewRights::BackClick()
{
  QWidget *page = pcMain->currentWidget();
  // Both pages that can be left by Back may have changed the caption to Finish, and the page shown
  // next starts with Next again.
  btnNext->setText(tr("&Next >"));
  if (page == tsCategoryOptions) {
    btnBack->setEnabled(false);
    pcMain->setCurrentWidget(tsCategory);
    return;
  }
  if (page == tsRights) {
    // Starting again from the defaults: the mask is cleared.
    rightsFromDefaults();
    // Mirrors NextClick(): general features came straight from the first page and return there,
    // with Back disabled. The others return to the options, where the earlier selection is still
    // in place and Back stays enabled.
    if (fChoice.Category == nrcGenFeatures) {
      btnBack->setEnabled(false);
      pcMain->setCurrentWidget(tsCategory);
    } else {
      pcMain->setCurrentWidget(tsCategoryOptions);
    }
  }
}

bool ShowNewRightsWizard(TQVDatamod *aDatamod, const QString &aDN, TQVRootAccess *aRootAccess,
                         TQVNewRightsResult &aResult, QWidget *aParent)
{
  TfrmNewRights wizard(aDatamod, aDN, aRootAccess, aParent);
  if (wizard.exec() != QDialog::Accepted)
    return false;
  // Written only after the wizard was accepted; on cancel the caller's result keeps its contents.
  aResult = wizard.Result();
  return true;
}
