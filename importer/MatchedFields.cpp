/*
 * Builds the tree of contact fields a source column can be linked to, and turns the links into the
 * matched list of paths and column numbers. Build, or BuildFromDatabase with the labels, kinds and
 * property tabs of a database, makes the nodes once; Init then gives the column names and links
 * those that match by name. Link and Unlink change single fields afterwards, and GetMatchedFields
 * walks the tree to refill fMatchedList. LoadTemplate fills that same list from a file and clears
 * fEnabled; while that is off, the tree takes no links and the list is handed out as loaded.
 */
#include "MatchedFields.h"

#include "QVAnsi.h"
#include "QVDBDataFiller.h"
#include "QVOption.h"
#include "QVOptionManager.h"
#include "QVPropertyDef.h"
#include "QVPropertyManager.h"
#include "QVReaderLimits.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSaveFile>
#include <QStringDecoder>

namespace
{

QString word(TQVOptionManager *aOptions, int aCode, const QString &aDefault)
{
  // A missing manager, a missing option and an empty value all give the default.
  TQVOption *option = aOptions ? aOptions->OptionByCode(aCode) : nullptr;
  return option && !option->OptionValue().isEmpty() ? option->OptionValue() : aDefault;
}

QStringList kinds(TQVOptionManager *aOptions, int aCode)
{
  // No manager or no list gives an empty result, which Build replaces with its own kinds.
  QStringList out;
  if (TQVOptionList *list = aOptions ? aOptions->OptionsByCode(aCode) : nullptr)
    for (int i = 0; i < list->Count(); ++i)
      out << list->GetOption(i)->OptionValue();
  return out;
}

QList<TQVLinkPropTab> tabsOf(TQVPropertyManager *aManager, TQVTabList *aTabs)
{
  QList<TQVLinkPropTab> out;
  for (int i = 0; aTabs && i < aTabs->Count(); ++i) {
    TQVTab *tab = aTabs->GetTab(i);
    TQVLinkPropTab entry{tab->Name(), {}};
    if (TQVPropDefsList *defs = aManager->PropDefListByTabID(tab->DBKey()))
      for (int d = 0; d < defs->Count(); ++d) {
        TQVPropDef *def = defs->GetPropDef(d);
        if (!QVPropView::IsLinked(def->View()))
          entry.Defs.append({def->Name(), def->DBKey()});
      }
    // A tab goes in even when it has no definitions left: Build counts the tabs before it leaves
    // such ones out.
    out << entry;
  }
  return out;
}

} // namespace

TQVImportLabels TQVImportLabels::FromDatabase(TQVDBDataFiller *aFiller)
{
  TQVImportLabels l;
  // l starts with the built-in labels and each is passed as its own default, so without a filler
  // or an option it stays as it was.
  TQVOptionManager *o = aFiller ? aFiller->OptionManager() : nullptr;
  l.Person = word(o, 2001, l.Person);
  l.Organisation = word(o, 2002, l.Organisation);
  l.Salutation = word(o, 2101, l.Salutation);
  l.FirstName = word(o, 2102, l.FirstName);
  l.MiddleName = word(o, 2103, l.MiddleName);
  l.LastName = word(o, 2104, l.LastName);
  l.GenQual = word(o, 2105, l.GenQual);
  l.DisplayName = word(o, 2106, l.DisplayName);
  l.Gender = word(o, 2107, l.Gender);
  l.CountryCode = word(o, 2201, l.CountryCode);
  l.AreaCode = word(o, 2202, l.AreaCode);
  l.Phone = word(o, 2203, l.Phone);
  l.Ext = word(o, 2204, l.Ext);
  l.Address = word(o, 2301, l.Address);
  l.City = word(o, 2302, l.City);
  l.State = word(o, 2303, l.State);
  l.PostalCode = word(o, 2304, l.PostalCode);
  l.Country = word(o, 2305, l.Country);
  l.Email = word(o, 2306, l.Email);
  l.WebSite = word(o, 2307, l.WebSite);
  return l;
}

TQVLinkNode TQVLinkTree::makeKind(const QString &aName, const QStringList &aFields) const
{
  // The two -1 are the column position of a field not yet linked and the key of a field that is no
  // property.
  TQVLinkNode kind{aName, {}, -1, -1, {}};
  for (const QString &field : aFields)
    kind.Children.push_back(TQVLinkNode{field, {}, -1, -1, {}});
  return kind;
}

