/*
 * Tests the copy of the old release's registry tree to the new release's key. Trees are built in
 * memory and either exported straight to text or installed as the current user's hive, which
 * QVHiveCopyRun then works on while writing its text file. What arrives is read back from the same
 * hive and compared with the source tree. The installed hive is global state shared by the tests,
 * so a test sets it back to nullptr when done with it. The program itself is also started as a
 * child process, for its exit codes and error output.
 */
#include "HiveCopy.h"

#include "QVRegistryHive.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The source key. The exported text names Quorvane2007 in its place, which is why expected headers
// differ from this path.
const QString kPaths = QStringLiteral("SOFTWARE\\Vezmund\\Quorvane\\Paths");

// The old release's key as an older machine had it.
TQVRegKey oldTree()
{
  TQVRegKey root;
  TQVRegKey *paths = root.FindOrCreate(QVRegSplitPath(kPaths));
  paths->SetValue(TQVRegValue::FromString("Last Connected Database", "Sales"));
  TQVRegKey *list = paths->FindOrCreate({"DB List"});
  list->SetValue(TQVRegValue::FromString("Sales", ""));
  TQVRegKey *data = paths->FindOrCreate({"DB Data", "Sales"});
  data->SetValue(TQVRegValue::FromString("Provider", "MSSQL"));
  // Has both characters that need escaping: in the text each backslash is doubled and each quote
  // gets a backslash before it.
  data->SetValue(TQVRegValue::FromString("Server", "\\\\files\\crm \"main\""));
  // The largest DWORD; it must come out as FFFFFFFF and not as a negative number.
  data->SetValue(TQVRegValue::FromDWord("Timeout", 0xFFFFFFFFu));
  // Long enough to force line wrapping: the 60 bytes are expected as 26, 25 and 9 on three lines,
  // the first two ending in a backslash.
  QByteArray sixty;
  for (int i = 0; i < 60; ++i)
    sixty += char(i);
  data->SetValue(TQVRegValue::FromBinary("Blob", sixty));
  data->SetValue(TQVRegValue::FromString("Folder", "%APPDATA%\\qv", TQVRegType::ExpandString));
  // Expected as 61,00,62,00,00: each string with its own ending zero, then one more zero to close
  // the list.
  data->SetValue(TQVRegValue::FromMultiString("Hosts", {"a", "b"}));
  // An empty name is the key's default value, written as @. The type has no named form, so its
  // number appears in hexadecimal: 11 gives hex(b).
  data->SetValue(TQVRegValue{"", 11, QByteArray::fromHex("0102030405060708")});
  return root;
}

} // namespace

TEST(HiveCopy, TheFileHoldsEachValueInItsRegistryForm)
{
  EXPECT_EQ(TQVHiveExport::DoubleBackslashes("\\\\server\\share"), "\\\\\\\\server\\\\share");
  const TQVRegKey root = oldTree();
  TQVHiveExport exporter(root);
  TQVRegFileFormat format;
  // The backslash added to the path must not show up in the key header.
  const QStringList lines = exporter.ExportText(HKEY_CURRENT_USER, kPaths + "\\", format).split("\r\n");
  EXPECT_EQ(format, TQVRegFileFormat::Regedit4);
  // DB Data is expected before DB List although oldTree creates them the other way round, while
  // values keep the order in which they were set. The last empty string is no blank line, only
  // what split leaves after the final line break.
  const QStringList expected{
      "REGEDIT4",
      "",
      "[HKEY_CURRENT_USER\\SOFTWARE\\Vezmund\\Quorvane2007\\Paths]",
      "\"Last Connected Database\"=\"Sales\"",
      "",
      "[HKEY_CURRENT_USER\\SOFTWARE\\Vezmund\\Quorvane2007\\Paths\\DB Data]",
      "",
      "[HKEY_CURRENT_USER\\SOFTWARE\\Vezmund\\Quorvane2007\\Paths\\DB Data\\Sales]",
      "\"Provider\"=\"MSSQL\"",
      "\"Server\"=\"\\\\\\\\files\\\\crm \\\"main\\\"\"",
      "\"Timeout\"=dword:FFFFFFFF",
      "\"Blob\"=hex:00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,10,11,12,13,14,15,16,17,18,19,\\",
      "1A,1B,1C,1D,1E,1F,20,21,22,23,24,25,26,27,28,29,2A,2B,2C,2D,2E,2F,30,31,32,\\",
      "33,34,35,36,37,38,39,3A,3B",
      "\"Folder\"=hex(2):25,41,50,50,44,41,54,41,25,5C,71,76,00",
      "\"Hosts\"=hex(7):61,00,62,00,00",
      "@=hex(b):01,02,03,04,05,06,07,08",
      "",
      "[HKEY_CURRENT_USER\\SOFTWARE\\Vezmund\\Quorvane2007\\Paths\\DB List]",
      "\"Sales\"=\"\"",
      "",
  };
  EXPECT_EQ(lines, expected);
}

