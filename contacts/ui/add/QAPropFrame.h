#pragma once

#include "QAFrameValues.h"

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class TQVADOConnection;
class TQVPropDef;
class TQVProperty;

// One property row of quick add: the definition's name and the one editor
// its view kind asks for (text, date, drop-down list or contact lookup).
class TfrmQAProp : public QFrame
{
  Q_OBJECT

public:
  explicit TfrmQAProp(QWidget *aParent = nullptr);

  // A lookup row lists the contacts of its kind the user may read.
  void Init(TQVADOConnection *aADOCon, TQVPropDef *aPropDef);
  TQAPropValues Values() const;
  // False when the typed text cannot be read (aError says why).
  bool FillProperty(TQVProperty *aProperty, QString &aError) const;
  bool IsBlank() const;
  void ClearForm();
  int GetPropertyDescWidth() const;
  // The editor starts at aLeft (the widest description of its column + 5).
  void AdjustComponents(int aLeft);

  TQVADOConnection *fADOCon = nullptr;
  TQVPropDef *fPropDef = nullptr;
  QLabel *lblDesc = nullptr;
  QLineEdit *med = nullptr;
  QComboBox *ped = nullptr;
  QComboBox *led = nullptr;
  // Why the lookup list could not be read; empty when it was.
  QString LookupError;

private:
  TQAPropValues fValues;
};
