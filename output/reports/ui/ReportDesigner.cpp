/*
 * Builds a dialog in which a report template is edited on three tabs, data source, page layout and
 * script, and then saved or previewed. fTemplate is the working copy; its bands are edited one at
 * a time in grdElements, which showBand() fills from a band and storeBand() writes back, while
 * fShownBand tells which band the grid holds. The other settings stay in their controls until
 * Template() merges them with fTemplate into a new copy, which saving, previewing and the
 * statement display work from. fLoading keeps the list handlers quiet while code fills the
 * controls. The pages must exist before loadTemplate() runs, because it and Template() reach into
 * controls of each tab.
 */
#include "ReportDesigner.h"

#include "ReportPreview.h"
#include "ReportPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The values double as positions in cbBand, so the entries added in createLayoutPage() must keep
// this order; band() maps them to the parts of the template.
enum TBandIndex { biTitle, biHeader, biGroupHeader, biDetail, biGroupFooter, biFooter, biSummary };
// colX to colSize must stay adjacent and in this order, because addElementRow() fills them from an
// array by offset. colCount comes last so that it equals the number of columns.
enum TColumn { colKind, colText, colX, colY, colWidth, colHeight, colSize, colBold, colAlign, colCount };

// Indexed by TQVReportElement::TKind: the position in the kind combo is cast to and from that
// enum, so a new kind needs its name at the matching place. The strings are only marked for
// translation here and go through tr() when a row is built.
const char *const kKindNames[] = {QT_TRANSLATE_NOOP("TfrmReportDesigner", "Text"),
                                  QT_TRANSLATE_NOOP("TfrmReportDesigner", "Field"),
                                  QT_TRANSLATE_NOOP("TfrmReportDesigner", "Page number"),
                                  QT_TRANSLATE_NOOP("TfrmReportDesigner", "Date"),
                                  QT_TRANSLATE_NOOP("TfrmReportDesigner", "Count"),
                                  QT_TRANSLATE_NOOP("TfrmReportDesigner", "Sum")};
// The values stored in a template, which stay untranslated. Their order must match the translated
// entries of the align combo, as the two are linked by index alone.
const char *const kAligns[] = {"left", "center", "right"};

// Limits a value to 0..aMax and rounds it to one decimal as soon as it is set, so with a maximum
// of 100 a loaded 12.34 becomes 12.3 and 120 becomes 100.
QDoubleSpinBox *mmSpin(QWidget *aParent, const char *aName, double aMax)
{
  auto *spin = new QDoubleSpinBox(aParent);
  spin->setObjectName(QString::fromLatin1(aName));
  spin->setRange(0, aMax);
  spin->setDecimals(1);
  spin->setSuffix(QStringLiteral(" mm"));
  return spin;
}

} // namespace

