#pragma once

#include <QStringList>

class TConverter;

namespace QVRecode {

// The switch "q" or "silent" after "-" or "/", in any letter case.
bool IsSilent(const QStringList &aArguments);
// Converts every entry in order, stopping at the first failure, whose
// text goes to standard error. The exit code: 1 when one failed, else 0.
int RunSilent(TConverter &aConverter);

} // namespace QVRecode
