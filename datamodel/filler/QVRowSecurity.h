#pragma once

#include "VZDB.h"

#include <QString>

// Which contacts a user may read, as SQL. The one place that spells the
// row-security texts of contacts: the data filler's loads, the grid and
// search builders and the schema step that creates the view take them
// from here, so that every list agrees with the effective rights of one
// contact. A contact is readable through a rights row on the contact
// itself, on a group it belongs to ("NAME_MEMBER"), or on all contacts
// (item key -1), each for everybody (directory key -1), the user or one of
// the user's groups. A row of everybody on one contact opens that contact
// only.

// Whether the provider's databases carry the view QV_NAME_SECURITY
// (Pervasive and Access databases do not). The view stays for reports and
// other readers of the database; the conditions below do not use it.
bool QVHasNameSecurityView(TADOProviderType aProvider);

// The select of the view QV_NAME_SECURITY: one row (SE_LD_KEY, SE_QV_KEY,
// SE_RIGHTS) per directory key, contact and rights row that applies.
QString QVNameSecurityViewSQL();

// The test of the Read bit of SE_RIGHTS in the provider's form.
QString QVReadBitTest(TADOProviderType aProvider);

// The condition, in parentheses, that the contact key in aKeyColumn names
// a contact readable with one of the directory keys of aLDKeyList (a comma
// list that already holds -1 for everybody): the same rows as the view.
QString QVContactReadCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList);

// The same for another right: aBit is its bit of SE_RIGHTS (8 for the
// contacts the user may change).
QString QVContactRightCondition(TADOProviderType aProvider, const QString &aKeyColumn, const QString &aLDKeyList,
                                int aBit);

// " AND " followed by that condition.
QString QVContactSecurityCondition(TADOProviderType aProvider, const QString &aKeyColumn,
                                   const QString &aLDKeyList);
