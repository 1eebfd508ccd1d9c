#pragma once

#include <QDialog>
#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TfrmRichEditor;
class TQVDBDataFiller;

// Where a mass-mail message or an e-mail template is written: the subject
// (sent as typed), the extra header lines (changed only through the header
// dialog) and the body.
class TfrmComposeMail : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmComposeMail(QWidget *aParent = nullptr);

  void InitFrame(TQVDBDataFiller *aFiller) { fDataFiller = aFiller; }
  void Insert(const QString &aText);
  void Add(const QString &aText);
  void LoadFromString(const QString &aText);
  QString SaveToString() const;
  QString HTML() const;
  QString Text() const;
  void EnableHeaders(bool aEnabled);
  // Read-only preview: nothing can be typed or changed.
  void SetReadOnly(bool aValue);

  QString Subject() const;
  void SetSubject(const QString &aValue);
  // The header lines, one per line.
  QString Headers() const;
  void SetHeaders(const QString &aValue);
  QStringList HeaderLines() const;

  TfrmRichEditor *Message() const { return frmMessage; }

private:
  void EditHeaders();

  TQVDBDataFiller *fDataFiller = nullptr;
  QLineEdit *edSubject;
  QPlainTextEdit *edHeaders;
  QToolButton *sbnHeaders;
  TfrmRichEditor *frmMessage;
};

// "SMTP Headers": a list of header lines to add, replace, delete, reorder,
// load from and save to a text file, with merge codes from the field
// picker.
class TfrmMMHeaders : public QDialog
{
  Q_OBJECT

public:
  TfrmMMHeaders(TQVDBDataFiller *aFiller, const QStringList &aLines, QWidget *aParent = nullptr);

  QStringList Lines() const;
  // Replaces the list by the file's lines, blank ones included; false
  // with the reason when the file cannot be read or is past its limits.
  bool LoadFile(const QString &aPath, QString *aError = nullptr);
  // The lines of a header list file, read within the header list limits.
  static bool ReadLines(const QString &aPath, QStringList &aLines, QString &aError);
  bool SaveFile(const QString &aPath) const;

private:
  void EditChanged();
  void LineClicked();
  void AddLine();
  void ReplaceLine();
  void DeleteLine();
  void InsertField();
  void OpenFile();
  void SaveToFile();

  TQVDBDataFiller *fDataFiller;
  QListWidget *lbHeaders;
  QLineEdit *edHeader;
  QPushButton *btnAdd;
  QPushButton *btnReplace;
  QPushButton *btnDelete;
  QPushButton *btnUp;
  QPushButton *btnDown;
};

// Shows the header dialog with aLines; on "&Save" replaces aLines with the
// dialog's lines and answers true; otherwise leaves them and answers false.
bool EditSMTPHeaders(TQVDBDataFiller *aFiller, QStringList &aLines);
