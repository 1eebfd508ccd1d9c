#pragma once

#include <QDialog>

class QLineEdit;
class QLabel;
class QDialogButtonBox;

// The database login box a server check shows after a failed login: the
// login name (filled with the one that failed) and the password.
class TfrmDBLogin : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmDBLogin(QWidget *aParent = nullptr);

  QLabel *lblUserName = nullptr;
  QLineEdit *edtUserName = nullptr;
  QLabel *lblPassword = nullptr;
  QLineEdit *edtPassword = nullptr;
  QDialogButtonBox *btnBox = nullptr;

private:
  void createWidgets();
};

// Shows the box modally; true on OK with the entries in the arguments.
bool ShowDBLogin(QString &aUserName, QString &aPassword);
