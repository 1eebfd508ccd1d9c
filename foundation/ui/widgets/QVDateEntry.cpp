#include "QVDateEntry.h"

#include "CustomMsg.h"
#include "QVDateTime.h"

#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimer>

namespace {

QString tr(const char *aText)
{
  return QCoreApplication::translate("QVDateEntry", aText);
}

QTime readTime(const QString &aText, const QLocale &aLocale)
{
  const QString text = aText.trimmed();
  if (text.isEmpty())
    return {};
  for (QLocale::FormatType kind : {QLocale::ShortFormat, QLocale::LongFormat}) {
    const QTime time = aLocale.toTime(text, aLocale.timeFormat(kind));
    if (time.isValid())
      return time;
  }
  // Hours, minutes and seconds with any separators, one or two digits
  // each, and an optional AM or PM.
  static const QRegularExpression parts(
      QStringLiteral("^(\\d{1,2})(?:[^\\d\\p{L}]+(\\d{1,2}))?(?:[^\\d\\p{L}]+(\\d{1,2}))?\\s*(?:([AaPp])\\.?\\s*[Mm]?\\.?)?$"));
  const QRegularExpressionMatch m = parts.match(text);
  if (!m.hasMatch())
    return {};
  int hour = m.captured(1).toInt();
  const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
  const int second = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
  const QString half = m.captured(4).toLower();
  if (!half.isEmpty()) {
    if (hour < 1 || hour > 12)
      return {};
    if (half == QLatin1String("p") && hour < 12)
      hour += 12;
    else if (half == QLatin1String("a") && hour == 12)
      hour = 0;
  }
  return QTime(hour, minute, second);
}

QString exampleFor(bool aDate, bool aTime, const QLocale &aLocale)
{
  const QDateTime sample(QDate(QDate::currentDate().year(), 12, 31), QTime(14, 30));
  QStringList parts;
  if (aDate)
    parts << QVDateTime::ShortDateText(sample.date(), aLocale);
  if (aTime)
    parts << aLocale.toString(sample.time(), QLocale::ShortFormat);
  return parts.join(QLatin1Char(' '));
}

QString quoted(const QString &aText)
{
  return QLatin1Char('"') + aText + QLatin1Char('"');
}

} // namespace

namespace QVDateEntry {

bool ReadTyped(const QString &aText, bool aDate, bool aTime, const QDateTime &aFallback, const QDate &aMinimum,
               const QDate &aMaximum, const QString &aFieldName, QDateTime &aValue, QString &aProblem)
{
  const QLocale locale;
  const QString text = aText.simplified();
  QDate date = aFallback.date();
  QTime time = aFallback.time();
  bool read = false;
  if (aDate && !aTime) {
    date = QVDateTime::ReadShortDate(text, locale);
    read = date.isValid();
  } else if (aTime && !aDate) {
    time = readTime(text, locale);
    read = time.isValid();
  } else {
    // A short date may hold blanks itself, so every blank is tried as the
    // border; a date alone keeps the field's time.
    if (const QDate alone = QVDateTime::ReadShortDate(text, locale); alone.isValid()) {
      date = alone;
      read = true;
    }
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); !read && blank > 0;
         blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
      const QDate d = QVDateTime::ReadShortDate(text.left(blank), locale);
      const QTime t = d.isValid() ? readTime(text.mid(blank + 1), locale) : QTime();
      if (t.isValid()) {
        date = d;
        time = t;
        read = true;
      }
    }
  }
  if (!read) {
    aProblem = tr("%1 typed into %2 is not a %3. Type it as in %4.")
                   .arg(quoted(aText.trimmed()), quoted(aFieldName),
                        aDate && aTime ? tr("date and time") : (aDate ? tr("date") : tr("time")),
                        exampleFor(aDate, aTime, locale));
    return false;
  }
  if (aDate) {
    const int today = QDate::currentDate().year();
    if (qAbs(date.year() - today) > MaxYearsAway) {
      aProblem = tr("The year %1 typed into %2 is more than %3 years away. Type the date with its four-digit "
                    "year, as in %4.")
                     .arg(date.year())
                     .arg(quoted(aFieldName))
                     .arg(MaxYearsAway)
                     .arg(exampleFor(true, false, locale));
      return false;
    }
    if ((aMinimum.isValid() && date < aMinimum) || (aMaximum.isValid() && date > aMaximum)) {
      aProblem = tr("The date %1 typed into %2 is outside the dates it takes (%3 to %4).")
                     .arg(QVDateTime::ShortDateText(date, locale), quoted(aFieldName),
                          QVDateTime::ShortDateText(aMinimum, locale), QVDateTime::ShortDateText(aMaximum, locale));
      return false;
    }
  }
  aValue = QDateTime(date, time);
  return true;
}

} // namespace QVDateEntry

