#pragma once

#include <QString>
#include <QStringList>

// What the program needs of a telephone line: the devices it can dial
// through, by name, and dialling a string on one of them.
class IQVDialler
{
public:
  virtual ~IQVDialler() = default;

  // The names of the devices that can dial; empty when there are none.
  virtual QStringList Devices() const = 0;
  // Dials aDialString (digits, "+", "*", "#" and pause characters) on the
  // named device. False with aError when it could not be handed over;
  // aNoDevice tells that the device is missing or not connected.
  virtual bool Dial(const QString &aDevice, const QString &aDialString, QString &aError, bool &aNoDevice) = 0;
};

// Hands "tel:" and the dial string to the desktop, whose phone program
// (a softphone, a paired mobile) places the call.
class TQVDesktopDialler : public IQVDialler
{
public:
  // The one device this dialler offers.
  static QString DesktopDeviceName();

  QStringList Devices() const override;
  bool Dial(const QString &aDevice, const QString &aDialString, QString &aError, bool &aNoDevice) override;
};

// Dials nothing; keeps each dial string with its device, in order.
class TQVRecordingDialler : public IQVDialler
{
public:
  struct TCall
  {
    QString Device;
    QString DialString;
  };

  QStringList DeviceNames{QStringLiteral("Recording Line")};
  // Set to make the next dials fail with this text.
  QString FailWith;
  QList<TCall> Calls;

  QStringList Devices() const override { return DeviceNames; }
  bool Dial(const QString &aDevice, const QString &aDialString, QString &aError, bool &aNoDevice) override;
};
