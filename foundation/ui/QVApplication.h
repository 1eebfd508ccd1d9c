#pragma once

#include <QApplication>
#include <functional>

// The application object of every program with windows that reports its
// unexpected errors: an exception that escapes an event handler is caught
// here, saved as a crash report and offered to the user (QVCrashReport),
// and the program goes on with the next event.
class TQVApplication : public QApplication
{
public:
  TQVApplication(int &argc, char **argv);

  bool notify(QObject *aReceiver, QEvent *aEvent) override;
};

// The program-wide style rule that frames the grid or list holding the
// keyboard focus: with whole rows selected, the row colour alone does not
// tell which of several lists the keys go to.
QString QVFocusFrameStyleSheet();

// Runs one delivery; an exception it lets out is reported and the delivery
// counts as not handled.
bool QVDeliverReportingErrors(const std::function<bool()> &aDeliver);
