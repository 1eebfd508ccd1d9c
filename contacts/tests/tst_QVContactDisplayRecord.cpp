#include "QVContactDisplayRecord.h"

#include "QVDBDataFiller.h"
#include "QVDatamodTestSupport.h"
#include "QVGridFixture.h"
#include "QVPhoneAddress.h"

#include <gtest/gtest.h>

namespace {

// Contacts stored with revision 0 (synchronised) and 5 (changed since), each
// with one phone.
class ContactRecordRevision : public QVDatamodEngineTest
{
protected:
  void SetUp() override
  {
    QVDatamodEngineTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    ASSERT_EQ(open(), QString());
    QVTestExec(NewCon(),
               {QVGridFixture::Name(901, "Alice", "Able", "Able, Alice", "Female", 1, 1),
                QVGridFixture::Name(902, "", "", "Acme", "", 2, 1),
                QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 5 WHERE NA_KEY = 902"),
                QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                               "VALUES (9901, 901, 'Work', '555-0101', 0, 'f1')"),
                QStringLiteral("INSERT INTO QV_PHONE (PH_KEY, PH_NA_KEY, PH_DESCRIPTION, PH_PHONE, PH_RO, PH_CONTROL) "
                               "VALUES (9902, 902, 'Main', '555-0202', 0, 'f2')")});
  }
  QString stored(const QString &aSQL)
  {
    auto a = NewCon().ExecuteSQL(aSQL);
    EXPECT_TRUE(a->ExecSuccess) << a->ExecErrors.toStdString();
    return a->ExecSuccess && a->DataSet()->First() ? a->DataSet()->Field(0).AsString() : QStringLiteral("<none>");
  }
  QString revision(int aKey)
  {
    return stored(QStringLiteral("SELECT NA_REVISION_NUMBER FROM QV_NAME WHERE NA_KEY = %1").arg(aKey));
  }
};

// Synchronisation takes contacts whose revision is above 0: a phone or
// property change must leave the revision at 1 at least, and never lower
// a higher one.
TEST_P(ContactRecordRevision, PhoneAndPropertyChangesLeaveTheRevisionAtLeastOne)
{
  struct Case
  {
    int Key;
    TQVContactType Type;
    const char *Phone;
    const char *Revision;
  } cases[] = {{901, ctPerson, "Work", "1"}, {902, ctCompany, "Main", "5"}};
  for (const Case &c : cases) {
    TQVContactDisplayRecord phone;
    ASSERT_TRUE(phone.Load(Module->DataFiller(), c.Type, c.Key, 36)) << phone.LastError().toStdString();
    auto *contact = dynamic_cast<TQVContactWithAddresses *>(phone.Contact());
    ASSERT_NE(contact, nullptr);
    TQVPhone *entry = contact->Phones()->PhoneByDescription(QLatin1String(c.Phone));
    ASSERT_NE(entry, nullptr);
    entry->SetPhoneNum(QStringLiteral("555-9999"));
    EXPECT_EQ(phone.SaveChanges(Module->DataFiller()), TQVContactDisplayRecord::srSaved) << c.Key;
    EXPECT_EQ(stored(QStringLiteral("SELECT PH_PHONE FROM QV_PHONE WHERE PH_NA_KEY = %1").arg(c.Key)),
              QStringLiteral("555-9999"));
    EXPECT_EQ(revision(c.Key), QLatin1String(c.Revision)) << c.Key;
    // Closing without a name change keeps it there; the save left nothing
    // to write.
    EXPECT_EQ(phone.SaveOnClose(Module->DataFiller(), QStringLiteral("ann")),
              TQVContactDisplayRecord::srNothingToSave);
    EXPECT_EQ(revision(c.Key), QLatin1String(c.Revision)) << c.Key;
  }

  // A property value is written on its own; the record is told.
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 0 WHERE NA_KEY = 901")});
  for (const Case &c : cases) {
    TQVContactDisplayRecord property;
    ASSERT_TRUE(property.Load(Module->DataFiller(), c.Type, c.Key, 36));
    property.MarkRevised();
    EXPECT_EQ(property.SaveChanges(Module->DataFiller()), c.Key == 901 ? TQVContactDisplayRecord::srSaved
                                                                       : TQVContactDisplayRecord::srNothingToSave);
    EXPECT_EQ(revision(c.Key), QLatin1String(c.Revision)) << c.Key;
  }

  // A name field saved at once does not count: names raise the revision
  // when the window closes.
  TQVContactDisplayRecord name;
  QVTestExec(NewCon(), {QStringLiteral("UPDATE QV_NAME SET NA_REVISION_NUMBER = 0 WHERE NA_KEY = 901")});
  ASSERT_TRUE(name.Load(Module->DataFiller(), ctPerson, 901, 36));
  name.Contact()->SetLastName(QStringLiteral("Baker"));
  EXPECT_EQ(name.SaveChanges(Module->DataFiller()), TQVContactDisplayRecord::srSaved);
  EXPECT_EQ(revision(901), QStringLiteral("0"));
  EXPECT_EQ(name.SaveOnClose(Module->DataFiller(), QStringLiteral("ann")), TQVContactDisplayRecord::srSaved);
  EXPECT_EQ(revision(901), QStringLiteral("1"));
}

QV_INSTANTIATE_ENGINE_TEST(ContactRecordRevision);

} // namespace
