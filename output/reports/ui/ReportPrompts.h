#pragma once

#include "QVReportScript.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The three prompts of report scripts: a message, one input, "&OK"
// (default) and "&Cancel"; the caption is the script's.
class TfrmReportPromptDlg : public QDialog
{
  Q_OBJECT

public:
  TfrmReportPromptDlg(const QString &aCaption, const QString &aMessage, QWidget *aInput, QWidget *aParent);

  QLabel *lblMessage = nullptr;
  QPushButton *btnOK = nullptr;
  QPushButton *btnCancel = nullptr;

protected:
  QWidget *fInput;
};

class TfrmMaskEditDlg : public TfrmReportPromptDlg
{
  Q_OBJECT

public:
  TfrmMaskEditDlg(const QString &aCaption, const QString &aMessage, const QString &aMask, const QString &aValue,
                  QWidget *aParent = nullptr);
  QLineEdit *medData = nullptr;
};

class TfrmGetDateDlg : public TfrmReportPromptDlg
{
  Q_OBJECT

public:
  TfrmGetDateDlg(const QString &aCaption, const QString &aMessage, const QDate &aValue, QWidget *aParent = nullptr);
  QDateEdit *dedDate = nullptr;

protected:
  bool eventFilter(QObject *aObject, QEvent *aEvent) override;
};

class TfrmGetDropDownDlg : public TfrmReportPromptDlg
{
  Q_OBJECT

public:
  // A list-style box offers only the items and starts on aValue when it
  // is one of them (on none otherwise); a free box starts with aValue.
  TfrmGetDropDownDlg(const QString &aCaption, const QString &aMessage, const QStringList &aItems, bool aListStyle,
                     const QString &aValue, QWidget *aParent = nullptr);
  QComboBox *pedData = nullptr;

protected:
  bool eventFilter(QObject *aObject, QEvent *aEvent) override;
};

// The prompts through these dialogs; messages through the program's
// message dialog.
class TQVReportPromptsDlg : public IQVReportPrompts
{
public:
  explicit TQVReportPromptsDlg(QWidget *aParent = nullptr) : fParent(aParent) {}
  bool GetMaskEditData(const QString &aCaption, const QString &aMessage, const QString &aMask,
                       QString &aValue) override;
  bool GetDate(const QString &aCaption, const QString &aMessage, QDate &aValue) override;
  bool GetDropDown(const QString &aCaption, const QString &aMessage, const QStringList &aItems, bool aListStyle,
                   QString &aValue) override;

private:
  QWidget *fParent;
};
