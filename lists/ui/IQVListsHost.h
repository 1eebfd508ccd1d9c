#pragma once

#include "QVCallType.h"
#include "QVContactType.h"
#include "QVFilter.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;
class TQVDBDataFiller;
class TQVOppGridView;

// How the place-or-receive-call form opens.
using TPlaceReceiveCallType = TPRCallType;

// What a picker answered: it is not part of this program, the user
// cancelled, or the user chose.
enum TQVPickResult { qprNotAvailable = 0, qprCancel = 1, qprOK = 2 };

// What the contact lists ask of the program they run in: the windows of
// groups, filters and call lists sit beside the main window, and the
// contact windows, phone dialogs and pickers the lists (and the windows
// built on them) open live with the contact window above this library.
class IQVListsHost
{
public:
  virtual ~IQVListsHost();

  // A new group window for the key, even when one is open for it.
  virtual void OpenGroupView(int aGRKey) = 0;
  // Brings an open window of the key to the front; false when none is open.
  virtual bool FrontGroupView(int aGRKey) = 0;
  virtual void ShowFilterViewByKey(int aFIKey) = 0;
  virtual bool FrontFilterView(int aFIKey) = 0;
  virtual void OpenCallListView(int aCLKey) = 0;
  virtual bool FrontCallListView(int aCLKey) = 0;
  // The filter result window, for the filter editors' results.
  virtual void ShowFilterViewForNewFilter(const QString &aSQLText, const QString &aSQLData,
                                          const QString &aSQLEnglish, TQVFilterOutput aOutput,
                                          TQVFilterType aType) = 0;
  virtual void ShowFilterViewForFilter(int aFIKey, const QString &aSQLText, const QString &aSQLData,
                                       TQVFilterOutput aOutput, TQVFilterType aType,
                                       const QString &aSQLEnglish) = 0;

  // A new opportunity grid frame (the frame lives with the contact windows).
  virtual TQVOppGridView *CreateOppGridView(QWidget *aParent) = 0;

  // The contact windows and dialogs. Each answers true (or qprOK/qprCancel)
  // once it ran; false or qprNotAvailable when the window is not part of
  // the program, which the caller shows with ContactNotAvailableText().
  virtual bool QuickAddContact(TQVContactType aType) = 0;
  virtual bool ShowGroupSelection(int aNAKey) = 0;
  virtual bool ShowAddNewPhone(int aNAKey) = 0;
  virtual bool DisplayAddNewEmail(int aNAKey) = 0;
  // The phone choice for a contact; on OK the phone text.
  virtual TQVPickResult SelectContactPhoneWithDesc(int aNAKey, QString &aPhoneText) = 0;
  virtual bool ShowPlaceReceiveCall(int aNAKey, TPlaceReceiveCallType aType, const QString &aPhoneText) = 0;
  virtual bool DialContact(int aNAKey, const QString &aCountryCode, const QString &aAreaCode,
                           const QString &aPhone) = 0;
  // Calls and dialling of the opportunity and call-list windows and of the
  // grid. The dialling entries answer true once they have handled the
  // command (TAPI switched off and cancelled choices included).
  // The phone choice over the contact's own phones first, then dialling.
  virtual bool DialContactChoosingPhone(int aNAKey) = 0;
  virtual bool DialOpp(int aNAKey, int aOOKey, const QString &aOppDesc) = 0;
  // The phone choice for a contact, with the description when asked.
  virtual TQVPickResult SelectContactPhone(int aNAKey, QString &aPhoneText, bool aWithDesc) = 0;
  // A phone of a member of the contact's company.
  virtual TQVPickResult SelectMemberPhone(int aNAKey, QString &aMemberName, int &aMemberKey,
                                          QString &aPhoneText) = 0;
  virtual bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType aType, int aNAKey, int aOOKey, int aCalleeNAKey,
                                          const QString &aOppDesc, const QString &aCalleeName,
                                          const QString &aPhoneText) = 0;
  // Modal; qprOK when saved, with the history key and the stored subject
  // (aSubject in: the chosen result text, e.g. "Success"); aHIKey is -1
  // unless saved.
  virtual TQVPickResult ShowPlaceReceiveCallForCallList(int aNAKey, const QString &aCallListName,
                                                        const QString &aDisplayName, int &aHIKey, QString &aSubject,
                                                        const QString &aPhoneText) = 0;
  virtual bool ShowContactSummary(int aNAKey) = 0;
  // aSource says on the wizard's first page where the contacts came from.
  virtual bool ShowContactMerge(const QStringList &aNAKeys, TQVDBDataFiller *aFiller, const QString &aSource) = 0;

  // Group and call-list membership: adds a contact to a group when the user
  // may (a private group always); false when refused. Members already in
  // the group stay as they are. A program without its own rules answers
  // with QVListsAddContactToGroup / QVListsAddContactToCallListNoSecurity.
  virtual bool AddContactToGroup(int aNAKey, int aGRKey) = 0;
  virtual bool AddContactToCallListNoSecurity(int aNAKey, int aCLKey) = 0;

  // The quick-filter save dialogs: a group to copy into, or a new filter
  // (name, and whether everybody sees it) among the names taken.
  virtual TQVPickResult ShowQuickFilterSaveAsGroup(int &aGRKey) = 0;
  virtual TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &aTaken, QString &aDescription,
                                                    bool &aVisibleToAll) = 0;
  // Opportunity templates to create from (several may be chosen).
  virtual TQVPickResult PickOppTemplates(QList<int> &aOTKeys) = 0;

  // The opportunity import wizard into a contact's opportunities, and
  // writing an import template.
  virtual bool ImportOpportunityData(int aNAKey) = 0;
  virtual bool CreateOppImportTemplate() = 0;
};

