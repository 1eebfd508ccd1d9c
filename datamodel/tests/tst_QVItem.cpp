/*
 * Tests the save protocol that records share, using a minimal record over QV_PHONE and a list of
 * such records. A setter marks the record as modified, SaveToDB asks MakeSQL for a statement and
 * executes it, and RefreshAfterSave reads the server's time stamp back. When another writer has
 * taken the chosen key, MakeSQL is called again for a new one, which the tests observe through a
 * call counter and a hook. The in-memory tests cover GUIDs, change marks, owner keys and list
 * handling; the engine tests check the rows with plain SQL.
 */
#include "QVContactManager.h"
#include "QVItem.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"
#include "QVLogs.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QDateTime>
#include <QSet>
#include <QThread>
#include <QUuid>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

namespace {

// A small record over QV_PHONE that writes the statements the way every
// record class does, so the shared save protocol can be tried on its own.
class TTestRow : public TQVItem
{
public:
  const QString &Text() const { return fText; }
  // Change marks the record as modified only if the value differs and the record is not in
  // creation mode.
  void SetText(const QString &aValue) { Change(fText, aValue); }

  // Runs after the statement is built and before it executes.
  std::function<void(TTestRow &)> AfterMakeSQL;
  // Counts calls that return no statement too. A test reads 1 as a single attempt and 2 as one
  // retry under a new key.
  int MakeSQLCalls = 0;

  // Builds an UPDATE when the record has a key and an INSERT otherwise, or returns an empty text
  // when there is nothing to write. The key chosen for an INSERT goes only into fInsertKey.
  // DBKey() stays -1 until the row is stored, so a repeated call after a collision takes the
  // INSERT branch again.
  QString MakeSQL(TQVQuery *aDS) override
  {
    ++MakeSQLCalls;
    if (!fModified)
      return {};
    // The expression for the current time depends on the engine, so the provider is needed in both
    // branches.
    const TADOProviderType p = ProviderOf(aDS);
    QString sql;
    if (DBKey() > 0) {
      sql = QStringLiteral("UPDATE QV_PHONE Set PH_NA_KEY = ") + KeyText(OwnerDBKey()) +
            QStringLiteral(",PH_DESCRIPTION = ") + SQLQuotedStr(Description()) + QStringLiteral(",PH_PHONE = ") +
            SQLQuotedStr(fText) + QStringLiteral(",PH_CONTROL = ") + SQLQuotedStr(GuidKey()) +
            QStringLiteral(",PH_TIMESTAMP = ") + SQLCurrentTimestamp(p) + QStringLiteral(" WHERE PH_KEY = ") +
            KeyText(DBKey());
    } else {
      // Asked for anew on each call, which is what gives a retry a different key. A negative
      // result means there is no key to build a statement with.
      fInsertKey = MakePrimKey(QStringLiteral("QV_PHONE"), QStringLiteral("PH_KEY"), aDS);
      if (fInsertKey < 0)
        return {};
      sql = QStringLiteral("INSERT into QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_PHONE,PH_RO,PH_CONTROL,"
                           "PH_TIMESTAMP) Values (") +
            KeyText(fInsertKey) + QLatin1Char(',') + KeyText(OwnerDBKey()) + QLatin1Char(',') +
            SQLQuotedStr(Description()) + QLatin1Char(',') + SQLQuotedStr(fText) + QStringLiteral(",0,") +
            SQLQuotedStr(GuidKey()) + QLatin1Char(',') + SQLCurrentTimestamp(p) + QStringLiteral(") ");
    }
    // At this point the key is chosen but the row is not yet written, which is the gap in which
    // another connection can take the same key.
    if (AfterMakeSQL)
      AfterMakeSQL(*this);
    return sql;
  }

  bool DeleteFromDB(TQVQuery *aDS) override
  {
    return DeleteRow(QStringLiteral("QV_PHONE"), QStringLiteral("PH_KEY"), aDS);
  }