void TQVLinkTree::Build(const TQVImportLabels &aLabels, QStringList aAddressKinds, QStringList aPhoneKinds,
                        const QList<TQVLinkPropTab> &aPersonTabs, const QList<TQVLinkPropTab> &aOrgTabs)
{
  if (!fNodes.empty())
    return;
  // Kept because the branches are found again by these labels, in LinkSameNames and when a kind is
  // added.
  fLabels = aLabels;
  if (aAddressKinds.isEmpty())
    aAddressKinds = {QStringLiteral("Office"), QStringLiteral("Mailing"), QStringLiteral("Previous"),
                     QStringLiteral("Home")};
  if (aPhoneKinds.isEmpty())
    aPhoneKinds = {QStringLiteral("Office"), QStringLiteral("Cell"), QStringLiteral("Fax"), QStringLiteral("Home")};
  for (const QString &field : fLabels.TopFields())
    fNodes.push_back(TQVLinkNode{field, {}, -1, -1, {}});
  const auto addBranch = [&](const QString &aLabel, const QStringList &aKinds, const QStringList &aFields) {
    TQVLinkNode node{aLabel, {}, -1, -1, {}};
    for (const QString &kind : aKinds)
      node.Children.push_back(makeKind(kind, aFields));
    fNodes.push_back(std::move(node));
  };
  addBranch(fLabels.PersonAddresses(), aAddressKinds, fLabels.AddressFields());
  addBranch(fLabels.PersonPhones(), aPhoneKinds, fLabels.PhoneFields());
  addBranch(fLabels.OrgAddresses(), aAddressKinds, fLabels.AddressFields());
  addBranch(fLabels.OrgPhones(), aPhoneKinds, fLabels.PhoneFields());
  const auto addProps = [&](const QString &aLabel, const QList<TQVLinkPropTab> &aTabs) {
    TQVLinkNode node{aLabel, {}, -1, -1, {}};
    for (const TQVLinkPropTab &tab : aTabs) {
      // A tab without a property to link is left out.
      if (tab.Defs.isEmpty())
        continue;
      TQVLinkNode tabNode{tab.Name, {}, -1, -1, {}};
      for (const auto &def : tab.Defs)
        tabNode.Children.push_back(TQVLinkNode{def.first, {}, -1, def.second, {}});
      node.Children.push_back(std::move(tabNode));
    }
    // An empty branch would read as a field.
    if (!node.Children.empty())
      fNodes.push_back(std::move(node));
  };
  // One tab is the built-in one every contact shows: no property branches.
  if (aPersonTabs.size() + aOrgTabs.size() >= 2) {
    // Both lists count together: one tab for persons and one for organisations make 2 and are
    // enough.
    addProps(fLabels.PersonProperties(), aPersonTabs);
    addProps(fLabels.OrgProperties(), aOrgTabs);
  }
}

void TQVLinkTree::BuildFromDatabase(TQVDBDataFiller *aFiller)
{
  if (!fNodes.empty())
    return;
  TQVOptionManager *options = aFiller ? aFiller->OptionManager() : nullptr;
  QList<TQVLinkPropTab> personTabs, orgTabs;
  if (TQVPropertyManager *props = aFiller ? aFiller->PropertyManager() : nullptr) {
    if (props->Tabs() && props->Tabs()->Count() >= 2) {
      personTabs = tabsOf(props, props->PersonTabs());
      orgTabs = tabsOf(props, props->CompanyTabs());
    }
  }
  Build(TQVImportLabels::FromDatabase(aFiller), kinds(options, 6200), kinds(options, 6100), personTabs, orgTabs);
}

void TQVLinkTree::Init(const QStringList &aSourceFields)
{
  // Names are matched only while no columns were known before, so a later Init does not bring back
  // links the user removed.
  const bool first = fTableFields.isEmpty();
  fTableFields = aSourceFields;
  if (first)
    LinkSameNames();
}

namespace
{

// A name as the matching compares it: letter case, blanks and the usual
// word joiners aside ("First_Name", "first name" and "FirstName" match).
QString matchKey(const QString &aName)
{
  // Only letters and digits count: "Zip-Code 2" becomes "zipcode2", and a name of signs alone
  // becomes empty, which LinkSameNames passes over.
  QString key;
  for (const QChar c : aName)
    if (c.isLetterOrNumber())
      key += c.toCaseFolded();
  return key;
}

} // namespace

