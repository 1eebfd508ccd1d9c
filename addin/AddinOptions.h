#pragma once

// The user's e-mail options as the add-in keeps them.
struct TQVAddinEmailOptions
{
  bool OLEmailImport = true;
  int OLHandleImport = 1;     // sent mail: 0 always file, 1 ask first, 2 never
  int OLAddContacts = 1;      // 0 automatic, 1 manual choice
  int OLAddOpportunities = 1; // 0 automatic, 1 manual
  int OLPromptCreation = 0;   // 0 create unknown contacts, 1 ask first

  // Reads the five values; false when the key or any value is missing or
  // mistyped (the caller then saves the defaults).
  bool Load();
  // Writes the five values, creating the key; failures are ignored.
  void Save() const;
  // Load, or the defaults saved when loading fails.
  static TQVAddinEmailOptions LoadOrDefaults();
};

// The options dialog's rules on its three choices, windowless: manual
// choice of contacts never creates contacts without asking.
struct TQVOptionsChoice
{
  int Outgoing = 1;
  int AddEmailContacts = 1;
  int PromptContactCreation = 0;
  bool PromptCreationEnabled = true;

  static TQVOptionsChoice FromOptions(const TQVAddinEmailOptions &aOptions);
  void ApplyTo(TQVAddinEmailOptions &aOptions) const;
  void ClickAddEmailContacts(int aIndex);
  void ResetDefaults();
};
