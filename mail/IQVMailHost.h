#pragma once

class TGWCommandTarget;
class TOLDisplay;

// What the post office's programming interfaces ask of the program they run
// in: the windows a text command opens and the windows that show a folder or
// an item. Both live above this library.
class IQVMailHost
{
public:
  virtual ~IQVMailHost();
  // The windows the command interface's commands open; nullptr where the
  // program has none, and every command is refused.
  virtual TGWCommandTarget *MailCommandTarget() = 0;
  // The windows that show a folder or an item; nullptr where the program has
  // none, and nothing is shown.
  virtual TOLDisplay *MailDisplay() = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none.
IQVMailHost *QVMailHost();
void QVSetMailHost(IQVMailHost *aHost);
