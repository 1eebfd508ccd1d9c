/*
 * Holds the one host pointer shared by the whole program, null until QVSetContactsHost sets it.
 */
#include "IQVContactsHost.h"

IQVContactsHost::~IQVContactsHost() = default;

namespace {

IQVContactsHost *&installed()
{
  static IQVContactsHost *host = nullptr;
  return host;
}

} // namespace

IQVContactsHost *QVContactsHost()
{
  return installed();
}

void QVSetContactsHost(IQVContactsHost *aHost)
{
  installed() = aHost;
}
