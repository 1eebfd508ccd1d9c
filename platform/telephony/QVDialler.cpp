/*
 * Hands a dial string to the desktop as a tel: link, or merely records it, after each dialler has
 * reset both out values and checked the device name, so that a missing device and a failed call
 * stay distinct.
 */
#include "QVDialler.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

QString TQVDesktopDialler::DesktopDeviceName()
{
  return QCoreApplication::translate("TQVDesktopDialler", "Desktop phone program (tel: links)");
}

QStringList TQVDesktopDialler::Devices() const
{
  return {DesktopDeviceName()};
}

bool TQVDesktopDialler::Dial(const QString &aDevice, const QString &aDialString, QString &aError, bool &aNoDevice)
{
  aError.clear();
  aNoDevice = false;
  if (aDevice != DesktopDeviceName()) {
    aNoDevice = true;
    aError = QCoreApplication::translate("TQVDesktopDialler", "The device \"%1\" is not available.").arg(aDevice);
    return false;
  }
  // Only a number leaves here: the caller keeps dial characters alone, and
  // the URL is built from parts so that nothing in it is read as a scheme.
  QUrl url;
  url.setScheme(QStringLiteral("tel"));
  url.setPath(aDialString);
  // An empty string is refused before the desktop is asked; aNoDevice stays false, as the device
  // itself was found.
  if (aDialString.isEmpty() || !QDesktopServices::openUrl(url)) {
    aError = QCoreApplication::translate("TQVDesktopDialler",
                                         "No program on this desktop takes telephone numbers (tel: links).");
    return false;
  }
  return true;
}

bool TQVRecordingDialler::Dial(const QString &aDevice, const QString &aDialString, QString &aError, bool &aNoDevice)
{
  aError.clear();
  aNoDevice = !DeviceNames.contains(aDevice);
  if (aNoDevice) {
    aError = QStringLiteral("No such device: ") + aDevice;
    return false;
  }
  // Tested after the device, so an unknown name wins over FailWith, and a failed dial leaves no
  // entry in Calls.
  if (!FailWith.isEmpty()) {
    aError = FailWith;
    return false;
  }
  Calls.append({aDevice, aDialString});
  return true;
}
