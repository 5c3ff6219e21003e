#ifndef VORANTIX_SIGNATURE_H
#define VORANTIX_SIGNATURE_H

#include <QByteArray>
#include <QString>

// Ed25519 detached signatures (libsodium) of downloaded executables.
namespace UpdateSignature {

constexpr int signatureBytes = 64;
constexpr int publicKeyBytes = 32;

// True when signature is a valid signature of data by the holder of publicKey.
// A key or signature of the wrong size never verifies.
bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey);

// The same for the whole content of a file; false when it cannot be read.
bool verifyFile(const QString &path, const QByteArray &signature, const QByteArray &publicKey);

} // namespace UpdateSignature

#endif
