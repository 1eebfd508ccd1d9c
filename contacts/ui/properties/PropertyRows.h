#pragma once

#include <QObject>

#include <functional>

class QTabWidget;
class QTableWidget;
class QWidget;
class TQVProperty;
class TQVPropDef;
class TQVPropertyList;
class TQVTab;
class TQVTabList;

class TQVDatamod;

// The property pages of a record: one page per property tab, each a
// two-column grid with one row per field, editing the values of one value
// list in place. Used wherever property values are edited row by row (the
// contact's properties, an opportunity's), so that every place shows,
// converts, refuses and writes a value the same way.
class TQVPropertyRows : public QObject
{
  Q_OBJECT

public:
  // The pages go into aPages; aHost gives the font, style and dialog parent.
  // Definitions, rights and saves come from aDatamod.
  TQVPropertyRows(TQVDatamod &aDatamod, QTabWidget *aPages, QWidget *aHost);
  ~TQVPropertyRows() override;

  // The values edited. aOwnerKey is the key new values are stored under;
  // -1 takes the list's owner at the time of each save.
  void SetValues(TQVPropertyList *aValues, int aOwnerKey = -1);
  TQVPropertyList *Values() const { return fValues; }
  // No row writes: editors read only, link rows only with the open button.
  void SetReadOnly(bool aReadOnly) { fReadOnly = aReadOnly; }
  bool ReadOnly() const { return fReadOnly; }
  // Values stay in the list until their owner is saved (a new record).
  void SetDeferSave(bool aDefer) { fDeferSave = aDefer; }
  // The values go to many records at once (a mass update): removing a
  // link records the cleared link for all of them and shows "(cleared)".
  void SetMassUpdate(bool aMassUpdate) { fMassUpdate = aMassUpdate; }
  // Called after a value was written.
  void SetValueSaved(std::function<void()> aValueSaved) { fValueSaved = std::move(aValueSaved); }

  // Removes every page.
  void Clear();
  // Builds one page per tab of aTabs that aAccept takes (all without it),
  // in list order; the first page becomes the current one.
  void Build(TQVTabList *aTabs, const std::function<bool(TQVTab *)> &aAccept = {});
  // Adds the pages after those already there (another row set's, on a
  // shared page control) instead of replacing them.
  void Append(TQVTabList *aTabs, const std::function<bool(TQVTab *)> &aAccept = {});

  // The editor of a field on the pages built; nullptr when none. Link rows
  // give their box; their buttons are its siblings "btnPick", "btnOpen"
  // and "btnRemove".
  QWidget *EditorOf(int aPropDefKey) const;
  // The caption shown in a field's row.
  QString CaptionOf(int aPropDefKey) const;

  // A link row's buttons.
  void PickLink(int aPropDefKey);
  void OpenLink(int aPropDefKey);
  void RemoveLink(int aPropDefKey);

  // Shows a value on the page and row named like the tab and definition.
  void UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp);

  static bool IsRowView(int aView);

private:
  void addRow(QTableWidget *aGrid, TQVPropDef *aPropDef, int &aDividerPos);
  QWidget *linkEditor(QTableWidget *aGrid, TQVPropDef *aPropDef, bool aModify);
  TQVPropDef *defOf(int aPropDefKey) const;
  // The row's value changed: it goes into the value record.
  void rowChanged(int aPropDefKey, const QString &aText);
  // The row was left: the value record is written.
  void rowValidated(int aPropDefKey);
  TQVProperty *valueOf(int aPropDefKey, bool aCreate);
  void saveValue(TQVProperty *aProp);
  void showValue(int aPropDefKey);
  int ownerKey() const;

  TQVDatamod &fDatamod;
  QTabWidget *fPages = nullptr;
  QWidget *fHost = nullptr;
  TQVPropertyList *fValues = nullptr;
  int fOwnerKey = -1;
  std::function<void()> fValueSaved;
  QList<TQVPropDef *> fDefs;
  bool fReadOnly = false;
  bool fMassUpdate = false;
  bool fDeferSave = false;
  bool fFilling = false;
};