  // Only the time stamp is read back, because the server computed it; the other columns were
  // written from the record's own values.
  bool RefreshAfterSave(TQVQuery *aDS) override
  {
    return RefreshColumns(aDS, QStringLiteral("QV_PHONE"), QStringLiteral("PH_KEY"), {QStringLiteral("PH_TIMESTAMP")},
                          [this](const TQVQuery &q) { SetTimeStamp(q.FieldByName(QStringLiteral("PH_TIMESTAMP")).AsDateTime()); });
  }

private:
  QString fText;
};

class TTestList : public TQVList
{
public:
  // The record class is handed to the base list so that its New() can create rows of the right
  // type.
  explicit TTestList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TTestRow>()) {}
  QV_TYPED_LIST_ACCESSORS(TTestRow, GetRow)
};

// ---------------------------------------------------------------------------
// In memory

TEST(QVItem, NewRecordStartsEmptyWithItsOwnGuid)
{
  TTestRow a, b;
  // MakeSQL treats only keys above 0 as stored, so -1 leads a new record to an INSERT.
  EXPECT_EQ(a.DBKey(), -1);
  EXPECT_EQ(a.OwnerDBKey(), -1);
  EXPECT_EQ(a.InsertKey(), -1);
  EXPECT_EQ(a.WriteMode(), wmLocal);
  EXPECT_FALSE(a.Modified());
  EXPECT_FALSE(a.DeletionFlag());
  EXPECT_NE(a.GuidKey(), b.GuidKey());
}

TEST(QVGUID, ControlHasNoBracesAndThirtySixUpperCaseCharacters)
{
  const QString g = TQVGUID::GenerateControl();
  // 32 hexadecimal digits and 4 hyphens make 36 characters in 5 groups.
  EXPECT_EQ(g.size(), 36);
  EXPECT_FALSE(g.contains(QLatin1Char('{')) || g.contains(QLatin1Char('}')));
  EXPECT_EQ(g, g.toUpper());
  EXPECT_EQ(g.split(QLatin1Char('-')).size(), 5);
}

