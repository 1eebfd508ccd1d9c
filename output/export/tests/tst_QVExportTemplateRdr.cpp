/*
 * Checks how export templates are kept as sections and keys in an ini-style file, which template
 * names are accepted, and how the list of templates in the settings is maintained. The fixture
 * gives each test its own temporary folder and three property lists, which the readers receive by
 * address. Setters change the reader in memory and UpdateFile brings the result to disk, so a test
 * that sets values and then looks at the file, through Python's configparser or a second reader,
 * has to call it first. The order of setters matters too, since some remove keys that others
 * wrote. The tests of names and of the settings list do without the fixture.
 */
#include "ExportTestHelpers.h"
#include "QVExportTemplateRdr.h"
#include "QVTestLocale.h"
#include "QVTestMemoryCap.h"
#include "WinUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace {

class ExportTemplate : public ::testing::Test
{
protected:
  // The default name is the one file that WriteRaw fills and Keys reads, so a test using those
  // helpers must open its reader on Path() without an argument.
  QString Path(const QString &aName = QStringLiteral("t.etf")) const { return fDir.filePath(aName); }
  // The bytes go out unchanged, as the file is not opened in text mode. A failed ASSERT leaves
  // only this helper, not the test that called it.
  void WriteRaw(const QByteArray &aText)
  {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(aText);
  }
  QString Keys(const QString &aSection)
  {
    // Only '=' may separate key and value, because property keys such as 3:9 contain a colon,
    // which configparser would otherwise split at. Setting optionxform to str keeps the case of
    // the keys, which it would otherwise lower.
    return QVRunPython(QStringLiteral("import configparser,sys\n"
                                      "c=configparser.RawConfigParser(delimiters=('=',))\n"
                                      "c.optionxform=str\n"
                                      "c.read(sys.argv[1],encoding='cp1252')\n"
                                      "print(','.join(c[sys.argv[2]].keys()) if c.has_section(sys.argv[2]) "
                                      "else '<none>')\n"),
                       {Path(), aSection})
        .trimmed();
  }

  QTemporaryDir fDir;
  // Readers are handed pointers to these lists. They are empty unless a test adds a pair, which
  // makes that property known to the reader.
  TDblStrList fOpp, fComp, fPers;
};

