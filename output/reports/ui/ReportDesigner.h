#pragma once

#include "QVReports.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// The report designer: what a template holds, in three pages. Data: the
// dictionary's tables (as the user may see them), fields and sort, or a
// statement of its own. Layout: the page, and each band's height and
// elements as rows of a table. Script: the script run before the rows are
// read.
class TfrmReportDesigner : public QDialog
{
  Q_OBJECT

public:
  // aItemKey is the report's item; the designer saves there.
  TfrmReportDesigner(TfrmQVReports *aHost, int aItemKey, const TQVReportTemplate &aTemplate,
                     QWidget *aParent = nullptr);

  // The template as the pages now hold it.
  TQVReportTemplate Template();
  bool SaveClick();
  void PreviewClick();
  // Fills the header and detail bands from the chosen fields.
  void MakeListClick();
  void AddElementClick();
  void DeleteElementClick();
  bool Modified() { return Template() != fSaved; }

  QTabWidget *pcDesigner = nullptr;
  QLineEdit *edtTitle = nullptr;
  QRadioButton *rbDictionary = nullptr, *rbSQL = nullptr;
  QListWidget *lstTables = nullptr, *lstFields = nullptr;
  QComboBox *cbSort = nullptr;
  QPlainTextEdit *memSQL = nullptr;
  QPushButton *btnMakeList = nullptr;
  QComboBox *cbPageSize = nullptr;
  QCheckBox *chkLandscape = nullptr;
  QDoubleSpinBox *spnLeft = nullptr, *spnTop = nullptr, *spnRight = nullptr, *spnBottom = nullptr;
  QComboBox *cbBand = nullptr;
  QDoubleSpinBox *spnBandHeight = nullptr;
  QLineEdit *edtGroupField = nullptr;
  QCheckBox *chkGroupNewPage = nullptr;
  QTableWidget *grdElements = nullptr;
  QPushButton *btnAddElement = nullptr, *btnDeleteElement = nullptr;
  QPlainTextEdit *memScript = nullptr;
  QPushButton *btnPreview = nullptr, *btnSave = nullptr, *btnClose = nullptr;

protected:
  void reject() override;
  // Asks whether to save changes on close: Yes, No or Cancel.
  virtual int AskSaveChanges();

private:
  QWidget *createDataPage();
  QWidget *createLayoutPage();
  QWidget *createScriptPage();
  void loadTemplate();
  void loadTables();
  void loadFields();
  TQVReportBand *band(int aIndex);
  void showBand();
  void storeBand();
  void addElementRow(const TQVReportElement &aElement);
  TQVReportElement elementOfRow(int aRow) const;
  void updateDataMode();

  TfrmQVReports *fHost;
  int fItemKey;
  TQVReportTemplate fTemplate;
  TQVReportTemplate fSaved;
  QList<TQVReportQueryJoin> fJoins;
  int fShownBand = -1;
  bool fLoading = false;
};
