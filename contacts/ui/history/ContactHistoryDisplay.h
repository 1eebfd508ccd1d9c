#pragma once

#include "QVContactType.h"
#include "QVDateTime.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDateEdit;
class QSplitter;
class QToolButton;
class QTreeWidget;
class TContactHistoryDisplayRegRdr;
class TfrmRichEditor;
class TQVHistory;
class TQVHistoryList;

struct TQVRecords;

// The "History" tab of the contact window: the contact's history entries
// of a date range, filtered by type and source, with the focused entry's
// note below. Its commands add a note, delete an entry, reload, open the
// entry's e-mail, the entry itself or the contact it belongs to.
class TfrmContactHistoryDisplay : public QWidget
{
  Q_OBJECT

public:
  // Columns of tlHistory.
  enum TColumn
  {
    colHistory = 0,
    colContactOpp,
    colSubject,
    colEvent,
    colCreator,
    colCallLength,
    colGuid, // hidden: finds the row's entry
  };
  // Opens a contact window (contact key, tab name, opportunity key).
  using TOpenContact = std::function<void(int, const QString &, int)>;

  TfrmContactHistoryDisplay(const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactHistoryDisplay() override;

  // aHistoryList: none for a project.
  void Init(TQVContactType aConType, TQVHistoryList *aHistoryList, const QString &aDisplayName);
  void FillTreeList();
  void RefreshHistoryInfo();
  void ClearHistoryInfo();
  void SetCDMode() {}
  void SetQAMode() {}
  void SetReadOnlyMode();

  void AddHistoryNoteClick();
  void RemoveHistoryClick();
  void OpenOriginalEmailClick();
  void OpenHistoryClick();
  void OpenContactOppClick();

  // Where the owner of an entry is opened; by default the contact window.
  void SetOpenContact(TOpenContact aOpenContact) { fOpenContact = std::move(aOpenContact); }

  // The focused row's entry; nullptr when none.
  TQVHistory *FocusedHistory() const;
  // The "History Source" items and the owner key each one stands for.
  const QList<int> &SourceKeys() const { return fSourceKeys; }

  QToolButton *btnAddHistNote = nullptr;
  QToolButton *btnRemoveHistory = nullptr;
  QToolButton *btnRefresh = nullptr;
  QToolButton *btnOpenOriginalEmail = nullptr;
  QDateEdit *dedFrom = nullptr;
  QDateEdit *dedTo = nullptr;
  QComboBox *pedHistFilter = nullptr;
  QComboBox *pedContactOpp = nullptr;
  QTreeWidget *tlHistory = nullptr;
  QSplitter *splHistory = nullptr;
  TfrmRichEditor *frmHistory = nullptr;
  QAction *actOpenContactOpp = nullptr;
  QAction *actOpenHistory = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;

private:
  const TQVRecords &fRecords;
  void createWidgets();
  void createActions();
  void connectSignals();
  void SetDefaultDateRange();
  void ShowFocusedNote();
  void DateChanged(bool aFrom);
  void StoreSettings();

  TQVContactType fConType = ctUnknownConType;
  TQVHistoryList *fHistoryList = nullptr;
  QString fCurrentDisplayName;
  std::unique_ptr<TContactHistoryDisplayRegRdr> fContactHistoryDisplayRegRdr;
  QString crptl_ContHistDisp;
  QList<int> fSourceKeys;
  bool fReadOnly = false;
  bool fShownOnce = false;
  // The range the list was last loaded for; a date edit that ends with
  // the same date reloads nothing.
  QDate fLoadedFrom;
  QDate fLoadedTo;
  TOpenContact fOpenContact;
};
