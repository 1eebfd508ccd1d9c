/*
 * Holds the one process-wide pointer through which records reach their filler's answers.
 */
#include "QVFillerRequests.h"

namespace {
IQVFillerRequests *gFillerRequests = nullptr;
}

void QVSetFillerRequests(IQVFillerRequests *aRequests)
{
  gFillerRequests = aRequests;
}

IQVFillerRequests *QVFillerRequests()
{
  return gFillerRequests;
}
