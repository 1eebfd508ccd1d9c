#pragma once

#include "VZUtils.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <vector>

class TQVDBDataFiller;

// The database's words the link tree and the run name fields by (option
// codes 2001 and on); the built-in words until a database gives its own.
struct TQVImportLabels
{
  QString Person = QStringLiteral("Person");
  QString Organisation = QStringLiteral("Organization");
  QString Salutation = QStringLiteral("Salutation");
  QString FirstName = QStringLiteral("First Name");
  QString MiddleName = QStringLiteral("Middle Name");
  QString LastName = QStringLiteral("Last Name");
  QString GenQual = QStringLiteral("Generational Qualifier");
  QString DisplayName = QStringLiteral("Display Name");
  QString Gender = QStringLiteral("Gender");
  QString CountryCode = QStringLiteral("Country Code");
  QString AreaCode = QStringLiteral("Area Code");
  QString Phone = QStringLiteral("Phone");
  QString Ext = QStringLiteral("Ext");
  QString Address = QStringLiteral("Address");
  QString City = QStringLiteral("City");
  QString State = QStringLiteral("State");
  QString PostalCode = QStringLiteral("Postal Code");
  QString Country = QStringLiteral("Country");
  QString Email = QStringLiteral("Email");
  QString WebSite = QStringLiteral("Web Site");

  static TQVImportLabels FromDatabase(TQVDBDataFiller *aFiller);

  QString PersonAddresses() const { return Person + QStringLiteral(" Addresses"); }
  QString PersonPhones() const { return Person + QStringLiteral(" Phones"); }
  QString PersonProperties() const { return Person + QStringLiteral(" Properties"); }
  QString OrgAddresses() const { return Organisation + QStringLiteral(" Addresses"); }
  QString OrgPhones() const { return Organisation + QStringLiteral(" Phones"); }
  QString OrgProperties() const { return Organisation + QStringLiteral(" Properties"); }
  // The fields under each address kind and each phone kind, in tree order.
  QStringList AddressFields() const
  {
    return {Address, Address + QStringLiteral(" 2"), City, State, PostalCode, Country, Email, WebSite};
  }
  QStringList PhoneFields() const { return {CountryCode, AreaCode, Phone, Ext}; }
  QStringList TopFields() const
  {
    return {Salutation, FirstName, MiddleName, LastName, GenQual, DisplayName, Gender, QStringLiteral("Comment"),
            Organisation};
  }
};

// One node of the destination tree: a branch (it has children) or a field.
struct TQVLinkNode
{
  QString Label;
  // The linked source column's name and position (from 0); -1: no link.
  QString Linked;
  int Position = -1;
  // The property definition of a property field; -1 for other fields.
  int PropDefKey = -1;
  std::vector<TQVLinkNode> Children;

  bool IsField() const { return Children.empty(); }
  bool IsLinked() const { return Position >= 0; }
};

// A property tab as the tree shows it: its name and its definitions
// (description, key), linked-contact fields left out.
struct TQVLinkPropTab
{
  QString Name;
  QList<QPair<QString, int>> Defs;
};

// The link page's model: the source columns, the tree of destination fields
// and the matched list the run reads. A template (.qit) may replace the
// tree's links; then the tree is disabled and the loaded list is used as
// it stands.
class TQVLinkTree
{
  Q_DECLARE_TR_FUNCTIONS(TQVLinkTree)

public:
  // Lays out the tree once (a second call keeps the tree and its links).
  // Kinds and tabs come from the database; empty kind lists give the
  // built-in kinds.
  void Build(const TQVImportLabels &aLabels, QStringList aAddressKinds, QStringList aPhoneKinds,
             const QList<TQVLinkPropTab> &aPersonTabs, const QList<TQVLinkPropTab> &aOrgTabs);
  // The same with the labels, kinds and property tabs of the database.
  void BuildFromDatabase(TQVDBDataFiller *aFiller);
  // The source column names for this run. The first time, every column
  // named as a field is linked to it (LinkSameNames).
  void Init(const QStringList &aSourceFields);
  // Links each field not yet linked to the first column of its name, letter
  // case, blanks and punctuation aside: a top field by its label, a field of
  // a person's kind by kind and label ("Office City"), an organisation's by
  // the organisation word, kind and label ("Organization Office Phone").
  // Returns how many it linked.
  int LinkSameNames();

  const TQVImportLabels &Labels() const { return fLabels; }
  const QStringList &TableFields() const { return fTableFields; }
  std::vector<TQVLinkNode> &Nodes() { return fNodes; }
  // A node by its labels from the top ("Person Addresses", "Office",
  // "City"); nullptr when there is none.
  TQVLinkNode *NodeByPath(const QStringList &aPath);

  // Links a field to the source column of that name (its first
  // occurrence). False with the reason: a branch, a field already linked,
  // an unknown column, or a disabled tree.
  bool Link(TQVLinkNode *aNode, const QString &aColumn, QString &aMessage);
  void Unlink(TQVLinkNode *aNode);
  // A new kind with its fields under the person's or the organisation's
  // address or phone branch; an empty name or one already there adds none.
  TQVLinkNode *AddAddressKind(bool aOrganisation, const QString &aName);
  TQVLinkNode *AddPhoneKind(bool aOrganisation, const QString &aName);

  // The links as the run reads them, in tree order; the tree is read again
  // while it is enabled.
  TDblStrList &GetMatchedFields();
  bool Enabled() const { return fEnabled; }

  // Templates: UTF-8 text in the list's file form. A file that is no valid
  // UTF-8 is read as Windows-1252 (older templates). Loading disables the
  // tree for the program's life.
  bool SaveTemplate(const QString &aFileName, QString &aError);
  bool LoadTemplate(const QString &aFileName, QString &aError);
  static QString TemplateFilter() { return QStringLiteral("QV Import Template (*.qit)|*.qit"); }

private:
  void addBranchChildren(const TQVLinkNode &aNode, const QString &aPath, TDblStrList &aList) const;
  TQVLinkNode makeKind(const QString &aName, const QStringList &aFields) const;
  TQVLinkNode *branch(const QString &aLabel);

  TQVImportLabels fLabels;
  std::vector<TQVLinkNode> fNodes;
  QStringList fTableFields;
  TDblStrList fMatchedList;
  bool fEnabled = true;
};

// The separator of the parts of a matched list's name and value.
inline QString QVLinkSep() { return QStringLiteral("|#|"); }
