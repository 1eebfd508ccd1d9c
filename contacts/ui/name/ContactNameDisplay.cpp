/*
 * Shows and edits the name fields, active flag and associated company of one contact record that
 * the host passes to Init. FillFormWithNameInfo copies the record into the widgets, and
 * commitField copies one widget back and, outside quick-add mode, calls the host's save function.
 * fFilling is raised while the code itself writes to the widgets, so that their signals do not
 * count as user input. The company line is read-only: it changes through the select and break
 * buttons, while an event filter answers keys and double-clicks on it. Init has to come before
 * filling or committing, which do nothing without a record.
 */
#include "ContactNameDisplay.h"

#include "ContactDisplay.h"
#include "CU.h"
#include "CustomMsg.h"
#include "QVColumnCaptions.h"
#include "QVContactDisplayRecord.h"
#include "QVColumnEdit.h"
#include "QVContactPicker.h"
#include "QVDataModule.h"
#include "QVDBDataFiller.h"
#include "QVRegRdr.h"
#include "Records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TfrmContactNameDisplay::TfrmContactNameDisplay(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent)
    : QWidget(aParent), fDatamod(aDatamod), fRecords(aRecords)
{
  setObjectName(QStringLiteral("frmContactNameDisplay"));
  // The connections dereference the widgets, so the widgets have to exist first.
  createWidgets();
  connectSignals();
}

// Defined here and not in the header, because destroying the unique_ptr needs the full type of
// TQVRegRdr, which the header only declares.
TfrmContactNameDisplay::~TfrmContactNameDisplay() = default;

void TfrmContactNameDisplay::createWidgets()
{
  auto *grid = new QGridLayout(this);
  const auto caption = [](const char *aColumn) {
    return QVColumnCaption(QStringLiteral("QV_NAME"), QLatin1String(aColumn));
  };
  // Each field takes what its column takes on the open database.
  auto line = [this, caption](const char *aName, const char *aColumn) {
    auto *e = new QLineEdit(this);
    e->setObjectName(QLatin1String(aName));
    // A null column means the field has no column of its own to be limited by.
    if (aColumn)
      QVLimitToColumn(e, QStringLiteral("QV_NAME"), QLatin1String(aColumn), caption(aColumn));
    return e;
  };
  edtSalutation = line("edtSalutation", "NA_SALUTATION");
  edtFirstName = line("edtFirstName", "NA_FNAME");
  edtMiddleName = line("edtMiddleName", "NA_MNAME");
  edtLastName = line("edtLastName", "NA_LNAME");
  edtGeneration = line("edtGeneration", "NA_GENERATION");
  edtTitle = line("edtTitle", "NA_TITLE");
  edtDisplayName = line("edtDisplayName", "NA_DISPLAYNAME");
  // Shown, never typed into.
  edtCompany = line("edtCompany", nullptr);
  edtCompany->setReadOnly(true);
  edtCompany->installEventFilter(this);
  edtCompany->setStyleSheet(QStringLiteral("QLineEdit { color: palette(mid); }"));
  cbGender = new QComboBox(this);
  cbGender->setObjectName(QStringLiteral("cbGender"));
  // The empty text must stay at index 0: FillFormWithNameInfo falls back to it for an unlisted
  // gender, and ClearNameInfo selects it.
  cbGender->addItems({QString(), QStringLiteral("Male"), QStringLiteral("Female")});
  cbActive = new QCheckBox(tr("Active?"), this);
  cbActive->setObjectName(QStringLiteral("cbActive"));
  cbActive->setTristate(true);
  // The partial state stands for "not known yet" until a contact is filled in; commitField does
  // not write it to the record.
  cbActive->setCheckState(Qt::PartiallyChecked);
  auto button = [this](const char *aName, const QString &aText) {
    auto *b = new QToolButton(this);
    b->setObjectName(QLatin1String(aName));
    b->setText(aText);
    return b;
  };
  btnAutoComplete = button("btnAutoComplete", QStringLiteral("..."));
  btnSelectCompany = button("btnSelectCompany", QStringLiteral("..."));
  btnOpenCompany = button("btnOpenCompany", QStringLiteral(">"));
  btnBreakAssociation = button("btnBreakAssociation", QStringLiteral("X"));

  int row = 0;
  // Adds one captioned line and moves on to the next row. The buddy is whatever widget fills the
  // second column, which lets FillFormWithNameInfo hide a whole line through its label. Labels of
  // person fields are also collected in fPersonOnly.
  auto add = [&](const QString &aCaption, QWidget *aField, bool aPersonOnly) {
    auto *label = new QLabel(aCaption, this);
    label->setBuddy(aField);
    grid->addWidget(label, row, 0);
    grid->addWidget(aField, row, 1);
    if (aPersonOnly)
      fPersonOnly << label;
    ++row;
    return label;
  };
  add(caption("NA_SALUTATION"), edtSalutation, true);
  add(caption("NA_FNAME"), edtFirstName, true);
  add(caption("NA_MNAME"), edtMiddleName, true);
  add(caption("NA_LNAME"), edtLastName, true);
  add(caption("NA_GENERATION"), edtGeneration, true);
  add(caption("NA_GENDER"), cbGender, true);
  add(caption("NA_TITLE"), edtTitle, true);
  // The line and its button share one widget, so that a single buddy stands for both.
  auto *displayRow = new QWidget(this);
  auto *dl = new QHBoxLayout(displayRow);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(5);
  dl->addWidget(edtDisplayName, 1);
  dl->addWidget(btnAutoComplete);
  lblDisplayName = add(caption("NA_DISPLAYNAME"), displayRow, false);
  auto *companyRow = new QWidget(this);
  auto *cl = new QHBoxLayout(companyRow);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(5);
  cl->addWidget(edtCompany, 1);
  cl->addWidget(btnSelectCompany);
  cl->addWidget(btnOpenCompany);
  cl->addWidget(btnBreakAssociation);
  lblCompany = add(fRecords.DBWordOr(2002, "Organization"), companyRow, false);
  grid->addWidget(cbActive, row++, 1);
  // row is now one past the check box, so this empty row takes the spare height and keeps the
  // fields together at the top.
  grid->setRowStretch(row, 1);
  grid->setColumnStretch(1, 1);
  applyLabels();
}

