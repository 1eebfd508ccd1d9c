#pragma once

// The single-choice contact picker lives with the contact lists, above the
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
};

// Installs the program's picker (not owned); nullptr removes it.
void QVSetContactPicker(IQVContactPicker *aPicker);
IQVContactPicker *QVContactPicker();

// Asks the installed picker. Without one nothing can be chosen: false, and
// aContactKey is left as it was.
bool PickContact(int &aContactKey, int aContactKind, bool aCheckModifyRight);
