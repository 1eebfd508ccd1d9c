/*
 * Covers a long operation with a frameless picture window. RunWithSplash builds the widget, shows
 * it, turns the event loop once and then runs the operation on the same thread, with a local guard
 * closing the widget on the way out. The picture is painted in code, so no image file is loaded.
 * While the widget lives, it filters the application's events and hides itself when a modal window
 * appears.
 */
#include "SplashScreen.h"

#include "VZUtils.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// The window, the pixmap and the gradient follow these sizes, but the ring and most text positions
// in ProductPicture are fixed pixels.
constexpr int kWidth = 648;
constexpr int kHeight = 369;
}

TfrmSplashScreen::TfrmSplashScreen(QWidget *aParent)
    : QWidget(aParent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
  setObjectName(QStringLiteral("frmSplashScreen"));
  setWindowTitle(QStringLiteral("Quorvane"));
  // Closing also frees the widget, so RunWithSplash has no delete.
  setAttribute(Qt::WA_DeleteOnClose);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  imgSplash = new QLabel(this);
  imgSplash->setObjectName(QStringLiteral("imgSplash"));
  imgSplash->setPixmap(ProductPicture());
  layout->addWidget(imgSplash);
  setFixedSize(kWidth, kHeight);
  // Needs the fixed size set above, because rect() gives the offset to the centre. Without a
  // screen the position stays at its default.
  if (QScreen *screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  qApp->installEventFilter(this);
}

bool TfrmSplashScreen::eventFilter(QObject *aWatched, QEvent *aEvent)
{
  // Installed on the application, the filter sees events of objects that are not widgets too;
  // isWidgetType() makes the cast below valid.
  if (aEvent->type() == QEvent::Show && aWatched != this && aWatched->isWidgetType()) {
    auto *widget = static_cast<QWidget *>(aWatched);
    if (widget->isWindow() && widget->isModal())
      hide();
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

QPixmap TfrmSplashScreen::ProductPicture()
{
  QPixmap picture(kWidth, kHeight);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient background(0, 0, kWidth, kHeight);
  background.setColorAt(0, QColor(0x1d, 0x3c, 0x6e));
  background.setColorAt(1, QColor(0x0b, 0x1a, 0x33));
  painter.fillRect(picture.rect(), background);

  // A ring of linked contacts: what the product keeps.
  painter.setPen(QPen(QColor(255, 255, 255, 60), 2));
  const QPointF centre(500, 180);
  const QPointF nodes[] = {{500, 80}, {590, 140}, {570, 250}, {440, 265}, {405, 150}};
  for (const QPointF &a : nodes) {
    painter.drawLine(centre, a);
    // Comparing addresses takes each pair once; a second pass over the translucent line would
    // brighten it. The limit of 150 keeps the five sides, about 108 to 131 long, and drops the
    // diagonals, which start at about 184.
    for (const QPointF &b : nodes)
      if (&a < &b && QLineF(a, b).length() < 150)
        painter.drawLine(a, b);
  }
  // The dots come after the lines so that they lie over the line ends.
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xf2, 0xa9, 0x3b));
  painter.drawEllipse(centre, 18, 18);
  painter.setBrush(QColor(255, 255, 255, 200));
  for (const QPointF &node : nodes)
    painter.drawEllipse(node, 10, 10);

  painter.setPen(Qt::white);
  QFont title = painter.font();
  title.setPixelSize(52);
  title.setBold(true);
  painter.setFont(title);
  painter.drawText(QRect(40, 110, 360, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorvane"));
  QFont line = painter.font();
  line.setPixelSize(17);
  line.setBold(false);
  painter.setFont(line);
  painter.setPen(QColor(255, 255, 255, 210));
  painter.drawText(QRect(42, 180, 360, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Contact management for workgroups"));
  line.setPixelSize(13);
  painter.setFont(line);
  painter.setPen(QColor(255, 255, 255, 150));
  painter.drawText(QRect(42, kHeight - 50, 500, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Version %1  \u2022  Opening the database\u2026").arg(TVZApp::FileVersion()));
  painter.end();
  return picture;
}

void RunWithSplash(const std::function<void()> &aOperation)
{
  auto *splash = new TfrmSplashScreen;
  splash->show();
  // The operation blocks this thread, so the first paint has to happen before it starts.
  QCoreApplication::processEvents();
  struct TCloser
  {
    TfrmSplashScreen *Splash;
    ~TCloser() { Splash->close(); }
  } closer{splash};
  aOperation();
}
