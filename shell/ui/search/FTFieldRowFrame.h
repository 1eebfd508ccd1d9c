#pragma once

#include "QVSQL.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class TQVDBDataFiller;
class TQVFilterField;
class TQVOppFilterField;
class TQVPropDef;

// Kind of a search row.
enum TFieldMode { fmContactFilter = 0, fmDefault = 1, fmGeneral = 2, fmProperty = 3 };

// One criterion row of a search panel: a label and the one value editor
// its field needs. A filled row turns into a condition through the
// advanced filter's generator, which writes every value as a literal.
class TfrmFTFieldRow : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmFTFieldRow(QWidget *aParent = nullptr);
  ~TfrmFTFieldRow() override;

  // A fixed row: a column with its label, type and operator code.
  void Init(const QString &aFieldName, const QString &aLabel, TQVDBDataFiller *aDataFiller,
            TAdvFilterFieldType aFieldType, const QString &aOperator);
  // The contact-type row.
  void InitContactFilter();
  // A field of a contact or an opportunity filter template.
  void Init(TQVFilterField *aField, TQVDBDataFiller *aDataFiller);
  void Init(TQVOppFilterField *aField, TQVDBDataFiller *aDataFiller);
  // A property definition of a template.
  void Init(TQVPropDef *aPropDef);

  // The field label that replaces a template field's alias.
  static QString CheckFieldNameDescriptions(const QString &aAlias);
  // The text the condition generator understands for an operator code.
  static QString OperatorText(const QString &aCode);
  // The table of a column, by the text before its first "_".
  static QString TableOfColumn(const QString &aColumn, int aPropDefKey = -1);

  int ContactFilterIndex() const;
  void SetContactFilterIndex(int aIndex);
  TFieldMode FieldMode() const { return fFieldMode; }

  // Adds the row's condition and joins; an empty row adds nothing.
  void GetSQLText(QString &aFrom, QString &aWhere);
  void ClearSearchCriteria();
  void RefreshGroupList();

  // Whose SQL the row writes; by default the open database's.
  void SetProvider(TADOProviderType aProvider) { fProvider = aProvider; }

  QWidget *pnlLabel = nullptr;
  QLabel *lblFieldAlias = nullptr;
  QWidget *pnlField = nullptr;
  QLineEdit *edValue = nullptr;
  QComboBox *pedValue = nullptr;
  QDateEdit *dedValue1 = nullptr;
  QDateEdit *dedValue2 = nullptr;

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void showEditor(QWidget *aEditor);
  void showDates(const QString &aOperatorCode);
  void setDropDown(const QStringList &aItems, bool aTyped);
  void setLabel(const QString &aText);
  static bool dateSet(const QDateEdit *aEdit);
  static QString dateValue(const QDateEdit *aEdit);
  TADOProviderType provider() const;

  TFieldMode fFieldMode = fmDefault;
  QString fFieldName;
  QString fOperator;
  TQVFilterField *fFF = nullptr;
  TQVPropDef *fPF = nullptr;
  TQVDBDataFiller *fDataFiller = nullptr;
  TAdvFilterFieldType fFieldType = afftString;
  TADOProviderType fProvider = ptUnknownProvider;
};
