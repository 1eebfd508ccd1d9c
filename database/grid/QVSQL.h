#pragma once

#include "QVContactType.h"
#include "QVDateTime.h"
#include "QVFilter.h"
#include "VZDB.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

// Every list of contacts a grid shows is one statement built by one of the
// builders of this unit. A builder is a pure function of what it is given:
// provider, the user's directory keys, whether row security applies and the
// view's own settings. It never touches a connection.

enum TMainGridContactFilter { mgcfNone = 0, mgcfAll = 1, mgcfPerson = 2, mgcfCompany = 3, mgcfProject = 4 };
enum TMainGridSearchOn {
  mgsoNone = 0,
  mgsoDisplayName = 1,
  mgsoFirstName = 2,
  mgsoLastName = 3,
  mgsoCompany = 4,
  mgsoProject = 5
};
enum TOppGridContactFilter { ogcfNone = 0, ogcfAll = 1, ogcfPerson = 2, ogcfCompany = 3 };
enum TOppGridSearchOn {
  ogsoNone = 0,
  ogsoDisplayName = 1,
  ogsoCompany = 2,
  ogsoOppType = 3,
  ogsoOppTemplate = 4,
  ogsoOppStatus = 5
};
enum TAdvFilterFieldType { afftString = 0, afftNumber = 1, afftDate = 2 };
enum TSearchQuery { sqDisplayName = 0, sqGenerational = 1, sqAddress = 2, sqPhone = 3, sqEMail = 4 };

class IQVSQL
{
public:
  virtual ~IQVSQL() = default;
  virtual QString GetSelectValue() = 0;
  virtual QString GetFromValue() = 0;
  virtual QString GetWhereValue() = 0;
  virtual QString GetOrderByValue() = 0;
  virtual QString GetSQLValue() = 0;
};

class TQVSQL : public IQVSQL
{
  Q_DECLARE_TR_FUNCTIONS(TQVSQL)

public:
  explicit TQVSQL(TADOProviderType aProviderType = ptUnknownProvider) : fProviderType(aProviderType) {}

  QString GetSelectValue() override { return QStringLiteral("select"); }
  QString GetFromValue() override { return QStringLiteral("from"); }
  QString GetWhereValue() override { return QStringLiteral("where"); }
  QString GetOrderByValue() override { return QStringLiteral("order by"); }
  // The parts joined by single blanks; empty parts are left out so that no
  // clause keyword ever stands alone.
  QString GetSQLValue() override;
  // The statement without its order-by part (for counting and paging).
  virtual QString GetUnorderedSQLValue();

  TADOProviderType ProviderType() const { return fProviderType; }
  const QString &Errors() const { return fErrors; }

  // The condition that the user (directory keys aLDKeyList, with root) may
  // read the contact in aKeyColumn, in parentheses. It grants exactly what
  // TQVSecurity::GetEffectiveRights grants: a Read row of the user, one of
  // the user's groups or everybody on the contact itself, on a group the
  // contact belongs to, or on all contacts (item key -1).
  static QString SecurityCondition(TADOProviderType aProvider, const QString &aKeyColumn,
                                   const QString &aLDKeyList);
  // Appends " AND " and that condition to a where text.
  static void AddSecurityToWhere(TADOProviderType aProvider, QString &aWhere, const QString &aKeyColumn,
                                 const QString &aLDKeyList);
  // "WHERE " and the conditions joined by " AND "; empty without any.
  static QString JoinWhere(const QStringList &aConditions, const QString &aKeyword = QStringLiteral("WHERE "));

  // True when a piece of statement text closes every literal and
  // parenthesis it opens, never closes one it did not open, and holds no
  // statement separator, comment or quoted name: such a piece cannot reach
  // past the parentheses it is put in.
  static bool IsClosedText(const QString &aText);

  // The entries of a key list that read as whole numbers, written anew, so
  // that no other text of the list reaches SQL.
  static QStringList CheckedKeys(const QStringList &aKeys);