void TfrmContactNameDisplay::applyLabels()
{
  const QString company = fRecords.DBWordOr(2002, "Organization");
  // The database's own word replaces the default one inside the translated text; a translation
  // that does not contain the default word stays as it is.
  btnAutoComplete->setToolTip(tr("Auto-Complete Display Name").replace(QStringLiteral("Display Name"),
                                                                       fRecords.DBWordOr(2106, "Display Name")));
  btnSelectCompany->setToolTip(tr("Select Associated Company").replace(QStringLiteral("Company"), company));
  btnOpenCompany->setToolTip(tr("Open Associated Company").replace(QStringLiteral("Company"), company));
  btnBreakAssociation->setToolTip(tr("Break Association"));
}

void TfrmContactNameDisplay::connectSignals()
{
  for (QLineEdit *e : {edtSalutation, edtFirstName, edtMiddleName, edtLastName, edtGeneration, edtTitle,
                       edtDisplayName})
    connect(e, &QLineEdit::editingFinished, this, [this, e] { commitField(e); });
  // activated fires for the user's choice only, so setting the index from code does not commit.
  connect(cbGender, &QComboBox::activated, this, [this] { commitField(cbGender); });
  // A tristate box steps from unchecked to partial to checked. A click on an unchecked box
  // therefore lands on partial and is pushed on to checked here, and a click on a checked box
  // gives unchecked: the user only ever gets yes or no.
  connect(cbActive, &QCheckBox::clicked, this, [this] {
    if (cbActive->checkState() == Qt::PartiallyChecked)
      cbActive->setCheckState(Qt::Checked);
    commitField(cbActive);
  });
  // In quick-add mode the display name is composed anew with each edit, provided the setting for
  // the edited field allows it. textEdited reports typing only, so text set by code does not start
  // a composition. The title is not part of the name and is not connected.
  for (QLineEdit *e : {edtSalutation, edtFirstName, edtMiddleName, edtLastName, edtGeneration})
    connect(e, &QLineEdit::textEdited, this, [this, e] {
      if (!fQuickAddMode || fFilling || !fQVRegRdr)
        return;
      bool on = true;
      if (e == edtSalutation)
        on = fQVRegRdr->CAEAutoFillSalutation();
      else if (e == edtFirstName)
        on = fQVRegRdr->CAEAutoFillFName();
      else if (e == edtMiddleName)
        on = fQVRegRdr->CAEAutoFillMName();
      else if (e == edtLastName)
        on = fQVRegRdr->CAEAutoFillLName();
      else
        on = fQVRegRdr->CAEAutoFillGenQual();
      if (on)
        composeDisplayName();
    });
  // textChanged also reports text set by code, so a composed name reaches the host's label as well
  // as a typed one; filling and clearing are kept out by the flag.
  connect(edtDisplayName, &QLineEdit::textChanged, this, [this](const QString &aText) {
    if (!fFilling)
      setHostLabel(fPersonDispName, aText);
  });
  connect(btnAutoComplete, &QToolButton::clicked, this, &TfrmContactNameDisplay::AutoCompleteClick);
  connect(btnSelectCompany, &QToolButton::clicked, this, &TfrmContactNameDisplay::SelectCompanyClick);
  connect(btnOpenCompany, &QToolButton::clicked, this, &TfrmContactNameDisplay::OpenCompanyClick);
  connect(btnBreakAssociation, &QToolButton::clicked, this, &TfrmContactNameDisplay::BreakAssociationClick);
}

