#pragma once

#include <QString>
#include <QStringList>

// Distinguished names read with libldap, so that escaped commas and other
// special characters inside a value never split a component.
namespace QVDN {

// The components of aDN in the caller's own spelling (trimmed); false, and
// aRDNs empty, when aDN is no valid DN.
bool Split(const QString &aDN, QStringList &aRDNs);
// A canonical form for comparing two DNs: LDAPv3 text in lower case; a
// text that is no DN is only trimmed and lower-cased.
QString Normalized(const QString &aDN);
// The attribute name of a component ("ou" of "OU=Sales"), lower case.
QString AttributeOf(const QString &aRDN);
// The unescaped value of the first component; false when aDN is no DN.
bool FirstValue(const QString &aDN, QString &aValue);

} // namespace QVDN
