#pragma once

#include "VZFormRegRdr.h"

// The import wizard's window settings under "Options\Forms\frmImportMain";
// the wizard keeps only its left and top position.
class TImportMainRegRdr : public TVZFormRegRdr
{
public:
  TImportMainRegRdr() : TVZFormRegRdr(QStringLiteral("frmImportMain"), 280, 510) {}
};