  // Pieces every builder shares; public for the grid model and the tests.
  static bool UsesUpperSortColumns(TADOProviderType aProvider);
  // The text of a value for the upper-cased comparisons: "upper(F)" except
  // on Access, where comparisons ignore case anyway.
  static QString UpperText(TADOProviderType aProvider, const QString &aValue);
  // The provider's row limit after an ordered statement.
  static QString PageClause(TADOProviderType aProvider, int aLimit, int aOffset);

  // Typed text as the body of a LIKE pattern that matches exactly that
  // text: "%", "_" and the escape character are escaped. With
  // aPanelWildcards the search panel's "*" and "?" become "%" and "_".
  // Every pattern so made needs LikeEscapeClause after it.
  static QString LikePattern(const QString &aText, bool aPanelWildcards);
  static QString LikeEscapeClause();
  // What follows the right side of a text comparison so that the engine
  // compares code points only (MariaDB); empty elsewhere.
  static QString ExactCollate(TADOProviderType aProvider);
  // A text literal upper-cased by the engine itself, as its columns are.
  static QString CaseFreeText(TADOProviderType aProvider, const QString &aValue);
  // "upper(column) <op> upper('value')" with the exact collation: equal
  // letter case aside, only the very text matches, in every script.
  static QString CaseFreeCompare(TADOProviderType aProvider, const QString &aColumn, const QString &aOperator,
                                 const QString &aValue);
  // The same for a LIKE pattern made by LikePattern, with its escape.
  // A contact view column with an upper-cased search column (see
  // SetSearchColumnsInView) is matched through that column.
  static QString CaseFreeLike(TADOProviderType aProvider, const QString &aColumn, const QString &aPattern,
                              bool aNot = false);
  // Whether the open database's contact view passes on the engine's
  // upper-cased search columns (TQVDBContactIndexes::SearchColumns); an
  // older view lacks them and is searched through upper() as before.
  static void SetSearchColumnsInView(bool aValue);
  static bool SearchColumnsInView();

protected:
  void AddError(const QString &aText);

  TADOProviderType fProviderType;
  QString fErrors;
};

// The user's keys and whether row security applies, shared by the builders
// that add it.
struct TQVSQLSecurity
{
  bool Security = false;
  QString cuLDKey;
  QStringList cuGroupLDKeys;
  // The key list with root as it enters SQL, each key checked as a number.
  QString LDKeyList() const;
};

// ---------------------------------------------------------------------------
// Grid builders

class TContactGridSQL : public TQVSQL
{
public:
  TContactGridSQL(TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
                  const QStringList &acuGroupLDKeys);

  QString GetSelectValue() override;
  QString GetOrderByValue() override;

  bool ShowInactive() const { return fShowInactive; }
  void SetShowInactive(bool aValue) { fShowInactive = aValue; }
  TMainGridSearchOn SearchOn() const { return fSearchOn; }
  void SetSearchOn(TMainGridSearchOn aValue) { fSearchOn = aValue; }

  // The contact select of the three contact builders; aDistinct for the
  // filter view.
  static QString ContactSelect(TADOProviderType aProvider, bool aDistinct);
  static QString ContactOrderBy(TADOProviderType aProvider, TMainGridSearchOn aSearchOn);

  // The keys (column NA_KEY) of the same contacts in the same order, read
  // from the contact table alone, and that order: the grid model finds the
  // keys of a page with them and joins the company for that page only.
  // Empty where the contacts cannot be found or ordered without the view.
  virtual QString GetKeySQLValue() { return {}; }
  virtual QString GetKeyOrderByValue() { return {}; }

protected:
  // The row-security and active conditions that follow the view's own.
  QStringList TrailingConditions(const QString &aKeyColumn) const;

  TMainGridSearchOn fSearchOn = mgsoNone;
  TQVSQLSecurity fSecurity;
  bool fShowInactive = false;
};

