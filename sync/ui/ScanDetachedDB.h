#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QProgressBar;

// Re-attaches registered local databases the local SQL Server instance
// has lost; a progress window while it runs.
class TfrmScanDetachedDB : public QWidget
{
  Q_OBJECT

public:
  explicit TfrmScanDetachedDB(QWidget *aParent = nullptr);

  // The scan; the names it tried to re-attach (none when the instance
  // cannot be listed).
  QStringList Scan();
  // The registered local databases' names, and those of them the
  // instance does not list (compared upper-cased).
  static QStringList LocalDatabaseNames();
  static QStringList DetachedNames(const QStringList &aLocal, const QStringList &aAttached);

  QLabel *lblCurrentTask = nullptr;
  QProgressBar *pbTask = nullptr;
  QProgressBar *pbOverall = nullptr;

private:
  void task(const QString &aText);
};

void ShowScanDetachedDBWindow();
