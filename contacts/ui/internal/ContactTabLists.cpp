/*
 * Provides what the history and events lists share: type icons, sortable rows and small tool-row
 * controls. The icons are lettered badges kept in lists whose position is the type number, so a
 * caller indexes them directly. Rows compare by date or by characters depending on the column the
 * tree sorts by.
 */
#include "internal/ContactTabLists.h"
#include "QVDateEntry.h"

#include "QVDateTime.h"
#include "QVDataModule.h"
#include "VZ.h"
#include "VZWidgets.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace
{

// Received items (and items assigned by others) are drawn outlined beside
// the filled ones of the user.
QIcon badge(const QColor &aColour, const QString &aLetter, bool aOutlined = false)
{
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  if (aOutlined) {
    p.setPen(QPen(aColour, 2));
    p.setBrush(Qt::white);
  } else {
    p.setPen(Qt::NoPen);
    p.setBrush(aColour);
  }
  p.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
  // The letter contrasts with its background: the badge's colour on white when outlined, white on
  // the colour when filled.
  p.setPen(aOutlined ? aColour : QColor(Qt::white));
  QFont f = p.font();
  f.setPixelSize(10);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, aLetter);
  p.end();
  return QIcon(pm);
}

} // namespace

// Built on the first call, which must come after the application object exists because pixmaps
// need it. The order is fixed by the image index, so the unused places 6 and 7 have to stay to
// keep appointment at 8.
const QList<QIcon> &QVHistoryTypeImages()
{
  static const QList<QIcon> images{
      badge(QColor(0x3b, 0x6e, 0xb5), QStringLiteral("E")),        // 0 e-mail sent
      badge(QColor(0x3b, 0x6e, 0xb5), QStringLiteral("E"), true),  // 1 e-mail received
      badge(QColor(0xb0, 0x3a, 0x2e), QStringLiteral("W")),        // 2 while you were out
      badge(QColor(0x4a, 0x8f, 0x3c), QStringLiteral("C"), true),  // 3 call received
      badge(QColor(0x4a, 0x8f, 0x3c), QStringLiteral("C")),        // 4 call placed
      badge(QColor(0xc7, 0x8a, 0x1e), QStringLiteral("N")),        // 5 note
      badge(QColor(0x70, 0x70, 0x70), QStringLiteral("?")),        // 6 unused
      badge(QColor(0x70, 0x70, 0x70), QStringLiteral("?")),        // 7 unused
      badge(QColor(0x7a, 0x4f, 0xa8), QStringLiteral("A")),        // 8 appointment
      badge(QColor(0x2e, 0x8a, 0x8a), QStringLiteral("T")),        // 9 task
  };
  return images;
}

// The empty icon at 0 lets event kinds 1 to 7 index the list without an offset: kind 4 gives the
// outlined T.
const QList<QIcon> &QVEventTypeImages()
{
  static const QList<QIcon> images{
      QIcon(),
      badge(QColor(0x2e, 0x8a, 0x8a), QStringLiteral("T")),       // 1 task
      badge(QColor(0x4a, 0x8f, 0x3c), QStringLiteral("C")),       // 2 call-back
      badge(QColor(0x7a, 0x4f, 0xa8), QStringLiteral("A")),       // 3 appointment
      badge(QColor(0x2e, 0x8a, 0x8a), QStringLiteral("T"), true), // 4 assigned task
      badge(QColor(0x4a, 0x8f, 0x3c), QStringLiteral("C"), true), // 5 assigned call-back
      badge(QColor(0x7a, 0x4f, 0xa8), QStringLiteral("A"), true), // 6 assigned appointment
      badge(QColor(0xc7, 0x8a, 0x1e), QStringLiteral("N")),       // 7 note
  };
  return images;
}

TQVTabListItem::TQVTabListItem(QTreeWidget *aTree, const QStringList &aValues, const QSet<int> &aDateColumns)
    : QTreeWidgetItem(aTree, aValues), fDateColumns(aDateColumns)
{
}

// Ascending is passed whatever the view shows, because QTreeWidget swaps the operands itself for
// descending order; passing the real order would turn it round twice. Equal values give false, as
// sorting requires. A row outside a tree compares by column 0.
bool TQVTabListItem::operator<(const QTreeWidgetItem &aOther) const
{
  const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
  int compare = 0;
  if (fDateColumns.contains(column))
    TVZ::CompareDateValues(text(column), aOther.text(column), compare, Qt::AscendingOrder);
  else
    TVZ::CompareASCIIValues(text(column), aOther.text(column), compare, Qt::AscendingOrder);
  return compare < 0;
}


TQVDBDataFiller *QVTabDataFiller()
{
  TQVDatamod *datamod = QVDatamod();
  return datamod ? datamod->DataFiller() : nullptr;
}

QToolButton *QVTabButton(QWidget *aParent, const char *aName, QStyle::StandardPixmap aIcon, const QString &aHint)
{
  auto *b = new QToolButton(aParent);
  b->setObjectName(QLatin1String(aName));
  b->setIcon(aParent->style()->standardIcon(aIcon));
  b->setToolTip(aHint);
  b->setAutoRaise(true);
  return b;
}

QDateEdit *QVTabDateEdit(QWidget *aParent, const char *aName, const QString &aHint)
{
  auto *d = new QDateEdit(aParent);
  d->setObjectName(QLatin1String(aName));
  d->setCalendarPopup(true);
  d->setDisplayFormat(QVDateTime::ShortDateFormat());
  d->setToolTip(aHint);
  QVTypedDateEntry(d);
  return d;
}

void QVAddLabelled(QBoxLayout *aRow, const QString &aCaption, QWidget *aField)
{
  // The field needs its parent before this call, as the label takes the same one. An "&" in the
  // caption makes the buddy reachable by Alt and the letter. It is left out of the measured width,
  // and since text() returns a copy, the label keeps it: "&From" is measured as "From" plus 6
  // pixels.
  auto *l = new QLabel(aCaption, aField->parentWidget());
  l->setBuddy(aField);
  // The whole caption, however narrow the row gets.
  l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text().remove(QLatin1Char('&'))) + 6);
  aRow->addWidget(l);
  aRow->addWidget(aField);
}
