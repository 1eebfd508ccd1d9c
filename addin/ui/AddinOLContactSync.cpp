/*
 * Sets up the contact sync window with the add-in's own settings reader and run, and passes the
 * choice of a group on to a callback.
 */
#include "AddinOLContactSync.h"

#include "AddinContactSync.h"
#include "DuplicateActions.h"

TfrmAddinOLContactSync::TfrmAddinOLContactSync(TOLApiApplication *aOLApp, TQVDatamod *aDatamod,
                                               IQVAddinUI::TSelectGroup aSelectGroup, QWidget *aParent)
    : TfrmOLContactSync(aOLApp, aDatamod, std::make_unique<TAddinContactSyncRegRdr>(), nullptr,
                        std::make_unique<TAddinContactSyncRun>(aDatamod, aOLApp), aParent),
      fSelectGroup(std::move(aSelectGroup))
{
  setObjectName(QStringLiteral("frmAddinOLContactSync"));
  resize(TAddinContactSyncRegRdr::DefaultWidth, TAddinContactSyncRegRdr::DefaultHeight);
}

// Writes aKey and aName only on success. The key starts at -1, so a callback that reports success
// without setting it, or that gives an empty name, still counts as no choice.
bool TfrmAddinOLContactSync::chooseGroup(int &aKey, QString &aName)
{
  int key = -1;
  QString name;
  if (!fSelectGroup || !fSelectGroup(key, name) || key < 0 || name.isEmpty())
    return false;
  aKey = key;
  aName = name;
  return true;
}
