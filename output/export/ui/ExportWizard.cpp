/*
 * Runs a modal, three-page dialog that exports contacts or opportunities to CSV, or histories to
 * XML. Contacts and opportunities start by choosing a template; histories start at the target
 * file. Next and Back move by looking at the current page, and Finish becomes available on the
 * field page. Finish writes the page choices into a temporary template, offers to save them if
 * they differ, works out the ticked properties and hands everything to the exporter for the mode.
 * The lists of known property pairs, filled once at construction, are shared by the template
 * readers and the export.
 */
#include "ExportWizard.h"
#include "OutputProgress.h"

#include "ExportFieldFrames.h"
#include "FormGeometry.h"
#include "HelpRouter.h"
#include "ProgressBarScreen.h"
#include "QVBusyCursor.h"
#include "QVDBDataFiller.h"
#include "QVHistoryXml.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "VZFormRegRdr.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// These strings stay at namespace scope because ChangeTab keeps references to some of them in its
// page table.
const QString kHelpTemplates = QStringLiteral("Export_Wizard_Template_Screen.htm");
const QString kHelpFile = QStringLiteral("Export_Wizard_File_Location_Screen.htm");
const QString kHelpGeneral = QStringLiteral("Export_Wizard_Exporting_General_Information.htm");
const QString kHelpPhone = QStringLiteral("Export_Wizard_Exporting_Phone_Information.htm");
const QString kHelpAddress = QStringLiteral("Export_Wizard_Exporting_Address_Information.htm");
const QString kHelpProps = QStringLiteral("Export_Wizard_Exporting_Property_Tab_Information.htm");

} // namespace

// The mode settles the file type and the first page. The steps depend on each other:
// connectSignals needs the widgets, and collectKnownPairs fills trees that createWidgets made.
// Finish stays disabled until NextClick has accepted a target file.
TfrmWizard::TfrmWizard(TExportMode aMode, const QStringList &aKeys, TQVDBDataFiller *aFiller,
                       const QString &aDatabaseName, QWidget *aParent)
    : QDialog(aParent), fExportMode(aMode), fExportType(aMode == emHistory ? etXML : etCSV), fKeys(aKeys),
      fFiller(aFiller), fDatabaseName(aDatabaseName)
{
  setObjectName(QStringLiteral("frmWizard"));
  setWindowTitle(tr("Export Wizard"));
  TQVBusyCursor busy;
  createWidgets();
  connectSignals();
  fillTemplateList();
  collectKnownPairs();
  frmExportType->InitFrameComponents(fExportType);
  if (fExportMode == emHistory) {
    showPage(tsExportType);
    setHelpTopic(kHelpFile);
  } else {
    showPage(tsTemplates);
    setHelpTopic(kHelpTemplates);
  }
  btnBack->setEnabled(false);
  btnFinish->setEnabled(false);
}

TfrmWizard::~TfrmWizard() = default;

