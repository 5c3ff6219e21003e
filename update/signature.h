#ifndef VORANTIX_SIGNATURE_H
#define VORANTIX_SIGNATURE_H

#include <QByteArray>
#include <QString>

// Signatures of updates: Ed25519 in its pre-hashed form (Ed25519ph, libsodium's
// crypto_sign_init/update/final) over the message
//     <version> "\n" <the executable's bytes>
// where <version> is the version the publisher ships the file as, so that a file
// signed for one version never passes for another (an old build cannot be replayed
// as a newer one). The pre-hash lets the file be read in pieces, never whole.
namespace UpdateSignature {

constexpr int signatureBytes = 64;
constexpr int publicKeyBytes = 32;
constexpr int secretKeyBytes = 64;

// True when signature is the publisher's signature of the file at path shipped as
// version. A key or signature of the wrong size, or a file that cannot be read,
// never verifies.
bool verifyFile(const QString &version, const QString &path, const QByteArray &signature,
                const QByteArray &publicKey);

// The signature of the file at path as version (for the publisher's tool and the
// tests); empty when the file cannot be read or the key is not 64 bytes.
QByteArray signFile(const QString &version, const QString &path, const QByteArray &secretKey);

} // namespace UpdateSignature

#endif
