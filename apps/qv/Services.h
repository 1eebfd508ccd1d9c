#pragma once

#include <memory>

class TfrmQVMain;
class TQVDatamod;
class TQVTapi;
class TZEB;

// What the lower layers of qv declare and leave to the program to fill:
// the data module's windows and its hook before a connection closes, the
// message prompter, the rights of the data filler, the contact pickers the
// contact utilities open, the hosts of the contact lists, the contact
// windows, output and the main window (one object implements all four, so
// that a need left unanswered does not compile), and the target of the
// mail-system commands queued while no database was open. An interface
// whose subsystem is not part of this program keeps its built-in answer,
// which tells the user so.
//
// The object lives as long as the program; the interfaces go back to their
// built-in answers when it is freed.
class TQVProgramServices
{
public:
  // Installs everything that needs neither the data module nor the main
  // window.
  TQVProgramServices();
  ~TQVProgramServices();
  TQVProgramServices(const TQVProgramServices &) = delete;
  TQVProgramServices &operator=(const TQVProgramServices &) = delete;

  void InstallDatamod(TQVDatamod &aDatamod);
  // The main window's hooks, and the lists it keeps per database.
  void InstallMainWindow(TfrmQVMain &aWindow, TQVDatamod &aDatamod);
  // The automation service other programs of the user drive, offered on
  // the session bus once the main window stands (nullptr before).
  TZEB *Automation() const;
  // The telephony module that dials for the windows, made with the main
  // window (nullptr before).
  TQVTapi *Tapi() const;

private:
  struct TParts;
  std::unique_ptr<TParts> f;
};