// Builds the pages and buttons without loading data. Qt parents own the widgets, so the member
// pointers stay valid as long as the wizard does and need no delete.
void TfrmWizard::createWidgets()
{
  auto *lay = new QVBoxLayout(this);
  pcWizard = new QStackedWidget(this);
  pcWizard->setObjectName(QStringLiteral("pcWizard"));
  lay->addWidget(pcWizard, 1);

  tsTemplates = new QWidget(pcWizard);
  tsTemplates->setObjectName(QStringLiteral("tsTemplates"));
  auto *tl = new QVBoxLayout(tsTemplates);
  auto *label = new QLabel(tr("Templates:"), tsTemplates);
  tlTemplates = new QTreeWidget(tsTemplates);
  tlTemplates->setObjectName(QStringLiteral("tlTemplates"));
  tlTemplates->setColumnCount(2);
  tlTemplates->setHeaderHidden(true);
  // The hidden second column carries the template's file path. NextClick and DeleteTemplateClick
  // read it back from the row, so a row without a path stands for the built-in template.
  tlTemplates->setColumnHidden(1, true);
  tlTemplates->setRootIsDecorated(false);
  label->setBuddy(tlTemplates);
  btnNew = new QPushButton(tr("New"), tsTemplates);
  btnNew->setObjectName(QStringLiteral("btnNew"));
  btnDelete = new QPushButton(tr("Delete"), tsTemplates);
  btnDelete->setObjectName(QStringLiteral("btnDelete"));
  auto *top = new QHBoxLayout;
  top->addWidget(label);
  top->addStretch();
  top->addWidget(btnNew);
  top->addWidget(btnDelete);
  tl->addLayout(top);
  tl->addWidget(tlTemplates, 1);
  pcWizard->addWidget(tsTemplates);

  tsExportType = new QWidget(pcWizard);
  tsExportType->setObjectName(QStringLiteral("tsExportType"));
  auto *el = new QVBoxLayout(tsExportType);
  frmExportType = new TfrmExportTypeFrame(tsExportType);
  el->addWidget(frmExportType);
  pcWizard->addWidget(tsExportType);

  tsExportFields = new QWidget(pcWizard);
  tsExportFields->setObjectName(QStringLiteral("tsExportFields"));
  auto *fl = new QHBoxLayout(tsExportFields);
  auto *split = new QSplitter(tsExportFields);
  tvCategories = new QTreeWidget(split);
  tvCategories->setObjectName(QStringLiteral("tvCategories"));
  tvCategories->setHeaderHidden(true);
  tvCategories->setRootIsDecorated(false);
  pcFields = new QStackedWidget(split);
  frmGeneral = new TfrmEFGeneralFrame(pcFields);
  frmPhone = new TfrmEFPhoneFrame(pcFields);
  frmAddress = new TfrmEFAddressFrame(pcFields);
  frmPropTabs = new TfrmEFPropTabsFrame(false, pcFields);
  frmOpp = new TfrmEFOppFrame(pcFields);
  frmHistory = new TfrmEFHistoryFrame(pcFields);
  // The frames have different pointer types, so the list type must be spelled out for the loop.
  // Their order in the stack has no effect, because ChangeTab selects pages by pointer and not by
  // index.
  for (QWidget *w : std::initializer_list<QWidget *>{frmGeneral, frmPhone, frmAddress, frmPropTabs, frmOpp, frmHistory})
    pcFields->addWidget(w);
  // Index 1 is the field stack, so it takes the extra width when the window grows, while the
  // category list keeps its size.
  split->setStretchFactor(1, 3);
  fl->addWidget(split);
  pcWizard->addWidget(tsExportFields);

  auto *buttons = new QHBoxLayout;
  btnHelp = new QPushButton(tr("&Help"), this);
  btnBack = new QPushButton(tr("&Back"), this);
  btnNext = new QPushButton(tr("&Next"), this);
  btnFinish = new QPushButton(tr("&Finish"), this);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnNext->setDefault(true);
  buttons->addWidget(btnHelp);
  buttons->addStretch();
  for (QPushButton *b : {btnBack, btnNext, btnFinish, btnCancel})
    buttons->addWidget(b);
  lay->addLayout(buttons);
  // Quoting applies to CSV only, so the box is hidden for the XML history file.
  frmExportType->chbQualAll->setVisible(fExportMode != emHistory);
}

void TfrmWizard::connectSignals()
{
  connect(btnNext, &QPushButton::clicked, this, &TfrmWizard::NextClick);
  connect(btnBack, &QPushButton::clicked, this, &TfrmWizard::BackClick);
  connect(btnFinish, &QPushButton::clicked, this, &TfrmWizard::FinishClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnNew, &QPushButton::clicked, this, &TfrmWizard::NewTemplateClick);
  connect(btnDelete, &QPushButton::clicked, this, &TfrmWizard::DeleteTemplateClick);
  // The topic is read when the button is clicked, so Help follows the latest setHelpTopic call.
  // Without a router the click does nothing.
  connect(btnHelp, &QPushButton::clicked, this, [this] {
    if (THTMLhelpRouter *router = THTMLhelpRouter::Instance())
      router->HelpJump(THTMLhelpRouter::ApplicationHelpFile(), fHelpTopic);
  });
  // ChangeTab needs only the new item, so the lambda drops the signal's second argument, the
  // previous item.
  connect(tvCategories, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *aNode) { ChangeTab(aNode); });
  // A double click first makes the row current, so NextClick picks up the template that was
  // clicked.
  connect(tlTemplates, &QTreeWidget::itemDoubleClicked, this, &TfrmWizard::NextClick);
}

