#pragma once

#include "QVContactMerge.h"
#include "QVContactType.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TQVContactData;
class TQVContactWithAddresses;
class TQVEmailItem;
class TQVDBDataFiller;
class TQVPropDef;
class TQVProperty;
class TQVPropertyList;
class TQVTab;
class TScrollBox;

// The property editor of the wizard's property page. The contact windows
// own the property frame; the program hands the wizard a maker for it.
class TQVMergePropertyFrame
{
public:
  virtual ~TQVMergePropertyFrame();
  virtual QWidget *Widget() = 0;
  // Shows and edits aProps without writing them (the merge run does).
  virtual void Bind(TQVPropertyList *aProps, TQVContactType aConType) = 0;
  virtual void UpdatePropertyFieldValue(TQVTab *aTab, TQVPropDef *aPropDef, TQVProperty *aProp) = 0;
};
using TQVMergePropertyFrameMaker = std::function<std::unique_ptr<TQVMergePropertyFrame>(QWidget *aParent)>;

// Opens the merge wizard for the contacts of aNAKeyList, modeless; more
// than ten keys are refused with a message and open nothing. Always true.
// aSource tells the user where the contacts came from (the selection, or
// the whole result with its count) and stands on the first page.
bool ShowContactMerge(TQVDBDataFiller *aDataFiller, const QStringList &aNAKeyList,
                      const TQVMergePropertyFrameMaker &aPropertyFrameMaker = {}, const QString &aSource = {});

struct TQVRecords;

// The wizard that folds two to ten duplicate contacts into the one chosen
// as base: its pages copy name fields, addresses, phones, property values,
// groups and members into the base, and the finish page runs the merge.
class TfrmContactMerge : public QWidget
{
  Q_OBJECT

public:
  enum TPage { pgBaseContact, pgName, pgAddress, pgPhone, pgProperty, pgGroup, pgMember, pgNonVisual };

  // The captions come from aRecords, the database's words.
  TfrmContactMerge(const TQVRecords &aRecords, TQVDBDataFiller *aDataFiller, const QStringList &aNAKeyList,
                   const TQVMergePropertyFrameMaker &aPropertyFrameMaker = {}, QWidget *aParent = nullptr);
  ~TfrmContactMerge() override;

  int Page() const;
  // The base's key (the tag of the base field); -1 while none is chosen.
  int BaseKey() const { return fBaseKey; }
  const QStringList &NAKeyList() const { return fNAKeyList; }
  const QStringList &MergeKeyList() const { return fMergeKeyList; }
  TQVContactData *BaseRecord() const;
  bool Running() const { return fRunning; }
  // The first page's line on where the contacts came from.
  void SetSourceText(const QString &aText);

  // Base page.
  // Makes the contact of aKey the base after the Modify check.
  void ChooseBase(int aKey);
  void AddContact();
  void RemoveContact();
  void OpenContact();

  // Address and phone pages: the merge item shown (a tree child) copied
  // whole or one field at a time.
  void CopyMergeAddress();
  void CopyMergeAddressField(int aField);
  void CopyMergePhone();
  void CopyMergePhoneField(int aField);
  void CopyAllGroups();

  QStackedWidget *pcMerge = nullptr;
  QPushButton *btnBack = nullptr;
  QPushButton *btnNext = nullptr;
  QPushButton *btnCancel = nullptr;
  QPlainTextEdit *mmInstructions = nullptr;
  QTreeWidget *tlContacts = nullptr;
  QLineEdit *edBaseContact = nullptr;
  QLabel *lblSource = nullptr;
  QPushButton *btnOpenContact = nullptr;
  QPushButton *btnAddContact = nullptr;
  QPushButton *btnRemoveContact = nullptr;
  QAction *actOpenContact = nullptr;
  QAction *actAddContact = nullptr;
  QAction *actRemoveContact = nullptr;

  QList<QLineEdit *> edNames; // salutation, first, middle, last, generation, gender, display name
  QLineEdit *edCompany = nullptr;
  QTreeWidget *tlMergeName = nullptr;