class TMainGridSQL : public TContactGridSQL
{
public:
  TMainGridSQL(TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
               const QStringList &acuGroupLDKeys);

  QString GetFromValue() override { return QStringLiteral("FROM QV_CONTACT"); }
  QString GetWhereValue() override;

  TMainGridContactFilter ContactFilter() const { return fContactFilter; }
  void SetContactFilter(TMainGridContactFilter aValue) { fContactFilter = aValue; }

  QString GetKeySQLValue() override;
  QString GetKeyOrderByValue() override;

private:
  // The contact-type condition of the contact filter on the given column.
  QString contactTypeCondition(const QString &aColumn) const;

  TMainGridContactFilter fContactFilter = mgcfNone;
};

class TGroupMembershipSQL : public TContactGridSQL
{
public:
  TGroupMembershipSQL(int aGRKey, TMainGridSearchOn aSearchOn, TADOProviderType aProvider, bool aSecurity,
                      const QString &acuLDKey, const QStringList &acuGroupLDKeys);

  QString GetFromValue() override { return QStringLiteral("from QV_CONTACT, QV_GROUP_NAME"); }
  QString GetWhereValue() override;

private:
  int fGRKey;
};

// The filter view. The filter text carries its own FROM and WHERE; its
// condition is put in parentheses before row security is ANDed to it, so
// no OR inside the filter can reach around the security.
class TFilterMembershipSQL : public TContactGridSQL
{
public:
  TFilterMembershipSQL(const QString &aFilterSQLText, TMainGridSearchOn aSearchOn, TADOProviderType aProvider,
                       TQVFilterOutput aOutputType, bool aSecurity, const QString &acuLDKey,
                       const QStringList &acuGroupLDKeys, TDateTime aToday = -1);

  QString GetSelectValue() override;
  QString GetFromValue() override;
  QString GetWhereValue() override;
  QString GetUnorderedSQLValue() override;

  // Replaces every relative-date token outside string literals by its
  // condition for today. A token that does not read as one becomes a
  // condition that matches nothing.
  static QString CheckAndChangeReplacedDates(const QString &aFilterSQLText, TADOProviderType aProvider,
                                             TDateTime aToday);

  // Splits a filter text at its WHERE keyword (outside literals and
  // parentheses) into the FROM part and the bare condition.
  static void SplitFilterText(const QString &aText, QString &aFrom, QString &aCondition);

  // A FROM part that is a plain comma list naming the contact view, with
  // the view moved to its end; any other text as it is.
  static QString ContactViewLast(const QString &aFrom);
  // A condition with each "Member of" group test reading the membership
  // alone, not the contact view beside it; the same contacts. On
  // PostgreSQL the groups are read once, before the membership.
  static QString MembersByGroupRows(const QString &aCondition, TADOProviderType aProvider = ptUnknownProvider);

private:
  // The filter text's FROM part and condition, or a condition that matches
  // nothing (with an error) when the text is not closed.
  bool FilterParts(QString &aFrom, QString &aCondition);

  QString fFilterSQLText;
  TQVFilterOutput fOutputType;
  TDateTime fToday;
};

class TOppGridSQL : public TQVSQL
{
public:
  TOppGridSQL(TADOProviderType aProvider, TOppGridContactFilter aContactFilter, TOppGridSearchOn aSearchOn,
              bool aShowCompleted, const QString &aQFSQLFrom, const QString &aQFSQLWhere, bool aSecurity,
              const QString &acuLDKey, const QStringList &acuGroupLDKeys);

  QString GetSelectValue() override;
  QString GetFromValue() override;
  QString GetWhereValue() override;
  QString GetOrderByValue() override;
  using TQVSQL::GetSQLValue;
  QString GetSQLValue(bool aIncludeOrderBy);