TfrmReportDesigner::TfrmReportDesigner(TfrmQVReports *aHost, int aItemKey, const TQVReportTemplate &aTemplate,
                                       QWidget *aParent)
    : QDialog(aParent), fHost(aHost), fItemKey(aItemKey), fTemplate(aTemplate)
{
  setObjectName(QStringLiteral("frmReportDesigner"));
  setWindowTitle(tr("Report Designer - %1").arg(aTemplate.Title));
  auto *layout = new QVBoxLayout(this);
  auto *titleRow = new QHBoxLayout;
  edtTitle = new QLineEdit(this);
  edtTitle->setObjectName(QStringLiteral("edtTitle"));
  auto *titleLabel = new QLabel(tr("&Title:"), this);
  titleLabel->setBuddy(edtTitle);
  titleRow->addWidget(titleLabel);
  titleRow->addWidget(edtTitle, 1);
  layout->addLayout(titleRow);
  pcDesigner = new QTabWidget(this);
  pcDesigner->setObjectName(QStringLiteral("pcDesigner"));
  pcDesigner->addTab(createDataPage(), tr("&Data"));
  pcDesigner->addTab(createLayoutPage(), tr("&Layout"));
  pcDesigner->addTab(createScriptPage(), tr("S&cript"));
  layout->addWidget(pcDesigner, 1);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  btnPreview = new QPushButton(tr("Pre&view"), this);
  btnPreview->setObjectName(QStringLiteral("btnPreview"));
  btnSave = new QPushButton(tr("&Save"), this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnClose = new QPushButton(tr("Cl&ose"), this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  for (QPushButton *b : {btnPreview, btnSave, btnClose}) {
    // Push buttons in a QDialog are auto-default, so without this Enter in the title field could
    // trigger one of these three.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  connect(btnPreview, &QPushButton::clicked, this, &TfrmReportDesigner::PreviewClick);
  connect(btnSave, &QPushButton::clicked, this, &TfrmReportDesigner::SaveClick);
  connect(btnClose, &QPushButton::clicked, this, &TfrmReportDesigner::reject);
  resize(900, 680);
  QString error;
  // The joins must be there before loadTemplate(), which ends in updateDataMode() and may call
  // Template(), and that picks from fJoins.
  fHost->DictionaryJoins(fJoins, error);
  loadTemplate();
  // The reference state is read back from the controls instead of taken from aTemplate, so it
  // already carries what the controls made of the values, such as a margin rounded to one decimal.
  fSaved = Template();
}

// The page is created without a parent; addTab() in the constructor makes the tab widget its
// owner. The same goes for the other two pages.
QWidget *TfrmReportDesigner::createDataPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *mode = new QHBoxLayout;
  rbDictionary = new QRadioButton(tr("Tables and fields of the &dictionary"), page);
  rbDictionary->setObjectName(QStringLiteral("rbDictionary"));
  rbSQL = new QRadioButton(tr("Own S&QL statement"), page);
  rbSQL->setObjectName(QStringLiteral("rbSQL"));
  mode->addWidget(rbDictionary);
  mode->addWidget(rbSQL);
  mode->addStretch();
  layout->addLayout(mode);
  auto *lists = new QHBoxLayout;
  auto *tablesBox = new QGroupBox(tr("T&ables"), page);
  auto *tablesLayout = new QVBoxLayout(tablesBox);
  lstTables = new QListWidget(tablesBox);
  lstTables->setObjectName(QStringLiteral("lstTables"));
  tablesLayout->addWidget(lstTables);
  auto *fieldsBox = new QGroupBox(tr("&Fields"), page);
  auto *fieldsLayout = new QVBoxLayout(fieldsBox);
  lstFields = new QListWidget(fieldsBox);
  lstFields->setObjectName(QStringLiteral("lstFields"));
  fieldsLayout->addWidget(lstFields);
  auto *sortRow = new QHBoxLayout;
  cbSort = new QComboBox(fieldsBox);
  cbSort->setObjectName(QStringLiteral("cbSort"));
  auto *sortLabel = new QLabel(tr("S&ort by:"), fieldsBox);
  sortLabel->setBuddy(cbSort);
  sortRow->addWidget(sortLabel);
  sortRow->addWidget(cbSort, 1);
  fieldsLayout->addLayout(sortRow);
  btnMakeList = new QPushButton(tr("Lay out the chosen fields as a &list"), fieldsBox);
  btnMakeList->setObjectName(QStringLiteral("btnMakeList"));
  fieldsLayout->addWidget(btnMakeList);
  lists->addWidget(tablesBox, 1);
  lists->addWidget(fieldsBox, 2);
  layout->addLayout(lists, 2);
  auto *sqlLabel = new QLabel(tr("SQL &statement (one SELECT; it is limited to the chosen contacts or "
                                 "opportunities when it reads their view):"),
                              page);
  memSQL = new QPlainTextEdit(page);
  memSQL->setObjectName(QStringLiteral("memSQL"));
  sqlLabel->setBuddy(memSQL);
  layout->addWidget(sqlLabel);
  layout->addWidget(memSQL, 1);
  // The two radio buttons exclude each other, so the toggled signal of one reports a change in
  // either direction.
  connect(rbDictionary, &QRadioButton::toggled, this, &TfrmReportDesigner::updateDataMode);
  // itemChanged also fires when code sets the data or check state of an item, hence the fLoading
  // test here and in the next handler.
  connect(lstTables, &QListWidget::itemChanged, this, [this] {
    if (!fLoading)
      loadFields();
  });
  connect(lstFields, &QListWidget::itemChanged, this, [this] {
    if (fLoading)
      return;
    // The choice is remembered before clear() discards it. If its field is no longer ticked,
    // setCurrentText() finds no match in this non-editable combo and the blank first entry,
    // meaning no sorting, stays selected.
    const QString sort = cbSort->currentText();
    cbSort->clear();
    cbSort->addItem(QString());
    for (int i = 0; i < lstFields->count(); ++i)
      if (lstFields->item(i)->checkState() == Qt::Checked)
        cbSort->addItem(lstFields->item(i)->data(Qt::UserRole).toString());
    cbSort->setCurrentText(sort);
  });
  // In dictionary mode the statement box shows the select the choice makes.
  auto showStatement = [this] {
    // In SQL mode the box holds the user's own text, which must not be overwritten, and during
    // loading the lists are only half filled.
    if (!fLoading && rbDictionary->isChecked())
      memSQL->setPlainText(Template().Query.Statement());
  };
  // Qt calls slots in the order they were connected. These connections therefore have to follow
  // the ones above, so that the field list and the sort list are rebuilt before the statement is
  // made from them.
  connect(lstTables, &QListWidget::itemChanged, this, showStatement);
  connect(lstFields, &QListWidget::itemChanged, this, showStatement);
  connect(cbSort, &QComboBox::currentTextChanged, this, showStatement);
  connect(btnMakeList, &QPushButton::clicked, this, &TfrmReportDesigner::MakeListClick);
  return page;
}

QWidget *TfrmReportDesigner::createLayoutPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  auto *pageBox = new QGroupBox(tr("Page"), page);
  auto *pageRow = new QHBoxLayout(pageBox);
  cbPageSize = new QComboBox(pageBox);
  cbPageSize->setObjectName(QStringLiteral("cbPageSize"));
  cbPageSize->addItems({QStringLiteral("A4"), QStringLiteral("Letter"), QStringLiteral("Legal")});
  auto *sizeLabel = new QLabel(tr("Si&ze:"), pageBox);
  sizeLabel->setBuddy(cbPageSize);
  pageRow->addWidget(sizeLabel);
  pageRow->addWidget(cbPageSize);
  chkLandscape = new QCheckBox(tr("Lands&cape"), pageBox);
  chkLandscape->setObjectName(QStringLiteral("chkLandscape"));
  pageRow->addWidget(chkLandscape);
  spnLeft = mmSpin(pageBox, "spnLeft", 100);
  spnTop = mmSpin(pageBox, "spnTop", 100);
  spnRight = mmSpin(pageBox, "spnRight", 100);
  spnBottom = mmSpin(pageBox, "spnBottom", 100);
  const std::pair<QString, QDoubleSpinBox *> margins[] = {
      {tr("Left:"), spnLeft}, {tr("Top:"), spnTop}, {tr("Right:"), spnRight}, {tr("Bottom:"), spnBottom}};
  for (const auto &[text, spin] : margins) {
    auto *label = new QLabel(text, pageBox);
    label->setBuddy(spin);
    pageRow->addWidget(label);
    pageRow->addWidget(spin);
  }
  pageRow->addStretch();
  layout->addWidget(pageBox);

  auto *bandBox = new QGroupBox(tr("Bands"), page);
  auto *bandLayout = new QVBoxLayout(bandBox);
  auto *bandRow = new QHBoxLayout;
  cbBand = new QComboBox(bandBox);
  cbBand->setObjectName(QStringLiteral("cbBand"));
  // Filled before the signal is connected below, so adding the entries does not yet call
  // storeBand() and showBand().
  cbBand->addItems({tr("Title"), tr("Page header"), tr("Group header"), tr("Detail"), tr("Group footer"),
                    tr("Page footer"), tr("Summary")});
  auto *bandLabel = new QLabel(tr("&Band:"), bandBox);
  bandLabel->setBuddy(cbBand);
  bandRow->addWidget(bandLabel);
  bandRow->addWidget(cbBand);
  spnBandHeight = mmSpin(bandBox, "spnBandHeight", 250);
  auto *heightLabel = new QLabel(tr("&Height:"), bandBox);
  heightLabel->setBuddy(spnBandHeight);
  bandRow->addWidget(heightLabel);
  bandRow->addWidget(spnBandHeight);
  edtGroupField = new QLineEdit(bandBox);
  edtGroupField->setObjectName(QStringLiteral("edtGroupField"));
  auto *groupLabel = new QLabel(tr("&Group on field:"), bandBox);
  groupLabel->setBuddy(edtGroupField);
  bandRow->addWidget(groupLabel);
  bandRow->addWidget(edtGroupField);
  chkGroupNewPage = new QCheckBox(tr("&New page per group"), bandBox);
  chkGroupNewPage->setObjectName(QStringLiteral("chkGroupNewPage"));
  bandRow->addWidget(chkGroupNewPage);
  bandRow->addStretch();
  bandLayout->addLayout(bandRow);
  grdElements = new QTableWidget(0, colCount, bandBox);
  grdElements->setObjectName(QStringLiteral("grdElements"));
  grdElements->setHorizontalHeaderLabels({tr("Kind"), tr("Text or field"), tr("Left"), tr("Top"), tr("Width"),
                                          tr("Height"), tr("Font size"), tr("Bold"), tr("Align")});
  grdElements->horizontalHeader()->setDefaultSectionSize(62);
  grdElements->horizontalHeader()->resizeSection(colKind, 120);
  grdElements->horizontalHeader()->resizeSection(colAlign, 90);
  grdElements->horizontalHeader()->setSectionResizeMode(colText, QHeaderView::Stretch);
  bandLayout->addWidget(grdElements, 1);
  auto *elementButtons = new QHBoxLayout;
  btnAddElement = new QPushButton(tr("&Add Element"), bandBox);
  btnAddElement->setObjectName(QStringLiteral("btnAddElement"));
  btnDeleteElement = new QPushButton(tr("&Remove Element"), bandBox);
  btnDeleteElement->setObjectName(QStringLiteral("btnDeleteElement"));
  elementButtons->addWidget(btnAddElement);
  elementButtons->addWidget(btnDeleteElement);
  elementButtons->addStretch();
  auto *hint = new QLabel(tr("Texts may show [Title], [Date], [Page], [Pages] and [Var:name]; sizes in mm."), bandBox);
  elementButtons->addWidget(hint);
  bandLayout->addLayout(elementButtons);
  layout->addWidget(bandBox, 1);
  // When the signal arrives cbBand already has the new index, but fShownBand still names the old
  // band. Going from Detail to Summary, storeBand() saves the grid into band 3 and showBand() then
  // loads band 6; in the reverse order the edits would be lost.
  connect(cbBand, &QComboBox::currentIndexChanged, this, [this] {
    storeBand();
    showBand();
  });
  connect(btnAddElement, &QPushButton::clicked, this, &TfrmReportDesigner::AddElementClick);
  connect(btnDeleteElement, &QPushButton::clicked, this, &TfrmReportDesigner::DeleteElementClick);
  return page;
}

QWidget *TfrmReportDesigner::createScriptPage()
{
  auto *page = new QWidget;
  auto *layout = new QVBoxLayout(page);
  // The function list is asked from TQVReportScript, so the help text follows the functions it
  // reports. The Report members in the last line are written by hand and must be kept up to date
  // here.
  auto *label = new QLabel(tr("The script runs before the rows are read. Its functions:\n") +
                               TQVReportScript::FunctionSignatures().join(QLatin1Char('\n')) +
                               tr("\nReport.Title, Report.SetVariable(name, value), Report.GetVariable(name)"),
                           page);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  memScript = new QPlainTextEdit(page);
  memScript->setObjectName(QStringLiteral("memScript"));
  label->setBuddy(memScript);
  layout->addWidget(label);
  layout->addWidget(memScript, 1);
  return page;
}

// Copies fTemplate into the controls. Tables have to come before fields, since loadFields() lists
// the fields of ticked tables, and the sort field is selected after loadFields() has filled
// cbSort.
void TfrmReportDesigner::loadTemplate()
{
  // Without this, ticking tables and switching the radio buttons would start the handlers, which
  // rebuild the field list and replace the text of memSQL in the middle of loading.
  fLoading = true;
  edtTitle->setText(fTemplate.Title);
  rbSQL->setChecked(fTemplate.Query.UseSQL);
  rbDictionary->setChecked(!fTemplate.Query.UseSQL);
  memSQL->setPlainText(fTemplate.Query.SQL);
  loadTables();
  loadFields();
  // value(0) gives an empty string when the template has no sorting, which selects the blank
  // entry.
  cbSort->setCurrentText(fTemplate.Query.Sort.value(0));
  cbPageSize->setCurrentText(fTemplate.PageSize);
  chkLandscape->setChecked(fTemplate.Landscape);
  spnLeft->setValue(fTemplate.MarginLeft);
  spnTop->setValue(fTemplate.MarginTop);
  spnRight->setValue(fTemplate.MarginRight);
  spnBottom->setValue(fTemplate.MarginBottom);
  // The dialog edits the first group; Template() carries further groups along unchanged.
  if (!fTemplate.Groups.isEmpty()) {
    edtGroupField->setText(fTemplate.Groups[0].Field);
    chkGroupNewPage->setChecked(fTemplate.Groups[0].NewPage);
  }
  memScript->setPlainText(fTemplate.Script);
  cbBand->setCurrentIndex(biDetail);
  // A negative value says that the grid holds no band, so storeBand() would write nothing until
  // showBand() has filled the grid again.
  fShownBand = -1;
  showBand();
  fLoading = false;
  // Runs after fLoading is cleared, because in dictionary mode it must now put the generated
  // statement into memSQL. In SQL mode it leaves the loaded text in place.
  updateDataMode();
}

// Expects fLoading to be set by the caller: each item belongs to the list from its creation, so
// the calls below that change it fire itemChanged.
void TfrmReportDesigner::loadTables()
{
  lstTables->clear();
  QList<TfrmQVReports::TDictTable> tables;
  QString error;
  fHost->DictionaryTables(tables, error);
  for (const TfrmQVReports::TDictTable &t : tables) {
    auto *item = new QListWidgetItem(t.Alias.isEmpty() ? t.Name : t.Alias, lstTables);
    // The list may show an alias, but the template and the dictionary calls use the real name,
    // which is therefore kept as item data.
    item->setData(Qt::UserRole, t.Name);
    item->setToolTip(t.Name);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(fTemplate.Query.Tables.contains(t.Name) ? Qt::Checked : Qt::Unchecked);
  }
}

// Rebuilds the field list for the ticked tables and keeps the ticks of fields that are still
// offered. Ticks are matched by the full "Table.Field" name, so fields of the same name in two
// tables stay apart.
void TfrmReportDesigner::loadFields()
{
  // The former value is restored at the end, not simply set to false, because loadTemplate() calls
  // this in the middle of its own loading.
  const bool loading = fLoading;
  fLoading = true;
  QStringList chosen;
  for (int i = 0; i < lstFields->count(); ++i)
    if (lstFields->item(i)->checkState() == Qt::Checked)
      chosen << lstFields->item(i)->data(Qt::UserRole).toString();
  // An empty list has no ticks to keep, as on the first load, so the choice comes from the
  // template.
  if (lstFields->count() == 0)
    for (const TQVReportQueryField &f : fTemplate.Query.Fields)
      chosen << f.Table + QLatin1Char('.') + f.Field;
  lstFields->clear();
  cbSort->clear();
  cbSort->addItem(QString());
  for (int t = 0; t < lstTables->count(); ++t) {
    if (lstTables->item(t)->checkState() != Qt::Checked)
      continue;
    QList<TfrmQVReports::TDictField> fields;
    QString error;
    fHost->DictionaryFields(lstTables->item(t)->data(Qt::UserRole).toString(), fields, error);
    for (const TfrmQVReports::TDictField &f : fields) {
      if (!f.Selectable)
        continue;
      const QString name = f.Table + QLatin1Char('.') + f.Field;
      auto *item = new QListWidgetItem(f.Alias + QStringLiteral("  (") + name + QLatin1Char(')'), lstFields);
      item->setData(Qt::UserRole, name);
      item->setData(Qt::UserRole + 1, f.Alias);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(chosen.contains(name) ? Qt::Checked : Qt::Unchecked);
      if (chosen.contains(name) && f.Sortable)
        cbSort->addItem(name);
    }
  }
  fLoading = loading;
}

// Switching to own SQL leaves the generated statement in the box as a starting point. Switching
// back to the dictionary replaces whatever was typed there with the generated statement.
void TfrmReportDesigner::updateDataMode()
{
  const bool sql = rbSQL->isChecked();
  lstTables->setEnabled(!sql);
  lstFields->setEnabled(!sql);
  cbSort->setEnabled(!sql);
  memSQL->setReadOnly(!sql);
  if (!sql && !fLoading)
    memSQL->setPlainText(Template().Query.Statement());
}

// Returns a pointer into fTemplate, to be used at once and not kept, since a later change to
// Groups can invalidate it. showBand() and storeBand() use the result without a null test, so they
// rely on cbBand having a selected entry.
TQVReportBand *TfrmReportDesigner::band(int aIndex)
{
  // Merely looking at a group band creates an empty group, so that there is something to edit.
  // Template() drops it from its result if it stays empty.
  if ((aIndex == biGroupHeader || aIndex == biGroupFooter) && fTemplate.Groups.isEmpty())
    fTemplate.Groups.append(TQVReportGroup());
  switch (aIndex) {
  case biTitle:
    return &fTemplate.TitleBand;
  case biHeader:
    return &fTemplate.HeaderBand;
  case biGroupHeader:
    return &fTemplate.Groups[0].Header;
  case biDetail:
    return &fTemplate.DetailBand;
  case biGroupFooter:
    return &fTemplate.Groups[0].Footer;
  case biFooter:
    return &fTemplate.FooterBand;
  case biSummary:
    return &fTemplate.SummaryBand;
  default:
    return nullptr;
  }
}

// Appends one row in the layout that elementOfRow() reads back; a change in one of the two needs
// the same change in the other. Kind and align are combo widgets placed in the cells, the
// remaining columns are table items.
void TfrmReportDesigner::addElementRow(const TQVReportElement &aElement)
{
  const int row = grdElements->rowCount();
  grdElements->insertRow(row);
  auto *kind = new QComboBox(grdElements);
  for (const char *k : kKindNames)
    kind->addItem(tr(k));
  kind->setCurrentIndex(int(aElement.Kind));
  grdElements->setCellWidget(row, colKind, kind);
  grdElements->setItem(row, colText, new QTableWidgetItem(aElement.Text));
  const double numbers[] = {aElement.X, aElement.Y, aElement.Width, aElement.Height, aElement.FontSize};
  for (int c = colX; c <= colSize; ++c) {
    auto *item = new QTableWidgetItem;
    // Storing a double under EditRole, not a text, gives the cell a numeric editor and lets
    // elementOfRow() read the number without parsing.
    item->setData(Qt::EditRole, numbers[c - colX]);
    grdElements->setItem(row, c, item);
  }
  auto *bold = new QTableWidgetItem;
  // ItemIsEditable is left out so that the cell offers just its check box and no text editor.
  bold->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  bold->setCheckState(aElement.Bold ? Qt::Checked : Qt::Unchecked);
  grdElements->setItem(row, colBold, bold);
  auto *align = new QComboBox(grdElements);
  align->addItems({tr("Left"), tr("Centre"), tr("Right")});
  // An alignment that is not in kAligns leaves the combo on its first entry, so it reads back as
  // "left".
  for (int i = 0; i < 3; ++i)
    if (aElement.Align == QLatin1String(kAligns[i]))
      align->setCurrentIndex(i);
  grdElements->setCellWidget(row, colAlign, align);
}

TQVReportElement TfrmReportDesigner::elementOfRow(int aRow) const
{
  TQVReportElement e;
  e.Kind = TQVReportElement::TKind(qobject_cast<QComboBox *>(grdElements->cellWidget(aRow, colKind))->currentIndex());
  e.Text = grdElements->item(aRow, colText) ? grdElements->item(aRow, colText)->text() : QString();
  // A cell without an item counts as 0.
  auto number = [this, aRow](int aColumn) {
    return grdElements->item(aRow, aColumn) ? grdElements->item(aRow, aColumn)->data(Qt::EditRole).toDouble() : 0.0;
  };
  e.X = number(colX);
  e.Y = number(colY);
  e.Width = number(colWidth);
  e.Height = number(colHeight);
  // A font size below 1 is raised to 1, so an empty or zero cell still gives a usable size.
  e.FontSize = qMax(1.0, number(colSize));
  e.Bold = grdElements->item(aRow, colBold) && grdElements->item(aRow, colBold)->checkState() == Qt::Checked;
  // currentIndex() is -1 when a combo has no selection; qBound turns that into 0, "left", and
  // keeps the array access in range.
  e.Align = QString::fromLatin1(
      kAligns[qBound(0, qobject_cast<QComboBox *>(grdElements->cellWidget(aRow, colAlign))->currentIndex(), 2)]);
  return e;
}

// Discards the rows in the grid without saving them. A caller that wants to keep edits must call
// storeBand() first.
void TfrmReportDesigner::showBand()
{
  fShownBand = cbBand->currentIndex();
  const TQVReportBand *b = band(fShownBand);
  grdElements->setRowCount(0);
  spnBandHeight->setValue(b->Height);
  for (const TQVReportElement &e : b->Elements)
    addElementRow(e);
  // The group field and the new-page option apply to group bands alone. By now band() has made
  // sure that a group exists, so what is typed there has a group to go to in Template().
  const bool group = fShownBand == biGroupHeader || fShownBand == biGroupFooter;
  edtGroupField->setEnabled(group);
  chkGroupNewPage->setEnabled(group);
}

// Replaces the elements of the band named by fShownBand with the grid rows, so the row order
// becomes the element order. The selection in cbBand is not consulted, as it may already have
// moved on.
void TfrmReportDesigner::storeBand()
{
  if (fShownBand < 0)
    return;
  TQVReportBand *b = band(fShownBand);
  b->Height = spnBandHeight->value();
  b->Elements.clear();
  for (int r = 0; r < grdElements->rowCount(); ++r)
    b->Elements << elementOfRow(r);
}

void TfrmReportDesigner::AddElementClick()
{
  TQVReportElement e;
  if (grdElements->rowCount() > 0) {
    const TQVReportElement last = elementOfRow(grdElements->rowCount() - 1);
    // The new element goes 2 mm to the right of the last row's element on the same line: after one
    // at 40 with width 30 it starts at 72.
    e.X = last.X + last.Width + 2;
    e.Y = last.Y;
  }
  addElementRow(e);
  grdElements->setCurrentCell(grdElements->rowCount() - 1, colText);
  grdElements->setFocus();
}

void TfrmReportDesigner::DeleteElementClick()
{
  // currentRow() is -1 when no cell is current. The removal reaches fTemplate with the next
  // storeBand().
  const int row = grdElements->currentRow();
  if (row >= 0)
    grdElements->removeRow(row);
}

// Replaces the title, page header, detail and page footer bands with a simple list, one column per
// ticked field. Group bands and summary are left as they are.
void TfrmReportDesigner::MakeListClick()
{
  // Saves edits first, since the grid may show a group or summary band, which this method does not
  // replace.
  storeBand();
  QList<QPair<QString, QString>> fields;
  for (int i = 0; i < lstFields->count(); ++i)
    if (lstFields->item(i)->checkState() == Qt::Checked)
      fields << qMakePair(lstFields->item(i)->data(Qt::UserRole).toString(),
                          lstFields->item(i)->data(Qt::UserRole + 1).toString());
  if (fields.isEmpty())
    return;
  const double width = (210 - fTemplate.MarginLeft - fTemplate.MarginRight) / fields.size();
  fTemplate.TitleBand = TQVReportBand{12, {TQVReportElement{TQVReportElement::ekText, QStringLiteral("[Title]"), 0, 0,
                                                            width * fields.size(), 10, 16, true}}};
  fTemplate.HeaderBand = TQVReportBand{7, {}};
  fTemplate.DetailBand = TQVReportBand{5, {}};
  // Header and detail elements share the same left edge and width, so captions stand above their
  // values. With a width of 40 the columns start at 0, 40 and 80, and each element is 39 wide,
  // leaving a gap of 1 mm.
  for (int i = 0; i < fields.size(); ++i) {
    // The detail element refers to the column without its table: "Contacts.City" becomes "City".
    // The caption above it uses the alias.
    const QString column = fields[i].first.mid(fields[i].first.indexOf(QLatin1Char('.')) + 1);
    fTemplate.HeaderBand.Elements << TQVReportElement{TQVReportElement::ekText, fields[i].second, i * width, 0,
                                                      width - 1, 6, 10, true};
    fTemplate.DetailBand.Elements << TQVReportElement{TQVReportElement::ekField, column, i * width, 0, width - 1, 5};
  }
  fTemplate.FooterBand = TQVReportBand{8, {TQVReportElement{TQVReportElement::ekPageNumber,
                                                            tr("Page [Page] of [Pages]"), 0, 2, width * fields.size(),
                                                            5, 9, false, QStringLiteral("center")}}};
  // The grid still shows the old band, which must not be stored over the new one; showBand() then
  // loads the new content of the selected band.
  fShownBand = -1;
  showBand();
}

// Collects the current state of the dialog. It cannot be const, because storeBand() first writes
// the grid into fTemplate; the values of the other controls go into the returned copy alone.
TQVReportTemplate TfrmReportDesigner::Template()
{
  storeBand();
  TQVReportTemplate t = fTemplate;
  t.Title = edtTitle->text();
  t.Query.UseSQL = rbSQL->isChecked();
  // In dictionary mode the box shows a generated statement, which is not stored as the user's SQL.
  t.Query.SQL = t.Query.UseSQL ? memSQL->toPlainText() : QString();
  t.Query.Tables.clear();
  for (int i = 0; i < lstTables->count(); ++i)
    if (lstTables->item(i)->checkState() == Qt::Checked)
      t.Query.Tables << lstTables->item(i)->data(Qt::UserRole).toString();
  t.Query.Fields.clear();
  for (int i = 0; i < lstFields->count(); ++i)
    if (lstFields->item(i)->checkState() == Qt::Checked) {
      const QString name = lstFields->item(i)->data(Qt::UserRole).toString();
      // The name is split at its first dot, so "Contacts.City" gives "Contacts" and "City". A
      // field name may contain a dot, a table name may not.
      const int dot = name.indexOf(QLatin1Char('.'));
      t.Query.Fields << TQVReportQueryField{name.left(dot), name.mid(dot + 1),
                                            lstFields->item(i)->data(Qt::UserRole + 1).toString()};
    }
  t.Query.Joins.clear();
  // A join is taken over when both of its tables are ticked; with one of them missing, the
  // statement would refer to a table that was not chosen.
  for (const TQVReportQueryJoin &j : fJoins)
    if (t.Query.Tables.contains(j.Table1) && t.Query.Tables.contains(j.Table2))
      t.Query.Joins << j;
  t.Query.Sort.clear();
  if (!cbSort->currentText().isEmpty())
    t.Query.Sort << cbSort->currentText();
  t.PageSize = cbPageSize->currentText();
  t.Landscape = chkLandscape->isChecked();
  t.MarginLeft = spnLeft->value();
  t.MarginTop = spnTop->value();
  t.MarginRight = spnRight->value();
  t.MarginBottom = spnBottom->value();
  // A group without a field and without bands is no group.
  if (!t.Groups.isEmpty()) {
    t.Groups[0].Field = edtGroupField->text().trimmed();
    t.Groups[0].NewPage = chkGroupNewPage->isChecked();
    // Removes the group from the copy only, so fTemplate keeps it and a group band on display can
    // still be edited. A height other than 0 is enough to keep a group, even without a field or
    // elements.
    if (t.Groups[0].Field.isEmpty() && t.Groups[0].Header.Elements.isEmpty() && t.Groups[0].Footer.Elements.isEmpty() &&
        t.Groups[0].Header.Height == 0 && t.Groups[0].Footer.Height == 0)
      t.Groups.removeFirst();
  }
  t.Script = memScript->toPlainText();
  return t;
}

// Returns false when the host could not save, which lets reject() keep the dialog open. The error
// is already shown by then.
bool TfrmReportDesigner::SaveClick()
{
  const TQVReportTemplate t = Template();
  QString error;
  if (!fHost->SaveTemplate(fItemKey, t, error)) {
    QVMessageDlg(tr("The report could not be saved: %1").arg(error), TQVMsgDlgType::mtError, {mrOk});
    return false;
  }
  // Updated after a successful save only, so a failed one leaves the former reference state in
  // place.
  fSaved = t;
  return true;
}

// Runs the report from the current state of the controls, so changes need not be saved first. The
// prompt and progress dialogs are local objects that must live until RunReport() returns.
void TfrmReportDesigner::PreviewClick()
{
  TQVReportPromptsDlg prompts(this);
  TQVReportProgressDlg progress(this, tr("Reading the report's data..."));
  QString error;
  auto run = fHost->RunReport(Template(), &prompts, error, progress.Progress(), progress.ReadProgress());
  if (!run) {
    QVMessageDlg(error, TQVMsgDlgType::mtError, {mrOk});
    return;
  }
  // The finished run is handed over to the preview, so run must not be used after this line.
  TfrmReportPreview preview(std::move(run), this);
  preview.exec();
}

int TfrmReportDesigner::AskSaveChanges()
{
  return QVMessageDlg(tr("The report has changed. Save the changes?"), TQVMsgDlgType::mtConfirmation,
                      {mrYes, mrNo, mrCancel});
}

// The Close button, Escape and the window's close button all end up here, so the question about
// unsaved changes is asked in one place.
void TfrmReportDesigner::reject()
{
  if (Modified()) {
    const int answer = AskSaveChanges();
    // Cancel, or Yes followed by a failed save, keeps the dialog open with the edits intact. No
    // goes on to close it and drops them.
    if (answer == mrCancel || (answer == mrYes && !SaveClick()))
      return;
  }
  QDialog::reject();
}
