// Loading the history export on every engine: a file written by python's
// xml.etree in the export's form, loaded twice, a date half a second off,
// a subject with a quote, a missing contact, a key that is no number, a
// contact the user may not change, and a file cut short.

#include "ImportHistoryXml.h"
#include "CU.h"
#include "ImportTestSupport.h"
#include "QVHistory.h"
#include "QVHistoryXml.h"
#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVDateTime.h"
#include "QVFakeFillerRights.h"
#include "QVGroup.h"
#include "QVGroupManager.h"
#include "QVSyncDatabase.h"
#include "QVTestMemoryCap.h"

#include <QProcess>
#include <QTemporaryDir>

namespace
{

// The cases build a file or export one, load it, then judge the result by plain SQL through
// histories() and storedDate(), so the importer's own counts are checked against what the tables
// hold. gtest makes a new fixture for each case, so names such as h.xml in fDir don't clash.
class ImportHistoryXml : public QVSyncDatabaseTest
{
protected:
  // Saves an active person and returns its key, which the cases write into the file as the owner.
  // The check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns
  // a value; after a failed save the case runs on with whatever key the object has.
  int person(const QString &aName)
  {
    TQVPersonData p;
    p.SetDisplayName(aName);
    p.SetLastName(aName);
    p.SetActive(true);
    EXPECT_TRUE(filler()->SaveItem(&p)) << p.ExecError().toStdString();
    return p.DBKey();
  }

  // Contacts as lists of (owner, guid, date text, subject).
  QString writeFile(const QString &aName, const QString &aContactsJson, const QString &aMajor = QStringLiteral("9"))
  {
    const QString path = fDir.filePath(aName);
    QProcess python;
    // After -c the script sees the path as argv[1], the JSON as argv[2] and the major version as
    // argv[3]. Each inner list becomes one NODE-i and each of its entries an HList-j below it.
    // str(o) lets an owner be a number or text, which is how a key that is no number gets in.
    // GuidKey is the value the cases later find in HI_CONTROL; the Control attribute carries a
    // "-n" suffix to stay distinct from it.
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral(
                      "import sys,json\nimport xml.etree.ElementTree as E\n"
                      "r=E.Element('Quorvane',Author='Quorvane',MinVerMajor=sys.argv[3],MinVerMinor='2')\n"
                      "d=E.SubElement(r,'Data')\n"
                      "for i,c in enumerate(json.loads(sys.argv[2])):\n"
                      " n=E.SubElement(d,'NODE-%d'%i)\n"
                      " for j,(o,g,dt,s) in enumerate(c):\n"
                      "  h=E.SubElement(n,'HList-%d'%j,DBKey='5',OwnerDBKey=str(o),GuidKey=g,Type='3',"
                      "Creator='tester',Date=dt,TimeStamp=dt,MsgInfo='',Subject=s,NoteDBKey='7',RO='0',"
                      "Control=g+'-n')\n"
                      "  h.text='Note of '+s\n"
                      "E.ElementTree(r).write(sys.argv[1],encoding='utf-8')"),
                  path, aContactsJson, aMajor});
    // False also when python3 could not be started, so a machine without it fails here rather than
    // at the import.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return path;
  }

  // Half past the given hour on 14 March 2026. No month has the number 14, so the text reads one
  // way in either date order and is not refused as ambiguous.
  QString dateText(int aHour, int aMSec = 0)
  {
    return QVDateTime::DateTimeText(QVDateTime::Encode(2026, 3, 14, aHour, 30, 0, aMSec));
  }

  // The file's histories only: saving a contact writes one of its own.
  int histories(int aOwner)
  {
    // Relies on each GuidKey the cases write starting with "g-"; an entry with another prefix
    // would not be counted.
    return scalar(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_NA_KEY = %1 AND HI_CONTROL LIKE 'g-%'").arg(aOwner));
  }

  // Gives the date of the first history with this subject, or -1 when the statement fails or finds
  // no row; the refused dates are checked by that -1. The subject is put between quotes as it
  // stands, so callers pass subjects without an apostrophe.
  TDateTime storedDate(const QString &aSubject)
  {
    auto a = db().ExecuteSQL(QStringLiteral("SELECT HI_DATE FROM QV_HISTORY WHERE HI_SUBJECT = '%1'").arg(aSubject));
    if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First() || a->DataSet()->Eof())
      return -1;
    return a->DataSet()->Field(0).AsDateTime();
  }

  QTemporaryDir fDir;
};

