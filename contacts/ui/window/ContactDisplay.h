#pragma once

#include "OpenWindowLists.h"
#include "QVContactType.h"

#include <QCoreApplication>
#include <QWidget>

#include <functional>

class QLabel;
class QMenuBar;
class QStatusBar;
class TfrmContactDisplayTabs;
class TQVDatamod;
struct TQVRecords;

// Opens a contact in its own window: an open window of the contact comes
// to the front; otherwise the user needs the Read right on the contact. A
// contact that cannot be opened is silently not opened.
void OpenContact(int aNAKey, const QString &aTabName, int aOppKey);

// The user's effective rights on a contact; by default the data module's.
// Tests and tools put their own in place; an empty function restores it.
using TContactRightsSource = std::function<int(int aNAKey)>;
void SetContactRightsSource(TContactRightsSource aSource);
// The user's effective rights on a contact from that source.
int ContactRights(int aNAKey);

// The free-standing window of one stored contact.
class TfrmContactDisplay : public QWidget, public IQVUnsavedInputWindow
{
  Q_OBJECT

public:
  // The window reads and writes through aDatamod and takes the database's
  // words from aRecords; both outlive it.
  TfrmContactDisplay(TQVDatamod &aDatamod, const TQVRecords &aRecords, QWidget *aParent = nullptr);
  ~TfrmContactDisplay() override;

  // The open window of a contact; nullptr when none.
  static TfrmContactDisplay *FindWindow(int aNAKey);
  static int OpenCount();

  void LoadContact(int aKey, TQVContactType aType, int aOppKey, const QString &aTabName);
  int NaKey() const { return fNaKey; }
  TQVContactType ConType() const { return fConType; }
  TfrmContactDisplayTabs *Tabs() const { return frmContDispTabs; }
  // The caption's prefix when the prefix option is on: "ORG: " when the
  // contact label reads "Organization", else "CNT: ".
  static QString CaptionPrefix(bool aPrefixOn, const QString &aContactLabel);
  // Closes the window and drops the input it holds: nothing more of it is
  // written.
  void CloseWithoutSaving() override;

  QLabel *lblContactCaption = nullptr;
  QLabel *lblContactName = nullptr;
  QLabel *lblCompanyCaption = nullptr;
  QLabel *lblCompanyName = nullptr;
  QLabel *lblPrimPhone = nullptr;
  QLabel *lblPrimEmail = nullptr;
  QStatusBar *sbContact = nullptr;
  QMenuBar *mnuMain = nullptr;

protected:
  void showEvent(QShowEvent *aEvent) override;
  void closeEvent(QCloseEvent *aEvent) override;
  bool eventFilter(QObject *aWatched, QEvent *aEvent) override;
  void changeEvent(QEvent *aEvent) override;

private:
  void createWidgets();
  void createActions();
  void arrangeTabs(const QString &aTabName);
  void setCompanyMode(bool aHasParent);
  void fillHeader();
  int contactKey();

  TQVDatamod &fDatamod;
  const TQVRecords &fRecords;
  int fNaKey = -1;
  TQVContactType fConType = ctUnknownConType;
  TfrmContactDisplayTabs *frmContDispTabs = nullptr;
  bool fRegistered = false;
  bool fDropInput = false;
};