  TOppGridContactFilter ContactFiler() const { return fContactFilter; }
  void SetContactFiler(TOppGridContactFilter aValue) { fContactFilter = aValue; }
  TOppGridSearchOn SearchOn() const { return fSearchOn; }
  void SetSearchOn(TOppGridSearchOn aValue) { fSearchOn = aValue; }
  bool ShowCompleted() const { return fShowCompleted; }
  void SetShowCompleted(bool aValue) { fShowCompleted = aValue; }
  const QString &CompleteFrom() const { return fCompleteFrom; }

private:
  TOppGridContactFilter fContactFilter;
  TOppGridSearchOn fSearchOn;
  bool fShowCompleted;
  QString fQFSQLFrom;
  QString fQFSQLWhere;
  QString fCompleteFrom;
  TQVSQLSecurity fSecurity;
};

// ---------------------------------------------------------------------------
// Contact sub-queries of the expanded views

class TQVSubSQL : public TQVSQL
{
public:
  TQVSubSQL(TADOProviderType aProvider, QString aSelect, QString aFrom, QString aWhere, QString aOrderBy)
      : TQVSQL(aProvider), fSelect(std::move(aSelect)), fFrom(std::move(aFrom)), fWhere(std::move(aWhere)),
        fOrderBy(std::move(aOrderBy))
  {}
  QString GetSelectValue() override { return fSelect; }
  QString GetFromValue() override { return fFrom; }
  QString GetWhereValue() override { return fWhere; }
  QString GetOrderByValue() override { return fOrderBy; }

private:
  QString fSelect, fFrom, fWhere, fOrderBy;
};

class TSubPhoneSQL : public TQVSubSQL
{
public:
  TSubPhoneSQL(TADOProviderType aProvider, int aNAKey);
};

class TSubAddrSQL : public TQVSubSQL
{
public:
  TSubAddrSQL(TADOProviderType aProvider, int aNAKey);
};

class TSubEmailSQL : public TQVSubSQL
{
public:
  TSubEmailSQL(const QString &aEmailDesc, TADOProviderType aProvider, int aADNAKey);
};

class TSubPrimEmailSQL : public TQVSubSQL
{
public:
  TSubPrimEmailSQL(TADOProviderType aProvider, int aNAKey);
};

class TPropertiesSQL : public TQVSubSQL
{
public:
  // Keys that do not read as numbers are left out.
  TPropertiesSQL(int aNAKey, const QStringList &aPIKeyList, TADOProviderType aProvider);
};

class TOppPropertiesSQL : public TQVSubSQL
{
public:
  TOppPropertiesSQL(int aOOKey, const QStringList &aPIKeyList, TADOProviderType aProvider);
};

class TOppHistoriesSQL : public TQVSubSQL
{
public:
  TOppHistoriesSQL(TADOProviderType aProvider, int aOOKey, int aNumOfHistories);
};

// ---------------------------------------------------------------------------
// Searches

class TFindSQL : public TQVSQL
{
public:
  TFindSQL(const QString &aValue, TADOProviderType aProvider, bool aSecurity, const QString &acuLDKey,
           const QStringList &acuGroupLDKeys);
  QString GetSelectValue() override { return QStringLiteral("select NA_KEY, NA_DISPLAYNAME"); }
  QString GetOrderByValue() override { return QStringLiteral("order by NA_DISPLAYNAME"); }
  QString GetWhereValue() override;

  // The builder of a duplicate search kind.
  static std::unique_ptr<TFindSQL> Make(TSearchQuery aKind, const QString &aValue, TADOProviderType aProvider,
                                        bool aSecurity, const QString &acuLDKey, const QStringList &acuGroupLDKeys);
  // The value as a "?" for the caller to bind (where a builder supports
  // it), so that every search of the kind shares one prepared statement.
  void SetBindValue(bool aValue) { fBindValue = aValue; }

protected:
  virtual QString Condition() = 0;

  QString fValue;
  TQVSQLSecurity fSecurity;
  bool fBindValue = false;
};

