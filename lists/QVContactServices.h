#pragma once

#include "QVCallType.h"
#include "QVContactType.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;

// How the place-or-receive-call form opens.
using TPlaceReceiveCallType = TPRCallType;

// What a picker answered: it is not part of this program, the user
// cancelled, or the user chose.
enum TQVPickResult { qprNotAvailable = 0, qprCancel = 1, qprOK = 2 };

// The windows and helpers the contact lists and the contact window open
// that live in subsystems beside or above them (quick add, the phone and
// e-mail dialogs, group membership, calls and dialling, the
// summary, the merge wizard). The program installs a service that knows
// them; the built-in one has none of the windows, and those entries answer
// false (or qprNotAvailable), which the caller shows with
// NotAvailableText().
class TQVContactServices
{
  Q_DECLARE_TR_FUNCTIONS(TQVContactServices)

public:
  virtual ~TQVContactServices();

  // The service in force; never null.
  static TQVContactServices &Instance();
  // Installs a service (not owned); null goes back to the built-in one.
  static void SetInstance(TQVContactServices *aServices);

  // "<what> is not available in this version of Quorvane." for a command
  // caption (access-key marks removed).
  static QString NotAvailableText(const QString &aWhat);

  virtual bool QuickAddContact(TQVContactType aType);
  virtual bool ShowGroupSelection(int aNAKey);
  virtual bool ShowAddNewPhone(int aNAKey);
  virtual bool DisplayAddNewEmail(int aNAKey);
  // The phone choice for a contact; on OK the phone text.
  virtual TQVPickResult SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText);
  virtual bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText);
  virtual bool DialContact(int aNAKey, const QString &aCountryCode, const QString &aAreaCode, const QString &aPhone);
  // Calls and dialling of the opportunity and call-list windows and of the
  // grid. The dialling entries answer true once they have handled the
  // command (TAPI switched off and cancelled choices included).
  // The phone choice over the contact's own phones first, then dialling.
  virtual bool DialContactChoosingPhone(int aNAKey);
  virtual bool DialOpp(int aNAKey, int aOOKey, const QString &aOppDesc);
  // The phone choice for a contact, with the description when asked.
  virtual TQVPickResult SelectContactPhone(int aNAKey, QString &aPhoneText, bool aWithDesc);
  // A phone of a member of the contact's company.
  virtual TQVPickResult SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey, QString &aPhoneText);
  virtual bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                          const QString &aOppDesc, const QString &aCalleeName,
                                          const QString &aPhoneText);
  // Modal; qprOK when saved, with the history key and the stored subject
  // (aSubject in: the chosen result text, e.g. "Success").
  virtual TQVPickResult ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCallListName,
                                                        const QString &aDisplayName, int &aHIKey, QString &aSubject,
                                                        const QString &aPhoneText);
  virtual bool ShowContactSummary(int aNAKey);
  virtual bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller);

  // Group and call-list membership.
  // Adds a contact to a group when the user may (a private group always);
  // false when refused. Members already in the group stay as they are.
  // These two are the data layer's membership helpers unless replaced.
  virtual bool AddContactToGroup(int aNAKey, int aGRKey);
  virtual bool AddContactToCallListNoSecurity(int aNAKey, int aCLKey);

  // The quick-filter save dialogs: a group to copy into, or a new filter
  // (name, and whether everybody sees it) among the names taken.
  virtual TQVPickResult ShowQuickFilterSaveAsGroup(int &aGRKey);
  virtual TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                                    bool &aVisibleToAll);
  // Opportunity templates to create from (several may be chosen).
  virtual TQVPickResult PickOppTemplates(QList<int> &aOTKeys);

  // The opportunity import wizard into a contact's opportunities, and
  // writing an import template.
  virtual bool ImportOpportunityData(int aNAKey);
  virtual bool CreateOppImportTemplate();
};
