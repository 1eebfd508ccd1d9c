/*
 * Asks for a name and a public or private setting, then stores a new filter. ShowFilterSaveAs runs
 * the dialog modally; btnSaveClick lets it close only with a name that is not blank and not a
 * known duplicate. The saving itself happens after the dialog has been accepted, using the values
 * still held by its widgets.
 */
#include "FilterSaveAs.h"

#include "AdvFilterData.h"
#include "CU.h"
#include "QVDBDataFiller.h"
#include "VZ.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmFilterSaveAs::TfrmFilterSaveAs(TQVDBDataFiller *aDataFiller, QWidget *aParent)
    : QDialog(aParent), fDataFiller(aDataFiller)
{
  setObjectName(QStringLiteral("frmFilterSaveAs"));
  setWindowTitle(tr("Save Filter"));
  auto *main = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  ledName = new QLineEdit(this);
  form->addRow(tr("Filter Name"), ledName);
  lblFilterType = new QLabel(tr("Filter Type"), this);
  rbPublic = new QRadioButton(tr("Public"), this);
  rbPrivate = new QRadioButton(tr("Private"), this);
  // Radio buttons with the same parent exclude each other, so one default is enough. It also means
  // a disabled rbPrivate reads as unchecked and the filter is saved as public.
  rbPublic->setChecked(true);
  auto *types = new QHBoxLayout;
  types->addWidget(rbPublic);
  types->addWidget(rbPrivate);
  types->addStretch(1);
  form->addRow(lblFilterType, types);
  main->addLayout(form);
  // A private filter is listed by its creator's name; without a known
  // name it would be listed for everyone without one.
  if (!TQVFilterStore::CanBePrivate(fDataFiller)) {
    rbPrivate->setEnabled(false);
    rbPrivate->setToolTip(tr("Private filters need a known user name."));
  }
  auto *buttons = new QHBoxLayout;
  btnSave = new QPushButton(tr("&Save"), this);
  btnSave->setDefault(true);
  btnCancel = new QPushButton(tr("&Cancel"), this);
  buttons->addStretch(1);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  connect(btnSave, &QPushButton::clicked, this, &TfrmFilterSaveAs::btnSaveClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  ledName->setFocus();
}

void TfrmFilterSaveAs::btnSaveClick()
{
  // A name of spaces counts as empty, and the dialog then stays open without a message.
  const QString name = ledName->text().trimmed();
  if (name.isEmpty())
    return;
  // The comparison ignores case, so "Leads" is refused when "leads" exists. Without a data filler
  // there is no list to compare with and the check is skipped.
  if (fDataFiller && TVZ::FoundInListIgnoreCase(fDataFiller->Filters()->FilterDescList(), name)) {
    TCU::ShowDuplicateFilterNameMessage(name);
    return;
  }
  accept();
}

bool ShowFilterSaveAs(TQVDBDataFiller *aDataFiller, const QString &aSQLText, const QString &aSQLData,
                      QString &aErrorText, int &aFIKey, QString &aFilterName, TQVFilterOutput aOutput,
                      TQVFilterType aFilterType, const QString &aSQLEnglish)
{
  TfrmFilterSaveAs dialog(aDataFiller);
  dialog.fFIKey = aFIKey;
  dialog.fOutput = aOutput;
  dialog.fType = aFilterType;
  dialog.fSQLEnglish = aSQLEnglish;
  dialog.fSQLData = aSQLData;
  dialog.fSQLText = aSQLText;
  // Cleared before the dialog opens, so a cancelled dialog returns false with an empty error text,
  // and text found there after a false result comes from the save.
  aErrorText.clear();
  if (dialog.exec() != QDialog::Accepted)
    return false;
  // Trimmed again so that the stored name is the one btnSaveClick checked. aFilterName is set even
  // if the save then fails, whereas aFIKey changes only on success.
  const QString name = dialog.ledName->text().trimmed();
  aFilterName = name;
  int key = -1;
  if (!TQVFilterStore::SaveNew(aDataFiller, name, dialog.rbPrivate->isChecked(), aSQLText, aSQLData, aSQLEnglish,
                               aFilterType, aOutput, key, aErrorText))
    return false;
  aFIKey = key;
  return true;
}
