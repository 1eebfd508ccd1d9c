#pragma once

#include "QVFilter.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;
class TAdvFilterRowList;
class TVZFormRegRdr;

// The advanced filter editor: criterion rows in And/Or groups, and whether
// the filter lists contacts, opportunities or members. OK hands the
// filter's statement and saved data to the filter result window, where it
// is saved.
class TfrmAdvFilter : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmAdvFilter(QWidget *aParent = nullptr);
  ~TfrmAdvFilter() override;

  TAdvFilterRowList *AdvFilterRowList() const { return fRows.get(); }
  // Fills the rows (one empty row for a new filter); done at show.
  void Prepare();
  // Builds the texts and opens the result window; false keeps the editor
  // open.
  bool Finish();

  bool fNewFilter = false;
  int fFIKey = 0;
  QString fSQLData;
  TQVFilterOutput fFilterOutput = qvfoContacts;

  QLabel *lblOutput;
  QButtonGroup *rgOutput;
  QRadioButton *rbContacts, *rbOpps, *rbMembers;
  QScrollArea *scrollbFilter;
  QWidget *pnlFilterBase;
  QPushButton *btnOk, *btnCancel, *btnGetSQLText, *btnGetSQLData;
  QTimer *timerDisplay;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  std::unique_ptr<TVZFormRegRdr> AdvFilterRegRdr;
  std::unique_ptr<TAdvFilterRowList> fRows;
  bool fPrepared = false;
};

void ShowNewAdvFilter();
void ShowAdvFilterWithData(const QString &aSQLData, TQVFilterOutput aOutput);
void ShowAdvFilterByKey(int aFilterKey);
