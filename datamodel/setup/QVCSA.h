#pragma once

#include "QVItem.h"

#include <QString>

// A section of the contact summary window (one QV_CSA row): its name,
// display height and place. The name is stored upper-cased, as the window
// compares it.
class TQVCSA : public TQVItemOrdered
{
public:
  int Height() const { return fHeight; }
  void SetHeight(int aValue) { Change(fHeight, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  int fHeight = 0;
};

class TQVCSAList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVCSA, GetCSA)

public:
  explicit TQVCSAList(TQVItem *aParent = nullptr, TQVItemClass aItemClassRef = QVItemClass<TQVCSA>())
      : TQVList(aParent, aItemClassRef)
  {
  }

  // Name compared without regard to letter case.
  TQVCSA *CSAByName(const QString &aName) const { return static_cast<TQVCSA *>(ItemByDescriptionIgnoreCase(aName)); }
  TQVCSA *CSAByKey(int aKey) const { return static_cast<TQVCSA *>(ItemByKey(aKey)); }

  // Writes pending changes through the data filler and loads the rows
  // afresh. Without a filler nothing happens; when the save fails the list
  // keeps its unsaved changes and is not reloaded. False on either failure.
  bool Refresh();
};
