#pragma once

#include "QVContactType.h"
#include "QVPropertyDef.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QStandardItem;
class QStandardItemModel;
class QTextDocument;
class TQVADOConnection;
class TQVContactData;
class TQVProperty;
class TQVPropertyList;

// The extended views beside the contact and opportunity grids: the focused
// row's phones, addresses, chosen property values and (for an
// opportunity) recent history. The fillers work on the panels' models,
// which the grid frames own and show; a panel is filled only while it is
// shown, and a failing query leaves it empty without a message.

// Columns of the phone tree of a contact.
enum TEVPhoneColumn { evpcDesc = 0, evpcNumber = 1, evpcCountryCode = 2, evpcAreaCode = 3, evpcPhone = 4 };
// Columns of the address tree.
enum TEVAddrColumn { evacDesc = 0, evacField = 1 };

// One row of the property panel.
struct TEVPropertyRow
{
  int PIKey = -1;
  // The definition's name, with " {READ ONLY}" without the Modify right.
  QString Caption;
  int View = 0;
  TQVPropType Type = ptNone;
  QString Text;
  // The choices of a drop-down row.
  QStringList Items;
  bool ReadOnly = false;
};

// Whether a panel shows; the fillers ask before filling it.
using TEVShown = std::function<bool()>;

// Fills the contact panels and edits the property values in place.
class TExecuteContactEV
{
  Q_DECLARE_TR_FUNCTIONS(TExecuteContactEV)

public:
  // The models are the panels' (not owned). The property rows are kept
  // here; aPropertiesFilled runs after each refill of them.
  TExecuteContactEV(QStandardItemModel *aPhoneTreeList, QStandardItemModel *aAddrTreeList,
                    std::function<void()> aPropertiesFilled = {});
  ~TExecuteContactEV();
  TExecuteContactEV(const TExecuteContactEV &) = delete;
  TExecuteContactEV &operator=(const TExecuteContactEV &) = delete;

  void SetShown(TEVShown aPhone, TEVShown aAddr, TEVShown aProp);

  // Shows the contact: nothing happens for a key of no person, company or
  // project. aPIKeys are the definition keys to list, in order.
  void Init(TQVADOConnection *aADOCon, int aNAKey, const QStringList &aPIKeys);
  // Clears every panel (no contact).
  void Clear();

  int NAKey() const { return fNAKey; }
  TQVContactType ConType() const { return fConType; }
  const QList<TEVPropertyRow> &PropertyRows() const { return fRows; }

  // A change typed into a text, list or date row goes into the contact's
  // value (made for the definition when there is none). False, with the
  // message for the user, when a number does not convert; the value then
  // stays as it was.
  bool SetRowText(int aRow, const QString &aText, QString &aError);
  // Leaving a row: its value is saved when it changed. False, with the
  // data layer's message, when the save failed.
  bool SaveRow(int aRow, QString &aError);
  // Linked rows: pick a contact of the row's kind (true when one was
  // chosen and saved), the linked key (-1 for none), and removing the link
  // (stores -1; the caller asks RemoveQuestion() first).
  bool PickLinked(int aRow, QString &aError);
  int LinkedKey(int aRow) const;
  bool RemoveLinked(int aRow, QString &aError);
  static QString RemoveQuestion();

  // The labels the trees use.
  static QString ContactPhonesCaption() { return tr("Contact Phones"); }
  static QString ContactAddressCaption() { return tr("Contact Address"); }

private:
  void refresh();
  void fillProperties();
  TQVProperty *propertyOf(int aRow, bool aMake);
  bool saveProperty(TQVProperty *aProp, QString &aError);

  QStandardItemModel *fPhoneTreeList;
  QStandardItemModel *fAddrTreeList;
  std::function<void()> fPropertiesFilled;
  TEVShown fPhoneShown, fAddrShown, fPropShown;
  TQVADOConnection *fADOCon = nullptr;
  int fNAKey = -1;
  TQVContactType fConType = ctUnknownConType;
  QStringList fPIKeys;
  QStringList fAllNames;
  std::unique_ptr<TQVContactData> fRecord;
  QList<TEVPropertyRow> fRows;
};

// One history entry of the opportunity panel.
struct TEVOppHistory
{
  QString Heading; // date, time, " : " and subject
  QString Note;
  bool RTF = false;
};

// Fills the opportunity panels, read-only.
class TExecuteOppEV
{
  Q_DECLARE_TR_FUNCTIONS(TExecuteOppEV)

public:
  // Reads a rich-text note into a document; the program gives the RTF
  // reader of its documents subsystem, without one the note's text is
  // taken as it stands.
  using TRTFReader = std::function<void(QTextDocument &aDocument, const QString &aRTF)>;

  // aPropInspector holds one row per property: name and value columns.
  TExecuteOppEV(QStandardItemModel *aPropInspector, QStandardItemModel *aPhoneTreeList,
                QStandardItemModel *aAddrTreeList, QTextDocument *aHistRichEdit, TRTFReader aReadRTF = {});

  void SetShown(TEVShown aPhone, TEVShown aAddr, TEVShown aProp, TEVShown aHist);
  void FillEV(TQVADOConnection *aADOCon, int aNAKey, int aOOKey, const QStringList &aPIKeys, int aNumOfHistories);

  const QList<TEVOppHistory> &Histories() const { return fHistories; }

private:
  QStandardItemModel *fPropInspector;
  QStandardItemModel *fPhoneTreeList;
  QStandardItemModel *fAddrTreeList;
  QTextDocument *fHistRichEdit;
  TRTFReader fReadRTF;
  TEVShown fPhoneShown, fAddrShown, fPropShown, fHistShown;
  int fNAKey = -1;
  int fOOKey = -1;
  int fNumOfHistories = 0;
  QStringList fPIKeys;
  QList<TEVOppHistory> fHistories;
};

// Shared by both fillers: the trees of a contact's own and its company's
// phones and addresses. aWithParts puts country code, area code and
// number beside the formatted number.
bool QVFillPhoneTree(QStandardItemModel *aTree, TQVADOConnection *aADOCon, int aNAKey, bool aWithParts);
bool QVFillAddrTree(QStandardItemModel *aTree, TQVADOConnection *aADOCon, int aNAKey);
