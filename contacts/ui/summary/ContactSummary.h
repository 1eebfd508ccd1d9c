#pragma once

#include "QVContactType.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;
class TQVCompanyData;
class TQVContactWithAddresses;
class TQVCSAList;
class TQVPersonData;

class TQVDatamod;

// Opens the read-only summary of a person or company: an open contact
// window of the contact comes to the front instead; without the Read right
// nothing opens. aFields names the sections, their order and heights.
void ShowContactSummary(TQVDatamod &aDatamod, int aNAKey, TQVCSAList *aFields);

struct TQVRecords;
// A one-page overview of a contact in sections the database configures:
// name and primaries, phones, addresses, history, upcoming events, groups
// and property values. Each section's "Edit" opens the contact window at
// its tab.
class TfrmContactSummary : public QWidget
{
  Q_OBJECT

public:
  // The sections, in the order of their names in SectionNames.
  enum TSection
  {
    csName,
    csPhone,
    csAddress,
    csHistory,
    csEvents,
    csGroups,
    csProperties,
  };
  static const QStringList &SectionNames();

  TfrmContactSummary(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactSummary() override;

  // Loads the contact and arranges and fills the sections; false when the
  // contact is not a person or company that could be read.
  bool LoadContact(int aNAKey, TQVCSAList *aFields);
  int NaKey() const { return fNaKey; }

  void EditClick(TSection aSection);
  QWidget *Section(TSection aSection) const { return fSections.value(aSection); }
  bool SectionShown(TSection aSection) const;

  QLabel *lblNotConfigured = nullptr;
  QLabel *lblDisplayName = nullptr;
  QLabel *lblCompany = nullptr;
  QLabel *lblPrimPhone = nullptr;
  QLabel *lblPrimEmail = nullptr;
  QTreeWidget *tlPhone = nullptr;
  QTreeWidget *tlAddress = nullptr;
  QPlainTextEdit *memAddress = nullptr;
  QTreeWidget *tlHistory = nullptr;
  QTreeWidget *tlEvents = nullptr;
  QTreeWidget *tlGroups = nullptr;
  QTreeWidget *tlPropTabs = nullptr;
  QTreeWidget *tlProperties = nullptr;
  QPushButton *btnOK = nullptr;

protected:
  void closeEvent(QCloseEvent *aEvent) override;
  void keyPressEvent(QKeyEvent *aEvent) override;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  void createWidgets();
  QWidget *makeSection(TSection aSection, const QString &aTitle, QWidget *aBody);
  void arrangeSections(TQVCSAList *aFields);
  void fillName();
  void fillPhones();
  void fillAddresses();
  void showAddress();
  void fillHistory();
  void fillEvents();
  void fillGroups();
  void fillPropertyTabs();
  void showProperties();
  TQVContactWithAddresses *contact() const;

  int fNaKey = -1;
  TQVContactType fConType = ctUnknownConType;
  std::unique_ptr<TQVPersonData> fPerson;
  std::unique_ptr<TQVCompanyData> fCompany;
  QList<QWidget *> fSections;
  QVBoxLayout *fSectionLayout = nullptr;
  QWidget *fButtonPanel = nullptr;
  int fArrangedHeight = 0;
};
