#pragma once

#include <memory>

class TQVDatamod;

// What the lower layers of qvloader leave to the program to fill: the
// message prompter, the data module's windows, the rights of the data
// filler, the help router and the crash-report window. The interfaces go back to their built-in
// answers when the object is freed.
class TQvloaderServices
{
public:
  TQvloaderServices();
  ~TQvloaderServices();
  TQvloaderServices(const TQvloaderServices &) = delete;
  TQvloaderServices &operator=(const TQvloaderServices &) = delete;

  void InstallDatamod(TQVDatamod &aDatamod);

private:
  struct TParts;
  std::unique_ptr<TParts> f;
};
