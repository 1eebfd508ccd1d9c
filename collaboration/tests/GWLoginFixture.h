#pragma once

#include "GW.h"
#include "PostOfficeFixture.h"

// The post-office fixture with the program's mail-system login: a user of
// the fixture (password "pw-" + login) logged in through TGW.
class GWLoginTest : public PostOfficeTest
{
protected:
  void LogIn(const QString &aLogin)
  {
    TGW::Logout();
    TQVPostOfficeAccess access;
    access.Location = Location;
    access.Login = aLogin;
    access.Password = QStringLiteral("pw-") + aLogin;
    QVSetPostOfficeAccess(access);
    QString email, name;
    ASSERT_TRUE(TGW::LoginToGW(email, name));
  }
  // A person of the contact database the tests keep beside the post office,
  // its control value "guid-" + key.
  static QString PersonRow(int aKey, const char *aName)
  {
    return QStringLiteral("INSERT INTO QV_NAME (NA_KEY, NA_DISPLAYNAME, NA_CREATION_DATE, NA_CONTYPE, NA_CONTROL, "
                          "NA_REVISION_NUMBER, NA_ACTIVE) VALUES (%1, '%2', '2026-01-15 10:00:00', 1, 'guid-%1', 0, 1)")
        .arg(aKey)
        .arg(QLatin1String(aName));
  }
};