TEST_F(ExportTemplate, KeyRemovingSettersLeaveOnlyTheKeysOfTheCurrentMode)
{
  // Write makes the calls, in order, on a reader without a file. KeysLeft must match the section's
  // remaining keys exactly, in number, order and case.
  struct Case
  {
    const char *Name;
    std::function<void(TQVExportTemplateRdr &)> Write;
    const char *Section;
    const char *KeysLeft;
  };
  // Passing false still writes both keys, so there is something for the next setter to delete.
  auto fullPhone = [](TQVExportTemplateRdr &t) {
    t.SetPrimaryPhone(false);
    t.SetPrimaryFax(false);
  };
  const Case cases[] = {
      {"phone number deletes the primaries",
       [&](TQVExportTemplateRdr &t) {
         fullPhone(t);
         t.SetPhnNumberToExport(2);
       },
       "Phone", "Number To Export"},
      {"phone by primary deletes the number",
       [](TQVExportTemplateRdr &t) {
         t.SetPhnNumberToExport(2);
         t.SetPhnExportByPrimary(true);
       },
       "Phone", "Export By Primary"},
      {"phone by number deletes the primaries",
       [&](TQVExportTemplateRdr &t) {
         fullPhone(t);
         // Switching to by-number mode also writes its own key, with a false value, so that key is
         // what remains.
         t.SetPhnExportByPrimary(false);
       },
       "Phone", "Export By Primary"},
      {"a primary ticked deletes the number",
       [](TQVExportTemplateRdr &t) {
         t.SetPhnNumberToExport(3);
         t.SetPrimaryFax(true);
       },
       "Phone", "PrimaryFax"},
      {"a primary unticked keeps the number",
       [](TQVExportTemplateRdr &t) {
         t.SetPhnNumberToExport(3);
         // An unticked primary is stored as a key too but leaves the number in place; in the case
         // before, ticking it removed the number.
         t.SetPrimaryFax(false);
       },
       "Phone", "Number To Export,PrimaryFax"},
      {"address by primary deletes the number",
       [](TQVExportTemplateRdr &t) {
         t.SetaddrNumberToExport(4);
         t.SetaddrExportByPrimary(true);
       },
       "Address", "Export By Primary"},
      {"history months delete the dates",
       [](TQVExportTemplateRdr &t) {
         t.SetHistoryFromDate(40000);
         t.SetHistoryToDate(40001);
         t.SetHistoryNumberOfMonths(6);
       },
       "History", "Number of Months"},
      {"an events date deletes the months",
       [](TQVExportTemplateRdr &t) {
         t.SetEventsNumberOfMonths(6);
         t.SetEventsToDate(40001);
       },
       "Events", "ToDate"},
      {"method To From deletes the months",
       [](TQVExportTemplateRdr &t) {
         t.SetHistoryNumberOfMonths(6);
         // The method setter returns true for a word it knows. It removes the months here, and
         // 'From' removes the dates in the next case, so a method has to be set before the values
         // that belong to it.
         EXPECT_TRUE(t.SetHistoryExportMethod(QStringLiteral("To From")));
       },
       "History", "Export Method"},
      {"method From deletes the dates",
       [](TQVExportTemplateRdr &t) {
         t.SetEventsFromDate(40000);
         t.SetEventsToDate(40001);
         EXPECT_TRUE(t.SetEventsExportMethod(QStringLiteral("From")));
       },
       "Events", "Export Method"},
      {"type CSV erases histories and events",
       [](TQVExportTemplateRdr &t) {
         t.SetExportHistories(true);
         t.SetExportEvents(true);
         t.SetExportType(etCSV);
       },
       "History", "<none>"},
      {"another type keeps them",
       [](TQVExportTemplateRdr &t) {
         t.SetExportHistories(true);
         t.SetExportType(etAccess);
       },
       "History", "Export Histories"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Name);
    // All cases share one file; without this a reader would start with the keys the case before
    // had saved.
    QFile::remove(Path());
    TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
    c.Write(t);
    ASSERT_TRUE(t.UpdateFile()) << t.ErrorString().toStdString();
    EXPECT_EQ(Keys(QString::fromLatin1(c.Section)), QString::fromLatin1(c.KeysLeft));
  }
}

TEST_F(ExportTemplate, AnUnknownMethodIsWrittenAndReported)
{
  QStringList shown;
  // The handler keeps a reference to the local list, so it is taken out again before the test
  // ends.
  TWinUtils::SetMessageHandler([&shown](const QString &aText) { shown << aText; });
  TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
  // The unknown word is refused by the return value and reported through the message handler,
  // while LastError stays empty. It is stored all the same, as the last check shows.
  EXPECT_FALSE(t.SetEventsExportMethod(QStringLiteral("Soon")));
  EXPECT_TRUE(t.SetHistoryExportMethod(QStringLiteral("From")));
  TWinUtils::SetMessageHandler({});
  EXPECT_EQ(t.LastError(), QString());
  EXPECT_EQ(shown, QStringList{QStringLiteral("TQVExportTemplateRdr.SetExportEvents must be passed either To From or From")});
  EXPECT_EQ(t.EventsExportMethod(), QStringLiteral("Soon"));
}

