#pragma once

#include "VZDB.h"

#include <QWidget>

class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

// What the connection frame is used for.
enum TCIDispMode { cidm_Open = 0, cidm_Create = 1 };

// The connection data of one database (provider, server or file, user name,
// password, database name), entered in the open and create dialogs and in
// the new-database wizard. The file database is SQLite: chosen with a file
// dialog; a stored default provider of "Access" (the older file database)
// preselects it.
class TfrmGetDBConnInfoFrame : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmGetDBConnInfoFrame(QWidget *aParent = nullptr);

  TADOProviderTypeSet AllowedProviderTypes() const { return FAllowedProviderTypes; }
  void SetAllowedProviderTypes(TADOProviderTypeSet aValue);
  TCIDispMode DisplayMode() const { return fDisplayMode; }
  void SetDisplayMode(TCIDispMode aConnInfoDispMode);

  QString GetServer() const;
  QString GetUsername() const;
  QString GetPassword() const;
  QString GetDBName() const;
  QString GetProviderTextFromRadioButtons() const;
  TADOProviderType GetProviderTypeFromRadioButtons() const;
  void SetProviderFromText(TADOProviderType aProviderType);
  void SetProviderFocus();
  void DisableComponents();
  void InitComponentSizes();
  // Checks the entries for the new-database wizard; shows what is wrong and
  // gives false.
  bool DBInfoValid();
  void DBInfoError(const QString &aMsg);
  // The problems DBInfoValid would show, one per line; empty when none.
  QString DBInfoProblems() const;
  // The provider click handler: arranges the fields for the chosen provider.
  void ProviderClick();
  // Chooses the database file with a file dialog.
  void BrowseClick();

  QPlainTextEdit *memInstructions = nullptr;
  QWidget *pnlInstructions = nullptr;
  QLabel *lblAccessNote = nullptr;
  QGroupBox *gbProvider = nullptr;
  QRadioButton *rbMSSQL = nullptr;
  QRadioButton *rbOracle = nullptr;
  QRadioButton *rbMySQL = nullptr;
  QRadioButton *rbPostgreSQL = nullptr;
  QRadioButton *rbAccess = nullptr; // the file database (SQLite)
  QWidget *pnlManual = nullptr;
  QLabel *lblServer = nullptr;
  QLabel *lblUserName = nullptr;
  QLabel *lblPassword = nullptr;
  QLabel *lblDBName = nullptr;
  QLineEdit *edServer = nullptr;
  QLineEdit *edUserName = nullptr;
  QLineEdit *medPassword = nullptr;
  QLineEdit *edDBName = nullptr;
  QToolButton *sbtnSaveAccessDb = nullptr;
  QWidget *pnlODBC = nullptr;
  QListWidget *lbODBC = nullptr;

  // Replaces the file dialog (tests); gets the mode, gives the chosen path.
  static void SetFileChooser(std::function<QString(TCIDispMode)> aChooser);

protected:
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  void connectSignals();
  void fillODBCList();
  QList<QPair<QRadioButton *, TADOProviderType>> buttons() const;
  QRadioButton *buttonOf(TADOProviderType aType) const;
  QRadioButton *firstEnabled(const QList<TADOProviderType> &aOrder) const;

  TADOProviderTypeSet FAllowedProviderTypes;
  TCIDispMode fDisplayMode = cidm_Open;
  QString fLocalConn;
};
