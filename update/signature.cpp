#include "update/signature.h"

#include <QFile>

#include <sodium.h>

namespace UpdateSignature {

static_assert(signatureBytes == crypto_sign_BYTES, "Ed25519 signature size");
static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES, "Ed25519 public key size");
static_assert(secretKeyBytes == crypto_sign_SECRETKEYBYTES, "Ed25519 secret key size");

namespace {

const unsigned char *bytes(const QByteArray &data)
{
    return reinterpret_cast<const unsigned char *>(data.constData());
}

// Feeds "<version>\n" and the file, in pieces, into the state; false when the file
// cannot be read to its end.
bool hashMessage(crypto_sign_state *state, const QString &version, const QString &path)
{
    // sodium_init is safe to call more than once and from several threads.
    if (sodium_init() < 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    crypto_sign_init(state);
    const QByteArray head = version.toUtf8() + '\n';
    crypto_sign_update(state, bytes(head), static_cast<unsigned long long>(head.size()));
    QByteArray piece(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        crypto_sign_update(state, bytes(piece), static_cast<unsigned long long>(got));
    }
}

} // namespace

bool verifyFile(const QString &version, const QString &path, const QByteArray &signature,
                const QByteArray &publicKey)
{
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes)
        return false;
    crypto_sign_state state;
    if (!hashMessage(&state, version, path))
        return false;
    QByteArray copy = signature; // the verifier takes a non-const buffer
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char *>(copy.data()), bytes(publicKey)) == 0;
}

QByteArray signFile(const QString &version, const QString &path, const QByteArray &secretKey)
{
    if (secretKey.size() != secretKeyBytes)
        return QByteArray();
    crypto_sign_state state;
    if (!hashMessage(&state, version, path))
        return QByteArray();
    QByteArray signature(signatureBytes, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char *>(signature.data()), nullptr, bytes(secretKey));
    return signature;
}

} // namespace UpdateSignature