// Makes a locale the default for one scope and puts the former one back at its end, also when a
// failed ASSERT leaves the case early. Scopes must nest, since each restores what it found.
class TDesktopLocale
{
public:
  // QLocale() copies the current default, and the initialiser runs before the body replaces it;
  // the other way round the old locale would be lost.
  explicit TDesktopLocale(const QLocale &aLocale) : fOld(QLocale()) { QLocale::setDefault(aLocale); }
  ~TDesktopLocale() { QLocale::setDefault(fOld); }

private:
  QLocale fOld;
};

} // namespace

// Six entries cover the outcomes: two for Ann and one for Bob are added, two for the absent key
// 999999 are missing, and one whose owner is text is refused. Loading the file again must change
// nothing.
TEST_P(ImportHistoryXml, HistoriesOfPresentContactsAreAddedOnceAndTheCountsSayWhatHappened)
{
  TGermanDesktop desktop;
  const int ann = person(QStringLiteral("Ann"));
  const int bob = person(QStringLiteral("Bob"));
  // %1 and %2 are the two keys; the last arg() call fills %3 and %4 together with 9:30 and 10:30.
  // The third list mixes Bob's entry with the one whose owner is "1 OR 1=1", so a bad key must not
  // take its neighbour down with it.
  const QString json = QStringLiteral(R"([[[%1,"g-1","%3","O'Hara called"],[%1,"g-2","%4","Second"]],)"
                                      R"([[999999,"g-3","%3","Nobody"],[999999,"g-4","%3","Nobody"]],)"
                                      R"([[%2,"g-5","%3","Bob"],["1 OR 1=1","g-6","%3","Sneaky"]]])")
                           .arg(ann)
                           .arg(bob)
                           .arg(dateText(9), dateText(10));
  const QString path = writeFile(QStringLiteral("h.xml"), json);
  TQVHistoryImportCounts first = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
  ASSERT_TRUE(first.Read) << first.Error.toStdString();
  EXPECT_EQ(first.Added, 3);
  EXPECT_EQ(first.Missing, 2);
  EXPECT_EQ(first.Refused, 1);
  EXPECT_EQ(first.Failed, 0);
  EXPECT_EQ(histories(ann), 2);
  EXPECT_EQ(histories(bob), 1);
  // Looked up by its guid, because the apostrophe under test would end a quoted subject in the
  // statement.
  EXPECT_EQ(text(QStringLiteral("SELECT HI_SUBJECT FROM QV_HISTORY WHERE HI_CONTROL = 'g-1'")).toStdString(),
            "O'Hara called");
  EXPECT_EQ(text(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE JOIN QV_HISTORY ON HI_NO_KEY = NO_KEY WHERE "
                                "HI_CONTROL = 'g-1'"))
                .toStdString(),
            "Note of O'Hara called");
  // The same file again, and one whose date lies half a second later.
  TQVHistoryImportCounts second = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
  EXPECT_EQ(second.Added, 0);
  // Only the three stored histories count as present; the missing and refused entries left nothing
  // behind to be found.
  EXPECT_EQ(second.Present, 3);
  // Guid and subject stay the same and only the time moves, from 9:30:00 to 9:30:00.5. It must
  // still be taken for the stored history, so Ann keeps two.
  const QString later = writeFile(QStringLiteral("later.xml"),
                                  QStringLiteral(R"([[[%1,"g-1","%2","O'Hara called"]]])").arg(ann).arg(dateText(9, 500)));
  EXPECT_EQ(TQVHistoryXmlImport::ImportHistoryFromXML(filler(), later).Present, 1);
  EXPECT_EQ(histories(ann), 2);
  EXPECT_TRUE(second.Summary().startsWith(QStringLiteral("Import History completed: 0 added, 3 already present")));
}

TEST_P(ImportHistoryXml, ADamagedOrForeignFileWritesNothingAndAContactNotOursIsRefused)
{
  TGermanDesktop desktop;
  const int ann = person(QStringLiteral("Ann"));
  const QString json = QStringLiteral(R"([[[%1,"g-1","%2","One"],[%1,"g-2","%2","Two"]]])").arg(ann).arg(dateText(9));
  const QString path = writeFile(QStringLiteral("h.xml"), json);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray whole = file.readAll();
  file.close();
  const QString cut = fDir.filePath(QStringLiteral("cut.xml"));
  QFile cutFile(cut);
  ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
  // The closing tags of HList-1, NODE-0, Data and Quorvane take 10 + 9 + 7 + 11 = 37 bytes, so 40
  // bytes also remove the "Two" of the last note. The first history is still whole in the file;
  // that none is stored shows that nothing is written before the file has been read to its end.
  cutFile.write(whole.left(whole.size() - 40));
  cutFile.close();
  TQVHistoryImportCounts damaged = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), cut);
  EXPECT_FALSE(damaged.Read);
  EXPECT_TRUE(damaged.Error.contains(QStringLiteral("line"))) << damaged.Error.toStdString();
  EXPECT_EQ(histories(ann), 0);
  // The same entries with major version 10 instead of 9, so the version alone causes the refusal.
  const QString foreign = writeFile(QStringLiteral("v10.xml"), json, QStringLiteral("10"));
  EXPECT_EQ(TQVHistoryXmlImport::ImportHistoryFromXML(filler(), foreign).Error.toStdString(), "Bad XML structure");
  EXPECT_EQ(histories(ann), 0);

  auto rights = std::make_unique<TFakeFillerRights>();
  rights->ReadOnly = {ann};
  // The filler takes over the rights model, so what it should answer is set before the move.
  filler()->SetRightsModel(std::move(rights));
  // Security is on only around this import of the undamaged file. Both of its histories belong to
  // Ann, who is read-only here, hence two refused.
  db().SetSecurity(true);
  TQVHistoryImportCounts refused = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
  db().SetSecurity(false);
  EXPECT_EQ(refused.Refused, 2);
  EXPECT_EQ(histories(ann), 0);
}

