/*
 * Checks how a second start finds and wakes a running first instance. The instances of a test
 * share a temporary folder, which ties them together and keeps tests apart. Where the first must
 * answer, TFirstInThread gives it a thread with its own event loop, since the second blocks the
 * test's thread while it waits.
 */
#include "uOneInstanceApp.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>

namespace {

// A first instance answering from a thread of its own, as another process
// would.
class TFirstInThread
{
public:
  explicit TFirstInThread(const QString &aFolder)
  {
    // The instance is created inside the new thread so that its events are handled there and not
    // in the test's thread.
    QObject::connect(&fThread, &QThread::started, [this, aFolder] {
      fFirst = new TOneInstanceApp(aFolder, 2000);
      fFirst->SetRestoreHandler([this] { ++Restored; });
      fReady = true;
    });
    fThread.start();
    // Until fReady is set fFirst may still be null, and IsFirst would use it.
    while (!fReady)
      QThread::msleep(5);
  }
  ~TFirstInThread()
  {
    // The instance is deleted in the thread it lives in, and the call blocks until that is done;
    // only then may the event loop be stopped.
    QMetaObject::invokeMethod(fFirst, [this] { delete fFirst; }, Qt::BlockingQueuedConnection);
    fThread.quit();
    fThread.wait();
  }
  bool IsFirst() const { return fFirst->IsFirstInstance(); }

  // Counted in the first instance's thread and read from the test's, hence atomic.
  std::atomic<int> Restored{0};

private:
  QThread fThread;
  TOneInstanceApp *fFirst = nullptr;
  std::atomic<bool> fReady{false};
};

} // namespace

TEST(OneInstanceApp, SecondStartIsAnsweredAndTheFirstRestored)
{
  QTemporaryDir dir;
  TFirstInThread first(dir.path());
  ASSERT_TRUE(first.IsFirst());

  TOneInstanceApp second(dir.path(), 3000);
  EXPECT_EQ(second.State(), TOneInstanceApp::isSecondAnswered);
  EXPECT_FALSE(second.IsFirstInstance());
  EXPECT_EQ(first.Restored.load(), 1);
  EXPECT_EQ(TOneInstanceApp::SecondInstanceExitCode, 2);
}

TEST(OneInstanceApp, FirstThatDoesNotAnswerIsReportedAfterTheTimeOut)
{
  QTemporaryDir dir;
  // This thread holds the lock and never runs its event loop while the
  // second waits: a hung first instance.
  TOneInstanceApp first(dir.path());
  ASSERT_TRUE(first.IsFirstInstance());
  QElapsedTimer timer;
  timer.start();
  TOneInstanceApp second(dir.path(), 400);
  EXPECT_EQ(second.State(), TOneInstanceApp::isSecondNoAnswer);
  EXPECT_FALSE(second.ContactError().isEmpty());
  // The lower bound leaves 50 ms of slack below the time-out of 400 for coarse timers; the upper
  // one catches a wait that ignores the time-out.
  EXPECT_GE(timer.elapsed(), 350);
  EXPECT_LT(timer.elapsed(), 3000);
}

TEST(OneInstanceApp, LockIsReleasedWhenTheFirstEnds)
{
  QTemporaryDir dir;
  {
    // The inner block ends the first instance before the next one starts.
    TOneInstanceApp first(dir.path());
    ASSERT_TRUE(first.IsFirstInstance());
  }
  TOneInstanceApp next(dir.path(), 400);
  EXPECT_TRUE(next.IsFirstInstance());
}

TEST(OneInstanceApp, AnythingButTheRequestIsIgnored)
{
  QTemporaryDir dir;
  TFirstInThread first(dir.path());
  // A wrong word, a line with extra text after its first word, and a long run of bytes with no
  // line end.
  for (const QByteArray &junk : {QByteArrayLiteral("HELLO\n"), QByteArrayLiteral("ACTIVATE now\n"),
                                 QByteArray(4096, 'A')}) {
    QLocalSocket socket;
    socket.connectToServer(TOneInstanceApp::SocketName(dir.path()));
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(junk);
    socket.waitForBytesWritten(1000);
    // The first instance drops the connection without an answer.
    socket.waitForDisconnected(2000);
    EXPECT_TRUE(socket.readAll().isEmpty());
  }
  EXPECT_EQ(first.Restored.load(), 0);
}
