#pragma once

#include <QCoreApplication>
#include <QModelIndex>
#include <QString>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;
class TQVTabList;
class TQVContactData;
class TQVDBDataFiller;
class TQVOpp;
class TQVPropertyManager;
struct TQVMergeValueRow;

// The merge codes of documents and mail: "{*" field name "*}" and property
// codes "{*T|K|||W:tab:property*}", the catalogue the user picks them from,
// and the value of each code for a contact or an opportunity. A code is
// found by exact, case-sensitive comparison of its whole text. No state is
// kept between calls.
//
// The filler is the open database's: it gives the property definitions
// and the names of contacts a link property points to. A null filler
// leaves property codes to the definitions the loaded values carry and
// link properties empty.
class TDMUU
{
  Q_DECLARE_TR_FUNCTIONS(TDMUU)

public:
  TDMUU() = delete;

  // Columns of the catalogue tree.
  enum TFieldColumn { fcDisplayText = 0, fcMergeCode = 1 };

  // Clears the model and fills it with the document-merge catalogue: two
  // columns (display text, merge code), group rows without a code. A
  // failure reading the property tabs leaves that branch incomplete.
  static void FillFieldList(TQVDBDataFiller *aFiller, QStandardItemModel *aTree);
  // A catalogue row (display text, code); group rows have no code.
  static QStandardItem *AddFieldNode(QStandardItem *aParent, const QString &aText, const QString &aCode = QString());
  // One row per tab of the type, with one leaf per definition under it.
  static void AddPropertyTabNodes(QStandardItem *aParent, TQVTabList *aTabs, int aTabType);
  // The code of the given row when it is a leaf with a code; else empty.
  static QString GetCurrentField(const QModelIndex &aFocused, int aCodeColumn = fcMergeCode);
  // Appends to aUsed every entry of aFull that occurs in aText.
  static void FillUsedList(QStringList &aUsed, const QStringList &aFull, const QString &aText);
  // Every code a merge run knows, in the run's order: the basic codes, the
  // person and organization property codes, the eleven opportunity codes,
  // the opportunity property codes.
  static QStringList FullFieldList(TQVDBDataFiller *aFiller);
  // The basic contact codes of a merge run, "{*Display Name*}" to
  // "{*Web Site*}".
  static QStringList BasicContactCodes();
  // The opportunity codes in catalogue order.
  static QStringList OpportunityCodes();

  // One property code: T, K, W, the tab's and the definition's texts.
  static QString PropertyCode(int aTabType, int aPropDefKey, const QString &aTabDesc, const QString &aPropDesc);
  // "Person", "Organization" or "Opportunity" for tab types 1, 2 and 4.
  static QString OwnerWord(int aTabType);

  // The value of a code for a person or a company; property codes only
  // when aLookInProperties is set.
  static QString GetFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode,
                               bool aLookInProperties);
  // The same from a contact's value row (TQVMergeValueRow).
  static QString GetFieldValue(TQVDBDataFiller *aFiller, const TQVMergeValueRow &aContact, const QString &aCode,
                               bool aLookInProperties);
  // A code looked up once, for a run that shows it for many contacts.
  struct TResolvedCode
  {
    int Id = 0;
    int TabType = 0;
    int PropDefKey = 0;
  };
  static TResolvedCode ResolveCode(const QString &aCode);
  static QString GetFieldValue(TQVDBDataFiller *aFiller, const TQVMergeValueRow &aContact,
                               const TResolvedCode &aCode, bool aLookInProperties);
  // The value in an opportunity merge: the opportunity's own value, else
  // its property value, else the contact's value without properties.
  static QString GetFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, TQVContactData *aContact,
                               const QString &aCode);
  static QString GetFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, const TQVMergeValueRow *aContact,
                               const QString &aCode);
  // A person (T = 1) or organization (T = 2) property code's value.
  static QString GetPropertyFieldValue(TQVDBDataFiller *aFiller, TQVContactData *aContact, const QString &aCode);
  // An opportunity (T = 4) property code's value.
  static QString GetPropertyFieldValue(TQVDBDataFiller *aFiller, TQVOpp *aOpp, const QString &aCode);
  // The opportunity's own value of an opportunity code; empty for others.
  static QString GetOpportunityValue(TQVOpp *aOpp, const QString &aCode);

  // T and K of a property code; false when the text is none or T is no
  // number.
  static bool ParsePropertyCode(const QString &aCode, int &aTabType, int &aPropDefKey);
  // Amounts and floating-point properties: the user's decimal sign, the
  // shortest digits that give the value back, no thousands separator.
  static QString NumberText(double aValue);
};