TEST_P(ImportHistoryXml, ANoteComesBackFromTheExportCharacterForCharacter)
{
  TGermanDesktop desktop;
  const int ann = person(QStringLiteral("Ann"));
  // An XML parser hands on CR LF and a lone CR as LF, so the breaks in these notes survive only if
  // the export protects them. The other notes try blanks and tabs at the ends, markup characters,
  // the "]]>" that closes a CDATA section, characters beyond 16 bits, and a long text ending in a
  // break.
  const QString cases[] = {
      QStringLiteral("Called back.\r\nWants the offer\r\nby Friday."),
      QStringLiteral("Imported\nwith line feeds\n"),
      QStringLiteral("Old\rMac\r"),
      QStringLiteral("\r\n\r\nBlank lines first, blanks last   "),
      QStringLiteral("\tTabbed\tcolumns\t"),
      QStringLiteral("<R&D> \"quoted\" ]]> end"),
      QStringLiteral("Grüße 😀 東京都 📎"),
      QStringLiteral("x").repeated(700) + QStringLiteral("\r\n"),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    TQVHistory h;
    h.SetHistType(htNote);
    // The subjects RT0 to RT7 tie each note to its case and let the statements below pick out just
    // these histories.
    h.SetSubject(QStringLiteral("RT%1").arg(i));
    h.SetCreator(QStringLiteral("tester"));
    h.HistNote()->SetNote(cases[i]);
    ASSERT_EQ(TCU::CreateHistoryEvent(filler(), {QString::number(ann)}, &h), 1);
  }
  const QString path = fDir.filePath(QStringLiteral("round.xml"));
  // The range from 2000 to 2100 is wide enough to take in histories dated at the moment of the
  // test.
  TQVHistoryXmlWriter writer(*filler());
  const TQVExportResult written = writer.Run({QString::number(ann)}, QVDateTime::Encode(2000, 1, 1),
                                             QVDateTime::Encode(2100, 1, 1), path, nullptr);
  ASSERT_TRUE(written.Written) << written.Error.toStdString();
  QProcess lint;
  // A second parser confirms that the file is well formed, so an export that only our own reader
  // accepts would fail. With --noout it prints no document, and it exits non-zero on an error.
  lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
  ASSERT_TRUE(lint.waitForFinished(30000));
  EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().toStdString();

  const QString notes = QStringLiteral("SELECT NO_KEY FROM QV_NOTE JOIN QV_HISTORY ON HI_NO_KEY = NO_KEY WHERE "
                                       "HI_SUBJECT LIKE 'RT%'");
  // The keys must be read before the deletes: the notes are found through their histories, and
  // once those are gone nothing here leads to them. The size check also keeps the IN list below
  // from being empty.
  const QStringList noteKeys = column(notes);
  ASSERT_EQ(noteKeys.size(), qsizetype(std::size(cases)));
  db().ExecuteSQL(QStringLiteral("DELETE FROM QV_HISTORY WHERE HI_SUBJECT LIKE 'RT%'"));
  db().ExecuteSQL(QStringLiteral("DELETE FROM QV_NOTE WHERE NO_KEY IN (%1)").arg(noteKeys.join(',')));
  // With the originals gone, what is read back below can only come from the file.
  ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM QV_HISTORY WHERE HI_SUBJECT LIKE 'RT%'")), 0);

  const TQVHistoryImportCounts counts = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
  ASSERT_TRUE(counts.Read) << counts.Error.toStdString();
  EXPECT_EQ(counts.Added, int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(text(QStringLiteral("SELECT NO_NOTE FROM QV_NOTE JOIN QV_HISTORY ON HI_NO_KEY = NO_KEY WHERE "
                                  "HI_SUBJECT = 'RT%1'")
                       .arg(i)),
              cases[i]);
  }
}

