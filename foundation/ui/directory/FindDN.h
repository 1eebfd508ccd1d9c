#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class TfrmBrowseDir;
class TLDAPSettingsStore;

// "Find Distinguished Name": pick a person's entry from the directory.
class TfrmFindDN : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmFindDN(TLDAPSettingsStore *aStore = nullptr, QWidget *aParent = nullptr);

  // Fills the browser; shows the connection message and closes with Cancel
  // when the directory cannot be reached.
  bool InitDialog();
  void OK();
  QString DN() const { return fDN; }

  TfrmBrowseDir *frmBrowseDir = nullptr;
  QLineEdit *edDN = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();

  QString fDN;
  bool fInitialised = false;
};

// Shows the dialog; on OK the program-wide LastFoundDN gets the DN chosen.
bool FindDN();
