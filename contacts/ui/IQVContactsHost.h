#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TQVHistory;

// What the contact window's tabs and the opportunity grid ask of the program
// they run in: opening a contact, the opportunities' mass update and the
// call form of a stored call.
class IQVContactsHost
{
public:
  virtual ~IQVContactsHost();

  // Opens a contact window (contact key, tab name, opportunity key).
  virtual void OpenContact(int aNAKey, const QString &aTabName, int aOOKey) = 0;
  // The mass update for pairs of opportunity and template key.
  virtual void ShowOppMassUpdate(const QList<QPair<int, int>> &aPairs) = 0;
  // A stored call in the call form; true when the user saved it (the entry
  // then holds the changes).
  virtual bool ShowCallFormForHistory(TQVHistory &aEntry) = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each caller tells the user the
// window is not available (the same message as before) and changes nothing.
IQVContactsHost *QVContactsHost();
void QVSetContactsHost(IQVContactsHost *aHost);
