/*
 * Keeps one process-wide host pointer in a function-local static, null until it is set.
 */
#include "IQVShellHost.h"

IQVShellHost::~IQVShellHost() = default;

namespace {

IQVShellHost *&installed()
{
  static IQVShellHost *host = nullptr;
  return host;
}

} // namespace

IQVShellHost *QVShellHost()
{
  return installed();
}

void QVSetShellHost(IQVShellHost *aHost)
{
  installed() = aHost;
}
