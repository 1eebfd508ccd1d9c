#pragma once

#include "IQVMailHost.h"

// A mail host for tests: installed while it lives, it gives the command
// target and display a test sets (none by default, as a program without the
// post office's windows).
class TQVTestMailHost final : public IQVMailHost
{
public:
  explicit TQVTestMailHost(TGWCommandTarget *aTarget = nullptr, TOLDisplay *aDisplay = nullptr)
      : Target(aTarget), Display(aDisplay)
  {
    QVSetMailHost(this);
  }
  ~TQVTestMailHost() override
  {
    if (QVMailHost() == this)
      QVSetMailHost(nullptr);
  }
  TQVTestMailHost(const TQVTestMailHost &) = delete;
  TQVTestMailHost &operator=(const TQVTestMailHost &) = delete;

  TGWCommandTarget *Target = nullptr;
  TOLDisplay *Display = nullptr;

  TGWCommandTarget *MailCommandTarget() override { return Target; }
  TOLDisplay *MailDisplay() override { return Display; }
};