// GUIDs come from the clock and a buffer of random bytes: across several
// refills each is a well-formed UUID and none repeats, one made in a later
// millisecond sorts after the earlier ones as text (so an index takes it at
// its end), and a forked process (which starts with a copy of the buffer)
// makes other GUIDs than its parent.
TEST(QVGUID, ControlsAreTimeOrderedUuidsThatNeverRepeatAlsoAcrossAFork)
{
  QSet<QString> seen;
  for (int i = 0; i < 2000; ++i) {
    const QString g = TQVGUID::GenerateControl();
    const QUuid u = QUuid::fromString(g);
    ASSERT_FALSE(u.isNull()) << g.toStdString();
    // The version digit opens the third group: 8 digits, a hyphen, 4 digits and a hyphen take
    // positions 0 to 13.
    EXPECT_EQ(g.at(14), QLatin1Char('7')) << "version 7: " << g.toStdString();
    EXPECT_EQ(u.variant(), QUuid::DCE) << g.toStdString();
    // Converting back to text catches forms that the parser would accept but that are not written
    // this way, such as lower case or braces.
    EXPECT_EQ(g, u.toString(QUuid::WithoutBraces).toUpper());
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 2000);
  // Within one millisecond the order is the random part's; across
  // milliseconds it follows the clock.
  const QString before = TQVGUID::GenerateControl();
  // Three milliseconds make sure the two GUIDs carry different clock values; within one
  // millisecond their order would be random.
  QThread::msleep(3);
  const QString after = TQVGUID::GenerateControl();
  EXPECT_LT(before, after);
  // The first 48 bits are the milliseconds since 1970. The first 8 digits are the upper 32 bits,
  // and the 4 digits after the hyphen at position 8 are the lower 16. A text starting
  // "00000001-0002" gives 65536 + 2 = 65538.
  const qint64 ms = before.left(8).toLongLong(nullptr, 16) << 16 | before.mid(9, 4).toLongLong(nullptr, 16);
  EXPECT_LE(qAbs(ms - QDateTime::currentMSecsSinceEpoch()), 60000) << "the clock's milliseconds lead the text";

  int pipeEnds[2];
  // The pipe has to exist before the fork so that both processes hold its ends.
  ASSERT_EQ(pipe(pipeEnds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child makes one GUID from its copied state, sends it and leaves by _exit. A normal return
  // would run the remaining tests a second time in the child.
  if (child == 0) {
    const QByteArray g = TQVGUID::GenerateControl().toLatin1();
    const bool written = write(pipeEnds[1], g.constData(), size_t(g.size())) == g.size();
    _exit(written ? 0 : 1);
  }
  // With the parent's writing end closed, read returns at end of file if the child dies without
  // writing; otherwise it would wait for ever.
  close(pipeEnds[1]);
  const QString parent = TQVGUID::GenerateControl();
  char buffer[64] = {};
  const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer - 1);
  close(pipeEnds[0]);
  int status = 0;
  // The child is collected before the assertion below, which may leave the test early.
  waitpid(child, &status, 0);
  ASSERT_EQ(got, 36);
  EXPECT_NE(QString::fromLatin1(buffer, int(got)), parent);
}

TEST(QVItem, SettersMarkOnlyRealChangesOutsideCreation)
{
  TTestRow r;
  r.SetDescription(QString());
  EXPECT_FALSE(r.Modified()) << "an equal value marks nothing";
  // Creation mode is for filling a record from its row: values are taken over without counting as
  // changes.
  r.SetWriteMode(wmCreation);
  r.SetDescription(QStringLiteral("Office"));
  r.SetDBKey(7);
  EXPECT_FALSE(r.Modified()) << "filling from a row marks nothing";
  r.SetWriteMode(wmLocal);
  r.SetDescription(QStringLiteral("office"));
  EXPECT_TRUE(r.Modified()) << "texts compare case-sensitively";
}

TEST(QVItem, AssignCopiesValuesButNotOwnerOrList)
{
  TTestList list;
  TTestRow *src = list.New();
  TTestRow owner;
  src->SetOwner(&owner);
  src->SetDBKey(12);
  src->SetDescription(QStringLiteral("Home"));
  src->SetTimeStamp(45000.5);
  src->SetExecError(QStringLiteral("x"));
  TTestRow dst;
  dst.Assign(*src);
  EXPECT_EQ(dst.DBKey(), 12);
  EXPECT_EQ(dst.GuidKey(), src->GuidKey());
  EXPECT_EQ(dst.Description(), QStringLiteral("Home"));
  EXPECT_EQ(dst.TimeStamp(), 45000.5);
  EXPECT_EQ(dst.ExecError(), QStringLiteral("x"));
  EXPECT_TRUE(dst.Modified());
  // The source has both an owner and a list, so two null pointers here show that neither was
  // copied.
  EXPECT_EQ(dst.Owner(), nullptr);
  EXPECT_EQ(dst.OwnerList(), nullptr);
}

TEST(QVItem, OwnerKeyComesFromStoredKeyThenOwnerThenList)
{
  // The keys 40, 41 and 99 differ so that each result shows where it came from: 41 from the list,
  // 40 from the owner, 99 from the record itself.
  TTestRow contact;
  contact.SetDBKey(40);
  TTestList list(&contact);
  list.SetDBKey(41);
  TTestRow *r = list.New();
  EXPECT_EQ(r->OwnerDBKey(), 41) << "without a stored key or owner: the list's key";
  r->SetOwner(&contact);
  EXPECT_EQ(r->OwnerDBKey(), 40);
  r->SetOwnerDBKey(99);
  EXPECT_EQ(r->OwnerDBKey(), 99);

  // This setting is global, so it is reset right after the check. EXPECT continues after a
  // failure, which makes sure the reset is reached.
  QVRecords().NoCollaborationMode = true;
  EXPECT_EQ(r->OwnerDBKey(), 40) << "without collaboration the stored key is ignored";
  QVRecords().NoCollaborationMode = false;
}

TEST(QVList, DeleteMovesRecordsToDeletedItemsAndIgnoresBadIndexes)
{
  TTestList list;
  TTestRow *a = list.New();
  TTestRow *b = list.New();
  // The key is set in creation mode and b's mark is cleared by hand, so that ModifiedItem() starts
  // out false and the later true can only come from the removal.
  a->SetWriteMode(wmCreation);
  a->SetDBKey(5);
  a->SetWriteMode(wmLocal);
  b->SetGuidKey(QStringLiteral("abc"));
  b->SetModified(false);
  EXPECT_FALSE(list.ModifiedItem());

  list.Delete(-1);
  // Count() is one past the last index, the nearest invalid one at the upper end.
  list.Delete(list.Count());
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.DeletedItems().Count(), 0);

  list.DeleteByGUID(QStringLiteral("ABC"));
  EXPECT_EQ(list.Count(), 2) << "GUIDs compare case-sensitively";

  // A record in a list deletes itself by moving to the list's deleted items. The object stays
  // alive there, because its key is still needed to delete the row.
  a->Delete();
  EXPECT_EQ(list.Count(), 1);
  ASSERT_EQ(list.DeletedItems().Count(), 1);
  EXPECT_EQ(list.DeletedItems().KeyText(0), QStringLiteral("5"));
  EXPECT_EQ(list.DeletedItems().GetQVItem(0), a);
  EXPECT_EQ(list.DeletedItems().GetQVItem(1), nullptr);
  EXPECT_TRUE(list.ModifiedItem()) << "a removal alone is a change";

  TTestRow lone;
  lone.Delete();
  EXPECT_TRUE(lone.DeletionFlag());
}

