#pragma once

#include "PropertyTabs.h"

#include <QDialog>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TQVDBDataFiller;
class TQVTab;

// The field dialog: name, view and type of a property field; saved at once.
class TfrmFieldInfo : public QDialog
{
  Q_OBJECT

public:
  TfrmFieldInfo(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, QWidget *aParent = nullptr);
  void ViewChanged();
  // "&Save": checks, saves; an error keeps the dialog open.
  void SaveClick();
  TQVFieldInfo::TValues Values() const;

  QLineEdit *edName = nullptr;
  QLabel *lblCharsLeft = nullptr;
  QComboBox *cbView = nullptr;
  QComboBox *cbType = nullptr;
  QStackedWidget *pcSettings = nullptr;
  QRadioButton *rbDDEditable = nullptr;
  QRadioButton *rbDDReadOnly = nullptr;
  QPlainTextEdit *memList = nullptr;
  QRadioButton *rbLinkAll = nullptr;
  QRadioButton *rbLinkPersons = nullptr;
  QRadioButton *rbLinkOrgs = nullptr;
  QPushButton *btnSave = nullptr;
  QPushButton *btnCancel = nullptr;

private:
  TQVDBDataFiller *fDataFiller;
  QString fGuid;
};

bool ShowFieldInfo(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, QWidget *aParent = nullptr);

// The Property page: person and organisation tabs, the fields that exist
// and which fields each tab shows in which order.
class TfrmPTS : public QWidget
{
  Q_OBJECT

public:
  // The halves shown, by tab type: person and organisation tabs on the
  // Property page, opportunity tabs in the opportunity set-up.
  explicit TfrmPTS(QWidget *aParent = nullptr, const QList<int> &aTabTypes = {1, 2});
  void InitFrame(TQVDBDataFiller *aDataFiller);
  void EnableComponents();
  void DisableComponents();
  // Asks to save held changes; true unless a save failed.
  bool CheckForUnsavedData();
  bool Save();
  bool Modified() const;

Q_SIGNALS:
  // After a save went through; the text says what was saved.
  void Saved(const QString &aWhat);

public:

  // One half of the page.
  struct THalf
  {
    int TabType = 1;
    QListWidget *lbTabs = nullptr;
    QListWidget *lbAvFields = nullptr;
    QListWidget *lbSelFields = nullptr;
    bool TabsMod = false, AvMod = false, SelMod = false;
  };
  THalf fPerson, fOrg, fOpp;
  QPushButton *btnSave = nullptr;

  // Actions of a half, callable by tests.
  void LinkSelectedField(THalf &aHalf);
  void FillFields(THalf &aHalf);

private:
  QWidget *createHalf(THalf &aHalf, const QString &aTitle);
  void fillTabs(THalf &aHalf);
  TQVTab *selectedTab(THalf &aHalf);
  void refillAll();

  TQVDBDataFiller *fDataFiller = nullptr;
  QList<THalf *> fHalves;
  QList<int> fTabTypes;
};
