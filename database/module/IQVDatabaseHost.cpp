/*
 * Keeps one process-wide host pointer, null until set and never deleted here.
 */
#include "IQVDatabaseHost.h"

namespace {
IQVDatabaseHost *gHost = nullptr;
} // namespace

IQVDatabaseHost::~IQVDatabaseHost() = default;

IQVDatabaseHost *QVDatabaseHost()
{
  return gHost;
}

void QVSetDatabaseHost(IQVDatabaseHost *aHost)
{
  gHost = aHost;
}