TEST(QVList, LookupsAndCursor)
{
  TTestList list;
  EXPECT_EQ(list.First(), nullptr);
  EXPECT_EQ(list.Last(), nullptr);
  TTestRow *a = list.New();
  TTestRow *b = list.New();
  a->SetDescription(QStringLiteral("Main"));
  b->SetDescription(QStringLiteral("Fax"));
  b->SetDBKey(3);
  EXPECT_EQ(list.ItemByDescription(QStringLiteral("main")), nullptr);
  EXPECT_EQ(list.ItemByDescriptionIgnoreCase(QStringLiteral("main")), a);
  EXPECT_EQ(list.ItemByKey(3), b);
  EXPECT_EQ(list.ItemByGUID(a->GuidKey()), a);
  EXPECT_EQ(list.GetRow(2), nullptr);

  // First() returns the record without moving past it, so the following Next() returns the same
  // one again. Last() leaves the cursor at the end.
  EXPECT_EQ(list.First(), a);
  EXPECT_EQ(list.Next(), a);
  EXPECT_EQ(list.Next(), b);
  EXPECT_EQ(list.Next(), nullptr);
  EXPECT_TRUE(list.Eof());
  EXPECT_EQ(list.Last(), b);
  EXPECT_TRUE(list.Eof());
}

TEST(QVItem, SaveWithoutQueryFails)
{
  TTestRow r;
  r.SetDescription(QStringLiteral("x"));
  EXPECT_FALSE(r.SaveToDB(nullptr));
}

// ---------------------------------------------------------------------------
// On every engine

class QVItemSave : public QVEngineTest
{
protected:
  // The base SetUp can skip or fail without leaving this function, so that is checked before the
  // connection is used.
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_PHONE")}));
    fDS = Con().MakeQuery();
  }

  int Scalar(const QString &aSQL) { return Con().ExecuteScalarSQL(aSQL); }
  int RowCount() { return Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE")); }

  std::unique_ptr<TQVQuery> fDS;
};

TEST_P(QVItemSave, NewKeysStartAtOneAndStayUniqueBesideWritersThatTakeTheMaximum)
{
  TTestRow a;
  a.SetDescription(QStringLiteral("Main"));
  ASSERT_TRUE(a.SaveToDB(fDS.get())) << a.ExecError().toStdString();
  EXPECT_EQ(a.DBKey(), 1);
  EXPECT_GT(a.TimeStamp(), 0.0) << "the server's time stamp is read back";

  // An older program takes the maximum plus one, the key this connection
  // would give next.
  QVTestExec(Con(), {QStringLiteral("INSERT INTO QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_RO,PH_CONTROL) "
                                    "VALUES (2,1,'x',0,'g')")});
  TTestRow b;
  b.SetDescription(QStringLiteral("Fax"));
  ASSERT_TRUE(b.SaveToDB(fDS.get())) << b.ExecError().toStdString();
  // The first attempt uses key 2 and collides with the row inserted above; the second takes 3.
  // That is why MakeSQL ran twice.
  EXPECT_EQ(b.DBKey(), 3);
  EXPECT_EQ(b.MakeSQLCalls, 2);
  EXPECT_EQ(RowCount(), 3);
}

