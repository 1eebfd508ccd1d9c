#pragma once

#include "QVOptionsSettings.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

// What the filter result window needs of the opportunity grid frame. The
// frame lives with the opportunity windows; without the shell host the
// opportunities output says it is not available.
class IQVOppFilterFrame
{
public:
  virtual ~IQVOppFilterFrame() = default;
  virtual QWidget *Widget() = 0;
  // The filter's FROM text and its WHERE text (from "WHERE" on) with the
  // relative dates already turned into conditions for today.
  virtual void SetFilterSQL(const QString &aFrom, const QString &aWhere) = 0;
  virtual void ActivateDBComps() = 0;
  virtual int RecordCount() = 0;
  // The current opportunity's key; -1 without one.
  virtual int OOKey() = 0;
  // Every opportunity key of the result, in order.
  virtual QStringList AllKeys() = 0;
  // The statement it last ran; empty when none.
  virtual QString LastSQLText() = 0;
  virtual void ExportOpps() = 0;
  virtual void PrintSelectedOpportunities() = 0;
};
// What the main window, its commands, the options dialog and the filter
// result window ask of the program they run in: the contact windows, the
// group and filter pickers and the telephony live above this library, and
// the open database's mail system with collaboration.
class IQVShellHost
{
public:
  virtual ~IQVShellHost();

  // Opens a contact window (contact key, tab name, opportunity key).
  virtual void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) = 0;
  // Quick add and full add of a person (1) or company (2); true when a
  // contact was added.
  virtual bool QuickAdd(int aConType) = 0;
  virtual bool FullAdd(int aConType) = 0;
  // The history note of a contact; true when a note was saved.
  virtual bool AddHistoryNote(int aNAKey) = 0;
  // The filter result window's opportunities output.
  virtual std::unique_ptr<IQVOppFilterFrame> CreateOppFilterFrame(QWidget *aParent) = 0;

  // The options dialog. Asks for the main grid's default group or filter;
  // true on OK.
  virtual bool PickDefaultGF(TDefaultGFMode &aMode, int &aKey) = 0;
  // The name of a group (mode 1) or filter (mode 2); empty when unknown.
  virtual QString DefaultGFName(TDefaultGFMode aMode, int aKey) = 0;
  // Asks for a security group with a show-again box; true on OK.
  virtual bool PickGroup(const QString &aPrompt, int &aGroupKey, bool &aShowAgain) = 0;
  // The name of a group; empty when unknown.
  virtual QString GroupName(int aGroupKey) = 0;
  // Whether the program's telephony can list its devices now, and the
  // choice among them: true with its name when one was chosen.
  virtual bool CanSelectTapiDevice() = 0;
  virtual bool SelectTapiDevice(QString &aDevice) = 0;
  // The open database works with GroupWise / with Outlook; asked each time
  // the dialog opens, since the database can change between two openings.
  virtual bool GroupWiseMode() = 0;
  virtual bool OutlookMode() = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each caller tells the user the
// window is not available (the same message as before), or leaves its
// button disabled, and changes nothing.
IQVShellHost *QVShellHost();
void QVSetShellHost(IQVShellHost *aHost);
