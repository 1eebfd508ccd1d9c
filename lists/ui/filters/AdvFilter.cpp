/*
 * Runs the advanced filter dialog from its entry functions to the result window. An entry function
 * sets the form's start fields and opens it, directly or through a timer; the first show event
 * builds the rows from those fields, so they must be set before it. On OK, Finish turns the rows
 * into saved data, has the data module build the SQL from that data, and passes both to the lists
 * host. The dialog closes on OK only if Finish succeeds. A guarded global pointer keeps the entry
 * functions to one editor at a time.
 */
#include "AdvFilter.h"

#include "AdvFilterRowFrame.h"
#include "AdvFilterRowList.h"
#include "Animate.h"
#include "CustomMsg.h"
#include "ListWindowHooks.h"
#include "FormGeometry.h"
#include "FormUtilities.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "Records.h"
#include "VZFormRegRdr.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class TAdvFilterRegRdr : public TVZFormRegRdr
{
public:
  TAdvFilterRegRdr() : TVZFormRegRdr(QStringLiteral("frmAdvFilter"), 400, 780) {}
};

// One editor at a time.
QPointer<TfrmAdvFilter> gAdvFilter;

} // namespace

TfrmAdvFilter::TfrmAdvFilter(QWidget *aParent) : QDialog(aParent), AdvFilterRegRdr(std::make_unique<TAdvFilterRegRdr>())
{
  setObjectName(QStringLiteral("frmAdvFilter"));
  setWindowTitle(tr("Advanced Filter"));
  setMinimumWidth(765);
  // The form deletes itself when closed, which also clears gAdvFilter and lets the next editor
  // open. The entry functions therefore never delete it.
  setAttribute(Qt::WA_DeleteOnClose);
  auto *main = new QVBoxLayout(this);
  auto *splitter = new QSplitter(Qt::Vertical, this);
  auto *top = new QWidget(splitter);
  auto *topLayout = new QVBoxLayout(top);
  lblOutput = new QLabel(top);
  lblOutput->setWordWrap(true);
  auto *box = new QGroupBox(tr("Output Options"), top);
  auto *boxLayout = new QHBoxLayout(box);
  rgOutput = new QButtonGroup(this);
  rbContacts = new QRadioButton(box);
  rbOpps = new QRadioButton(box);
  rbMembers = new QRadioButton(box);
  int id = 0;
  for (QRadioButton *b : {rbContacts, rbOpps, rbMembers}) {
    // The ids run 0, 1, 2 in list order. The idClicked handler reads 1 as opportunities and 2 as
    // members, and Prepare finds the button by the number of fFilterOutput, so button order and
    // enum values must agree.
    rgOutput->addButton(b, id++);
    boxLayout->addWidget(b);
  }
  topLayout->addWidget(lblOutput);
  topLayout->addWidget(box);
  scrollbFilter = new QScrollArea(splitter);
  scrollbFilter->setWidgetResizable(true);
  pnlFilterBase = new QWidget;
  pnlFilterBase->setObjectName(QStringLiteral("pnlFilterBase"));
  scrollbFilter->setWidget(pnlFilterBase);
  splitter->setStretchFactor(1, 1);
  main->addWidget(splitter, 1);
  auto *bottom = new QWidget(this);
  bottom->setObjectName(QStringLiteral("pnlBottom"));
  auto *buttons = new QHBoxLayout(bottom);
  btnGetSQLText = new QPushButton(tr("Get SQL Text"), bottom);
  btnGetSQLData = new QPushButton(tr("Get SQL Data"), bottom);
  btnGetSQLText->hide();
  btnGetSQLData->hide();
  btnOk = new QPushButton(tr("&OK"), bottom);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), bottom);
  buttons->addWidget(btnGetSQLText);
  buttons->addWidget(btnGetSQLData);
  buttons->addStretch(1);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  main->addWidget(bottom);
  bottom->installEventFilter(this);
  timerDisplay = new QTimer(this);
  timerDisplay->setSingleShot(true);
  timerDisplay->setInterval(10);
  fRows = std::make_unique<TAdvFilterRowList>(pnlFilterBase);

  connect(rgOutput, &QButtonGroup::idClicked, this,
          [this](int aId) { fFilterOutput = aId == 1 ? qvfoOpps : aId == 2 ? qvfoMembers : qvfoContacts; });
  connect(btnOk, &QPushButton::clicked, this, [this] {
    if (Finish())
      accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnGetSQLText, &QPushButton::clicked, this, [this] {
    QString from, where;
    TQVDatamod *datamod = QVDatamod();
    // This text comes straight from the rows, for the provider of the open connection, or the
    // unknown provider when there is none. Finish builds its statement from the saved data
    // instead.
    const TADOProviderType provider =
        datamod && datamod->DBConnection() ? datamod->DBConnection()->ProviderType() : ptUnknownProvider;
    fRows->GenerateSQLText(from, where, provider);
    CustomMessageDlg(from + QStringLiteral("\r\n") + where, mtInformation, mbOK);
  });
  connect(btnGetSQLData, &QPushButton::clicked, this, [this] {
    QString data;
    if (fRows->GenerateSQLData(data))
      CustomMessageDlg(data, mtInformation, mbOK);
  });
  connect(timerDisplay, &QTimer::timeout, this, [this] { open(); });
  gAdvFilter = this;
}

