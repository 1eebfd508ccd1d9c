#pragma once

#include <QApplication>

// The wait cursor for as long as a piece of work runs, put back however the
// work ends.
class TQVBusyCursor
{
public:
  TQVBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TQVBusyCursor() { QApplication::restoreOverrideCursor(); }
  TQVBusyCursor(const TQVBusyCursor &) = delete;
  TQVBusyCursor &operator=(const TQVBusyCursor &) = delete;
};
