/*
 * Extends the database fixture with a logged-in application object on a post office, so that a
 * test has a group on one side and a contact folder on the other. SetUp fills App and Group in
 * that order, after the base class has opened the database. The helpers create and find folder
 * items, look up contact keys and shift a contact's time stamp against an item's.
 */
#pragma once

#include "ContactSyncProgress.h"
#include "OLApi.h"
#include "QVContactManager.h"
#include "QVSyncDatabase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// A group "Sync" in a new database and alice's contact folder on a post
// office of its own.
class QVOLContactFolderTest : public QVSyncDatabaseTest
{
protected:
  void SetUp() override
  {
    QVSyncDatabaseTest::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it has to be
    // asked for here before going on.
    if (IsSkipped() || HasFatalFailure())
      return;
    openPostOffice();
    if (HasFatalFailure())
      return;
    App = std::make_unique<TOLApiApplication>(Location, nullptr);
    App->Connect(QStringLiteral("alice"), QStringLiteral("pw-alice"));
    Group = makeGroup(QStringLiteral("Sync"))->DBKey();
  }
  void TearDown() override
  {
    // Released first, while what the base class set up still exists.
    App.reset();
    QVSyncDatabaseTest::TearDown();
  }

  TOLApiItemPtr newItem(const QString &aFirst, const QString &aLast, const QString &aCompany = {})
  {
    TOLApiItemPtr item = App->CreateItem(olkContact);
    item->SetProperty(QStringLiteral("FirstName"), aFirst);
    item->SetProperty(QStringLiteral("LastName"), aLast);
    item->SetProperty(QStringLiteral("FullName"), aFirst + QLatin1Char(' ') + aLast);
    item->SetProperty(QStringLiteral("CompanyName"), aCompany);
    item->SetProperty(QStringLiteral("Email1Address"), aFirst.toLower() + QStringLiteral("@x.test"));
    item->SetProperty(QStringLiteral("BusinessTelephoneNumber"), QStringLiteral("555 0100"));
    item->Save();
    return item;
  }
  QList<TOLApiItemPtr> items()
  {
    return App->GetNamespace(QStringLiteral("MAPI"))->GetDefaultFolder(oldfContacts)->Items();
  }
  TOLApiItemPtr itemNamed(const QString &aFullName)
  {
    for (const TOLApiItemPtr &i : items())
      if (i->Property(QStringLiteral("FullName")) == aFullName)
        return i;
    return nullptr;
  }
  // MIN picks the lowest key when several contacts share the name. An aggregate also gives a row
  // when nothing matches, so scalar's -1 for a missing row does not signal an unknown name.
  int keyOf(const QString &aDisplayName)
  {
    return scalar(QStringLiteral("SELECT MIN(NA_KEY) FROM QV_NAME WHERE NA_DISPLAYNAME = '%1'").arg(aDisplayName));
  }
  // Moves a contact's stamp to the given number of seconds from the item's
  // time, in the engine's own clock.
  void stampRelative(int aKey, const TOLApiItemPtr &aItem, int aSeconds)
  {
    // TDateTime counts in days, hence the division: 43200 seconds are 0.5 day, and a negative
    // aSeconds puts the contact before the item.
    const TDateTime at = QVDateTime::FromQDateTime(aItem->LastModificationTime().toLocalTime()) +
                         aSeconds / 86400.0 + clockOffset();
    QVTestExec(db(), {QStringLiteral("UPDATE QV_NAME SET NA_TIMESTAMP = ") +
                          SQLDateTimeLiteral(Provider(), QVDateTime::WholeSeconds(at)) +
                          QStringLiteral(" WHERE NA_KEY = %1").arg(aKey)});
  }
  double clockOffset()
  {
    if (Provider() == ptSQLite)
      return 0;
    auto a = db().ExecuteSQL(QStringLiteral("SELECT ") + SQLCurrentTimestamp(Provider()));
    // The engine's clock minus the local one, in days; 0 when the query yields no row.
    const double off = a->DataSet()->First() ? a->DataSet()->Field(0).AsDateTime() - QVDateTime::Now() : 0;
    // Rounds to whole seconds, which drops the small delay of the query itself: a difference of
    // 7200.3 seconds becomes 7200.
    return std::round(off * 86400.0) / 86400.0;
  }

  QString log() const { return Log.Messages.join(QLatin1Char('\n')); }

  std::unique_ptr<TOLApiApplication> App;
  TQVContactSyncLog Log;
  int Group = -1;
};

