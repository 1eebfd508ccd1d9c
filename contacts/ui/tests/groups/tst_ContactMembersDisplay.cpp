/*
 * Checks the tab that lists a company's members and sub-companies, and how links are added and
 * broken there. SetUp stores five contacts and three links, opens the database and builds the tab
 * on company 902. The tests then act through buttons, drag events or direct calls, and compare the
 * list models, the labels and the rows of QV_NAME_LINK. Questions and error messages collect in
 * Prompts.Texts, and Prompts.DefaultAnswer decides how a question is answered, so it must be set
 * before the action.
 */
#include "ContactMembersDisplay.h"
#include "QVContactDragData.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVRegistryHive.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>

namespace {

// Company 902 "Acme" has the persons 901 (female) and 903 (gender not
// given) as members and the company 905 below it; 904 is a person of no
// company.
class ContactMembersTab : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // Replaced before the tab is built, so that the tab works with this hive for its whole life;
    // TearDown takes it out again.
    QVRegistryHives::SetCurrentUser(std::make_shared<TQVMemoryHive>());
    QVTestExec(NewCon(), {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                          QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                          QVGridFixture::Name(903, "Bob", "Baker", "Baker, Bob", "", 1, 1),
                          QVGridFixture::Name(904, "Cy", "Cole", "Cole, Cy", "Male", 1, 1),
                          QVGridFixture::Name(905, "", "", "Acme West", "", 2, 1),
                          link(1, 902, 901), link(2, 902, 903), link(3, 902, 905)});
    // open() returns an error text, so an empty string means success. On failure SetUp stops here,
    // before Module is dereferenced.
    ASSERT_EQ(open(), QString());
    // Both words differ from plain defaults on purpose, so the tests can tell that captions and
    // headers come from Words. They are set before the tab is built with them.
    Words.SetDBWord(2003, QStringLiteral("Branch"));
    Words.SetDBWord(2106, QStringLiteral("Shown As"));
    Tab = std::make_unique<TfrmContactMembersDisplay>(*Module, Words);
    Tab->Init(902);
    Tab->resize(640, 480);
    Tab->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override
  {
    // The tab was built on *Module, so it has to go before the base class tears down the database
    // side.
    Tab.reset();
    QVRegistryHives::SetCurrentUser(nullptr);
    QVDatamodEngineTest::TearDown();
  }
  // Builds the insert for one link. The marker %1 occurs twice, so link(1, 902, 901) gives the
  // values 1, 902, 901 and 'l1', and the control value stays unique along with the key.
  static QString link(int aKey, int aCompany, int aMember)
  {
    return QStringLiteral("INSERT INTO QV_NAME_LINK (NL_KEY, NL_NA_KEY, NL_NA_SUB_KEY, NL_CONTROL) VALUES (%1, %2, "
                          "%3, 'l%1')")
        .arg(aKey)
        .arg(aCompany)
        .arg(aMember);
  }
  // Expects an item in each cell of the column, since item() returns null for an empty one.
  static QStringList column(QStandardItemModel *aModel, int aColumn)
  {
    QStringList values;
    for (int row = 0; row < aModel->rowCount(); ++row)
      values << aModel->item(row, aColumn)->text();
    return values;
  }
  QStringList members() { return column(Tab->fMembers, TfrmContactMembersDisplay::mcDisplayName); }
  // Finds the row by the key text in column 0 and makes it current. If no row has the key, the
  // current row stays as it was, so a test must pass a key that is listed.
  void focus(QTreeView *aTree, QStandardItemModel *aModel, const QString &aKey)
  {
    for (int row = 0; row < aModel->rowCount(); ++row)
      if (aModel->item(row, 0)->text() == aKey)
        aTree->setCurrentIndex(aModel->index(row, 1));
  }
  // Sends a drag of contact keys onto a list; true when it was accepted.
  bool dragOver(QTreeView *aTree, const QList<int> &aKeys)
  {
    // The event keeps only a pointer to the data, so the data is owned here until the event has
    // been handled.
    std::unique_ptr<QMimeData> data(QVNewContactKeysMimeData(aKeys));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    // Sent to the viewport because an item view receives its drag events there, not on the view
    // itself.
    QCoreApplication::sendEvent(aTree->viewport(), &enter);
    return enter.isAccepted();
  }
  // The database's words the tab shows; the program-wide ones stay untouched.
  TQVRecords Words;
  std::unique_ptr<TfrmContactMembersDisplay> Tab;
};

TEST_P(ContactMembersTab, ListsMembersAndSubCompaniesWithTheDatabasesWords)
{
  EXPECT_EQ(members(), QStringList({QStringLiteral("Able, Alice"), QStringLiteral("Baker, Bob")}));
  // Company 905 is linked to 902 just like the two persons, but it must appear in this list and
  // not among the members.
  EXPECT_EQ(column(Tab->fSubOrgs, TfrmContactMembersDisplay::scCompanyName), QStringList({QStringLiteral("Acme West")}));
  EXPECT_EQ(Tab->lblMemberCount->text(), QStringLiteral("2"));
  EXPECT_EQ(Tab->lblTotalSubOrgs->text(), QStringLiteral("Total Branch:"));
  EXPECT_EQ(Tab->lblSubOrgCount->text(), QStringLiteral("1"));
  EXPECT_EQ(Tab->btnAddSubOrg->text(), QStringLiteral("Add Branch"));
  EXPECT_EQ(Tab->fMembers->horizontalHeaderItem(TfrmContactMembersDisplay::mcDisplayName)->text(),
            QStringLiteral("Shown As"));
  EXPECT_TRUE(Tab->tlMembers->isColumnHidden(TfrmContactMembersDisplay::mcFirstName));
  EXPECT_FALSE(Tab->tlMembers->isColumnHidden(TfrmContactMembersDisplay::mcCreationDate));
  Tab->grab().save(QStringLiteral("/tmp/qv-members-tab.png"));
}

