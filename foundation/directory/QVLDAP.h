#pragma once

#include "VZLDAPS.h"

#include <QString>

// Group-membership lookups in the directory. Every DN enters its filter
// escaped as a search-filter value.
class TQVLDAP
{
public:
  // On aLDAPS: binds afresh with the stored settings and starts the search
  // for the groups whose member is aPersonDN. False when no search was
  // started (bind failed, or the directory kind is neither known kind).
  static bool AskLDAPS(const QString &aPersonDN, TLDAPS &aLDAPS);
  // The person's groups as DN-list lines; empty when no search ran.
  static QString GetPersonsGroupsList(const QString &aPersonDN);
  static void GetPersonsGroups(TLDAPTreeNodes &aTree, const QString &aPersonDN);
  static void GetGroupsMembers(TLDAPTreeNodes &aTree, const QString &aGroupDN);

  // The search filters by directory kind; empty for an unknown kind.
  static QString GroupsOfPersonFilter(const QString &aLDAPType, const QString &aPersonDN);
  static QString MembersOfGroupFilter(const QString &aLDAPType, const QString &aGroupDN);
  static QString PersonByUserNameFilter(const QString &aLDAPType, const QString &aUserName);
  static QString BrowseFilter();
};
