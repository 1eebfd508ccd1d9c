#pragma once

#include "QVContactType.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TQVProperty;
class TQVPropDef;
class TQVPropertyList;
class TQVPropertyManager;
class TQVTab;
class TQVPropertyRows;

class TQVDatamod;

// The "Properties" tab: one page per property tab of the contact's type,
// each a two-column grid with one row per property field. In
// contact-display mode a value is written as soon as its row is left; in
// quick-add mode the values stay in the record until the contact is saved.
class TfrmContactProperty : public QWidget
{
  Q_OBJECT

public:
  TfrmContactProperty(TQVDatamod &aDatamod, QWidget *aParent = nullptr);
  ~TfrmContactProperty() override;

  void Init(TQVPropertyList *aPropList, TQVContactType aConType);
  // Called after a value of a stored contact was written, so that the
  // contact counts as changed.
  void SetValueSaved(std::function<void()> aValueSaved);
  // Builds every page again from the property manager and the values.
  void FillPropertyTabs();
  void SetCDMode();
  void SetQAMode();
  // The user may not change the contact: every row is read only and the
  // link rows lose their pick and remove buttons. Built pages are rebuilt.
  void SetReadOnlyMode();
  bool ReadOnly() const { return fReadOnly; }
  void ClearPropertyInfo() {}
  // Shows a value on the page and row named like the tab and definition
  // (the merge wizard's preview).
  void UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp);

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

  QTabWidget *pcTabs = nullptr;
  QPushButton *btnRefresh = nullptr;

private:
  TQVDatamod &fDatamod;
  void createWidgets();

  TQVPropertyRows *fRows = nullptr;
  TQVPropertyList *PropList = nullptr;
  TQVContactType ConType = ctUnknownConType;
  bool fReadOnly = false;
};
