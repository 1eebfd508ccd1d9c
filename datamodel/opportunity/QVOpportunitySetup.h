#pragma once

#include "QVContactManager.h"
#include "QVItem.h"
#include "QVPropertyDef.h"
#include "VZUtils.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQVOppStatusList;

// OS_TYPE of a status.
enum TQVOppStatusType { ostNormal = 0, ostInitial = 1, ostCompleted = 2 };

// System colours as colour values: the high byte 0xFF above the colour's
// index in the system palette.
constexpr TColor QVclHighlight = static_cast<TColor>(0xFF00000Du);
constexpr TColor QVclHighlightText = static_cast<TColor>(0xFF00000Eu);

// How the opportunity displays colour an opportunity that has been in a
// status for Age days or more. The owner key is the status key.
class TQVOppRule : public TQVItem
{
public:
  TColor BackgroundColor() const { return fBColor; }
  void SetBackgroundColor(TColor aValue) { Change(fBColor, aValue); }
  TColor ForegroundColor() const { return fFColor; }
  void SetForegroundColor(TColor aValue) { Change(fFColor, aValue); }
  int Age() const { return fAge; }
  void SetAge(int aValue) { Change(fAge, aValue); }

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;

private:
  TColor fBColor = QVclHighlight;
  TColor fFColor = QVclHighlightText;
  int fAge = 0;
};

class TQVOppStatus : public TQVItemOrdered
{
public:
  TQVOppStatus();
  ~TQVOppStatus() override;

  const QString &Name() const { return fDescription; }
  void SetName(const QString &aValue) { SetDescription(aValue); }
  TQVOppStatusType StatusType() const { return fType; }
  void SetStatusType(TQVOppStatusType aValue) { Change(fType, aValue); }
  bool Active() const { return fActive; }
  void SetActive(bool aValue) { Change(fActive, aValue); }
  // Made on first read; assigning copies the given rule into the own one.
  TQVOppRule *Rule();
  void SetRule(const TQVOppRule *aRule);

  bool RefreshAfterSave(TQVQuery *aDS) override;
  // The status or its rule changed.
  bool GetModified() const override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  // The status row, then its rule, both or neither.
  bool SaveToDB(TQVQuery *aDS) override;

private:
  TQVOppStatusType fType = ostNormal;
  bool fActive = false;
  std::unique_ptr<TQVOppRule> fRule;
};

class TQVOppType : public TQVItem
{
public:
  const QString &Name() const { return fDescription; }
  void SetName(const QString &aValue) { SetDescription(aValue); }

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
};

// A kind of opportunity users can record, of one type, valid for a period,
// with its own statuses.
class TQVOppTemplate : public TQVItem
{
public:
  TQVOppTemplate();
  ~TQVOppTemplate() override;

  const QString &Name() const { return fDescription; }
  void SetName(const QString &aValue) { SetDescription(aValue); }
  TDateTime BeginDate() const { return fBeginDate; }
  void SetBeginDate(TDateTime aValue) { Change(fBeginDate, aValue); }
  TDateTime EndDate() const { return fEndDate; }
  void SetEndDate(TDateTime aValue) { Change(fEndDate, aValue); }
  const QString &Creator() const { return fCreator; }
  void SetCreator(const QString &aValue) { Change(fCreator, aValue); }
  int OppTypeKey() const { return fOppTypeKey; }
  void SetOppTypeKey(int aValue) { Change(fOppTypeKey, aValue); }
  // The template's property tabs and statuses, made on first use.
  TQVTabList *PropertyTabList();
  TQVOppStatusList *OppStatusList();

  // Opportunities recorded under this template exist; also true when the
  // question cannot be answered, so that nothing is deleted on a guess.
  // Asked on the data filler's connection, or on the one given.
  bool DependentOpportunitiesExist();
  bool DependentOpportunitiesExist(TQVADOConnection *aCon);

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;

private:
  TDateTime fBeginDate = 0;
  TDateTime fEndDate = 0;
  QString fCreator;
  int fOppTypeKey = -1;
  std::unique_ptr<TQVTabList> fTabList;
  std::unique_ptr<TQVOppStatusList> fStatusList;
};

class TQVOppTemplateList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppTemplate, GetOppTemplate)

public:
  explicit TQVOppTemplateList(TQVItem *aParent = nullptr);
  ~TQVOppTemplateList() override;

  // Snapshots taken on the first read and not refreshed later: the names,
  // and the names with their keys in decimal.
  const QStringList &OppTemplateList();
  const TDblStrList &OppTemplateDblList();
  TQVOppTemplate *OppTemplateByKey(int aKey) const { return static_cast<TQVOppTemplate *>(ItemByKey(aKey)); }
  TQVOppTemplate *OppTemplateByGuid(const QString &aGuid) const
  {
    return static_cast<TQVOppTemplate *>(ItemByGUID(aGuid));
  }
  TQVOppTemplate *OppTemplateByDescription(const QString &aName) const
  {
    return static_cast<TQVOppTemplate *>(ItemByDescription(aName));
  }

private:
  std::unique_ptr<QStringList> fOppTemplateList;
  std::unique_ptr<TDblStrList> fOppTemplateDblList;
};

class TQVOppTypeList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppType, GetOppType)

public:
  explicit TQVOppTypeList(TQVItem *aParent = nullptr);
  ~TQVOppTypeList() override;

  const QStringList &OppTypeList();
  TQVOppType *OppTypeByKey(int aKey) const { return static_cast<TQVOppType *>(ItemByKey(aKey)); }
  TQVOppType *OppTypeByGuid(const QString &aGuid) const { return static_cast<TQVOppType *>(ItemByGUID(aGuid)); }

private:
  std::unique_ptr<QStringList> fOppTypeList;
};

class TQVOppStatusList : public TQVList
{
  QV_TYPED_LIST_ACCESSORS(TQVOppStatus, GetTQVOppStatus)

public:
  explicit TQVOppStatusList(TQVItem *aParent = nullptr);
  ~TQVOppStatusList() override;

  const QStringList &OppStatusList();
  // The first status of that type, else the last status; nullptr only
  // for an empty list.
  TQVOppStatus *InitialStatus() const { return firstOfType(ostInitial); }
  TQVOppStatus *CompletedStatus() const { return firstOfType(ostCompleted); }
  TQVOppStatus *OppStatusByKey(int aKey) const { return static_cast<TQVOppStatus *>(ItemByKey(aKey)); }
  TQVOppStatus *OppStatusByGuid(const QString &aGuid) const
  {
    return static_cast<TQVOppStatus *>(ItemByGUID(aGuid));
  }
  // Letter case ignored.
  TQVOppStatus *OppStatusByDescription(const QString &aName) const
  {
    return static_cast<TQVOppStatus *>(ItemByDescriptionIgnoreCase(aName));
  }

private:
  TQVOppStatus *firstOfType(TQVOppStatusType aType) const;
  std::unique_ptr<QStringList> fOppStatusList;
};
