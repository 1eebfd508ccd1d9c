#pragma once

#include "QAFrameValues.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class TQVPhone;
class TQVRegRdr;

// One phone row of quick add: the description and the parts the user's
// settings show, labelled with the database's words.
class TfrmQAPhone : public QFrame
{
  Q_OBJECT

public:
  explicit TfrmQAPhone(QWidget *aParent = nullptr);

  // Without a settings reader only the description is shown.
  void Init(const QString &aDesc, TQVRegRdr *aRegRdr);
  TQAPhoneValues Values() const;
  void FillPhone(TQVPhone *aPhone) const;
  bool IsBlank() const;
  void ClearForm();
  // The separator under the row spans the shown parts.
  void AdjustBevel();

  QString fPhoneDesc;
  TQVRegRdr *fQVRegRdr = nullptr;
  QLabel *lblDesc = nullptr;
  QComboBox *pedCC = nullptr;
  QLineEdit *edAreaCode = nullptr;
  QLineEdit *edPhone = nullptr;
  QLineEdit *edExtn = nullptr;
  QWidget *pnlParts[TQAPhoneValues::qpCount] = {};
  QFrame *bvlLine = nullptr;

private:
  void countryCodeLeft();
  std::array<bool, TQAPhoneValues::qpCount> fShown{};
};
