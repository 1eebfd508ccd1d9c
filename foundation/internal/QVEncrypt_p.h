#pragma once

#include <QByteArray>

// The transformation behind TQVEncryption, on bytes.
namespace QVEncryptCore {

// RIPEMD-320 of aData.
QByteArray RipeMD320(const QByteArray &aData);
// The one-byte Blowfish key: the first byte of RIPEMD-320 over the pass
// phrase followed by a 32-bit big-endian counter 0.
quint8 KeyByte(const QByteArray &aPassPhrase);
// One 8-byte block through Blowfish under a key of aKeyLen bytes.
QByteArray BlowfishEncryptBlock(const QByteArray &aKey, const QByteArray &aBlock);
// Whole blocks in cipher-block chaining from the initial block (eight bytes
// 255 encrypted once), a final partial block in 8-bit cipher feedback from
// the last chaining block; as many bytes out as in.
QByteArray Encrypt(const QByteArray &aPlain, const QByteArray &aPassPhrase);
QByteArray Decrypt(const QByteArray &aCipher, const QByteArray &aPassPhrase);

// The older release's form: the same chaining under a key that is the
// whole RIPEMD-256 digest of the pass phrase.
QByteArray OldKey(const QByteArray &aPassPhrase);
QByteArray OldEncrypt(const QByteArray &aPlain, const QByteArray &aPassPhrase);
QByteArray OldDecrypt(const QByteArray &aCipher, const QByteArray &aPassPhrase);

} // namespace QVEncryptCore
