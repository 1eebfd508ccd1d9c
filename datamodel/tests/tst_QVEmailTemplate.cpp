/*
 * Checks e-mail templates and the folders that hold them, mostly by saving objects and comparing
 * the stored columns. A folder has to be saved before its key can serve as the owner key of a
 * child folder or a template, so the tests build their data from the root downwards. Inserts,
 * updates and deletions all go through SaveToDB, which reports failure by its result and leaves
 * the text in ExecError. Reading back uses separate SQL or a freshly filled list, so values left
 * in memory cannot hide a wrong row.
 */
#include "QVContactManager.h"
#include "QVDBDataFiller.h"
#include "QVEmailTemplate.h"
#include "QVRowReader.h"
#include "Records.h"
#include "QVTestEngines.h"
#include "QVTestSchema.h"

#include <gtest/gtest.h>

using namespace QVRowReader;

namespace {

TEST(QVEmailTemplate, ANewTemplateIsActiveAndPublicAndACopyKeepsItsTexts)
{
  TQVEmailTemplate tmpl;
  EXPECT_TRUE(tmpl.Active());
  EXPECT_FALSE(tmpl.PrivateFlag());
  EXPECT_EQ(tmpl.Subject(), QString());

  tmpl.SetCreator(QStringLiteral("anna"));
  tmpl.SetSubject(QStringLiteral("Welcome"));
  tmpl.SetHeaders(QStringLiteral("X-Priority: 1"));
  tmpl.SetPlainText(QStringLiteral("Hello"));
  // Both flags are set against their defaults, so a copy that skipped them would fail below.
  tmpl.SetPrivateFlag(true);
  tmpl.SetActive(false);
  // Cleared so that the last check is about Assign alone: filling the copy must not leave it
  // marked as changed.
  tmpl.SetModified(false);
  TQVEmailTemplate copy;
  copy.Assign(tmpl);
  EXPECT_EQ(copy.Creator(), QStringLiteral("anna"));
  EXPECT_EQ(copy.Subject(), QStringLiteral("Welcome"));
  EXPECT_EQ(copy.Headers(), QStringLiteral("X-Priority: 1"));
  EXPECT_EQ(copy.PlainText(), QStringLiteral("Hello"));
  EXPECT_TRUE(copy.PrivateFlag());
  EXPECT_FALSE(copy.Active());
  EXPECT_FALSE(copy.Modified());
}

class QVEmailTemplateEngineTest : public QVEngineTest
{
protected:
  void SetUp() override
  {
    QVEngineTest::SetUp();
    // The base SetUp may have skipped or failed without ending this function; the tables need a
    // working connection.
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_TRUE(QVTestCreateTables(Con(), {QStringLiteral("QV_ETFOLDERS"), QStringLiteral("QV_EMAILTEMPLATE")}));
    fQ = Con().MakeQuery();
  }
  TQVQuery *Q() { return fQ.get(); }
  std::unique_ptr<TQVQuery> fQ;
};

TEST_P(QVEmailTemplateEngineTest, FoldersHoldPublicAndPrivateTemplates)
{
  TQVETFolderList folders;
  TQVETFolder *root = folders.New();
  root->SetDescription(QStringLiteral("Sales"));
  // The root is saved now because the child needs its key, which the root gets by being saved.
  ASSERT_TRUE(folders.SaveToDB(Q())) << root->ExecError().toStdString();
  TQVETFolder *child = folders.New();
  child->SetDescription(QStringLiteral("Follow-ups"));
  child->SetOwnerDBKey(root->DBKey());
  // The child is saved directly and not through the list; both ways must store the parent key.
  ASSERT_TRUE(child->SaveToDB(Q())) << child->ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EF_PARENT_KEY FROM QV_ETFOLDERS WHERE EF_KEY = %1").arg(child->DBKey())),
            QString::number(root->DBKey()));

  TQVEmailTemplateList templates;
  TQVEmailTemplate *shared = templates.New();
  shared->SetOwnerDBKey(child->DBKey());
  shared->SetDescription(QStringLiteral("Thank you"));
  shared->SetCreator(QStringLiteral("anna"));
  // The apostrophe here and the line break in the text below must come back unchanged.
  shared->SetSubject(QStringLiteral("Thanks for your order, Mr O'Brien"));
  shared->SetPlainText(QStringLiteral("Dear customer,\r\nthank you."));
  TQVEmailTemplate *own = templates.New();
  own->SetOwnerDBKey(child->DBKey());
  own->SetDescription(QStringLiteral("My notes"));
  own->SetPrivateFlag(true);
  own->SetActive(false);
  // One call writes both new templates; the message joins both errors because either may be the
  // cause.
  ASSERT_TRUE(templates.SaveToDB(Q())) << shared->ExecError().toStdString() << own->ExecError().toStdString();