  QTreeWidget *tlBaseAddrDesc = nullptr;
  QTreeWidget *tlMergeAddrDesc = nullptr;
  QList<QLineEdit *> edBaseAddr;  // in TQVContactMerge::TAddressField order
  QList<QLineEdit *> edMergeAddr;
  QPushButton *btnCopyAddress = nullptr;
  QTreeWidget *tlBasePhoneDesc = nullptr;
  QTreeWidget *tlMergePhoneDesc = nullptr;
  QList<QLineEdit *> edBasePhone; // in TQVContactMerge::TPhoneField order
  QList<QLineEdit *> edMergePhone;
  QPushButton *btnCopyPhone = nullptr;

  QTreeWidget *tlMergePropertyDesc = nullptr;
  QTreeWidget *tlBaseGroupDesc = nullptr;
  QTreeWidget *tlMergeGroupDesc = nullptr;
  QToolButton *btnCopyAllGroups = nullptr;
  QTreeWidget *tlBaseMemberDesc = nullptr;
  QTreeWidget *tlMergeMemberDesc = nullptr;

  // The finish page's list of what goes with the merge contacts uncopied.
  QLabel *lblUncopied = nullptr;
  QListWidget *lbUncopied = nullptr;
  QLabel *lblTask = nullptr;
  QProgressBar *pbTask = nullptr;
  QProgressBar *pbOverall = nullptr;

protected:
  void keyPressEvent(QKeyEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
  void createWidgets();
  QWidget *createBasePage();
  QWidget *createNamePage();
  QWidget *createAddressPage();
  QWidget *createPhonePage();
  QWidget *createPropertyPage();
  QWidget *createGroupPage();
  QWidget *createMemberPage();
  QWidget *createFinishPage();
  void connectSignals();

  void next();
  void back();
  void cancel();
  void goTo(TPage aPage);

  void fillContactList();
  void addContactRow(const TQVMergeCandidate &aCandidate);
  void chooseBaseAnew();
  void typesError();
  bool leaveBasePage();

  TQVContactWithAddresses *base() const;
  QList<TQVContactWithAddresses *> merges() const;
  void fillNamePage();
  void copyMergeName(QTreeWidgetItem *aItem);
  void writeNameFields();
  void fillAddressPage();
  void showBaseAddress();
  void showMergeAddress();
  void writeBaseAddressField(int aField);
  // The e-mail-list row shown in the merge list, and its copy into the base.
  TQVEmailItem *shownMergeEmail() const;
  void copyMergeEmail();
  void fillPhonePage();
  void showBasePhone();
  void showMergePhone();
  void writeBasePhoneField(int aField);
  void fillPropertyPage();
  void copyMergeProperty(QTreeWidgetItem *aItem);
  void fillGroupPage();
  void fillMergeGroups();
  void copyMergeGroup(QTreeWidgetItem *aItem);
  void fillMemberPage();
  void copyMergeMember(QTreeWidgetItem *aItem);

  void fillUncopied();
  void runMerge();
  bool mayModify(int aKey);
  bool mayDelete(int aKey);
  QString directoryName() const;
  QString displayNameOf(int aKey) const;

  const TQVRecords &fRecords;
  TQVDBDataFiller *fDataFiller = nullptr;
  QStringList fNAKeyList;
  QStringList fMergeKeyList;
  QList<TQVMergeCandidate> fCandidates;
  std::vector<std::unique_ptr<TQVContactWithAddresses>> fContactList;
  std::unique_ptr<TQVContactWithAddresses> fBase;
  TQVContactType fConType = ctUnknownConType;
  int fBaseKey = -1;
  int fCompanyKey = -1; // the company field's tag
  bool fRunning = false;
  bool fDone = false;
  TQVMergePropertyFrameMaker fPropertyFrameMaker;
  std::unique_ptr<TQVMergePropertyFrame> fPropertyFrame;
  QWidget *fPropertyHost = nullptr;
  QList<QToolButton *> fAddrCopyButtons;
  QList<QToolButton *> fPhoneCopyButtons;
  TScrollBox *fNameBox = nullptr;
  QList<QWidget *> fProgressWidgets;
};
