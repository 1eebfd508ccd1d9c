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

// Runs one delivery; an exception it lets out is reported and the delivery
// counts as not handled.
bool QVDeliverReportingErrors(const std::function<bool()> &aDeliver);
