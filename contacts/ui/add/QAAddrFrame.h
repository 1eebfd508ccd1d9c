#pragma once

#include "QAFrameValues.h"

#include <QFrame>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TQVAddress;
class TQVDBDataFiller;
class TQVRegRdr;
class TStateList;

// One address row of quick add: the description, the address text, then
// a line of city, state, zip and country and a line of e-mail and URL,
// each part as the user's settings show it.
class TfrmQAAddr : public QFrame
{
  Q_OBJECT

public:
  explicit TfrmQAAddr(QWidget *aParent = nullptr);
  ~TfrmQAAddr() override;

  void Init(const QString &aDesc, TQVRegRdr *aRegRdr, TQVDBDataFiller *aDataFiller);
  TQAAddrValues Values() const;
  void FillAddress(TQVAddress *aAddress) const;
  bool IsBlank() const;
  void ClearForm();
  void AdjustBevel();

  QString fAddrDesc;
  TQVRegRdr *fQVRegRdr = nullptr;
  QLabel *lblDesc = nullptr;
  QPlainTextEdit *edAddr = nullptr;
  QLineEdit *edCity = nullptr;
  QComboBox *pedState = nullptr;
  QLineEdit *edZip = nullptr;
  QLineEdit *edCountry = nullptr;
  QLineEdit *edEmail = nullptr;
  QLineEdit *edURL = nullptr;
  QWidget *pnlParts[TQAAddrValues::qaCount] = {};
  QWidget *pnlFirstLine = nullptr;
  QWidget *pnlSecondLine = nullptr;
  QFrame *bvlLine = nullptr;

private:
  void stateLeft();
  std::array<bool, TQAAddrValues::qaCount> fShown{};
  std::unique_ptr<TStateList> fStates;
};
