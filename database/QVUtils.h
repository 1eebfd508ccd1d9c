#pragma once

#include <QList>
#include <QString>

class TQVDBDataFiller;
class TQVItem;
class TQVOpp;
class TQVProperty;
class TQVTab;
class TQVTabList;

// Class methods of the contact helpers that the extended grid views, the
// set-up editors, the properties tab and the database layer share.
class TQVUtils
{
public:
  TQVUtils() = delete;

  // The extended-view phone text: country code and a blank, area code and
  // "-", the number, " Ext " and the extension; empty parts left out.
  static QString CalcPhoneNumber(const QString &CountryCode, const QString &AreaCode, const QString &PhoneNumber,
                                 const QString &Extn);

  // A number still held as text moves into its typed field: when the
  // typed field holds no value (-1) and the text is not empty, the text is
  // converted (a failure gives -1) and cleared. The value is marked
  // modified, so a later save writes the typed form.
  static void CheckFloatValue(TQVProperty *aProp);
  static void CheckIntegerValue(TQVProperty *aProp);
  // -- Property tabs and definitions ---------------------------------------
  // These change the in-memory lists of the data filler's managers; the
  // caller saves the list or manager afterwards, except where a method
  // says it saves.

  // The tab list of a contact type (1 person, 2 company, 4 opportunity);
  // nullptr for any other type.
  static TQVTabList *TabListOf(TQVDBDataFiller *aDataFiller, int aContactType);
  // Asks a new tab name and appends the tab; false on Cancel or for a type
  // without tabs.
  static bool AddTab(TQVDBDataFiller *aDataFiller, int aContactType);
  // Confirms and removes a tab; its definitions and values stay.
  static bool DeleteTab(TQVDBDataFiller *aDataFiller, int aContactType, const QString &aPropTabGUID);
  // Asks a new name; a name another tab of the same type has is refused
  // with a message, without asking again.
  static bool EditTabName(TQVDBDataFiller *aDataFiller, TQVTab *aPropTab);
  // Saves a new definition, alone or on a tab (linked to it); returns its
  // key, or -1 when it could not be saved.
  static int SavePropDef(TQVDBDataFiller *aDataFiller, const QString &aPropDefDesc, int aPropDefView,
                         int aPropDefPropType);
  static int SavePropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, const QString &aPropDefDesc,
                         int aPropDefView, int aPropDefPropType);
  static int SaveDropDownPropDef(TQVDBDataFiller *aDataFiller, const QString &aPropDefDesc, int aPropDefView,
                                 int aPropDefPropType, const QString &aPropDefListItems);
  static int SaveDropDownPropDef(TQVDBDataFiller *aDataFiller, int aPropTabKey, const QString &aPropDefDesc,
                                 int aPropDefView, int aPropDefPropType, const QString &aPropDefListItems);
  // Saves a new link row of a definition on a tab.
  static bool SaveTabPIDLink(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey);
  // The same, unless the tab already holds that definition.
  static bool SaveTabPIDLinkCheckDuplicate(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey);
  // Takes the definition off the tab's list of definitions.
  static void RemoveTabPIDLink(TQVDBDataFiller *aDataFiller, int aPropTabKey, int aPropDefKey);
  // The entries of a tab's field lists: the linked definitions in link
  // order (each with its link), and the definitions not on the tab in the
  // manager's order (each with its definition).
  struct TFieldEntry
  {
    QString Name;
    TQVItem *Item = nullptr;
  };
  static void FillAvFieldsHelper(TQVDBDataFiller *aDataFiller, TQVTab *aTab, QList<TFieldEntry> &aAvFields,
                                 QList<TFieldEntry> &aSelFields);

  // -- Opportunity set-up ----------------------------------------------------
  static bool AddOppStatus(TQVDBDataFiller *aDataFiller);
  static bool AddOppType(TQVDBDataFiller *aDataFiller);
  static bool DeleteOppStatus(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  static bool DeleteOppType(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  static bool EditOppStatus(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  static bool EditOppType(TQVDBDataFiller *aDataFiller, const QString &aRTGuid);
  // One opportunity per template and contact, template by template; the
  // key of the last one saved, or -1. Unknown template keys are skipped.
  static int CreateOpp(TQVDBDataFiller *aDataFiller, const QList<int> &aNAKeyList, const QList<int> &aOTKeyList,
                       const QString &aSubmittedBy, const QString &aSubmittedByEmail);
  static int CreateOpp(TQVDBDataFiller *aDataFiller, int aNAKey, const QList<int> &aOTKeyList,
                       const QString &aSubmittedBy, const QString &aSubmittedByEmail);
  // One line about an opportunity for call and history subjects: from the
  // record with its template's name, or from the stored opportunity with
  // its template's code.
  static QString GenerateOppDesc(TQVDBDataFiller *aDataFiller, TQVOpp *aOpp);
  static QString GenerateOppDesc(TQVDBDataFiller *aDataFiller, int aOOKey);
};
