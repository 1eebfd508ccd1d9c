#pragma once

#include "VZFormRegRdr.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
struct TQVDBConnValues;

class TcxTextEditDbListRegRdr : public TVZFormRegRdr
{
public:
  TcxTextEditDbListRegRdr();
};

// The list of registered databases: added ones are registered at once,
// removed ones leave the list when the dialog closes with OK.
class TfrmEditDbList : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmEditDbList(QWidget *aParent = nullptr);

  // The connection dialog; tests hand in their own.
  using TConnDialog = std::function<bool(TQVDBConnValues &aValues)>;
  void SetConnDialog(TConnDialog aDialog) { fConnDialog = std::move(aDialog); }

  void AddDbClick();
  void RemoveDbClick();
  void OKClick();
  const QStringList &RemoveDBList() const { return fRemoveDBList; }

  QListWidget *lbDbs = nullptr;
  QLabel *lblRemoteFolder = nullptr;
  QPushButton *bbAddDb = nullptr;
  QPushButton *bbRemoveDb = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;
  bool eventFilter(QObject *aObject, QEvent *aEvent) override;

private:
  void fillList();

  TcxTextEditDbListRegRdr fReg;
  TConnDialog fConnDialog;
  QStringList fRemoveDBList;
  bool fShown = false;
};

void ShowEditDbListWindow();
