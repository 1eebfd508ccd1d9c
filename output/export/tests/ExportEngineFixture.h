/*
 * Gives each engine test a database with the contact and opportunity tables, and a filler through
 * which the helpers store contacts. SetUp builds tables, view and filler in that order on the base
 * fixture's connection; TearDown drops the filler before the base cleans up.
 */
#pragma once

#include "QVContact.h"
#include "QVDBDataFiller.h"
#include "QVPhoneAddress.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <QTemporaryDir>

// A database with the tables a contact, its properties, histories and
// opportunities live in, and a data filler on it for an unsecured user.
class ExportOnEngine : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // A skip or fatal failure in the base SetUp merely returns from that function, so without this
    // check the table creation would go on regardless.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(
        Con(), {QStringLiteral("QV_NAME"), QStringLiteral("QV_NAME_LINK"), QStringLiteral("QV_PHONE"),
                QStringLiteral("QV_ADDRESS"), QStringLiteral("QV_EMAIL"), QStringLiteral("QV_PRIMARY"),
                QStringLiteral("QV_NOTE"), QStringLiteral("QV_HISTORY"), QStringLiteral("QV_EVENT"),
                QStringLiteral("QV_NAME_EVENT"), QStringLiteral("QV_GROUP_NAME"), QStringLiteral("QV_SECURITY"),
                QStringLiteral("QV_OPPORTUNITY_TYPE"), QStringLiteral("QV_OPPORTUNITY_TEMPLATE"),
                QStringLiteral("QV_OPPORTUNITY_STATUS"), QStringLiteral("QV_OPPORTUNITIES"),
                QStringLiteral("QV_OPPORTUNITY_HISTORY"), QStringLiteral("QV_OPPORTUNITY_PDATA"),
                QStringLiteral("QV_OPPORTUNITY_TEMPLATE_PTAB"), QStringLiteral("QV_FILTER_PROPERTY_DETAIL"),
                QStringLiteral("QV_PID"), QStringLiteral("QV_PTAB"), QStringLiteral("QV_PTAB_PID"),
                QStringLiteral("QV_PDATA"), QStringLiteral("QV_RB_TABLE"), QStringLiteral("QV_RB_FIELD"),
                QStringLiteral("QV_RB_JOIN")}));
    ASSERT_TRUE(QVTestCreateContactView(Con()));
    fFiller = std::make_unique<TQVDBDataFiller>(QStringLiteral("tester"), false);
    fFiller->SetDBConnection(fCon.get());
  }
  void TearDown() override
  {
    // The filler was given the connection as a raw pointer, so it goes first.
    fFiller.reset();
    QVEngineTest::TearDown();
  }

  int Save(TQVContactData &aContact)
  {
    // ASSERT cannot be used in a function that returns a value. After a failed save the test runs
    // on with whatever key the contact holds.
    EXPECT_TRUE(fFiller->SaveItem(&aContact)) << aContact.ExecError().toStdString();
    return aContact.DBKey();
  }
  // A person "<first> Lee" with the given primary e-mail address (none
  // when empty).
  int PersonWithEmail(const QString &aFirst, const QString &aEmail)
  {
    TQVPersonData p;
    p.SetDisplayName(aFirst + QStringLiteral(" Lee"));
    p.SetFirstName(aFirst);
    p.SetActive(true);
    if (!aEmail.isEmpty()) {
      TQVAddress *mail = p.Addresses()->New();
      mail->SetDescription(QStringLiteral("Work"));
      mail->SetEmail(aEmail);
      p.Addresses()->SetPrimEmail(mail);
    }
    return Save(p);
  }
  QString Path(const QString &aName) const { return fDir.filePath(aName); }

  // GoogleTest makes a new fixture object per test, so files of one test are not seen by another,
  // and the folder is removed with the object.
  QTemporaryDir fDir;
  std::unique_ptr<TQVDBDataFiller> fFiller;
};