// The answers of a program that has none of the windows: each says not
// available (false, qprNotAvailable, or the message for the list windows),
// and membership goes through the data layer. What QVListsHostOrNone()
// gives without a host; tests derive their hosts from it.
class TQVListsHostNotAvailable : public IQVListsHost
{
public:
  void OpenGroupView(int) override;
  bool FrontGroupView(int) override;
  void ShowFilterViewByKey(int) override;
  bool FrontFilterView(int) override;
  void OpenCallListView(int) override;
  bool FrontCallListView(int) override;
  void ShowFilterViewForNewFilter(const QString &, const QString &, const QString &, TQVFilterOutput,
                                  TQVFilterType) override;
  void ShowFilterViewForFilter(int, const QString &, const QString &, TQVFilterOutput, TQVFilterType,
                               const QString &) override;
  TQVOppGridView *CreateOppGridView(QWidget *) override;
  bool QuickAddContact(TQVContactType) override;
  bool ShowGroupSelection(int) override;
  bool ShowAddNewPhone(int) override;
  bool DisplayAddNewEmail(int) override;
  TQVPickResult SelectContactPhoneWithDesc(int, QString &) override;
  bool ShowPlaceReceiveCall(int, TPlaceReceiveCallType, const QString &) override;
  bool DialContact(int, const QString &, const QString &, const QString &) override;
  bool DialContactChoosingPhone(int) override;
  bool DialOpp(int, int, const QString &) override;
  TQVPickResult SelectContactPhone(int, QString &, bool) override;
  TQVPickResult SelectMemberPhone(int, QString &, int &, QString &) override;
  bool ShowPlaceReceiveCallForOpp(TPlaceReceiveCallType, int, int, int, const QString &, const QString &,
                                  const QString &) override;
  TQVPickResult ShowPlaceReceiveCallForCallList(int, const QString &, const QString &, int &aHIKey, QString &,
                                                const QString &) override;
  bool ShowContactSummary(int) override;
  bool ShowContactMerge(const QStringList &, TQVDBDataFiller *, const QString &) override;
  bool AddContactToGroup(int aNAKey, int aGRKey) override;
  bool AddContactToCallListNoSecurity(int aNAKey, int aCLKey) override;
  TQVPickResult ShowQuickFilterSaveAsGroup(int &) override;
  TQVPickResult ShowQuickFilterSaveAsFilter(const QStringList &, QString &, bool &) override;
  TQVPickResult PickOppTemplates(QList<int> &) override;
  bool ImportOpportunityData(int) override;
  bool CreateOppImportTemplate() override;
};

// The program's host, installed once at start (not owned); nullptr in a
// program or test that installed none, where each caller tells the user the
// window is not available (the same message as before) and changes nothing.
IQVListsHost *QVListsHost();
void QVSetListsHost(IQVListsHost *aHost);

// The program's host, or one that answers every window as not part of the
// program (false, qprNotAvailable) and adds members through the data layer's
// membership helpers, for callers that show the not-available answer
// themselves.
IQVListsHost &QVListsHostOrNone();

// The data layer's membership helpers on the open database; false while
// none is open.
bool QVListsAddContactToGroup(int aNAKey, int aGRKey);
bool QVListsAddContactToCallListNoSecurity(int aNAKey, int aCLKey);

// "<what> is not available in this version of Quorvane." for a command
// caption (access-key marks removed).
QString ContactNotAvailableText(const QString &aWhat);
