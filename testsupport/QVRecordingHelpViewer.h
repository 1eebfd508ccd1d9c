#pragma once

#include "HelpRouter.h"

#include <QFileInfo>
#include <QStringList>

// Stands in for the desktop's browser: keeps each page a Help command asks
// for instead of opening it.
class QVRecordingHelpViewer : public THelpViewer
{
public:
  bool OpenPage(const QString &aPath) override
  {
    Paths << aPath;
    Pages << QFileInfo(aPath).fileName();
    return true;
  }
  bool ShowPopup(int, int, const QString &) override { return false; }

  QStringList Paths; // as asked for
  QStringList Pages; // their file names
};