// Takes the record and both labels as plain pointers that this widget does not own, so they must
// outlive its use of them. The labels and the callbacks may be empty, as each is tested before
// use. A second call swaps the record but keeps the settings reader.
void TfrmContactNameDisplay::Init(TQVContactDisplayRecord *aRecord, TNotify aSubCompany, TNotify aMainCompany,
                                  QLabel *aCompanyDispName, QLabel *aPersonDispName, TSaveNow aSaveNow)
{
  fRecord = aRecord;
  fCDChangeDescsSubComp = std::move(aSubCompany);
  fCDChangeDescsMainComp = std::move(aMainCompany);
  fCompanyDispName = aCompanyDispName;
  fPersonDispName = aPersonDispName;
  fSaveNow = std::move(aSaveNow);
  if (!fQVRegRdr)
    fQVRegRdr = std::make_unique<TQVRegRdr>();
}

void TfrmContactNameDisplay::SetCDMode()
{
  fQuickAddMode = false;
}

void TfrmContactNameDisplay::SetQAMode()
{
  fQuickAddMode = true;
  // SetCDMode changes the flag only and does not show this button again.
  btnAutoComplete->hide();
}

// Locks whatever could change the record. btnOpenCompany stays enabled, since opening the company
// alters nothing here. The locked state also steers other code: CommitAll skips read-only lines
// and disabled widgets, and a double-click on an empty company line checks the select button.
void TfrmContactNameDisplay::SetReadOnlyMode()
{
  for (QLineEdit *e : {edtSalutation, edtFirstName, edtMiddleName, edtLastName, edtGeneration, edtTitle,
                       edtDisplayName, edtCompany})
    e->setReadOnly(true);
  cbGender->setEnabled(false);
  cbActive->setEnabled(false);
  btnAutoComplete->setEnabled(false);
  btnSelectCompany->setEnabled(false);
  btnBreakAssociation->setEnabled(false);
}

void TfrmContactNameDisplay::setHostLabel(QLabel *aLabel, const QString &aText)
{
  if (aLabel)
    aLabel->setText(aText);
}

// Gives -1 when there is no record, no association or no company object yet. The company is asked
// for only after IsCompanyCreated, and callers treat only keys above 0 as a stored company.
int TfrmContactNameDisplay::companyKey() const
{
  TQVContactAscCompData *asc = fRecord ? fRecord->AscComp() : nullptr;
  if (!asc || !asc->IsCompanyCreated())
    return -1;
  return asc->Company()->DBKey();
}

// Used for company contacts: with a parent company the contact's own name takes word 2003 and the
// parent's line word 2002; without one both lines read word 2002.
void TfrmContactNameDisplay::setCompanyCaptions(bool aHasParent)
{
  lblDisplayName->setText(aHasParent ? fRecords.DBWordOr(2003, "Organization")
                                     : fRecords.DBWordOr(2002, "Organization"));
  lblCompany->setText(fRecords.DBWordOr(2002, "Organization"));
}

