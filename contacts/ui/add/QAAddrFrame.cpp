/*
 * Builds one address row of the quick add page and turns what is typed in it into a TQAAddrValues.
 * The constructor lays out all seven parts hidden; Init must run next, since it reads the
 * settings, shows the chosen parts and loads the state list. From then on Values() is the one
 * place that reads the editors, and both FillAddress and IsBlank work on its result, so they agree
 * on what the row holds. The settings reader passed to Init is kept as a plain pointer and is not
 * owned by the row.
 */
#include "QAAddrFrame.h"

#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "Records.h"
#include "StateList.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "internal/QARowParts.h"

namespace {

QLineEdit *edit(QWidget *aParent, const char *aName, int aMinWidth)
{
  auto *e = new QLineEdit(aParent);
  e->setObjectName(QString::fromLatin1(aName));
  e->setMinimumWidth(aMinWidth);
  return e;
}

} // namespace

TfrmQAAddr::TfrmQAAddr(QWidget *aParent) : QFrame(aParent)
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 2, 4, 2);
  outer->setSpacing(2);
  auto *top = new QHBoxLayout;
  lblDesc = new QLabel(this);
  lblDesc->setObjectName(QStringLiteral("lblDesc"));
  lblDesc->setMinimumWidth(90);
  top->addWidget(lblDesc, 0, Qt::AlignTop);
  auto *lines = new QVBoxLayout;
  top->addLayout(lines, 1);
  outer->addLayout(top);

  edAddr = new QPlainTextEdit(this);
  edAddr->setObjectName(QStringLiteral("edAddr"));
  // Without this, Tab would type a tab character into the address text instead of moving on to the
  // city.
  edAddr->setTabChangesFocus(true);
  edAddr->setFixedHeight(48);
  edCity = edit(this, "edCity", 80);
  pedState = new QComboBox(this);
  pedState->setObjectName(QStringLiteral("pedState"));
  pedState->setEditable(true);
  pedState->setMinimumContentsLength(5);
  edZip = edit(this, "edZip", 50);
  edCountry = edit(this, "edCountry", 80);
  edEmail = edit(this, "edEmail", 150);
  edURL = edit(this, "edURL", 100);
  const TQVRecords &words = QVRecords();
  // QARowPart wraps an editor with its caption, and the wrapper is what gets shown or hidden. The
  // second argument of DBWordOr is the caption's English fallback.
  pnlParts[TQAAddrValues::qaAddr] = QARowPart(this, words.DBWordOr(2301, "Address"), edAddr, "pnlAddr", Qt::AlignTop);
  pnlParts[TQAAddrValues::qaCity] = QARowPart(this, words.DBWordOr(2302, "City"), edCity, "pnlCity", Qt::AlignTop);
  pnlParts[TQAAddrValues::qaState] = QARowPart(this, words.DBWordOr(2303, "State"), pedState, "pnlState", Qt::AlignTop);
  pnlParts[TQAAddrValues::qaZip] = QARowPart(this, words.DBWordOr(2304, "Zip"), edZip, "pnlZip", Qt::AlignTop);
  pnlParts[TQAAddrValues::qaCountry] = QARowPart(this, words.DBWordOr(2305, "Country"), edCountry, "pnlCountry", Qt::AlignTop);
  pnlParts[TQAAddrValues::qaEmail] = QARowPart(this, words.DBWordOr(2306, "Email"), edEmail, "pnlEmail", Qt::AlignTop);
  pnlParts[TQAAddrValues::qaURL] = QARowPart(this, words.DBWordOr(2307, "URL"), edURL, "pnlURL", Qt::AlignTop);
  lines->addWidget(pnlParts[TQAAddrValues::qaAddr]);
  pnlFirstLine = new QWidget(this);
  pnlFirstLine->setObjectName(QStringLiteral("pnlFirstLine"));
  auto *first = new QHBoxLayout(pnlFirstLine);
  first->setContentsMargins(0, 0, 0, 0);
  for (int i : {TQAAddrValues::qaCity, TQAAddrValues::qaState, TQAAddrValues::qaZip, TQAAddrValues::qaCountry})
    first->addWidget(pnlParts[i]);
  first->addStretch(1);
  pnlSecondLine = new QWidget(this);
  pnlSecondLine->setObjectName(QStringLiteral("pnlSecondLine"));
  auto *second = new QHBoxLayout(pnlSecondLine);
  second->setContentsMargins(0, 0, 0, 0);
  second->addWidget(pnlParts[TQAAddrValues::qaEmail]);
  second->addWidget(pnlParts[TQAAddrValues::qaURL]);
  second->addStretch(1);
  lines->addWidget(pnlFirstLine);
  lines->addWidget(pnlSecondLine);
  // Nothing but the description and the separator shows until Init has read the settings.
  for (QWidget *p : pnlParts)
    p->hide();
  pnlFirstLine->hide();
  pnlSecondLine->hide();
  bvlLine = new QFrame(this);
  bvlLine->setObjectName(QStringLiteral("bvlLine"));
  bvlLine->setFrameShape(QFrame::HLine);
  bvlLine->setFrameShadow(QFrame::Sunken);
  outer->addWidget(bvlLine);
  // lineEdit() exists because setEditable(true) was called above; on a combo box that is not
  // editable it returns null.
  connect(pedState->lineEdit(), &QLineEdit::editingFinished, this, &TfrmQAAddr::stateLeft);
}

