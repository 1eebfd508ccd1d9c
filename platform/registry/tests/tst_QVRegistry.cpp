/*
 * Tests the registry store from the file hive up to TQVRegistry, with ".reg" export and import,
 * the read-only machine root and the limits on files read. The fixture puts a file hive in a
 * temporary folder and installs it as the current user's hive, so TQVRegistry and ImportFile work
 * on that one file. Many tests then look at the file through a second TQVFileHive or compare its
 * raw bytes, which shows what reached the disk and not just what one object remembers. Tests about
 * several programs fork child processes that report back through their exit codes.
 */
#include "QVOdbcHive.h"
#include "QVReaderLimits.h"
#include "QVRegistry.h"
#include "QVTestMemoryCap.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The tree is copied inside the callback so that it can be examined after Read has returned. A
// failed Read is recorded as a test failure and yields an empty key, and the caller carries on.
TQVRegKey readAll(IQVRegistryHive &aHive)
{
  TQVRegKey copy;
  EXPECT_TRUE(aHive.Read([&](const TQVRegKey &aRoot) { copy = aRoot; })) << aHive.LastError().toStdString();
  return copy;
}

// ASSERT_TRUE returns from this helper only. A failed write marks the test as failed, but the
// calling test still runs its next lines.
void put(IQVRegistryHive &aHive, const QStringList &aPath, const TQVRegValue &aValue)
{
  ASSERT_TRUE(aHive.Change([&](TQVRegKey &aRoot) { return aRoot.FindOrCreate(aPath)->SetValue(aValue); }))
      << aHive.LastError().toStdString();
}

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray fileBytes(const QString &aName)
{
  QFile f(aName);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A tree holding every kind of value the store keeps, with names and texts
// that need escaping.
TQVRegKey sampleTree(bool aAnsiOnly)
{
  TQVRegKey root;
  TQVRegKey *k = root.FindOrCreate({"Software", "Vezmund", "Quorvane2007", "Options", "General"});
  k->SetValue(TQVRegValue::FromString("Quorvane Caption", "Quorvane - [Sales \"2026\"] C:\\Data\\"));
  k->SetValue(TQVRegValue::FromString("", "the default value"));
  k->SetValue(TQVRegValue::FromString("Order", "Name\r\nPhone & Address\r\nHistory"));
  k->SetValue(TQVRegValue::FromString("Empty", ""));
  k->SetValue(TQVRegValue::FromDWord("Auto Load Last used Database", 1));
  // All 32 bits set shows that the full unsigned range is kept.
  k->SetValue(TQVRegValue::FromDWord("Negative", 0xFFFFFFFF));
  k->SetValue(TQVRegValue::FromString("Path", "%HOME%\\merge", TQVRegType::ExpandString));
  k->SetValue(TQVRegValue::FromMultiString("Lines", {"one", "two words", "drei"}));
  // Zero bytes and bytes above 0x7F show that binary data is neither cut at a NUL nor converted as
  // text.
  k->SetValue(TQVRegValue::FromBinary("Last Opened", QByteArray::fromHex("0000000000C0E540" "00FF7F80")));
  // The number 11 has no name in TQVRegType, so the type and its bytes must pass through without
  // being interpreted.
  k->SetValue(TQVRegValue{"Odd Type", 11, QByteArray::fromHex("0102030405060708")});
  // Windows-1252 has no Cyrillic or Chinese letters and no emoji, and its conversion would turn
  // them into "?". The ANSI variant therefore keeps to accented letters and the euro sign, which
  // that code page can hold.
  k->SetValue(TQVRegValue::FromString(aAnsiOnly ? "Caf\u00e9 \u20ac" : "Caf\u00e9 \u20ac \u0416 \u4e2d",
                                      aAnsiOnly ? "na\u00efve \u00e9t\u00e9" : "\u0416\u4e2d\U0001F600"));
  // A key without values or subkeys has to survive as well.
  root.FindOrCreate({"Software", "Vezmund", "Quorvane2007", "Paths", "DB List"});
  root.FindOrCreate({"Software", "Vezmund", "Quorvane2007", "Bookmarks", "Sales"})
      ->SetValue(TQVRegValue::FromString("17", "Smith, Anna"));
  // The line breaks, the tab and the trailing blanks in these names would be lost if a writer put
  // them into the file unescaped or a reader trimmed them.
  root.FindOrCreate({"Software", "Vezmund", "Quorvane2007", "DB List", "Sales\r\nDB "})
      ->SetValue(TQVRegValue::FromString("\tLine\nBreak ", "x"));
  return root;
}

// Gives each test its own folder and file. fHive is shared with the process-wide current user
// slot, so what a test does through TQVRegistry can also be seen through fHive.
class RegistryStore : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(fDir.isValid());
    fFile = fDir.filePath("HKEY_CURRENT_USER.reg");
    fHive = std::make_shared<TQVFileHive>(fFile);
    QVRegistryHives::SetCurrentUser(fHive);
  }
  void TearDown() override
  {
    // The hook and both hives are process-wide. Without this reset the next test would run with
    // the ones set here, whose file goes away with the folder.
    TQVFileHive::SetBeforeReplaceHook({});
    QVRegistryHives::SetCurrentUser(nullptr);
    QVRegistryHives::SetLocalMachine(nullptr);
  }

  QTemporaryDir fDir;
  QString fFile;
  std::shared_ptr<TQVFileHive> fHive;
};

