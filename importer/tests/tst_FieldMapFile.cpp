#include "MatchedFields.h"
#include "QVTestMemoryCap.h"
#include "VZUtils.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

namespace {

void writeFile(const QString &aPath, const QByteArray &aBytes, qint64 aSparseSize = 0)
{
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(aBytes), aBytes.size());
  if (aSparseSize > 0)
    ASSERT_TRUE(f.resize(aSparseSize));
}

// A saved field map comes from outside: a huge file and one of nothing but
// line breaks are refused by name with the setting that raises the limit,
// inside a capped child; a large real map reads whole.
TEST(SavedFieldMap, AHostileMapIsRefusedWithinAMemoryCapAndARealOneReadsWhole)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case
  {
    const char *Name;
    QByteArray Bytes;
    qint64 Sparse;
    const char *Says;
  } cases[] = {
      {"huge.qvm", "Last Name\r\n", 3LL << 30, "Largest Field Map File (MB)"},
      {"breaks.qvm", QByteArray(15 << 20, '\n'), 0, "Most Field Map Lines"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = dir.filePath(QString::fromLatin1(c.Name));
    writeFile(path, c.Bytes, c.Sparse);
    const TQVCappedRun run = QVRunWithMemoryCap(150LL << 20, [&] {
      TQVLinkTree tree;
      QString error;
      const bool ok = tree.LoadTemplate(path, error);
      return (ok ? "read " : "refused ") + std::to_string(tree.GetMatchedFields().Count()) + " " +
             error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    EXPECT_EQ(run.Output.rfind("refused 0 ", 0), 0u) << run.Output;
    EXPECT_NE(run.Output.find(std::string("\"") + c.Name + "\""), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find(std::string("Options\\Limits\\") + c.Says), std::string::npos) << run.Output;
    QFile::remove(path);
  }

  // 20,000 links, each a path through the tree to its column.
  QByteArray names, columns;
  for (int i = 0; i < 20000; ++i) {
    names += "Person Properties|#|Property " + QByteArray::number(i) + "\r\n";
    columns += QByteArray::number(i % 2048 + 1) + "\r\n";
  }
  const QString path = dir.filePath(QStringLiteral("real.qvm"));
  writeFile(path, names + TDblStrList::FileSeparator.toUtf8() + "\r\n" + columns);
  TQVLinkTree tree;
  QString error;
  ASSERT_TRUE(tree.LoadTemplate(path, error)) << error.toStdString();
  const TDblStrList &list = tree.GetMatchedFields();
  ASSERT_EQ(list.Count(), 20000);
  EXPECT_EQ(list.GetItem(1, 19999), QStringLiteral("Person Properties|#|Property 19999"));
  EXPECT_EQ(list.GetItem(2, 19999), QStringLiteral("1568"));
}

} // namespace
