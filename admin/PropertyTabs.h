#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;
class TQVPropDef;
class TQVPTabPIDLink;
class TQVTab;
class TQVTabList;

// The rules of the Property page that need no window: tab and link order,
// linking fields to tabs and saving the whole arrangement.
class TQVPropertyTabs
{
  Q_DECLARE_TR_FUNCTIONS(TQVPropertyTabs)

public:
  // A new link of the definition at the end of the tab's shown fields: its
  // order is the number of fields the tab already shows. nullptr when the
  // tab already shows the field.
  static TQVPTabPIDLink *LinkField(TQVDBDataFiller *aDataFiller, TQVTab *aTab, TQVPropDef *aPropDef);
  static void UnlinkField(TQVTab *aTab, const QString &aLinkGuid);
  // Order = position from 0.
  static void RenumberTabs(TQVTabList *aTabs);
  static void RenumberLinks(TQVDBDataFiller *aDataFiller, TQVTab *aTab);
  // Moves a tab or a shown field one place and renumbers; false at the
  // edge.
  static bool MoveTab(TQVTabList *aTabs, int aIndex, int aDelta);
  static bool MoveLink(TQVDBDataFiller *aDataFiller, TQVTab *aTab, int aIndex, int aDelta);
  // The tab's links whose definition exists, in link order.
  static QList<TQVPTabPIDLink *> ShownLinks(TQVDBDataFiller *aDataFiller, TQVTab *aTab);

  // Saves definitions (deleted ones removed), then the person and the
  // organisation tabs (or the tabs of the given types) with their links;
  // links of deleted definitions are dropped, links of new ones take their
  // keys. False with the reason.
  static bool Save(TQVDBDataFiller *aDataFiller, QString &aError, const QList<int> &aTabTypes = {1, 2});
};

// The field dialog's rules.
class TQVFieldInfo
{
  Q_DECLARE_TR_FUNCTIONS(TQVFieldInfo)

public:
  // Items of "Property Field View" and the sub-choices of its pages.
  enum TView { fvNone = -1, fvEdit = 0, fvDropDown = 1, fvLinked = 2, fvDate = 3 };
  static QStringList ViewTexts();
  static QStringList TypeTexts(); // "Whole Number", "Decimal Number", "Alphanumeric"

  // PI_VIEW of a view and its sub-choice (drop-down: 0 editable, 1 read
  // only; linked: 0 all, 1 persons, 2 organisations).
  static int ViewNumber(TView aView, int aSubChoice);
  // The view and sub-choice a PI_VIEW shows.
  static TView ViewOf(int aViewNumber, int &aSubChoice);
  // The type a type text stands for; 0 for none ("Date" too).
  static int TypeOfText(const QString &aTypeText);
  static QString TextOfType(int aPropType);

  struct TValues
  {
    QString Name;
    TView View = fvNone;
    int SubChoice = 0;
    QString TypeText;
    QString ListText; // drop-down entries, one per line
  };
  // The error the dialog shows for the values, empty when they may be
  // saved. A name another field has, in any letter case, is refused.
  static QString Check(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, const TValues &aValues);
  // Checks, fills the definition (a new one when the GUID names none) and
  // saves it at once; false with the error shown to the user, the
  // definition list left as it was for a new one that failed.
  static bool Save(TQVDBDataFiller *aDataFiller, const QString &aPropDefGuid, const TValues &aValues,
                   QString &aError, TQVPropDef **aSaved = nullptr);
};
