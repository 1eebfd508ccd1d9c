// The import wizard's page flow and control rules, without its window.

#include "ImportRun.h"
#include "ImportWizardFlow.h"
#include "MatchedFields.h"

#include <gtest/gtest.h>

// One flow object runs through the whole table, so each row also checks that the controls left by
// the row before it are replaced.
TEST(ImportWizardFlow, EachSourceTypeSetsItsControlsAndClearsATypedPath)
{
  struct Case
  {
    const char *Item;
    bool Folder, User, History, PathEnabled;
    const char *Path;
  };
  const Case cases[] = {
      {"Text File", false, false, false, true, ""},       {"History from XML", false, false, false, true, ""},
      {"Access", false, true, false, true, ""},           {"Excel", false, true, false, true, ""},
      {"DBase", true, true, false, true, ""},             {"GoldMine \u00AE", true, true, true, true, ""},
      {"ACT! TM", false, true, true, true, ""},           {"Outlook \u00AE", false, false, true, false, "Microsoft Outlook"},
  };
  TQVImportFlow flow;
  for (const Case &c : cases) {
    // A typed path and a ticked history box are planted before each switch. Without them, a
    // SetSourceType that forgot to reset either one would still pass.
    flow.Controls().Path = QStringLiteral("/typed/before.csv");
    flow.Controls().HistoryChecked = true;
    // The item text is read as UTF-8 because two of the names hold a registered sign outside
    // ASCII.
    flow.SetSourceType(QString::fromUtf8(c.Item));
    const TQVSourceControls &k = flow.Controls();
    EXPECT_EQ(k.FolderMode, c.Folder) << c.Item;
    EXPECT_EQ(k.UserVisible, c.User) << c.Item;
    EXPECT_EQ(k.HistoryVisible, c.History) << c.Item;
    EXPECT_FALSE(k.HistoryChecked) << c.Item;
    EXPECT_EQ(k.PathEnabled, c.PathEnabled) << c.Item;
    EXPECT_EQ(k.BrowseEnabled, c.PathEnabled) << c.Item;
    EXPECT_EQ(k.Path.toStdString(), c.Path) << c.Item;
    // A file filter is expected just where a file can be browsed for. Excel has neither a folder
    // nor a locked path, so its filter must be set; DBase picks a folder and Outlook has its path
    // disabled, so theirs must be empty.
    EXPECT_EQ(k.Filter.isEmpty(), c.Folder || !c.PathEnabled) << c.Item;
  }
  // SourceTypes must already be in case-insensitive order: a sorted copy is compared with the list
  // itself, so a type added out of place fails here.
  QStringList sorted = TQVImportFlow::SourceTypes();
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(sorted, TQVImportFlow::SourceTypes());
}

// The first argument of Next says whether the current page's work succeeded, and the optional
// second one is the number of tables found in the source. The test walks one long path for Excel,
// then two shorter ones for other types.
TEST(ImportWizardFlow, NextAndBackWalkThePagesAndAFailedStepStays)
{
  TQVImportFlow flow;
  flow.SetSourceType(QStringLiteral("Excel"));
  EXPECT_FALSE(flow.CanOpenSource());
  flow.Controls().Path = QStringLiteral("/data/book.XLSX");
  // The kind comes from the file extension whatever its letter case, so XLSX in capitals still
  // gives the newer Excel kind.
  EXPECT_EQ(flow.SourceKind(), jtExcel2007);
  ASSERT_TRUE(flow.CanOpenSource());
  EXPECT_FALSE(flow.BackEnabled());
  // Three tables need a choice, so the table page comes next. With one table, further down, the
  // same step goes straight to the destination.
  EXPECT_EQ(flow.Next(true, 3), ipTableChoice);
  EXPECT_TRUE(flow.BackEnabled());
  EXPECT_EQ(flow.Back(), ipSource);
  EXPECT_FALSE(flow.BackEnabled());
  EXPECT_EQ(flow.Next(true, 1), ipDestination);
  // No destination chosen or connected: the page stays.
  EXPECT_EQ(flow.Next(false), ipDestination);
  EXPECT_EQ(flow.Next(true), ipGroup);
  EXPECT_EQ(flow.Next(true), ipLinks);
  // No link: the page stays.
  EXPECT_EQ(flow.Next(false), ipLinks);
  EXPECT_EQ(flow.Next(true), ipPersonPrimaries);
  EXPECT_EQ(flow.Next(true), ipOrgPrimaries);
  EXPECT_EQ(flow.Next(true), ipCollisions);
  EXPECT_EQ(flow.NextCaption().toStdString(), "&Next");
  EXPECT_EQ(flow.Next(true), ipProgress);
  EXPECT_EQ(flow.NextCaption().toStdString(), "&Import");
  // Next on the progress page starts the import stage, after which the button is disabled. Going
  // Back must undo both the disabling and the changed caption.
  flow.Next(true);
  EXPECT_FALSE(flow.NextEnabled());
  EXPECT_EQ(flow.Back(), ipCollisions);
  EXPECT_EQ(flow.NextCaption().toStdString(), "&Next");
  EXPECT_TRUE(flow.NextEnabled());

  TQVImportFlow text;
  text.SetSourceType(QStringLiteral("Text File"));
  text.Controls().Path = QStringLiteral("/data/people.csv");
  // A text source gets its settings page between the source and the destination.
  EXPECT_EQ(text.Next(true), ipTextSettings);
  EXPECT_EQ(text.Next(true), ipDestination);
  TQVImportFlow history;
  history.SetSourceType(QStringLiteral("History from XML"));
  history.Controls().Path = QStringLiteral("/data/history.xml");
  history.Next(true);
  // History needs two steps to reach progress: the group, link, primaries and collision pages are
  // all passed over.
  EXPECT_EQ(history.Next(true), ipProgress);
  EXPECT_EQ(TQVImportFlow::PageTitle(ipProgress).toStdString(), "Progress:");
}

