/*
 * Builds a panel holding a caption and its editor side by side; adding the editor to the layout
 * makes it the panel's child, so it is hidden and destroyed with the panel.
 */
#include "QARowParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QString>
#include <QWidget>

QWidget *QARowPart(QWidget *aParent, const QString &aCaption, QWidget *aEditor, const char *aName,
                   Qt::Alignment aLabelAlignment)
{
  auto *panel = new QWidget(aParent);
  panel->setObjectName(QString::fromLatin1(aName));
  auto *row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 8, 0);
  row->setSpacing(5);
  auto *label = new QLabel(aCaption, panel);
  label->setBuddy(aEditor);
  row->addWidget(label, 0, aLabelAlignment);
  row->addWidget(aEditor);
  return panel;
}