// XML 1.0 holds no control character but tab and the breaks: a word
// processor's manual break (a vertical tab) travels as a line break, and a
// history whose form feed is left out is named in the export's result.
TEST_P(ImportHistoryXml, AManualBreakTravelsAsABreakAndWhatTheFileCannotHoldIsNamed)
{
  TGermanDesktop desktop;
  const int ann = person(QStringLiteral("Ann"));
  // Back is the note expected from the file: the vertical tab turns into CR LF, while the form
  // feed vanishes and its neighbours close up, "page" and "next" becoming "pagenext".
  const struct
  {
    const char *Subject;
    QString Note, Back;
  } cases[] = {
      {"VT", QStringLiteral("line\u000Bbreak"), QStringLiteral("line\r\nbreak")},
      {"FF", QStringLiteral("page\u000Cnext"), QStringLiteral("pagenext")},
  };
  for (const auto &c : cases) {
    TQVHistory h;
    h.SetHistType(htNote);
    h.SetSubject(QLatin1String(c.Subject));
    h.HistNote()->SetNote(c.Note);
    ASSERT_EQ(TCU::CreateHistoryEvent(filler(), {QString::number(ann)}, &h), 1);
  }
  const QString path = fDir.filePath(QStringLiteral("controls.xml"));
  TQVHistoryXmlWriter writer(*filler());
  const TQVExportResult written = writer.Run({QString::number(ann)}, QVDateTime::Encode(2000, 1, 1),
                                             QVDateTime::Encode(2100, 1, 1), path, nullptr);
  ASSERT_TRUE(written.Written) << written.Error.toStdString();
  // Only the form feed counts as a loss. The vertical tab is replaced by a break, so its history
  // must not be named.
  ASSERT_EQ(written.Problems.size(), 1) << written.Problems.join('\n').toStdString();
  EXPECT_TRUE(written.Problems.first().contains(QStringLiteral("\"FF\""))) << written.Problems.first().toStdString();
  EXPECT_FALSE(written.Problems.first().contains(QStringLiteral("\"VT\"")));
  // Reads the file without storing it, so the notes compared are those the file itself yields.
  QList<QList<TQVXmlHistory>> contacts;
  QString error;
  ASSERT_TRUE(TQVHistoryXmlImport::ReadFile(path, contacts, error)) << error.toStdString();
  ASSERT_EQ(contacts.size(), 1);
  for (const auto &c : cases)
    for (const TQVXmlHistory &h : contacts.first())
      if (h.Subject == QLatin1String(c.Subject))
        EXPECT_EQ(h.Note, c.Back) << c.Subject;
}

