#pragma once

#include "QVOutputServices.h"

// The output entry points this program has windows for; the rest answer as
// not available.
class TQVOutputWindowServices : public TQVOutputServices
{
public:
  bool ShowRichTextDialog(const QString &aCaption, bool aReadOnly, QString &aRTF) override;
};
