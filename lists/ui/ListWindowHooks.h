#pragma once

#include "IQVListsHost.h"

#include <QCoreApplication>
#include <QString>

class TQVDBDataFiller;

namespace QVListWindows {
// Opens the window of a group, filter or call list, or brings its open
// window to the front.
void OpenOrFrontGroup(int aGRKey);
void OpenOrFrontFilter(int aFIKey);
void OpenOrFrontCallList(int aCLKey);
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
