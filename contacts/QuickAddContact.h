#pragma once

#include "QAFrameValues.h"
#include "QVContactType.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <vector>

class TQVDBDataFiller;
class TQVRegRdr;

// One of the four primary choices of the quick-add window: its items and
// the selected one (-1 none).
struct TQAPrimGroup
{
  QStringList Items;
  int ItemIndex = -1;

  QString SelectedText() const { return ItemIndex >= 0 && ItemIndex < Items.size() ? Items.at(ItemIndex) : QString(); }
  // Takes an item out; the selection stays on the same text when it still
  // exists, else becomes none.
  void RemoveItem(const QString &aText);
};

enum TQAPrimKind { qaPrimPhone = 0, qaPrimFax, qaPrimMailing, qaPrimEmail, qaPrimCount };

// Everything the quick-add page holds when the user saves.
struct TQuickAddInput
{
  TQVContactType ConType = ctPerson;
  QString Salutation, FirstName, MiddleName, LastName, GenQual, Gender, DisplayName;
  bool Active = true;
  // The chosen company's key; -1 for none.
  int CompanyKey = -1;
  std::vector<TQAPhoneValues> Phones;
  std::vector<TQAAddrValues> Addresses;
  std::vector<TQAPropValues> Properties;
  TQAPrimGroup Groups[qaPrimCount];
};

// What happens on "Save" before anything is written: the duplicate
// searches and the company-name question.
enum TQADuplicateOutcome
{
  qadGoOn,          // save
  qadOpenExisting,  // the user chose to edit an existing contact instead
  qadStop,          // the user stopped the save; the page stays as it is
};

// The quick-add page's rules, without its window: the primary choices,
// the duplicate searches, and building and saving the new contact.
class TQuickAddContact
{
  Q_DECLARE_TR_FUNCTIONS(TQuickAddContact)

public:
  // True when the user may create contacts; otherwise the user is told so
  // (by directory name) and the result is false.
  static bool CheckCreateRight(TQVDBDataFiller *aFiller);

  // The item each primary choice of a person ends with: take the company's.
  static QString CompanyItem(TQAPrimKind aKind);

  // The four choices for the descriptions of the rows: a person's end
  // with the company item, selected; a company's start on their first
  // item.
  static void PrepareGroups(TQVContactType aConType, const QStringList &aPhoneDescs, const QStringList &aAddrDescs,
                            TQAPrimGroup aGroups[qaPrimCount]);

  // The empty-display-name message with the database's word for it; empty
  // when the name is filled.
  static QString CheckDisplayName(const TQuickAddInput &aInput);

  // Runs the duplicate searches the settings ask for, then the question
  // about an existing company of that name. aExistingKey is the contact
  // the user chose to edit instead.
  static TQADuplicateOutcome CheckDuplicates(TQVDBDataFiller *aFiller, TQVRegRdr &aRegRdr,
                                             const TQuickAddInput &aInput, int &aExistingKey);

  // Builds the contact from the page and saves it, then joins it to the
  // security group (aQASecrGroupKey, -1 none). The page's primary choices
  // lose the descriptions of blank rows, as the user sees them. False when
  // a value cannot be read or the save fails: aError says why and nothing
  // is written.
  static bool Save(TQVDBDataFiller *aFiller, TQuickAddInput &aInput, int aQASecrGroupKey, const QString &aCreator,
                   int &aNewKey, QString &aError);
};
