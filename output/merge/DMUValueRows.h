#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TQVContactData;
class TQVDBDataFiller;
class TQVProperty;

// What the merge codes show of one contact: its own columns, its
// company's name, the text of its primary phone, fax and e-mail, the
// address a letter goes to and the values of the property definitions
// asked for. TDMUU resolves every contact code from such a row, whether it
// was taken from a loaded contact record or read for many contacts at
// once by TQVMergeValueReader.
struct TQVMergeValueRow
{
  int NAKey = -1;
  int ConType = 0;
  QString DisplayName;
  QString FirstName;
  QString LastName;
  QString MiddleName;
  QString Salutation;
  QString Gender;
  QString Generation;
  bool Active = false;
  QString Organization;
  QString PrimaryPhone;
  QString PrimaryFax;
  QString PrimaryEmail;
  // The address a letter goes to: the primary mailing address when it has
  // a description, else the contact's first postal entry.
  bool HasAddress = false;
  QString Addr;
  QString City;
  QString State;
  QString Zip;
  QString Country;
  QString Url;
  // The first value of each definition, by definition key. The values
  // belong to the record or to the reader the row came from.
  QHash<int, TQVProperty *> Properties;

  // The row of a loaded record; its organization is the attached
  // company's name, its entries the record's resolved primaries.
  static TQVMergeValueRow OfContact(TQVContactData *aContact);
};

// Reads value rows for many contacts with one statement per part the codes
// need, and only the columns they show: the names (joined with the
// company when a code shows it or a primary entry may be the company's),
// the primary entries joined with their rows, the contact's own addresses
// only where the primary mailing address cannot serve, and the values of
// the definitions named. This is what a merge of thousands of contacts
// reads instead of whole contact records.
class TQVMergeValueReader
{
  Q_DECLARE_TR_FUNCTIONS(TQVMergeValueReader)

public:
  // aCodes are the codes a document uses; person and organization
  // property codes are read only with aWithProperties.
  TQVMergeValueReader(TQVDBDataFiller &aFiller, const QStringList &aCodes, bool aWithProperties);
  ~TQVMergeValueReader();

  // The rows of the persons, companies and projects among aKeys, by key.
  // False with the engine's message in LastError() when a statement
  // fails. Property values live until the next call.
  bool Read(const QList<int> &aKeys, QHash<int, TQVMergeValueRow> &aRows);
  const QString &LastError() const { return fLastError; }

private:
  bool readNames(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows, QHash<int, int> &aCompanies);
  bool readPrimaries(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows, const QHash<int, int> &aCompanies);
  bool readFirstAddresses(QHash<int, TQVMergeValueRow> &aRows, const QList<int> &aKeys);
  bool readProperties(const QString &aIn, QHash<int, TQVMergeValueRow> &aRows);
  bool fail(const QString &aError);

  TQVDBDataFiller &fFiller;
  QStringList fNameColumns;
  bool fActive = false;
  bool fOrganization = false;
  QList<int> fPrimaryTypes;
  bool fAddress = false;
  QStringList fMailingColumns;
  QList<int> fPropDefKeys;
  QStringList fPropColumns;
  std::vector<std::unique_ptr<TQVProperty>> fValues;
  QString fLastError;
};
