/*
 * Builds a filter over contacts from thirteen criteria, each an operator box beside a value box,
 * plus a choice of persons, companies or both. The controls are read into one saved-data text, and
 * that text, not the controls, is turned into SQL by the data module, so a new filter and a
 * reopened one go through the same builder. Search passes statement and data to the lists host and
 * closes the form. The three Show functions open the form blank, from saved data, or from a stored
 * filter whose key makes Search address that filter. The criterion table's row order ties the
 * controls to the saved data.
 */
#include "PhoneAddrFilter.h"

#include "AdvFilterData.h"
#include "CustomMsg.h"
#include "FormGeometry.h"
#include "ListWindowHooks.h"
#include "PhoneAddrFilterCommon.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "Records.h"
#include "VZFormRegRdr.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Names the settings entry under which the form's position is kept; the constructor reads through
// it and closeEvent writes through it, so both must use the same object.
class TPhoneAddrFilterRegRdr : public TVZFormRegRdr
{
public:
  TPhoneAddrFilterRegRdr() : TVZFormRegRdr(QStringLiteral("frmPhoneAddrFilter"), 652, 608) {}
};

// One row of the form. The row's position in kCriteria is also its index in pedOperators, edValues
// and the saved operators and values.
struct TCriterion
{
  const char *Name; // value box name
  // Fallback text when LabelCode finds no word. Rows with code 0 show it as it stands, so they
  // carry their own colon; the others get one appended.
  const char *Caption;
  // Key of the label in the database's word list, or 0 for a fixed, untranslated caption.
  int LabelCode;
};

// The order is part of the saved format: a row moved or inserted here would make older saved
// filters fill the wrong boxes. The row count must equal CriterionCount, which bounds the loops
// over this table.
constexpr TCriterion kCriteria[] = {
    {"PhoneDesc", "Phone Description:", 0}, {"CountryCode", "Country Code", 2201}, {"AreaCode", "Area Code", 2202},
    {"PhoneNumber", "Phone", 2203},         {"Extension", "Ext", 2204},           {"AddressDesc", "Address Description:", 0},
    {"Address", "Address", 2301},           {"City", "City", 2302},               {"State", "State", 2303},
    {"ZipCode", "Postal Code", 2304},       {"Country", "Country", 2305},         {"Email", "Email", 2306},
    {"URL", "Web Site", 2307},
};

// Position of the "Address" row, the one criterion with a multi-line box. It has to follow that
// row if the table changes, or the wrong criterion would get the memo.
constexpr int kAddressIndex = 6;

} // namespace

