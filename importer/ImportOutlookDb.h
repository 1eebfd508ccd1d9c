#pragma once

#include "ImportSource.h"

#include <QCoreApplication>
#include <QList>
#include <QStringList>
#include <memory>

class TOLApiApplication;
class TOLApiNamespace;
class TOLApiItem;

// The contacts of the user's default contacts folder in the post office,
// with 65 fixed columns; on request the appointments, journal entries and
// tasks that belong to the current contact become its history notes.
// Contact properties are the item's named properties ("FullName",
// "Email1Address"); an item's links to contacts are the entry ids in its
// property "Links", one per line.
class TImportOutLook : public TQVRowSource
{
  Q_DECLARE_TR_FUNCTIONS(TImportOutLook)

public:
  // Connects the application when it is not yet (asking through its
  // prompt) and reads the contacts folder; when that fails LastError holds
  // the reason and the reader has no contacts. aProgress (optional) shows
  // the filling of the name list and may stop it.
  TImportOutLook(TOLApiApplication &aApplication, TQVImportProgress *aProgress = nullptr);
  ~TImportOutLook() override;

  // The number outside the columns that gives the contact's creation time.
  static constexpr int kCreationTimeIndex = 201;
  static const QStringList &ColumnNames();

  void GetColumns(QStringList &ColNames) override;
  int GetContactNumber() override;
  void StartFirst() override;
  void MoveNext() override;
  bool GetByIndex(int aIndex, QString &aResult) override;
  // Raises TQVMailError when a folder cannot be read: the run then shows
  // the reason and leaves that row unsaved.
  void Histories(TQVPersonData *PersonTCD) override;

  const QStringList &AllContactsList() const { return fAllContactsList; }
  int Iterator() const { return fIterator; }

private:
  void FillAllContactsList(TQVImportProgress *aProgress);
  QString property(const TOLApiItem &aItem, const QString &aName) const;

  TOLApiApplication &fOutLookApp;
  std::shared_ptr<TOLApiNamespace> fNameSpace;
  QList<std::shared_ptr<TOLApiItem>> fContacts;
  std::shared_ptr<TOLApiItem> fItems;
  int fIterator = 1;
  QStringList fAllContactsList;
};
