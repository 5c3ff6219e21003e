#include "update/signature.h"

#include <QFile>

#include <sodium.h>

namespace UpdateSignature {

static_assert(signatureBytes == crypto_sign_BYTES, "Ed25519 signature size");
static_assert(publicKeyBytes == crypto_sign_PUBLICKEYBYTES, "Ed25519 public key size");

bool verify(const QByteArray &data, const QByteArray &signature, const QByteArray &publicKey)
{
    if (signature.size() != signatureBytes || publicKey.size() != publicKeyBytes)
        return false;
    // sodium_init is safe to call more than once and from several threads.
    if (sodium_init() < 0)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                       reinterpret_cast<const unsigned char *>(data.constData()),
                                       static_cast<unsigned long long>(data.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData()))
        == 0;
}

bool verifyFile(const QString &path, const QByteArray &signature, const QByteArray &publicKey)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    return verify(data, signature, publicKey);
}

} // namespace UpdateSignature
