#pragma once

#include "QVContact.h"
#include "QVContactType.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

class TQVDBDataFiller;

// The one contact a contact window (or the full-add window) holds: loaded
// with all its parts, edited by the tabs, saved when the window closes.
// Saving follows three rules: nothing is written when nothing changed, a
// user without the Modify right writes nothing, and a record whose load
// failed is never written (a part missing from it would be saved as
// deleted or empty).
class TQVContactDisplayRecord
{
  Q_DECLARE_TR_FUNCTIONS(TQVContactDisplayRecord)

public:
  // The fill options of a contact window: every part of the contact.
  static constexpr int ContactDisplayFillOptions = 767;

  enum TSaveResult
  {
    srNothingToSave, // nothing held, nothing changed, or no right: no statement
    srSaved,
    srFailed,        // see LastError; the record keeps the user's input
    srConflict,      // another user changed the same fields since the load:
                     // nothing was written; see SaveConflicts
  };

  TQVContactDisplayRecord();
  ~TQVContactDisplayRecord();

  // Loads a stored contact with the history of the last aHistoryMonths
  // months. False when the contact could not be read whole; LastError then
  // says why and the record is held read-only: it is shown, never saved.
  bool Load(TQVDBDataFiller *aFiller, TQVContactType aType, int aKey, int aHistoryMonths);
  // An empty new contact of the type, to be saved by SaveNew.
  void CreateNew(TQVContactType aType);

  TQVContactType ConType() const { return fCurrentConType; }
  TQVContactData *Contact() const;
  TQVPersonData *Person() const { return fPerson.get(); }
  TQVCompanyData *Company() const { return fCompany.get(); }
  TQVProjectData *Project() const { return fProject.get(); }
  // The person or company, for the company association.
  TQVContactAscCompData *AscComp() const;
  bool QuickAddMode() const { return fQuickAddMode; }
  bool LoadFailed() const { return fLoadFailed; }
  const QString &LastError() const { return fLastError; }

  // Whether the user may write the record; false makes every save a no-op.
  bool CanModify() const { return fCanModify; }
  void SetCanModify(bool aValue) { fCanModify = aValue; }

  // One of the six name values (or a person's company) differs from the
  // values at load.
  bool NameChanged() const;
  // Anything of the record would be written by a save.
  bool HasChanges() const;

  // A phone or property value changed. Synchronisation picks up contacts
  // whose revision is above 0, so the revision becomes at least 1; it is
  // never lowered. Saves of a changed phone do this themselves.
  void MarkRevised();

  // Writes what changed, at once (a committed field of the name tab).
  TSaveResult SaveChanges(TQVDBDataFiller *aFiller);
  // The save on closing: as SaveChanges, with the revision raised by one
  // when the name changed since the load (or the last closing save). A new
  // contact gets revision 1 and the creator.
  TSaveResult SaveOnClose(TQVDBDataFiller *aFiller, const QString &aCreator);

  // The parts of the record whose last save met another user's change of
  // the same fields.
  std::vector<TQVItem *> SaveConflicts() const;
  // The user's choice for every conflict; the next save then writes.
  void ResolveSaveConflicts(TQVConflictChoice aChoice);

  // Key of the record after the last save; -1 before.
  int ContactDBKey() const { return fContactDBKey; }

private:
  void rememberNameValues();
  TSaveResult save(TQVDBDataFiller *aFiller);
  bool phonesChanged() const;
  QString partErrors() const;

  TQVContactType fCurrentConType = ctUnknownConType;
  std::unique_ptr<TQVPersonData> fPerson;
  std::unique_ptr<TQVCompanyData> fCompany;
  std::unique_ptr<TQVProjectData> fProject;
  bool fQuickAddMode = false;
  bool fLoadFailed = false;
  bool fCanModify = true;
  int fContactDBKey = -1;
  QString fLastError;
  // The name values at load
  QString ovSalutation;
  QString ovFirstName;
  QString ovMiddleName;
  QString ovLastName;
  QString ovDisplayName;
  QString ovGender;
  int ovCompanyDBKey = -1;
};
