#pragma once

#include "OLContactSyncRun.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class TQVDBDataFiller;

// The add-in's sync settings: one set for the mail user, kept apart from
// the main program's per-database ones.
class TAddinContactSyncRegRdr : public TOLContactSyncRegRdr
{
public:
  TAddinContactSyncRegRdr();

  static constexpr int DefaultHeight = 689;
  static constexpr int DefaultWidth = 500;
};

// Writes a contact's membership of a group as the add-in does: the next
// key after the largest one, a new control value and the engine's local
// time. A key another writer took meanwhile is tried again with a new one,
// a bounded number of times, since an error a new key cannot cure would
// otherwise repeat for ever.
class TAddinGroupInsert
{
  Q_DECLARE_TR_FUNCTIONS(TAddinGroupInsert)

public:
  explicit TAddinGroupInsert(TQVDBDataFiller *aFiller) : fFiller(aFiller) {}
  virtual ~TAddinGroupInsert() = default;

  static constexpr int MaxAttempts = 5;

  // true when the contact is a member afterwards (also when it was one
  // already); false when the user may not add it or the row could not be
  // written, the reason then in Error().
  bool Insert(int aGroupKey, int aNAKey);
  const QString &Error() const { return fError; }
  // INSERT statements run by the last Insert.
  int Attempts() const { return fAttempts; }

protected:
  // The key for the new row; -1, with the reason, when it cannot be read.
  virtual int NextKey(QString &aError);

private:
  TQVDBDataFiller *fFiller;
  QString fError;
  int fAttempts = 0;
};

// The add-in's contact-folder run: every folder contact without a link
// becomes a new person of the group (no duplicate check), linked to the
// company of exactly its company name, and the folder is compared with
// the group both ways. Contacts are made only with the right to create
// them, and join the group only where the user may add them.
class TAddinContactSyncRun : public TOLContactSyncRun
{
  Q_DECLARE_TR_FUNCTIONS(TAddinContactSyncRun)

public:
  TAddinContactSyncRun(TQVDatamod *aDatamod, TOLApiApplication *aOLApp);
  ~TAddinContactSyncRun() override;

  // Replaces how membership rows are written (the default writes them on
  // the data module's filler).
  void SetGroupInsert(std::unique_ptr<TAddinGroupInsert> aInsert) { fGroupInsert = std::move(aInsert); }

protected:
  bool importItem(const TOLApiItemPtr &aItem) override;
  bool ComparesBothWays() const override { return true; }

private:
  void joinGroup(int aNAKey);

  std::unique_ptr<TAddinGroupInsert> fGroupInsert;
};
