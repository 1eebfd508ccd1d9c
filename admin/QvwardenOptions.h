#pragma once

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TQVDBDataFiller;

// How an option of the administrator's options editor is held.
enum class TQVAdminOptionKind {
  okText,     // one row, its text
  okBoolean,  // one row, "TRUE" or "FALSE"
  okList,     // one row per entry, in order
  okPassword, // one row, the text kept encoded
};

// One coded option the editor handles: its code, the name every save
// writes into the row, and how it is held.
struct TQVAdminOption
{
  int Code;
  const char *Name;
  TQVAdminOptionKind Kind;
};

// The 56 options of the editor, in the order they are saved (2404 stands
// once: the editor shows it twice, and the Primary Tab's field is the one
// saved).
const QList<TQVAdminOption> &QvwardenOptionTable();
const TQVAdminOption *QvwardenOption(int aCode);

// The database-wide options as the administrator edits them: read from the
// option manager when a database loads, held here while edited, and
// written together in one transaction, so that a failed save leaves the
// database as it was.
class TQvwardenOptions
{
  Q_DECLARE_TR_FUNCTIONS(TQvwardenOptions)

public:
  explicit TQvwardenOptions(TQVDBDataFiller *aDataFiller = nullptr);

  void SetDataFiller(TQVDBDataFiller *aDataFiller) { fDataFiller = aDataFiller; }
  TQVDBDataFiller *DataFiller() const { return fDataFiller; }

  // Everything afresh from the database: each option's row, or its
  // built-in default where it has none.
  void LoadOptions();
  // Writes every option, the lists and the contact summary in one
  // transaction; false with LastError when anything failed (nothing is
  // then changed in the database).
  bool SaveOptions();
  const QString &LastError() const { return fLastError; }

  QString Value(int aCode) const { return fValues.value(aCode); }
  void SetValue(int aCode, const QString &aValue) { fValues.insert(aCode, aValue); }
  bool BooleanValue(int aCode) const { return fValues.value(aCode) == QLatin1String("TRUE"); }
  void SetBooleanValue(int aCode, bool aValue)
  {
    fValues.insert(aCode, aValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
  }
  QStringList List(int aCode) const { return fLists.value(aCode); }
  void SetList(int aCode, const QStringList &aEntries) { fLists.insert(aCode, aEntries); }

  // The directory search account (11004, 11005) is every user's: its
  // password is shown masked only, and a new account reaches the database
  // only after the administrator confirmed it as every user's.
  QString DirectoryUsername() const { return fValues.value(11004); }
  bool HasDirectoryPassword() const { return !fStoredLDAPPassword.isEmpty(); }
  const QString &DirectoryPassword() const { return fStoredLDAPPassword; }
  void SetDirectoryAccount(const QString &aUsername, const QString &aPassword, bool aConfirmedForEveryone);
  bool DirectoryAccountPending() const { return fAccountPending; }

  // Contact summary sections.
  static QStringList AllSections();
  QStringList SelectedSections() const { return fSelectedSections; }
  QStringList AvailableSections() const;
  bool AddSection(const QString &aSection);
  bool RemoveSection(const QString &aSection);
  bool MoveSection(int aFrom, int aTo);
  int SectionHeight(const QString &aSection) const { return fSectionHeights.value(aSection.toUpper()); }
  void SetSectionHeight(const QString &aSection, int aHeight);

private:
  bool saveAll();

  TQVDBDataFiller *fDataFiller;
  QHash<int, QString> fValues;
  QHash<int, QStringList> fLists;
  QString fStoredLDAPPassword; // decoded
  QString fNewLDAPPassword;
  bool fAccountPending = false;
  QStringList fSelectedSections;
  QHash<QString, int> fSectionHeights; // by upper-case name
  QString fLastError;
};
