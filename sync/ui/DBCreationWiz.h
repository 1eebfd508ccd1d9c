#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class TQVDatamod;
class TfrmDBWizMDP;
class TfrmDBWizSecurity;
class TfrmGetDBConnInfoFrame;

// Walks the user through creating a new, empty database: whether it is
// secured, its master password, where it lives, then the creation.
class TfrmDBCreationWiz : public QDialog
{
  Q_OBJECT

public:
  enum TPage { tsIntro = 0, tsSecurity = 1, tsMDP = 2, tsDBInfo = 3, tsProgress = 4 };

  explicit TfrmDBCreationWiz(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  void InitForm();
  TPage CurrentPage() const;

  // "&Next >" (or "&Finish") and "< &Back".
  void NextClick();
  void BackClick();

  // The values the creation used.
  const QString &Provider() const { return fProvider; }
  const QString &Server() const { return fServer; }
  const QString &Username() const { return fUsername; }
  const QString &Password() const { return fPassword; }
  const QString &DBName() const { return fDBName; }

  QStackedWidget *pcMain = nullptr;
  TfrmDBWizSecurity *frmSecurity = nullptr;
  TfrmDBWizMDP *frmMDP = nullptr;
  TfrmGetDBConnInfoFrame *frmDBInfo = nullptr;
  // "ready to create" until Finish, then "is creating".
  QLabel *lblProgressHeading = nullptr;
  QLabel *lblTaskCaption = nullptr;
  QLabel *lblTask = nullptr;
  QProgressBar *pbCreate = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;
  QPushButton *btnCancel = nullptr;

private:
  void createWidgets();
  void showPage(TPage aPage);
  void createDatabase();
  void showProgressControls(bool aShow);
  static QString readyText();

  TQVDatamod *fDatamod;
  QString fProvider;
  QString fServer;
  QString fUsername;
  QString fPassword;
  QString fDBName;
};

// Shows the wizard modally on the program's data module; true when a
// database was created, with the values it used.
bool ShowDBCreationWizardWindow(QString &aProvider, QString &aServer, QString &aUserName, QString &aDBName,
                                QString &aPassword);