TEST_F(ExportTemplate, StoredValuesReadAsTheyWereMeant)
{
  // A file as an earlier release wrote it, with a decimal comma.
  WriteRaw("[Export Type]\r\nFile Type=7\r\nQualAll=yes\r\n\r\n[general]\r\nfname=1\r\nSalutation=0\r\n"
           "[History]\r\nFromDate=45000,5\r\nToDate=45001.25\r\nNumber of Months=x\r\n"
           "[Person Properties]\r\n12:47=1\r\n");
  TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
  EXPECT_EQ(t.ExportType(), etCSV);
  EXPECT_FALSE(t.QualAll()); // not a number: the default
  EXPECT_TRUE(t.FName());    // names without regard to case
  EXPECT_FALSE(t.Salutation());
  // Both decimal signs are read: 45000,5 and 45001.25 each keep their fraction.
  EXPECT_DOUBLE_EQ(t.HistoryFromDate(), 45000.5);
  EXPECT_DOUBLE_EQ(t.HistoryToDate(), 45001.25);
  // The stored 'x' is no number, so the default of 12 months is given.
  EXPECT_EQ(t.HistoryNumberOfMonths(), 12);
  // The two arguments form the key 12:47. The same pair in the company section is a separate flag
  // and stays false.
  EXPECT_TRUE(t.GetPersonProperty(QStringLiteral("12"), QStringLiteral("47")));
  EXPECT_FALSE(t.GetCompanyProperty(QStringLiteral("12"), QStringLiteral("47")));
}

TEST_F(ExportTemplate, DatesAreWrittenWithAPointInEveryLocale)
{
  // German writes numbers with a decimal comma, so a writer that followed the locale would store
  // 45000,75.
  TQVLocaleScope german(QLocale(QLocale::German, QLocale::Germany));
  {
    TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
    t.SetHistoryFromDate(45000.75);
    t.SetEventsToDate(45123);
    ASSERT_TRUE(t.UpdateFile());
  }
  // The file is read by a different parser first. Reading it back with the class alone would not
  // tell a comma from a point, since it accepts both.
  EXPECT_EQ(QVRunPython(QStringLiteral("import configparser,sys\nc=configparser.RawConfigParser()\n"
                                       "c.read(sys.argv[1])\nprint(c['History']['FromDate'])\n"),
                        {Path()})
                .trimmed(),
            QStringLiteral("45000.75"));
  TQVExportTemplateRdr back(Path(), &fOpp, &fComp, &fPers);
  EXPECT_DOUBLE_EQ(back.HistoryFromDate(), 45000.75);
  EXPECT_DOUBLE_EQ(back.EventsToDate(), 45123);
}

TEST_F(ExportTemplate, OnlyCountryTickedDiffersFromDefaultsAndFromATemplateWithoutIt)
{
  fPers.Add(QStringLiteral("12"), QStringLiteral("47"));
  TQVExportTemplateRdr selection(Path(QStringLiteral("TempIni.ini")), &fOpp, &fComp, &fPers);
  TQVExportTemplateRdr stored(Path(QStringLiteral("Mine.etf")), &fOpp, &fComp, &fPers);
  // Neither file exists yet, so both readers give defaults and nothing differs.
  EXPECT_FALSE(stored.ExportSelectionDiffersFromDefaultValues(selection));
  EXPECT_FALSE(stored.ExportSelectionDiffersFromIni(selection));

  selection.SetCountry(true);
  EXPECT_TRUE(stored.ExportSelectionDiffersFromDefaultValues(selection));
  EXPECT_TRUE(stored.ExportSelectionDiffersFromIni(selection));
  stored.SetCountry(true);
  EXPECT_FALSE(stored.ExportSelectionDiffersFromIni(selection));

  // A known property flagged differs; a flag of a pair this database does
  // not know does not.
  selection.SetPersonProperty(QStringLiteral("99"), QStringLiteral("1"), true);
  // Pair 99:1 is not in fPers, so its flag is ignored in the comparison; only 12:47 was added
  // above.
  EXPECT_FALSE(stored.ExportSelectionDiffersFromIni(selection));
  selection.SetPersonProperty(QStringLiteral("12"), QStringLiteral("47"), true);
  EXPECT_TRUE(stored.ExportSelectionDiffersFromIni(selection));
  selection.SetCountry(false);
  // The country is off again, but the flag of 12:47 is still set and is enough to differ from the
  // defaults.
  EXPECT_TRUE(stored.ExportSelectionDiffersFromDefaultValues(selection));
}

