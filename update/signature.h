#ifndef VORANTIX_SIGNATURE_H
#define VORANTIX_SIGNATURE_H

#include <QByteArray>
#include <QString>

class QIODevice;

// Signatures of updates: Ed25519 in its pre-hashed form (Ed25519ph, libsodium's
// crypto_sign_init/update/final) over the message
//     <version> "\n" <name> "\n" <the executable's bytes>
// where <version> is the version the publisher ships the file as, so that a file
// signed for one version never passes for another (an old build cannot be replayed
// as a newer one), and <name> is the file's name on the update server (for
// example "VorantixS_64" or "VorantixS_64.exe"), so that a build made for one
// system never passes for another's. Neither may hold a line end, which keeps the
// message unambiguous. The pre-hash lets the file be read in pieces, never whole.
namespace UpdateSignature {

constexpr int signatureBytes = 64;
constexpr int publicKeyBytes = 32;
constexpr int secretKeyBytes = 64;

// True when signature is the publisher's signature of the device's whole content
// (read from its start) shipped as version under name. A key or signature of the
// wrong size, a version or name with a line end, an empty name, or a device that
// cannot be read to its end never verifies.
bool verifyDevice(const QString &version, const QString &name, QIODevice &file, const QByteArray &signature,
                  const QByteArray &publicKey);
// The same for the file at path.
bool verifyFile(const QString &version, const QString &name, const QString &path, const QByteArray &signature,
                const QByteArray &publicKey);

// The signature of the file at path as version under name (for the publisher's
// tool and the tests); empty when the file cannot be read, the key is not 64
// bytes, or the version or name is not one the message can carry.
QByteArray signFile(const QString &version, const QString &name, const QString &path, const QByteArray &secretKey);

} // namespace UpdateSignature

#endif