int TQVLinkTree::LinkSameNames()
{
  if (!fEnabled)
    return 0;
  // Each field with the names a column may give it: a top field its label;
  // a field of a person's address or phone kind the kind and the label
  // ("Office City"); an organisation's the organisation word before them.
  QList<QPair<QString, TQVLinkNode *>> names;
  const QString person[] = {fLabels.PersonAddresses(), fLabels.PersonPhones()};
  const QString org[] = {fLabels.OrgAddresses(), fLabels.OrgPhones()};
  for (TQVLinkNode &node : fNodes) {
    if (node.IsField()) {
      names.append({matchKey(node.Label), &node});
      continue;
    }
    // Property branches are neither and are left out, so their fields are linked through Link
    // only.
    const bool isPerson = node.Label == person[0] || node.Label == person[1];
    const bool isOrg = node.Label == org[0] || node.Label == org[1];
    if (!isPerson && !isOrg)
      continue;
    for (TQVLinkNode &kind : node.Children)
      for (TQVLinkNode &field : kind.Children)
        names.append({matchKey((isOrg ? fLabels.Organisation : QString()) + kind.Label + field.Label), &field});
  }
  int linked = 0;
  // One column per key: of "E-mail" and "Email" the first is linked and the second is passed over.
  // When several fields share a key, the first one still free gets the column.
  QSet<QString> taken;
  for (int i = 0; i < fTableFields.size(); ++i) {
    const QString key = matchKey(fTableFields.at(i));
    if (key.isEmpty() || taken.contains(key))
      continue;
    for (const auto &name : names)
      if (name.first == key && !name.second->IsLinked()) {
        name.second->Linked = fTableFields.at(i);
        name.second->Position = i;
        taken.insert(key);
        ++linked;
        break;
      }
  }
  return linked;
}

TQVLinkNode *TQVLinkTree::NodeByPath(const QStringList &aPath)
{
  std::vector<TQVLinkNode> *level = &fNodes;
  TQVLinkNode *found = nullptr;
  for (const QString &label : aPath) {
    found = nullptr;
    for (TQVLinkNode &node : *level)
      if (node.Label == label) {
        found = &node;
        break;
      }
    if (!found)
      return nullptr;
    level = &found->Children;
  }
  return found;
}

bool TQVLinkTree::Link(TQVLinkNode *aNode, const QString &aColumn, QString &aMessage)
{
  aMessage.clear();
  if (!fEnabled || !aNode || !aNode->IsField())
    return false;
  // Of the refusals, only this one fills aMessage; the others return false with it empty.
  if (aNode->IsLinked()) {
    aMessage = tr("Cannot link two fields to one Quorvane field, remove existing link first.");
    return false;
  }
  // With two columns of the same name indexOf finds the first, so that one's position is stored.
  const int position = int(fTableFields.indexOf(aColumn));
  if (position < 0)
    return false;
  aNode->Linked = aColumn;
  aNode->Position = position;
  return true;
}

void TQVLinkTree::Unlink(TQVLinkNode *aNode)
{
  if (!fEnabled || !aNode || !aNode->IsField())
    return;
  aNode->Linked.clear();
  aNode->Position = -1;
}

TQVLinkNode *TQVLinkTree::branch(const QString &aLabel)
{
  for (TQVLinkNode &node : fNodes)
    if (node.Label == aLabel)
      return &node;
  return nullptr;
}

TQVLinkNode *TQVLinkTree::AddAddressKind(bool aOrganisation, const QString &aName)
{
  TQVLinkNode *parent = branch(aOrganisation ? fLabels.OrgAddresses() : fLabels.PersonAddresses());
  const QString name = aName.trimmed();
  // The name is trimmed and compared with case: " Office " is refused beside "Office", but
  // "office" is a new kind.
  if (!parent || name.isEmpty() || NodeByPath({parent->Label, name}))
    return nullptr;
  parent->Children.push_back(makeKind(name, fLabels.AddressFields()));
  // The push_back may move the branch's kinds, so pointers to them taken earlier may no longer
  // hold; this one is good until the next kind is added.
  return &parent->Children.back();
}