TEST_F(ExportTemplate, APropertyFlagNamesTheDatabaseAndAnEmptyNameNeedsTheSection)
{
  TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
  // An empty name does not create the section. Once a ticked property has created it, setting the
  // empty name clears the value and the section stays.
  t.SetDBName(QString());
  EXPECT_FALSE(t.SectionExists(QStringLiteral("DataBase")));
  t.SetOpenDatabaseName(QStringLiteral("Sales"));
  // Clearing a flag does not record the open database's name; setting one does.
  t.SetOppProperty(QStringLiteral("3"), QStringLiteral("9"), false);
  EXPECT_EQ(t.DBName(), QString());
  t.SetOppProperty(QStringLiteral("3"), QStringLiteral("9"), true);
  EXPECT_EQ(t.DBName(), QStringLiteral("Sales"));
  t.SetDBName(QString());
  EXPECT_TRUE(t.SectionExists(QStringLiteral("DataBase")));
  EXPECT_EQ(t.DBName(), QString());
  ASSERT_TRUE(t.UpdateFile());
  EXPECT_EQ(Keys(QStringLiteral("Opportunity Properties")), QStringLiteral("3:9"));
}

TEST_F(ExportTemplate, TextOutsideWindows1252SurvivesAndValuesStayOnTheirLine)
{
  TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
  // The name has Cyrillic letters, which Windows-1252 lacks, and line breaks that would start a
  // [General] section with MName=1 if written as they are. Each break becomes a blank, so all of
  // it remains one value and MName stays false.
  t.SetFileName(QStringLiteral("/tmp/Дмитрий\r\n[General]\r\nMName=1"));
  ASSERT_TRUE(t.UpdateFile());
  TQVExportTemplateRdr back(Path(), &fOpp, &fComp, &fPers);
  EXPECT_EQ(back.FileName(), QStringLiteral("/tmp/Дмитрий [General] MName=1"));
  EXPECT_FALSE(back.MName());

  // Each line break, whichever way written, is one blank, and the value
  // the template holds is the value its file gives back.
  const struct
  {
    const char *Value, *Stored;
  } cases[] = {
      {"a\r\nb", "a b"}, {"a\rb", "a b"}, {"a\nb", "a b"}, {"a\r\n\r\nb", "a  b"}, {"a\n\rb", "a  b"}, {"a\r\n", "a"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Value);
    TQVExportTemplateRdr w(Path(), &fOpp, &fComp, &fPers);
    w.SetFileName(QString::fromLatin1(c.Value));
    // The value is checked before saving and again through a new reader, so that memory and file
    // cannot drift apart.
    EXPECT_EQ(w.FileName().toStdString(), c.Stored);
    ASSERT_TRUE(w.UpdateFile());
    EXPECT_EQ(TQVExportTemplateRdr(Path(), &fOpp, &fComp, &fPers).FileName().toStdString(), c.Stored);
  }
}

TEST_F(ExportTemplate, AFileThatCannotBeWrittenSaysSo)
{
  // The folder "missing" is never created, so the file cannot be opened for writing.
  TQVExportTemplateRdr t(fDir.filePath(QStringLiteral("missing/x.etf")), &fOpp, &fComp, &fPers);
  t.SetCountry(true);
  EXPECT_FALSE(t.UpdateFile());
  EXPECT_FALSE(t.ErrorString().isEmpty());
}

