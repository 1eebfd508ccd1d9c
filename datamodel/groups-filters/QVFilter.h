#pragma once

#include "QVItem.h"
#include "QVPropertyDef.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQVFilterTemplateManager;

// ---------------------------------------------------------------------------
// Saved filters (QV_FILTER)

// FI_TYPE: which editor built the filter.
enum TQVFilterType { qvftAdvanced = 0, qvftPhoneAddr = 1, qvftSavedQuickFilter = 2 };
// FI_OUTPUT: what the filter lists.
enum TQVFilterOutput { qvfoContacts = 0, qvfoOpps = 1, qvfoMembers = 2 };

// FI_PRIVATE_FLAG values.
constexpr int QVFilterPublic = 0;
constexpr int QVFilterPrivate = 1;

// A search a user built and saved. Its SQL text and editor data belong to
// the filter windows; the record stores both unchanged.
class TQVFilter : public TQVItem
{
public:
  TQVFilterType FilterType() const { return fFilterType; }
  void SetFilterType(TQVFilterType aValue) { Change(fFilterType, aValue); }
  int PrivateFlag() const { return fPrivateFlag; }
  void SetPrivateFlag(int aValue) { Change(fPrivateFlag, aValue); }
  TQVFilterOutput FilterOutput() const { return fOutput; }
  void SetFilterOutput(TQVFilterOutput aValue) { Change(fOutput, aValue); }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  // The conditions in readable words.
  const QString &English() const { return fEnglish; }
  void SetEnglish(const QString &aValue) { Change(fEnglish, aValue); }
  // The editor's own data from which it rebuilds the filter's rows.
  const QString &SqlData() const { return fSQLData; }
  void SetSqlData(const QString &aValue) { Change(fSQLData, aValue); }
  // The FROM and WHERE parts the filter view runs.
  const QString &SqlText() const { return fSQLText; }
  void SetSqlText(const QString &aValue) { Change(fSQLText, aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  TQVFilterType fFilterType = qvftAdvanced;
  int fPrivateFlag = QVFilterPublic;
  TQVFilterOutput fOutput = qvfoContacts;
  QString fCreator;
  QString fEnglish;
  QString fSQLData;
  QString fSQLText;
};

class TQVFilterList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVFilter, GetFilter)

public:
  explicit TQVFilterList(TQVItem *aParent = nullptr);

  // The names of all filters in list order, taken afresh on every read.
  const QStringList &FilterDescList();
  // The same names as one text, each followed by a line break (CR LF).
  QString FilterLst();
  // Name compared without regard to letter case.
  TQVFilter *FilterByName(const QString &aName) const;
  TQVFilter *FilterByKey(int aKey) const { return static_cast<TQVFilter *>(ItemByKey(aKey)); }
  // Writes the list's changes and reads it again through its data filler;
  // nothing without one.
  void Refresh();

private:
  QStringList fDescList;
};

// ---------------------------------------------------------------------------
// Filter templates: forms an administrator prepares for users to fill in.

// Texts stored in the field type columns.
namespace QVFilterFieldType {
inline const QString String = QStringLiteral("STRING");
inline const QString Int = QStringLiteral("INT");
inline const QString Float = QStringLiteral("FLOAT");
inline const QString Date = QStringLiteral("DATE");
} // namespace QVFilterFieldType

// Texts stored in the operator columns.
namespace QVFilterOperator {
inline const QString Equal = QStringLiteral("EQ");
inline const QString Like = QStringLiteral("LIKE");
inline const QString GreaterOrEqual = QStringLiteral("GTE");
inline const QString LessOrEqual = QStringLiteral("LTE");
inline const QString Between = QStringLiteral("BETWEEN");
inline const QString After = QStringLiteral("AFTER");
inline const QString Before = QStringLiteral("BEFORE");
} // namespace QVFilterOperator

// The words a template row shows for a stored operator; an unknown
// operator reads as "contains".
QString QVFilterOperatorCaption(const QString &aOperator);

