#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TQVGroupManager;

// Keeps a quick filter's result: as a group its contacts are copied into
// (group mode), or as a saved filter of its own (filter mode).
class TfrmQuickFilterSave : public QDialog
{
  Q_OBJECT

public:
  explicit TfrmQuickFilterSave(QWidget *aParent = nullptr);
  ~TfrmQuickFilterSave() override;

  void SetupGroupMode(TQVGroupManager *aGroupMan);
  void SetupFilterMode(const QStringList *aFilterList);
  int SelectedGroupKey() const { return fSelectedGroupKey; }
  // The group picked, as "Select Group" takes it (tests and the button).
  void SetSelectedGroup(int aGRKey, const QString &aDescription);

  QLabel *lblDesc = nullptr;
  QLineEdit *edDesc = nullptr;
  QCheckBox *cedPublic = nullptr;
  QPlainTextEdit *memoWarning = nullptr;
  QPushButton *btnSelectGroup = nullptr;
  QPushButton *btnOk = nullptr;
  QPushButton *btnCancel = nullptr;

  void done(int aResult) override;

private:
  bool groupMode() const { return fGroupMan != nullptr || fFilterList == nullptr; }
  void selectGroupClick();

  const QStringList *fFilterList = nullptr;
  int fSelectedGroupKey = 0;
  TQVGroupManager *fGroupMan = nullptr;
};

// Group mode: true on OK with the picked group's key.
bool ShowQuickFilterSaveAsGroup(TQVGroupManager *aGroupMan, int &aGRKey);
// Filter mode: true on OK with a new name, not blank and no other filter's
// in any letter case, and whether all users see the filter.
bool ShowQuickFilterSaveAsFilter(const QStringList &aFilterList, QString &aDescription, bool &aVisibleToAll);
