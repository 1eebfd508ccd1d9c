#pragma once

#include "QVDataModule.h"

#include <QWizard>
#include <QWizardPage>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QRadioButton;

// Whether the database gets security.
class TfrmDBWizSecurity : public QWizardPage
{
  Q_OBJECT

public:
  explicit TfrmDBWizSecurity(QWidget *aParent = nullptr);
  bool AddSecurity() const;

  QRadioButton *rbAddSecurity = nullptr;
  QRadioButton *rbNoSecurity = nullptr;
};

// The new master password, typed twice.
class TfrmDBWizMDP : public QWizardPage
{
  Q_OBJECT

public:
  explicit TfrmDBWizMDP(QWidget *aParent = nullptr);
  // Shows what is wrong with the entries; true when nothing is.
  bool PasswordMatches();
  bool validatePage() override;
  void initializePage() override;

  QLineEdit *medMDP = nullptr;
  QLineEdit *medMDP2 = nullptr;
};

// Converts an older-design database (with or without security) or adds
// security to the open database.
class TfrmDBUpdateWiz : public QWizard
{
  Q_OBJECT

public:
  enum { tsIntro = 0, tsSecurity = 1, tsMDP = 2, tsProgress = 3 };

  explicit TfrmDBUpdateWiz(TQVDatamod *aDatamod, QWidget *aParent = nullptr);
  void InitForm(TUpdateType aUpdateType);
  int nextId() const override;
  // Finish on the last page runs the work instead of closing.
  void accept() override;
  // Once the work has run, leaving the wizard reports its outcome.
  void reject() override;

  TUpdateType UpdateType() const { return fUpdateType; }
  const QString &CurrentDBName() const { return fCurrentDBName; }
  // Empty when the run succeeded (or has not run), else what went wrong.
  const QString &RunError() const { return fRunError; }
  bool Ran() const { return fRan; }

  QLabel *lblDB = nullptr;
  QLabel *lblIntroHeading = nullptr, *lblProgressHeading = nullptr;
  QPlainTextEdit *memIntro = nullptr, *memProgress = nullptr;
  TfrmDBWizSecurity *pgSecurity = nullptr;
  TfrmDBWizMDP *pgMDP = nullptr;
  QLabel *lblTaskCaption = nullptr;
  QLabel *lblTask = nullptr;
  QProgressBar *pbMain = nullptr;

private:
  void applyNames();
  void createPages();
  void run();
  void closeClick();

  TQVDatamod *fDatamod;
  TUpdateType fUpdateType = utSecurity;
  QString fCurrentDBName;
  QString fRunError;
  bool fRan = false;
};

// Runs the wizard on the program's data module; true when it finished its
// work without error and was closed.
bool ShowAddSecurityWizard(TUpdateType aUpdateType);