// Puts the built-in template in row 0 with an empty path, then adds the registered ones. The
// registry list counts its columns from 1 (name, then path), while the tree counts from 0, so
// column 2 of the list lands in column 1 of the tree.
void TfrmWizard::fillTemplateList()
{
  tlTemplates->clear();
  new QTreeWidgetItem(tlTemplates, {TQVExportRegRdr::DefaultTemplateName, QString()});
  const TDblStrList *list = fRegRdr.GetTemplatesFromReg();
  for (int i = 0; i < list->Count(); ++i)
    new QTreeWidgetItem(tlTemplates, {list->GetItem(1, i), list->GetItem(2, i)});
  tlTemplates->setCurrentItem(tlTemplates->topLevelItem(0));
}

// Flattens the tabs into pairs of tab key and definition key, both as decimal text. A tab with key
// 7 and definitions 31 and 32 gives (7, 31) and (7, 32). Without a filler or property manager the
// lists and trees stay empty, and exportedProps then finds nothing to export.
void TfrmWizard::collectKnownPairs()
{
  TQVPropertyManager *man = fFiller ? fFiller->PropertyManager() : nullptr;
  if (!man)
    return;
  auto collect = [](TQVTabList *aTabs, TDblStrList &aPairs) {
    // The null test sits in the loop condition, so a missing tab list simply adds no pairs. The
    // inner loop treats a tab without definitions the same way.
    for (int i = 0; aTabs && i < aTabs->Count(); ++i) {
      TQVTab *tab = aTabs->GetTab(i);
      TQVPropDefsList *defs = tab->PropertyDefs();
      for (int j = 0; defs && j < defs->Count(); ++j)
        aPairs.Add(QString::number(tab->DBKey()), QString::number(defs->GetPropDef(j)->DBKey()));
    }
  };
  collect(man->PersonTabs(), PersonIndents);
  collect(man->CompanyTabs(), CompanyIndents);
  collect(man->OpportunityTabs(), OppIndents);
  // Opportunity tabs go to the tree inside the opportunity page and the others to the contact
  // page, so each call passes null for the kinds its frame does not show.
  frmPropTabs->Fill(man->PersonTabs(), man->CompanyTabs(), nullptr);
  frmOpp->fProps->Fill(nullptr, nullptr, man->OpportunityTabs());
}

void TfrmWizard::showPage(QWidget *aPage)
{
  pcWizard->setCurrentWidget(aPage);
}

void TfrmWizard::setHelpTopic(const QString &aTopic)
{
  fHelpTopic = aTopic;
}

// Runs each time the field page is entered, so the list is rebuilt and the selection returns to
// the first category.
void TfrmWizard::FillTreeView()
{
  tvCategories->clear();
  // For contacts the order of these names must match the pages table in ChangeTab, which maps row
  // 0 to the general page and row 3 to the property tabs. Add or move a category in both places.
  QStringList names;
  if (fExportMode == emContacts)
    names = {tr("General"), QVExportLabel(2203), QVExportLabel(2301), tr("Property Tabs")};
  else if (fExportMode == emOpps)
    names = {QVExportLabel(2404)};
  else
    names = {tr("History")};
  for (const QString &n : names)
    new QTreeWidgetItem(tvCategories, {n});
  tvCategories->setCurrentItem(tvCategories->topLevelItem(0));
  // Changing the current item may already have run ChangeTab through the signal. Calling it
  // directly makes the page right in either case, and a second run only sets the same page and
  // topic again.
  ChangeTab(tvCategories->currentItem());
}

