#pragma once

#include <QStringList>

class TDblStrList;

// The contact picker lives with the contact lists, above the
// data layer; code down here asks for it through this interface, which the
// program installs once its windows exist.

// Which contacts the picker offers.
enum TQVPickContactKind {
  pckAllContacts = 1,
  pckPersons = 2,
  pckCompanies = 3,
  pckProjects = 4,
};

class IQVContactPicker
{
public:
  virtual ~IQVContactPicker();
  // Shows the picker limited to aContactKind; true and the chosen key on
  // OK. With aCheckModifyRight only contacts the user may change are
  // accepted.
  virtual bool PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight) = 0;
  // Several contacts at once: their keys as decimal text, or key and
  // display name, appended to the caller's list. A picker that offers one
  // contact at a time answers with that one.
  virtual bool PickContacts(QStringList &aKeys, int aContactKind, bool aCheckModifyRight);
  virtual bool PickContactPairs(TDblStrList &aPairs, int aContactKind, bool aCheckModifyRight);
};

// Installs the program's picker (not owned); nullptr removes it.
void QVSetContactPicker(IQVContactPicker *aPicker);
IQVContactPicker *QVContactPicker();

// Asks the installed picker. Without one nothing can be chosen: false, and
// aContactKey is left as it was.
bool PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight);
// The same for several contacts; the list is only added to.
bool PickContacts(QStringList &aKeys, int aContactKind, bool aCheckModifyRight);
