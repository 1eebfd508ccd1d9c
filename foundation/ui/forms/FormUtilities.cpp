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
    // After the window system has had its say: a window it activated
    // meanwhile keeps the focus.
    QTimer::singleShot(0, fMain, [main = fMain] {
      if (!main || !main->isVisible() || QApplication::activeWindow() || QApplication::activeModalWidget())
        return;
      main->activateWindow();
      QApplication::setActiveWindow(main);
      if (QWidget *last = main->focusWidget())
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
