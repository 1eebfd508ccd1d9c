#pragma once

#include <QWidget>

#include <memory>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TVZFormRegRdr;

// Finds contacts by the parts of their phone numbers and addresses; Search
// hands the filter to the result window and closes the form.
class TfrmPhoneAddrFilter : public QWidget
{
  Q_OBJECT

public:
  static constexpr int CriterionCount = 13;

  explicit TfrmPhoneAddrFilter(QWidget *aParent = nullptr);
  ~TfrmPhoneAddrFilter() override;

  void btnSearchClick();
  // Restores the criteria from saved data (14 items; anything else leaves
  // the form as it is).
  void RestoreFromSQLData(const QString &aSQLData);
  // The saved data of the form's current criteria.
  QString SQLData() const;
  void GetSQLText(QString &aText) const;

  int fFIKey = -1;
  QString fSQLFrom = QStringLiteral("from QV_CONTACT");
  QString fSQLWhere = QStringLiteral("where 1=1 ");
  QString fSQLData;

  QButtonGroup *rgApplyTo;
  QRadioButton *rbAll, *rbPersons, *rbCompanies;
  QComboBox *pedOperators[CriterionCount];
  QLineEdit *edValues[CriterionCount]; // nullptr at the address
  QPlainTextEdit *memoAddress;
  QPushButton *btnSearch, *btnCancel;

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  QString valueText(int aIndex) const;
  std::unique_ptr<TVZFormRegRdr> PhoneAddrFilterRegRdr;
};

void ShowPhoneAddrFilter();
void ShowPhoneAddrFilterWithData(const QString &aSQLData);
void ShowPhoneAddrFilterByKey(int aFilterKey);