TEST_P(QVItemSave, UnmodifiedOrEmptyStatementSavesWithoutWriting)
{
  TTestRow r;
  EXPECT_TRUE(r.SaveToDB(fDS.get()));
  EXPECT_EQ(r.MakeSQLCalls, 0) << "an unmodified record builds nothing";
  TQVItem plain; // builds no statement at all
  plain.SetModified(true);
  // An empty statement counts as a successful save and clears the mark.
  EXPECT_TRUE(plain.SaveToDB(fDS.get()));
  EXPECT_FALSE(plain.Modified());
  EXPECT_EQ(RowCount(), 0);
}

TEST_P(QVItemSave, UpdateOfVanishedRowFailsWithAnErrorText)
{
  TTestRow r;
  r.SetDescription(QStringLiteral("Main"));
  ASSERT_TRUE(r.SaveToDB(fDS.get()));
  QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_PHONE")});
  r.SetDescription(QStringLiteral("Changed"));
  // An UPDATE that matches no row is not an error to the engine, so the save has to notice the
  // missing row itself. The record stays modified, so the change is not taken for stored.
  EXPECT_FALSE(r.SaveToDB(fDS.get()));
  EXPECT_TRUE(r.Modified());
  EXPECT_FALSE(r.ExecError().isEmpty());
  EXPECT_EQ(RowCount(), 0) << "a failed UPDATE must not turn into an INSERT";
}

TEST_P(QVItemSave, KeyTakenByAnotherConnectionIsRetriedUnderANewKey)
{
  for (const bool inTransaction : {false, true}) {
    SCOPED_TRACE(inTransaction ? "inside a transaction" : "without a transaction");
    // SQLite serialises writers: another connection cannot write while this
    // one's transaction reads, so no collision can arise there.
    if (inTransaction && Provider() == ptSQLite)
      continue;
    QVTestExec(Con(), {QStringLiteral("DELETE FROM QV_PHONE")});
    auto other = QVTestConnect(GetParam());
    ASSERT_TRUE(other->Connected());
    TTestRow r;
    r.SetDescription(QStringLiteral("Mine"));
    // Only the first call inserts the foreign row, so the retry is left undisturbed. The key is
    // taken from InsertKey() because DBKey() is still -1 here. The ASSERT returns from the lambda
    // only, not from the test.
    r.AfterMakeSQL = [&other](TTestRow &aRow) {
      if (aRow.MakeSQLCalls != 1)
        return;
      QString err;
      ASSERT_TRUE(other->ExecuteSQL(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY,PH_NA_KEY,PH_DESCRIPTION,PH_RO,"
                                                   "PH_CONTROL) VALUES (%1,1,'theirs',0,'g')")
                                        .arg(aRow.InsertKey()),
                                    err))
          << err.toStdString();
    };
    if (inTransaction) {
      ASSERT_TRUE(Con().BeginTrans());
    }
    // Inside a transaction the failed INSERT must not spoil the caller's work: the retry has to
    // succeed in the same transaction, which is committed afterwards.
    ASSERT_TRUE(r.SaveToDB(fDS.get())) << r.ExecError().toStdString();
    if (inTransaction) {
      ASSERT_TRUE(Con().CommitTrans());
    }
    EXPECT_EQ(r.MakeSQLCalls, 2);
    EXPECT_EQ(RowCount(), 2);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_DESCRIPTION = 'Mine' AND PH_KEY = %1")
                         .arg(r.DBKey())),
              1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MAX(PH_KEY) FROM QV_PHONE")), r.DBKey());
  }
}