// The file carries histories to a database on another desktop: a German
// export read on an American desktop and the other way round gives the
// same moments, days before and after the 12th alike.
TEST_P(ImportHistoryXml, HistoryDatesComeBackTheSameOnADesktopOfTheOtherDateOrder)
{
  const QLocale german(QLocale::German, QLocale::Germany), american(QLocale::English, QLocale::UnitedStates);
  const int ann = person(QStringLiteral("Ann"));
  // 4 March, 5 January and 12 November would each become another day if day and month were
  // swapped; the 14th, 25th and 13th could not be read at all that way. The times include
  // midnight, one second after it and the last second of a day.
  const TDateTime moments[] = {
      QVDateTime::Encode(2026, 3, 4, 9, 5, 6),     QVDateTime::Encode(2026, 1, 5),
      QVDateTime::Encode(2026, 3, 14, 17, 45, 1),  QVDateTime::Encode(2026, 12, 25, 23, 59, 59),
      QVDateTime::Encode(2026, 11, 12, 0, 0, 1),   QVDateTime::Encode(2026, 2, 13, 12, 0, 0),
  };
  const struct
  {
    QLocale From, To;
  } ways[] = {{german, american}, {american, german}};
  for (const auto &way : ways) {
    SCOPED_TRACE(way.From.name().toStdString() + " to " + way.To.name().toStdString());
    const QString path = fDir.filePath(way.From.name() + QStringLiteral(".xml"));
    {
      // The first locale holds only while the histories are made and exported. The block must end
      // before the import, which runs under the other one.
      TDesktopLocale desktop(way.From);
      for (size_t i = 0; i < std::size(moments); ++i) {
        TQVHistory h;
        h.SetHistType(htNote);
        h.SetSubject(QStringLiteral("DT%1").arg(i));
        h.SetDate(moments[i]);
        h.SetUseHistDate(true);
        ASSERT_EQ(TCU::CreateHistoryEvent(filler(), {QString::number(ann)}, &h), 1);
        // Makes sure the chosen moment was stored before the export is judged. A TDateTime counts
        // days and a day has 86400e3 milliseconds, so the tolerance is half a millisecond.
        ASSERT_NEAR(storedDate(h.Subject()), moments[i], 0.5 / 86400e3);
      }
      TQVHistoryXmlWriter writer(*filler());
      const TQVExportResult written = writer.Run({QString::number(ann)}, QVDateTime::Encode(2000, 1, 1),
                                                 QVDateTime::Encode(2100, 1, 1), path, nullptr);
      ASSERT_TRUE(written.Written) << written.Error.toStdString();
    }
    // Without this the import would find the originals present and add none.
    QVTestExec(db(), {QStringLiteral("DELETE FROM QV_HISTORY WHERE HI_SUBJECT LIKE 'DT%'")});
    TDesktopLocale desktop(way.To);
    const TQVHistoryImportCounts counts = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
    ASSERT_TRUE(counts.Read) << counts.Error.toStdString();
    EXPECT_EQ(counts.Added, int(std::size(moments))) << counts.Summary().toStdString();
    EXPECT_EQ(counts.Failed, 0);
    for (size_t i = 0; i < std::size(moments); ++i)
      EXPECT_NEAR(storedDate(QStringLiteral("DT%1").arg(i)), moments[i], 0.5 / 86400e3) << i;
    // The second way creates DT0 to DT5 again, so those of the first must be gone or storedDate()
    // could read an old row.
    QVTestExec(db(), {QStringLiteral("DELETE FROM QV_HISTORY WHERE HI_SUBJECT LIKE 'DT%'")});
  }
}