TEST(HiveCopy, WhatTheStoreImportsIsWhatTheOldKeyHeld)
{
  QTemporaryDir dir;
  for (const bool polish : {false, true}) {
    SCOPED_TRACE(polish);
    TQVRegKey root = oldTree();
    if (polish)
      root.FindOrCreate(QVRegSplitPath(kPaths + "\\DB Data\\Sales"))
          ->SetValue(TQVRegValue::FromString("DBName", QString::fromUtf8("Łódź")));
    auto hive = std::make_shared<TQVMemoryHive>();
    QVRegistryHives::SetCurrentUser(hive);
    // The hive receives a copy of the tree, so root stays unchanged as the reference for the
    // comparison below.
    ASSERT_TRUE(hive->Change([&root](TQVRegKey &aRoot) {
      aRoot = root;
      return true;
    }));
    const QString file = dir.filePath(polish ? "pl.reg" : "QVdata.reg");
    QStringList copied;
    // With an empty source name the tree is taken from the current user's hive. An empty result
    // means success; otherwise it holds the error text.
    ASSERT_EQ(QVHiveCopyRun({}, file, &copied), "");
    EXPECT_EQ(copied, QStringList{"Sales"});
    EXPECT_TRUE(QVHiveCopyDoneText(copied, file).startsWith("1 database(s) of the previous release were copied"))
        << QVHiveCopyDoneText(copied, file).toStdString();
    // The file is the user's alone; a letter the ANSI code page lacks makes
    // it the Unicode form.
    EXPECT_EQ(QFile::permissions(file) & 0x0077, QFileDevice::Permissions());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().startsWith("REGEDIT4"), !polish);

    // An ASSERT inside the lambda leaves only the lambda, so the hive is still reset after a
    // failure there. The inner copied is the new key and hides the list of names outside.
    hive->Read([&](const TQVRegKey &aNow) {
      const TQVRegKey *copied = aNow.Find(QVRegSplitPath("SOFTWARE\\Vezmund\\Quorvane2007\\Paths"));
      ASSERT_NE(copied, nullptr);
      const TQVRegKey *old = root.Find(QVRegSplitPath(kPaths));
      EXPECT_EQ(*copied->Find({"DB Data", "Sales"}), *old->Find({"DB Data", "Sales"}));
      EXPECT_EQ(copied->Find({"DB List"})->ValueNames(), QStringList{"Sales"});
    });
    QVRegistryHives::SetCurrentUser(nullptr);
  }
}

