/*
 * Tests the frame that offers property fields for a search, and the dialog that picks one linked
 * field. The fixture builds a property manager with six tabs and their fields and sets the
 * database words used for the root rows. A test fills a frame with InitFrame, drives it by clicks,
 * keys or direct calls, and compares the tree, flattened to text by rows, with the key lists the
 * frame hands out. The manager is new for each test, but the words live in the shared QVRecords
 * and have to be reset afterwards.
 */
#include "PropVSFrame.h"
#include "SelLP.h"

#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "Records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Person tab "General" (Region, Salary, Birthday), person tab "Empty",
// company tab "Billing" (Owner link 31, Account, Parent link 32), project
// tab "Plans" (Phase), opportunity tab "Deal" (Amount).
class PropFrameFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // These words become the root rows: 2001 above the person tabs, 2002 above the company tabs
    // and 2404 above the opportunity tabs.
    QVRecords().SetDBWord(2001, QStringLiteral("Client"));
    QVRecords().SetDBWord(2002, QStringLiteral("Firm"));
    QVRecords().SetDBWord(2404, QStringLiteral("Deals"));
    TQVTab *general = tab(1, "General", ctPerson);
    // The keys fall while the fields are added, so a tree sorted by key would not match the
    // expected Region, Salary, Birthday.
    field(general, 3, "Region");
    field(general, 2, "Salary");
    field(general, 1, "Birthday");
    tab(2, "Empty", ctPerson);
    TQVTab *billing = tab(3, "Billing", ctCompany);
    field(billing, 12, "Owner", QVPropView::LinkedPersons);
    field(billing, 13, "Account");
    field(billing, 14, "Parent", QVPropView::LinkedOrganizations);
    field(tab(4, "Plans", ctProject), 20, "Phase");
    field(tab(5, "Deal", ctOpportunity), 30, "Amount");
    TQVTab *people = tab(6, "People", ctCompany);
    field(people, 15, "Any contact", QVPropView::LinkedAll);
  }
  void TearDown() override
  {
    for (int code : {2001, 2002, 2404})
      QVRecords().SetDBWord(code, QString());
  }
  // Each tab goes into the manager's full list. Person and company tabs also get a second tab
  // object in the list of their type; project and opportunity tabs have no such twin here.
  TQVTab *tab(int aKey, const char *aName, TQVContactType aType)
  {
    auto *t = static_cast<TQVTab *>(Man.Tabs()->Add(std::make_unique<TQVTab>()));
    t->SetDBKey(aKey);
    t->SetName(QString::fromUtf8(aName));
    t->SetTabType(aType);
    TQVTabList *typed = aType == ctPerson    ? Man.PersonTabs()
                        : aType == ctCompany ? Man.CompanyTabs()
                                             : nullptr;
    if (typed) {
      auto *copy = static_cast<TQVTab *>(typed->Add(std::make_unique<TQVTab>()));
      copy->SetDBKey(aKey);
      copy->SetName(t->Name());
      copy->SetTabType(aType);
      // This runs before field() has added anything, so the twin can show the later fields only if
      // both tabs work on the same list.
      copy->SetPropertyDefs(t->PropertyDefs());
    }
    return t;
  }
  // The definition is added to the tab's own list and to the manager's overall list, because the
  // frame shows fields by tab in one mode and all definitions by name in the other.
  void field(TQVTab *aTab, int aKey, const char *aName, int aView = QVPropView::EditField)
  {
    TQVPropDef def;
    def.SetDBKey(aKey);
    def.SetName(QString::fromUtf8(aName));
    def.SetView(aView);
    def.SetPropType(QVPropView::IsLinked(aView) ? ptInteger : ptString);
    aTab->PropertyDefs()->Add(def);
    Man.PropDefs()->Add(def);
  }
  // Row texts of the tree, indented by depth, with their check text.
  static QStringList rows(const TfrmPropVSFrame &aFrame)
  {
    QStringList out;
    for (QTreeWidgetItemIterator it(aFrame.tlPropFields); *it; ++it) {
      int depth = 0;
      for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
        ++depth;
      QString row = QString(depth * 2, QLatin1Char(' ')) + (*it)->text(TfrmPropVSFrame::tlcPropFieldDesc);
      // A row with no check text gets no suffix, which keeps it apart from a row that was switched
      // off and reads "=False".
      if (!TfrmPropVSFrame::CheckText(*it).isEmpty())
        row += QLatin1Char('=') + TfrmPropVSFrame::CheckText(*it);
      out << row;
    }
    return out;
  }
  // Searches all levels for the exact text and returns the first hit, or null when no row has that
  // name.
  static QTreeWidgetItem *find(const TfrmPropVSFrame &aFrame, const QString &aName)
  {
    const auto hits = aFrame.tlPropFields->findItems(aName, Qt::MatchExactly | Qt::MatchRecursive,
                                                     TfrmPropVSFrame::tlcPropFieldDesc);
    return hits.isEmpty() ? nullptr : hits.first();
  }
  TQVPropertyManager Man;
};

