/*
 * Shared helpers for the mail windows: one stacks a window's parts and creates its status labels,
 * which the caller keeps in its own list and later hands back to have them filled and sized.
 */
#include "MailWindowParts.h"

#include <QBoxLayout>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

void QVLayOutMailWindow(QWidget *aWindow, QBoxLayout *aButtons, QFormLayout *aFields, QWidget *aBody,
                        QList<QLabel *> &aPanels)
{
  auto *status = new QStatusBar(aWindow);
  status->setSizeGripEnabled(false);
  for (int i = 0; i < 4; ++i) {
    auto *panel = new QLabel(aWindow);
    aPanels << panel;
    status->addWidget(panel);
  }
  auto *layout = new QVBoxLayout(aWindow);
  layout->addLayout(aButtons);
  layout->addLayout(aFields);
  // Only the body has a stretch factor, so it takes the height left over when the window grows.
  layout->addWidget(aBody, 1);
  layout->addWidget(status);
}

void QVSetStatusPanels(const QList<QLabel *> &aPanels, const QStringList &aTexts)
{
  // The shorter list sets the end: surplus panels keep their old text, surplus texts are dropped.
  for (int i = 0; i < aPanels.size() && i < aTexts.size(); ++i) {
    aPanels.at(i)->setText(aTexts.at(i));
    aPanels.at(i)->setMinimumWidth(aPanels.at(i)->fontMetrics().horizontalAdvance(aTexts.at(i)) + 15);
  }
}

QToolButton *QVMenuButton(const QString &aText, QWidget *aParent)
{
  auto *button = new QToolButton(aParent);
  button->setText(aText);
  button->setPopupMode(QToolButton::InstantPopup);
  button->setMenu(new QMenu(button));
  return button;
}

QPushButton *QVNamedButton(const QString &aCaption, QWidget *aParent, const char *aName)
{
  auto *b = new QPushButton(aCaption, aParent);
  b->setObjectName(QLatin1String(aName));
  return b;
}
