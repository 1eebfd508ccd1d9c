#pragma once

#include <QString>

// Encoding of the passwords kept in the settings and in the database:
// Base64 text of a Blowfish encryption keyed from the installation's pass
// phrase. Every program of one database must use the same pass phrase,
// since values stored by one are decoded by the others.
class TQVEncryption
{
public:
  // The stored form of aSource; empty for an empty source, and empty when
  // the installation has no pass phrase (see PassPhrase).
  static QString EncodeString(const QString &aSource);
  // The plain text of a stored form; characters outside the Base64
  // alphabet are skipped and "=" ends the data. A value that was not made
  // by EncodeString decodes to meaningless text.
  static QString DecodeString(const QString &aSource);
  // The plain text of a value stored by the older release: Blowfish keyed
  // with the RIPEMD-256 digest of the pass phrase, chained as the current
  // form, Base64 text. Empty unless the program switched the old form on
  // (only the converters do), and for an empty source.
  static QString OldDecodeString(const QString &aSource);
  static void SetOldFormAvailable(bool aValue);

  // The pass phrase: the environment value QV_PASS_PHRASE when set,
  // otherwise the first line of the installation's file "passphrase"
  // (share/quorvane beside the programs, then the installed data folder).
  // Empty when none is found.
  static QString PassPhrase();
  // The file the pass phrase was read from; empty when it came from the
  // environment or was not found.
  static QString PassPhraseFile();
};
