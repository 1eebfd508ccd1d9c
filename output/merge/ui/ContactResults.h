#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class TVarList;

// Contacts a run draws the user's attention to, with a message above
// them: the user opens one or saves the list as tab-separated text.
class TfrmContactResults : public QDialog
{
  Q_OBJECT

public:
  enum TColumn { tlcNAKey = 0, tlcMergeIndex = 1, tlcDisplayName = 2 };

  explicit TfrmContactResults(QWidget *aParent = nullptr);
  ~TfrmContactResults() override;

  // Rows of (contact key, merge index, display text); sorted by the index.
  void SetRows(const TVarList &aRows);
  void SetRows(const QStringList &aKeys, const QStringList &aNames);
  void SetMessage(const QString &aCaption, const QString &aMessage);
  void SetMergeIndexVisible(bool aVisible);

  // The list as UTF-8 text, one tab-separated line per row after a header
  // of the shown columns; false with the reason when it cannot be written.
  bool SaveList(const QString &aPath, QString &aError) const;
  void OpenRecord();

protected:
  void showEvent(QShowEvent *aEvent) override;
  void done(int aResult) override;
  // The file to save to; empty when the user cancelled.
  virtual QString AskSavePath();

private:
  void saveList();
  void updateButtons();

  QLabel *lblContactResults;
  QTreeWidget *tlBlank;
  QPushButton *btnOpenRecord;
  QPushButton *btnSaveList;
  QPushButton *btnClose;
};

// Shows the rows modally under the caption and message.
void ShowContactResults(const TVarList &aRows, const QString &aCaption, const QString &aMessage);
// One row per key with its name, without merge index.
void ShowContactResultsForLists(const QStringList &aKeys, const QStringList &aNames, const QString &aCaption,
                                const QString &aMessage);