TEST_F(RegistryStore, TypedValuesSurviveARestartOfTheStore)
{
  const TQVRegKey sample = sampleTree(false);
  ASSERT_TRUE(fHive->Change([&](TQVRegKey &aRoot) {
    aRoot = sample;
    return true;
  }));
  // A new hive object has loaded nothing yet, so everything it returns must come from the file.
  TQVFileHive restarted(fFile);
  // Equality of keys covers names with their case, type numbers, bytes and the order of values and
  // subkeys.
  EXPECT_EQ(readAll(restarted), sample);
  // The user's settings hold protected passwords: the file is private.
  EXPECT_EQ(QFile::permissions(fFile) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
}

TEST_F(RegistryStore, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
  TQVRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vezmund\\Quorvane2007\\Paths", true));
  reg.WriteString("Last Connected Database", "Sales");
  // With false the key is not created, so this succeeds only if the differently spelled path finds
  // the key made above.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\vezmund\\QUORVANE2007\\paths", false));
  EXPECT_EQ(reg.ReadString("LAST CONNECTED DATABASE"), "Sales");
  // Writing under another spelling has to replace the data in place. A second value, or a changed
  // name, would show in the list below.
  reg.WriteString("last connected database", "Support");
  QStringList names;
  reg.GetValueNames(names);
  EXPECT_EQ(names, QStringList{"Last Connected Database"});
  EXPECT_EQ(reg.ReadString("Last Connected Database"), "Support");
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vezmund", false));
  reg.GetKeyNames(names);
  EXPECT_EQ(names, QStringList{"Quorvane2007"});
}

TEST_F(RegistryStore, TwoProcessesWritingOneHiveLoseNeithersValues)
{
  // Each child writes 40 values under names of its own, A0 to A39 and B0 to B39, so 80 must be
  // there at the end. Fewer would mean that one child stored a tree lacking the other's latest
  // change.
  constexpr int kWrites = 40;
  // The parent loads its view before the children start. Its read at the end is right only if the
  // hive notices that the file has changed since.
  ASSERT_TRUE(fHive->Read([](const TQVRegKey &) {}));
  std::vector<pid_t> children;
  for (const char *who : {"A", "B"}) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child has to leave through _exit. Returning would run the remaining tests a second time,
    // and a normal exit would run cleanup that belongs to the parent.
    if (pid == 0) {
      // Each child is a program of its own with its own view of the file.
      TQVFileHive mine(fFile);
      for (int i = 0; i < kWrites; ++i) {
        const bool ok = mine.Change([&](TQVRegKey &aRoot) {
          return aRoot.FindOrCreate({"Shared"})->SetValue(
              TQVRegValue::FromDWord(QStringLiteral("%1%2").arg(QLatin1String(who)).arg(i), quint32(i)));
        });
        if (!ok)
          ::_exit(2);
      }
      ::_exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  const TQVRegKey root = readAll(*fHive);
  const TQVRegKey *shared = root.Find({"Shared"});
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->Values().size(), size_t(2 * kWrites));
  for (const char *who : {"A", "B"})
    for (int i = 0; i < kWrites; ++i) {
      const TQVRegValue *v = shared->Value(QStringLiteral("%1%2").arg(QLatin1String(who)).arg(i));
      quint32 dw = 0;
      // The pointer is tested first, so a lost value fails the assertion with its name and does
      // not crash the test.
      ASSERT_TRUE(v && v->AsDWord(dw)) << who << i;
      EXPECT_EQ(dw, quint32(i));
    }
}

TEST_F(RegistryStore, ACrashBetweenWriteAndRenameLeavesTheOldFileWhole)
{
  put(*fHive, {"Software", "Kept"}, TQVRegValue::FromString("Value", "before"));
  // The raw bytes are kept because the claim is that the old file is untouched, which is stronger
  // than holding the same values.
  const QByteArray before = fileBytes(fFile);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The hook ends the child with 0 at the moment between writing the new file and renaming it.
    // If Change returns instead, the child ends with 3, so a 0 proves that this point was reached.
    // The hook is set after the fork and so exists in the child only.
    TQVFileHive::SetBeforeReplaceHook([] { ::_exit(0); });
    TQVFileHive mine(fFile);
    mine.Change([](TQVRegKey &aRoot) {
      return aRoot.FindOrCreate({"Software", "Kept"})->SetValue(TQVRegValue::FromString("Value", "after"));
    });
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer did not reach the point before the rename";

  EXPECT_EQ(fileBytes(fFile), before);
  // A hive that never saw the earlier state has to load the file, so leftovers of the dead writer
  // would show up here.
  TQVFileHive reopened(fFile);
  const TQVRegKey root = readAll(reopened);
  ASSERT_NE(root.Find({"Software", "Kept"}), nullptr);
  EXPECT_EQ(root.Find({"Software", "Kept"})->Value("Value")->AsText(), "before");
  // The dead writer's lock does not stop the next one.
  put(reopened, {"Software", "Kept"}, TQVRegValue::FromString("Value", "later"));
  TQVFileHive third(fFile);
  EXPECT_EQ(readAll(third).Find({"Software", "Kept"})->Value("Value")->AsText(), "later");
}

// Adds the file format as a parameter to the same fixture, so that each test runs once per format.
class RegFileRoundTrip : public RegistryStore, public ::testing::WithParamInterface<TQVRegFileFormat>
{};

TEST_P(RegFileRoundTrip, ExportedAndImportedAgainGivesTheSameKeysAndValues)
{
  // REGEDIT4 files hold Windows-1252 text, so only that format gets the tree limited to it.
  const TQVRegKey sample = sampleTree(GetParam() == TQVRegFileFormat::Regedit4);
  ASSERT_TRUE(fHive->Change([&](TQVRegKey &aRoot) {
    aRoot = sample;
    return true;
  }));
  const QString regFile = fDir.filePath("export.reg");
  QString error;
  ASSERT_TRUE(QVRegistryHives::ExportFile("HKEY_CURRENT_USER\\Software\\Vezmund", regFile, GetParam(), error))
      << error.toStdString();
  const QByteArray bytes = fileBytes(regFile);
  // The two formats differ from the first byte on: version 5 opens with the UTF-16 little-endian
  // mark FF FE, and REGEDIT4 with plain one-byte text.
  if (GetParam() == TQVRegFileFormat::Version5)
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE" "W\0i\0n\0"));
  else
    EXPECT_TRUE(bytes.startsWith("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Vezmund]\r\n"));

  // Into an empty profile of another user.
  auto other = std::make_shared<TQVFileHive>(fDir.filePath("other.reg"));
  // The import goes into a hive with no keys, so nothing can match just because it was there
  // before.
  QVRegistryHives::SetCurrentUser(other);
  ASSERT_TRUE(QVRegistryHives::ImportFile(regFile, error)) << error.toStdString();
  TQVRegKey expected;
  // Only the exported branch is expected, below a "Software" key without values. Assigning through
  // the returned reference copies the whole key with its values and subkeys.
  expected.FindOrCreate({"Software"})->AddSubKey("Vezmund") = *sample.Find({"Software", "Vezmund"});
  EXPECT_EQ(readAll(*other), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, RegFileRoundTrip,
                         ::testing::Values(TQVRegFileFormat::Regedit4, TQVRegFileFormat::Version5),
                         [](const auto &aInfo) {
                           // These names appear in the test's full name, where gtest accepts no
                           // blanks or punctuation. Without the function the cases would be
                           // numbered.
                           return aInfo.param == TQVRegFileFormat::Regedit4 ? "Regedit4" : "Version5";
                         });

TEST_F(RegistryStore, ImportReadsTheEditorsFormsDeletionsAndContinuedLines)
{
  // "Old" gets a subkey so that its deletion has to take a whole branch and not just an empty key.
  put(*fHive, {"Software", "Old", "Gone"}, TQVRegValue::FromString("x", "y"));
  put(*fHive, {"Software", "App"}, TQVRegValue::FromString("Obsolete", "1"));
  // The value forms in one file: dword:0000002a is 42 in hex, and the Blob line ends in a
  // backslash and goes on in the next, indented one. hex(7) and hex(1) hold one-byte text in this
  // format, so 61 62 00 63 00 00 means "ab" and "c", and e9 80 is an e with acute accent followed
  // by the euro sign. The import has to widen both to the UTF-16 that the store keeps.
  const QString text = QStringLiteral(
      "REGEDIT4\r\n"
      "\r\n"
      "; written by hand\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Old]\r\n"
      "\r\n"
      "[HKCU\\Software\\App]\r\n"
      "\"Obsolete\"=-\r\n"
      "@=\"default\"\r\n"
      "\"Size\"=dword:0000002a\r\n"
      "\"Blob\"=hex:01,02,03,\\\r\n"
      "  04,05\r\n"
      "\"Multi\"=hex(7):61,62,00,63,00,00\r\n"
      "\"Ansi\"=hex(1):e9,80,00\r\n");
  const QString regFile = fDir.filePath("hand.reg");
  QFile f(regFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text.toLatin1());
  // Closing writes out what is still buffered, since the import opens the file again by its name.
  f.close();
  QString error;
  ASSERT_TRUE(QVRegistryHives::ImportFile(regFile, error)) << error.toStdString();

  const TQVRegKey root = readAll(*fHive);
  EXPECT_EQ(root.Find({"Software", "Old"}), nullptr);
  const TQVRegKey *app = root.Find({"Software", "App"});
  ASSERT_NE(app, nullptr);
  // "Obsolete" is gone, and the rest stand in the order of the file. The empty name is the default
  // value written as "@".
  EXPECT_EQ(app->ValueNames(), (QStringList{"", "Size", "Blob", "Multi", "Ansi"}));
  quint32 dw = 0;
  EXPECT_TRUE(app->Value("Size")->AsDWord(dw));
  EXPECT_EQ(dw, 42u);
  EXPECT_EQ(app->Value("Blob")->Data, QByteArray::fromHex("0102030405"));
  EXPECT_EQ(app->Value("Multi")->AsMultiString(), (QStringList{"ab", "c"}));
  EXPECT_EQ(app->Value("Ansi")->AsText(), QString::fromUtf8("\u00e9\u20ac"));
  EXPECT_EQ(app->Value("")->AsText(), "default");
}

TEST_F(RegistryStore, ABadOrForeignRegFileImportsNothing)
{
  put(*fHive, {"Software", "App"}, TQVRegValue::FromString("Keep", "1"));
  const QByteArray before = fileBytes(fFile);
  // The first three texts delete "Keep" in a section that is well formed in itself, so an import
  // that applied sections while reading would change the file. The fault is a missing header, an
  // unknown data form, a second section under the read-only machine root, or a root that stands
  // for no hive.
  struct Case
  {
    const char *Name;
    const char *Text;
  } cases[] = {
      {"NoHeader", "[HKEY_CURRENT_USER\\Software\\App]\r\n\"Keep\"=-\r\n"},
      {"BadData", "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"Keep\"=-\r\n\"X\"=word:1\r\n"},
      {"ReadOnlyRoot",
       "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n\"Keep\"=-\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\X]\r\n"},
      {"UnknownRoot", "REGEDIT4\r\n[HKEY_USERS\\S-1-5\\Software]\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString regFile = fDir.filePath(QStringLiteral("%1.reg").arg(QLatin1String(c.Name)));
    QFile f(regFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.Text);
    f.close();
    QString error;
    EXPECT_FALSE(QVRegistryHives::ImportFile(regFile, error));
    EXPECT_FALSE(error.isEmpty());
    // Comparing bytes also rules out a rewrite of the file with equal contents in another form.
    EXPECT_EQ(fileBytes(fFile), before);
  }
}

TEST_F(RegistryStore, ADamagedFileIsReportedAndNotOverwritten)
{
  QDir().mkpath(fDir.path());
  QFile f(fFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // "zz" is not a hex number, so the file has a proper header but cannot be parsed as a whole.
  f.write("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software]\r\n\"A\"=dword:zz\r\n");
  f.close();
  const QByteArray before = fileBytes(fFile);
  TQVRegistry reg;
  // Even with true, which asks for the key to be created, the open must fail. Starting from an
  // empty tree would replace the user's settings at the next write.
  EXPECT_FALSE(reg.OpenKey("\\Software", true));
  EXPECT_TRUE(fHive->LastError().contains("damaged"));
  // The callback itself returns true, so the false must come from the hive refusing the change.
  EXPECT_FALSE(fHive->Change([](TQVRegKey &aRoot) { return aRoot.FindOrCreate({"X"}) != nullptr; }));
  EXPECT_EQ(fileBytes(fFile), before);
}

TEST_F(RegistryStore, OneKeyIsOpenAtATimeAndPathsResolveFromRootOrOpenKey)
{
  TQVRegistry reg;
  // The leading backslash makes the path start at the root. CurrentPath gives it back without that
  // backslash.
  ASSERT_TRUE(reg.OpenKey("\\Software\\Vezmund", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vezmund");
  ASSERT_TRUE(reg.OpenKey("Quorvane2007\\Options", true)); // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\Vezmund\\Quorvane2007\\Options");
  reg.WriteInteger("Level", 3);
  // A failed open leaves no key open, so a later write cannot land in the
  // key opened before.
  EXPECT_FALSE(reg.OpenKey("\\Software\\Missing", false));
  EXPECT_FALSE(reg.HasCurrentKey());
  EXPECT_THROW(reg.WriteInteger("Level", 4), ERegistryException);
  EXPECT_FALSE(reg.KeyExists("\\Software\\Missing"));

  // A key opened read only still answers reads. A write raises an exception, whereas DeleteValue
  // reports its refusal with false.
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Vezmund\\Quorvane2007\\Options"));
  EXPECT_EQ(reg.ReadInteger("Level"), 3);
  EXPECT_THROW(reg.WriteInteger("Level", 5), ERegistryException);
  EXPECT_FALSE(reg.DeleteValue("Level"));

  ASSERT_TRUE(reg.OpenKey("\\Software\\Vezmund\\Quorvane2007", false));
  // "Options" is taken relative to the open key, and that key itself must still be there
  // afterwards.
  EXPECT_TRUE(reg.DeleteKey("Options"));
  EXPECT_FALSE(reg.KeyExists("Options"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Vezmund\\Quorvane2007"));
}

TEST_F(RegistryStore, PlainReadsRaiseOnMissingOrMistypedValuesAsThePlatformDoes)
{
  TQVRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\T", true));
  reg.WriteInteger("Int", -7);
  reg.WriteString("Text", "abc");
  // 46000.75 has an exact binary form, so the value read back can be compared without rounding.
  reg.WriteDateTime("When", 46000.75);
  reg.WriteBool("Flag", true);
  EXPECT_EQ(reg.ReadInteger("Int"), -7);
  // Missing text reads as empty, while a missing number, flag or date raises an exception, as the
  // checks below show.
  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_DOUBLE_EQ(reg.ReadDateTime("When"), 46000.75);
  EXPECT_TRUE(reg.ReadBool("Flag"));
  EXPECT_EQ(reg.GetDataType("Int"), rdInteger);
  // A date and time is kept as binary data, which is why reading it from the integer "Int" has to
  // fail.
  EXPECT_EQ(reg.GetDataType("When"), rdBinary);
  EXPECT_THROW(reg.ReadString("Int"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Text"), ERegistryException);
  EXPECT_THROW(reg.ReadInteger("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadBool("Missing"), ERegistryException);
  EXPECT_THROW(reg.ReadDateTime("Int"), ERegistryException);
}

TEST_F(RegistryStore, TheLocalMachineRootListsTheOdbcDataSourcesReadOnly)
{
  // The driver manager's own data-source list, in a folder of this test.
  QTemporaryDir odbc;
  QFile ini(odbc.filePath("odbc.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The source refers to its driver by the section name in odbcinst.ini. The library path given
  // there does not exist, so listing the sources must work without loading the driver.
  ini.write("[qv reg test]\nDriver=QV Test Driver\n");
  ini.close();
  QFile inst(odbc.filePath("odbcinst.ini"));
  ASSERT_TRUE(inst.open(QIODevice::WriteOnly));
  inst.write("[QV Test Driver]\nDriver=/nonexistent/libqvtest.so\n");
  inst.close();
  // unixODBC looks for its system files in the folder that ODBCSYSINI names, so the test does not
  // depend on what the machine has set up.
  qputenv("ODBCSYSINI", QFile::encodeName(odbc.path()));

  TQVRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKeyReadOnly("SOFTWARE\\ODBC\\ODBC.INI"));
  QStringList keys;
  reg.GetKeyNames(keys);
  EXPECT_TRUE(keys.contains("qv reg test")) << keys.join(", ").toStdString();
  // On Windows a key of this name beside the sources lists them all. Here it must not turn up as
  // if it were a source.
  EXPECT_FALSE(keys.contains("ODBC Data Sources", Qt::CaseInsensitive));
  // An open that creates nothing succeeds on the read-only root. Writing, creating and deleting
  // are what must fail.
  ASSERT_TRUE(reg.OpenKey("\\SOFTWARE\\ODBC\\ODBC.INI\\qv reg test", false));
  EXPECT_EQ(reg.ReadString("Driver"), "QV Test Driver");
  EXPECT_THROW(reg.WriteString("Driver", "x"), ERegistryException);
  EXPECT_FALSE(reg.OpenKey("\\SOFTWARE\\Vezmund", true));
  EXPECT_FALSE(reg.DeleteKey("\\SOFTWARE\\ODBC"));
}


// Names a user can type or paste: line breaks, tabs, blanks at either end,
// other scripts, characters the file's own syntax uses.
const QString kAwkwardNames[] = {
    QStringLiteral("Sales\r\nDB"),
    QStringLiteral("Sales "),
    QStringLiteral(" Sales"),
    QStringLiteral("Line\nFeed"),
    QStringLiteral("Carriage\rReturn"),
    QStringLiteral("\tTab\tName\t"),
    QString::fromUtf8("\u0416\u0443\u0440\u043d\u0430\u043b \u4e2d\u6587 \U0001F600"),
    QStringLiteral("\"Quoted\""),
    QStringLiteral("[Bracket] = @"),
    QStringLiteral("Bell\aand\x1b" "Escape"),
    QStringLiteral("  "),
    QString(QChar(0xD800)) + QStringLiteral("half a pair"),
};

TEST_F(RegistryStore, AwkwardNamesWrittenByOneProgramReadBackExactlyInAnother)
{
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child replaces the hive inherited from the parent with its own, so it behaves like a
    // separate program that shares nothing but the file.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVFileHive>(fFile));
    TQVRegistry reg;
    int i = 0;
    for (const QString &name : kAwkwardNames) {
      // None of the names holds a backslash, so each one adds exactly one key below "DB List".
      if (!reg.OpenKey(QStringLiteral("\\Software\\DB List\\") + name, true))
        ::_exit(2);
      // The text takes the index before it is raised. The parent counts through the same array in
      // the same order and expects the same number.
      reg.WriteString(name, QStringLiteral("value %1").arg(i++));
      // A value name may also hold the key separator.
      reg.WriteInteger(name + QStringLiteral("\\end\\"), i);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  TQVFileHive other(fFile);
  const TQVRegKey root = readAll(other);
  const TQVRegKey *list = root.Find({"Software", "DB List"});
  ASSERT_NE(list, nullptr) << other.LastError().toStdString();
  QStringList expectedKeys;
  for (const QString &name : kAwkwardNames)
    expectedKeys << name;
  QStringList got = list->SubKeyNames();
  // SubKeyNames comes in folded order and the array in no particular order. Sorting both the same
  // way leaves only the names themselves to compare.
  std::sort(got.begin(), got.end());
  std::sort(expectedKeys.begin(), expectedKeys.end());
  EXPECT_EQ(got, expectedKeys);
  int i = 0;
  for (const QString &name : kAwkwardNames) {
    SCOPED_TRACE(name.toStdString());
    const TQVRegKey *k = list->SubKey(name);
    ASSERT_NE(k, nullptr);
    // SubKey matches without case, so the exact spelling needs a check of its own.
    EXPECT_EQ(k->Name(), name);
    EXPECT_EQ(k->ValueNames(), (QStringList{name, name + QStringLiteral("\\end\\")}));
    ASSERT_NE(k->Value(name), nullptr);
    EXPECT_EQ(k->Value(name)->AsText(), QStringLiteral("value %1").arg(i++));
  }
  // The file is still whole for every program: the next write goes through.
  put(other, {"Software", "After"}, TQVRegValue::FromDWord("ok", 1));
  TQVFileHive third(fFile);
  EXPECT_NE(readAll(third).Find({"Software", "After"}), nullptr);
}

TEST_F(RegistryStore, QuotedKeyNamesOfAnImportedFileAreKeptAsTheyAre)
{
  const QString regFile = fDir.filePath("quoted.reg");
  QFile f(regFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // With the C++ escapes undone, the section holds two quoted names joined by a backslash. Inside
  // the quotes, a\\b stands for the single name a\b, and \r\n stands for a real line break.
  f.write("Windows Registry Editor Version 5.00\r\n\r\n"
          "[HKEY_CURRENT_USER\\Software\\\"a\\\\b\"\\\"Two\\r\\nLines \"]\r\n"
          "\"v\"=dword:00000001\r\n");
  f.close();
  QString error;
  ASSERT_TRUE(QVRegistryHives::ImportFile(regFile, error)) << error.toStdString();
  TQVFileHive other(fFile);
  const TQVRegKey root = readAll(other);
  const TQVRegKey *k = root.Find({"Software"});
  ASSERT_NE(k, nullptr);
  ASSERT_NE(k->SubKey("a\\b"), nullptr);
  EXPECT_NE(k->SubKey("a\\b")->SubKey("Two\r\nLines "), nullptr);
  // One subkey is expected. Splitting at the backslash inside the quotes would have given "a" with
  // "b" below it.
  EXPECT_EQ(k->SubKeyNames(), QStringList{"a\\b"});
}

TEST_F(RegistryStore, AFileOfTheEarlierFormStaysReadable)
{
  QFile f(fFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Here the key names stand without quotes, one of them ends in a blank, and another holds a
  // single quote mark in its middle. The text is UTF-8 (c3 a9 is one accented letter) although the
  // header is that of version 5. All of these must be read as they stand.
  f.write("Windows Registry Editor Version 5.00\r\n\r\n"
          "[HKEY_CURRENT_USER\\Software\\Two Words\\Mid Blank \\x]\r\n"
          "\"Path\"=\"C:\\\\Data\\\\\"\r\n"
          "\"Say \\\"hi\\\"\"=\"a \\\"b\\\"\"\r\n"
          "\"back\\\\slash n\"=dword:00000001\r\n"
          "@=\"default\"\r\n"
          "\r\n"
          "[HKEY_CURRENT_USER\\Software\\Caf\xc3\xa9 \"Quote]\r\n"
          "\"Lines\"=hex(7):61,00,00,00,00,00\r\n\r\n");
  f.close();
  const TQVRegKey root = readAll(*fHive);
  const TQVRegKey *k = root.Find({"Software", "Two Words", "Mid Blank ", "x"});
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->ValueNames(), (QStringList{"Path", "Say \"hi\"", "back\\slash n", ""}));
  EXPECT_EQ(k->Value("Path")->AsText(), "C:\\Data\\");
  EXPECT_EQ(k->Value("Say \"hi\"")->AsText(), "a \"b\"");
  EXPECT_NE(root.Find({"Software", QString::fromUtf8("Caf\u00e9 \"Quote")}), nullptr);
}

QString nestedRegText(int aLevels)
{
  QString path = QStringLiteral("HKEY_CURRENT_USER");
  path.reserve(aLevels * 3 + 20);
  for (int i = 0; i < aLevels; ++i)
    path += QStringLiteral("\\k");
  return QStringLiteral("REGEDIT4\r\n\r\n; deep\r\n[") + path + QStringLiteral("]\r\n\"v\"=dword:00000001\r\n");
}

// False can also mean that the file was not written. aError is then left as it was, so callers
// check its text as well as the result.
bool importText(const QString &aFile, const QByteArray &aBytes, QString &aError)
{
  QFile f(aFile);
  if (!f.open(QIODevice::WriteOnly) || f.write(aBytes) != aBytes.size())
    return false;
  f.close();
  return QVRegistryHives::ImportFile(aFile, aError);
}

TEST_F(RegistryStore, KeyPathsDeeperThanTheRegistrysLimitAreRefusedWithTheirLine)
{
  put(*fHive, {"Software", "Keep"}, TQVRegValue::FromDWord("x", 1));
  const QByteArray before = fileBytes(fFile);
  const QString regFile = fDir.filePath("deep.reg");
  QString error;
  // Ten thousand levels in about 40 KB.
  EXPECT_FALSE(importText(regFile, nestedRegText(10000).toLatin1(), error));
  EXPECT_TRUE(error.contains("line 4")) << error.toStdString();
  EXPECT_TRUE(error.contains("512")) << error.toStdString();
  EXPECT_EQ(fileBytes(fFile), before);

  // Cleared so that the check below cannot pass on the message of the import before.
  error.clear();
  // 513 levels is one above kQVRegMaxKeyDepth and is refused, while 512 is the deepest path that
  // may pass.
  EXPECT_FALSE(importText(regFile, nestedRegText(513).toLatin1(), error));
  EXPECT_TRUE(error.contains("line 4")) << error.toStdString();
  ASSERT_TRUE(importText(regFile, nestedRegText(512).toLatin1(), error)) << error.toStdString();

  // The store keeps to the same limit, so it never writes what it could
  // not read back.
  TQVFileHive other(fFile);
  const TQVRegKey root = readAll(other);
  const TQVRegKey *k = &root;
  int depth = 0;
  // Subkeys are sorted and "k" comes before "Software", so the first subkey always leads down the
  // deep branch. The bound of 1000 ends the walk if the limit was not kept.
  while (!k->SubKeys().empty() && depth < 1000) {
    k = &k->SubKeys().front();
    ++depth;
  }
  EXPECT_EQ(depth, 512);
  TQVRegistry reg;
  QString path;
  for (int i = 0; i < 513; ++i)
    path += QStringLiteral("\\k");
  EXPECT_FALSE(reg.OpenKey(path, true));
  EXPECT_FALSE(reg.CreateKey(path));
  // Each level is the two characters "\k", so cutting two leaves 512 levels, which may be created.
  path.chop(2);
  EXPECT_TRUE(reg.OpenKey(path, true));
}

TEST_F(RegistryStore, HexDataCutInsideAByteIsRefused)
{
  // Every byte needs exactly two digits. "0" at the end is half a byte and "002" is too long, so
  // both are refused, while "hex:" alone is a value with no bytes.
  const struct
  {
    const char *Data;
    bool Ok;
  } cases[] = {
      {"hex:01,02,0", false},
      {"hex:1", false},
      {"hex:01,002", false},
      {"hex(7):61,00,0", false},
      {"hex:01,02,03", true},
      {"hex:", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Data);
    const QByteArray text = QByteArray("REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\Hex]\r\n\"v\"=") + c.Data + "\r\n";
    QString error;
    EXPECT_EQ(importText(fDir.filePath("hex.reg"), text, error), c.Ok) << error.toStdString();
    if (!c.Ok) {
      EXPECT_TRUE(error.contains("line 3")) << error.toStdString();
    }
  }
}

} // namespace

// A write that cannot be stored names the settings file and what is wrong
// with it; an empty file is an empty store, not a damaged one.
TEST_F(RegistryStore, AFailedWriteNamesTheSettingsFileAndTheCause)
{
  const QByteArray valid = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Q]\r\n"
                           "\"Kept\"=\"yes\"\r\n";
  struct TCase
  {
    const char *Name;
    QByteArray Content;
    bool ReadOnly;
    const char *Cause;
  };
  // The first two contents cannot be parsed, so the cause is "damaged". The third one is valid,
  // and only its permissions stand in the way of the write.
  const TCase cases[] = {
      {"damaged", "Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\Software]\r\n\"A\"=dword:zz\r\n",
       false, "damaged"},
      {"not a settings file", "just some notes\n", false, "damaged"},
      {"read-only", valid, true, "read-only"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(fFile);
    QFile f(fFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.Content);
    f.close();
    if (c.ReadOnly) {
      ASSERT_TRUE(f.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // A new hive for each case keeps a tree loaded from the previous file out of the result.
    fHive = std::make_shared<TQVFileHive>(fFile);
    QVRegistryHives::SetCurrentUser(fHive);

    TQVRegistry reg;
    // The result is left unchecked on purpose, because the write below must raise an exception
    // whether or not a key is open.
    reg.OpenKey("\\Software\\Q", true);
    try {
      reg.WriteString("Added", "x");
      ADD_FAILURE() << "the write did not fail";
    } catch (const ERegistryException &e) {
      const std::string message = e.Message().toStdString();
      // The message must name the value, the full path of the file and the cause, so that a user
      // can tell what to put right.
      EXPECT_NE(message.find("Failed to set data for 'Added'"), std::string::npos) << message;
      EXPECT_NE(message.find(fFile.toStdString()), std::string::npos) << message;
      EXPECT_NE(message.find(c.Cause), std::string::npos) << message;
    }
    EXPECT_EQ(fileBytes(fFile), c.Content);
    // The owner gets write permission back before the next case removes the file and creates it
    // again.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
  }
}

TEST_F(RegistryStore, AnEmptySettingsFileReadsAsAnEmptyStoreAndTakesWrites)
{
  // Three kinds of empty: no bytes at all, only blanks and line breaks, and only the UTF-8 byte
  // order mark EF BB BF.
  for (const QByteArray &content : {QByteArray(), QByteArray("\r\n  \n"), QByteArray("\xEF\xBB\xBF")}) {
    SCOPED_TRACE(content.toHex().toStdString());
    QFile::remove(fFile);
    QFile f(fFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    fHive = std::make_shared<TQVFileHive>(fFile);
    QVRegistryHives::SetCurrentUser(fHive);

    EXPECT_TRUE(fHive->Read([](const TQVRegKey &aRoot) { EXPECT_TRUE(aRoot.SubKeyNames().isEmpty()); }))
        << fHive->LastError().toStdString();
    TQVRegistry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Q\\DB List", true)) << fHive->LastError().toStdString();
    // The list starts with an entry to show that GetValueNames replaces its contents and does not
    // add to them.
    QStringList names{"stale"};
    reg.GetValueNames(names);
    EXPECT_TRUE(names.isEmpty());
    // A value with empty text still exists, so its name has to appear in the file.
    reg.WriteString("Demo", "");
    QStringList stored;
    TQVFileHive again(fFile);
    EXPECT_TRUE(again.Read([&](const TQVRegKey &aRoot) {
      if (const TQVRegKey *k = aRoot.Find({"Software", "Q", "DB List"}))
        stored = k->ValueNames();
    })) << again.LastError().toStdString();
    EXPECT_EQ(stored, QStringList{"Demo"});
  }
}

namespace {

// A file written in pieces: a head, one unit many times, a tail.
void writeRepeated(const QString &aPath, const QByteArray &aHead, const QByteArray &aUnit, qint64 aTimes,
                   const QByteArray &aTail)
{
  QFile f(aPath);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(aHead);
  QByteArray block;
  for (qint64 i = 0; i < aTimes; ++i) {
    block += aUnit;
    // Writing out at 1 MB keeps the memory used here small, even for files of many megabytes.
    if (block.size() >= (1 << 20)) {
      f.write(block);
      block.clear();
    }
  }
  f.write(block);
  f.write(aTail);
}

} // namespace

// A registry file from outside is read within limits held in the settings:
// its size, the length of one line with its continuations, the keys it
// names; a file of nothing but line breaks costs no string per line.
TEST_F(RegistryStore, AHostileRegFileIsRefusedWithinAMemoryCap)
{
  put(*fHive, {"Software", "App"}, TQVRegValue::FromString("Keep", "1"));
  const QByteArray before = fileBytes(fFile);
  const QByteArray head = "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\App]\r\n";
  // The sizes follow from the units. 5,600,000 times the 5 bytes of "00,\" and its line break make
  // 28 MB in one logical line. The 9 bytes of ";comment" and its line break, taken 65 MB / 9 + 1
  // times, end just above 65 MB. The hundred thousand sections all name the same key, so the limit
  // must count the sections read and not the distinct keys.
  struct Case
  {
    const char *Name;
    QByteArray Unit;
    qint64 Times;
    QByteArray Tail;
    const char *Error; // empty: imported
  } cases[] = {
      {"twenty million line breaks", "\n", 20'000'000, "\"Keep\"=\"1\"\r\n", ""},
      {"one value continued over 28 MB", "00,\\\n", 5'600'000, "00\r\n", "Longest Registry Line (characters)"},
      {"a hundred thousand and one keys", "[HKEY_CURRENT_USER\\a]\n", 100'001, "", "Most Registry Keys"},
      {"a file of 65 MB", ";comment\n", (65 << 20) / 9 + 1, "", "Largest Registry File (MB)"},
  };
  const QString regFile = fDir.filePath(QStringLiteral("hostile.reg"));
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // The continued value needs its opening "Blob"=hex: directly before the first repeated unit.
    writeRepeated(regFile, QByteArray(c.Name).startsWith("one value") ? head + "\"Blob\"=hex:" : head, c.Unit,
                  c.Times, c.Tail);
    // The import runs under a cap of 300 MB and gives its outcome as text. Twenty million lines
    // held as one string each would not fit below that cap.
    const TQVCappedRun run = QVRunWithMemoryCap(300LL << 20, [&] {
      QString error;
      return QVRegistryHives::ImportFile(regFile, error) ? std::string("imported") : error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status;
    if (*c.Error) {
      // The refusal must name the setting that holds the limit as well as the file.
      EXPECT_NE(run.Output.find(c.Error), std::string::npos) << run.Output;
      EXPECT_NE(run.Output.find("hostile.reg"), std::string::npos) << run.Output;
    } else {
      EXPECT_EQ(run.Output, "imported");
    }
    // This holds for the accepted file too, because it sets "Keep" to the "1" it already has.
    EXPECT_EQ(fileBytes(fFile), before);
  }
  QFile::remove(regFile);

  // A real-sized file: ten thousand keys of ten values each.
  QByteArray real = "Windows Registry Editor Version 5.00\r\n\r\n";
  // Ten thousand keys with ten values each stay below the limits tested above. The last value is
  // 9999 * 10 + 9 = 99999, which is checked at the end.
  for (int k = 0; k < 10'000; ++k) {
    real += "[HKEY_CURRENT_USER\\Software\\Big\\K" + QByteArray::number(k) + "]\r\n";
    for (int v = 0; v < 10; ++v)
      real += "\"V" + QByteArray::number(v) + "\"=\"value " + QByteArray::number(k * 10 + v) + "\"\r\n";
  }
  writeRepeated(regFile, {}, real, 1, {});
  QString error;
  ASSERT_TRUE(QVRegistryHives::ImportFile(regFile, error)) << error.toStdString();
  const TQVRegKey tree = readAll(*fHive);
  const TQVRegKey *last = tree.Find({"Software", "Big", "K9999"});
  ASSERT_TRUE(last);
  ASSERT_TRUE(last->Value(QStringLiteral("V9")));
  EXPECT_EQ(last->Value(QStringLiteral("V9"))->AsText(), QStringLiteral("value 99999"));
}

// A small file read whole is refused past its limit before it is held: a
// sparse file of 3 GB and an endless device cost nothing; a file of the
// limit's size reads whole, one byte more is refused, and the setting the
// refusal names raises the limit.
TEST_F(RegistryStore, AFileReadWholeStaysWithinItsLimit)
{
  const QString big = fDir.filePath(QStringLiteral("sparse.rtm"));
  {
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Resizing sets the length without writing data, so on file systems with sparse files the 3 GB
    // take almost no space.
    ASSERT_TRUE(f.resize(3LL << 30));
  }
  struct Case
  {
    const char *Name;
    QString Path;
    const char *Says;
  } cases[] = {
      {"a sparse file of 3 GB", big, "The file \"sparse.rtm\" was not read: it is larger than 64 MB"},
      {"an endless device", QStringLiteral("/dev/zero"), "The file \"zero\" was not read: it is larger than 64 MB"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // The cap of 200 MB leaves room for a reader that stops at its 64 MB limit, but not for one
    // that takes in the whole 3 GB.
    const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
      QFile f(c.Path);
      if (!f.open(QIODevice::ReadOnly))
        return std::string("not opened");
      QByteArray bytes;
      QString error;
      const bool ok = QVReadFileWithin(f, QVReaderLimits::ReportFile, bytes, error);
      return (ok ? "read " : "refused ") + std::to_string(bytes.size()) + " " + error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    // Searching backwards from position 0 tests whether the output starts with this text. The 0 in
    // it shows that no bytes are handed out after a refusal.
    EXPECT_EQ(run.Output.rfind("refused 0 ", 0), 0u) << run.Output;
    EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("the setting \"Options\\Limits\\Largest Report File (MB)\" raises it"), std::string::npos)
        << run.Output;
  }
  QFile::remove(big);

  const QString exact = fDir.filePath(QStringLiteral("exact.map"));
  // The first and last bytes differ from the filling, so a read that is cut short or shifted shows
  // up.
  const auto write = [&](qint64 aSize) {
    QFile f(exact);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray b(aSize, 'x');
    b[0] = 'a';
    b[b.size() - 1] = 'z';
    ASSERT_EQ(f.write(b), aSize);
  };
  const auto read = [&](QByteArray &aBytes, QString &aError) {
    QFile f(exact);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QVReadFileWithin(f, QVReaderLimits::FieldMapFile, aBytes, aError);
  };
  QByteArray bytes;
  QString error;
  write(16LL << 20);
  ASSERT_TRUE(read(bytes, error)) << error.toStdString();
  EXPECT_EQ(bytes.size(), 16LL << 20);
  EXPECT_TRUE(bytes.startsWith('a') && bytes.endsWith('z'));
  // One byte above 16 MB is the smallest file that must be refused.
  write((16LL << 20) + 1);
  EXPECT_FALSE(read(bytes, error));
  // bytes still held the 16 MB of the read before, so this shows that a refusal clears it.
  EXPECT_TRUE(bytes.isEmpty());
  EXPECT_TRUE(error.contains(QStringLiteral("\"exact.map\""))) << error.toStdString();
  {
    TQVRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vezmund\\Quorvane2007\\Options\\Limits"), true));
    // The setting goes into the fixture's own hive. The same file of 16 MB and one byte then has
    // to pass in the same process, so the new limit applies without a restart.
    reg.WriteInteger(QStringLiteral("Largest Field Map File (MB)"), 17);
  }
  EXPECT_TRUE(read(bytes, error)) << error.toStdString();
  EXPECT_EQ(bytes.size(), (16LL << 20) + 1);
}
