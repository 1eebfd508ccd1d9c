// Going remote with a group of contacts of seven rows each (name, phone,
// address, group membership, note, history, property value), against
// making an empty copy of the same schema and bare prepared INSERTs of every
// table going remote copies, in one transaction; then the sync-up of every
// one of them changed plus a tenth as many new contacts, against bare
// statements doing the same control lookups and writes, a transaction per
// 200 contacts as the sync-up writes them. Same drivers, same run, the
// master on every engine, the copy SQLite. Run by hand:
//   QV_RUN_BENCH=1 bash scripts/test.sh -R bench_RemoteSync -V
// QV_BENCH_CONTACTS sets the group's size (3,000 by default, so that the whole
// benchmark run keeps its time; 10,000 with QV_BENCH_LARGE). Without
// QV_RUN_BENCH it skips itself, so test runs pass over it.

#include "QVDBManager.h"
#include "QVGridIndex.h"
#include "QVRegRdr.h"
#include "QVSync.h"
#include "QVTestEngines.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Each engine's test is one chain in which later steps use what earlier ones left. A filled master
// is copied to SQLite twice, by bare statements into bareCopy and by TQVDBSync into copy. The
// contacts in copy are then changed and new ones added, and that one copy feeds both sync-ups: the
// bare one writes into a second, identically filled master, the product's into the first. A single
// timer is restarted for each measured part, with the filling of the masters and the edits outside
// it.
constexpr int kGroup = 7;
constexpr int kRowsPerInsert = 500;

// A positive QV_BENCH_CONTACTS wins over QV_BENCH_LARGE, which only has to be set, whatever its
// value. A count that is 0, negative or not a number is treated as not given.
int contacts()
{
  const int n = qEnvironmentVariableIntValue("QV_BENCH_CONTACTS");
  return n > 0 ? n : qEnvironmentVariableIsSet("QV_BENCH_LARGE") ? 10000 : 3000;
}

// QString::number writes a decimal point whatever the locale, so scripts can read the figures.
// Times keep three digits, and the ratios ask for two.
QString fmt(double aValue, int aDigits = 3)
{
  return QString::number(aValue, 'f', aDigits);
}

// Joins ready-made "(...)" rows into INSERT statements of at most kRowsPerInsert rows, which keeps
// a single statement from growing with the count. For 1,200 rows that makes statements of 500, 500
// and 200, as mid() stops at the end of the list; an empty list makes no statement.
void insert(TQVADOConnection &aCon, const QString &aHead, const QStringList &aValues)
{
  QStringList sql;
  for (qsizetype i = 0; i < aValues.size(); i += kRowsPerInsert)
    sql << aHead + QStringLiteral(" VALUES ") + aValues.mid(i, kRowsPerInsert).join(QLatin1Char(','));
  QVTestExec(aCon, sql);
}

