#pragma once

#include "QVDatamodTestSupport.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <functional>

// The message-box hook of the window library, declared here because its
// header and the data layer's prompter header name the same answers.
using TCustomMessageHook = std::function<int(const QString &aCaption, const QString &aMsg, int aButtons)>;
void SetCustomMessageHook(TCustomMessageHook aHook);

// A new database on each engine with three contacts, three groups and a
// saved filter, opened by the program's data module; message boxes are
// recorded and answered Yes.
//
//   101 Ann Alder (person), 102 Ben Birch (person), 103 Cole Corp (company)
//   201 "Sales"    public,  by tester, member Ann
//   202 "Partners" public,  by admin
//   203 "Mine"     private, by tester
//   301 "Leads"    private filter, by tester
class QVGroupWindowTest : public QVDatamodEngineTest
{
protected:
  // The database's words the windows show; the program-wide ones stay untouched.
  TQVRecords Words;
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVRecords().MailUserName = QStringLiteral("tester");
    const QString contact = QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_FNAME, NA_LNAME, "
                                           "NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, NA_REVISION_NUMBER, NA_ACTIVE) "
                                           "VALUES (%1, '%2', '%3', '%4', '2026-01-01 00:00:00', %5, 'n%1', 0, 1)");
    const QString group = QStringLiteral("INSERT INTO QV_GROUPS (GR_KEY, GR_DESCRIPTION, GR_CREATOR, GR_PRIVATE_FLAG, "
                                         "GR_CONTROL, GR_TIMESTAMP) VALUES (%1, '%2', '%3', %4, 'g%1', '%5')");
    QVTestExec(NewCon(),
               {QStringLiteral("DELETE FROM QV_GROUP_NAME"), QStringLiteral("DELETE FROM QV_CALLLIST_NAME"),
                QStringLiteral("DELETE FROM QV_GROUPS"), QStringLiteral("DELETE FROM QV_FILTER"),
                contact.arg(101).arg(QStringLiteral("Ann Alder"), QStringLiteral("Ann"), QStringLiteral("Alder")).arg(1),
                contact.arg(102).arg(QStringLiteral("Ben Birch"), QStringLiteral("Ben"), QStringLiteral("Birch")).arg(1),
                contact.arg(103).arg(QStringLiteral("Cole Corp"), QString(), QString()).arg(2),
                group.arg(201).arg(QStringLiteral("Sales"), QStringLiteral("tester")).arg(0).arg(
                    QStringLiteral("2026-03-01 10:00:00")),
                group.arg(202).arg(QStringLiteral("Partners"), QStringLiteral("admin")).arg(0).arg(
                    QStringLiteral("2026-01-05 09:00:00")),
                group.arg(203).arg(QStringLiteral("Mine"), QStringLiteral("tester")).arg(1).arg(
                    QStringLiteral("2026-02-01 08:00:00")),
                QStringLiteral("INSERT INTO QV_GROUP_NAME (VZ_KEY, VZ_GR_KEY, VZ_NA_KEY, VZ_CONTROL) VALUES (1, 201, "
                               "101, 'v1')"),
                QStringLiteral("INSERT INTO QV_FILTER (FI_KEY, FI_DESCRIPTION, FI_TYPE, FI_SQLTEXT, FI_SQLDATA, "
                               "FI_CREATOR, FI_PRIVATE_FLAG, FI_CONTROL, FI_OUTPUT, FI_TIMESTAMP) VALUES (301, "
                               "'Leads', 2, '', '', 'tester', 1, 'f1', 0, '2026-01-20 12:00:00')")});
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(open(), QString());
    SetCustomMessageHook([this](const QString &, const QString &aMsg, int) {
      Messages << aMsg;
      return int(TQVModalResult::mrYes);
    });
    Prompts.DefaultAnswer = TQVModalResult::mrYes;
  }
  void TearDown() override
  {
    SetCustomMessageHook(nullptr);
    QVRegistryHives::SetCurrentUser(nullptr);
    QVRecords().MailUserName.clear();
    QVDatamodEngineTest::TearDown();
  }

  // The members of a group as the database holds them, by key.
  QList<int> Members(int aGRKey)
  {
    QList<int> keys;
    auto rows = NewCon().ExecuteSQL(
        QStringLiteral("SELECT VZ_NA_KEY FROM QV_GROUP_NAME WHERE VZ_GR_KEY = %1 ORDER BY VZ_NA_KEY").arg(aGRKey));
    EXPECT_TRUE(rows->ExecSuccess) << rows->ExecErrors.toStdString();
    if (rows->ExecSuccess)
      for (TQVQuery *ds = rows->DataSet(); !ds->Eof(); ds->Next())
        keys << ds->Field(0).AsInteger();
    return keys;
  }

  QStringList Messages;
};
