#pragma once

#include <memory>

class TQVDatamod;

// What the lower layers leave to qvbridge to fill: the message prompter,
// the rights of the data filler, and the windows of the data module the
// add-in opens on the main program's database. The interfaces go back to
// their built-in answers when the object is freed.
class TQvbridgeServices
{
public:
  TQvbridgeServices();
  ~TQvbridgeServices();
  TQvbridgeServices(const TQvbridgeServices &) = delete;
  TQvbridgeServices &operator=(const TQvbridgeServices &) = delete;

  void InstallDatamod(TQVDatamod &aDatamod);

private:
  struct TParts;
  std::unique_ptr<TParts> f;
};
