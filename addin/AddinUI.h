#pragma once

#include <QString>

class TQVLaunchWait;
struct TQVAddinEmailOptions;

// What the add-in asks of the user. The program installs its windows; the
// add-in without one (tests, a session without a display) answers through
// a silent stand-in that only records.
class IQVAddinUI
{
public:
  virtual ~IQVAddinUI() = default;
  virtual void ShowMessage(const QString &aText) = 0;
  // An error box with the caption "Error".
  virtual void ShowError(const QString &aText) = 0;
  // The OK/Cancel question; true for OK.
  virtual bool AskMessageDialog(const QString &aText) = 0;
  // Waits while the main program starts, with a way to cancel; true when
  // it appeared, false when cancelled.
  virtual bool WaitForLaunch(TQVLaunchWait &aWait) = 0;
  // The options dialog on the loaded options; true for OK (the options then
  // hold the choice).
  virtual bool ShowOptionsDialog(TQVAddinEmailOptions &aOptions) = 0;
  virtual void ShowAbout() = 0;
};
