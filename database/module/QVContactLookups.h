#pragma once

#include "QVDatamodContext.h"
#include "VZUtils.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// How many contacts a search found.
enum TQVCSResult { qvcsNone = 0, qvcsSingle = 1, qvcsMultiple = 2 };

// Contacts looked up by key, control value or name, their names and
// addresses, and the searches by e-mail address and display name that
// filing a message runs, with the current user's row security. The data
// module is one of these; a class that only looks contacts up can be
// handed this store instead of the whole module.
class TQVContactLookups : protected TQVDatamodStore
{
  // The texts are the data module's.
  Q_DECLARE_TR_FUNCTIONS(TQVDatamod)

public:
  explicit TQVContactLookups(IQVDatamodContext &aContext) : TQVDatamodStore(aContext) {}

  // The display name of a contact; empty when there is none.
  QString GetContactDisplayNameFromKey(TQVADOConnection *aADOCon, int aNAKey);
  QString GetContactDisplayNameFromKey(int aNAKey);

  int GetConTypeFromKey(int aNAKey);
  int GetRevisionFromKey(int aNAKey);
  // "-1" when the statement fails.
  QString GetControlFromKey(TQVADOConnection *aADOCon, int aNAKey);
  // -1 when the contact has no company link.
  int GetContactsAssocCompanyKeyFromKey(int aNAKey);
  int GetConTypeFromControl(const QString &aNAControl);
  int GetNAKeyFromControl(TQVADOConnection *aADOCon, const QString &aNAControl);
  // The company whose display name equals the name, letter case ignored;
  // -1 when none.
  int GetCompanyNAKeyFromDisplayName(const QString &aDisplayName);
  void GetContactDisplayNamesFromKeyList(QStringList &aNAKeyList, QStringList &aDisplayNameList);
  void GetContactPrimaryEmailFromKey(int aNAKey, QString &aEmailDesc, QString &aEmailAddress);
  bool FoundGWMsgID(const QString &aHistoryTable, const QString &aMsgInfoField, const QString &aGWMsgID);
  TQVCSResult FindTargetContacts(const QString &aEmailAddress, const QString &aDisplayName,
                                 TDblStrList *aContactList, bool aClearList);
  void FindContactFromEmail(const QString &aEmail, TDblStrList *aContactList, bool aClearList);
  void FindContactFromDisplayName(const QString &aDisplayName, TDblStrList *aContactList, bool aClearList);
  int GetNumContacts();
  // Description and address of every e-mail address of a contact.
  void GetContactEmailsFromKey(int aNAKey, TDblStrList &aEmailList);
  // The person members of a company, in display-name order.
  void FindCompanyMembersFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNaKey, QStringList &aDisplayNameList,
                                        QStringList &aNAKeyList);
  // The same rows as nine parallel lists; nothing happens unless every
  // list is given.
  void FindCompanyMembersFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNaKey, QStringList *aSalList,
                                        QStringList *aFNameList, QStringList *aMNameList, QStringList *aLNameList,
                                        QStringList *aGenList, QStringList *aDisplayNameList, QStringList *aGenderList,
                                        QStringList *aCreateDateList, QStringList *aNAKeyList);
  // The companies linked under a company.
  void FindSubCompaniesFromCompanyKey(TQVADOConnection *aADOCon, int aCompanyNAKey, QStringList &aNAKeyList,
                                      QStringList &aCNameList, QStringList &aCreateDateList);
};