// Defined here rather than in the header because the unique_ptr member can destroy a TStateList
// only where that type is complete.
TfrmQAAddr::~TfrmQAAddr() = default;

void TfrmQAAddr::Init(const QString &aDesc, TQVRegRdr *aRegRdr, TQVDBDataFiller *aDataFiller)
{
  fAddrDesc = aDesc;
  fQVRegRdr = aRegRdr;
  lblDesc->setText(aDesc);
  TQAAddrValues values;
  // Without a reader the flags stay as a new TQAAddrValues has them.
  if (aRegRdr)
    values.ShowBySettings(*aRegRdr);
  // Kept as a member so that Values() can hand out the same flags the panels were shown by.
  fShown = values.Shown;
  for (int i = 0; i < TQAAddrValues::qaCount; ++i)
    pnlParts[i]->setVisible(fShown[size_t(i)]);
  // The two line panels are switched separately from their parts, so a line with nothing to show
  // takes no space in the layout.
  pnlFirstLine->setVisible(values.FirstLineShown());
  pnlSecondLine->setVisible(values.SecondLineShown());
  fStates = std::make_unique<TStateList>(aDataFiller ? aDataFiller->OptionManager() : nullptr);
  pedState->clear();
  pedState->addItems(fStates->StateList().L1);
  // Adding items to an empty combo box selects the first one. Without this reset an untouched row
  // would carry a state and Values() would report it.
  pedState->setCurrentIndex(-1);
  AdjustBevel();
}

// Runs when the state editor is left or Enter is pressed. The text is replaced by what
// StateAbbreviation returns for it, and Values() then reads that replacement.
void TfrmQAAddr::stateLeft()
{
  if (!fStates)
    return;
  const QString abbreviation = fStates->StateAbbreviation(pedState->currentText());
  if (abbreviation != pedState->currentText())
    pedState->setEditText(abbreviation);
}

TQAAddrValues TfrmQAAddr::Values() const
{
  TQAAddrValues values;
  values.Desc = lblDesc->text();
  values.Shown = fShown;
  // The same order in which the constructor fills pnlParts: address, city, state, zip, country,
  // e-mail, URL. Text, flags and panels belong together by position, so a new part has to take the
  // same place in each.
  values.Parts = {edAddr->toPlainText(), edCity->text(),  pedState->currentText(), edZip->text(),
                  edCountry->text(),      edEmail->text(), edURL->text()};
  return values;
}

void TfrmQAAddr::FillAddress(TQVAddress *aAddress) const
{
  Values().FillAddress(aAddress);
}

bool TfrmQAAddr::IsBlank() const
{
  return Values().IsBlank();
}

void TfrmQAAddr::ClearForm()
{
  edAddr->clear();
  edCity->clear();
  pedState->setCurrentIndex(-1);
  // The state box is editable and can hold typed text that belongs to no entry, so the text is
  // emptied as well as the selection.
  pedState->setEditText(QString());
  edZip->clear();
  edCountry->clear();
  edEmail->clear();
  edURL->clear();
}

void TfrmQAAddr::AdjustBevel()
{
  bvlLine->setVisible(true);
}