TfrmPhoneAddrFilter::TfrmPhoneAddrFilter(QWidget *aParent)
    : QWidget(aParent, Qt::Window), PhoneAddrFilterRegRdr(std::make_unique<TPhoneAddrFilterRegRdr>())
{
  setObjectName(QStringLiteral("frmPhoneAddrFilter"));
  // The Show functions create the form with new and keep no pointer, so closing it is what frees
  // it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(tr("Phone/Address Filter"));
  auto *main = new QVBoxLayout(this);
  auto *applyBox = new QGroupBox(tr("Apply to:"), this);
  auto *applyLayout = new QHBoxLayout(applyBox);
  rgApplyTo = new QButtonGroup(this);
  rbAll = new QRadioButton(tr("All"), applyBox);
  rbPersons = new QRadioButton(QVRecords().DBWordOr(2001, "Person"), applyBox);
  rbCompanies = new QRadioButton(QVRecords().DBWordOr(2002, "Organization"), applyBox);
  int id = 0;
  // The ids 0, 1 and 2 for all, persons and companies go into the saved data as ApplyTo, so this
  // order must stay.
  for (QRadioButton *b : {rbAll, rbPersons, rbCompanies}) {
    rgApplyTo->addButton(b, id++);
    applyLayout->addWidget(b);
  }
  rbAll->setChecked(true);
  main->addWidget(applyBox);
  auto *grid = new QGridLayout;
  memoAddress = nullptr;
  for (int i = 0; i < CriterionCount; ++i) {
    const TCriterion &c = kCriteria[i];
    QString caption =
        c.LabelCode ? QVRecords().DBWordOr(c.LabelCode, c.Caption) + QLatin1Char(':') : QString::fromUtf8(c.Caption);
    auto *label = new QLabel(caption, this);
    pedOperators[i] = new QComboBox(this);
    pedOperators[i]->setObjectName(QStringLiteral("ped") + QLatin1String(c.Name));
    pedOperators[i]->setMaxVisibleItems(13);
    pedOperators[i]->installEventFilter(this);
    FillTextOperatorList(pedOperators[i]);
    // Filling the list leaves nothing selected; index 0 gives each criterion a real operator to
    // save.
    pedOperators[i]->setCurrentIndex(0);
    QWidget *value;
    if (i == kAddressIndex) {
      memoAddress = new QPlainTextEdit(this);
      memoAddress->setObjectName(QStringLiteral("memoAddress"));
      memoAddress->setTabChangesFocus(true);
      memoAddress->setMaximumHeight(70);
      edValues[i] = nullptr;
      value = memoAddress;
    } else {
      edValues[i] = new QLineEdit(this);
      edValues[i]->setObjectName(QStringLiteral("ed") + QLatin1String(c.Name));
      value = edValues[i];
    }
    label->setBuddy(pedOperators[i]);
    grid->addWidget(label, i, 0);
    grid->addWidget(pedOperators[i], i, 1);
    grid->addWidget(value, i, 2);
    // activated comes only from a choice by the user, so setting the index in code does not move
    // the focus.
    connect(pedOperators[i], &QComboBox::activated, this, [this, i] {
      // A chosen operator moves on to its empty value.
      if (valueText(i).isEmpty())
        (i == kAddressIndex ? static_cast<QWidget *>(memoAddress) : edValues[i])->setFocus();
    });
  }
  grid->setColumnStretch(2, 1);
  main->addLayout(grid);
  main->addStretch(1);
  auto *buttons = new QHBoxLayout;
  btnSearch = new QPushButton(tr("&Search"), this);
  btnSearch->setDefault(true);
  btnSearch->setAutoDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  buttons->addStretch(1);
  buttons->addWidget(btnSearch);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnSearch, &QPushButton::clicked, this, &TfrmPhoneAddrFilter::btnSearchClick);
  connect(btnCancel, &QPushButton::clicked, this, &QWidget::close);
  QVRestoreFormGeometry(*PhoneAddrFilterRegRdr, this);
}

// Defined here, where TVZFormRegRdr is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
TfrmPhoneAddrFilter::~TfrmPhoneAddrFilter() = default;