// The group's rows, seven per contact.
void fill(TQVADOConnection &aCon, int aCount)
{
  // The group and the property definition come first, because the membership rows below refer to
  // key 7 and the value rows to key 900.
  QVTestExec(aCon, {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                   "GR_CONTROL, GR_TIMESTAMP) VALUES (%1, 'Field Sales', 'admin', 0, 'g', "
                                   "'2026-01-15 10:00:00')")
                        .arg(kGroup),
                    QStringLiteral("INSERT INTO QV_PID (PI_KEY, PI_NAME, PI_TYPE, PI_VIEW, PI_CONTROL) VALUES (900, "
                                   "'Region', 1, 1, 'pi900')")});
  QStringList names, phones, addresses, members, notes, histories, values;
  // One number serves as the key in every table and as the link between them: history 5 belongs to
  // contact 5 and points at note 5. The control values differ by their prefix, such as c5, p5 and
  // h5, and are what the sync-up's bare side later looks rows up by.
  for (int k = 1; k <= aCount; ++k) {
    names << QStringLiteral("(%1, 'First', 'Last %1', 'Last %1, First', '2026-01-15 10:00:00', 1, 'c%1', 0, "
                            "'2026-01-15 10:00:00', 1)")
                 .arg(k);
    phones << QStringLiteral("(%1, %1, 'Office', '555-%1', 0, 'p%1')").arg(k);
    addresses << QStringLiteral("(%1, %1, 'Office', '%1 Main Street', 'Springfield', 0, 'a%1')").arg(k);
    // The first arg() fills all three %1 with the contact's number, and the second puts the
    // group's key in for %2.
    members << QStringLiteral("(%1, %2, %1, 'v%1')").arg(k).arg(kGroup);
    notes << QStringLiteral("(%1, 'note %1', 0, 'n%1', '2026-01-15 10:00:00')").arg(k);
    histories << QStringLiteral("(%1, %1, %1, 1, '2026-01-15 10:00:00', 'Call', 'h%1')").arg(k);
    values << QStringLiteral("(%1, 900, %1, 'North', 'd%1')").arg(k);
  }
  insert(aCon,
         QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                        "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_TIMESTAMP, NA_ACTIVE)"),
         names);
  insert(aCon, QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL)"),
         phones);
  insert(aCon,
         QStringLiteral("INSERT INTO QV_ADDRESS (AD_KEY, AD_NA_KEY, AD_DESCRIPTION, AD_ADDR, AD_CITY, AD_RO, "
                        "AD_CONTROL)"),
         addresses);
  insert(aCon, QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL)"), members);
  // Notes go in before the histories, whose HI_NO_KEY refers to them.
  insert(aCon, QStringLiteral("INSERT INTO QV_NOTE (NO_KEY, NO_NOTE, NO_RO, NO_CONTROL, NO_TIMESTAMP)"), notes);
  insert(aCon,
         QStringLiteral("INSERT INTO QV_HISTORY (HI_KEY, HI_NA_KEY, HI_NO_KEY, HI_TYPE, HI_DATE, HI_SUBJECT, "
                        "HI_CONTROL)"),
         histories);
  insert(aCon, QStringLiteral("INSERT INTO QV_PDATA (PD_KEY, PD_PI_KEY, PD_NA_KEY, PD_VARCHAR, PD_CONTROL)"), values);
}

// What going remote copies, in its order: the property structure and the
// configuration whole, then every kind of row of the group's contacts.
const char *const kConfigTables[] = {
    "QV_PID",           "QV_PTAB",          "QV_PTAB_PID",
    "QV_APP_LAUNCHER",  "QV_GROUPS",        "QV_FILTER",
    "QV_CSA",           "QV_DDMODULE",      "QV_DDMODULE_ENTRY",
    "QV_OPTIONS",       "QV_FILTER_TEMPLATE", "QV_FILTER_PROPERTY_DETAIL",
    "QV_FILTER_DETAIL", "QV_OPPORTUNITY_TYPE", "QV_OPPORTUNITY_TEMPLATE",
    "QV_OPPORTUNITY_TEMPLATE_PTAB", "QV_OPPORTUNITY_STATUS", "QV_OPPORTUNITY_RULES",
};
// A macro, so that the compiler can paste the subquery onto the neighbouring string literals. The
// 7 is kGroup written out, here and in the two selects below that don't use the macro; they have
// to change together.
#define QV_GROUP_KEYS "(SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 7)"
// Pairs of a target table and the select that reads its rows from the master. The select's columns
// become the columns of the INSERT, which is why the joined QV_EVENT one asks for QV_EVENT.* and
// leaves out those of QV_NAME_EVENT.
const char *const kContactTables[][2] = {
    {"QV_NAME", "SELECT * FROM QV_NAME WHERE NA_KEY IN " QV_GROUP_KEYS},
    {"QV_ADDRESS", "SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_PHONE", "SELECT * FROM QV_PHONE WHERE PH_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_NAME_LINK", "SELECT * FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY IN " QV_GROUP_KEYS},
    {"QV_PRIMARY", "SELECT * FROM QV_PRIMARY WHERE PR_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_GROUP_NAME", "SELECT * FROM QV_GROUP_NAME WHERE VZ_GR_KEY = 7"},
    {"QV_CALLLIST_NAME", "SELECT * FROM QV_CALLLIST_NAME WHERE CL_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_PDATA", "SELECT * FROM QV_PDATA WHERE PD_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_EVENT",
     "SELECT QV_EVENT.* FROM QV_EVENT, QV_NAME_EVENT WHERE EV_KEY = NE_EV_KEY AND NE_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_NAME_EVENT", "SELECT * FROM QV_NAME_EVENT WHERE NE_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_NOTE",
     "SELECT * FROM QV_NOTE WHERE NO_KEY IN (SELECT HI_NO_KEY FROM QV_HISTORY, QV_GROUP_NAME WHERE HI_NA_KEY = "
     "VZ_NA_KEY AND VZ_GR_KEY = 7)"},
    {"QV_HISTORY", "SELECT * FROM QV_HISTORY WHERE HI_NA_KEY IN " QV_GROUP_KEYS},
    {"QV_OPPORTUNITIES", "SELECT * FROM QV_OPPORTUNITIES WHERE OO_NA_KEY IN " QV_GROUP_KEYS},
};
#undef QV_GROUP_KEYS

