#pragma once

// Races between programs, not threads: a test starts copies of its own test
// program, each running one worker test against the test's database, all
// beginning at the same moment. The worker test skips when run on its own.

#include "QVDBAccess.h"
#include "QVTestEngines.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline QString QVTestWorkerValue(const char *aName)
{
  return QString::fromLocal8Bit(qgetenv(aName));
}

// Whether this process is a worker started by QVTestRunWorkers.
inline bool QVTestIsWorker()
{
  return !QVTestWorkerValue("QV_WORKER_INDEX").isEmpty();
}

inline int QVTestWorkerIndex()
{
  return QVTestWorkerValue("QV_WORKER_INDEX").toInt();
}

// The worker's own connection to the test's database.
inline std::unique_ptr<TQVADOConnection> QVTestWorkerConnection()
{
  auto con = std::make_unique<TQVADOConnection>();
  con->SetProviderType(static_cast<TADOProviderType>(QVTestWorkerValue("QV_WORKER_PROVIDER").toInt()));
  con->SetServer(QVTestWorkerValue("QV_WORKER_SERVER"));
  con->SetDatabaseName(QVTestWorkerValue("QV_WORKER_DB"));
  con->SetUserName(QVTestWorkerValue("QV_WORKER_USER"));
  con->SetPassword(QVTestWorkerValue("QV_WORKER_PASSWORD"));
  con->SetConnected(true);
  return con;
}

// Waits for the common start, plus aLater milliseconds: a second moment
// all workers meet at (after all have read, say).
inline void QVTestWaitForStart(qint64 aLater = 0)
{
  const qint64 at = QVTestWorkerValue("QV_WORKER_START_AT").toLongLong() + aLater;
  while (QDateTime::currentMSecsSinceEpoch() < at)
    QThread::msleep(2);
}

// Runs aCount workers of the test aWorkerTest ("Suite.Name") and waits for
// them; each must end with exit code 0. Their outputs, in worker order.
inline std::vector<QByteArray> QVTestRunWorkers(const QVTestDatabase &aDB, const char *aWorkerTest, int aCount,
                                                int aStartInMs = 2000)
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QV_WORKER_PROVIDER"), QString::number(int(aDB.Provider)));
  environment.insert(QStringLiteral("QV_WORKER_SERVER"), aDB.Server);
  environment.insert(QStringLiteral("QV_WORKER_DB"), aDB.DBName);
  environment.insert(QStringLiteral("QV_WORKER_USER"), aDB.UserName);
  environment.insert(QStringLiteral("QV_WORKER_PASSWORD"), aDB.Password);
  environment.insert(QStringLiteral("QV_WORKER_START_AT"),
                     QString::number(QDateTime::currentMSecsSinceEpoch() + aStartInMs));
  std::vector<std::unique_ptr<QProcess>> workers;
  for (int w = 0; w < aCount; ++w) {
    auto p = std::make_unique<QProcess>();
    environment.insert(QStringLiteral("QV_WORKER_INDEX"), QString::number(w));
    p->setProcessEnvironment(environment);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=") + QLatin1String(aWorkerTest)});
    EXPECT_TRUE(p->waitForStarted()) << p->errorString().toStdString();
    workers.push_back(std::move(p));
  }
  std::vector<QByteArray> outputs;
  for (int w = 0; w < aCount; ++w) {
    QProcess &p = *workers[static_cast<size_t>(w)];
    EXPECT_TRUE(p.waitForFinished(300000)) << "worker " << w << " did not finish";
    outputs.push_back(p.readAll());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << "worker " << w << ":\n" << outputs.back().toStdString();
  }
  return outputs;
}
