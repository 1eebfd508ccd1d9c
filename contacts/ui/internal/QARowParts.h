#pragma once

#include <Qt>

class QString;
class QWidget;

// One labelled part of a quick-add row: its label, 5 pixels, its editor, in a
// panel of its own so the row can hide the part as a whole. The label is the
// editor's buddy, so its mnemonic reaches the editor from the keyboard.
QWidget *QARowPart(QWidget *aParent, const QString &aCaption, QWidget *aEditor, const char *aName,
                   Qt::Alignment aLabelAlignment = {});
