#pragma once

#include <QString>

#include <functional>

class TOLApiApplication;
class TQVDatamod;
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
  // Asks the main program for a group: true with a key of 0 or more and a
  // name.
  using TSelectGroup = std::function<bool(int &aKey, QString &aName)>;
  // The add-in's contact-folder sync window on its own data module and the
  // mail application it serves; true when closed with Close.
  virtual bool ShowContactSync(TQVDatamod &aDatamod, TOLApiApplication *aOLApp, const TSelectGroup &aSelectGroup) = 0;
};
