/*
 * Builds one phone row of the quick add page and gives back what is typed in it as a
 * TQAPhoneValues. The parts are created hidden, and Init then shows those the settings ask for, so
 * it has to be called before the row is of use. FillPhone and IsBlank both go through Values(),
 * which is the single reader of the editors. A country entered by the user is turned into its code
 * when the field is left.
 */
#include "QAPhoneFrame.h"

#include "CountryCodes.h"
#include "QVPhoneAddress.h"
#include "Records.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "internal/QARowParts.h"

TfrmQAPhone::TfrmQAPhone(QWidget *aParent) : QFrame(aParent)
{
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 2, 4, 2);
  outer->setSpacing(2);
  auto *row = new QHBoxLayout;
  lblDesc = new QLabel(this);
  lblDesc->setObjectName(QStringLiteral("lblDesc"));
  lblDesc->setMinimumWidth(90);
  row->addWidget(lblDesc);
  pedCC = new QComboBox(this);
  pedCC->setObjectName(QStringLiteral("pedCC"));
  pedCC->setEditable(true);
  pedCC->addItems(TCountryCodes::CountryNames());
  // Filling the combo box selects its first country; this keeps a new row without one.
  pedCC->setCurrentIndex(-1);
  pedCC->setMinimumContentsLength(6);
  edAreaCode = new QLineEdit(this);
  edAreaCode->setObjectName(QStringLiteral("edAreaCode"));
  edAreaCode->setMaximumWidth(60);
  edPhone = new QLineEdit(this);
  edPhone->setObjectName(QStringLiteral("edPhone"));
  edPhone->setMinimumWidth(110);
  edExtn = new QLineEdit(this);
  edExtn->setObjectName(QStringLiteral("edExtn"));
  edExtn->setMaximumWidth(60);
  const TQVRecords &words = QVRecords();
  pnlParts[TQAPhoneValues::qpCountryCode] = QARowPart(this, words.DBWordOr(2201, "Country Code"), pedCC, "pnlCC");
  pnlParts[TQAPhoneValues::qpAreaCode] = QARowPart(this, words.DBWordOr(2202, "Area Code"), edAreaCode, "pnlAreaCode");
  pnlParts[TQAPhoneValues::qpPhone] = QARowPart(this, words.DBWordOr(2203, "Phone"), edPhone, "pnlPhone");
  pnlParts[TQAPhoneValues::qpExtn] = QARowPart(this, words.DBWordOr(2204, "Extension"), edExtn, "pnlExtn");
  // The panels enter the layout in index order, which is also the order the user tabs and reads
  // them in.
  for (QWidget *p : pnlParts) {
    row->addWidget(p);
    p->hide();
  }
  row->addStretch(1);
  outer->addLayout(row);
  bvlLine = new QFrame(this);
  bvlLine->setObjectName(QStringLiteral("bvlLine"));
  bvlLine->setFrameShape(QFrame::HLine);
  bvlLine->setFrameShadow(QFrame::Sunken);
  outer->addWidget(bvlLine);
  // The line edit exists only because the box was made editable above.
  connect(pedCC->lineEdit(), &QLineEdit::editingFinished, this, &TfrmQAPhone::countryCodeLeft);
}

void TfrmQAPhone::Init(const QString &aDesc, TQVRegRdr *aRegRdr)
{
  fPhoneDesc = aDesc;
  fQVRegRdr = aRegRdr;
  lblDesc->setText(aDesc);
  TQAPhoneValues values;
  if (aRegRdr)
    values.ShowBySettings(*aRegRdr);
  fShown = values.Shown;
  // fShown and pnlParts share their indexes, so a part's flag and its panel always belong
  // together.
  for (int i = 0; i < TQAPhoneValues::qpCount; ++i)
    pnlParts[i]->setVisible(fShown[size_t(i)]);
  AdjustBevel();
}

void TfrmQAPhone::countryCodeLeft()
{
  // Built when a country field is first left and then shared by all phone rows.
  static const TCountryCodes codes;
  const QString code = codes.CodeForCountryText(pedCC->currentText());
  // The text is written back only when the lookup changed it, so a code that comes back as typed
  // leaves the editor alone.
  if (code != pedCC->currentText())
    pedCC->setEditText(code);
}

TQAPhoneValues TfrmQAPhone::Values() const
{
  TQAPhoneValues values;
  values.Desc = lblDesc->text();
  values.Shown = fShown;
  // Country code, area code, phone and extension, in the order of pnlParts. The text of hidden
  // parts is passed on too, along with the flags that tell them apart.
  values.Parts = {pedCC->currentText(), edAreaCode->text(), edPhone->text(), edExtn->text()};
  return values;
}

void TfrmQAPhone::FillPhone(TQVPhone *aPhone) const
{
  Values().FillPhone(aPhone);
}

bool TfrmQAPhone::IsBlank() const
{
  return Values().IsBlank();
}

void TfrmQAPhone::ClearForm()
{
  pedCC->setCurrentIndex(-1);
  // Typed text need not belong to a list entry, so the text is emptied besides the selection.
  pedCC->setEditText(QString());
  edAreaCode->clear();
  edPhone->clear();
  edExtn->clear();
}

void TfrmQAPhone::AdjustBevel()
{
  // The layout gives the separator the width of the shown parts.
  bvlLine->setVisible(true);
}
