/*
 * Builds one property row of quick add around a property definition. All three possible editors
 * exist from the start, and Init shows the one that fValues.Editor() names and fills its list
 * where it has one. Values() copies the definition data held in fValues and adds the current input
 * from that same editor, and FillProperty and IsBlank work on this copy. The label width is set
 * from outside, so that the rows of a column line up.
 */
#include "QAPropFrame.h"

#include "QVDBAccess.h"
#include "QVDBDataFiller.h"
#include "QVDataModule.h"
#include "QVDateTime.h"
#include "QVLogs.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

TfrmQAProp::TfrmQAProp(QWidget *aParent) : QFrame(aParent)
{
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(5);
  lblDesc = new QLabel(this);
  lblDesc->setObjectName(QStringLiteral("lblDesc"));
  med = new QLineEdit(this);
  med->setObjectName(QStringLiteral("med"));
  ped = new QComboBox(this);
  ped->setObjectName(QStringLiteral("ped"));
  led = new QComboBox(this);
  led->setObjectName(QStringLiteral("led"));
  row->addWidget(lblDesc);
  // The hidden editors take no room, so whichever one Init shows gets the whole width beside the
  // label.
  for (QWidget *editor : {static_cast<QWidget *>(med), static_cast<QWidget *>(ped), static_cast<QWidget *>(led)}) {
    row->addWidget(editor, 1);
    editor->hide();
  }
}

void TfrmQAProp::Init(TQVADOConnection *aADOCon, TQVPropDef *aPropDef)
{
  fADOCon = aADOCon;
  fPropDef = aPropDef;
  // Without a definition no editor is shown and fValues stays as constructed.
  if (!aPropDef)
    return;
  fValues.SetDefinition(*aPropDef);
  lblDesc->setText(aPropDef->Name());
  lblDesc->setBuddy(nullptr);
  switch (fValues.Editor()) {
  case qpeMasked:
    if (fValues.View == QVPropView::DateField) {
      med->setInputMask(TQAPropValues::DateMask());
      med->setPlaceholderText(TQAPropValues::DateHint());
      med->setToolTip(tr("A date as %1, for example %2")
                          .arg(TQAPropValues::DateHint(), QVDateTime::ShortDateText(QDate(2024, 12, 31))));
    }
    med->show();
    lblDesc->setBuddy(med);
    break;
  case qpeDropDown:
    ped->setEditable(fValues.View == QVPropView::DropDownEditable);
    // The list is one text with an entry per line, whichever line ending it uses. Blank lines give
    // no entry: "A", an empty line and "B" become two entries.
    ped->addItems(aPropDef->List().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts));
    ped->setCurrentIndex(-1);
    ped->show();
    lblDesc->setBuddy(ped);
    break;
  case qpeLookup: {
    led->show();
    lblDesc->setBuddy(led);
    // The empty lookup box stays visible when there is no connection to fill it from.
    if (!aADOCon)
      break;
    TQVDatamod *datamod = QVDatamod();
    TQVDBDataFiller *filler = datamod ? datamod->DataFiller() : nullptr;
    // The user's key and group keys go into the query only when the connection has security on and
    // a data filler is there to supply them.
    const bool secure = aADOCon->Security();
    const QString sql = TQAPropValues::LookupSQL(fValues.View, aADOCon->ProviderType(), secure,
                                                 secure && filler ? filler->cuLDKey() : QString(),
                                                 secure && filler ? filler->cuGroupLDKeys() : QStringList());
    std::unique_ptr<TQVDBAction> action = aADOCon->ExecuteSQL(sql);
    // A failed query leaves the list empty and the row in place; the reason is kept in LookupError
    // and logged with its SQL.
    if (!action->ExecSuccess) {
      LookupError = action->ExecErrors;
      TQVSQLLog::Log(sql, action->ExecErrors);
      break;
    }
    TQVQuery *ds = action->DataSet();
    // The name is what the user sees, and the key travels as the item's data for Values() to read.
    for (ds->First(); !ds->Eof(); ds->Next())
      led->addItem(ds->FieldByName(QStringLiteral("NA_DISPLAYNAME")).AsString(),
                   ds->FieldByName(QStringLiteral("NA_KEY")).AsInteger());
    // Otherwise the first contact would be linked without the user having chosen it.
    led->setCurrentIndex(-1);
    break;
  }
  default:
    break;
  }
}

TQAPropValues TfrmQAProp::Values() const
{
  TQAPropValues values = fValues;
  switch (values.Editor()) {
  case qpeMasked:
    values.Text = med->text();
    break;
  case qpeDropDown:
    values.Text = ped->currentText();
    break;
  case qpeLookup: {
    // Tells a list with nothing to offer from one where nothing was picked; both give a LinkKey of
    // -1.
    values.LookupHasRows = led->count() > 0;
    bool ok = false;
    // With no entry selected currentData() is an invalid QVariant, so toInt sets ok to false and
    // the key becomes -1.
    const int key = led->currentData().toInt(&ok);
    values.LinkKey = ok ? key : -1;
    break;
  }
  default:
    break;
  }
  return values;
}

bool TfrmQAProp::FillProperty(TQVProperty *aProperty, QString &aError) const
{
  return Values().FillProperty(aProperty, aError);
}

bool TfrmQAProp::IsBlank() const
{
  return Values().IsBlank();
}

void TfrmQAProp::ClearForm()
{
  med->clear();
  ped->setCurrentIndex(-1);
  ped->setEditText(QString());
  led->setCurrentIndex(-1);
}

int TfrmQAProp::GetPropertyDescWidth() const
{
  // The size hint follows the text and not a width fixed earlier, so measuring again after
  // AdjustComponents gives the same answer.
  return lblDesc->sizeHint().width();
}

void TfrmQAProp::AdjustComponents(int aLeft)
{
  // The 5 is the spacing of the row layout. For aLeft 85 the label gets 80, and the editor starts
  // 85 right of the label's left edge. The lower bound keeps a small aLeft from giving a negative
  // width.
  lblDesc->setFixedWidth(qMax(0, aLeft - 5));
}
