#pragma once

#include "QVContactType.h"
#include "QVDateTime.h"
#include "VZFormRegRdr.h"

#include <QMap>
#include <QWidget>

#include <memory>

class TQVCollaboration;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TQVContactData;
class TQVDBDataFiller;
class TQVOpp;
class TQVOppList;
class TQVPropertyRows;
class TfrmRichEditor;

// The opportunity tab's remembered pane sizes and check box.
class TContactOppFrameRegRdr : public TVZFormRegRdr
{
public:
  TContactOppFrameRegRdr() : TVZFormRegRdr(QStringLiteral("frmContactOpportunityDisplay"), 0, 0) {}
  int GridHeight() { return readInt(QStringLiteral("Grid Height"), 120); }
  void SetGridHeight(int aValue) { writeInt(QStringLiteral("Grid Height"), aValue); }
  int PropertyWidth() { return readInt(QStringLiteral("Property Width"), 325); }
  void SetPropertyWidth(int aValue) { writeInt(QStringLiteral("Property Width"), aValue); }
  int RichEditHeight() { return readInt(QStringLiteral("Rich Edit Height"), 125); }
  void SetRichEditHeight(int aValue) { writeInt(QStringLiteral("Rich Edit Height"), aValue); }
  bool ShowCompleted() { return readBool(QStringLiteral("Show Completed"), true); }
  void SetShowCompleted(bool aValue) { writeBool(QStringLiteral("Show Completed"), aValue); }
  // Where the tree keeps its column layout.
  static QString TreeKey() { return QStringLiteral("tlOpp"); }
};

class TQVDatamod;
struct TQVRecords;

// The contact window's "Opportunity" tab: the contact's opportunities (a
// company's with those of its sub-companies and members) in a tree, the
// four main fields of the focused one, and its history. Every change is
// written at once; without Modify on the contact nothing here writes.
class TfrmContactOpp : public QWidget
{
  Q_OBJECT

public:
  enum TOppColumn
  {
    colType,
    colTemplate,
    colStatus,
    colStatusChanged,
    colID,
    colDiscussed,
    colClosed,
    colCreated,
    colModified,
    colSubmittedBy,
    colAccount,
    colIndex,
    colAge,
    colBColor,
    colFColor,
    colCount
  };
  // Row images by kind.
  enum TRowKind
  {
    rkPerson = 0,
    rkCompany = 2,
    rkOpp = 4
  };

