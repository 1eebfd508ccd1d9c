/*
 * Small helpers for forms: closing on Escape, measuring text in a font, and making dialog buttons.
 */
#include "FormUtilities.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QWidget>

void TFormUtilities::CloseFormOnEscape(int aKey, QWidget *aForm)
{
  if (aForm && (aKey == 27 || aKey == Qt::Key_Escape))
    aForm->close();
}

int TFormUtilities::GetPixelWidthFromString(const QString &aText, const QFont &aFont)
{
  // Without a wrap flag the empty rectangle sets no limit; line breaks in the text still count, so
  // the widest line decides.
  return QFontMetrics(aFont).boundingRect(QRect(), 0, aText).width();
}

int TFormUtilities::GetPixelHeightFromString(const QString &aText, const QFont &aFont)
{
  return QFontMetrics(aFont).boundingRect(QRect(), 0, aText).height();
}

QPushButton *TFormUtilities::DialogButton(QWidget *aParent, const QString &aCaption, const QString &aName,
                                          bool aDefault)
{
  auto *button = new QPushButton(aCaption, aParent);
  button->setObjectName(aName);
  // Push buttons in a dialog are auto-default, so a focused one would otherwise take Return from
  // the default button.
  if (aDefault)
    button->setDefault(true);
  else
    button->setAutoDefault(false);
  return button;
}
