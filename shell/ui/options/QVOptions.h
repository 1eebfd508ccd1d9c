#pragma once

#include <QStringList>

#include "QVOptionsSettings.h"

#include <QDialog>
#include <QMap>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TQVOptionsRegRdr;
class TQVPropertyManager;
class TfrmPropVSFrame;

class TfrmQVOptions : public QDialog
{
  Q_OBJECT
public:
  explicit TfrmQVOptions(QWidget *aParent = nullptr);
  ~TfrmQVOptions() override;

  // Opens an entry by its names (either may be empty); an unknown main
  // name shows the General page.
  void OpenAt(const QString &aMainTab, const QString &aSubTab);
  // The captions of the page on show.
  QString CurrentMainTab() const;
  QString CurrentSubTab() const;
  const QString &CurrentHelpTopic() const { return fCurrentHelpTopic; }
  // The navigation names: main entries, and the sub entries of one of them.
  const QStringList &MainTabList() const { return fMainTabList; }
  QStringList SubTabList(const QString &aMainTab) const;

  // The control that edits a catalogue property; null when none.
  QWidget *Control(const QString &aProperty) const { return fControls.value(aProperty); }

  void LoadOptions();
  // False, with the message shown, when a value is refused.
  bool SaveOptions();

  void done(int aResult) override;

protected:
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  void buildPages();
  QWidget *page(const QString &aMain, const QString &aSub);
  QWidget *makeControl(const TQVOptionControl &aControl, QWidget *aPage);
  void addOrderedList(QWidget *aPage, const QString &aCaption, QListWidget *&aList, const QString &aConfirm,
                      void (*aDefault)(TDblStrList &));
  void focusNode(QTreeWidgetItem *aItem);
  void applyEnabling();
  QString word(int aOptionCode, const QString &aFallback) const;
  QString subName(const QString &aSub) const;
  void showDefaultGF();
  void showSecurityGroups();
  TfrmPropVSFrame *addPropFrame(QWidget *aPage, const QString &aCaption, const QString &aName);
  // The open database's property manager; null without one.
  static TQVPropertyManager *propMan();

  std::unique_ptr<TQVOptionsRegRdr> fFormRdr;
  TQVOptionsSettings fSettings;
  QStringList fMainTabList;
  QMap<QString, QStringList> fSubTabLists;
  QString fCurrentHelpTopic = QStringLiteral("Quorvane_Options.htm");
  QString fLoadedDictionary;
  int fLoadedDictionaryIndex = -1;

  QTreeWidget *fTree = nullptr;
  QStackedWidget *fPages = nullptr;
  QMap<QString, QWidget *> fPageOf; // "main|sub" -> page
  QMap<QString, QWidget *> fControls;
  QRadioButton *fGW = nullptr;
  QRadioButton *fSMTP = nullptr;
  QPushButton *fSelectDevice = nullptr;
  QLineEdit *fDefaultGF = nullptr;
  QLineEdit *fSecrQAGroup = nullptr;
  QLineEdit *fSecrEIGroup = nullptr;
  QListWidget *fPersTabs = nullptr;
  QListWidget *fCompTabs = nullptr;
  QListWidget *fNameFields = nullptr;
  QListWidget *fEVContact = nullptr;
  QListWidget *fEVOpp = nullptr;

public:
  // The property frames of the Quick Add and Extended View pages.
  TfrmPropVSFrame *fQAPersonProps = nullptr;
  TfrmPropVSFrame *fQACompanyProps = nullptr;
  TfrmPropVSFrame *fEVContactProps = nullptr;
  TfrmPropVSFrame *fEVOppProps = nullptr;
};

// Shows the options dialog at an entry; true when closed with Save.
bool ShowOptionsAtTab(const QString &aMainTab, const QString &aSubTab, QWidget *aParent = nullptr);
