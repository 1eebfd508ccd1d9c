#pragma once

#include "QVContactType.h"
#include "QVItem.h"

#include <QString>
#include <QStringList>
#include <memory>

class TQVProperty;
class TQVPropertyManager;
class TQVFilterPropertyDetail;
class TQVOppFilterPropertyDetail;

// The value type of a property definition (PI_TYPE).
enum TQVPropType { ptNone = 0, ptString = 1, ptInteger = 2, ptDate = 3, ptFloat = 4 };

// How the filler loaded a definition: alone, or with its property detail
// of a contact or an opportunity filter template.
enum TQVFFMode { ffNone = 0, ffQV = 1, ffOP = 2 };

// View kinds (PI_VIEW): the editor a property is entered with.
namespace QVPropView {
constexpr int EditField = 1;
constexpr int DropDownEditable = 21;
constexpr int DropDownReadOnly = 22;
constexpr int LinkedAll = 3;
constexpr int LinkedPersons = 31;
constexpr int LinkedOrganizations = 32;
constexpr int DateField = 4;
// The linked kinds keep a contact key in the integer column.
constexpr bool IsLinked(int aView) { return aView == LinkedAll || aView == LinkedPersons || aView == LinkedOrganizations; }
} // namespace QVPropView

// One property definition (a QV_PID row). Every saved definition keeps two
// views, "QV_PROPERTY_" and "QV_OPP_PROPERTY_" followed by its key, that
// show its values like a column of contacts and of opportunities, and
// describes them in the report dictionary.
class TQVPropDef : public TQVItemSecurity
{
public:
  TQVPropDef();
  ~TQVPropDef() override;

  const QString &Name() const { return Description(); }
  void SetName(const QString &aValue) { SetDescription(aValue); }
  TQVPropType PropType() const { return fPropType; }
  void SetPropType(TQVPropType aValue) { Change(fPropType, aValue); }
  int View() const { return fView; }
  void SetView(int aValue) { Change(fView, aValue); }
  // The drop-down choices, one per line.
  const QString &List() const { return fList; }
  void SetList(const QString &aValue) { Change(fList, aValue); }
  TQVFFMode FFMode() const { return fFFMode; }
  void SetFFMode(TQVFFMode aValue) { fFFMode = aValue; }
  // A value this definition describes; not owned.
  TQVProperty *Property_() const { return fProperty; }
  void SetProperty_(TQVProperty *aValue) { fProperty = aValue; }
  // The operator the definition carries in a contact or an opportunity
  // filter template; made on first read and saved with the definition
  // once made.
  TQVFilterPropertyDetail *QVFilterDetail();
  TQVOppFilterPropertyDetail *OPFilterDetail();

  // The create-view statements for the provider of the filler's
  // connection; empty without a filler.
  QString ViewSQLText();
  QString OPViewSQLText();
  // The same for a given provider.
  QString ViewSQLTextFor(TADOProviderType aProvider) const;
  QString OPViewSQLTextFor(TADOProviderType aProvider) const;
  // The selects the views show.
  QString ViewSelect(TADOProviderType aProvider) const;
  QString OPViewSelect(TADOProviderType aProvider) const;
  QString ViewName() const;
  QString OPViewName() const;

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;
  void DetermineRights() override;

  // Replaces both views. When either cannot be made the old views stay.
  bool SaveViewToDB(TQVQuery *aDS);
  // Writes or updates the report dictionary rows of both views.
  bool SaveDataDictionaryData(TQVQuery *aDS);

  // The report dictionary's data type of the definition's value.
  QString DataDictionaryType() const;

private:
  QString viewSelect(bool aOpportunity, TADOProviderType aProvider) const;
  bool dictionaryTable(TQVQuery *aDS, bool aOpportunity);
  bool dictionaryFields(TQVQuery *aDS, bool aOpportunity);
  bool dictionaryJoin(TQVQuery *aDS, bool aOpportunity);
  TADOProviderType fillerProvider();

  TQVProperty *fProperty = nullptr;
  std::unique_ptr<TQVFilterPropertyDetail> fQVFilterDetail;
  std::unique_ptr<TQVOppFilterPropertyDetail> fOPFilterDetail;
  TQVPropType fPropType = ptNone;
  int fView = 0;
  QString fList;
  TQVFFMode fFFMode = ffNone;
};

// Shared by the property manager and the records that point into it: a
// list the manager replaces lives on while a value or a tab still refers to
// it, and no longer.
class TQVPropDefsList : public TQVList, public std::enable_shared_from_this<TQVPropDefsList>
{
public:
  explicit TQVPropDefsList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVPropDef>()) {}
  QV_TYPED_LIST_ACCESSORS(TQVPropDef, GetPropDef)

  // Appends a new definition that copies the given one.
  TQVPropDef *Add(const TQVPropDef &aPropDef);
  TQVPropDef *PropDefByKey(int aKey) const { return static_cast<TQVPropDef *>(ItemByKey(aKey)); }
  TQVPropDef *PropDefByGuid(const QString &aGuid) const { return static_cast<TQVPropDef *>(ItemByGUID(aGuid)); }

  TQVPropertyManager *PropertyManager = nullptr;
};