TfrmAdvFilter::~TfrmAdvFilter()
{
  // The rows go before the panel they sit on.
  fRows.reset();
}

bool TfrmAdvFilter::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  if (aEvent->type() == QEvent::MouseButtonPress) {
    auto *m = static_cast<QMouseEvent *>(aEvent);
    const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
    // The mask ignores other modifiers, such as the keypad one, but Shift, Alt and Ctrl must all
    // be down. Such a right click on the bottom strip shows or hides the two SQL buttons.
    if (m->button() == Qt::RightButton && (m->modifiers() & all) == all) {
      btnGetSQLText->setVisible(!btnGetSQLText->isVisible());
      btnGetSQLData->setVisible(!btnGetSQLData->isVisible());
      return true;
    }
  }
  return QDialog::eventFilter(aWatched, aEvent);
}

void TfrmAdvFilter::Prepare()
{
  // Filling the rows twice would add to those already there, so a second call does nothing.
  if (fPrepared)
    return;
  fPrepared = true;
  const QString opps = QVRecords().DBWordOr(2404, "Opportunities");
  rbContacts->setText(tr("Contacts"));
  rbOpps->setText(opps);
  rbMembers->setText(tr("Members"));
  lblOutput->setText(tr("Output Options:  should this filter return Contacts or ") + opps);
  rgOutput->button(int(fFilterOutput))->setChecked(true);
  if (fNewFilter || fSQLData.trimmed().isEmpty())
    fRows->AddRow();
  else
    fRows->FillFromSQLData(fSQLData);
  // Saved data may yield no rows. The user still gets one to edit, and showEvent can take the row
  // at Count() - 1 as the last.
  if (fRows->Count() == 0)
    fRows->AddRow();
}

void TfrmAdvFilter::showEvent(QShowEvent *aEvent)
{
  // A window can get several show events, so geometry, rows and focus are set up only at the
  // first. Later ones keep what the user has entered.
  if (!fPrepared) {
    ShowBusyAnimation(aviNone);
    QVRestoreFormGeometry(*AdvFilterRegRdr, this);
    Prepare();
    HideBusyAnimation();
    if (TfrmAdvFilterRow *last = fRows->Row(fRows->Count() - 1))
      last->pedOperator->setFocus();
  }
  QDialog::showEvent(aEvent);
}

bool TfrmAdvFilter::Finish()
{
  QString data, english;
  // Rows that give no data stop here and leave the editor open, before any other text is built.
  if (!fRows->GenerateSQLData(data))
    return false;
  fRows->GenerateSQLEnglish(english);
  // The statement is built from the saved data, as it is whenever the
  // filter runs again after it is saved.
  QString text, error;
  TQVDatamod *datamod = QVDatamod();
  // Without a data module the error text stays empty, and the message then says that no database
  // is open.
  if (!datamod || !datamod->FilterSQLTextFromData(qvftAdvanced, data, text, error)) {
    CustomMessageDlg(error.isEmpty() ? tr("No database is open.") : error, mtError, mbOK);
    return false;
  }
  IQVListsHost &host = QVListsHostOrNone();
  // A key above 0 means a saved filter is being edited. The two calls order their arguments
  // differently: the English text comes last here but third for a new filter, and as the texts are
  // all strings the compiler would not notice a swap.
  if (fFIKey > 0)
    host.ShowFilterViewForFilter(fFIKey, text, data, fFilterOutput, qvftAdvanced, english);
  else
    host.ShowFilterViewForNewFilter(text, data, english, fFilterOutput, qvftAdvanced);
  return true;
}

void TfrmAdvFilter::done(int aResult)
{
  // Both accept and reject end up here, so the geometry is kept after OK and Cancel alike. It is
  // read before the base call hides the window.
  QVStoreFormGeometry(*AdvFilterRegRdr, this);
  QDialog::done(aResult);
}

void ShowNewAdvFilter()
{
  // An editor already open is brought forward with its rows unchanged, whereas the other two entry
  // functions return without touching it.
  if (gAdvFilter) {
    gAdvFilter->raise();
    gAdvFilter->activateWindow();
    return;
  }
  auto *form = new TfrmAdvFilter;
  form->fNewFilter = true;
  form->open();
}

void ShowAdvFilterWithData(const QString &aSQLData, TQVFilterOutput aOutput)
{
  // While an editor is open the request is dropped, together with the data passed in.
  if (gAdvFilter)
    return;
  auto *form = new TfrmAdvFilter;
  form->fSQLData = aSQLData;
  form->fFilterOutput = aOutput;
  // Shown once the caller (a result window that then closes) has returned.
  form->timerDisplay->start();
}

void ShowAdvFilterByKey(int aFilterKey)
{
  if (gAdvFilter)
    return;
  TQVDatamod *datamod = QVDatamod();
  TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
  // A missing data module, filler or filter all end as null here, and the function then returns
  // without a message.
  TQVFilter *filter = filler ? filler->Filters()->FilterByKey(aFilterKey) : nullptr;
  if (!filter)
    return;
  auto *form = new TfrmAdvFilter;
  // Setting the key makes Finish hand the result over as this saved filter; the other entry
  // functions leave it at 0, which means a new one.
  form->fFIKey = aFilterKey;
  form->fSQLData = filter->SqlData();
  form->fFilterOutput = filter->FilterOutput();
  form->timerDisplay->start();
}