class BenchRemoteSync : public QVEngineTest
{};

TEST_P(BenchRemoteSync, GoRemoteAndSyncUpAgainstBareStatements)
{
  if (!std::getenv("QV_RUN_BENCH"))
    GTEST_SKIP() << "set QV_RUN_BENCH=1 to run it";
  const int n = contacts();
  const QVTestDatabase masterDB = QVTestNewDatabase(GetParam());
  auto master = QVTestConnect(masterDB);
  ASSERT_TRUE(master && master->Connected());
  {
    // CreateAll returns an error text that is empty on success, so comparing it with "" shows the
    // reason when it fails. The schema has to stand before fill() can insert.
    TQVDBManager m(master.get(), nullptr, nullptr, QStringLiteral("bench.vzl"), QStringLiteral("QVDBCreate.txt"));
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Bench DB"), QString(), true, false).toStdString(), "");
  }
  fill(*master, n);
  // The process number keeps two runs at the same time from using one entry. The same name leads
  // TQVDBSync to the master below and is removed at the end.
  const QString reg = QStringLiteral("Bench DB %1").arg(QCoreApplication::applicationPid());
  TQVRegRdr().AddConnectedDb(reg, TQVDBConnectString::ProviderText(masterDB.Provider), masterDB.Server,
                             masterDB.UserName, masterDB.Password, masterDB.DBName);
  // Declared before bareCopy, so that by C++'s reverse order of destruction the connection object
  // goes first and the directory with its bare.sqlite after it.
  QTemporaryDir dir;

  // Bare: an empty copy of the schema made, then the same rows read and
  // written through prepared INSERTs, in one transaction, its seed rows
  // giving way to the master's as the product's do.
  TQVADOConnection bareCopy;
  QElapsedTimer t;
  t.start();
  {
    TQVDBManager m(&bareCopy, nullptr, nullptr, QStringLiteral("bench.vzl"), QStringLiteral("QVDBCreate.txt"));
    ASSERT_EQ(m.CreateAccessDB(dir.filePath(QStringLiteral("bare.sqlite")), QStringLiteral("5"), true).toStdString(),
              "");
    ASSERT_EQ(m.CreateAll(true, QString(), QString(), true, true).toStdString(), "");
  }
  {
    QSqlDatabase dest = bareCopy.Database();
    // As the copy is built: keys checked only once it is complete.
    QSqlQuery(dest).exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    ASSERT_TRUE(dest.transaction());
    QList<std::pair<QString, QString>> tables;
    for (const char *table : kConfigTables)
      tables.append({QLatin1String(table), QStringLiteral("SELECT * FROM ") + QLatin1String(table)});
    for (const auto &table : kContactTables)
      tables.append({QLatin1String(table[0]), QLatin1String(table[1])});
    for (const auto &[table, select] : std::as_const(tables)) {
      ASSERT_TRUE(QSqlQuery(dest).exec(QStringLiteral("DELETE FROM ") + table));
      QSqlQuery read(master->Database());
      // Set before exec(), so that the driver need not keep rows already read; they are passed
      // straight on to the INSERT.
      read.setForwardOnly(true);
      ASSERT_TRUE(read.exec(select)) << read.lastError().text().toStdString();
      const QSqlRecord rec = read.record();
      QStringList columns, marks;
      // Source positions of the columns taken over. With five columns and the generated one at
      // index 3 it holds 0, 1, 2, 4, so placeholder 3 is bound to source column 4 and the
      // placeholders stay without a gap.
      QList<int> copied;
      for (int i = 0; i < rec.count(); ++i) {
        if (rec.fieldName(i).compare(QVGridIndex::GeneratedColumn(), Qt::CaseInsensitive) == 0)
          continue; // the engine's own sort column
        copied << i;
        columns << rec.fieldName(i).toUpper();
        marks << QStringLiteral("?");
      }
      QSqlQuery write(dest);
      // Prepared once for each table and then only bound anew for each row, so parsing the
      // statement isn't repeated.
      ASSERT_TRUE(write.prepare(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") +
                                columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                marks.join(QLatin1Char(',')) + QLatin1Char(')')));
      while (read.next()) {
        for (int i = 0; i < copied.size(); ++i)
          write.bindValue(i, read.value(copied[i]));
        ASSERT_TRUE(write.exec()) << write.lastError().text().toStdString();
      }
    }
    ASSERT_TRUE(dest.commit());
  }
  const double bareRemote = double(t.nsecsElapsed()) / 1e9;

  TQVADOConnection copy;
  double productRemote = 0;
  {
    TQVDBSync s(master.get(), nullptr, nullptr, nullptr, &copy);
    s.SetMasterDBConnInfo(reg);
    s.SetGRKey(kGroup);
    // A copy left at this path by an earlier run is deleted before the clock restarts. The path
    // depends on DBName(), so this comes after the connection entry is set.
    QFile::remove(TQVDBSync::RemoteFilePath(s.DBName()));
    // Its clock, like the bare side's, takes in making the copy's schema.
    t.restart();
    // The three calls build on one another and are timed together. The name given to UpdateDB is
    // the description fill() gave the group.
    ASSERT_TRUE(s.SetSyncMode(smRemote)) << s.LastError().toStdString();
    ASSERT_TRUE(s.SyncIt()) << s.LastError().toStdString();
    ASSERT_TRUE(s.UpdateDB(QStringLiteral("Field Sales"))) << s.LastError().toStdString();
    productRemote = double(t.nsecsElapsed()) / 1e9;
  }
  // Kept now, because the file is deleted after the connection has been closed.
  const QString copyPath = copy.Server();
  std::printf("remotecopy engine=%s contacts=%d product_s=%s bare_s=%s ratio=%s\n",
              QVTestEngineName(GetParam()).c_str(), n, qPrintable(fmt(productRemote)), qPrintable(fmt(bareRemote)),
              qPrintable(fmt(bareRemote > 0 ? productRemote / bareRemote : 0.0, 2)));

  // Every contact changed in the copy, and a tenth as many new ones.
  const int added = n / 10;
  // datetime() works in whole seconds, so changes made right after the copy could carry the same
  // second as RI_TIMESTAMP; moving it back a minute puts it clearly before them. Each phone number
  // gets a suffix, 555-5 becoming 555-5-9, so that there is a real difference to write.
  QVTestExec(copy, {QStringLiteral("UPDATE QV_REMOTE_INSTANCE SET RI_TIMESTAMP = datetime(RI_TIMESTAMP, '-1 minute')"),
                    QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = PH_PHONE || '-9'")});
  {
    QStringList names, phones;
    for (int k = 1; k <= added; ++k) {
      // The keys go on after the copied ones, 3001 to 3300 for 3,000 contacts. Controls such as
      // new3001 and pn3001 don't occur in either master, so looking them up finds nothing and
      // leads to an insert.
      names << QStringLiteral("(%1, 'New', 'Contact %1', 'Contact %1, New', datetime('now','localtime'), 1, "
                              "'new%1', 0, datetime('now','localtime'), 1)")
                   .arg(n + k);
      phones << QStringLiteral("(%1, %1, 'Office', '555-n%1', 0, 'pn%1')").arg(n + k);
    }
    insert(copy,
           QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, NA_CREATION_DATE, "
                          "NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_TIMESTAMP, NA_ACTIVE)"),
           names);
    insert(copy,
           QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL)"),
           phones);
  }

  // Bare: per contact, the contact and each of its six kinds of rows
  // looked up by control and written, into a second master holding the
  // same rows.
  const QVTestDatabase bareDB = QVTestNewDatabase(GetParam());
  auto bareMaster = QVTestConnect(bareDB);
  ASSERT_TRUE(bareMaster && bareMaster->Connected());
  {
    TQVDBManager m(bareMaster.get(), nullptr, nullptr, QStringLiteral("bench.vzl"),
                   QStringLiteral("QVDBCreate.txt"));
    ASSERT_EQ(m.CreateAll(true, QStringLiteral("Bench DB"), QString(), true, false).toStdString(), "");
  }
  // The same rows as in the first master, so that the lookups by control find the same contacts.
  // The clock restarts only after this.
  fill(*bareMaster, n);
  t.restart();
  {
    QSqlDatabase db = bareMaster->Database();
    struct Kind
    {
      // The names needed to build one kind's statements: its key, its control, the column that
      // holds the contact's key, and the select that reads a contact's rows from the copy.
      const char *Table, *Key, *Control, *Owner, *Select;
    };
    const Kind kinds[] = {
        {"QV_PHONE", "PH_KEY", "PH_CONTROL", "PH_NA_KEY", "SELECT * FROM QV_PHONE WHERE PH_NA_KEY = ?"},
        {"QV_ADDRESS", "AD_KEY", "AD_CONTROL", "AD_NA_KEY", "SELECT * FROM QV_ADDRESS WHERE AD_NA_KEY = ?"},
        {"QV_PDATA", "PD_KEY", "PD_CONTROL", "PD_NA_KEY", "SELECT * FROM QV_PDATA WHERE PD_NA_KEY = ?"},
        {"QV_GROUP_NAME", "VZ_KEY", "VZ_CONTROL", "VZ_NA_KEY", "SELECT * FROM QV_GROUP_NAME WHERE VZ_NA_KEY = ?"},
        {"QV_HISTORY", "HI_KEY", "HI_CONTROL", "HI_NA_KEY", "SELECT * FROM QV_HISTORY WHERE HI_NA_KEY = ?"},
    };
    QSqlQuery changed(copy.Database());
    ASSERT_TRUE(changed.exec(QStringLiteral("SELECT * FROM QV_NAME ORDER BY NA_KEY")));
    // These statements live outside the loop, so each is prepared once and only bound again for
    // each contact.
    QSqlQuery findName(db), updName(db), insName(db), maxName(db);
    ASSERT_TRUE(findName.prepare(QStringLiteral("SELECT NA_KEY FROM QV_NAME WHERE NA_CONTROL = ?")));
    ASSERT_TRUE(updName.prepare(QStringLiteral("UPDATE QV_NAME SET NA_LNAME = ?, NA_DISPLAYNAME = ?, NA_TIMESTAMP = "
                                               "? WHERE NA_KEY = ?")));
    ASSERT_TRUE(insName.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                                               "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, "
                                               "NA_TIMESTAMP, NA_ACTIVE) VALUES (?, ?, ?, ?, ?, 1, ?, 0, ?, 1)")));
    ASSERT_TRUE(maxName.prepare(QStringLiteral("SELECT MAX(NA_KEY) FROM QV_NAME")));
    QSqlQuery findPhone(db), updPhone(db), insPhone(db);
    ASSERT_TRUE(findPhone.prepare(QStringLiteral("SELECT PH_KEY FROM QV_PHONE WHERE PH_CONTROL = ?")));
    ASSERT_TRUE(updPhone.prepare(QStringLiteral("UPDATE QV_PHONE SET PH_PHONE = ? WHERE PH_KEY = ?")));
    // The new key is worked out inside the INSERT itself, which saves a separate query. COALESCE
    // makes it 1 when the table is empty, where MAX gives null.
    ASSERT_TRUE(insPhone.prepare(QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, "
                                                "PH_RO, PH_CONTROL) SELECT COALESCE(MAX(PH_KEY), 0) + 1, ?, "
                                                "'Office', ?, 0, ? FROM QV_PHONE")));
    // A transaction a batch of contacts, as the sync-up writes them.
    constexpr int kBatch = 200;
    int inBatch = 0;
    while (changed.next()) {
      const QVariant copyKey = changed.value(QStringLiteral("NA_KEY"));
      // The first contact of a batch opens the transaction, and the counter goes up in the same
      // step. With 3,300 contacts, 16 batches of 200 are committed in the loop and the last 100
      // after it.
      if (inBatch++ == 0)
        ASSERT_TRUE(db.transaction());
      // Matched by control rather than by key, since a new contact's key in the copy says nothing
      // about the key it will get in the master. From here on copyKey reads from the copy and
      // masterKey writes to the master.
      findName.bindValue(0, changed.value(QStringLiteral("NA_CONTROL")));
      ASSERT_TRUE(findName.exec());
      int masterKey = -1;
      if (findName.next()) {
        masterKey = findName.value(0).toInt();
        // The key is read before finish(), which discards the result. Ending it frees the
        // statement for the next contact and leaves no open result set in the way of the update.
        findName.finish();
        updName.bindValue(0, changed.value(QStringLiteral("NA_LNAME")));
        updName.bindValue(1, changed.value(QStringLiteral("NA_DISPLAYNAME")));
        updName.bindValue(2, changed.value(QStringLiteral("NA_TIMESTAMP")));
        updName.bindValue(3, masterKey);
        ASSERT_TRUE(updName.exec());
      } else {
        findName.finish();
        ASSERT_TRUE(maxName.exec() && maxName.next());
        // One above the highest key. An empty table gives null, which toInt() turns into 0, so the
        // first key would be 1.
        masterKey = maxName.value(0).toInt() + 1;
        maxName.finish();
        insName.bindValue(0, masterKey);
        // Placeholder 0 is the key and 1 to 6 follow the order of cols, which has to match the
        // order of the question marks in insName; the type, revision and active values are
        // constants in that statement.
        for (int i = 0; i < 6; ++i) {
          static const char *const cols[] = {"NA_FNAME", "NA_LNAME", "NA_DISPLAYNAME", "NA_CREATION_DATE",
                                             "NA_CONTROL", "NA_TIMESTAMP"};
          insName.bindValue(i + 1, changed.value(QLatin1String(cols[i])));
        }
        ASSERT_TRUE(insName.exec()) << insName.lastError().text().toStdString();
      }
      // The dependent rows of the copy, each looked up by control.
      for (const Kind &k : kinds) {
        QSqlQuery rows(copy.Database());
        rows.prepare(QLatin1String(k.Select));
        rows.bindValue(0, copyKey);
        ASSERT_TRUE(rows.exec());
        while (rows.next()) {
          // Phones are the kind that was changed and added to in the copy, so they use the
          // prepared statements: a known control gets the new number, an unknown one a new row
          // under masterKey.
          if (qstrcmp(k.Table, "QV_PHONE") == 0) {
            findPhone.bindValue(0, rows.value(QStringLiteral("PH_CONTROL")));
            ASSERT_TRUE(findPhone.exec());
            if (findPhone.next()) {
              const int key = findPhone.value(0).toInt();
              findPhone.finish();
              updPhone.bindValue(0, rows.value(QStringLiteral("PH_PHONE")));
              updPhone.bindValue(1, key);
              ASSERT_TRUE(updPhone.exec());
            } else {
              findPhone.finish();
              insPhone.bindValue(0, masterKey);
              insPhone.bindValue(1, rows.value(QStringLiteral("PH_PHONE")));
              insPhone.bindValue(2, rows.value(QStringLiteral("PH_CONTROL")));
              ASSERT_TRUE(insPhone.exec()) << insPhone.lastError().text().toStdString();
            }
            continue;
          }
          // The other rows are unchanged: looked up and written back.
          QSqlQuery find(db);
          // Table and column names can't be bound as parameters, so they are put into the text
          // from the Kind entry; the control value is bound. The text differs from kind to kind,
          // so it is prepared here for each row.
          find.prepare(QStringLiteral("SELECT ") + QLatin1String(k.Key) + QStringLiteral(" FROM ") +
                       QLatin1String(k.Table) + QStringLiteral(" WHERE ") + QLatin1String(k.Control) +
                       QStringLiteral(" = ?"));
          find.bindValue(0, rows.value(QLatin1String(k.Control)));
          ASSERT_TRUE(find.exec());
          if (find.next()) {
            QSqlQuery upd(db);
            upd.prepare(QStringLiteral("UPDATE ") + QLatin1String(k.Table) + QStringLiteral(" SET ") +
                        QLatin1String(k.Owner) + QStringLiteral(" = ? WHERE ") + QLatin1String(k.Key) +
                        QStringLiteral(" = ?"));
            upd.bindValue(0, masterKey);
            upd.bindValue(1, find.value(0));
            ASSERT_TRUE(upd.exec());
          }
        }
      }
      if (inBatch == kBatch) {
        ASSERT_TRUE(db.commit());
        inBatch = 0;
      }
    }
    // Commits the last, partly filled batch. After an exact multiple of 200 the counter is 0 and
    // no transaction is open.
    if (inBatch > 0)
      ASSERT_TRUE(db.commit());
  }
  const double bareSync = double(t.nsecsElapsed()) / 1e9;

  // Handed over without being opened here, so that connecting it counts towards the product's
  // time.
  TQVADOConnection syncMaster;
  t.restart();
  {
    TQVDBSync s(&syncMaster, nullptr, nullptr, nullptr, &copy);
    ASSERT_TRUE(s.SetSyncMode(smLocal)) << s.LastError().toStdString();
    ASSERT_TRUE(s.SyncIt()) << s.LastError().toStdString();
    // Errors().value(0) gives an empty string when the list is empty, where an index would be out
    // of range. Being an EXPECT, a mismatch still lets the figures be printed and the cleanup run.
    EXPECT_EQ(s.ErrorCount(), 0) << s.Errors().value(0).toStdString();
    // Both the changed and the new contacts have to be counted: 3,000 and 300 make 3,300.
    // Otherwise the time would stand for less work than the bare side did.
    EXPECT_EQ(s.UploadedCount(), n + added);
  }
  const double productSync = double(t.nsecsElapsed()) / 1e9;
  std::printf("syncup engine=%s changed=%d new=%d product_s=%s bare_s=%s ratio=%s\n",
              QVTestEngineName(GetParam()).c_str(), n, added, qPrintable(fmt(productSync)), qPrintable(fmt(bareSync)),
              qPrintable(fmt(bareSync > 0 ? productSync / bareSync : 0.0, 2)));
  // Closed before its files are deleted, as Windows refuses to delete an open one. The empty
  // suffix stands for the database itself, the other two for the side files SQLite keeps in
  // write-ahead mode.
  copy.Close();
  for (const QString &s : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
    QFile::remove(copyPath + s);
  TQVRegRdr().RemoveDBFromReg(reg);
}

QV_INSTANTIATE_ENGINE_TEST(BenchRemoteSync);

} // namespace
