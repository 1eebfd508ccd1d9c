/*
 * Asks the user for the values a report needs, in small modal dialogs for a text, a date or a
 * choice from a list. The base dialog lays out the message, one input widget and the buttons; each
 * derived dialog creates its own kind of input, passes it to the base and then sets it up.
 * TQVReportPromptsDlg runs these dialogs and writes the caller's value only after OK, so a cancel
 * returns false and leaves it as it was.
 */
#include "ReportPrompts.h"
#include "QVDateEntry.h"

#include "QVDateTime.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

// aInput comes without a parent and is given this dialog as its parent, which then deletes it. It
// must not be null, as it is used at once.
TfrmReportPromptDlg::TfrmReportPromptDlg(const QString &aCaption, const QString &aMessage, QWidget *aInput,
                                         QWidget *aParent)
    : QDialog(aParent), fInput(aInput)
{
  setWindowTitle(aCaption);
  auto *layout = new QVBoxLayout(this);
  lblMessage = new QLabel(aMessage, this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  lblMessage->setBuddy(aInput);
  layout->addWidget(lblMessage);
  aInput->setParent(this);
  layout->addWidget(aInput);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch();
  btnOK = new QPushButton(tr("&OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  // Enter in the input accepts the dialog.
  btnOK->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  setMinimumWidth(320);
  aInput->setFocus();
}

TfrmMaskEditDlg::TfrmMaskEditDlg(const QString &aCaption, const QString &aMessage, const QString &aMask,
                                 const QString &aValue, QWidget *aParent)
    : TfrmReportPromptDlg(aCaption, aMessage, new QLineEdit, aParent)
{
  // The cast holds because this constructor itself passed a QLineEdit to the base; the other two
  // dialogs rely on the same rule.
  medData = static_cast<QLineEdit *>(fInput);
  medData->setObjectName(QStringLiteral("medData"));
  if (!aMask.isEmpty())
    medData->setInputMask(aMask);
  // Set after the mask, so that the starting value is fitted into it.
  medData->setText(aValue);
}

TfrmGetDateDlg::TfrmGetDateDlg(const QString &aCaption, const QString &aMessage, const QDate &aValue,
                               QWidget *aParent)
    : TfrmReportPromptDlg(aCaption, aMessage, new QDateEdit, aParent)
{
  dedDate = static_cast<QDateEdit *>(fInput);
  dedDate->setObjectName(QStringLiteral("dedDate"));
  dedDate->setCalendarPopup(true);
  dedDate->setDisplayFormat(QVDateTime::ShortDateFormat());
  // An invalid date, such as a default QDate, starts the edit at today.
  dedDate->setDate(aValue.isValid() ? aValue : QDate::currentDate());
  QVTypedDateEntry(dedDate, aCaption);
  dedDate->installEventFilter(this);
}

bool TfrmGetDateDlg::eventFilter(QObject *aObject, QEvent *aEvent)
{
  // A click anywhere on the edit opens its calendar.
  if (aObject == dedDate && aEvent->type() == QEvent::MouseButtonRelease) {
    // The event lives on the stack, which is right for sendEvent because it returns only after
    // delivery; postEvent would take ownership of it.
    QKeyEvent open(QEvent::KeyPress, Qt::Key_F4, Qt::NoModifier);
    QCoreApplication::sendEvent(dedDate, &open);
  }
  return TfrmReportPromptDlg::eventFilter(aObject, aEvent);
}

// With aListStyle only an entry of the list can be chosen, and a starting value not among aItems
// gives index -1, so nothing is chosen. Otherwise the box can be typed in and keeps any starting
// text.
TfrmGetDropDownDlg::TfrmGetDropDownDlg(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                                       bool aListStyle, const QString &aValue, QWidget *aParent)
    : TfrmReportPromptDlg(aCaption, aMessage, new QComboBox, aParent)
{
  pedData = static_cast<QComboBox *>(fInput);
  pedData->setObjectName(QStringLiteral("pedData"));
  pedData->addItems(aItems);
  pedData->setEditable(!aListStyle);
  if (aListStyle)
    pedData->setCurrentIndex(aItems.indexOf(aValue));
  else {
    // The index goes first because changing it rewrites the edit's text; the value is then put in
    // even if it is not in the list.
    pedData->setCurrentIndex(aItems.indexOf(aValue));
    pedData->setEditText(aValue);
  }
  pedData->installEventFilter(this);
  // A line edit exists only in an editable box, so this comes after setEditable and is skipped for
  // the list style.
  if (pedData->lineEdit())
    pedData->lineEdit()->installEventFilter(this);
}

// A click in the text part opens the list as the arrow does. In the list style lineEdit() is null
// and matches no object, so the box handles its clicks alone. The event is passed on, so the click
// still places the cursor.
bool TfrmGetDropDownDlg::eventFilter(QObject *aObject, QEvent *aEvent)
{
  if (aObject == pedData->lineEdit() && aEvent->type() == QEvent::MouseButtonRelease)
    pedData->showPopup();
  return TfrmReportPromptDlg::eventFilter(aObject, aEvent);
}

bool TQVReportPromptsDlg::GetMaskEditData(const QString &aCaption, const QString &aMessage, const QString &aMask,
                                          QString &aValue)
{
  TfrmMaskEditDlg dlg(aCaption, aMessage, aMask, aValue, fParent);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // With a mask, text() keeps the mask's fixed characters and leaves out the blanks that were not
  // filled in.
  aValue = dlg.medData->text();
  return true;
}

bool TQVReportPromptsDlg::GetDate(const QString &aCaption, const QString &aMessage, QDate &aValue)
{
  TfrmGetDateDlg dlg(aCaption, aMessage, aValue, fParent);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  aValue = dlg.dedDate->date();
  return true;
}

bool TQVReportPromptsDlg::GetDropDown(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                                      bool aListStyle, QString &aValue)
{
  TfrmGetDropDownDlg dlg(aCaption, aMessage, aItems, aListStyle, aValue, fParent);
  if (dlg.exec() != QDialog::Accepted)
    return false;
  // In an editable box this may be typed text that is not in aItems.
  aValue = dlg.pedData->currentText();
  return true;
}