// A file that gives its dates only in a desktop's form: a date that two
// date orders read differently is refused by name and counted as failed,
// never stored as a guess; one that reads one way only is taken.
TEST_P(ImportHistoryXml, ADesktopDateThatReadsTwoWaysIsRefusedByName)
{
  TDesktopLocale desktop(QLocale(QLocale::English, QLocale::UnitedStates));
  const int ann = person(QStringLiteral("Ann"));
  // In the first three texts both numbers are 12 or less and differ, so each names two days; even
  // the one in the American desktop's own form is refused. A 14 can only be a day, a leading year
  // settles the order, and 12.12. is the same day either way. 9:05:06 PM is stored as 21:05:06.
  const struct
  {
    const char *Text, *Subject;
    TDateTime Stored; // < 0: refused
  } cases[] = {
      {"04.03.2026 09:05:06", "four three", -1},
      {"05.01.2026", "five one", -1},
      {"3/4/2026 9:05:06 AM", "three four", -1},
      {"14.03.2026 09:05:06", "day fourteen", QVDateTime::Encode(2026, 3, 14, 9, 5, 6)},
      {"3/14/2026 9:05:06 PM", "month three", QVDateTime::Encode(2026, 3, 14, 21, 5, 6)},
      {"2026-03-04 09:05:06", "year first", QVDateTime::Encode(2026, 3, 4, 9, 5, 6)},
      {"12.12.2026", "same both ways", QVDateTime::Encode(2026, 12, 12)},
  };
  QStringList entries;
  // Puts all seven texts under one contact, so the import must go on past the refused ones to
  // reach the four it can take.
  for (size_t i = 0; i < std::size(cases); ++i)
    entries << QStringLiteral(R"([%1,"g-%2","%3","%4"])").arg(ann).arg(i).arg(QLatin1String(cases[i].Text),
                                                                               QLatin1String(cases[i].Subject));
  const QString path = writeFile(QStringLiteral("desktop.xml"), QStringLiteral("[[%1]]").arg(entries.join(',')));
  const TQVHistoryImportCounts counts = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
  ASSERT_TRUE(counts.Read) << counts.Error.toStdString();
  EXPECT_EQ(counts.Added, 4) << counts.Summary().toStdString();
  EXPECT_EQ(counts.Failed, 3);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Text);
    if (c.Stored < 0) {
      EXPECT_EQ(storedDate(QLatin1String(c.Subject)), -1);
      // A refused history must be findable by the user, so the summary has to give its subject in
      // quotes.
      EXPECT_TRUE(counts.Summary().contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.Subject))))
          << counts.Summary().toStdString();
    } else {
      EXPECT_NEAR(storedDate(QLatin1String(c.Subject)), c.Stored, 0.5 / 86400e3);
    }
  }
  // "04.03.2026" and "3/4/2026" can each mean 4 March or 3 April. The summary must spell out both
  // readings with the month as a word, which no date order can change.
  EXPECT_TRUE(counts.Summary().contains(QStringLiteral("March 4, 2026"))) << counts.Summary().toStdString();
  EXPECT_TRUE(counts.Summary().contains(QStringLiteral("April 3, 2026"))) << counts.Summary().toStdString();
}