  // The headers were never set and are read back as <NULL>. The last column, ET_CONTROL, has to
  // equal the GuidKey of the object.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT ET_EF_KEY, ET_DESC, ET_CREATOR, ET_SUBJECT, ET_HEADERS, ET_PLAINTEXT, "
                                      "ET_PRIVATE_FLAG, ET_ACTIVE, ET_CONTROL FROM QV_EMAILTEMPLATE WHERE ET_KEY = %1")
                           .arg(shared->DBKey())),
            QStringList({QString::number(child->DBKey()), QStringLiteral("Thank you"), QStringLiteral("anna"),
                         QStringLiteral("Thanks for your order, Mr O'Brien"), QStringLiteral("<NULL>"),
                         QStringLiteral("Dear customer,\r\nthank you."), QStringLiteral("0"), QStringLiteral("1"),
                         shared->GuidKey()}));
  // An empty subject is stored as none, an empty creator as empty text.
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT ET_CREATOR, ET_SUBJECT, ET_PRIVATE_FLAG, ET_ACTIVE FROM QV_EMAILTEMPLATE "
                                      "WHERE ET_KEY = %1")
                           .arg(own->DBKey())),
            QStringList({QString(), QStringLiteral("<NULL>"), QStringLiteral("1"), QStringLiteral("0")}));
  // The test sets no creation date, so the insert has to supply one.
  EXPECT_NE(Value(Con(), QStringLiteral("SELECT ET_CREATION_DATE FROM QV_EMAILTEMPLATE WHERE ET_KEY = %1")
                             .arg(own->DBKey())),
            QStringLiteral("<NULL>"));
  // Both lookups must return the very objects in the list, by the keys they have after the save.
  EXPECT_EQ(templates.EmailTemplateByGuid(own->GuidKey()), own);
  EXPECT_EQ(templates.EmailTemplateByKey(shared->DBKey()), shared);
}

TEST_P(QVEmailTemplateEngineTest, UpdatesKeepTheCreationDateAndTouchOnlyTheirOwnRow)
{
  TQVETFolder folder;
  folder.SetDescription(QStringLiteral("Service"));
  ASSERT_TRUE(folder.SaveToDB(Q()));
  TQVETFolder other;
  other.SetDescription(QStringLiteral("Other"));
  ASSERT_TRUE(other.SaveToDB(Q()));
  TQVEmailTemplate tmpl;
  tmpl.SetOwnerDBKey(folder.DBKey());
  tmpl.SetDescription(QStringLiteral("Reminder"));
  ASSERT_TRUE(tmpl.SaveToDB(Q()));
  // Moves the date far into the past. An update that wrongly wrote the current time could
  // otherwise fall on the same second as the insert and go unnoticed.
  QVTestExec(Con(), {QStringLiteral("UPDATE QV_EMAILTEMPLATE SET ET_CREATION_DATE = %1")
                         .arg(SQLDateTimeLiteral(Provider(), QVDateTime::Encode(2001, 2, 3, 4, 5, 6)))});
  // Read back instead of typed in, so the comparison does not depend on how an engine prints a
  // date.
  const QString created = Value(Con(), QStringLiteral("SELECT ET_CREATION_DATE FROM QV_EMAILTEMPLATE"));

  tmpl.SetSubject(QStringLiteral("Your appointment"));
  // Moving to another folder and changing the subject must both arrive with one update.
  tmpl.SetOwnerDBKey(other.DBKey());
  ASSERT_TRUE(tmpl.SaveToDB(Q())) << tmpl.ExecError().toStdString();
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT ET_EF_KEY, ET_SUBJECT, ET_CREATION_DATE FROM QV_EMAILTEMPLATE")),
            QStringList({QString::number(other.DBKey()), QStringLiteral("Your appointment"), created}));

  // With two folders stored, an update without a condition on the key would rename both; the
  // second select would show it.
  folder.SetDescription(QStringLiteral("Service desk"));
  ASSERT_TRUE(folder.SaveToDB(Q()));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EF_DESC FROM QV_ETFOLDERS WHERE EF_KEY = %1").arg(folder.DBKey())),
            QStringLiteral("Service desk"));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EF_DESC FROM QV_ETFOLDERS WHERE EF_KEY = %1").arg(other.DBKey())),
            QStringLiteral("Other"));
  EXPECT_EQ(Row(Con(), QStringLiteral("SELECT ET_EF_KEY, ET_SUBJECT FROM QV_EMAILTEMPLATE")),
            QStringList({QString::number(other.DBKey()), QStringLiteral("Your appointment")}));

  // The flag only marks the object, the save removes the row. Of the two folders one is deleted,
  // so a count of 1 proves that the other was spared.
  tmpl.SetDeletionFlag(true);
  ASSERT_TRUE(tmpl.SaveToDB(Q()));
  folder.SetDeletionFlag(true);
  ASSERT_TRUE(folder.SaveToDB(Q()));
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_EMAILTEMPLATE")), 0);
  EXPECT_EQ(Count(Con(), QStringLiteral("QV_ETFOLDERS")), 1);
}

