/*
 * Moves the add-in's e-mail options between the current user's registry settings and memory, and
 * applies the rules behind the options dialog's choices. Loading is all or nothing, and defaults
 * are written back when it fails. A TQVOptionsChoice is filled from the options, changed by clicks
 * and copied back with ApplyTo; the registry sees the result only when Save runs.
 */
#include "AddinOptions.h"

#include "QVAddinNames.h"
#include "QVRegistry.h"

bool TQVAddinEmailOptions::Load()
{
  TQVRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  if (!reg.OpenKeyReadOnly(QVAddinKey::OptionsEmail))
    return false;
  try {
    // The values go into a temporary first, so an exception halfway through leaves the caller's
    // object as it was.
    TQVAddinEmailOptions read;
    read.OLEmailImport = reg.ReadBool(QVAddinValue::OLEmailImport);
    read.OLHandleImport = reg.ReadInteger(QVAddinValue::OLHandleImport);
    read.OLAddContacts = reg.ReadInteger(QVAddinValue::OLAddContacts);
    read.OLAddOpportunities = reg.ReadInteger(QVAddinValue::OLAddOpportunities);
    read.OLPromptCreation = reg.ReadInteger(QVAddinValue::OLPromptCreation);
    *this = read;
    return true;
  } catch (const ERegistryException &) {
    return false;
  }
}

void TQVAddinEmailOptions::Save() const
{
  try {
    TQVRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKey(QVAddinKey::OptionsEmail, true))
      return;
    reg.WriteBool(QVAddinValue::OLEmailImport, OLEmailImport);
    reg.WriteInteger(QVAddinValue::OLHandleImport, OLHandleImport);
    reg.WriteInteger(QVAddinValue::OLAddContacts, OLAddContacts);
    reg.WriteInteger(QVAddinValue::OLAddOpportunities, OLAddOpportunities);
    reg.WriteInteger(QVAddinValue::OLPromptCreation, OLPromptCreation);
  } catch (const ERegistryException &) {
  }
}

TQVAddinEmailOptions TQVAddinEmailOptions::LoadOrDefaults()
{
  TQVAddinEmailOptions options;
  if (!options.Load()) {
    options = TQVAddinEmailOptions();
    options.Save();
  }
  return options;
}

TQVOptionsChoice TQVOptionsChoice::FromOptions(const TQVAddinEmailOptions &aOptions)
{
  TQVOptionsChoice c;
  c.Outgoing = aOptions.OLHandleImport;
  c.AddEmailContacts = aOptions.OLAddContacts;
  c.PromptContactCreation = aOptions.OLPromptCreation;
  c.PromptCreationEnabled = c.AddEmailContacts != 1;
  return c;
}

// Sets three fields only: OLEmailImport and OLAddOpportunities keep what aOptions already held, so
// pass in the loaded options.
void TQVOptionsChoice::ApplyTo(TQVAddinEmailOptions &aOptions) const
{
  aOptions.OLHandleImport = Outgoing;
  aOptions.OLAddContacts = AddEmailContacts;
  aOptions.OLPromptCreation = PromptContactCreation;
}

void TQVOptionsChoice::ClickAddEmailContacts(int aIndex)
{
  AddEmailContacts = aIndex;
  // Manual choice forces asking first and locks the prompt; going back to 0 unlocks it but leaves
  // it at 1, as the earlier value is not remembered.
  if (aIndex == 1) {
    PromptContactCreation = 1;
    PromptCreationEnabled = false;
  } else {
    PromptCreationEnabled = true;
  }
}

void TQVOptionsChoice::ResetDefaults()
{
  Outgoing = 1;
  PromptContactCreation = 0;
  ClickAddEmailContacts(1);
}
