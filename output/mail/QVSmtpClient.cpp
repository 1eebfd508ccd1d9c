#include "QVSmtpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/socket.h>
#include <cstring>

struct TQVSmtpClient::TPrivate
{
  CURLM *Multi = nullptr;
  CURL *Easy = nullptr;
  // The server's last reply line: what the user sees when it refuses.
  QByteArray LastReply;
  const QByteArray *Upload = nullptr;
  qsizetype Sent = 0;
  char ErrorBuffer[CURL_ERROR_SIZE] = {};
  // The connection's socket, so that a stop can cut a wait libcurl makes
  // inside one call (the reply to the end of a message).
  std::atomic<int> Socket{-1};
  std::atomic<bool> Stop{false};

  // The thread the transfers run on, started with the first and kept
  // while the client lives: a thread started for every message cost more
  // than sending it on a busy machine.
  std::thread Worker;
  std::mutex Lock;
  std::condition_variable Changed;
  bool Pending = false;
  bool Finished = false;
  bool Quit = false;

  void work()
  {
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(Lock);
        Changed.wait(guard, [this] { return Pending || Quit; });
        if (Quit)
          return;
        Pending = false;
      }
      int running = 1;
      while (running && !Stop) {
        if (curl_multi_perform(Multi, &running) != CURLM_OK)
          break;
        if (running)
          curl_multi_poll(Multi, nullptr, 0, 50, nullptr);
      }
      std::lock_guard<std::mutex> guard(Lock);
      Finished = true;
      Changed.notify_all();
    }
  }

  ~TPrivate()
  {
    if (!Worker.joinable())
      return;
    {
      std::lock_guard<std::mutex> guard(Lock);
      Quit = true;
      Changed.notify_all();
    }
    Worker.join();
  }
};

namespace {

void curlOnce()
{
  static const bool once = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)once;
}

size_t readMessage(char *aBuffer, size_t aSize, size_t aCount, void *aUser)
{
  auto *d = static_cast<TQVSmtpClient::TPrivate *>(aUser);
  if (!d->Upload)
    return 0;
  const qsizetype left = d->Upload->size() - d->Sent;
  const qsizetype n = qMin<qsizetype>(left, qsizetype(aSize * aCount));
  std::memcpy(aBuffer, d->Upload->constData() + d->Sent, size_t(n));
  d->Sent += n;
  return size_t(n);
}

int keepSocket(void *aUser, curl_socket_t aSocket, curlsocktype)
{
  static_cast<TQVSmtpClient::TPrivate *>(aUser)->Socket = int(aSocket);
  return CURL_SOCKOPT_OK;
}

size_t discard(char *, size_t aSize, size_t aCount, void *)
{
  return aSize * aCount;
}

bool isRefusal(const QByteArray &aReply)
{
  return aReply.size() >= 3 && (aReply[0] == '4' || aReply[0] == '5') && aReply[1] >= '0' && aReply[1] <= '9';
}

// Only what the server says is kept; what the client sends (the login
// among it) is never looked at.
int keepReplies(CURL *, curl_infotype aType, char *aData, size_t aSize, void *aUser)
{
  if (aType != CURLINFO_HEADER_IN)
    return 0;
  auto *d = static_cast<TQVSmtpClient::TPrivate *>(aUser);
  const QByteArray line = QByteArray(aData, qsizetype(aSize)).trimmed();
  // The first refusal is the answer; what follows it (RSET, QUIT) is not.
  if (!line.isEmpty() && !isRefusal(d->LastReply))
    d->LastReply = line;
  return 0;
}

} // namespace

TQVSmtpClient::TQVSmtpClient(const TQVSmtpSettings &aSettings) : fSettings(aSettings), d(new TPrivate)
{
  curlOnce();
}

TQVSmtpClient::~TQVSmtpClient()
{
  Disconnect();
  fSettings.Password.fill(QLatin1Char('\0'));
  delete d;
}

void TQVSmtpClient::Disconnect()
{
  // The connection lives in the multi handle's cache; cleaning it up sends
  // QUIT and closes it.
  if (d->Easy) {
    curl_easy_cleanup(d->Easy);
    d->Easy = nullptr;
  }
  if (d->Multi) {
    curl_multi_cleanup(d->Multi);
    d->Multi = nullptr;
  }
  fConnected = false;
}

bool TQVSmtpClient::Connect()
{
  Disconnect();
  fConnected = perform(QString(), {}, nullptr);
  return fConnected;
}

bool TQVSmtpClient::Send(const QString &aFrom, const QString &aRecipient, const QByteArray &aMessage)
{
  const bool ok = perform(aFrom, {aRecipient}, &aMessage);
  fConnected = fConnected || ok;
  return ok;
}

