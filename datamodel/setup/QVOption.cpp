/*
 * Writes coded options and type names to QV_OPTIONS and QV_TYPES and looks options up in memory.
 * MakeSQL gives an update when the record has a database key and an insert otherwise; it gives an
 * empty string when nothing was modified or no key could be made. The insert first reserves its
 * key in fInsertKey. Assign copies between records of the same type, and TextColumns pairs text
 * columns with the fields that hold them.
 */
#include "QVOption.h"

#include "QVContactManager.h"
#include "QVTextColumns.h"

// ---------------------------------------------------------------------------
// TQVOption

void TQVOption::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  // The cast gives null for any other record type, and then only the base fields are copied.
  if (const auto *other = dynamic_cast<const TQVOption *>(&aItem)) {
    SetOptionValue(other->fOptionValue);
    SetOptionCode(other->fOptionCode);
  }
}

QString TQVOption::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  const QString code = QString::number(fOptionCode);
  // The key only tells that a row exists; the row is found by code, so for code 102 the statement
  // ends in where OP_CODE = 102.
  if (DBKey() > 0)
    return QStringLiteral("update QV_OPTIONS set OP_NAME = ") + SQLQuotedStr(OptionName()) +
           QStringLiteral(", OP_VALUE = ") + SQLQuotedStr(fOptionValue) + QStringLiteral(", OP_CODE = ") + code +
           QStringLiteral(" where OP_CODE = ") + code;
  // A negative key means that none could be made, and the empty result keeps a row from being
  // inserted under it.
  fInsertKey = MakePrimKey(QStringLiteral("QV_OPTIONS"), QStringLiteral("OP_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("insert into QV_OPTIONS (OP_KEY, OP_NAME, OP_VALUE, OP_CODE) values (") +
         QString::number(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(OptionName()) + QLatin1Char(',') +
         SQLQuotedStr(fOptionValue) + QLatin1Char(',') + code + QStringLiteral(") ");
}

bool TQVOption::DeleteFromDB(TQVQuery *aDS)
{
  return DeleteRow(QStringLiteral("QV_OPTIONS"), QStringLiteral("OP_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVOptionList

const QStringList &TQVOptionList::OptionList()
{
  // A null pointer means not read yet, which an empty list could not tell apart from having no
  // options.
  if (!fOptionList) {
    fOptionList = std::make_unique<QStringList>();
    for (int i = 0; i < Count(); ++i)
      if (TQVOption *o = GetOption(i))
        *fOptionList << o->OptionValue();
  }
  return *fOptionList;
}

TQVOption *TQVOptionList::OptionByCode(int aCode) const
{
  // The first match in list order wins, and a code that is not in the list gives null.
  for (int i = 0; i < Count(); ++i) {
    TQVOption *o = GetOption(i);
    if (o && o->OptionCode() == aCode)
      return o;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// TQVType

void TQVType::Assign(const TQVItem &aItem)
{
  TQVItem::Assign(aItem);
  if (const auto *other = dynamic_cast<const TQVType *>(&aItem)) {
    SetTableName(other->fTableName);
    SetCode(other->fCode);
  }
}

QString TQVType::MakeSQL(TQVQuery *aDS)
{
  if (!fModified)
    return {};
  // Unlike an option, a type is updated by its key, so its code and table name can change without
  // touching other rows.
  if (DBKey() > 0)
    return QStringLiteral("update QV_TYPES set TY_TABLE_NAME = ") + SQLQuotedStr(fTableName) +
           QStringLiteral(", TY_CODE = ") + QString::number(fCode) + QStringLiteral(", TY_DESC = ") +
           SQLQuotedStr(Description()) + QStringLiteral(" where TY_KEY = ") + QString::number(DBKey());
  fInsertKey = MakePrimKey(QStringLiteral("QV_TYPES"), QStringLiteral("TY_KEY"), aDS);
  if (fInsertKey < 0)
    return {};
  return QStringLiteral("insert into QV_TYPES (TY_KEY, TY_TABLE_NAME, TY_CODE, TY_DESC) values (") +
         QString::number(fInsertKey) + QLatin1Char(',') + SQLQuotedStr(fTableName) + QLatin1Char(',') +
         QString::number(fCode) + QLatin1Char(',') + SQLQuotedStr(Description()) + QStringLiteral(") ");
}

bool TQVType::DeleteFromDB(TQVQuery *aDS)
{
  // A type marked deleted is deleted, so that its save reports what
  // happened to the row.
  return DeleteRow(QStringLiteral("QV_TYPES"), QStringLiteral("TY_KEY"), aDS);
}

// ---------------------------------------------------------------------------
// TQVTypeList

TQVType *TQVTypeList::New(const QString &aTableName, int aCode, const QString &aDescription)
{
  TQVType *t = New();
  if (!t)
    return nullptr;
  t->SetTableName(aTableName);
  t->SetCode(aCode);
  t->SetDescription(aDescription);
  return t;
}

void TQVOption::TextColumns(TQVTextColumns &aColumns)
{
  // The option's name lives in the inherited description, so OP_NAME is paired with fDescription.
  aColumns.Table(QStringLiteral("QV_OPTIONS"))
      .Add(QStringLiteral("OP_NAME"), fDescription)
      .Add(QStringLiteral("OP_VALUE"), fOptionValue);
}

void TQVType::TextColumns(TQVTextColumns &aColumns)
{
  aColumns.Table(QStringLiteral("QV_TYPES"))
      .Add(QStringLiteral("TY_TABLE_NAME"), fTableName)
      .Add(QStringLiteral("TY_DESC"), fDescription);
}
