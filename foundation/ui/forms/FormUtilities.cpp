#include "FormUtilities.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QTimer>
#include <QPushButton>
#include <QWidget>

void TFormUtilities::CloseFormOnEscape(int aKey, QWidget *aForm)
{
  if (aForm && (aKey == 27 || aKey == Qt::Key_Escape))
    aForm->close();
}

int TFormUtilities::GetPixelWidthFromString(const QString &aText, const QFont &aFont)
{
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
  if (aDefault)
    button->setDefault(true);
  else
    button->setAutoDefault(false);
  return button;
}

namespace {

class TQVMainFocusReturn : public QObject
{
public:
  explicit TQVMainFocusReturn(QWidget *aMain) : QObject(aMain), fMain(aMain) {}

  bool eventFilter(QObject *aWatched, QEvent *aEvent) override
  {
    if (aEvent->type() != QEvent::Hide || !aWatched->isWidgetType())
      return false;
    auto *window = static_cast<QWidget *>(aWatched);
    if (!window->isWindow() || window == fMain || window->windowType() == Qt::ToolTip ||
        window->windowType() == Qt::Popup)
      return false;
    // A dialog hands the keyboard back to the window it was asked over (a
    // contact window's confirmation to that window), not to the main window:
    // under a window manager the owner is activated only after this, and
    // raising the main window would hide it behind.
    QPointer<QWidget> owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // After the window system has had its say: a window it activated
    // meanwhile keeps the focus.
    QTimer::singleShot(0, fMain, [main = fMain, owner] {
      QWidget *target = owner && owner->isVisible() ? owner.data() : main.data();
      if (!target || !target->isVisible() || QApplication::activeWindow() || QApplication::activeModalWidget())
        return;
      target->activateWindow();
      QApplication::setActiveWindow(target);
      if (QWidget *last = target->focusWidget())
        last->setFocus(Qt::ActiveWindowFocusReason);
    });
    return false;
  }

private:
  QPointer<QWidget> fMain;
};

} // namespace

void TFormUtilities::ReturnFocusToMainWindow(QWidget *aMain)
{
  static const QString marker = QStringLiteral("qvMainFocusReturn");
  if (!aMain || aMain->findChild<QObject *>(marker, Qt::FindDirectChildrenOnly))
    return;
  auto *filter = new TQVMainFocusReturn(aMain);
  filter->setObjectName(marker);
  qApp->installEventFilter(filter);
}