void TfrmWizard::ChangeTab(QTreeWidgetItem *aNode)
{
  // The signal also comes with no item, for instance when clearing the list takes away its current
  // row.
  if (!aNode)
    return;
  // A parent row has no page of its own. Moving to its first child fires the signal again, and
  // that nested call selects the page.
  if (aNode->childCount() > 0) {
    tvCategories->setCurrentItem(aNode->child(0));
    return;
  }
  const int index = tvCategories->indexOfTopLevelItem(aNode);
  // These two modes have a single field page, so the row index does not matter. They return before
  // a topic is set, and Help stays on the topic chosen earlier.
  if (fExportMode == emOpps) {
    pcFields->setCurrentWidget(frmOpp);
    return;
  }
  if (fExportMode == emHistory) {
    pcFields->setCurrentWidget(frmHistory);
    return;
  }
  const struct
  {
    QWidget *Page;
    const QString &Topic;
  } pages[] = {{frmGeneral, kHelpGeneral}, {frmPhone, kHelpPhone}, {frmAddress, kHelpAddress}, {frmPropTabs, kHelpProps}};
  // indexOfTopLevelItem returns -1 for an item that is not at top level, so both bounds are
  // checked before indexing the table.
  if (index >= 0 && index < 4) {
    pcFields->setCurrentWidget(pages[index].Page);
    setHelpTopic(pages[index].Topic);
  }
}

void TfrmWizard::SetDefaults()
{
  frmGeneral->SetDefaults();
  frmPhone->SetDefaults();
  frmAddress->SetDefaults();
  frmOpp->SetDefaults();
}

void TfrmWizard::LoadTemplate(const TQVExportTemplateRdr &t)
{
  // These choices do not depend on a database and load from any template; only the property ticks
  // below are tied to one.
  frmExportType->chbQualAll->setChecked(t.QualAll());
  frmGeneral->Load(t);
  frmPhone->Load(t);
  frmAddress->Load(t);
  frmOpp->Load(t);
  // Property keys mean something only in the database they were chosen in.
  if (t.DBName() == fDatabaseName) {
    frmPropTabs->Load(t);
    frmOpp->fProps->Load(t);
  }
}

// Copies the state of the pages into t and saves it last, so the file holds the complete
// selection. FinishClick uses it for the temporary copy and again for the template being saved. A
// failed save is reported here, and callers get false.
bool TfrmWizard::WriteSelection(TQVExportTemplateRdr &t)
{
  t.SetOpenDatabaseName(fDatabaseName);
  t.SetExportType(etCSV);
  t.SetQualAll(frmExportType->chbQualAll->isChecked());
  frmGeneral->Store(t);
  frmPhone->Store(t);
  frmAddress->Store(t);
  frmOpp->Store(t);
  frmPropTabs->Store(t);
  frmOpp->fProps->Store(t);
  // With no property ticked in either frame the template needs no tie to a database, so its
  // database name is cleared.
  if (!frmPropTabs->AnyMarked() && !frmOpp->fProps->AnyMarked())
    t.SetDBName(QString());
  if (!t.UpdateFile()) {
    ShowMessage(tr("The template \"%1\" could not be saved: %2").arg(t.IniFileName(), t.ErrorString()), true);
    return false;
  }
  return true;
}