void TfrmContactNameDisplay::FillFormWithNameInfo()
{
  if (!fRecord || !fRecord->Contact())
    return;
  // Raised before the first setText and lowered at the end; in between, the display name's
  // textChanged leaves the host's label alone.
  fFilling = true;
  TQVContactData *c = fRecord->Contact();
  const TQVContactType type = fRecord->ConType();
  const bool company = type == ctCompany;
  for (QLabel *label : fPersonOnly) {
    label->setVisible(!company);
    if (label->buddy())
      label->buddy()->setVisible(!company);
  }
  edtSalutation->setText(c->Salutation());
  edtFirstName->setText(c->FirstName());
  edtMiddleName->setText(c->MiddleName());
  edtLastName->setText(c->LastName());
  edtGeneration->setText(c->Generation());
  // findText gives -1 for a gender that is not listed, and qMax turns that into 0, the empty
  // entry.
  cbGender->setCurrentIndex(qMax(0, cbGender->findText(c->Gender())));
  edtTitle->setText(c->Title());
  edtDisplayName->setText(c->DisplayName());
  const bool projectType = type == ctProject;
  lblCompany->setVisible(!projectType);
  lblCompany->buddy()->setVisible(!projectType);
  cbActive->setVisible(!projectType);
  if (!projectType)
    cbActive->setCheckState(c->Active() ? Qt::Checked : Qt::Unchecked);
  // A company without a positive key is shown in quick-add mode only; otherwise the line stays
  // empty.
  QString companyName;
  if (TQVContactAscCompData *asc = fRecord->AscComp())
    if (asc->IsCompanyCreated() && (companyKey() > 0 || fQuickAddMode))
      companyName = asc->Company()->DisplayName();
  edtCompany->setText(companyName);
  if (company) {
    btnAutoComplete->hide();
    setCompanyCaptions(companyKey() > 0);
  }
  fFilling = false;
}

// Empties widgets without touching the record. The flag also keeps the host's label from being
// blanked along with the display name.
void TfrmContactNameDisplay::ClearNameInfo()
{
  fFilling = true;
  for (QLineEdit *e : {edtSalutation, edtFirstName, edtMiddleName, edtLastName, edtGeneration, edtDisplayName,
                       edtCompany})
    e->clear();
  cbGender->setCurrentIndex(0);
  fFilling = false;
}

// Finds the setter by comparing the widget's address, so a new field needs a branch here as well
// as a connection. The save runs even if the value is unchanged, since nothing here compares old
// with new.
void TfrmContactNameDisplay::commitField(QWidget *aField)
{
  if (fFilling || !fRecord || !fRecord->Contact())
    return;
  TQVContactData *c = fRecord->Contact();
  // Projects keep the person fields too, so that nothing typed is lost.
  if (aField == edtSalutation)
    c->SetSalutation(edtSalutation->text());
  else if (aField == edtFirstName)
    c->SetFirstName(edtFirstName->text());
  else if (aField == edtMiddleName)
    c->SetMiddleName(edtMiddleName->text());
  else if (aField == edtLastName)
    c->SetLastName(edtLastName->text());
  else if (aField == edtGeneration)
    c->SetGeneration(edtGeneration->text());
  else if (aField == cbGender)
    c->SetGender(cbGender->currentText());
  else if (aField == edtTitle)
    c->SetTitle(edtTitle->text());
  else if (aField == edtDisplayName)
    c->SetDisplayName(edtDisplayName->text());
  else if (aField == cbActive && cbActive->checkState() != Qt::PartiallyChecked)
    c->SetActive(cbActive->isChecked());
  if (!fQuickAddMode && fSaveNow)
    fSaveNow();
}

void TfrmContactNameDisplay::CommitAll()
{
  if (fFilling || !fRecord || !fRecord->Contact())
    return;
  // With the save function taken away, the commits below only write to the record; otherwise each
  // field would trigger a save of its own. It is put back after the loop.
  const TSaveNow saveNow = std::exchange(fSaveNow, TSaveNow());
  // Read-only lines and disabled widgets are passed over. cbActive is not listed because its click
  // handler already writes to the record. The list type is spelled out since the pointers are of
  // different classes.
  for (QWidget *w : std::initializer_list<QWidget *>{edtSalutation, edtFirstName, edtMiddleName, edtLastName,
                                                      edtGeneration, cbGender, edtTitle, edtDisplayName})
    if (w->isEnabled() && !(qobject_cast<QLineEdit *>(w) && qobject_cast<QLineEdit *>(w)->isReadOnly()))
      commitField(w);
  fSaveNow = saveNow;
}

