#pragma once

#include <QString>
#include <QStringList>

// What the database layer asks of the program it runs in: the contact
// utilities pick groups and list entries and open contacts, and the data
// module has the program's grids let go of a connection before it closes;
// all of them are windows that live above this library.
class IQVDatabaseHost
{
public:
  virtual ~IQVDatabaseHost();
  // The group picker with its show-again box: true on OK with the key of the
  // chosen group (-1 none) in aGroupKey and the show-again choice in
  // aShowAgain; false on Cancel, leaving both as they were.
  virtual bool PickGroup(const QString &aPrompt, int &aGroupKey, bool &aShowAgain) = 0;
  // A list to pick one entry of (first entry preselected): the index of the
  // entry, -1 when the user cancelled.
  virtual int PickFromList(const QString &aCaption, const QString &aMessage, const QStringList &aItems,
                           bool aShowCancel) = 0;
  // Opens a stored contact in its window at a tab ("Opportunity" with the
  // opportunity aOOKey, or empty), bringing it forward when it is open.
  virtual void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) = 0;
  // Before the data module closes its connection (a reconnect, a new
  // database): the windows showing its rows let go of them.
  virtual void CloseDataSets() = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where a pick answers Cancel and
// opening a contact does nothing, as without the windows.
IQVDatabaseHost *QVDatabaseHost();
void QVSetDatabaseHost(IQVDatabaseHost *aHost);
