#pragma once

#include "QVContactServices.h"

// The contact services this program has windows for; the rest answer as
// not available.
class TQVContactWindowServices : public TQVContactServices
{
public:
  bool QuickAddContact(TQVContactType aType) override;
  bool ShowAddNewPhone(int aNAKey) override;
  bool DisplayAddNewEmail(int aNAKey) override;
  bool ShowContactSummary(int aNAKey) override;
  bool ShowGroupSelection(int aNAKey) override;
  TQVPickResult PickOppTemplates(QList<int> &aOTKeys) override;
  bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller) override;
};
