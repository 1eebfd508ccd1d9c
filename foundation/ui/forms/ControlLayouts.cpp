/*
 * Keeps column layouts and hidden tool-bar buttons in the registry, one key per control. A form
 * builds the path with QVControlLayoutPath and passes the same path to the restore and store
 * functions. Registry exceptions end in a warning, so a layout problem does not stop a form from
 * opening or closing.
 */
#include "ControlLayouts.h"

#include "QVSettingsNames.h"
#include "VZRegistry.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QToolBar>

namespace
{

const QString kLayoutValue = QStringLiteral("Layout");
const QString kHiddenValue = QStringLiteral("Hidden Buttons");

// Lists buttons by object name, the only thing that identifies them in the registry. Separators
// and unnamed actions are left out and so are never remembered.
QStringList hiddenButtons(const QToolBar *aBar)
{
  QStringList hidden;
  for (QAction *a : aBar->actions())
    if (!a->isSeparator() && !a->objectName().isEmpty() && !a->isVisible())
      hidden << a->objectName();
  return hidden;
}

} // namespace

QString QVControlLayoutPath(const QString &aFormKey, const QString &aControlName)
{
  return QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') + aFormKey +
         QLatin1Char('\\') + aControlName;
}

void QVRestoreHeaderLayout(QHeaderView *aHeader, const QString &aPath)
{
  if (!aHeader)
    return;
  try {
    TVZRegistry reg;
    // ValueExists is asked first, so a control not stored yet causes no warning.
    if (reg.OpenKeyReadOnly(aPath) && reg.ValueExists(kLayoutValue))
      aHeader->restoreState(reg.ReadBinaryData(kLayoutValue));
  } catch (const ERegistryException &e) {
    qWarning("The column layout under %s could not be read: %s", qUtf8Printable(aPath), qUtf8Printable(e.Message()));
  }
}

void QVStoreHeaderLayout(const QHeaderView *aHeader, const QString &aPath)
{
  if (!aHeader)
    return;
  try {
    TVZRegistry reg;
    if (reg.OpenKey(aPath, true))
      reg.WriteBinaryData(kLayoutValue, aHeader->saveState());
  } catch (const ERegistryException &e) {
    qWarning("The column layout under %s could not be saved: %s", qUtf8Printable(aPath), qUtf8Printable(e.Message()));
  }
}

void QVRestoreToolBarLayout(QToolBar *aBar, const QString &aPath)
{
  if (!aBar)
    return;
  try {
    TVZRegistry reg;
    if (!reg.OpenKeyReadOnly(aPath) || !reg.ValueExists(kHiddenValue))
      return;
    // An empty stored value gives an empty list and shows every named button, whereas a missing
    // value changes nothing. Names are joined with commas, so an object name must not contain one.
    const QStringList hidden = reg.ReadString(kHiddenValue).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QAction *a : aBar->actions())
      if (!a->isSeparator() && !a->objectName().isEmpty())
        a->setVisible(!hidden.contains(a->objectName()));
  } catch (const ERegistryException &e) {
    qWarning("The tool-bar layout under %s could not be read: %s", qUtf8Printable(aPath), qUtf8Printable(e.Message()));
  }
}

void QVStoreToolBarLayout(const QToolBar *aBar, const QString &aPath)
{
  if (!aBar)
    return;
  try {
    TVZRegistry reg;
    if (reg.OpenKey(aPath, true))
      reg.WriteString(kHiddenValue, hiddenButtons(aBar).join(QLatin1Char(',')));
  } catch (const ERegistryException &e) {
    qWarning("The tool-bar layout under %s could not be saved: %s", qUtf8Printable(aPath), qUtf8Printable(e.Message()));
  }
}

// aBar must not be null. The menu is rebuilt at each request, so it shows the current actions and
// their state. Toggling an entry changes the button at once; keeping the choice takes a later
// QVStoreToolBarLayout.
void QVOfferToolBarCustomizing(QToolBar *aBar)
{
  aBar->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(aBar, &QWidget::customContextMenuRequested, aBar, [aBar](const QPoint &aPos) {
    QMenu menu(aBar);
    for (QAction *a : aBar->actions()) {
      if (a->isSeparator() || a->objectName().isEmpty())
        continue;
      QAction *toggle = menu.addAction(a->text());
      toggle->setCheckable(true);
      toggle->setChecked(a->isVisible());
      QObject::connect(toggle, &QAction::toggled, a, &QAction::setVisible);
    }
    menu.exec(aBar->mapToGlobal(aPos));
  });
}