TEST_F(PropFrameFixture, EachContactTypeSeesItsOwnTabsAndFields)
{
  struct Case
  {
    TQVContactType Type;
    bool ModeShown;
    QStringList Rows;
  };
  // The unknown type lists the person tabs and then the company tabs, but no project or
  // opportunity tabs. A tab without fields still keeps its row.
  const Case cases[] = {
      {ctPerson, false, {"Client", "  General", "    Region", "    Salary", "    Birthday", "  Empty"}},
      {ctCompany, false, {"Firm", "  Billing", "    Owner", "    Account", "    Parent", "  People", "    Any contact"}},
      {ctUnknownConType, false, {"Client", "  General", "    Region", "    Salary", "    Birthday", "  Empty", "Firm",
                                 "  Billing", "    Owner", "    Account", "    Parent", "  People", "    Any contact"}},
      {ctOpportunity, true, {"Deals", "  Deal", "    Amount"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.Type));
    TfrmPropVSFrame frame;
    frame.InitFrame(&Man, c.Type);
    // isVisible is true only when the parents are shown as well, so the check of pnlSearchMode
    // needs the frame on screen.
    frame.show();
    EXPECT_EQ(rows(frame), c.Rows);
    EXPECT_EQ(frame.pnlSearchMode->isVisible(), c.ModeShown);
    EXPECT_EQ(frame.SearchMode(), 1);
  }
  // By name: every definition at the top level, project fields too.
  TfrmPropVSFrame frame;
  // Without a contact type the frame starts in mode 0, the flat list by name; with a type it
  // started in mode 1, by tab.
  frame.InitFrame(&Man);
  EXPECT_EQ(frame.SearchMode(), 0);
  EXPECT_EQ(frame.tlPropFields->topLevelItemCount(), Man.PropDefs()->Count());
  EXPECT_NE(find(frame, QStringLiteral("Phase")), nullptr);
  EXPECT_FALSE(frame.tlPropFields->rootIsDecorated());
}

TEST_F(PropFrameFixture, ClickingATabRowInvertsEachOfItsFieldsAndKeepsTheCallersListInStep)
{
  TfrmPropVSFrame frame;
  frame.InitFrame(&Man, ctPerson);
  // Only Region (key 3) is checked at the start, so inverting the tab gives a mixed result. The
  // frame goes on writing to this list after the call, so the list must stay alive while rows are
  // toggled.
  QStringList selection = {QStringLiteral("3")};
  frame.CheckPreviouslyUsedProps(&selection);
  frame.resize(400, 300);
  frame.show();
  QTreeWidgetItem *general = find(frame, QStringLiteral("General"));
  ASSERT_NE(general, nullptr);
  // A real click on the Selected cell of the tab row.
  const QRect cell = frame.tlPropFields->visualItemRect(general);
  // An item view gets its mouse events through the viewport, and the point is relative to it: five
  // pixels into the column and halfway down the row.
  QTest::mouseClick(frame.tlPropFields->viewport(), Qt::LeftButton, {},
                    QPoint(frame.tlPropFields->columnViewportPosition(TfrmPropVSFrame::tlccSelected) + 5,
                           cell.center().y()));
  EXPECT_EQ(rows(frame), (QStringList{"Client", "  General", "    Region=False", "    Salary=True",
                                      "    Birthday=True", "  Empty"}));
  // Key 3 was taken out, then 2 and 1 were appended in row order.
  EXPECT_EQ(selection, (QStringList{"2", "1"}));
  // The keyboard does the same on a field.
  frame.tlPropFields->setCurrentItem(find(frame, QStringLiteral("Region")));
  QTest::keyClick(frame.tlPropFields, Qt::Key_Space);
  EXPECT_EQ(TfrmPropVSFrame::CheckText(find(frame, QStringLiteral("Region"))), QStringLiteral("True"));
  // A field checked again goes to the end of the list, not back to its old place.
  EXPECT_EQ(selection, (QStringList{"2", "1", "3"}));
  // A click on the name column selects, it does not check.
  frame.tlPropFields->setCurrentItem(nullptr);
  const QRect region = frame.tlPropFields->visualItemRect(find(frame, QStringLiteral("Salary")));
  QTest::mouseClick(frame.tlPropFields->viewport(), Qt::LeftButton, {},
                    QPoint(frame.tlPropFields->columnViewportPosition(TfrmPropVSFrame::tlcPropFieldDesc) + 5,
                           region.center().y()));
  // Salary was switched on by the click on the tab row, so a toggle here would show as "False".
  EXPECT_EQ(TfrmPropVSFrame::CheckText(find(frame, QStringLiteral("Salary"))), QStringLiteral("True"));
  frame.grab().save(QStringLiteral("/tmp/qv_propvsframe.png"));
}

