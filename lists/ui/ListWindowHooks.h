#pragma once

#include <QStringList>

#include "QVFilter.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class QWidget;
class TQVDBDataFiller;

// The windows the group, filter and call-list trees open live above this
// library (the group window beside the main window, the filter and
// call-list windows with their own subsystems); the program installs how
// to reach them. A command whose window is not installed tells the user so.
struct TQVListWindowHooks
{
  // A new group window for the key, even when one is open for it.
  std::function<void(int aGRKey)> OpenGroupView;
  // Brings an open window of the key to the front; false when none is open.
  std::function<bool(int aGRKey)> FrontGroupView;
  std::function<void(int aFIKey)> ShowFilterViewByKey;
  std::function<bool(int aFIKey)> FrontFilterView;
  std::function<void(int aCLKey)> OpenCallListView;
  std::function<bool(int aCLKey)> FrontCallListView;
  std::function<void()> ShowPhoneAddrFilter;
  std::function<void()> ShowNewAdvFilter;
  // The filter result window, for the filter editors' results.
  std::function<void(const QString &aSQLText, const QString &aSQLData, const QString &aSQLEnglish,
                     TQVFilterOutput aOutput, TQVFilterType aType)>
      ShowFilterViewForNewFilter;
  std::function<void(int aFIKey, const QString &aSQLText, const QString &aSQLData, TQVFilterOutput aOutput,
                     TQVFilterType aType, const QString &aSQLEnglish)>
      ShowFilterViewForFilter;
};
TQVListWindowHooks &QVListWindowHooks();
// The hooks of the table left empty, by name.
QStringList QVUnsetHooks(const TQVListWindowHooks &aHooks);

namespace QVListWindows {
// Opens the window of a group, filter or call list, or brings its open
// window to the front.
void OpenOrFrontGroup(int aGRKey);
void OpenOrFrontFilter(int aFIKey);
void OpenOrFrontCallList(int aCLKey);
// Runs a hook when installed; otherwise says the window is not available.
void Run(const std::function<void()> &aHook);
// The message shown for a window that is not part of this program yet.
QString NotAvailableText();
// The message shown when e-mail cannot be started from here.
QString EmailNotAvailableText();
// The data module's data filler; nullptr while there is none.
TQVDBDataFiller *DataFiller();
// The current user's directory name, for refusals.
QString CurrentDN();
// A documents, mass mail, export or report entry point that did not run
// says so.
void TellIfNotRun(bool aRan);
} // namespace QVListWindows
