/*
 * Checks the UPDATE and DELETE texts that property definitions, tabs, links, values, options and
 * types build for SQL Server. Each test makes a record look stored with stored(), changes it
 * through its setters and compares what MakeSQL returns. The fixture's connection is given a
 * provider type but is not opened, so the texts follow from the dialect and the record alone.
 */
#include "QVOption.h"
#include "QVPropertyDef.h"
#include "QVPropertyValue.h"

#include <gtest/gtest.h>

namespace {

// The UPDATE texts of the records, which need no database: a stored
// record with a key, changed, on an SQL Server connection.
class StatementTexts : public ::testing::Test
{
protected:
  void SetUp() override { fCon.SetProviderType(ptMSSQL); }
  TQVQuery *Q() { return &fQuery; }

  // Declared before fQuery, which takes its address: members are destroyed in reverse order, so
  // the query goes while its connection still exists.
  TQVADOConnection fCon;
  TQVQuery fQuery{&fCon};
};

template <class T>
void stored(T &aItem, int aKey, const char *aGuid)
{
  // Keys set in wmCreation do not mark the record as changed, which is why MakeSQL has no text to
  // give right after this call.
  aItem.SetWriteMode(wmCreation);
  aItem.SetDBKey(aKey);
  aItem.SetGuidKey(QString::fromLatin1(aGuid));
  aItem.SetWriteMode(wmLocal);
}

TEST_F(StatementTexts, UpdatesOfDefinitionsTabsAndLinks)
{
  TQVPropDef d;
  stored(d, 7, "G7");
  EXPECT_EQ(d.MakeSQL(Q()), QString()); // unchanged: nothing to write
  d.SetName(QStringLiteral("O'Brien's"));
  d.SetPropType(ptDate);
  d.SetView(4);
  // An update writes the untouched PI_LIST as well, and the apostrophe in the name is doubled.
  EXPECT_EQ(d.MakeSQL(Q()).toStdString(),
            "UPDATE QV_PID Set PI_NAME = 'O''Brien''s',PI_TYPE = 3,PI_VIEW = 4,PI_LIST = '',PI_CONTROL = 'G7',"
            "PI_TIMESTAMP = GETDATE() WHERE PI_KEY = 7");

  TQVTab tab;
  stored(tab, 2, "T2");
  tab.SetName(QStringLiteral("Main"));
  tab.SetTabType(ctCompany);
  tab.SetOrder(3);
  EXPECT_EQ(tab.MakeSQL(Q()).toStdString(),
            "UPDATE QV_PTAB Set PT_NAME = 'Main',PT_TYPE = 2,PT_ORDER = 3,PT_CONTROL = 'T2',PT_TIMESTAMP = GETDATE() "
            "WHERE PT_KEY = 2");

  TQVPTabPIDLink link;
  stored(link, 5, "L5");
  link.SetTabKey(2);
  link.SetPropDefKey(7);
  link.SetOrder(1);
  EXPECT_EQ(link.MakeSQL(Q()).toStdString(),
            "UPDATE QV_PTAB_PID Set PP_PT_KEY = 2,PP_PI_KEY = 7,PP_ORDER = 1,PP_CONTROL = 'L5',PP_TIMESTAMP = "
            "GETDATE() WHERE PP_KEY = 5");

  TQVOppTemplatePTabLink tl;
  stored(tl, 4, "X");
  tl.SetOppTemplateKey(9);
  tl.SetPropTabKey(2);
  tl.SetOrder(0);
  EXPECT_EQ(tl.MakeSQL(Q()).toStdString(),
            "UPDATE QV_OPPORTUNITY_TEMPLATE_PTAB SET PL_OT_KEY = 9,PL_PT_KEY = 2,PL_ORDER = 0 WHERE PL_KEY = 4");
}

TEST_F(StatementTexts, ValueUpdateWritesEmptyColumnsAsNullAndClearingDeletes)
{
  TQVProperty p;
  stored(p, 11, "P11");
  p.SetIntegerValue(5);
  EXPECT_EQ(p.MakeSQL(Q()).toStdString(),
            "UPDATE QV_PDATA Set PD_DATE = null,PD_FLOAT = null,PD_INT = 5,PD_VARCHAR = null,PD_CONTROL = 'P11',"
            "PD_TIMESTAMP = GETDATE() WHERE PD_KEY = 11");
  p.SetFloatValue(2.5);
  EXPECT_TRUE(p.MakeSQL(Q()).contains(QStringLiteral("PD_FLOAT = 2.50000000000000E+0000,")));
  // -1 stands for no value in both numbers. The date and the text were never set, so nothing is
  // left to keep and the update becomes a delete.
  p.SetIntegerValue(-1);
  p.SetFloatValue(-1);
  EXPECT_EQ(p.MakeSQL(Q()).toStdString(), "delete from QV_PDATA where PD_KEY = 11");
}

TEST_F(StatementTexts, OptionUpdatesByCodeAndTypeByKey)
{
  TQVOption o;
  stored(o, 3, "");
  o.SetOptionName(QStringLiteral("Mail"));
  o.SetOptionCode(1200);
  o.SetBooleanValue(true);
  // The row is found by its code, so the key 3 given to stored() does not appear in the text.
  EXPECT_EQ(o.MakeSQL(Q()).toStdString(),
            "update QV_OPTIONS set OP_NAME = 'Mail', OP_VALUE = 'TRUE', OP_CODE = 1200 where OP_CODE = 1200");

  TQVType t;
  stored(t, 8, "");
  t.SetTableName(QStringLiteral("QV_EVENT"));
  t.SetCode(3);
  t.SetDescription(QStringLiteral("Notes & Reminders"));
  EXPECT_EQ(t.MakeSQL(Q()).toStdString(), "update QV_TYPES set TY_TABLE_NAME = 'QV_EVENT', TY_CODE = 3, TY_DESC = "
                                          "'Notes & Reminders' where TY_KEY = 8");
}

} // namespace
