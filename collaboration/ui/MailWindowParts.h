#pragma once

#include <QList>
#include <QStringList>

class QBoxLayout;
class QFormLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// What the send and receive windows share: their stacking of buttons,
// fields, body and a status bar of four panels, each as wide as its text
// plus 15 pixels, and the buttons that drop down a menu.
void QVLayOutMailWindow(QWidget *aWindow, QBoxLayout *aButtons, QFormLayout *aFields, QWidget *aBody,
                        QList<QLabel *> &aPanels);
void QVSetStatusPanels(const QList<QLabel *> &aPanels, const QStringList &aTexts);
QToolButton *QVMenuButton(const QString &aText, QWidget *aParent);
// A push button under the object name tests find it by.
QPushButton *QVNamedButton(const QString &aCaption, QWidget *aParent, const char *aName);