namespace {

QString captionOf(QDateTimeEdit *aEdit)
{
  if (QWidget *window = aEdit->window())
    for (QLabel *label : window->findChildren<QLabel *>())
      if (label->buddy() == aEdit) {
        QString text = label->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
        text = text.trimmed();
        while (text.endsWith(QLatin1Char(':')))
          text.chop(1);
        if (!text.isEmpty())
          return text;
      }
  if (!aEdit->toolTip().isEmpty())
    return aEdit->toolTip();
  if (!aEdit->accessibleName().isEmpty())
    return aEdit->accessibleName();
  return aEdit->objectName();
}

// The edit's own key handling works one section at a time: typing over a
// whole date lands digits in whichever section has the cursor, and Tab
// walks the sections. This filter collects what is typed and reads it
// whole when the user leaves the field.
class TQVDateEntryFilter : public QObject
{
public:
  TQVDateEntryFilter(QDateTimeEdit *aEdit, const QString &aFieldName)
      : QObject(aEdit), fEdit(aEdit), fFieldName(aFieldName)
  {
  }

  bool eventFilter(QObject *aWatched, QEvent *aEvent) override
  {
    if (aWatched != fEdit)
      return false;
    switch (aEvent->type()) {
    case QEvent::FocusIn:
      fFresh = true;
      fTyping = false;
      // After the edit's own focus handling, which puts the cursor in a
      // section.
      QTimer::singleShot(0, fEdit, [edit = QPointer<QDateTimeEdit>(fEdit)] {
        if (edit && edit->hasFocus())
          edit->selectAll();
      });
      return false;
    case QEvent::FocusOut:
      if (!fCommitting)
        commit();
      return false;
    case QEvent::ShortcutOverride:
      // A shortcut (Alt+S on a Save button) acts without the field losing
      // the focus: what was typed is taken first. The event stays
      // unaccepted, so the shortcut goes on.
      if (fTyping && (static_cast<QKeyEvent *>(aEvent)->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        commit();
      return false;
    case QEvent::KeyPress:
      return keyPress(static_cast<QKeyEvent *>(aEvent));
    default:
      return false;
    }
  }

private:
  QLineEdit *line() const { return fEdit->findChild<QLineEdit *>(); }

  bool keyPress(QKeyEvent *aKey)
  {
    const Qt::KeyboardModifiers mods = aKey->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const int key = aKey->key();
    // A modifier pressed alone is half of the next character (Shift for
    // ":" or "P", AltGr on some keyboards): typing goes on.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Dead_Circumflex:
    case Qt::Key_Dead_Grave:
    case Qt::Key_Dead_Acute:
      return fTyping;
    default:
      break;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
      if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return false;
      if (!commit()) {
        fEdit->selectAll();
        fFresh = true;
        return true;
      }
      leave(key == Qt::Key_Tab && !(aKey->modifiers() & Qt::ShiftModifier));
      return true;
    }
    if (aKey->matches(QKeySequence::SelectAll)) {
      cancelTyping();
      fEdit->selectAll();
      fFresh = true;
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter reads the text; the window's default button goes on only
      // when it could be taken.
      if (!commit())
        return true;
      fFresh = true;
      return false;
    }
    if (key == Qt::Key_Escape && fTyping) {
      cancelTyping();
      return true;
    }
    if (fTyping && key == Qt::Key_Backspace) {
      fBuffer.chop(1);
      show();
      return true;
    }
    const QString text = aKey->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && (fFresh || fTyping)) {
      if (!fTyping) {
        fShown = fEdit->text();
        fBuffer.clear();
        fTyping = true;
      }
      fFresh = false;
      fBuffer += text;
      show();
      return true;
    }
    if (fTyping) {
      // Arrows, Home, End and the like work on a value: the typed one first.
      if (!commit())
        return true;
    }
    fFresh = false;
    return false;
  }