class TQVPTabPIDList;

// One property tab (a QV_PTAB row) of a contact type: person, company,
// project or opportunity.
class TQVTab : public TQVItemOrdered
{
public:
  TQVTab() = default;
  ~TQVTab() override;

  const QString &Name() const { return Description(); }
  void SetName(const QString &aValue) { SetDescription(aValue); }
  TQVContactType TabType() const { return fTabType; }
  void SetTabType(TQVContactType aValue) { Change(fTabType, aValue); }

  // The definitions shown on the tab, in tab order. Read unset, the tab
  // makes an empty list of its own; a list handed in is not owned, but one
  // the property manager shares stays alive while the tab refers to it.
  TQVPropDefsList *PropertyDefs();
  void SetPropertyDefs(TQVPropDefsList *aValue);
  TQVPTabPIDList *PTabPIDLinkList();

  // The names of the tab's definitions, in list order.
  QStringList ListOfPropNames();

  bool RefreshAfterSave(TQVQuery *aDS) override;
  // A new, changed or removed link is a change of the tab.
  bool GetModified() const override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;
  void TextColumns(TQVTextColumns &aColumns) override;
  bool SaveToDB(TQVQuery *aDS) override;

  TQVPropertyManager *PropertyManager = nullptr;

private:
  TQVContactType fTabType = ctUnknownConType;
  TQVPropDefsList *fPropDefs = nullptr;
  std::unique_ptr<TQVPropDefsList> fCreatedPropDefs;
  std::shared_ptr<TQVPropDefsList> fSharedPropDefs;
  std::unique_ptr<TQVPTabPIDList> fPTabPIDLinkList;
};

class TQVTabList : public TQVList
{
public:
  // A person, company or opportunity type makes a list of that tab type;
  // any other gives 0, a list of every type.
  explicit TQVTabList(TQVItem *aParent = nullptr, TQVContactType aContactType = ctUnknownConType);
  QV_TYPED_LIST_ACCESSORS(TQVTab, GetTab)

  int TabType() const { return fTabType; }
  TQVPropertyManager *PropertyManager() const { return fPropertyManager; }
  void SetPropertyManager(TQVPropertyManager *aValue) { fPropertyManager = aValue; }
  TQVTab *TabByKey(int aKey) const { return static_cast<TQVTab *>(ItemByKey(aKey)); }
  TQVTab *TabByGuid(const QString &aGuid) const { return static_cast<TQVTab *>(ItemByGUID(aGuid)); }

private:
  TQVPropertyManager *fPropertyManager = nullptr;
  int fTabType = 0;
};

// The place of one definition on one tab (a QV_PTAB_PID row); the tab is
// the owner.
class TQVPTabPIDLink : public TQVItemOrdered
{
public:
  int TabKey() const { return OwnerDBKey(); }
  void SetTabKey(int aValue) { SetOwnerDBKey(aValue); }
  int PropDefKey() const { return fPropDefKey; }
  void SetPropDefKey(int aValue) { Change(fPropDefKey, aValue); }
  // Control GUIDs of the definition and the tab, which match links across
  // databases.
  QString PropDefGuid;
  QString TabGuid;

  bool RefreshAfterSave(TQVQuery *aDS) override;
  bool DeleteFromDB(TQVQuery *aDS) override;
  void Assign(const TQVItem &aItem) override;
  QString MakeSQL(TQVQuery *aDS) override;

private:
  int fPropDefKey = -1;
};

class TQVPTabPIDList : public TQVList
{
public:
  explicit TQVPTabPIDList(TQVItem *aParent = nullptr) : TQVList(aParent, QVItemClass<TQVPTabPIDLink>()) {}
  QV_TYPED_LIST_ACCESSORS(TQVPTabPIDLink, GetTabPID)

  // The first link whose definition GUID is the definition's.
  TQVPTabPIDLink *TabPIDByPropDef(const TQVPropDef *aPropDef) const;

  TQVPropertyManager *PropertyManager = nullptr;
};

// A property tab placed on an opportunity template (a
// QV_OPPORTUNITY_TEMPLATE_PTAB row, which has no control or time-stamp
// column); the template is the owner.
class TQVOppTemplatePTabLink : public TQVItemOrdered
{
public:
  int OppTemplateKey() const { return OwnerDBKey(); }
  void SetOppTemplateKey(int aValue) { SetOwnerDBKey(aValue); }
  int PropTabKey() const { return fPropTabKey; }
  void SetPropTabKey(int aValue) { Change(fPropTabKey, aValue); }
  QString OppTemplateGuid;
  QString PropTabGuid;

  bool DeleteFromDB(TQVQuery *aDS) override;
  QString MakeSQL(TQVQuery *aDS) override;

private:
  int fPropTabKey = -1;
};
