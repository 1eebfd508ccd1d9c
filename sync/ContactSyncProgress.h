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
