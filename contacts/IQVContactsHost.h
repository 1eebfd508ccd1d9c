#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TQVHistory;

// What the contacts ask of the program they run in: the contact window's
// tabs and the opportunity grid open a contact, the opportunities' mass
// update and the call form of a stored call; dialling opens the phone
// choices and the call forms. The windows live in the contact window's
// library above.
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

  // Dialling: the phone choices (true on OK, with the chosen phone's parts)
  // and the call forms, opened once the number was handed to the device.
  virtual bool SelectContactPhoneParts(int aNAKey, QString &aCountryCode, QString &aAreaCode, QString &aPhone) = 0;
  virtual bool SelectMemberPhoneParts(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aCountryCode,
                                      QString &aAreaCode, QString &aPhone) = 0;
  virtual void ShowPlaceCall(int aNAKey, const QString &aPhoneText) = 0;
  virtual void ShowPlaceOppCall(int aNAKey, int aOOKey, const QString &aOppDesc, const QString &aContactName,
                                const QString &aPhoneText) = 0;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each caller tells the user the
// window is not available (the same message as before) and changes nothing.
IQVContactsHost *QVContactsHost();
void QVSetContactsHost(IQVContactsHost *aHost);
