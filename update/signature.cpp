/*
 * Signs and verifies update files with libsodium's multi-part Ed25519ph functions. hashMessage is
 * shared by signFile and verifyDevice: both feed the same version-and-name header and then the
 * file's content into a crypto_sign_state. A signature from signFile therefore verifies only for
 * the same version, name and bytes. Size checks on keys and signatures come before any reading.
 */
#include "update/signature.h"

#include <QFile>

#include <sodium.h>

namespace UpdateSignature {

// These assertions tie the header's constants to libsodium's at compile time, so the size checks
// below match what the library reads and writes.
static_assert(signatureBytes == crypto_sign_BYTES, "Ed25519 signature size");
static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES, "Ed25519 public key size");
static_assert(secretKeyBytes == crypto_sign_SECRETKEYBYTES, "Ed25519 secret key size");

namespace {

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Feeds "<version>\n<name>\n" and the device, in pieces from its start, into the
// state; false when the message cannot be formed or the device cannot be read to
// its end.
bool hashMessage(crypto_sign_state *state, const QString &version, const QString &name, QIODevice &file)
{
    // A line end would make the header ambiguous: version "1\nA" with name "B" and version "1"
    // with name "A\nB" would both give "1\nA\nB\n".
    if (name.isEmpty() || version.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\n')))
        return false;
    // sodium_init is safe to call more than once and from several threads.
    if (sodium_init() < 0)
        return false;
    // Seeking to 0 makes the whole content count even when the device's position was elsewhere; a
    // device that cannot seek is refused.
    if (!file.isReadable() || !file.seek(0))
        return false;
    crypto_sign_init(state);
    const QByteArray head = version.toUtf8() + '\n' + name.toUtf8() + '\n';
    crypto_sign_update(state, bytes(head), static_cast<unsigned long long>(head.size()));
    // The content is read in 1 MiB pieces, so memory use stays the same for any file size.
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        // A read of 0 bytes is taken as the end of the content; a negative read fails the whole
        // hash.
        if (got == 0)
            return true;
        crypto_sign_update(state, bytes(piece), static_cast<unsigned long long>(got));
    }
}

} // namespace

bool verifyDevice(const QString &version, const QString &name, QIODevice &file, const QByteArray &signature,
                  const QByteArray &publicKey)
{
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes)
        return false;
    crypto_sign_state state;
    if (!hashMessage(&state, version, name, file))
        return false;
    QByteArray copy = signature; // the verifier takes a non-const buffer
    // crypto_sign_final_verify returns 0 only when the signature matches the hashed message under
    // this key.
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char *>(copy.data()), bytes(publicKey)) == 0;
}

bool verifyFile(const QString &version, const QString &name, const QString &path, const QByteArray &signature,
                const QByteArray &publicKey)
{
    QFile file(path);
    // A file that cannot be opened gives false, the same answer as a wrong signature.
    return file.open(QIODevice::ReadOnly) && verifyDevice(version, name, file, signature, publicKey);
}

QByteArray signFile(const QString &version, const QString &name, const QString &path, const QByteArray &secretKey)
{
    if (secretKey.size() != secretKeyBytes)
        return QByteArray();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    crypto_sign_state state;
    if (!hashMessage(&state, version, name, file))
        return QByteArray();
    QByteArray signature(signatureBytes, '\0');
    // The signature always fills exactly signatureBytes, so the optional length output is not
    // asked for.
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(secretKey));
    return signature;
}

} // namespace UpdateSignature