  TfrmContactOpp(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactOpp() override;

  void Init(TQVDBDataFiller *aFiller, TQVContactType aConType, int aOppKey, const QString &aDisplayName,
            TQVOppList *aOppList);
  void FillTreeList();
  void ClearOppInfo();
  void SetCDMode() {}
  void SetQAMode() {}
  void SetReadOnlyMode();
  bool ReadOnly() const { return fReadOnly; }

  // The commands, as the buttons run them.
  void AddOpp();
  void DeleteOpp();
  void ChangeTemplate();
  void Reload();
  void AddHistoryNote();
  // "Placed a Phone Call" (a member's phone first) and "Receive a Phone
  // Call" about the focused opportunity.
  void PlaceCallClick();
  void ReceiveCallClick();
  void RemoveHistory();
  void CopyAccountNumber();
  // Double click on a history row: a note opens in the note dialog (which
  // saves it itself); other kinds need the mail system or the call form.
  void OpenHistoryEntry();
  // The main fields, as their editors hand them over.
  void AmountEntered(bool aClosed, const QString &aText);
  void DateEntered(const QString &aText);
  void StatusPicked(const QString &aName);

  // The opportunity of the focused row; nullptr for a header, a contact
  // node or nothing.
  TQVOpp *FocusedOpp() const;
  QTreeWidgetItem *RowOfOpp(int aOOKey) const;
  // The row's colours as drawn (for the delegate and tests); false when
  // the row keeps the default colours.
  bool RowColours(const QTreeWidgetItem *aItem, QColor &aBack, QColor &aText) const;

  QToolButton *sbtnAddOpp = nullptr;
  QToolButton *sbtnDeleteOpp = nullptr;
  QToolButton *sbtnRefresh = nullptr;
  QDateEdit *dedFrom = nullptr;
  QDateEdit *dedTo = nullptr;
  QCheckBox *cedShowCompleted = nullptr;
  QTreeWidget *tlOpp = nullptr;
  QMenu *pmOpp = nullptr;
  QAction *actChangeTemplate = nullptr;
  QAction *actDocMerge = nullptr;
  QAction *actCopyAccount = nullptr;
  QAction *actRefresh = nullptr;
  QLabel *lblTypeStatus = nullptr;
  QTableWidget *vgMain = nullptr;
  QLineEdit *edDollarsDiscussed = nullptr;
  QLineEdit *edDollarsClosed = nullptr;
  QComboBox *pedStatus = nullptr;
  QLineEdit *dedESTDate = nullptr;
  QTabWidget *pcProps = nullptr;
  QTabWidget *pcHistEvent = nullptr;
  QTreeWidget *tlHistory = nullptr;
  QTreeWidget *tlEvents = nullptr;
  TfrmRichEditor *reNote = nullptr;
  QToolButton *sbtnAddHistNote = nullptr;
  QToolButton *sbtnPlaceCall = nullptr;
  QToolButton *sBtnReceiveCall = nullptr;
  QToolButton *sbtnRefreshHistory = nullptr;
  QToolButton *sbtnDeleteHistory = nullptr;
  QList<QToolButton *> fNotAvailableButtons;
  // The focused opportunity's property pages (in pcProps).
  TQVPropertyRows *PropertyRows() const { return fPropRows; }
  QSplitter *splMain = nullptr;
  QSplitter *splDetail = nullptr;
  QSplitter *splNote = nullptr;

private:
  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  // The frame is built panel by panel, in the order the focus moves
  // through it: the tool bar, the tree, the detail's buttons, its values
  // and property pages (ContactOppDetail.cpp), history, events and note
  // (ContactOppHistory.cpp).
  void createWidgets();
  void createToolBar(QVBoxLayout *aLayout);
  void createOppTree();
  void createDetailButtons(QWidget *aDetail, QHBoxLayout *aHeader);
  void createValueGrid();
  void createHistoryPanes();
  void connectSignals();
  static QString dateText(TDateTime aValue);
  void focusChanged();
  void showOpp(TQVOpp *aOpp);
  void clearDetail();
  void addOppRows(TQVOppList *aList, QTreeWidgetItem *aParent);
  void expandNode(QTreeWidgetItem *aItem);
  void fillRow(QTreeWidgetItem *aItem, TQVOpp *aOpp, int aIndex);
  TQVOppList *listOf(const QTreeWidgetItem *aItem) const;
  bool saveOpp(TQVOpp *aOpp);
  void updateFocusedRow(TQVOpp *aOpp);
  void buildPropertyPages(TQVOpp *aOpp);
  void fillHistory();
  void fillEvents();
  void showNote();
  bool mayWrite() const;
  bool isOppRow(const QTreeWidgetItem *aItem) const;
  void openOriginalEmail(TQVCollaboration *aCollaboration);
  void tellNotAvailable(const QString &aWhat);
  void collaborate(const QString &aButton, const QString &aWhat);
  void saveSettings();

  TQVPropertyRows *fPropRows = nullptr;
  TQVDBDataFiller *fFiller = nullptr;
  TQVContactType fConType = ctUnknownConType;
  int fOppKeyToFocus = -1;
  QString fDisplayName;
  TQVOppList *fOppList = nullptr;
  QTreeWidgetItem *fContactNode = nullptr;
  QTreeWidgetItem *fSubOrgNode = nullptr;
  QTreeWidgetItem *fMembersNode = nullptr;
  QMap<QString, std::shared_ptr<TQVContactData>> fLoaded;
  QString fRememberedStatus;
  bool fUseMetaFields = true;
  bool fReadOnly = false;
  bool fFilling = false;
  std::unique_ptr<TContactOppFrameRegRdr> fReg;
};
