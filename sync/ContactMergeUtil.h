#pragma once

class TQVContactData;
class TQVDBDataFiller;
class TQVPropertyManager;
class TQVProperty;

// Folding an incoming contact into an existing one, as the duplicate
// handling does for "Append data" and "Overwrite data".
class TCMU
{
public:
  TCMU() = delete;

  // Fills the gaps of aMainCD from aMergeCD: empty name fields, addresses
  // and phones whose description the main contact lacks, and property
  // values where the main contact holds none of that definition. A merged
  // property that met a value is taken out of aMergeCD's list. Persons and
  // companies only. aPropMan gives the definitions' views of values that
  // carry no definition (the main contact's filler's when not given).
  static void MergeContacts(TQVContactData *aMainCD, TQVContactData *aMergeCD, TQVPropertyManager *aPropMan = nullptr);

  // Makes aImportCD the stored contact Name_DBKey when it is saved: it takes
  // the key and control value of the stored contact, and each address
  // (same description and kind), phone (same description) and property
  // value (same definition) the key and control value of its stored
  // counterpart. Entries without one are added; the stored contact's other
  // entries stay. False (nothing changed) when the stored contact cannot be
  // read.
  static bool OverwriteContacts(TQVContactData *aImportCD, int Name_DBKey, TQVDBDataFiller *aFiller);

  // The definition's view of a value: its own definition's, else the
  // manager's for its key; 0 when unknown.
  static int PropertyView(const TQVProperty *aProp, TQVPropertyManager *aPropMan);
};