void TfrmContactNameDisplay::composeDisplayName()
{
  if (!fQVRegRdr)
    return;
  // Starts from the present text, which the call receives as its last argument and may replace.
  QString display = edtDisplayName->text();
  TCU::AutoFillDisplayName(*fQVRegRdr, edtSalutation->text(), edtFirstName->text(), edtMiddleName->text(),
                           edtLastName->text(), edtGeneration->text(), display);
  edtDisplayName->setText(display);
}

void TfrmContactNameDisplay::AutoCompleteClick()
{
  composeDisplayName();
  // setText does not emit editingFinished, so the composed name has to be committed by hand.
  commitField(edtDisplayName);
}

// Lets the user pick a company, loads it with its phones and addresses, and links it to the
// record. Cancelling, a negative key, a missing filler or a failed load all return before anything
// is changed.
void TfrmContactNameDisplay::SelectCompanyClick()
{
  TQVContactAscCompData *asc = fRecord ? fRecord->AscComp() : nullptr;
  if (!asc)
    return;
  int key = -1;
  if (!PickContact(key, pckCompanies, true) || key < 0)
    return;
  TQVDBDataFiller *filler = fDatamod.DataFiller();
  if (!filler)
    return;
  auto picked = filler->FillCompanyDataByKey(key, TQVFillOptionsSet(foPhone | foAddress), 0, 0);
  if (!picked)
    return;
  edtCompany->setText(picked->DisplayName());
  asc->SetCompany(picked.get());
  // A company that gets an associated company becomes a sub-company: its captions change, and the
  // host is told through its callback.
  if (fRecord->ConType() == ctCompany) {
    setCompanyCaptions(true);
    if (fCDChangeDescsSubComp)
      fCDChangeDescsSubComp();
  }
  setHostLabel(fCompanyDispName, edtCompany->text());
  if (!fQuickAddMode && fSaveNow)
    fSaveNow();
}

void TfrmContactNameDisplay::OpenCompanyClick()
{
  const int key = companyKey();
  if (key > 0)
    OpenContact(key, QString(), -1);
}

// Undoes what SelectCompanyClick set up: captions, link, company line and host label. Without a
// stored company, meaning a key of 0 or below, it does nothing.
void TfrmContactNameDisplay::BreakAssociationClick()
{
  TQVContactAscCompData *asc = fRecord ? fRecord->AscComp() : nullptr;
  if (!asc || companyKey() <= 0)
    return;
  if (fRecord->ConType() == ctCompany) {
    setCompanyCaptions(false);
    if (fCDChangeDescsMainComp)
      fCDChangeDescsMainComp();
  }
  // The stored link goes with the contact's save, never on its own.
  asc->BreakCompanyAssociation();
  edtCompany->clear();
  if (fCompanyDispName)
    fCompanyDispName->clear();
  if (!fQuickAddMode && fSaveNow)
    fSaveNow();
}

// Handles keys and double-clicks on the company line and passes everything else on. Returning true
// stops the event, so the line does not act on it as well.
bool TfrmContactNameDisplay::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aWatched == edtCompany) {
    if (aEvent->type() == QEvent::KeyPress) {
      auto *key = static_cast<QKeyEvent *>(aEvent);
      // Keys that carry no text, such as the arrows or Shift, go on to the line, so the cursor can
      // still be moved.
      if (!key->text().isEmpty()) {
        const QString company = fRecords.DBWordOr(2002, "Organization");
        CustomMessageDlg(tr("This edit control is for viewing purposes only.  If you need to "
                            "associate a %1 with this contact please use the Select Associated %2 "
                            "button near the end of this control.")
                             .arg(company, company),
                         mtInformation, mbOK);
        return true;
      }
    } else if (aEvent->type() == QEvent::MouseButtonDblClick) {
      // An empty line offers the picker, unless read-only mode has disabled it; a filled one opens
      // the company.
      if (edtCompany->text().isEmpty()) {
        if (btnSelectCompany->isEnabled())
          SelectCompanyClick();
      } else {
        OpenCompanyClick();
      }
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}
