#pragma once

#include "VZDB.h"

#include <QString>

// The statement that asks a session for the number its engine gave the row
// it inserted last (an identity, auto-increment or serial column). It is
// asked of the same session right after the insert: the highest key of the
// table could be another user's row. Empty where the engine has no such
// question.
QString QVLastIdentityStatement(TADOProviderType aType);