TEST_F(PropFrameFixture, ResultsFollowTheCheckMarksAcrossASwitchOfSearchMode)
{
  TfrmPropVSFrame frame;
  frame.InitFrame(&Man, ctOpportunity);
  // Key 30 has a row in this mode, 12 and 3 have none, and 12 is given twice.
  QStringList selection = {QStringLiteral("30"), QStringLiteral("12"), QStringLiteral("12"), QStringLiteral("3")};
  frame.CheckPreviouslyUsedProps(&selection);
  // By tab only the opportunity field is listed.
  QStringList keys = {QStringLiteral("stale")};
  // The stale entry shows that the list is replaced, not added to.
  frame.FillSelectedPropKeys(keys);
  EXPECT_EQ(keys, QStringList{"30"});
  frame.rbByName->click();
  EXPECT_EQ(frame.SearchMode(), 0);
  // The flat list has rows for 3 and 12 too, so the marks asked for earlier now appear although
  // the first mode could not show them.
  frame.FillSelectedPropKeys(keys);
  // Sorted as text, each key once.
  EXPECT_EQ(keys, (QStringList{"12", "3", "30"}));

  QString desc, keyText = QStringLiteral("unchanged");
  // With 0 the text names all properties and the key text is left as it was, so a caller must not
  // read the keys in that case.
  frame.GetSelectedPropsCommaText(0, desc, keyText);
  EXPECT_EQ(desc, QStringLiteral("All Properties"));
  EXPECT_EQ(keyText, QStringLiteral("unchanged"));
  frame.GetSelectedPropsCommaText(1, desc, keyText);
  // Tree order; a name with a blank is quoted as comma text.
  EXPECT_EQ(desc, QStringLiteral("Region,Owner,Amount"));
  EXPECT_EQ(keyText, QStringLiteral("3,12,30"));
  frame.ToggleRow(find(frame, QStringLiteral("Any contact")));
  frame.GetSelectedPropsCommaText(1, desc, keyText);
  // Key 15 lies between 12 and 30, yet its name comes last, because the rows follow the order in
  // which the definitions were added.
  EXPECT_EQ(desc, QStringLiteral("Region,Owner,Amount,\"Any contact\""));

  frame.SetEnableState(false);
  EXPECT_FALSE(frame.tlPropFields->isEnabled());
  EXPECT_FALSE(frame.rgPropertySearch->isEnabled());
  frame.SetEnableState(true);
  EXPECT_TRUE(frame.tlPropFields->isEnabled());
}

TEST_F(PropFrameFixture, TheLinkedFieldPickerOffersCompanyLinkFieldsAndReturnsTheFocusedOne)
{
  const auto fields = TfrmSelLP::LinkedPropertyFields(&Man);
  // Owner, Parent and Any contact count, as all three have a linked view. Account is an edit field
  // and is left out.
  ASSERT_EQ(fields.size(), 3);
  EXPECT_EQ(fields[0].first, 12);
  EXPECT_EQ(fields[1].first, 14);
  EXPECT_EQ(fields[2].second, QStringLiteral("Any contact"));

  struct Case
  {
    int FocusRow; // -1 none
    int Result;
    bool Expected;
    int Key;
  };
  // Row 1 is Parent, hence key 14. Accepting with no row selected still returns true but sets the
  // key to -1, so a caller has to test the key as well. Cancelling leaves the caller's 99
  // untouched.
  const Case cases[] = {{1, QDialog::Accepted, true, 14}, {-1, QDialog::Accepted, true, -1},
                        {0, QDialog::Rejected, false, 99}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.FocusRow);
    QString prompt;
    // The hook receives the filled dialog in place of a user, and its return value serves as the
    // dialog's result. It refers to locals of this round, so each round installs a new one.
    SetSelLPHook([&](TfrmSelLP *aDialog) {
      prompt = aDialog->windowTitle() + QLatin1Char('|') + aDialog->memMessage->toPlainText();
      aDialog->tlProps->setCurrentItem(c.FocusRow < 0 ? nullptr : aDialog->tlProps->topLevelItem(c.FocusRow));
      return c.Result;
    });
    int key = 99;
    EXPECT_EQ(TfrmSelLP::SelectLinkedPropertyField(&Man, QStringLiteral("Pick the role"), key), c.Expected);
    EXPECT_EQ(key, c.Key);
    EXPECT_EQ(prompt, QStringLiteral("Select Propery Field|Pick the role"));
  }
  SetSelLPHook({});
}

} // namespace
