#pragma once

#include "QVItem.h"

#include <QString>
#include <QStringList>
#include <memory>

// One database-wide coded option (a QV_OPTIONS row). Most codes have one
// row; some hold a list of values, one row each.
class TQVOption : public TQVItem
{
public:
  const QString &OptionName() const { return Description(); }
  void SetOptionName(const QString &aValue) { SetDescription(aValue); }
  const QString &OptionValue() const { return fOptionValue; }
  void SetOptionValue(const QString &aValue) { Change(fOptionValue, aValue); }
  int OptionCode() const { return fOptionCode; }
  void SetOptionCode(int aValue) { Change(fOptionCode, aValue); }

  // Boolean options are stored as exactly "TRUE" or "FALSE"; any other
  // text reads as false.
  bool BooleanValue() const { return fOptionValue == QLatin1String("TRUE"); }
  void SetBooleanValue(bool aValue) { SetOptionValue(aValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE")); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  // The update names the option's code: every row of the code takes the
  // name and value, which is why codes that hold lists are rewritten by
  // deleting and inserting their rows instead.
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  QString fOptionValue;
  int fOptionCode = 0;
};

class TQVOptionList : public TQVList
{
public:
  explicit TQVOptionList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVOption>()) {}
  QV_TYPED_LIST_ACCESSORS(TQVOption, GetOption)

  // The values of every option in list order, taken on the first read
  // and not refreshed afterwards.
  const QStringList &OptionList();
  TQVOption *OptionByCode(int aCode) const;
  TQVOption *OptionByKey(int aKey) const { return static_cast<TQVOption *>(ItemByKey(aKey)); }

private:
  std::unique_ptr<QStringList> fOptionList;
};

// The display name of one numeric type code of another table (a QV_TYPES
// row), such as a history or event type.
class TQVType : public TQVItem
{
public:
  const QString &TableName() const { return fTableName; }
  void SetTableName(const QString &aValue) { Change(fTableName, aValue); }
  int Code() const { return fCode; }
  void SetCode(int aValue) { Change(fCode, aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;

private:
  QString fTableName;
  int fCode = 0;
};

class TQVTypeList : public TQVList
{
public:
  explicit TQVTypeList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVType>()) {}
  QV_TYPED_LIST_ACCESSORS(TQVType, GetType)

  // Appends a type with the three values set, so it saves as an INSERT.
  TQVType *New(const QString &aTableName, int aCode, const QString &aDescription);
  TQVType *TypeByKey(int aKey) const { return static_cast<TQVType *>(ItemByKey(aKey)); }
};

// The type rows every new database starts with.
struct TQVTypeSeed
{
  const char *TableName;
  int Code;
  const char *Description;
};
inline constexpr TQVTypeSeed QVSeedTypes[] = {
    {"QV_HISTORY", 1, "Email Sent"},
    {"QV_HISTORY", 2, "Email Received"},
    {"QV_HISTORY", 3, "History Note"},
    {"QV_HISTORY", 15, "Received Call"},
    {"QV_HISTORY", 16, "Placed Call"},
    {"QV_HISTORY", 17, "While You Were Out"},
    {"QV_EVENT", 1, "Scheduled Tasks"},
    {"QV_EVENT", 3, "Notes & Reminders"},
    {"QV_EVENT", 4, "Assigned Tasks"},
    {"QV_EVENT", 11, "Scheduled Appointments"},
    {"QV_EVENT", 12, "Assigned Appointments"},
    {"QV_EVENT", 15, "Scheduled Call Backs"},
    {"QV_EVENT", 16, "Assigned Call Backs"},
};