TQVLinkNode *TQVLinkTree::AddPhoneKind(bool aOrganisation, const QString &aName)
{
  TQVLinkNode *parent = branch(aOrganisation ? fLabels.OrgPhones() : fLabels.PersonPhones());
  const QString name = aName.trimmed();
  if (!parent || name.isEmpty() || NodeByPath({parent->Label, name}))
    return nullptr;
  parent->Children.push_back(makeKind(name, fLabels.PhoneFields()));
  return &parent->Children.back();
}

void TQVLinkTree::addBranchChildren(const TQVLinkNode &aNode, const QString &aPath, TDblStrList &aList) const
{
  for (const TQVLinkNode &child : aNode.Children) {
    const QString path = aPath + QVLinkSep() + child.Label;
    if (!child.IsField()) {
      addBranchChildren(child, path, aList);
    } else if (child.IsLinked()) {
      // Columns are numbered from 1 in the list, as GetByIndex counts them. A property adds its
      // key: Position 4 and PropDefKey 12 give 5, the separator and 12.
      QString value = QString::number(child.Position + 1);
      if (child.PropDefKey >= 0)
        value += QVLinkSep() + QString::number(child.PropDefKey);
      aList.Add(path, value);
    }
  }
}

TDblStrList &TQVLinkTree::GetMatchedFields()
{
  // With the tree off the list is left alone, so a loaded template is not overwritten by the
  // tree's links.
  if (fEnabled) {
    fMatchedList.Clear();
    for (const TQVLinkNode &node : fNodes) {
      if (node.IsField()) {
        if (node.IsLinked())
          fMatchedList.Add(node.Label, QString::number(node.Position + 1));
      } else {
        addBranchChildren(node, node.Label, fMatchedList);
      }
    }
  }
  return fMatchedList;
}

bool TQVLinkTree::SaveTemplate(const QString &aFileName, QString &aError)
{
  const TDblStrList &list = GetMatchedFields();
  // First the paths, then the separator, then the values; LoadTemplate finds the separator only as
  // a whole line.
  const QString text = list.Text(1) + TDblStrList::FileSeparator + QStringLiteral("\r\n") + list.Text(2);
  const QByteArray bytes = text.toUtf8();
  QSaveFile file(aFileName);
  // QSaveFile puts the new file in place only at commit, so a failed write leaves an older
  // template as it was.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    aError = tr("The template \"%1\" could not be written: %2").arg(aFileName, file.errorString());
    return false;
  }
  return true;
}

bool TQVLinkTree::LoadTemplate(const QString &aFileName, QString &aError)
{
  // Done before the file is opened, so a refused load also leaves the tree off and the list empty.
  fEnabled = false;
  fMatchedList.Clear();
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) {
    aError = tr("The template \"%1\" could not be read: %2").arg(aFileName, file.errorString());
    return false;
  }
  // Field maps are passed on between users: what one can make the
  // importer hold is bounded.
  QByteArray bytes;
  if (!QVReadFileWithin(file, QVReaderLimits::FieldMapFile, bytes, aError))
    return false;
  // Each line becomes a text of its own: a file of line breaks is counted
  // before it is split.
  if (const qint64 lines = qMax(bytes.count('\n'), bytes.count('\r')); lines > QVReaderLimits::FieldMapLines.Value()) {
    // The larger count is used since a line ending of CR and LF holds both: 100 such lines count
    // as 100, not 200.
    aError = tr("The template \"%1\" was not read: it holds more than %2 lines; %3.")
                 .arg(QFileInfo(aFileName).fileName())
                 .arg(QVReaderLimits::FieldMapLines.Value())
                 .arg(QVReaderLimits::FieldMapLines.RaiseText());
    return false;
  }
  QString text;
  if (bytes.startsWith("\xEF\xBB\xBF"))
    bytes.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  text = utf8.decode(bytes);
  // Bytes that are no valid UTF-8 make the whole file be read again as ANSI text.
  if (utf8.hasError())
    text = QVAnsi::FromAnsi(bytes);
  const QStringList lines = QVAnsi::SplitLines(text);
  const qsizetype sep = lines.indexOf(TDblStrList::FileSeparator);
  if (sep < 0) {
    aError = tr("The template \"%1\" holds no links.").arg(aFileName);
    return false;
  }
  fMatchedList.L1 = lines.mid(0, sep);
  fMatchedList.L2 = lines.mid(sep + 1);
  return true;
}
