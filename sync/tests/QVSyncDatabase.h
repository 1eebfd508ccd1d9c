/*
 * Gives a test an open database and short ways to query it. SetUp opens the database through the
 * data module, and the helpers then run SQL on that module's connection. The query helpers record
 * a failed statement as a test failure but still return a value, so the test runs on to its end.
 * Groups are inserted by SQL and then read back through the group manager.
 */
#pragma once

#include "QVDatamodTestSupport.h"
#include "QVGroup.h"
#include "QVGroupManager.h"

#include <QStringList>

// A database made by the creation code on the engine of the test, opened
// by a data module of its own as the program opens one.
class QVSyncDatabaseTest : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // open() hands back an error text, empty on success; comparing it puts that text into the
    // failure report.
    ASSERT_EQ(open().toStdString(), "");
    ASSERT_TRUE(isOpen());
  }

  TQVDBDataFiller *filler() { return Module->DataFiller(); }
  TQVADOConnection &db() { return *Module->DBConnection(); }

  // Returns the first field of the first row, or -1 when the statement fails or has no row.
  int scalar(const QString &aSQL)
  {
    auto a = db().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << ": " << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First() || a->DataSet()->Eof())
      return -1;
    return a->DataSet()->Field(0).AsInteger();
  }
  QString text(const QString &aSQL)
  {
    auto a = db().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << ": " << a->ExecErrors.toStdString();
    if (!a->ExecSuccess || !a->DataSet() || !a->DataSet()->First() || a->DataSet()->Eof())
      return QStringLiteral("<none>");
    return a->DataSet()->Field(0).AsString();
  }
  QStringList column(const QString &aSQL)
  {
    QStringList out;
    auto a = db().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << aSQL.toStdString() << ": " << a->ExecErrors.toStdString();
    if (a->ExecSuccess && a->DataSet() && a->DataSet()->First())
      for (; !a->DataSet()->Eof(); a->DataSet()->Next())
        out << a->DataSet()->Field(0).AsString();
    return out;
  }
  // A public group made through the group manager's list, reloaded.
  TQVGroup *makeGroup(const QString &aName)
  {
    // COALESCE covers the empty table: no rows give 0 + 1 = 1, a highest key of 7 gives 8.
    const int key = scalar(QStringLiteral("SELECT COALESCE(MAX(GR_KEY), 0) + 1 FROM QV_GROUPS"));
    QVTestExec(db(), {QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                     "GR_CONTROL) VALUES (%1, '%2', 'tester', 0, 'grp-%1')")
                          .arg(key)
                          .arg(aName)});
    // The row went in behind the manager's back, so its list must be reloaded before GroupByKey
    // can find it.
    filler()->GroupManager()->LoadFromFiller(filler());
    return filler()->GroupManager()->GroupList()->GroupByKey(key);
  }
  // Sorted by contact key, not by name or by when a contact joined.
  QStringList groupMembers(int aGroupKey)
  {
    return column(QStringLiteral("SELECT NA_DISPLAYNAME FROM QV_NAME JOIN QV_GROUP_NAME ON VZ_NA_KEY = NA_KEY "
                                 "WHERE VZ_GR_KEY = %1 ORDER BY NA_KEY")
                      .arg(aGroupKey));
  }
};