bool TQVSmtpClient::perform(const QString &aFrom, const QStringList &aRecipients, const QByteArray *aMessage)
{
  fLastError.clear();
  fTimedOut = false;
  fStopped = false;
  if (fSettings.Host.trimmed().isEmpty()) {
    fLastError = tr("No SMTP server is set.");
    return false;
  }
  if (!d->Multi)
    d->Multi = curl_multi_init();
  if (!d->Easy)
    d->Easy = curl_easy_init();
  if (!d->Multi || !d->Easy) {
    fLastError = tr("The SMTP client could not be started.");
    return false;
  }
  CURL *e = d->Easy;
  curl_easy_reset(e);
  d->LastReply.clear();
  d->ErrorBuffer[0] = '\0';
  d->Upload = aMessage;
  d->Sent = 0;

  const bool implicitTLS = fSettings.Port == 465;
  const QByteArray url = QStringLiteral("%1://%2:%3")
                             .arg(implicitTLS ? QStringLiteral("smtps") : QStringLiteral("smtp"),
                                  fSettings.Host.trimmed())
                             .arg(fSettings.Port)
                             .toUtf8();
  curl_easy_setopt(e, CURLOPT_URL, url.constData());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, d->ErrorBuffer);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // A server that stops answering ends the contact within these times;
  // a message whose bytes stop moving counts as one that does not answer.
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, long(std::max(1, fSettings.ConnectTimeout)));
  curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(std::max(1, fSettings.CommandTimeout)));
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, long(std::max(1, fSettings.DataTimeout)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  QByteArray caFile = fSettings.CAFile.toLocal8Bit();
  if (!caFile.isEmpty())
    curl_easy_setopt(e, CURLOPT_CAINFO, caFile.constData());
  // A login is only ever sent encrypted; without one, encrypt when offered.
  curl_easy_setopt(e, CURLOPT_USE_SSL, fSettings.RequireAuth ? long(CURLUSESSL_ALL) : long(CURLUSESSL_TRY));
  QByteArray user, password;
  if (fSettings.RequireAuth) {
    user = fSettings.UserName.toUtf8();
    password = fSettings.Password.toUtf8();
    curl_easy_setopt(e, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, password.constData());
  }
  // Verbose output goes to keepReplies alone, which keeps the server's
  // lines and nothing the client sends.
  curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, keepReplies);
  curl_easy_setopt(e, CURLOPT_DEBUGDATA, d);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, discard);
  curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, keepSocket);
  curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, d);

  QByteArray from;
  curl_slist *rcpt = nullptr;
  std::vector<QByteArray> rcptTexts;
  if (aMessage) {
    from = (QLatin1Char('<') + aFrom + QLatin1Char('>')).toUtf8();
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, from.constData());
    for (const QString &r : aRecipients) {
      rcptTexts.push_back((QLatin1Char('<') + r + QLatin1Char('>')).toUtf8());
      rcpt = curl_slist_append(rcpt, rcptTexts.back().constData());
    }
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(e, CURLOPT_READDATA, d);
    curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(aMessage->size()));
  } else {
    // Opens the connection (greeting, STARTTLS, login) with a command that
    // changes nothing.
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "NOOP");
  }

  CURLcode result = CURLE_OK;
  curl_multi_add_handle(d->Multi, e);
  // The transfer runs on the client's own thread: libcurl waits for some
  // replies inside one call, and the window must stay responsive and able
  // to stop it meanwhile. A stop ends the loop, or cuts the connection
  // under a wait that never returns to it.
  d->Stop = false;
  if (!d->Worker.joinable())
    d->Worker = std::thread([p = d] { p->work(); });
  {
    std::lock_guard<std::mutex> guard(d->Lock);
    d->Finished = false;
    d->Pending = true;
    d->Changed.notify_all();
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(d->Lock);
      if (d->Changed.wait_for(guard, std::chrono::milliseconds(50), [this] { return d->Finished; }))
        break;
    }
    if (fIdle)
      fIdle();
    if (!fStopped && fStop && fStop()) {
      fStopped = true;
      d->Stop = true;
      if (const int socket = d->Socket; socket >= 0)
        ::shutdown(socket, SHUT_RDWR);
    }
  }
  int queued = 0;
  while (CURLMsg *m = curl_multi_info_read(d->Multi, &queued))
    if (m->msg == CURLMSG_DONE && m->easy_handle == e)
      result = m->data.result;
  long newConnections = 0;
  curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &newConnections);
  fConnections += int(newConnections);
  curl_multi_remove_handle(d->Multi, e);
  curl_slist_free_all(rcpt);
  password.fill('\0');
  d->Upload = nullptr;

  if (fStopped) {
    // The session stands somewhere inside a command: it cannot go on.
    Disconnect();
    d->Socket = -1;
    fLastError = tr("stopped before the SMTP server took the message");
    return false;
  }
  if (result == CURLE_OK)
    return true;
  // A time-out on a connection that had answered (this time, or before
  // when it was kept open) is a server gone silent, not one never reached.
  if (result == CURLE_OPERATION_TIMEDOUT && (!d->LastReply.isEmpty() || newConnections == 0)) {
    fTimedOut = true;
    Disconnect();
    fLastError = tr("The SMTP server %1 did not answer within %2 seconds.")
                     .arg(fSettings.Host)
                     .arg(std::max(fSettings.CommandTimeout, fSettings.DataTimeout));
    return false;
  }
  const QString reply = QString::fromUtf8(d->LastReply);
  switch (result) {
  case CURLE_USE_SSL_FAILED:
    fLastError = tr("The SMTP server %1 offers no encrypted connection (STARTTLS); the login is not sent "
                    "without one.")
                     .arg(fSettings.Host);
    break;
  case CURLE_LOGIN_DENIED:
    fLastError = tr("The SMTP server refused the login: %1").arg(isRefusal(d->LastReply) ? reply : tr("no method offered"));
    break;
  case CURLE_COULDNT_RESOLVE_HOST:
  case CURLE_COULDNT_CONNECT:
  case CURLE_OPERATION_TIMEDOUT:
    fTimedOut = result == CURLE_OPERATION_TIMEDOUT;
    fLastError = tr("Unable to connect to the SMTP server %1 on port %2: %3")
                     .arg(fSettings.Host)
                     .arg(fSettings.Port)
                     .arg(QString::fromUtf8(d->ErrorBuffer[0] ? d->ErrorBuffer : curl_easy_strerror(result)));
    break;
  default:
    fLastError = isRefusal(d->LastReply)
                     ? reply
                     : QString::fromUtf8(d->ErrorBuffer[0] ? d->ErrorBuffer : curl_easy_strerror(result));
  }
  return false;
}
