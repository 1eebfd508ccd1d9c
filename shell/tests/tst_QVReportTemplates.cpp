#include "QVReportTemplates.h"
#include "QVTestMemoryCap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// A report file brought in is read within its limit: a sparse file of
// 3 GB is refused by name with the setting that raises the limit, inside a
// capped child; a real-sized report (pictures packed in, 20 MB) reads whole.
TEST(ReportFile, AHugeFileIsRefusedWithinAMemoryCapAndARealOneReadsWhole)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString huge = dir.filePath(QStringLiteral("Monthly Sales.rtm"));
  {
    QFile f(huge);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(3LL << 30));
  }
  const TQVCappedRun run = QVRunWithMemoryCap(150LL << 20, [&] {
    QString text, error;
    const bool ok = TQVReportTemplates::ReadTemplateFile(huge, text, error);
    return (ok ? "read " : "refused ") + std::to_string(text.size()) + " " + error.toStdString();
  });
  ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
  EXPECT_EQ(run.Output.rfind("refused 0 The file \"Monthly Sales.rtm\" was not read: it is larger than 64 MB", 0), 0u)
      << run.Output;
  EXPECT_NE(run.Output.find("the setting \"Options\\Limits\\Largest Report File (MB)\" raises it"), std::string::npos)
      << run.Output;
  QFile::remove(huge);

  const QString real = dir.filePath(QStringLiteral("Customers.rtm"));
  QByteArray bytes = QStringLiteral("object TppReport\r\n  Caption = 'Übersicht'\r\n").toUtf8();
  while (bytes.size() < (20 << 20))
    bytes += "    Picture.Data = {0954506E67496D616765894E470D0A1A0A0000000D49484452}\r\n";
  bytes += "end\r\n";
  {
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  QString text, error;
  ASSERT_TRUE(TQVReportTemplates::ReadTemplateFile(real, text, error)) << error.toStdString();
  EXPECT_EQ(text, QString::fromUtf8(bytes));
  EXPECT_FALSE(TQVReportTemplates::ReadTemplateFile(dir.filePath(QStringLiteral("gone.rtm")), text, error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("The report file \""))) << error.toStdString();
}

} // namespace
