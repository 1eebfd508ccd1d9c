#pragma once

#include <QString>

// A GroupWise message as the data module reads names from it: its sender
// and its recipients, each with a display name and an e-mail address. The
// collaboration subsystem wraps the mail system's message objects in it.
// No mail system can be reached on this platform, so nothing makes one
// yet, and the data module's GroupWise queues stay empty.
class TQVGWMessage
{
public:
  virtual ~TQVGWMessage() = default;

  virtual QString SenderDisplayName() const = 0;
  virtual QString SenderEmailAddress() const = 0;
  virtual int RecipientCount() const = 0;
  // aIndex runs from 1 to RecipientCount().
  virtual QString RecipientDisplayName(int aIndex) const = 0;
  virtual QString RecipientEmailAddress(int aIndex) const = 0;
};