// Leaves the template page only with a row selected and readable, and the file page only with a
// usable location. On the field page it does nothing.
void TfrmWizard::NextClick()
{
  if (pcWizard->currentWidget() == tsTemplates) {
    QTreeWidgetItem *row = tlTemplates->currentItem();
    if (!row) {
      ShowMessage(tr("A template must be selected before proceeding."), false);
      return;
    }
    const QString path = row->text(1);
    if (path.isEmpty()) {
      SetDefaults();
      g_UsingDefaultTemplate = true;
      // Dropping the previous reader matters after Back: otherwise a template loaded earlier would
      // linger beside the built-in choice.
      g_TemplateRdr.reset();
    } else {
      // The reader gets pointers to the wizard's pair lists. Those members are declared before
      // g_TemplateRdr, so they are destroyed after it. The new reader stays local until it has
      // been read without error, so a bad file leaves the earlier template and the page unchanged.
      auto chosen = std::make_unique<TQVExportTemplateRdr>(path, &OppIndents, &CompanyIndents, &PersonIndents);
      if (!chosen->ReadError().isEmpty()) {
        ShowMessage(chosen->ReadError(), false);
        return;
      }
      g_TemplateRdr = std::move(chosen);
      g_TemplateRdr->SetOpenDatabaseName(fDatabaseName);
      g_UsingDefaultTemplate = false;
      LoadTemplate(*g_TemplateRdr);
    }
    showPage(tsExportType);
    btnBack->setEnabled(true);
    setHelpTopic(kHelpFile);
    frmExportType->edLocation->setFocus();
  } else if (pcWizard->currentWidget() == tsExportType) {
    QString error;
    // Finish is enabled only after this check passes, and going back disables it again, so an
    // edited location has to pass here before it is used.
    if (!frmExportType->LocationValid(error)) {
      ShowMessage(error, false);
      return;
    }
    btnNext->setEnabled(false);
    btnFinish->setEnabled(true);
    btnFinish->setDefault(true);
    btnBack->setEnabled(true);
    showPage(tsExportFields);
    FillTreeView();
    tvCategories->setFocus();
  }
}

// Undoes what NextClick did to the buttons. Nothing on the pages is reset, so choices survive
// going back and forth unless a template is loaded again on the way.
void TfrmWizard::BackClick()
{
  if (pcWizard->currentWidget() == tsExportFields) {
    btnNext->setEnabled(true);
    btnNext->setDefault(true);
    btnFinish->setEnabled(false);
    showPage(tsExportType);
    setHelpTopic(kHelpFile);
    // Histories have no template page before this one, so Back ends here for them.
    btnBack->setEnabled(fExportMode != emHistory);
  } else if (pcWizard->currentWidget() == tsExportType && fExportMode != emHistory) {
    btnBack->setEnabled(false);
    showPage(tsTemplates);
    setHelpTopic(kHelpTemplates);
  }
}

// Repeats until a name is accepted or the prompt is cancelled. A name that is blank after trimming
// is asked for again without a message.
bool TfrmWizard::askNewTemplate(QString &aPath)
{
  for (;;) {
    QString name;
    if (!AskTemplateName(name))
      return false;
    name = name.trimmed();
    if (name.isEmpty())
      continue;
    const QString problem = QVExportTemplates::CheckTemplateName(name);
    if (!problem.isEmpty()) {
      ShowMessage(problem, false);
      continue;
    }
    const QString path = QVExportTemplates::TemplatePath(name);
    // Registration doubles as the duplicate test, so it comes before the row is added and a
    // refused name leaves the list untouched.
    if (!fRegRdr.AddTemplatesToReg(path)) {
      ShowMessage(tr("Duplicate Template name"), false);
      continue;
    }
    auto *row = new QTreeWidgetItem(tlTemplates, {name, path});
    // Making the new row current lets Next go on with it straight away.
    tlTemplates->setCurrentItem(row);
    aPath = path;
    return true;
  }
}

void TfrmWizard::NewTemplateClick()
{
  QString path;
  // The result is not needed: on success the row is already added and selected, and on cancel
  // nothing has changed.
  askNewTemplate(path);
}

void TfrmWizard::DeleteTemplateClick()
{
  QTreeWidgetItem *row = tlTemplates->currentItem();
  // The built-in template has no path and cannot be deleted.
  if (!row || row->text(1).isEmpty())
    return;
  if (!ConfirmDelete(row->text(0)))
    return;
  // The path is copied because the row is deleted at the end. A template whose file is already
  // gone still loses its registration and its row.
  const QString path = row->text(1);
  if (QFile::exists(path))
    QFile::remove(path);
  fRegRdr.DeleteTemplatesFromReg(path);
  delete row;
}

