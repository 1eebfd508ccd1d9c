#pragma once

#include "OppMassUpdateCore.h"

#include "VZFormRegRdr.h"

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TQVDBDataFiller;
class TQVOppPropertyList;
class TQVPropertyRows;

// Position and size of the mass update window.
class TOppMassUpdateRegRdr : public TVZFormRegRdr
{
public:
  TOppMassUpdateRegRdr() : TVZFormRegRdr(QStringLiteral("frmOppMassUpdate"), 480, 340) {}
};

class TQVDatamod;

// Sets the same main fields and property values on many opportunities;
// nothing is written before "Update".
class TfrmOppMassUpdate : public QDialog
{
  Q_OBJECT

public:
  // aFiller is aDatamod's filler.
  TfrmOppMassUpdate(TQVDatamod &aDatamod, TQVDBDataFiller &aFiller, const TOppMassUpdateData::TOppPairs &aPairs,
                    QWidget *aParent = nullptr);
  ~TfrmOppMassUpdate() override;

  TOppMassUpdateData &Data() { return *fData; }
  // The main fields as typed (validated as the rows are left).
  bool AmountEdited(TBasicProperty aProp, const QString &aText);
  bool DateEdited(const QString &aText);
  void StatusEdited(const QString &aStatus);
  void AddHistoryNote();
  void Update();
  // The template whose page that is; -1 for none.
  int TemplateOfPage(int aIndex) const;

  QTableWidget *vgMain = nullptr;
  QLineEdit *edtDiscussed = nullptr;
  QLineEdit *edtClosed = nullptr;
  QComboBox *cbStatus = nullptr;
  QLineEdit *edtEstDate = nullptr;
  QTabWidget *pcProps = nullptr;
  QPushButton *btnUpdate = nullptr;
  QPushButton *btnClose = nullptr;
  QPushButton *btnAddNote = nullptr;

  void done(int aResult) override;

private:
  void createWidgets();
  void buildPages();

  TQVDatamod &fDatamod;
  TQVDBDataFiller &fFiller;
  std::unique_ptr<TOppMassUpdateData> fData;
  struct TPageSet
  {
    int TemplateKey = -1;
    std::unique_ptr<TQVOppPropertyList> Values;
    std::unique_ptr<TQVPropertyRows> Rows;
    int FirstPage = 0;
    int PageCount = 0;
  };
  std::vector<TPageSet> fPageSets;
  bool fUseMetaFields = true;
};

// Opens the window modally for the pairs of opportunity and template key.
void ShowOppMassUpdate(const TOppMassUpdateData::TOppPairs &aPairs);