TEST_P(QVItemSave, UniqueErrorOnAnotherColumnFailsWithoutTryingOtherKeys)
{
  // Gives the table a second unique column, so a uniqueness error can occur although the key is
  // free.
  ASSERT_TRUE(Con().ExecuteSQL(QStringLiteral("CREATE UNIQUE INDEX UX_TEST_PH_CONTROL ON QV_PHONE (PH_CONTROL)"))
                  ->ExecSuccess);
  TTestRow a;
  a.SetDescription(QStringLiteral("First"));
  ASSERT_TRUE(a.SaveToDB(fDS.get()));
  TTestRow b;
  b.SetGuidKey(a.GuidKey());
  b.SetDescription(QStringLiteral("Second"));
  EXPECT_FALSE(b.SaveToDB(fDS.get()));
  EXPECT_EQ(b.MakeSQLCalls, 1) << "the key was free, so another key would not help";
  // The engines word this error differently, so either term is accepted.
  EXPECT_TRUE(b.ExecError().toUpper().contains(QLatin1String("UNIQUE")) ||
              b.ExecError().toUpper().contains(QLatin1String("DUPLICATE")))
      << b.ExecError().toStdString();
  EXPECT_EQ(b.DBKey(), -1);
  EXPECT_EQ(RowCount(), 1);

  // The same error on an UPDATE is reported at once: no second copy.
  TTestRow c;
  c.SetDescription(QStringLiteral("Third"));
  ASSERT_TRUE(c.SaveToDB(fDS.get()));
  // The INSERT of c has already counted one call; the reset leaves only those of the UPDATE.
  c.MakeSQLCalls = 0;
  c.SetGuidKey(a.GuidKey());
  EXPECT_FALSE(c.SaveToDB(fDS.get()));
  EXPECT_EQ(c.MakeSQLCalls, 1);
  // The rows are those of a and c; b was never stored.
  EXPECT_EQ(RowCount(), 2);
}

TEST_P(QVItemSave, FailedStatementIsWrittenToTheSQLLog)
{
  // Removes an earlier log, so that the marker found below was written by this run. The marker
  // also contains the engine's number, which keeps the runs apart.
  QFile::remove(QVLogFolder() + QStringLiteral("SQL.vzl"));
  TTestRow r;
  // Setting the key in creation mode makes the record look stored, so the save takes the UPDATE
  // branch, which fails because the table has been dropped.
  r.SetWriteMode(wmCreation);
  r.SetDBKey(1);
  r.SetWriteMode(wmLocal);
  r.SetText(QStringLiteral("marker-%1").arg(int(GetParam())));
  QVTestDropTables(Con(), {QStringLiteral("QV_PHONE")});
  EXPECT_FALSE(r.SaveToDB(fDS.get()));
  EXPECT_TRUE(r.ExecError().contains(r.Text()));
  QFile log(QVLogFolder() + QStringLiteral("SQL.vzl"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "no SQL log was written";
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(r.Text()));
}

TEST_P(QVItemSave, QuotesAndBackslashesRoundTrip)
{
  // Engines may differ in whether a backslash escapes the next character, so the text combines it
  // with quotes, doubled quotes and a literal backslash followed by n. The first row of the new
  // table has key 1, which is used to look it up.
  const QString text = QStringLiteral("O'Brien \\ \"x\" \\' '' \\n");
  TTestRow r;
  r.SetDescription(text);
  ASSERT_TRUE(r.SaveToDB(fDS.get())) << r.ExecError().toStdString();
  EXPECT_EQ(Con().FindFieldByField(QStringLiteral("QV_PHONE"), QStringLiteral("PH_KEY"), QStringLiteral("1"),
                                   QStringLiteral("PH_DESCRIPTION")),
            text);
}

TEST_P(QVItemSave, ListSavesChangesAndDeletesRemovedRecordsAtItsNextSave)
{
  TTestRow contact;
  contact.SetDBKey(77);
  TTestList list(&contact);
  list.New()->SetDescription(QStringLiteral("a"));
  list.New()->SetDescription(QStringLiteral("b"));
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(RowCount(), 2);
  // The records have no owner key of their own; 77 comes from the contact the list was created
  // for.
  EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM QV_PHONE WHERE PH_NA_KEY = 77")), 2);

  list.Delete(0);
  EXPECT_EQ(RowCount(), 2) << "removing from the list writes nothing yet";
  ASSERT_TRUE(list.SaveToDB(fDS.get()));
  EXPECT_EQ(RowCount(), 1);
  // The deleted items are dropped once their rows are gone, so a further save does not try to
  // delete them again.
  EXPECT_EQ(list.DeletedItems().Count(), 0);
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PH_KEY FROM QV_PHONE")), list.GetRow(0)->DBKey());
}

QV_INSTANTIATE_ENGINE_TEST(QVItemSave);

} // namespace
