#pragma once

#include "GetDBConnInfoFrame.h"

#include <QDialog>

class QPushButton;

// The modal dialog around the connection frame: open a database, create
// one, or show the open database's data read-only.
class TfrmGetDBConnInfo : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmGetDBConnInfo(QWidget *aParent = nullptr);

  // OK: a shown database name loses its outer blanks and every inner blank
  // becomes "_".
  void OKClick();
  // Hides the instructions (the read-only view).
  void HideInstructions();

  TfrmGetDBConnInfoFrame *frmGetDBInfoFrame = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  void createWidgets();
};

// The values of the dialog; written back only when it ends with OK.
struct TQVDBConnValues
{
  QString Provider;
  QString Server;
  QString UserName;
  QString Password;
  QString DBName;
};

// Each runs the dialog modally and returns its result (QDialog::Accepted on
// OK). The open dialog takes an allowed set when it is not empty.
int ShowOpenDatabaseDialog(const QString &aCaption, TQVDBConnValues &aValues,
                           TADOProviderTypeSet aAllowed = TADOProviderTypeSet());
int ShowCreateDatabaseDialog(const QString &aCaption, TQVDBConnValues &aValues);
// The open database's connection data, read-only; the password is never
// shown.
void ShowCurrentDatabaseInfo(TADOProviderType aProviderType, const QString &aServer, const QString &aUserName,
                             const QString &aDBName);
