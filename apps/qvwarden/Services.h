#pragma once

#include <memory>

class TQVDatamod;

// What the lower layers of qvwarden leave to the program to fill: the
// message prompter, the data module's windows, the rights of the data
// filler and the new-database wizard (its sync host). The interfaces go back to their
// built-in answers when the object is freed.
class TQvwardenServices
{
public:
  TQvwardenServices();
  ~TQvwardenServices();
  TQvwardenServices(const TQvwardenServices &) = delete;
  TQvwardenServices &operator=(const TQvwardenServices &) = delete;

  void InstallDatamod(TQVDatamod &aDatamod);

private:
  struct TParts;
  std::unique_ptr<TParts> f;
};
