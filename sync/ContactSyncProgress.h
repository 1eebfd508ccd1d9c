#pragma once

#include <QString>
#include <QStringList>

// What a contact-folder or address-book run tells the one who watches it,
// and how it learns that it is to stop. The windows implement it; a run
// without one goes on silently.
class IQVContactSyncProgress
{
public:
  virtual ~IQVContactSyncProgress() = default;
  // The step under way.
  virtual void TaskStarted(const QString &aLabel) = 0;
  // The share of the step done, 0 to 100.
  virtual void Progress(int aPercent) = 0;
  // One line of the run's messages: a step done, a problem.
  virtual void Message(const QString &aText) = 0;
  // Lets waiting window events run (so that a stop button can be pressed)
  // and tells whether a stop was asked for.
  virtual bool StopRequested() = 0;
};

// A progress that keeps the messages, for callers without a window.
class TQVContactSyncLog : public IQVContactSyncProgress
{
public:
  void TaskStarted(const QString &aLabel) override { Tasks << aLabel; }
  void Progress(int aPercent) override { LastPercent = aPercent; }
  void Message(const QString &aText) override { Messages << aText; }
  bool StopRequested() override { return Stop; }

  QStringList Tasks;
  QStringList Messages;
  int LastPercent = 0;
  bool Stop = false;
};

// What both sync runs share: telling the progress of a step, a message and
// the share done, and asking whether to stop.
class TQVContactSyncSteps
{
public:
  void SetProgress(IQVContactSyncProgress *aProgress) { fProgress = aProgress; }

protected:
  void step(const QString &aLabel)
  {
    if (fProgress) {
      fProgress->TaskStarted(aLabel);
      fProgress->Progress(0);
    }
  }
  void message(const QString &aText)
  {
    if (fProgress)
      fProgress->Message(aText);
  }
  void progress(int aDone, int aTotal)
  {
    if (fProgress && aTotal > 0)
      fProgress->Progress(aDone * 100 / aTotal);
  }
  bool stopAsked() { return fProgress && fProgress->StopRequested(); }

  IQVContactSyncProgress *fProgress = nullptr;
};
