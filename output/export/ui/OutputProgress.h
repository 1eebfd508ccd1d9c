#pragma once

#include "QVExportRun.h"

class QWidget;

// The progress window of a long output run, placed over the window that
// started it; pending window messages run whenever the run asks for a
// stop, so its Stop button works.
class TQVWindowProgress : public IQVExportProgress
{
public:
  explicit TQVWindowProgress(QWidget *aOver) : fOver(aOver) {}
  void Start(const QString &aCaption) override;
  bool StopRequested() override;
  void SetPosition(int aPercent) override;
  void Finish() override;

private:
  QWidget *fOver;
};