  void show()
  {
    if (QLineEdit *edit = line()) {
      // The edit reads its text back on every change; it gets the whole
      // typed text when the user leaves the field.
      const QSignalBlocker block(edit);
      edit->setText(fBuffer);
      edit->setCursorPosition(int(fBuffer.size()));
    }
  }

  void cancelTyping()
  {
    if (!fTyping)
      return;
    fTyping = false;
    fBuffer.clear();
    if (QLineEdit *edit = line()) {
      const QSignalBlocker block(edit);
      edit->setText(fShown);
    }
  }

  bool commit()
  {
    if (!fTyping)
      return true;
    const QString typed = fBuffer;
    cancelTyping();
    const bool hasDate = fEdit->displayedSections() & QDateTimeEdit::DateSections_Mask;
    const bool hasTime = fEdit->displayedSections() & QDateTimeEdit::TimeSections_Mask;
    if (typed.trimmed().isEmpty()) {
      // An empty field, where the field has an empty value.
      if (!fEdit->specialValueText().isEmpty())
        fEdit->setDateTime(fEdit->minimumDateTime());
      return true;
    }
    QDateTime value;
    QString problem;
    const QDate minimum = fEdit->specialValueText().isEmpty() ? fEdit->minimumDate() : fEdit->minimumDate().addDays(1);
    if (!QVDateEntry::ReadTyped(typed, hasDate, hasTime, fEdit->dateTime(), minimum, fEdit->maximumDate(),
                                fFieldName.isEmpty() ? captionOf(fEdit) : fFieldName, value, problem)) {
      fCommitting = true;
      CustomMessageDlg(problem, mtError, mbOK);
      fCommitting = false;
      return false;
    }
    if (hasDate && hasTime)
      fEdit->setDateTime(value);
    else if (hasDate)
      fEdit->setDate(value.date());
    else
      fEdit->setTime(value.time());
    return true;
  }

  // Tab as the window would take it, had the edit not kept it for its
  // sections.
  void leave(bool aNext)
  {
    QWidget *window = fEdit->window();
    QWidget *w = fEdit;
    for (;;) {
      w = aNext ? w->nextInFocusChain() : w->previousInFocusChain();
      if (!w || w == fEdit)
        return;
      if (fEdit->isAncestorOf(w) || w->focusProxy() == fEdit || w->window() != window)
        continue;
      QWidget *target = w;
      while (target->focusProxy())
        target = target->focusProxy();
      if (target == fEdit)
        continue;
      if ((target->focusPolicy() & Qt::TabFocus) && target->isEnabled() && target->isVisibleTo(window)) {
        target->setFocus(aNext ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return;
      }
    }
  }

  QDateTimeEdit *fEdit;
  QString fFieldName;
  QString fBuffer;
  QString fShown;
  bool fFresh = false;
  bool fTyping = false;
  bool fCommitting = false;
};

} // namespace

void QVTypedDateEntry(QDateTimeEdit *aEdit, const QString &aFieldName)
{
  static const QString marker = QStringLiteral("qvTypedDateEntry");
  if (!aEdit || aEdit->findChild<QObject *>(marker, Qt::FindDirectChildrenOnly))
    return;
  // Four-digit years, whatever the locale's short form has.
  QString format = aEdit->displayFormat();
  static const QRegularExpression shortYear(QStringLiteral("(?<!y)yy(?!y)"));
  format.replace(shortYear, QStringLiteral("yyyy"));
  if (format != aEdit->displayFormat())
    aEdit->setDisplayFormat(format);
  auto *filter = new TQVDateEntryFilter(aEdit, aFieldName);
  filter->setObjectName(marker);
  aEdit->installEventFilter(filter);
}
