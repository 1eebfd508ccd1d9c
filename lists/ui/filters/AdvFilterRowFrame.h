#pragma once

#include "AdvFilterData.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QSpinBox;
class TAdvFilterRowList;
class TQVDBDataFiller;
class TQVPropDef;
class TQVPropertyManager;
class TQVGroupManager;
struct TQVAdvFilterItem;

// One line of an advanced filter: a criterion (contact kind, search item,
// property, operator, value, line option) or a group separator. Its saved
// line is the one thing it knows how to turn into SQL: the condition comes
// from that line through the same builder that runs a saved filter.
class TfrmAdvFilterRow : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmAdvFilterRow(QWidget *aOwner);
  ~TfrmAdvFilterRow() override;

  void UseContactDescriptions();
  void FillDropDownLists();
  void SetContactFilterToAllNoEvent();
  void SetLineOptiontoEndNoEvent();
  void SetLineOptionNoEvent(int aIndex);
  void MakeRowGroupSeparator();

  // Appends the row's condition; false (nothing appended) when the row
  // does not make a complete line.
  bool GetSQLText(QString &aSQLFrom, QString &aSQLWhere, TADOProviderType aProvider);
  // The row's saved line; false after telling the user what is missing.
  bool GetSQLData(QString &aSQLData);
  void GetSQLEnglish(QString &aSQLEnglish) const;
  void FillFromSQLData(const QString &aSQLData);

  // The row's line without asking anything (for tests and diagnostics).
  TAdvFilterLine CurrentLine() const;

  int fRowIndex = 0;
  bool fRowIsGroupSeparator = false;
  bool fDateField = false, fDropDownField = false, fStringField = false, fGroupMembership = false;
  TAdvFilterRowList *RowList = nullptr;

  QLabel *lblContactFilter, *lblLevel2, *lblOperator, *lblEnd;
  QComboBox *pedContactFilter, *pedLevel2, *pedLevel3, *pedOperator, *pedValue, *pedEnd;
  QLineEdit *edValue;
  QSpinBox *sedDays;
  QDateEdit *dedDate, *dedDate2;

  QString cffd_PersonPropertySeparator, cffd_CompanyPropertySeparator, cffd_OppPropertySeparator;
  int cfii_PersonPropertySeparator = 65, cfii_CompanyPropertySeparator = -1, cfii_OppPropertySeparator = -1;

  // Day serials of the date boxes (0 for an empty box).
  static double DateToSerial(const QDateEdit *aBox);
  static void SetSerial(QDateEdit *aBox, double aSerial);

public Q_SLOTS:
  void pedContactFilterChange();
  void pedLevel2Change();
  void pedLevel3Change();
  void pedOperatorChange();
  void pedEndChange();

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  struct TEntry
  {
    enum { Separator, Fixed, Tab } Kind = Separator;
    const TQVAdvFilterItem *Item = nullptr;
    int TabKey = -1;
    int TabType = 0;
    QString TabName;
  };
  const TEntry *currentEntry() const;
  TQVPropDef *currentPropDef() const;
  void setValueEditors(bool aText, bool aList, bool aDays, int aDates);
  void fillOperators(const QStringList &aList);
  bool tell(const QString &aMessage);

  QList<TEntry> fEntries;
  TQVPropertyManager *PropMan = nullptr;
  TQVGroupManager *GroupMan = nullptr;
  TQVDBDataFiller *DataFiller = nullptr;
  bool fNoEvent = false;
};
