#pragma once

#include "QVDB.h"

// The shared progress window (ProgressBarScreen) as the progress screen of
// the schema jobs' row-by-row work.
class TQVDBProgressScreenWindow : public TQVDBProgressScreen
{
public:
  void Show(const QString &aCaption) override;
  void SetTask(const QString &aText) override;
  void SetPercent(int aPercent) override;
  void Close() override;
};

// Makes the window the schema jobs' progress screen (once per program).
void QVInstallDBProgressScreen();
