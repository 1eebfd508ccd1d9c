#pragma once

#include "QVItem.h"
#include "QVPropertyDef.h"

#include <QString>
#include <memory>

// The table and columns a property value is stored in: a contact's values
// in QV_PDATA, an opportunity's in a table of its own.
struct TQVPropertyColumns
{
  const char *Table;       // QV_PDATA
  const char *Prefix;      // PD_: KEY, PI_KEY, DATE, FLOAT, INT, VARCHAR, CONTROL, TIMESTAMP follow it
  const char *OwnerColumn; // PD_NA_KEY
};

// A contact's value of one property definition (a QV_PDATA row). Of its
// four typed columns the definition's type decides the one in use; a
// value with all four empty keeps no row. "Empty" is -1 for the numbers,
// 0 for the date and the empty text.
class TQVProperty : public TQVItemSecurity
{
public:
  TQVProperty() = default;

  const QString &Name() const { return fName; }
  void SetName(const QString &aValue) { fName = aValue; }
  // The value's own type, or its definition's while its own is none.
  TQVPropType PropType() const;
  void SetPropType(TQVPropType aValue) { fPropType = aValue; }
  TQVPropDef *PropDef() const { return fPropDef; }
  // A definition of the property manager's list stays alive while the
  // value refers to it, also after the manager has replaced the list.
  void SetPropDef(TQVPropDef *aValue);
  // The stored definition key, or the attached definition's while none is
  // stored. Setting it does not mark the value modified.
  int PropDefKey() const;
  void SetPropDefKey(int aValue) { fPropDefKey = aValue; }
  // The contact the value belongs to.
  int NameKey() const { return OwnerDBKey(); }
  void SetNameKey(int aValue) { SetOwnerDBKey(aValue); }

  TDateTime DateValue() const { return fDateValue; }
  void SetDateValue(TDateTime aValue) { Change(fDateValue, aValue); }
  double FloatValue() const { return fFloatValue; }
  void SetFloatValue(double aValue) { Change(fFloatValue, aValue); }
  int IntegerValue() const { return fIntegerValue; }
  void SetIntegerValue(int aValue) { Change(fIntegerValue, aValue); }
  const QString &StringValue() const { return fStringValue; }
  void SetStringValue(const QString &aValue) { Change(fStringValue, aValue); }

  // The value as text in the user's formats; a linked definition's value
  // reads as the linked contact's display name. Writing ignores text that
  // does not read as the type.
  QString BaseValue();
  void SetBaseValue(const QString &aValue);

  // The date-time text form BaseValue uses: the short date format with a
  // four-digit year, a blank and the short time format.
  static QString DateTimeText(TDateTime aValue);
  static bool DateTimeFromText(const QString &aText, TDateTime &aValue);

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  // Rights stay as they are.
  void DetermineRights() override {}

protected:
  virtual const TQVPropertyColumns &Columns() const;
  QString column(const char *aName) const;

private:
  QString displayNameOfContactKey(int aKey);

  QString fName;
  TQVPropType fPropType = ptNone;
  TQVPropDef *fPropDef = nullptr;
  std::shared_ptr<const TQVPropDefsList> fPropDefList;
  int fPropDefKey = -1;
  TDateTime fDateValue = 0;
  double fFloatValue = -1.0;
  int fIntegerValue = -1;
  QString fStringValue;
  // The last statement deleted the row because every value was empty.
  bool fRowCleared = false;
};

class TQVPropertyList : public TQVList
{
public:
  explicit TQVPropertyList(TQVItem *aParent = nullptr, TQVItemClass aItemClass = QVItemClass<TQVProperty>())
      : TQVList(aParent, aItemClass)
  {}
  QV_TYPED_LIST_ACCESSORS(TQVProperty, GetProperty)

  TQVProperty *FindPropByPropDef(const TQVPropDef *aPropDef) const;
  TQVProperty *PropertyByKey(int aPropKey) const { return static_cast<TQVProperty *>(ItemByKey(aPropKey)); }
  TQVProperty *PropertyByPropDef(const TQVPropDef *aPropDef) const;
  TQVProperty *PropertyByPropDefKey(int aPropDefKey) const;
};
