#pragma once

#include "HistoryNoteEntries.h"
#include "QVDateTime.h"

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <memory>

class TQVDBDataFiller;
class TQVOpp;
class TQVOppList;
class TQVProperty;

enum TBasicProperty { bpAmountDiscussed = 0, bpAmountClosed = 1, bpStatus = 2, bpEstCompletionDate = 3 };

struct BasicPropertyRec
{
  bool Modified = false;
  QVariant Value;
};

// Which value of a property record a change sets; pfNAKey links another
// contact (its key in the integer value).
enum TPropertyField { pfIntegerValue = 0, pfStringValue = 1, pfFloatValue = 2, pfDateValue = 3, pfNAKey = 4 };

struct PropertyRec
{
  int TemplateKey = -1;
  int PropDefKey = -1;
  TPropertyField PropType = pfStringValue;
  int IntValue = -1;
  QString StrValue;
  double FloatValue = -1;
  TDateTime DateValue = 0;
};

// The values a mass update sets on many opportunities, and their writing.
// Nothing is written until Apply, which writes every opportunity the user
// may modify in one transaction: a failure leaves all of them as they were.
class TOppMassUpdateData
{
  Q_DECLARE_TR_FUNCTIONS(TOppMassUpdateData)

public:
  // Pairs of opportunity key and template key, as the grid hands them.
  using TOppPairs = QList<QPair<int, int>>;

  explicit TOppMassUpdateData(TQVDBDataFiller &aFiller);
  ~TOppMassUpdateData();

  // Loads the opportunities with their property values; a key whose
  // opportunity no longer exists is left out. False when the load failed.
  bool Load(const TOppPairs &aPairs);
  const TOppPairs &Pairs() const { return fPairs; }
  TQVOppList *Opps() const { return fOpps.get(); }
  QStringList OppKeys() const;

  // The main fields: a value recorded (modified), or the mark cleared.
  void SetBasic(TBasicProperty aProp, const QVariant &aValue);
  void ClearBasic(TBasicProperty aProp);
  const BasicPropertyRec &Basic(TBasicProperty aProp) const { return fBasicProps[aProp]; }
  bool UpdateBasicProps() const { return fUpdateBasicProps; }

  // One change per pair of template and definition: a second replaces the
  // first.
  void RecordProperty(const PropertyRec &aRec);
  const QList<PropertyRec> &Props() const { return fProps; }
  // The change a value edited on a page stands for (template of the page).
  static PropertyRec RecordFromValue(int aTemplateKey, TQVProperty &aValue);

  struct TResult
  {
    bool Ok = false;
    // Opportunities written.
    int Updated = 0;
    // Display names of contacts the user may not modify; their
    // opportunities were left out.
    QStringList Refused;
    QString Error;
  };
  // Writes the recorded changes. aStatusNote, when given, is written as a
  // note on every opportunity written (a status change needs one).
  TResult Apply(const THistoryNoteValues *aStatusNote = nullptr);

  // "Mass Update. Status Change to <status>".
  static QString StatusNoteSubject(const QString &aStatus);
  static QString RefusedText(const QStringList &aNames);

private:
  bool applyTo(TQVOpp &aOpp, const THistoryNoteValues *aStatusNote, QString &aError);
  QString displayName(int aNAKey);

  TQVDBDataFiller &fFiller;
  TOppPairs fPairs;
  std::unique_ptr<TQVOppList> fOpps;
  std::array<BasicPropertyRec, 4> fBasicProps;
  bool fUpdateBasicProps = false;
  QList<PropertyRec> fProps;
};
