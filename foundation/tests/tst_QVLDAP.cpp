/*
 * Runs the group and member queries of TQVLDAP against a test directory and compares the DNs
 * found, then checks the filter texts without any directory. The live tests rely on the entries
 * they name being present below QVTestLDAPBase(). Results arrive either as tab-separated text
 * lines or as tree nodes; the two dnsOf overloads reduce both to sorted DN lists, since a
 * directory promises no order. The kind of directory is read from the fixture's settings, so
 * UseKind has to come before the query.
 */
#include "QVLDAP.h"

#include "QVTestLDAP.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

namespace {

QString dn(const char *aRelative)
{
  return QString::fromUtf8(aRelative) + QLatin1Char(',') + QVTestLDAPBase();
}

QStringList dnsOf(const QString &aList)
{
  QStringList r;
  for (const QString &line : aList.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
    r << line.section(QLatin1Char('\t'), 0, 0);
  // Expected lists have to be written in this same case-insensitive order, or the comparison fails
  // although the entries are right.
  r.sort(Qt::CaseInsensitive);
  return r;
}

QStringList dnsOf(const TLDAPTreeNodes &aTree)
{
  QStringList r;
  for (const TLDAPTreeNode &n : aTree)
    r << n.FullName;
  r.sort(Qt::CaseInsensitive);
  return r;
}

} // namespace

class TQVLDAPLive : public QVLDAPTest
{
protected:
  void UseKind(const QString &aKind)
  {
    fStore.Settings.LDAPType = aKind;
  }
};

TEST_F(TQVLDAPLive, PersonsGroupsThroughTheGroupMemberQuery)
{
  struct Case
  {
    const char *person;
    QStringList groups;
  };
  const Case cases[] = {
      {"cn=Ann Lee,ou=People", {dn("cn=Admins (all*),ou=Groups"), dn("cn=Staff,ou=Groups")}},
      // Special characters of the person's DN are escaped, never wildcards.
      {"cn=Tricky (x*y) \\5C Name,ou=People", {dn("cn=Staff,ou=Groups")}},
      // An escaped comma inside a value keeps the DN whole.
      {"cn=Erin East,ou=Sales\\, East", {dn("cn=East Team,ou=Sales\\2C East"), dn("cn=Staff,ou=Groups")}},
      {"cn=Carl Nogroup,ou=People", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.person);
    const QString list = TQVLDAP::GetPersonsGroupsList(dn(c.person));
    EXPECT_EQ(dnsOf(list), c.groups) << list.toStdString();
    // A person without groups gives empty text, which has no type column to look at.
    if (!list.isEmpty()) {
      EXPECT_TRUE(list.contains(QStringLiteral("\t3\tgroup"))) << list.toStdString();
    }
  }
  EXPECT_TRUE(fUI.Messages.isEmpty()) << fUI.Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(TQVLDAPLive, NovellKindFindsGroupOfNamesEntries)
{
  UseKind(LDAPTypeNDS);
  const QString list = TQVLDAP::GetPersonsGroupsList(dn("cn=Nora Novell,ou=People"));
  EXPECT_EQ(dnsOf(list), QStringList{dn("cn=Readers,ou=Groups")});
}

TEST_F(TQVLDAPLive, GroupsMembersThroughTheMemberOfQuery)
{
  TLDAPTreeNodes tree;
  TQVLDAP::GetGroupsMembers(tree, dn("cn=Staff,ou=Groups"));
  EXPECT_EQ(dnsOf(tree), (QStringList{dn("cn=Ann Lee,ou=People"), dn("cn=Bob Stone,ou=People"),
                                      dn("cn=Erin East,ou=Sales\\2C East"), dn("cn=Tricky (x*y) \\5C Name,ou=People")}));
  // The tree still holds Staff's four members. Expecting Ann alone shows that a query replaces the
  // content instead of adding to it.
  TQVLDAP::GetGroupsMembers(tree, dn("cn=Admins (all*),ou=Groups"));
  EXPECT_EQ(dnsOf(tree), QStringList{dn("cn=Ann Lee,ou=People")});
  TQVLDAP::GetGroupsMembers(tree, dn("cn=East Team,ou=Sales\\, East"));
  EXPECT_EQ(dnsOf(tree), QStringList{dn("cn=Erin East,ou=Sales\\2C East")});

  TQVLDAP::GetPersonsGroups(tree, dn("cn=Ann Lee,ou=People"));
  EXPECT_EQ(tree.size(), 2u);
}

TEST_F(TQVLDAPLive, UnreachableDirectoryOrUnknownKindGiveEmptyText)
{
  UseKind(QStringLiteral("Some Other Directory"));
  EXPECT_TRUE(TQVLDAP::GetPersonsGroupsList(dn("cn=Ann Lee,ou=People")).isEmpty());

  // Back to a known kind; otherwise the empty result below would only repeat the check for the
  // unknown kind and never try the port.
  UseKind(LDAPTypeADS);
  fStore.Settings.LDAPPort = 1; // nothing listens there
  QElapsedTimer t;
  t.start();
  EXPECT_TRUE(TQVLDAP::GetPersonsGroupsList(dn("cn=Ann Lee,ou=People")).isEmpty());
  EXPECT_LT(t.elapsed(), 5000);
}

TEST(TQVLDAPFilters, EveryKindEscapesItsValue)
{
  EXPECT_EQ(TQVLDAP::PersonByUserNameFilter(LDAPTypeADS, QStringLiteral("j(o*e")).toStdString(),
            "(&(objectClass=person)(sAMAccountName=j\\28o\\2Ae))");
  // The backslash must not be escaped after the other characters: the \29 made from the bracket
  // would then turn into \5C29.
  EXPECT_EQ(TQVLDAP::PersonByUserNameFilter(LDAPTypeNDS, QStringLiteral("a\\b)")).toStdString(),
            "(&(objectClass=person)(cn=a\\5Cb\\29))");
  EXPECT_EQ(TQVLDAP::MembersOfGroupFilter(LDAPTypeNDS, QStringLiteral("cn=G,o=A")).toStdString(),
            "(&(objectClass=inetOrgPerson)(groupMembership=cn=G,o=A))");
  EXPECT_TRUE(TQVLDAP::GroupsOfPersonFilter(QStringLiteral("other"), QStringLiteral("cn=x")).isEmpty());
}
