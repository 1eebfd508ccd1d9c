#pragma once

#include <QDialog>

class QLabel;

// The Help menu's About box: the program's name, version, build time and
// size, read from the running program file.
class TfrmQVHelpAbout : public QDialog
{
  Q_OBJECT

public:
  // aProgramFile: the program file to describe; empty for the running one.
  explicit TfrmQVHelpAbout(const QString &aProgramFile = QString(), QWidget *aParent = nullptr);

  QLabel *lblProgName = nullptr;
  QLabel *lblVersion = nullptr;
  QLabel *lblCompileDate = nullptr;
  QLabel *lblSize = nullptr;

private:
  void createWidgets();
  void FormShow(const QString &aProgramFile);
};

void ShowHelpAbout(QWidget *aParent = nullptr);
