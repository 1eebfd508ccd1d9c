#pragma once

#include <functional>

// Work to run once after all tests of the process, while Qt is still up
// (dropping the throwaway databases, removing temporary files).
void QVTestAtExit(std::function<void()> aWork);
