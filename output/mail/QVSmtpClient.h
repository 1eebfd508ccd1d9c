#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

// Where and how the mass mailer reaches its SMTP server.
struct TQVSmtpSettings
{
  QString Host;
  int Port = 25;
  bool RequireAuth = false;
  QString UserName;
  // Plain text, in memory only.
  QString Password;
  // A CA bundle to trust besides the system's; empty: the system's.
  QString CAFile;
  // Seconds to wait: for the connection to open; for the server's answer
  // to a command; for a message's bytes to move on while they go out.
  int ConnectTimeout = 30;
  int CommandTimeout = 300;
  int DataTimeout = 300;
};

// An SMTP client that keeps one connection open over many messages.
// Port 465 speaks TLS from the start; any other port uses STARTTLS when the
// server offers it, and insists on it when a login is configured, so the
// password never crosses the network in the clear. Nothing it reports
// holds the password. While a message is on its way the idle callback
// runs, so that windows stay responsive.
class TQVSmtpClient
{
  Q_DECLARE_TR_FUNCTIONS(TQVSmtpClient)

public:
  explicit TQVSmtpClient(const TQVSmtpSettings &aSettings);
  ~TQVSmtpClient();
  TQVSmtpClient(const TQVSmtpClient &) = delete;
  TQVSmtpClient &operator=(const TQVSmtpClient &) = delete;

  void SetIdle(std::function<void()> aIdle) { fIdle = std::move(aIdle); }
  // Asked while a command or message is under way: true ends it at once,
  // closing the connection.
  void SetStop(std::function<bool()> aStop) { fStop = std::move(aStop); }

  // Opens the connection, with TLS and login as configured; false and the
  // reason in LastError() when that fails.
  bool Connect();
  bool Connected() const { return fConnected; }
  // Closes the connection; the next Send or Connect opens a new one.
  void Disconnect();
  // Sends one message from aFrom to aRecipient; false with the server's
  // answer or the failure in LastError(). Opens the connection when none
  // is open.
  bool Send(const QString &aFrom, const QString &aRecipient, const QByteArray &aMessage);

  const QString &LastError() const { return fLastError; }
  // Why the last Send or Connect failed: the server did not answer in
  // time (the connection is then closed), or the stop callback ended it.
  bool TimedOut() const { return fTimedOut; }
  bool Stopped() const { return fStopped; }
  // How many connections this client opened; tests and benchmarks read it.
  int ConnectionCount() const { return fConnections; }

  // The transport's state; only the implementation looks inside.
  struct TPrivate;

private:
  bool perform(const QString &aFrom, const QStringList &aRecipients, const QByteArray *aMessage);

  TQVSmtpSettings fSettings;
  TPrivate *d;
  std::function<void()> fIdle;
  std::function<bool()> fStop;
  bool fConnected = false;
  bool fTimedOut = false;
  bool fStopped = false;
  bool fFresh = true;
  int fConnections = 0;
  QString fLastError;
};
