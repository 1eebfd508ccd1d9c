#pragma once

#include "QVDBDataFiller.h"
#include "QVReportLogin.h"
#include "QVReports.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <QDateTime>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

// The report tables (folders and items numbered by the engine, as on a
// created database) and the contact tables with its view.
inline void QVTestCreateReportTables(TQVADOConnection &aCon, TADOProviderType aProvider)
{
  const TQVReportTableNames &names = ReportTableNames();
  QVTestDropTables(aCon, {names.Item, names.Folder});
  const QString id = aProvider == ptPostgreSQL ? QStringLiteral("SERIAL PRIMARY KEY")
                     : aProvider == ptMySQL    ? QStringLiteral("INTEGER AUTO_INCREMENT PRIMARY KEY")
                                               : QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
  const QString blob = aProvider == ptPostgreSQL ? QStringLiteral("TEXT")
                       : aProvider == ptMySQL    ? QStringLiteral("LONGBLOB")
                                                 : QStringLiteral("BLOB");
  QVTestExec(aCon, {QStringLiteral("CREATE TABLE ") + names.Folder + QStringLiteral(" (FO_FOLDERID ") + id +
                        QStringLiteral(", FO_FOLDERNAME VARCHAR(50) NOT NULL, FO_PARENTID INTEGER NOT NULL)"),
                    QStringLiteral("CREATE TABLE ") + names.Item + QStringLiteral(" (IT_ITEMID ") + id +
                        QStringLiteral(", IT_FOLDERID INTEGER NOT NULL, IT_ITEMNAME VARCHAR(50) NOT NULL, "
                                       "IT_ITEMSIZE INTEGER, IT_ITEMTYPE INTEGER NOT NULL, IT_MODIFIED FLOAT NOT "
                                       "NULL, IT_DELETED FLOAT, IT_TEMPLATE ") +
                        blob + QStringLiteral(")")});
}

// Contacts 1..aCount: "Last<k>, First<k>"; key 3 is "Carter, Cleo" and key 9 "Ives, Iris".
inline bool QVTestFillContacts(TQVADOConnection &aCon, int aCount)
{
  QSqlDatabase db = aCon.Database();
  db.transaction();
  QSqlQuery q(db);
  q.prepare(QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_FNAME, NA_LNAME, NA_DISPLAYNAME, "
                           "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) "
                           "VALUES (?, ?, ?, ?, ?, 1, ?, 0, 1)"));
  const QDateTime now = QDateTime::currentDateTime();
  for (int k = 1; k <= aCount; ++k) {
    QString first = QStringLiteral("First%1").arg(k), last = QStringLiteral("Last%1").arg(k);
    if (k == 3) {
      first = QStringLiteral("Cleo");
      last = QStringLiteral("Carter");
    } else if (k == 9) {
      first = QStringLiteral("Iris");
      last = QStringLiteral("Ives");
    }
    q.addBindValue(k);
    q.addBindValue(first);
    q.addBindValue(last);
    q.addBindValue(last + QStringLiteral(", ") + first);
    q.addBindValue(now);
    q.addBindValue(QStringLiteral("N%1").arg(k));
    if (!q.exec()) {
      ADD_FAILURE() << q.lastError().text().toStdString() << " / " << q.lastQuery().toStdString();
      db.rollback();
      return false;
    }
  }
  return db.commit();
}

// The text of a PDF as pdftotext reads it, pages parted by form feeds.
inline QString QVTestPdfText(const QString &aFile)
{
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), aFile, QStringLiteral("-")});
  if (!p.waitForFinished(60000) || p.exitCode() != 0) {
    ADD_FAILURE() << "pdftotext failed on " << aFile.toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Report statements that run for longer than any test waits, each a form
// the engine's confinement lets a report run: a sleep on the servers,
// an endless count on SQLite, and rows that keep coming.
inline QStringList QVTestSlowStatements(TADOProviderType aProvider)
{
  switch (aProvider) {
  case ptPostgreSQL:
    return {QStringLiteral("SELECT pg_sleep(30) AS A"),
            QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) "
                           "SELECT COUNT(*) AS A FROM C")};
  case ptMySQL:
    return {QStringLiteral("SELECT SLEEP(30) AS A"), QStringLiteral("SELECT BENCHMARK(2000000000, MD5('x')) AS A")};
  default:
    return {QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C) "
                           "SELECT COUNT(*) AS A FROM C"),
            QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 2000000000) "
                           "SELECT X AS A FROM C")};
  }
}

