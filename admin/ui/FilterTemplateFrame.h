#pragma once

#include "QVPropertyDef.h"

#include <QWidget>

class QComboBox;
class QListWidget;
class QPushButton;
class TQVDBDataFiller;
class TQVFilterField;
class TQVFilterFieldList;
class TQVItem;

// The Filter Template page: templates of search fields, each with its
// operator. One frame serves contact templates (ffQV) and, inside the
// opportunity set-up, opportunity templates (ffOP).
class TfrmFilterTemplate : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmFilterTemplate(TQVFFMode aMode = ffQV, QWidget *aParent = nullptr);

  void InitFrame(TQVDBDataFiller *aDataFiller);
  void EnableComponents();
  void DisableComponents();
  void RefreshPropertyList();
  void CheckForUnsavedData() {}
  bool Modified() const { return fModified; }

  void SelectTemplate(const QString &aName);
  void NewClick();
  void DeleteClick();
  // Checks both lists, then saves the template with its fields in the
  // lists' order; false when refused or failed (the message shown).
  bool SaveClick();

Q_SIGNALS:
  // After a save went through; the text says what was saved.
  void Saved(const QString &aWhat);

public:
  void AddGeneralField();
  void RemoveGeneralField();
  void AddPropertyField();
  void RemovePropertyField();
  void SetGeneralOperator(const QString &aSymbol);
  void SetPropertyOperator(const QString &aSymbol);

  QComboBox *pedTemplates = nullptr;
  QListWidget *lbGFAvailable = nullptr;
  QListWidget *lbGFTemplate = nullptr;
  QListWidget *lbPFAvailable = nullptr;
  QListWidget *lbPFTemplate = nullptr;
  QComboBox *pedGF = nullptr;
  QComboBox *pedPF = nullptr;
  QPushButton *btnNew = nullptr;
  QPushButton *btnSave = nullptr;
  QPushButton *btnDelete = nullptr;

private:
  void createWidgets();
  void fillTemplateBox();
  void fillLists();
  void fillOperators();
  QStringList templateNames() const;
  TQVItem *templateByName(const QString &aName) const;
  TQVFilterFieldList *templateFields() const;
  TQVPropDefsList *templatePropDefs() const;
  TQVFilterFieldList *allFields() const;
  TQVPropDefsList *allPropDefs() const;
  QList<TQVFilterField *> shownFields() const;
  QList<TQVPropDef *> shownPropDefs() const;

  TQVFFMode fMode;
  TQVDBDataFiller *fDataFiller = nullptr;
  TQVItem *fTemplate = nullptr;
  bool fModified = false;
  bool fFilling = false;
};