class TFindDisplayNameSQL : public TFindSQL
{
public:
  using TFindSQL::TFindSQL;
  QString GetFromValue() override { return QStringLiteral("from QV_NAME"); }

protected:
  QString Condition() override;
};

class TFindGenerationalSQL : public TFindSQL
{
public:
  using TFindSQL::TFindSQL;
  QString GetFromValue() override { return QStringLiteral("from QV_NAME"); }

protected:
  QString Condition() override;
};

class TFindPhoneSQL : public TFindSQL
{
public:
  using TFindSQL::TFindSQL;
  QString GetFromValue() override { return QStringLiteral("from QV_NAME, QV_PHONE"); }

protected:
  QString Condition() override;
};

class TFindEmailSQL : public TFindSQL
{
public:
  using TFindSQL::TFindSQL;
  QString GetFromValue() override { return QStringLiteral("from QV_NAME, QV_ADDRESS"); }

protected:
  QString Condition() override;
};

// Its condition never matches: an address is no single value to compare.
class TFindAddressSQL : public TFindSQL
{
public:
  using TFindSQL::TFindSQL;
  QString GetFromValue() override { return QStringLiteral("from QV_NAME, QV_ADDRESS"); }

protected:
  QString Condition() override;
};

class TFindCompanyMembersSQL : public TQVSQL
{
public:
  TFindCompanyMembersSQL(int aCompanyNaKey, TQVContactType aConType);
  QString GetSelectValue() override;
  QString GetFromValue() override { return QStringLiteral("from QV_NAME, QV_NAME_LINK"); }
  QString GetWhereValue() override;
  QString GetOrderByValue() override { return QStringLiteral("order by NA_DISPLAYNAME"); }

private:
  int fCompanyNaKey;
  TQVContactType fConType;
};

class TGWMsgIDSQL : public TQVSQL
{
public:
  // Only the history tables and their message-info columns are accepted
  // as names; anything else gives a count that is always 0.
  TGWMsgIDSQL(const QString &aGWMsgID, TADOProviderType aProvider, const QString &aHistoryTable,
              const QString &aMsgInfoField, bool aSecurity, const QString &acuLDKey,
              const QStringList &acuGroupLDKeys);
  QString GetSelectValue() override;
  QString GetFromValue() override;
  QString GetWhereValue() override;
  QString GetOrderByValue() override { return {}; }
  QString CountColumnName() const { return fCountColName; }
  // The message id as a "?" for the caller to bind.
  void SetBindValue(bool aValue) { fBindValue = aValue; }

private:
  bool fBindValue = false;
  QString fGWMsgID;
  QString fHistoryTable;
  QString fMsgInfoField;
  QString fCountColName = QStringLiteral("ID");
  TQVSQLSecurity fSecurity;
  bool fNamesValid;
};

// ---------------------------------------------------------------------------
// Filter condition generators

class TPhoneAddrSQL
{
public:
  static void SQLGenerate(TADOProviderType aProvider, const QString &aTableName, const QString &aFieldName,
                          const QString &aOperator, const QString &aValue, QString &aFrom, QString &aWhere);
};

class TAdvFilterSQL
{
public:
  // True when a condition was appended to aWhere; a row without one may
  // still have added its joins.
  static bool SQLGenerate(TADOProviderType aProvider, const QString &aTableName, const QString &aFieldName,
                          const QString &aOperator, const QString &aValue1, const QString &aValue2,
                          TAdvFilterFieldType aFieldType, QString &aFrom, QString &aWhere, bool aIncludePercent,
                          bool aPanelWildcards = false);

  // The literal of a value by field type (text quoted, upper-cased by the
  // engine with aUpper; numbers checked, dates as the provider's date-time
  // literal of a day number).
  static QString Literal(TADOProviderType aProvider, const QString &aValue, TAdvFilterFieldType aType,
                         bool aUpper);
};

// True when the text is a plain or table-qualified column name.
bool QVIsSQLName(const QString &aText);