TEST_P(QVEmailTemplateEngineTest, ARootFolderHasNoParentRowAndLoadsAsRoot)
{
  TQVETFolderList folders;
  TQVETFolder *root = folders.New();
  root->SetDescription(QStringLiteral("Root"));
  ASSERT_TRUE(folders.SaveToDB(Q())) << root->ExecError().toStdString();
  // No owner must be stored as NULL, not as a number that would look like the key of a parent.
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EF_PARENT_KEY FROM QV_ETFOLDERS WHERE EF_KEY = %1").arg(root->DBKey())),
            QStringLiteral("<NULL>"));
  // The second save is an update and must write NULL again, just as the insert did.
  root->SetDescription(QStringLiteral("Root renamed"));
  ASSERT_TRUE(root->SaveToDB(Q())) << root->ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EF_PARENT_KEY FROM QV_ETFOLDERS WHERE EF_KEY = %1").arg(root->DBKey())),
            QStringLiteral("<NULL>"));
  TQVETFolder *child = folders.New();
  child->SetDescription(QStringLiteral("Child"));
  child->SetOwnerDBKey(root->DBKey());
  ASSERT_TRUE(folders.SaveToDB(Q())) << child->ExecError().toStdString();

  TQVDBDataFiller filler(&Con());
  // A new list is filled, so the keys checked below come from the table and not from the objects
  // saved above.
  TQVETFolderList loaded;
  ASSERT_TRUE(filler.FillETFolderList(&loaded));
  ASSERT_EQ(loaded.Count(), 2);
  // A NULL parent is loaded as -1, while the child gets the real key of the root.
  EXPECT_EQ(loaded.ETFolderByKey(root->DBKey())->StoredOwnerDBKey(), -1);
  EXPECT_EQ(loaded.ETFolderByKey(child->DBKey())->StoredOwnerDBKey(), root->DBKey());
}

// Without collaboration the owner key of records follows their owner; a
// template's folder is its own value and must survive that.
TEST_P(QVEmailTemplateEngineTest, FolderKeysStayWhenTheProgramRunsWithoutCollaboration)
{
  TQVETFolder parent;
  parent.SetDescription(QStringLiteral("Parent"));
  ASSERT_TRUE(parent.SaveToDB(Q()));
  // This switch is shared by the whole program. The results of the saves are kept in variables and
  // asserted after it is reset, because a failing ASSERT leaves the test at once and would keep
  // the mode on for the tests that follow.
  QVRecords().NoCollaborationMode = true;
  TQVETFolder child;
  child.SetDescription(QStringLiteral("Child"));
  child.SetOwnerDBKey(parent.DBKey());
  const bool childSaved = child.SaveToDB(Q());
  TQVEmailTemplate tmpl;
  // The child was saved while the mode was on; its key must still be good as the folder of the
  // template.
  tmpl.SetOwnerDBKey(child.DBKey());
  tmpl.SetDescription(QStringLiteral("Kept in its folder"));
  const bool templateSaved = tmpl.SaveToDB(Q());
  QVRecords().NoCollaborationMode = false;
  ASSERT_TRUE(childSaved);
  ASSERT_TRUE(templateSaved) << tmpl.ExecError().toStdString();
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT EF_PARENT_KEY FROM QV_ETFOLDERS WHERE EF_KEY = %1").arg(child.DBKey())),
            QString::number(parent.DBKey()));
  EXPECT_EQ(Value(Con(), QStringLiteral("SELECT ET_EF_KEY FROM QV_EMAILTEMPLATE")), QString::number(child.DBKey()));
}

// The TEST_P bodies above run only through this instantiation.
QV_INSTANTIATE_ENGINE_TEST(QVEmailTemplateEngineTest);

} // namespace
