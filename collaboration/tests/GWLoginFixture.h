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
};
