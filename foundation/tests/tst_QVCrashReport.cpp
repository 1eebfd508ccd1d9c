// Crash reports: secrets cut from the text, an escaped error saved and
// offered at once, a fatal signal saved by the dying process and offered
// on the next start.

#include "QVCrashReport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

namespace
{

struct TRecordingUI : IQVCrashReportUI
{
  struct TOffer
  {
    QString Report, File;
    bool AtStart;
  };
  std::vector<TOffer> Offers;
  void OfferReport(const QString &aReport, const QString &aFile, bool aAtStart) override
  {
    Offers.push_back({aReport, aFile, aAtStart});
  }
};

class CrashReport : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The log folder (below the home folder while tests run) of this test
    // alone: tests run side by side.
    fOldHome = qgetenv("HOME");
    qputenv("HOME", fHome.path().toUtf8());
    QVSetCrashReportUI(&fUI);
  }
  void TearDown() override
  {
    QVSetCrashReportUI(nullptr);
    qputenv("HOME", fOldHome);
  }
  QTemporaryDir fHome;
  QByteArray fOldHome;
  TRecordingUI fUI;
};

QString readAll(const QString &aFile)
{
  QFile f(aFile);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

TEST(CrashReportText, PasswordsConnectionStringsAndCredentialsInAddressesAreCut)
{
  const struct
  {
    const char *Text, *Secret, *Kept;
  } cases[] = {
      {"login failed: Password=secret", "secret", "login failed: Password="},
      {"pwd: 'my pass' at 3", "my pass", "at 3"},
      {"Provider=QPSQL;Server=db.x.test;Database=crm;User ID=sa;Password=secret; then", "db.x.test",
       "[connection string removed]"},
      {"DRIVER={x};SERVER=h1;UID=u;PWD=secret", "secret", "[connection string removed]"},
      {"GET https://ann:secret@x.test/a", "secret", "https://[removed]@x.test/a"},
      {"Error: index 5 out of range", "", "Error: index 5 out of range"},
  };
  for (const auto &c : cases) {
    const QString cut = QVCutSecrets(QString::fromUtf8(c.Text));
    if (*c.Secret)
      EXPECT_FALSE(cut.contains(QString::fromUtf8(c.Secret))) << cut.toStdString();
    EXPECT_TRUE(cut.contains(QString::fromUtf8(c.Kept))) << cut.toStdString();
  }
}

TEST_F(CrashReport, AnEscapedErrorIsSavedWithoutItsSecretsAndOfferedAtOnce)
{
  const QString file = QVReportUnexpectedError(QStringLiteral("Cannot connect: Password=secret"));
  ASSERT_FALSE(file.isEmpty());
  ASSERT_EQ(fUI.Offers.size(), 1u);
  EXPECT_FALSE(fUI.Offers[0].AtStart);
  EXPECT_EQ(fUI.Offers[0].File, file);
  const QString saved = readAll(file);
  EXPECT_EQ(saved, fUI.Offers[0].Report);
  EXPECT_TRUE(saved.contains(QStringLiteral("Program: ") + QVProgramName()));
  EXPECT_TRUE(saved.contains(QStringLiteral("Error: Cannot connect: Password=")));
  EXPECT_TRUE(saved.contains(QStringLiteral("Backtrace:")));
  EXPECT_FALSE(saved.contains(QStringLiteral("secret")));
  EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
  // Offered already: not again at the next start.
  EXPECT_TRUE(QVPendingCrashReports().isEmpty());
}

TEST_F(CrashReport, AFatalSignalIsSavedByTheDyingProgramAndOfferedOnceAtTheNextStart)
{
  EXPECT_EXIT(
      {
        QVInstallFatalSignalHandlers();
        std::raise(SIGSEGV);
      },
      ::testing::KilledBySignal(SIGSEGV), "");
  const QStringList pending = QVPendingCrashReports();
  ASSERT_EQ(pending.size(), 1);
  const QString text = readAll(pending.first());
  EXPECT_TRUE(text.contains(QStringLiteral("Signal: 11"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Backtrace:")));

  QVOfferPendingCrashReports();
  ASSERT_EQ(fUI.Offers.size(), 1u);
  EXPECT_TRUE(fUI.Offers[0].AtStart);
  EXPECT_TRUE(fUI.Offers[0].Report.contains(QStringLiteral("Signal: 11")));
  EXPECT_TRUE(QFile::exists(fUI.Offers[0].File));
  EXPECT_TRUE(QVPendingCrashReports().isEmpty());
  QVOfferPendingCrashReports();
  EXPECT_EQ(fUI.Offers.size(), 1u);
}