// Keeps the known pairs that w has marked, in their known order. With (7, 31) and (7, 32) known
// and only the second marked, the result is (7, 32). The lists are cleared first because Finish
// can be pressed again after a failed export.
void TfrmWizard::exportedProps(const TQVExportTemplateRdr &w)
{
  fPersExportProps.Clear();
  fCompExportProps.Clear();
  fOppExportProps.Clear();
  for (int i = 0; i < PersonIndents.Count(); ++i)
    if (w.GetPersonProperty(PersonIndents.GetItem(1, i), PersonIndents.GetItem(2, i)))
      fPersExportProps.Add(PersonIndents.GetItem(1, i), PersonIndents.GetItem(2, i));
  for (int i = 0; i < CompanyIndents.Count(); ++i)
    if (w.GetCompanyProperty(CompanyIndents.GetItem(1, i), CompanyIndents.GetItem(2, i)))
      fCompExportProps.Add(CompanyIndents.GetItem(1, i), CompanyIndents.GetItem(2, i));
  for (int i = 0; i < OppIndents.Count(); ++i)
    if (w.GetOppProperty(OppIndents.GetItem(1, i), OppIndents.GetItem(2, i)))
      fOppExportProps.Add(OppIndents.GetItem(1, i), OppIndents.GetItem(2, i));
}

// Created on first use and kept for later runs. The wizard keeps ownership, so callers must not
// delete the pointer.
IQVExportProgress *TfrmWizard::Progress()
{
  if (!fProgress)
    fProgress = std::make_unique<TQVWindowProgress>(this);
  return fProgress.get();
}

// Runs the exporter for the mode and reports the outcome. For contacts and opportunities
// exportedProps must have run first, since the property lists are taken from the members.
bool TfrmWizard::runExport(TQVExportTemplateRdr &aWorking)
{
  // Reset first, so that a failed second run does not still show the success of an earlier one.
  fOpenFileSuccess = false;
  if (!fFiller) {
    ShowMessage(tr("There is no open database."), true);
    return false;
  }
  const QString target = frmExportType->edLocation->text().trimmed();
  TQVExportResult result;
  if (fExportMode == emContacts) {
    TQVContactCsvExport run(*fFiller, aWorking, fPersExportProps, fCompExportProps);
    result = run.Run(fKeys, target, Progress());
  } else if (fExportMode == emOpps) {
    TQVOppCsvExport run(*fFiller, aWorking, fOppExportProps);
    result = run.Run(fKeys, target, Progress());
  } else {
    TQVHistoryXmlWriter run(*fFiller);
    // The loader takes what lies strictly between its bounds; both days of
    // the range count in full.
    const TDateTime oneSecond = 1.0 / 86400;
    // For 1 to 31 March the bounds become the last second before 1 March and midnight at the start
    // of 1 April. A record at exactly 00:00:00 on 1 March is thus included, and one at midnight on
    // 1 April is not.
    result = run.Run(fKeys, QVDateTime::FromDate(frmHistory->histFrom->date()) - oneSecond,
                     QVDateTime::FromDate(frmHistory->histTo->date().addDays(1)), target, Progress());
  }
  if (!result.Written) {
    ShowMessage(tr("The export was not written to \"%1\": %2").arg(target, result.Error), true);
    return false;
  }
  fOpenFileSuccess = true;
  QString text = tr("Export Complete.");
  // A written file counts as success even when there were problems; they are listed below the
  // completion message.
  if (!result.Problems.isEmpty())
    text += QStringLiteral("\n\n") + result.Problems.join(QStringLiteral("\n\n"));
  ShowMessage(text, false);
  return true;
}