// A database with contacts and the report tables, a data filler for an
// unsecured user and a report host on it.
class ReportOnEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure() || !fCon)
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_UTIL"),
                                           QStringLiteral("QV_PID"), QStringLiteral("QV_SECURITY"),
                                           QStringLiteral("QV_RB_TABLE"), QStringLiteral("QV_RB_FIELD"),
                                           QStringLiteral("QV_RB_JOIN")}));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    QVTestCreateReportTables(Con(), Provider());
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
    fFiller->SetDBConnection(fCon.get());
  }
  void TearDown() override
  {
    fHost.reset();
    fFiller.reset();
    QVEngineTest::TearDown();
  }
  // The server's report login over the tables made so far (as the
  // database's upgrade makes it); nothing on SQLite.
  void MakeReportLogin()
  {
    ASSERT_EQ(QVReportLogin::Make(fCon.get()).toStdString(), "");
    EXPECT_FALSE(QVReportLogin::Due(fCon.get()));
    // A second run over a finished one (an upgrade run again) changes
    // nothing the reports rely on.
    if (!fLoginMade)
      ASSERT_EQ(QVReportLogin::Make(fCon.get()).toStdString(), "");
    fLoginMade = true;
  }
  TfrmQVReports &Host()
  {
    if (!fHost) {
      MakeReportLogin();
      fHost = std::make_unique<TfrmQVReports>(fFiller.get());
      QString error;
      EXPECT_TRUE(fHost->Setup(error)) << error.toStdString();
    }
    return *fHost;
  }
  QString Path(const QString &aName) const { return fDir.filePath(aName); }

  QTemporaryDir fDir;
  std::unique_ptr<TQVDBDataFiller> fFiller;
  std::unique_ptr<TfrmQVReports> fHost;
  bool fLoginMade = false;
};

// A contact list: name, company and phone per row, a group per initial,
// "Page N of M" at the foot of every page and the count at the end.
inline TQVReportTemplate QVTestContactList(const QString &aSQL)
{
  TQVReportTemplate t;
  t.Title = QStringLiteral("Contact List");
  t.Query.UseSQL = true;
  t.Query.SQL = aSQL;
  t.TitleBand.Height = 12;
  t.TitleBand.Elements << TQVReportElement{TQVReportElement::ekText, QStringLiteral("[Title]"), 0, 0, 180, 10, 16, true};
  t.DetailBand.Height = 5;
  t.DetailBand.Elements << TQVReportElement{TQVReportElement::ekField, QStringLiteral("CO_DISPLAYNAME"), 0, 0, 70, 5}
                        << TQVReportElement{TQVReportElement::ekField, QStringLiteral("CO_FNAME"), 72, 0, 60, 5};
  TQVReportGroup g;
  g.Field = QStringLiteral("NAME_INITIAL");
  g.Header.Height = 7;
  g.Header.Elements << TQVReportElement{TQVReportElement::ekField, QStringLiteral("NAME_INITIAL"), 0, 1, 20, 6, 12, true};
  t.Groups << g;
  t.FooterBand.Height = 8;
  t.FooterBand.Elements << TQVReportElement{TQVReportElement::ekPageNumber, QStringLiteral("Page [Page] of [Pages]"),
                                            0, 2, 180, 5, 9, false, QStringLiteral("center")};
  t.SummaryBand.Height = 8;
  t.SummaryBand.Elements << TQVReportElement{TQVReportElement::ekText, QStringLiteral("Contacts:"), 0, 2, 30, 5}
                         << TQVReportElement{TQVReportElement::ekCount, {}, 32, 2, 30, 5};
  return t;
}
