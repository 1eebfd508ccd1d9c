/*
 * Parses distinguished names with libldap and hands back their components, a comparison form or
 * the first value. Split, Normalized and FirstValue each parse into a local ParsedDN, whose
 * destructor frees the tree on every return path. AttributeOf works on the text of one component
 * alone, such as an item from Split.
 */
#include "LDAPDN_p.h"

#include <ldap.h>

namespace QVDN {

namespace {

// Splits at the commas that separate components, honouring backslash
// escapes and quoted values; only used on text libldap accepted as a DN.
QStringList splitAtSeparators(const QString &aDN)
{
  QStringList parts;
  QString cur;
  bool quoted = false;
  for (qsizetype i = 0; i < aDN.size(); ++i) {
    const QChar c = aDN.at(i);
    // The pair is copied whole before the quote and separator tests, so "cn=Lee\, Ann,ou=Sales"
    // yields "cn=Lee\, Ann" and "ou=Sales".
    if (c == QLatin1Char('\\') && i + 1 < aDN.size()) {
      cur += c;
      cur += aDN.at(++i);
      continue;
    }
    if (c == QLatin1Char('"'))
      quoted = !quoted;
    if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
      parts << cur.trimmed();
      cur.clear();
      continue;
    }
    cur += c;
  }
  parts << cur.trimmed();
  return parts;
}

// Owns the parsed tree. Call parse once per object: a second call would overwrite dn without
// freeing the first tree.
struct ParsedDN
{
  LDAPDN dn = nullptr;
  ~ParsedDN()
  {
    if (dn)
      ldap_dnfree(dn);
  }
  bool parse(const QString &aText)
  {
    const QByteArray utf8 = aText.trimmed().toUtf8();
    if (utf8.isEmpty())
      return false;
    return ldap_str2dn(utf8.constData(), &dn, LDAP_DN_FORMAT_LDAP) == LDAP_SUCCESS && dn != nullptr;
  }
  int count() const
  {
    int n = 0;
    while (dn && dn[n])
      ++n;
    return n;
  }
};

} // namespace

bool Split(const QString &aDN, QStringList &aRDNs)
{
  aRDNs.clear();
  ParsedDN p;
  if (!p.parse(aDN))
    return false;
  const int n = p.count();
  QStringList parts = splitAtSeparators(aDN.trimmed());
  // A count that differs from libldap's means the text scan cut in other places, so none of its
  // parts are kept.
  if (parts.size() != n) {
    // Unusual spellings: take libldap's own rendering of each component.
    parts.clear();
    for (int i = 0; i < n; ++i) {
      char *s = nullptr;
      if (ldap_rdn2str(p.dn[i], &s, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS)
        return false;
      parts << QString::fromUtf8(s);
      ldap_memfree(s);
    }
  }
  aRDNs = parts;
  return true;
}

QString Normalized(const QString &aDN)
{
  ParsedDN p;
  if (!p.parse(aDN))
    return aDN.trimmed().toLower();
  char *s = nullptr;
  if (ldap_dn2str(p.dn, &s, LDAP_DN_FORMAT_LDAPV3) != LDAP_SUCCESS || !s)
    return aDN.trimmed().toLower();
  const QString r = QString::fromUtf8(s).toLower();
  ldap_memfree(s);
  return r;
}

QString AttributeOf(const QString &aRDN)
{
  return aRDN.section(QLatin1Char('='), 0, 0).trimmed().toLower();
}

bool FirstValue(const QString &aDN, QString &aValue)
{
  ParsedDN p;
  if (!p.parse(aDN) || p.count() == 0 || !p.dn[0][0])
    return false;
  const LDAPAVA *ava = p.dn[0][0];
  // libldap has already resolved the escapes; the length comes from the value itself, not from a
  // terminator.
  aValue = QString::fromUtf8(ava->la_value.bv_val, int(ava->la_value.bv_len));
  return true;
}

} // namespace QVDN