// A history's date reads back as the file wrote it whatever order the
// server reads dates in: on PostgreSQL a database set to day-first dates,
// where a month-first text of the 25th of December names no day at all.
// (A file's desktop date that two orders read differently is refused by
// the import itself, so the day is one every order reads alike.)
TEST_P(ImportHistoryXml, ADateReadsBackAsWrittenUnderADayFirstDateStyle)
{
  if (GetParam() == QVTestEngine::PostgreSQL) {
    QVTestExec(db(), {QStringLiteral("DO $$ BEGIN EXECUTE format('ALTER DATABASE %I SET DateStyle = %L', "
                                     "current_database(), 'SQL, DMY'); END $$")});
    // PostgreSQL applies a database's setting to new sessions only, so the connection is closed
    // and opened again. The query below confirms that the new session has it.
    db().SetConnected(false);
    db().SetConnected(true);
    ASSERT_TRUE(db().Connected()) << db().ConnectErrors.toStdString();
    ASSERT_TRUE(text(QStringLiteral("SELECT current_setting('DateStyle')")).contains(QLatin1String("DMY")));
  }
  const int ann = person(QStringLiteral("Ann"));
  const TDateTime written = QVDateTime::Encode(2026, 12, 25, 19, 29, 6, 0);
  const QString path = writeFile(QStringLiteral("dmy.xml"), QStringLiteral(R"([[[%1,"g-dmy","%2","Call"]]])")
                                                               .arg(ann)
                                                               .arg(QVDateTime::DateTimeText(written)));
  const TQVHistoryImportCounts counts = TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path);
  ASSERT_EQ(counts.Added, 1) << counts.Error.toStdString();
  auto a = db().ExecuteSQL(QStringLiteral("SELECT HI_DATE FROM QV_HISTORY WHERE HI_CONTROL = 'g-dmy'"));
  ASSERT_TRUE(a->ExecSuccess && a->DataSet()->First()) << a->ExecErrors.toStdString();
  EXPECT_EQ(QVDateTime::DateTimeText(a->DataSet()->Field(0).AsDateTime()), QVDateTime::DateTimeText(written));
  // Loaded again, the same entry is found by its date and not added twice.
  EXPECT_EQ(TQVHistoryXmlImport::ImportHistoryFromXML(filler(), path).Present, 1);
}

// The suite further down only reads files, so it is a plain TEST that runs once instead of once
// per engine.
QV_INSTANTIATE_ENGINE_TEST(ImportHistoryXml);

namespace
{

// Leaves Quorvane and Data open; whoever appends entries must close both, unless the file is meant
// to be broken.
const QByteArray kHistoryRoot = "<Quorvane Author=\"Quorvane\" MinVerMajor=\"9\" MinVerMinor=\"2\"><Data>";

// The note goes in unescaped, so a caller can pass an entity reference or a CDATA section as
// markup. Contact and index together keep each guid unique, for instance g-1-0, and the year-first
// date reads the same on any desktop.
QByteArray historyEntry(int aContact, int aIndex, const QByteArray &aNote)
{
  return "<HList-" + QByteArray::number(aIndex) + " DBKey=\"5\" OwnerDBKey=\"" + QByteArray::number(aContact) +
         "\" GuidKey=\"g-" + QByteArray::number(aContact) + "-" + QByteArray::number(aIndex) +
         "\" Type=\"3\" Creator=\"tester\" Date=\"2026-01-05 10:00:00\" TimeStamp=\"2026-01-05 10:00:00\" "
         "Subject=\"S\" RO=\"0\">" + aNote + "</HList-" + QByteArray::number(aIndex) + ">";
}

} // namespace