// A left click on an operator box whose list is closed opens the list and is swallowed, so the box
// does not handle the same press again. With the list already open the event goes its normal way.
bool TfrmPhoneAddrFilter::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aEvent->type() == QEvent::MouseButtonPress) {
    auto *box = qobject_cast<QComboBox *>(aWatched);
    if (box && static_cast<QMouseEvent *>(aEvent)->button() == Qt::LeftButton && !box->view()->isVisible()) {
      box->showPopup();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// The form is a plain window, not a QDialog, so Escape and Enter have to be handled by hand. Enter
// is left alone while the address memo has the focus, because there it starts a new line.
void TfrmPhoneAddrFilter::keyPressEvent(QKeyEvent *aEvent)
{
  if (aEvent->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if ((aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) && !memoAddress->hasFocus()) {
    btnSearchClick();
    return;
  }
  QWidget::keyPressEvent(aEvent);
}

QString TfrmPhoneAddrFilter::valueText(int aIndex) const
{
  if (aIndex == kAddressIndex) {
    // Each line ended by CR LF, as the saved data keeps it.
    const QString text = memoAddress->toPlainText();
    // Without this an empty memo would be saved as one blank line, since splitting an empty text
    // yields one empty part.
    if (text.isEmpty())
      return {};
    // "A\nB" becomes "A\r\nB\r\n": the last line gets its ending too, which RestoreFromSQLData
    // takes off again.
    QString out;
    for (const QString &line : text.split(QLatin1Char('\n')))
      out += line + QStringLiteral("\r\n");
    return out;
  }
  return edValues[aIndex]->text();
}

QString TfrmPhoneAddrFilter::SQLData() const
{
  TPhoneAddrFilterData data;
  // checkedId is -1 when no button is checked; that is saved as 0, the id of All.
  data.ApplyTo = qMax(0, rgApplyTo->checkedId());
  for (int i = 0; i < CriterionCount; ++i) {
    data.Operator[i] = pedOperators[i]->currentIndex();
    data.Value[i] = valueText(i);
  }
  return data.ToText();
}

// The text is kept in fSQLData even when it cannot be parsed; the controls change only after
// FromText succeeds.
void TfrmPhoneAddrFilter::RestoreFromSQLData(const QString &aSQLData)
{
  fSQLData = aSQLData;
  TPhoneAddrFilterData data;
  if (!data.FromText(aSQLData))
    return;
  rgApplyTo->button(data.ApplyTo)->setChecked(true);
  for (int i = 0; i < CriterionCount; ++i) {
    const QSignalBlocker b(pedOperators[i]);
    pedOperators[i]->setCurrentIndex(data.Operator[i]);
    if (i == kAddressIndex) {
      QString text = data.Value[i];
      // Undoes valueText: "A\r\nB\r\n" turns into "A\nB\n", and dropping one final line break
      // gives "A\nB". Without the chop, each save and restore would add an empty line.
      text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
      memoAddress->setPlainText(text);
    } else {
      edValues[i]->setText(data.Value[i]);
    }
  }
}

void TfrmPhoneAddrFilter::GetSQLText(QString &aText) const
{
  aText = fSQLFrom + QStringLiteral("\r\n") + fSQLWhere;
}

// On failure the form stays open with its criteria, so the user can correct them and search again.
void TfrmPhoneAddrFilter::btnSearchClick()
{
  fSQLData = SQLData();
  // The statement comes from the saved data through the builder that runs
  // the filter once it is saved.
  QString text, error;
  TQVDatamod *datamod = QVDatamod();
  if (!datamod || !datamod->FilterSQLTextFromData(qvftPhoneAddr, fSQLData, text, error)) {
    // An empty error means the builder gave no reason or there was no data module to ask, and the
    // general message stands in.
    CustomMessageDlg(error.isEmpty() ? tr("No database is open.") : error, mtError, mbOK);
    return;
  }
  // The statement is split at its first CR LF into the two halves GetSQLText joins again: for
  // "from X\r\nwhere Y" sep is 6, and the second half starts at 8, past both characters.
  const int sep = text.indexOf(QStringLiteral("\r\n"));
  fSQLFrom = text.left(sep);
  fSQLWhere = text.mid(sep + 2);
  IQVListsHost &host = QVListsHostOrNone();
  const QString data = fSQLData;
  const int key = fFIKey;
  // Key -1 marks criteria that belong to no stored filter; any other key goes along so the result
  // view knows which filter it shows.
  if (key == -1)
    host.ShowFilterViewForNewFilter(text, data, {}, qvfoContacts, qvftPhoneAddr);
  else
    host.ShowFilterViewForFilter(key, text, data, qvfoContacts, qvftPhoneAddr, {});
  close();
}

void TfrmPhoneAddrFilter::closeEvent(QCloseEvent *aEvent)
{
  QVStoreFormGeometry(*PhoneAddrFilterRegRdr, this);
  QWidget::closeEvent(aEvent);
}

void ShowPhoneAddrFilter()
{
  auto *form = new TfrmPhoneAddrFilter;
  form->show();
}

void ShowPhoneAddrFilterWithData(const QString &aSQLData)
{
  auto *form = new TfrmPhoneAddrFilter;
  form->show();
  form->RestoreFromSQLData(aSQLData);
}

// Opens nothing when there is no data module, no data filler or no filter with this key. Setting
// fFIKey is what sends a later Search down the stored-filter path.
void ShowPhoneAddrFilterByKey(int aFilterKey)
{
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  TQVFilter *filter = filler ? filler->Filters()->FilterByKey(aFilterKey) : nullptr;
  if (!filter)
    return;
  auto *form = new TfrmPhoneAddrFilter;
  form->fFIKey = aFilterKey;
  form->show();
  form->RestoreFromSQLData(filter->SqlData());
}
