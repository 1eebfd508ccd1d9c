/*
 * Reads and writes the settings of one form under that form's own key, and supplies a centred
 * position while none is stored. The reader has one current key, so each access reopens the form's
 * key first. The screen size source is shared by the whole program and is consulted when a reader
 * is constructed.
 */
#include "VZFormRegRdr.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
// Built on first use, so it is ready even during static initialization. It starts empty, meaning
// no source.
std::function<QSize()> &screenSizeSource()
{
  static std::function<QSize()> source;
  return source;
}
} // namespace

TVZFormRegRdr::TVZFormRegRdr(const QString &aFormKey, int aDefaultHeight, int aDefaultWidth)
    : fFormRegPath(QVRegKey::Root + QLatin1Char('\\') + QVRegKey::OptionsForms + QLatin1Char('\\') + aFormKey),
      fDefaultFormHeight(aDefaultHeight), fDefaultFormWidth(aDefaultWidth)
{
  const QSize screen = ScreenSize();
  // Integer halves, rounding toward zero.
  fDefaultFormTopPos = screen.height() / 2 - FormHeight() / 2;
  // Uses the stored size if there is one, else the defaults set above. On 1024 x 768, a form 800
  // wide and 601 high gets left 512 - 400 = 112 and top 384 - 300 = 84. A form larger than the
  // screen gets a negative position.
  fDefaultFormLeftPos = screen.width() / 2 - FormWidth() / 2;
}

TVZFormRegRdr::~TVZFormRegRdr() = default;

// Readers that already exist keep their default positions. An empty function restores the screen
// lookup.
void TVZFormRegRdr::SetScreenSizeSource(std::function<QSize()> aSource)
{
  screenSizeSource() = std::move(aSource);
}

QSize TVZFormRegRdr::ScreenSize()
{
  if (screenSizeSource()) {
    const QSize s = screenSizeSource()();
    // A default QSize is -1 x -1 and is passed over, but 0 x 0 counts as valid.
    if (s.isValid())
      return s;
  }
  // Without a GUI application there is no screen to ask, so the fixed size is used.
  if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
    if (const QScreen *screen = QGuiApplication::primaryScreen())
      return screen->size();
  return QSize(1024, 768);
}

void TVZFormRegRdr::openForm()
{
  OpenKey(fFormRegPath, true);
}

bool TVZFormRegRdr::readBool(const QString &aName, bool aDefault)
{
  openForm();
  return ReadBoolDef(aName, aDefault);
}

void TVZFormRegRdr::writeBool(const QString &aName, bool aValue)
{
  openForm();
  WriteBool(aName, aValue);
}

int TVZFormRegRdr::readInt(const QString &aName, int aDefault)
{
  openForm();
  return ReadIntegerDef(aName, aDefault);
}

void TVZFormRegRdr::writeInt(const QString &aName, int aValue)
{
  openForm();
  WriteInteger(aName, aValue);
}

QString TVZFormRegRdr::readString(const QString &aName, const QString &aDefault)
{
  openForm();
  return ReadStringDef(aName, aDefault);
}

void TVZFormRegRdr::writeString(const QString &aName, const QString &aValue)
{
  openForm();
  WriteString(aName, aValue);
}

int TVZFormRegRdr::FormHeight()
{
  return readInt(QVRegValue::FormHeight, fDefaultFormHeight);
}

void TVZFormRegRdr::SetFormHeight(int aValue)
{
  writeInt(QVRegValue::FormHeight, aValue);
}

int TVZFormRegRdr::FormWidth()
{
  return readInt(QVRegValue::FormWidth, fDefaultFormWidth);
}

void TVZFormRegRdr::SetFormWidth(int aValue)
{
  writeInt(QVRegValue::FormWidth, aValue);
}

int TVZFormRegRdr::FormTopPosition()
{
  return readInt(QVRegValue::FormTopPosition, fDefaultFormTopPos);
}

void TVZFormRegRdr::SetFormTopPosition(int aValue)
{
  writeInt(QVRegValue::FormTopPosition, aValue);
}

int TVZFormRegRdr::FormLeftPosition()
{
  return readInt(QVRegValue::FormLeftPosition, fDefaultFormLeftPos);
}

void TVZFormRegRdr::SetFormLeftPosition(int aValue)
{
  writeInt(QVRegValue::FormLeftPosition, aValue);
}

QByteArray TVZFormRegRdr::FormGeometry()
{
  openForm();
  if (!ValueExists(QVRegValue::FormGeometry))
    return {};
  try {
    return ReadBinaryData(QVRegValue::FormGeometry);
  } catch (const ERegistryException &) {
    // A value of another type is no geometry; the numbers still place the window.
    return {};
  }
}

void TVZFormRegRdr::SetFormGeometry(const QByteArray &aValue)
{
  openForm();
  WriteBinaryData(QVRegValue::FormGeometry, aValue);
}

bool TVZFormRegRdr::HasStoredSize()
{
  openForm();
  // A stored height or position alone does not count.
  return ValueExists(QVRegValue::FormWidth) || ValueExists(QVRegValue::FormGeometry);
}

int TContactEventsDisplayRegRdr::DisplayedEventType()
{
  openForm();
  if (!ValueExists(QVRegValue::DisplayedEventType))
    return 0;
  return ReadInteger(QVRegValue::DisplayedEventType);
}