// The history file is walked without recursion, its nesting, its size and
// its entities checked as they come: each hostile file is refused with its
// name and the limit or the real cause, within a memory cap; a real-sized
// export still reads.
TEST(ImportHistoryXmlFile, AHostileHistoryFileIsRefusedWithinAMemoryCap)
{
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("hostile.xml"));
  // Entity a is ten characters, and each of b to j refers ten times to the one before it: b gives
  // 100 characters, c gives 1,000 and j gives 10 to the power of 10, from a few hundred bytes of
  // text.
  QByteArray laughs = "<!DOCTYPE Quorvane [<!ENTITY a \"aaaaaaaaaa\">";
  for (int i = 1; i < 10; ++i)
    laughs += "<!ENTITY " + QByteArray(1, char('a' + i)) + " \"" +
              QByteArray(10, '&').replace("&", "&" + QByteArray(1, char('a' + i - 1)) + ";") + "\">";
  laughs += "]>";
  struct TCase
  {
    const char *Name;
    QByteArray Text;
    qint64 Size; // > 0: the file is made this large (sparse) instead
    const char *Error;
  };
  // Each text must reach the check it is meant for. The 600,000 x become 200,000 opening tags that
  // are never closed, so the depth has to stop the reader before the missing ends do.
  const TCase cases[] = {
      {"elements nested 200,000 deep", kHistoryRoot + QByteArray(200'000 * 3, 'x').replace("xxx", "<a>"), 0,
       "Deepest XML Nesting"},
      {"an entity defined outside the file",
       "<!DOCTYPE Quorvane [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>" + kHistoryRoot + "<NODE-0>" +
           historyEntry(1, 0, "&ext;") + "</NODE-0></Data></Quorvane>",
       0, "&ext;"},
      {"entities that expand to ten thousand million characters",
       laughs + kHistoryRoot + "<NODE-0>" + historyEntry(1, 0, "&j;") + "</NODE-0></Data></Quorvane>", 0,
       "hostile.xml"},
      {"a file of 2.1 GB", {}, 2100LL << 20, "Largest History File (MB)"},
      {"200,000 attributes on one history", [] {
         // The names a0, a1 and so on differ because a repeated attribute is an error in XML by
         // itself, which would hide the limit being tested.
         QByteArray attributes;
         for (int i = 0; i < 200'000; ++i)
           attributes += " a" + QByteArray::number(i) + "=\"\"";
         return kHistoryRoot + "<NODE-0><History" + attributes + "/></NODE-0></Data></Quorvane>";
       }(),
       0, "Options\\Limits\\Most XML Attributes"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      file.write(c.Text);
      // Growing the file by resize leaves a hole instead of written data, so 2,202,009,600 bytes
      // cost hardly any disk space where the file system supports it.
      if (c.Size > 0)
        ASSERT_TRUE(file.resize(c.Size));
    }
    // What the child returns as text is all that comes back, so the list and the error live inside
    // the lambda. A file that was accepted gives "read", which fails both searches below.
    const TQVCappedRun run = QVRunWithMemoryCap(200LL << 20, [&] {
      QList<QList<TQVXmlHistory>> contacts;
      QString error;
      return TQVHistoryXmlImport::ReadFile(path, contacts, error) ? std::string("read") : error.toStdString();
    });
    ASSERT_FALSE(run.Crashed) << "status " << run.Status;
    EXPECT_NE(run.Output.find(c.Error), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("hostile.xml"), std::string::npos) << run.Output;
    QFile::remove(path);
  }

  // Ten thousand contacts of five histories each, a note of 200 characters
  // apiece.
  const QString real = dir.filePath(QStringLiteral("real.xml"));
  {
    // The block closes the file, and so flushes it, before ReadFile() opens it.
    QFile file(real);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kHistoryRoot);
    // This makes 50,000 histories with ten million characters of notes, written one contact at a
    // time so that only one node is held in memory.
    for (int c = 0; c < 10'000; ++c) {
      QByteArray node = "<NODE-" + QByteArray::number(c) + ">";
      for (int h = 0; h < 5; ++h)
        node += historyEntry(c + 1, h, "<![CDATA[" + QByteArray(200, 'n') + "]]>");
      file.write(node + "</NODE-" + QByteArray::number(c) + ">");
    }
    file.write("</Data></Quorvane>");
  }
  QList<QList<TQVXmlHistory>> contacts;
  QString error;
  ASSERT_TRUE(TQVHistoryXmlImport::ReadFile(real, contacts, error)) << error.toStdString();
  ASSERT_EQ(contacts.size(), 10'000);
  EXPECT_EQ(contacts.last().size(), 5);
  // Exactly 200: the CDATA marks are markup and must not end up in the note.
  EXPECT_EQ(contacts.last().last().Note.size(), 200);
}