TEST(HiveCopy, AMissingSourceGivesTheHeaderOnlyAndAnOldMachinesFileIsASource)
{
  const TQVRegKey empty;
  TQVHiveExport exporter(empty);
  TQVRegFileFormat format;
  // A source key that does not exist still yields its header, with no values after it.
  EXPECT_EQ(exporter.ExportText(HKEY_CURRENT_USER, kPaths, format),
            "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\SOFTWARE\\Vezmund\\Quorvane2007\\Paths]\r\n");

  QTemporaryDir dir;
  const QString old = dir.filePath("old.reg");
  {
    const TQVRegKey root = oldTree();
    TQVHiveExport source(root);
    TQVRegFileFormat f;
    QString text = source.ExportText(HKEY_CURRENT_USER, kPaths, f);
    // The exporter has already written the new release's name, so it is turned back to make the
    // text look like one from an old machine. Latin-1 is enough for writing it, as the tree's text
    // is plain ASCII.
    text.replace("Quorvane2007", "Quorvane");
    QFile file(old);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toLatin1());
  }
  auto hive = std::make_shared<TQVMemoryHive>();
  QVRegistryHives::SetCurrentUser(hive);
  // The hive starts empty, so what is found afterwards can only have come from the file.
  ASSERT_EQ(QVHiveCopyRun(old, dir.filePath("QVdata.reg")), "");
  hive->Read([](const TQVRegKey &aNow) {
    const TQVRegKey *sales = aNow.Find(QVRegSplitPath("SOFTWARE\\Vezmund\\Quorvane2007\\Paths\\DB Data\\Sales"));
    ASSERT_NE(sales, nullptr);
    EXPECT_EQ(sales->Value("Folder")->Kind(), TQVRegType::ExpandString);
    EXPECT_EQ(sales->Value("Hosts")->AsMultiString(), (QStringList{"a", "b"}));
  });
  QVRegistryHives::SetCurrentUser(nullptr);

  // Nothing registered before: the run says there was nothing to copy.
  QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
  // Starts filled to prove that the run empties the list even when it copies nothing.
  QStringList copied{"stale"};
  ASSERT_EQ(QVHiveCopyRun({}, dir.filePath("none-registered.reg"), &copied), "");
  EXPECT_TRUE(copied.isEmpty());
  EXPECT_EQ(QVHiveCopyDoneText(copied, dir.filePath("none-registered.reg")),
            "The previous release registered no databases for this user; there was nothing to copy.");
  QVRegistryHives::SetCurrentUser(nullptr);

  // A source file that cannot be read is an error, and the program says so.
  EXPECT_TRUE(QVHiveCopyRun(dir.filePath("none.reg"), dir.filePath("x.reg")).startsWith("Error: "));
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // Keeps the child process away from the settings and data of whoever runs the tests; it cannot
  // see the hive installed in this process.
  env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
  env.insert("XDG_DATA_HOME", dir.filePath("data"));
  p.setProcessEnvironment(env);
  // (A path that names no file at all the command line refuses before
  // the run; one that holds no registry text the run refuses.)
  const QString garbage = dir.filePath("garbage.reg");
  {
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a registry file\n");
  }
  p.start(QV_HIVECOPY_PROGRAM, {garbage});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(p.readAllStandardError().startsWith("Error: "));
  p.start(QV_HIVECOPY_PROGRAM, {old});
  ASSERT_TRUE(p.waitForFinished());
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

// The copy adds the old release's databases; which one the next start
// opens stays this release's choice unless the user asks for the old one.
TEST(HiveCopy, TheDatabaseThisReleaseOpenedLastStaysUnlessTheOldOneIsAskedFor)
{
  QTemporaryDir dir;
  const QString newPaths = "SOFTWARE\\Vezmund\\Quorvane2007\\Paths";
  // Each row gives the database this release opened last, whether the old one is asked for, and
  // the one expected next. An empty name counts as none, so the last row takes Sales just as the
  // nullptr row does.
  const struct
  {
    const char *CurrentLast; // nullptr: this release has none yet
    bool TakeOld;
    const char *OpensNext;
  } cases[] = {
      {"Support", false, "Support"},
      {"Support", true, "Sales"},
      {nullptr, false, "Sales"},
      {"", false, "Sales"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.CurrentLast ? c.CurrentLast : "(none)") + (c.TakeOld ? " take old" : ""));
    TQVRegKey root = oldTree();
    // For nullptr the new release's key is not created at all, so the run also has to cope with
    // its absence.
    if (c.CurrentLast)
      root.FindOrCreate(QVRegSplitPath(newPaths))->SetValue(TQVRegValue::FromString("Last Connected Database", c.CurrentLast));
    auto hive = std::make_shared<TQVMemoryHive>();
    QVRegistryHives::SetCurrentUser(hive);
    ASSERT_TRUE(hive->Change([&root](TQVRegKey &aRoot) {
      aRoot = root;
      return true;
    }));
    ASSERT_EQ(QVHiveCopyRun({}, dir.filePath("QVdata.reg"), nullptr, c.TakeOld), "");
    hive->Read([&](const TQVRegKey &aNow) {
      const TQVRegKey *paths = aNow.Find(QVRegSplitPath(newPaths));
      ASSERT_NE(paths, nullptr);
      ASSERT_NE(paths->Value("Last Connected Database"), nullptr);
      EXPECT_EQ(paths->Value("Last Connected Database")->AsText(), c.OpensNext);
      // Whichever name wins above, the old database must have been added to the list.
      EXPECT_EQ(paths->Find({"DB List"})->ValueNames(), QStringList{"Sales"});
    });
    QVRegistryHives::SetCurrentUser(nullptr);
  }
}