TEST(ImportWizardFlow, ValidationBoxesFollowTheDisplayNameAndTheEmail)
{
  TQVValidationBoxes boxes;
  // Email is not set here, so the first Apply works with its default, which must keep Address and
  // Phone enabled while DisplayName is off.
  boxes.GenQual = boxes.Address = boxes.Phone = true;
  boxes.DisplayName = false;
  boxes.Apply();
  EXPECT_FALSE(boxes.GenQualEnabled);
  EXPECT_FALSE(boxes.GenQual);
  EXPECT_TRUE(boxes.AddressEnabled);
  EXPECT_TRUE(boxes.Address);
  boxes.Email = false;
  boxes.Apply();
  EXPECT_FALSE(boxes.AddressEnabled || boxes.PhoneEnabled || boxes.Address || boxes.Phone);
  // Email is still off at this point. Address and Phone come back through DisplayName alone, so
  // either of the two boxes enables them, while GenQual depends on DisplayName.
  boxes.DisplayName = true;
  boxes.Apply();
  EXPECT_TRUE(boxes.GenQualEnabled && boxes.AddressEnabled && boxes.PhoneEnabled);
  // Apply cleared this tick when the box was disabled, and enabling the box again does not bring
  // it back.
  EXPECT_FALSE(boxes.GenQual);
}

TEST(ImportWizardFlow, ColumnsNamedAsFieldsAreLinkedByThemselvesOnce)
{
  TQVLinkTree tree;
  tree.Build(TQVImportLabels(), {}, {}, {}, {});
  // Letter case, blanks and joiners aside; a kind's field by kind and
  // label; a second column of one name keeps to the first; an unknown or
  // ambiguous name ("City" alone) stays for the user.
  tree.Init({QStringLiteral("first_name"), QStringLiteral("LastName"), QStringLiteral("City"),
             QStringLiteral("Office City"), QStringLiteral("Home Phone"), QStringLiteral("Organization"),
             QStringLiteral("Organization Fax Phone"), QStringLiteral("Last Name"), QStringLiteral("Notes")});
  // Gives the linked column and its position as one string. An existing but unlinked field reads
  // "@-1", which keeps it apart from a path that leads to no node. The tree is captured by
  // reference, so later calls see its current state.
  const auto linked = [&](const QStringList &aPath) {
    const TQVLinkNode *node = tree.NodeByPath(aPath);
    return node ? QStringLiteral("%1@%2").arg(node->Linked).arg(node->Position) : QStringLiteral("no node");
  };
  EXPECT_EQ(linked({QStringLiteral("First Name")}), QStringLiteral("first_name@0"));
  // Positions count from zero in the list given to Init. "LastName" at 1 and "Last Name" at 7 both
  // fit this field, and the earlier one holds it.
  EXPECT_EQ(linked({QStringLiteral("Last Name")}), QStringLiteral("LastName@1"));
  EXPECT_EQ(linked({QStringLiteral("Person Addresses"), QStringLiteral("Office"), QStringLiteral("City")}),
            QStringLiteral("Office City@3"));
  EXPECT_EQ(linked({QStringLiteral("Person Phones"), QStringLiteral("Home"), QStringLiteral("Phone")}),
            QStringLiteral("Home Phone@4"));
  EXPECT_EQ(linked({QStringLiteral("Organization")}), QStringLiteral("Organization@5"));
  EXPECT_EQ(linked({QStringLiteral("Organization Phones"), QStringLiteral("Fax"), QStringLiteral("Phone")}),
            QStringLiteral("Organization Fax Phone@6"));
  // "Office City" went to the person's address above, so the organization's field of the same kind
  // and label must stay unlinked.
  EXPECT_EQ(linked({QStringLiteral("Organization Addresses"), QStringLiteral("Office"), QStringLiteral("City")}),
            QStringLiteral("@-1"));
  // Nine columns came in and six are linked; "City", the second "Last Name" and "Notes" are left
  // over.
  EXPECT_EQ(tree.GetMatchedFields().Count(), 6);
  // Unlinked by the user, a field stays unlinked when the page comes back.
  tree.Unlink(tree.NodeByPath({QStringLiteral("First Name")}));
  // The same column name matched on the first Init, so this shows that the user's unlinking
  // outlasts the automatic matching.
  tree.Init({QStringLiteral("first_name")});
  EXPECT_EQ(linked({QStringLiteral("First Name")}), QStringLiteral("@-1"));
}

TEST(ImportWizardFlow, ThePrimaryPagesOfferTheFirstLinkedKindsAndAFaxKindAsFax)
{
  const TQVImportPrimaries p =
      TQVImportPrimaries::Defaults({QStringLiteral("Home"), QStringLiteral("Office")},
                                   {QStringLiteral("Fax"), QStringLiteral("Cell"), QStringLiteral("Home Fax")});
  EXPECT_EQ(p.MailingAddress, QStringLiteral("Home"));
  EXPECT_EQ(p.Email, QStringLiteral("Home"));
  // "Fax" stands first in the phone kinds but is passed over for the primary phone, which leaves
  // "Cell". The fax takes the first fax kind, so "Fax" wins over "Home Fax".
  EXPECT_EQ(p.Phone, QStringLiteral("Cell"));
  EXPECT_EQ(p.Fax, QStringLiteral("Fax"));
  const TQVImportPrimaries none = TQVImportPrimaries::Defaults({}, {});
  EXPECT_TRUE(none.MailingAddress.isEmpty() && none.Phone.isEmpty() && none.Fax.isEmpty());
}