TEST_P(ContactMembersTab, BreakingAsksAndRefreshesAndAFailureIsReported)
{
  focus(Tab->tlMembers, Tab->fMembers, QStringLiteral("903"));
  Prompts.DefaultAnswer = mrNo;
  Tab->btnBreakMember->click();
  ASSERT_EQ(Prompts.Texts.size(), 1);
  EXPECT_EQ(Prompts.Texts.first(),
            QStringLiteral("Do you want to break the association between \"Baker, Bob\" and its associated Organization?"));
  EXPECT_EQ(members().size(), 2);

  Prompts.DefaultAnswer = mrYes;
  // The row is chosen again, so the second try does not depend on what the first one left current.
  focus(Tab->tlMembers, Tab->fMembers, QStringLiteral("903"));
  Tab->btnBreakMember->click();
  EXPECT_EQ(members(), QStringList({QStringLiteral("Able, Alice")}));
  EXPECT_EQ(NewCon().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_SUB_KEY = 903")),
            0);

  // A removal the database refuses is told, not swallowed.
  QVTestExec(NewCon(), {QStringLiteral("CREATE TABLE QV_LINK_GUARD (G_KEY int NOT NULL, G_NL_KEY int NOT NULL "
                                       "REFERENCES QV_NAME_LINK (NL_KEY))"),
                        QStringLiteral("INSERT INTO QV_LINK_GUARD (G_KEY, G_NL_KEY) VALUES (1, 1)")});
  // Emptied so that the next break starts at index 0: the question comes first, the failure
  // message second.
  Prompts.Texts.clear();
  focus(Tab->tlMembers, Tab->fMembers, QStringLiteral("901"));
  Tab->btnBreakMember->click();
  // The guard row refers to link 1, Alice's, and its foreign key is what made the database refuse
  // the delete. The table goes before the assertions, because a failing ASSERT would leave the
  // test early.
  QVTestExec(NewCon(), {QStringLiteral("DROP TABLE QV_LINK_GUARD")});
  ASSERT_EQ(Prompts.Texts.size(), 2);
  EXPECT_TRUE(Prompts.Texts.at(1).startsWith(
      QStringLiteral("The association between \"Able, Alice\" and its associated Organization could not be broken")))
      << Prompts.Texts.at(1).toStdString();
  EXPECT_EQ(members(), QStringList({QStringLiteral("Able, Alice")}));
}

TEST_P(ContactMembersTab, ContactsDroppedFromAGridBecomeMembersUnlessTheTabIsReadOnly)
{
  EXPECT_TRUE(dragOver(Tab->tlMembers, {904}));
  // Plain text that happens to read like a key must not pass for contact keys.
  std::unique_ptr<QMimeData> groupRows(new QMimeData);
  groupRows->setText(QStringLiteral("904"));
  QDragEnterEvent fromTree(QPoint(10, 10), Qt::CopyAction, groupRows.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(Tab->tlMembers->viewport(), &fromTree);
  EXPECT_FALSE(fromTree.isAccepted()) << "rows that carry no contact keys";

  // Company 902 is dropped on itself along with 904. Only 904 may be linked, which the count of
  // four links further down confirms.
  EXPECT_TRUE(Tab->DropContacts({904, 902}, false));
  EXPECT_EQ(members(), QStringList({QStringLiteral("Able, Alice"), QStringLiteral("Baker, Bob"),
                                    QStringLiteral("Cole, Cy")}));
  EXPECT_EQ(Tab->lblMemberCount->text(), QStringLiteral("3"));

  Tab->SetReadOnlyMode();
  EXPECT_FALSE(dragOver(Tab->tlMembers, {904}));
  for (QToolButton *b : {Tab->btnAddMember, Tab->btnBreakMember, Tab->btnAddSubOrg, Tab->btnBreakSubOrg})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  // With Yes as the answer, a question asked by mistake would really break the link and show up in
  // the count.
  Prompts.DefaultAnswer = mrYes;
  focus(Tab->tlMembers, Tab->fMembers, QStringLiteral("904"));
  // The buttons are disabled, so the methods are called directly to show that they refuse on their
  // own.
  Tab->BreakAssociation(false);
  EXPECT_FALSE(Tab->DropContacts({905}, false));
  // Links 1 to 3 from SetUp plus the one for 904: nothing was broken, and 905 was not added a
  // second time.
  EXPECT_EQ(NewCon().ExecuteScalarSQL(QStringLiteral("SELECT COUNT(*) FROM QV_NAME_LINK WHERE NL_NA_KEY = 902")), 4);
  EXPECT_TRUE(Prompts.Texts.isEmpty());
}

TEST_P(ContactMembersTab, MergingWithoutASelectionSaysSo)
{
  // Showing the tab may have selected a row, so the empty selection is made explicit.
  Tab->tlMembers->clearSelection();
  Tab->MergeSelectedContacts(false);
  EXPECT_EQ(Prompts.Texts, QStringList({QStringLiteral("There are no contacts selected")}));
}

QV_INSTANTIATE_ENGINE_TEST(ContactMembersTab);

} // namespace