// Joins a template to a field and fixes its comparison operator.
class TQVFilterDetail : public TQVItem
{
public:
  int TemplateKey() const { return OwnerDBKey(); }
  void SetTemplateKey(int aValue) { SetOwnerDBKey(aValue); }
  int FieldKey() const { return fFieldKey; }
  void SetFieldKey(int aValue) { Change(fFieldKey, aValue); }
  const QString &QVOperator() const { return fOperator; }
  void SetQVOperator(const QString &aValue) { Change(fOperator, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

protected:
  struct Columns
  {
    const char *Table, *Key, *Template, *Field, *Operator;
  };
  virtual const Columns &Cols() const;

  int fFieldKey = -1;
  QString fOperator;
};

// Joins a template to a property definition with its operator.
class TQVFilterPropertyDetail : public TQVItem
{
public:
  int PropertyKey() const { return fPropertyKey; }
  void SetPropertyKey(int aValue) { Change(fPropertyKey, aValue); }
  int TemplateKey() const { return OwnerDBKey(); }
  void SetTemplateKey(int aValue) { SetOwnerDBKey(aValue); }
  const QString &QVOperator() const { return fOperator; }
  void SetQVOperator(const QString &aValue) { Change(fOperator, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

protected:
  struct Columns
  {
    const char *Table, *Key, *Property, *Template, *Operator;
  };
  virtual const Columns &Cols() const;

  int fPropertyKey = -1;
  QString fOperator;
};

// A column users may search, with the caption shown for it. Fields are
// shared by templates.
class TQVFilterField : public TQVItemOrdered
{
public:
  TQVFilterField();
  ~TQVFilterField() override;

  const QString &FieldName() const { return fDescription; }
  void SetFieldName(const QString &aValue) { SetDescription(aValue); }
  const QString &FieldType() const { return fFieldType; }
  void SetFieldType(const QString &aValue) { Change(fFieldType, aValue); }
  const QString &FieldAlias() const { return fFieldAlias; }
  void SetFieldAlias(const QString &aValue) { Change(fFieldAlias, aValue); }

  // The field's detail row, made on first use.
  virtual TQVFilterDetail *FilterDetail();

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;

protected:
  struct Columns
  {
    const char *Table, *Key, *Name, *Type, *Alias;
  };
  virtual const Columns &Cols() const;

  QString fFieldType;
  QString fFieldAlias;
  std::unique_ptr<TQVFilterDetail> fFilterDetail;
};

class TQVFilterFieldList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVFilterField, GetFilterField)

public:
  explicit TQVFilterFieldList(TQVItem *aParent = nullptr);

  TQVFilterTemplateManager *FilterTemplateManager() const { return fFilterTemplateManager; }
  void SetFilterTemplateManager(TQVFilterTemplateManager *aValue) { fFilterTemplateManager = aValue; }

protected:
  TQVFilterFieldList(TQVItem *aParent, TQVItemClass aItemClass);

private:
  TQVFilterTemplateManager *fFilterTemplateManager = nullptr;
};

class TQVFilterTemplate : public TQVItem
{
public:
  TQVFilterTemplate();
  ~TQVFilterTemplate() override;

  const QString &Name() const { return fDescription; }
  void SetName(const QString &aValue) { SetDescription(aValue); }
  // The template's fields, made on first read with the template as owner
  // and, for a stored template, read through the data filler.
  TQVFilterFieldList *Fields();
  // The property definitions of the template, made and read through the
  // data filler on first use.
  TQVPropDefsList *PropDefs();

  // The template's own row; its fields and definitions are saved by the
  // filter-template manager.
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  std::unique_ptr<TQVFilterFieldList> fFields;
  std::unique_ptr<TQVPropDefsList> fPropDefs;
};

class TQVFilterTemplateList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVFilterTemplate, GetFilterTemplate)

public:
  explicit TQVFilterTemplateList(TQVItem *aParent = nullptr);

  // Exact name, letter case counted; nullptr when none.
  TQVFilterTemplate *FilterTemplateByName(const QString &aName) const;
  TQVFilterTemplateManager *FilterTemplateManager() const { return fFilterTemplateManager; }
  void SetFilterTemplateManager(TQVFilterTemplateManager *aValue) { fFilterTemplateManager = aValue; }

private:
  TQVFilterTemplateManager *fFilterTemplateManager = nullptr;
};

// ---------------------------------------------------------------------------
// The opportunity twins, kept in tables of their own.

class TQVOppFilterDetail : public TQVFilterDetail
{
protected:
  const Columns &Cols() const override;
};

class TQVOppFilterPropertyDetail : public TQVFilterPropertyDetail
{
protected:
  const Columns &Cols() const override;
};

class TQVOppFilterField : public TQVFilterField
{
public:
  TQVFilterDetail *FilterDetail() override;
  TQVOppFilterDetail *OppFilterDetail() { return static_cast<TQVOppFilterDetail *>(FilterDetail()); }

  bool SaveToDB(TQVQuery *aDS) override;

protected:
  const Columns &Cols() const override;
};

class TQVOppFilterFieldList : public TQVFilterFieldList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppFilterField, GetOppFilterField)

public:
  explicit TQVOppFilterFieldList(TQVItem *aParent = nullptr);
};

class TQVOppFilterTemplate : public TQVItem
{
public:
  TQVOppFilterTemplate();
  ~TQVOppFilterTemplate() override;

  const QString &Name() const { return fDescription; }
  void SetName(const QString &aValue) { SetDescription(aValue); }
  TQVOppFilterFieldList *Fields();
  TQVPropDefsList *PropDefs();

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  std::unique_ptr<TQVOppFilterFieldList> fFields;
  std::unique_ptr<TQVPropDefsList> fPropDefs;
};

class TQVOppFilterTemplateList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppFilterTemplate, GetOppFilterTemplate)

public:
  explicit TQVOppFilterTemplateList(TQVItem *aParent = nullptr);

  TQVOppFilterTemplate *FilterTemplateByName(const QString &aName) const;
  TQVFilterTemplateManager *FilterTemplateManager() const { return fFilterTemplateManager; }
  void SetFilterTemplateManager(TQVFilterTemplateManager *aValue) { fFilterTemplateManager = aValue; }

private:
  TQVFilterTemplateManager *fFilterTemplateManager = nullptr;
};