void TfrmWizard::FinishClick()
{
  // Equal dates pass and cover that one day.
  if (fExportMode == emHistory && frmHistory->histTo->date() < frmHistory->histFrom->date()) {
    ShowMessage(tr("Wrong date period"), false);
    return;
  }
  // The working copy of this run's choices, private to it and gone after.
  QTemporaryDir workDir;
  TQVExportTemplateRdr working(workDir.filePath(QStringLiteral("TempIni.ini")), &OppIndents, &CompanyIndents,
                               &PersonIndents);
  working.SetOpenDatabaseName(fDatabaseName);
  bool cancelled = false;
  if (fExportMode != emHistory) {
    WriteSelection(working);
    // The pages are compared with what they were loaded from: the built-in defaults, or the chosen
    // template.
    const bool differs = g_UsingDefaultTemplate || !g_TemplateRdr
                             ? working.ExportSelectionDiffersFromDefaultValues(working)
                             : g_TemplateRdr->ExportSelectionDiffersFromIni(working);
    if (differs) {
      const QMessageBox::StandardButton answer = AskSaveChanges();
      if (answer == QMessageBox::Cancel) {
        cancelled = true;
      } else if (answer == QMessageBox::Yes) {
        // The built-in template cannot be overwritten, so saving from it asks for a name first.
        // The new template then becomes the current one, and a second Finish compares against it.
        if (g_UsingDefaultTemplate || !g_TemplateRdr) {
          QString path;
          if (askNewTemplate(path)) {
            g_TemplateRdr =
                std::make_unique<TQVExportTemplateRdr>(path, &OppIndents, &CompanyIndents, &PersonIndents);
            g_UsingDefaultTemplate = false;
            WriteSelection(*g_TemplateRdr);
          } else {
            cancelled = true;
          }
        } else {
          WriteSelection(*g_TemplateRdr);
        }
      }
    }
    // Taken from the working copy and not from the saved template, so answering No still exports
    // what is ticked now. It must come before runExport, which reads these lists.
    exportedProps(working);
  }
  const bool written = runExport(working);
  if (written && !cancelled)
    accept();
}

QMessageBox::StandardButton TfrmWizard::AskSaveChanges()
{
  return QMessageBox::question(this, windowTitle(),
                               tr("Changes have been made to the template.  Would you like to save those changes?"),
                               QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
}

// The return value tells cancelling apart from confirming an empty name; askNewTemplate stops on
// the first and asks again on the second.
bool TfrmWizard::AskTemplateName(QString &aName)
{
  bool ok = false;
  aName = QInputDialog::getText(this, tr("New Template"), tr("New Template Name"), QLineEdit::Normal, QString(), &ok);
  return ok;
}

bool TfrmWizard::ConfirmDelete(const QString &aName)
{
  // No is the default button, so pressing Enter by habit does not delete the template.
  return QMessageBox::question(this, windowTitle(), tr("Delete the template \"%1\"?").arg(aName),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

void TfrmWizard::ShowMessage(const QString &aText, bool aError)
{
  if (aError)
    QMessageBox::warning(this, windowTitle(), aText);
  else
    QMessageBox::information(this, windowTitle(), aText);
}

void TfrmWizard::showEvent(QShowEvent *aEvent)
{
  // A dialog can be shown more than once. The stored geometry is applied only the first time, so
  // later shows do not undo the user's moving or resizing.
  if (!fGeometryRestored) {
    fGeometryRestored = true;
    TWizardRegRdr reg;
    QVRestoreFormGeometry(reg, this);
  }
  QDialog::showEvent(aEvent);
}

void TfrmWizard::closeEvent(QCloseEvent *aEvent)
{
  TWizardRegRdr reg;
  QVStoreFormGeometry(reg, this);
  QDialog::closeEvent(aEvent);
}

namespace {
// Blocks until the dialog ends, so the filler must stay valid for the whole call. With no active
// window the wizard simply has no parent.
void showWizard(TExportMode aMode, const QStringList &aKeys, TQVDBDataFiller *aFiller, const QString &aDatabaseName)
{
  TfrmWizard wizard(aMode, aKeys, aFiller, aDatabaseName, QApplication::activeWindow());
  wizard.exec();
  // Stored after exec returns, while the wizard still exists, so the geometry is kept however the
  // dialog was ended.
  TWizardRegRdr reg;
  QVStoreFormGeometry(reg, &wizard);
}
} // namespace

void ShowExportWizardForContacts(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aDatabaseName)
{
  showWizard(emContacts, aNAKeys, aFiller, aDatabaseName);
}

void ShowExportWizardForHistories(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aDatabaseName)
{
  showWizard(emHistory, aNAKeys, aFiller, aDatabaseName);
}

void ShowExportWizardForOpportunities(const QStringList &aOOKeys, TQVDBDataFiller *aFiller,
                                      const QString &aDatabaseName)
{
  showWizard(emOpps, aOOKeys, aFiller, aDatabaseName);
}
