/*
 * Passes the directory binding's requests for settings and login on to the window library's free
 * functions and hands back their results.
 */
#include "QVLDAPLoginWindows.h"

#include "GetLDAPInfo.h"
#include "QVLogin.h"

bool TQVLDAPLoginWindows::GetDirectoryInformation()
{
  return ShowGetLDAPInfo();
}

bool TQVLDAPLoginWindows::DirectoryLogin(bool aWizard, const TQVDirectoryLoginRequest &aRequest, QString &aDN,
                                         QString &aPassword)
{
  TQVLoginConnectionValues values;
  values.Host = aRequest.Host;
  values.Port = aRequest.Port;
  values.SearchDN = aRequest.SearchDN;
  values.SearchPassword = aRequest.SearchPwd;
  values.SearchBase = aRequest.SearchBaseContext;
  // Without the :: the name would find this member, not the free function.
  return aWizard ? DirectoryLoginWizard(values, aDN, aPassword) : ::DirectoryLogin(values, aDN, aPassword);
}
