#pragma once

#include "HelpRouter.h"

// The desktop's browser for topic pages and a tool tip for text pop-ups
// at a point of the active window.
class TWidgetHelpViewer : public TDesktopHelpViewer
{
public:
  bool ShowPopup(int aX, int aY, const QString &aText) override;
};
