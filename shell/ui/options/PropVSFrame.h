#pragma once

#include "QVContactType.h"

#include <QCoreApplication>
#include <QWidget>

class QGroupBox;
class QRadioButton;
#include <QStringList>
class QTreeWidget;
class QTreeWidgetItem;
class TQVPropertyManager;

// A tree of property fields with a check mark per field, for every place
// where a set of property fields is chosen: the Quick Add and extended-view
// pages of the options dialog and the rights editor of the administrator.
// Fields are listed by name, or by contact type and tab.
class TfrmPropVSFrame : public QWidget
{
  Q_OBJECT

public:
  // Columns of tlPropFields.
  enum { tlccSelected = 0, tlcPropFieldDesc = 1, tlcPIKey = 2 };

  explicit TfrmPropVSFrame(QWidget *aParent = nullptr);
  ~TfrmPropVSFrame() override;

  // Every field of every type, by name.
  void InitFrame(TQVPropertyManager *aPropMan);
  // The fields of one contact type by tab; the choice between name and tab
  // is offered for opportunities only.
  void InitFrame(TQVPropertyManager *aPropMan, TQVContactType aConType);
  // Checks the fields whose keys are in the list (letter case ignored) and
  // keeps the list in step with later clicks; the list is the caller's and
  // must outlive the frame's use.
  void CheckPreviouslyUsedProps(QStringList *aPropKeys);
  // The keys of the checked fields, sorted as text, each once.
  void FillSelectedPropKeys(QStringList &aKeys) const;
  // Select mode 0 means every property: "All Properties" and aKeyText
  // unchanged. Otherwise the comma texts of the checked fields' names and
  // keys in tree order.
  void GetSelectedPropsCommaText(int aSelectMode, QString &aDescText, QString &aKeyText) const;
  void SetEnableState(bool aEnabled);

  // 0 by name, 1 by tab.
  int SearchMode() const;
  void SetSearchMode(int aMode);
  // A click on the Selected cell of a row: a field flips, a type or tab row
  // flips every field below it.
  void ToggleRow(QTreeWidgetItem *aItem);
  // The check text of a row: "True", "False", or empty for none yet.
  static QString CheckText(const QTreeWidgetItem *aItem);

  QTreeWidget *tlPropFields = nullptr;
  QWidget *pnlSearchMode = nullptr;
  QGroupBox *rgPropertySearch = nullptr;
  QRadioButton *rbByName = nullptr;
  QRadioButton *rbByTab = nullptr;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void rebuild();
  void buildByName();
  void buildByTab();
  QTreeWidgetItem *addField(QTreeWidgetItem *aParent, const QString &aName, int aKey);
  void setCheckText(QTreeWidgetItem *aItem, const QString &aText);
  void checkCurrentSelection();

  TQVPropertyManager *fPropMan = nullptr;
  TQVContactType fConType = ctUnknownConType;
  QStringList *fCurrentSelectProps = nullptr;
};
