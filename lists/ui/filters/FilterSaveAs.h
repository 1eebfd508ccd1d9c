#pragma once

#include "QVFilter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TQVDBDataFiller;

// Asks a new filter's name and whether it is public or private.
class TfrmFilterSaveAs : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmFilterSaveAs(TQVDBDataFiller *aDataFiller, QWidget *aParent = nullptr);

  // Save: a name another filter has (letter case ignored) is refused with
  // a message; an empty name does nothing; otherwise the dialog closes
  // with OK.
  void btnSaveClick();

  QLineEdit *ledName;
  QLabel *lblFilterType;
  QRadioButton *rbPublic, *rbPrivate;
  QPushButton *btnSave, *btnCancel;

  TQVDBDataFiller *fDataFiller;
  int fFIKey = -1;
  QString fSQLText, fSQLData, fSQLEnglish;
  TQVFilterType fType = qvftAdvanced;
  TQVFilterOutput fOutput = qvfoContacts;
};

// Shows the dialog; on OK stores the filter as a new row. True with its key
// and name on success; false with aErrorText when the save failed, false
// with an empty aErrorText when cancelled.
bool ShowFilterSaveAs(TQVDBDataFiller *aDataFiller, const QString &aSQLText, const QString &aSQLData,
                      QString &aErrorText, int &aFIKey, QString &aFilterName, TQVFilterOutput aOutput,
                      TQVFilterType aFilterType, const QString &aSQLEnglish);