// Templates are passed on between users: a file made to exhaust the
// reader is refused with its name and the limit, within a memory cap, and
// saving over it leaves it as it was.
TEST_F(ExportTemplate, HostileTemplateFilesAreRefusedWithTheLimit)
{
  // Make is a function so that each large content is built only when its case runs. The first is a
  // little over 17 MB and must be refused for its size; the last, with 15 MB of line breaks, must
  // still be read.
  const struct
  {
    const char *Name;
    std::function<QByteArray()> Make;
    const char *Says; // empty: read
  } cases[] = {
      {"large.etf", [] { return QByteArray("[Export Type]\r\n") + QByteArray(17 << 20, ';'); },
       "Largest Profile File (MB)"},
      {"keys.etf",
       [] {
         QByteArray b("[Export Type]\r\n");
         // The loop includes its upper bound and so writes 100001 keys, k0 to k100000.
         for (int i = 0; i <= 100000; ++i)
           b += "k" + QByteArray::number(i) + "=1\r\n";
         return b;
       },
       "Most Profile Entries"},
      {"sections.etf",
       [] {
         QByteArray b;
         // Sections without a single key are refused under the same limit as keys.
         for (int i = 0; i <= 100000; ++i)
           b += "[s" + QByteArray::number(i) + "]\n";
         return b;
       },
       "Most Profile Entries"},
      // Within the limits, lines that hold nothing cost nothing.
      {"blank.etf", [] { return QByteArray("[Export Type]\r\nFile Name=x.csv\r\n") + QByteArray(15 << 20, '\n'); }, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Path(QString::fromLatin1(c.Name));
    const QByteArray bytes = c.Make();
    {
      // The inner block closes the file, so its bytes are written out before the reader opens it.
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    // The reader runs under a cap of 200 MB and its result comes back as text: "read:" with the
    // file name, or "saved:" or "refused:" with the read error.
    const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
      TQVExportTemplateRdr t(path, &fOpp, &fComp, &fPers);
      if (t.ReadError().isEmpty())
        return "read:" + t.FileName().toStdString();
      // After a refused read the template is changed and saved on purpose; UpdateFile must fail,
      // as it would otherwise replace the file with the little that was loaded.
      t.SetCountry(true);
      return (t.UpdateFile() ? "saved:" : "refused:") + t.ReadError().toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status << " " << run.Output;
    if (*c.Says) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(run.Output.rfind("refused:The file \"", 0), 0u) << run.Output;
      EXPECT_NE(run.Output.find(c.Name), std::string::npos) << run.Output;
      EXPECT_NE(run.Output.find(c.Says), std::string::npos) << run.Output;
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      // The comparison is made inside EXPECT_TRUE so that a failure does not print megabytes of
      // content.
      EXPECT_TRUE(f.readAll() == bytes) << "the refused file was written over";
    } else {
      EXPECT_EQ(run.Output, "read:x.csv");
    }
    QFile::remove(path);
  }
}

// A template with many keys reads in one pass: the first of two equal keys
// (any case) wins, and each key keeps its own value.
TEST_F(ExportTemplate, ALargeTemplateIsReadWhole)
{
  QByteArray b("[Export Type]\r\nFile Name=first.csv\r\nFILE NAME=second.csv\r\n");
  for (int s = 0; s < 50; ++s) {
    b += "[Section " + QByteArray::number(s) + "]\r\n";
    // Section s holds s * 1000 + k under key k, so each value occurs once and a mix-up of keys or
    // sections shows: section 7, key 5 gives 7005.
    for (int k = 0; k < 1000; ++k)
      b += "Key " + QByteArray::number(k) + "=" + QByteArray::number(s * 1000 + k) + "\r\n";
  }
  // The same section again in another case joins the first. Its file name comes too late to count,
  // but its QualAll is new and must be found.
  b += "[export type]\r\nFile Name=third.csv\r\nQualAll=1\r\n";
  WriteRaw(b);
  TQVExportTemplateRdr t(Path(), &fOpp, &fComp, &fPers);
  ASSERT_EQ(t.ReadError(), QString());
  EXPECT_EQ(t.FileName(), QStringLiteral("first.csv"));
  EXPECT_EQ(t.ReadString(QStringLiteral("EXPORT TYPE"), QStringLiteral("qualall"), QString()), QStringLiteral("1"));
  EXPECT_EQ(t.ReadString(QStringLiteral("Section 49"), QStringLiteral("Key 999"), QString()), QStringLiteral("49999"));
  EXPECT_EQ(t.ReadString(QStringLiteral("section 7"), QStringLiteral("key 5"), QString()), QStringLiteral("7005"));
  // Fifty numbered sections and one Export Type, as the repeated header adds none.
  EXPECT_EQ(t.Sections().size(), 51);
}

TEST(ExportTemplateNames, NamesThatWouldLeaveTheFolderAreRefused)
{
  // Path separators, a bare "..", the empty name and control characters are refused, while blanks,
  // brackets and letters beyond ASCII are accepted.
  const struct
  {
    QString Name;
    bool Ok;
  } cases[] = {
      {QStringLiteral("Mine"), true},          {QStringLiteral("Sales 2026 (all)"), true},
      {QStringLiteral("Zoë"), true},           {QStringLiteral(""), false},
      {QStringLiteral("../x"), false},         {QStringLiteral(".."), false},
      {QStringLiteral("a/b"), false},          {QStringLiteral("a\\b"), false},
      {QStringLiteral("tab\there"), false},    {QStringLiteral("nul\x01"), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    // CheckTemplateName returns a message, and an empty one means the name is accepted.
    EXPECT_EQ(QVExportTemplates::CheckTemplateName(c.Name).isEmpty(), c.Ok);
  }
}

TEST(ExportTemplateList, NamesAreListedOnceAndDefaultTemplateNever)
{
  {
    // The settings outlive a reader, so entries left there would upset the counts below. Deleting
    // inside the loop relies on DeleteTemplatesFromReg leaving the list already read as it is.
    TQVExportRegRdr clean;
    for (const QString &name : clean.GetTemplatesFromReg()->L1)
      clean.DeleteTemplatesFromReg(name + QStringLiteral(".etf"));
  }
  TQVExportRegRdr reg;
  reg.GetTemplatesFromReg();
  EXPECT_TRUE(reg.AddTemplatesToReg(QStringLiteral("/data/Template/Mine.etf")));
  // Names are compared without folder or case, so MINE.etf in another folder is the Mine already
  // listed.
  EXPECT_FALSE(reg.AddTemplatesToReg(QStringLiteral("/elsewhere/MINE.etf")));
  EXPECT_FALSE(reg.AddTemplatesToReg(QStringLiteral("/data/Template/Default Template.etf")));
  // The reserved name is matched with its exact case, so the lower-case form is accepted and is
  // the second entry counted below.
  EXPECT_TRUE(reg.AddTemplatesToReg(QStringLiteral("/data/Template/default template.etf")));
  // Only a plain name with its "etf" file is written to the settings.
  for (const char *bad : {"/data/Template/tab\there.etf", "/data/Template/x.txt", "/data/Template/ lead.etf",
                          "/data/Template/.etf", "/data/Template/nul\x01.etf"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(reg.AddTemplatesToReg(QString::fromLatin1(bad)));
  }

  // A fresh reader shows what reached the settings, not what the first one holds in memory.
  TQVExportRegRdr again;
  const TDblStrList *list = again.GetTemplatesFromReg();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->LinkedItem(QStringLiteral("Mine")), QStringLiteral("/data/Template/Mine.etf"));

  // Deleted from the settings, the name stays known to the reader that
  // listed it until the list is read again.
  again.DeleteTemplatesFromReg(QStringLiteral("/data/Template/Mine.etf"));
  EXPECT_FALSE(again.AddTemplatesToReg(QStringLiteral("/data/Template/Mine.etf")));
  again.GetTemplatesFromReg();
  EXPECT_TRUE(again.AddTemplatesToReg(QStringLiteral("/data/Template/Mine.etf")));
}

} // namespace
