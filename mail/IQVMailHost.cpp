/*
 * Keeps the host pointer that the last QVSetMailHost call passed.
 */
#include "IQVMailHost.h"

namespace {
IQVMailHost *gHost = nullptr;
}

IQVMailHost::~IQVMailHost() = default;

IQVMailHost *QVMailHost()
{
  return gHost;
}

void QVSetMailHost(IQVMailHost *aHost)
{
  gHost = aHost;
}
