/*
 * Turns the save conflicts of several items into one table and returns a single choice that covers
 * them all. Ask is the entry: it builds the dialog, runs it modally and hands the choice out only
 * on acceptance. The constructor leaves the widgets to createWidgets, which walks the items twice,
 * first to count rows and find the latest time, then to fill the cells. Both walks pass over items
 * without a conflict, so the rows counted and the rows filled agree.
 */
#include "SaveConflict.h"

#include "QVColumnCaptions.h"
#include "QVDateTime.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <map>

namespace {

// What part of the contact a table's row is, for the field column.
QString partCaption(const QString &aTable)
{
  // QT_TRANSLATE_NOOP only marks the texts for translation; tr translates them at each lookup, so
  // the static map holds no text of one language.
  static const std::map<QString, const char *> kParts{
      {QStringLiteral("QV_NAME"), QT_TRANSLATE_NOOP("TfrmSaveConflict", "Name")},
      {QStringLiteral("QV_PHONE"), QT_TRANSLATE_NOOP("TfrmSaveConflict", "Phone")},
      {QStringLiteral("QV_ADDRESS"), QT_TRANSLATE_NOOP("TfrmSaveConflict", "Address")},
      {QStringLiteral("QV_EMAIL"), QT_TRANSLATE_NOOP("TfrmSaveConflict", "E-mail Address")},
      {QStringLiteral("QV_PRIMARY"), QT_TRANSLATE_NOOP("TfrmSaveConflict", "Primary Entry")},
      // The company field stands on the name tab.
      {QStringLiteral("QV_NAME_LINK"), QT_TRANSLATE_NOOP("TfrmSaveConflict", "Name")}};
  // The keys are upper case, so the name is folded first: "qv_phone" finds "Phone". A table that
  // is not listed is shown by its own name.
  const auto it = kParts.find(aTable.toUpper());
  return it == kParts.end() ? aTable : TfrmSaveConflict::tr(it->second);
}

} // namespace

TfrmSaveConflict::TfrmSaveConflict(const std::vector<TQVItem *> &aConflicts, QWidget *aParent) : QDialog(aParent)
{
  setObjectName(QStringLiteral("frmSaveConflict"));
  setWindowTitle(tr("Changed by Another User"));
  createWidgets(aConflicts);
  resize(640, 320);
}

QString TfrmSaveConflict::FieldCaption(const QString &aTable, const QString &aColumn)
{
  // createWidgets looks for the colon written here to place the owner's description, so the
  // separator must keep it.
  return partCaption(aTable) + QStringLiteral(": ") + QVColumnCaption(aTable, aColumn);
}

void TfrmSaveConflict::createWidgets(const std::vector<TQVItem *> &aConflicts)
{
  auto *layout = new QVBoxLayout(this);
  // Stays 0 when no conflict carries a time, and the message then leaves the time out; with
  // several conflicts the latest is named.
  TDateTime when = 0;
  int rows = 0;
  for (const TQVItem *item : aConflicts)
    if (const TQVSaveConflict *c = item->SaveConflict()) {
      when = std::max(when, c->TheirTimeStamp);
      rows += int(c->Columns.size());
    }
  const QString message =
      when > 0 ? tr("Another user saved this contact on %1, after you opened it, and changed fields you have "
                    "changed too. Nothing of your save has been written yet.")
                     .arg(QVDateTime::ShortDateTimeText(QVDateTime::ToQDateTime(when)))
               : tr("Another user saved this contact after you opened it and changed fields you have changed "
                    "too. Nothing of your save has been written yet.");
  lblMessage = new QLabel(message + QStringLiteral("\n\n") +
                              tr("Keep their values, or write yours over them. Your other changes are saved "
                                 "either way."),
                          this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setWordWrap(true);
  layout->addWidget(lblMessage);

  // setItem adds no rows, so the table needs its full row count before the filling loop.
  tblDifferences = new QTableWidget(rows, 4, this);
  tblDifferences->setObjectName(QStringLiteral("tblDifferences"));
  tblDifferences->setHorizontalHeaderLabels(
      {tr("Field"), tr("When You Opened It"), tr("Theirs (Stored Now)"), tr("Yours")});
  tblDifferences->verticalHeader()->hide();
  tblDifferences->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblDifferences->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Runs on across the items: a first conflict of two columns fills rows 0 and 1, and the next
  // starts at row 2.
  int row = 0;
  for (const TQVItem *item : aConflicts) {
    const TQVSaveConflict *c = item->SaveConflict();
    if (!c)
      continue;
    // A phone or an address is named by its description as well.
    QString owner;
    // TheirVersion may be null, so it is tested before its description is read. Without a
    // description the owner stays empty and the caption unchanged.
    if (c->TheirVersion && c->Table.toUpper() != QLatin1String("QV_NAME") && !c->TheirVersion->Description().isEmpty())
      owner = QStringLiteral(" (") + c->TheirVersion->Description() + QLatin1Char(')');
    for (int i = 0; i < c->Columns.size(); ++i, ++row) {
      QString field = FieldCaption(c->Table, c->Columns[i]);
      // Goes in before the first colon: with the owner " (Home)", "Phone: Number" becomes "Phone
      // (Home): Number".
      field.insert(field.indexOf(QLatin1Char(':')), owner);
      // value() gives an empty cell where one of the lists is shorter than Columns.
      const QStringList cells{field, c->Read.value(i), c->Theirs.value(i), c->Mine.value(i)};
      for (int col = 0; col < cells.size(); ++col)
        tblDifferences->setItem(row, col, new QTableWidgetItem(cells[col]));
    }
  }
  tblDifferences->resizeColumnsToContents();
  tblDifferences->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(tblDifferences);

  auto *buttons = new QDialogButtonBox(this);
  // Both answer buttons have the accept role, so the box's accepted signal could not tell them
  // apart; each gets its own clicked handler below.
  btnKeepTheirs = buttons->addButton(tr("&Keep Theirs"), QDialogButtonBox::AcceptRole);
  btnKeepTheirs->setObjectName(QStringLiteral("btnKeepTheirs"));
  btnWriteMine = buttons->addButton(tr("&Write Mine"), QDialogButtonBox::AcceptRole);
  btnWriteMine->setObjectName(QStringLiteral("btnWriteMine"));
  auto *cancel = buttons->addButton(QDialogButtonBox::Cancel);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnKeepTheirs, &QPushButton::clicked, this, [this] {
    // The choice must be set before accept ends the modal loop, because Ask reads it right
    // afterwards.
    fChoice = TQVConflictChoice::KeepTheirs;
    accept();
  });
  connect(btnWriteMine, &QPushButton::clicked, this, [this] {
    fChoice = TQVConflictChoice::WriteMine;
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  layout->addWidget(buttons);
  // Enter therefore keeps the stored values; overwriting them takes a deliberate click or
  // shortcut.
  btnKeepTheirs->setDefault(true);
}

bool TfrmSaveConflict::Ask(const std::vector<TQVItem *> &aConflicts, TQVConflictChoice &aChoice, QWidget *aParent)
{
  TfrmSaveConflict dialog(aConflicts, aParent);
  // Cancel, Esc and closing the window all end here, with aChoice left as the caller passed it.
  if (dialog.exec() != QDialog::Accepted)
    return false;
  aChoice = dialog.Choice();
  return true;
}
