/*
 * Builds directory search filters for two directory kinds and runs group and member lookups with
 * them. A lookup loads the stored settings into a TLDAPS client, binds, picks the filter for the
 * client's directory kind and starts a subtree search from the stored base. The search runs
 * asynchronously, so results are collected through GetDNList, which waits for its end, before
 * LoadTreeList shapes them into tree nodes.
 */
#include "QVLDAP.h"

namespace {

// One row per lookup, one column per directory kind.
struct FilterRow
{
  const char *ads;
  const char *nds;
};
const FilterRow kGroupsOfPerson = {"(&(objectClass=group)(member=%1))", "(&(objectClass=groupOfNames)(member=%1))"};
const FilterRow kMembersOfGroup = {"(&(objectClass=user)(memberOf=%1))",
                                   "(&(objectClass=inetOrgPerson)(groupMembership=%1))"};
const FilterRow kPersonByUserName = {"(&(objectClass=person)(sAMAccountName=%1))", "(&(objectClass=person)(cn=%1))"};

QString filterFor(const FilterRow &aRow, const QString &aLDAPType, const QString &aValue)
{
  const char *pattern = nullptr;
  if (aLDAPType == LDAPTypeADS)
    pattern = aRow.ads;
  else if (aLDAPType == LDAPTypeNDS)
    pattern = aRow.nds;
  if (!pattern)
    return {};
  // Escaping keeps a value from changing the filter's structure: "cn=Sales (EU)" enters the
  // pattern as "cn=Sales \28EU\29", so its brackets stay part of the name.
  return QString::fromLatin1(pattern).arg(TLDAPS::EscapeFilterValue(aValue));
}

} // namespace

QString TQVLDAP::GroupsOfPersonFilter(const QString &aLDAPType, const QString &aPersonDN)
{
  return filterFor(kGroupsOfPerson, aLDAPType, aPersonDN);
}

QString TQVLDAP::MembersOfGroupFilter(const QString &aLDAPType, const QString &aGroupDN)
{
  return filterFor(kMembersOfGroup, aLDAPType, aGroupDN);
}

QString TQVLDAP::PersonByUserNameFilter(const QString &aLDAPType, const QString &aUserName)
{
  return filterFor(kPersonByUserName, aLDAPType, aUserName);
}

QString TQVLDAP::BrowseFilter()
{
  return QStringLiteral("(|(objectclass=person)(objectclass=user)(objectclass=organization)"
                        "(objectclass=organizationalUnit)(objectclass=group)(objectclass=groupOfNames))");
}

bool TQVLDAP::AskLDAPS(const QString &aPersonDN, TLDAPS &aLDAPS)
{
  if (aLDAPS.Connected()) {
    aLDAPS.Interrupt();
    aLDAPS.Unbind();
  }
  aLDAPS.LoadFromRegistry();
  if (!aLDAPS.Bind() || !aLDAPS.LDAPConnectedOK())
    return false;
  // The kind is known once LoadFromRegistry has run, so the filter cannot be built earlier.
  const QString filter = GroupsOfPersonFilter(aLDAPS.LDAPType(), aPersonDN);
  if (filter.isEmpty()) {
    aLDAPS.Unbind();
    return false;
  }
  aLDAPS.SetSearchDN(aLDAPS.LDAPBase());
  aLDAPS.SetSearchScope(ssWholeSubtree);
  return aLDAPS.Search(filter);
}

QString TQVLDAP::GetPersonsGroupsList(const QString &aPersonDN)
{
  TLDAPS client;
  if (!AskLDAPS(aPersonDN, client))
    return {};
  return client.GetDNList();
}

void TQVLDAP::GetPersonsGroups(TLDAPTreeNodes &aTree, const QString &aPersonDN)
{
  aTree.clear();
  TLDAPS client;
  if (!AskLDAPS(aPersonDN, client))
    return;
  // Called for its wait, the text is not used. Entries arrive from timer ticks, so LoadTreeList
  // would otherwise find an empty or partial list.
  client.GetDNList();
  client.LoadTreeList(aTree);
}

void TQVLDAP::GetGroupsMembers(TLDAPTreeNodes &aTree, const QString &aGroupDN)
{
  aTree.clear();
  TLDAPS client;
  client.LoadFromRegistry();
  if (!client.Bind() || !client.LDAPConnectedOK())
    return;
  const QString filter = MembersOfGroupFilter(client.LDAPType(), aGroupDN);
  if (filter.isEmpty())
    return;
  client.SetSearchDN(client.LDAPBase());
  client.SetSearchScope(ssWholeSubtree);
  if (!client.Search(filter))
    return;
  client.GetDNList();
  client.LoadTreeList(aTree);
}
