// The publisher's signing tool for updates.
//
//   vorantix_updatesign keygen <secret-key-file>
//       makes a key pair, writes the 64-byte secret key (keep it off the server)
//       and prints the public key for -DVORANTIX_UPDATE_PUBLIC_KEY=...
//   vorantix_updatesign sign <secret-key-file> <version> <executable>
//       writes <executable>.sig: the 64-byte signature of the executable as that
//       version, the same version that the first line of version.txt announces,
//       under the executable's own file name, the name it has on the update server
//       (for example VorantixS_64 for Linux, VorantixS_64.exe for Windows).

#include "update/signature.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sodium.h>

#include <cstdio>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vorantix_updatesign keygen <secret-key-file>\n"
                         "       vorantix_updatesign sign <secret-key-file> <version> <executable>\n");
    return 2;
}

bool writeFile(const QString &path, const QByteArray &data, QFile::Permissions permissions)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.setPermissions(permissions);
    return file.write(data) == data.size() && file.flush();
}

} // namespace

int main(int argc, char **argv)
{
    if (sodium_init() < 0)
        return 1;
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (command == QLatin1String("keygen") && argc == 3) {
        QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, '\0');
        QByteArray secretKey(crypto_sign_SECRETKEYBYTES, '\0');
        crypto_sign_keypair(reinterpret_cast<unsigned char *>(publicKey.data()),
                            reinterpret_cast<unsigned char *>(secretKey.data()));
        if (!writeFile(QString::fromLocal8Bit(argv[2]), secretKey, QFile::ReadOwner | QFile::WriteOwner)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        std::printf("%s\n", publicKey.toBase64().constData());
        return 0;
    }
    if (command == QLatin1String("sign") && argc == 5) {
        QFile keyFile(QString::fromLocal8Bit(argv[2]));
        const QByteArray secretKey = keyFile.open(QIODevice::ReadOnly) ? keyFile.readAll() : QByteArray();
        const QString executable = QString::fromLocal8Bit(argv[4]);
        const QByteArray signature = UpdateSignature::signFile(QString::fromLocal8Bit(argv[3]).trimmed(),
                                                               QFileInfo(executable).fileName(), executable, secretKey);
        if (signature.isEmpty()) {
            std::fprintf(stderr, "cannot sign: the secret key must be a 64-byte file, the executable readable "
                                 "and neither the version nor the file name may hold a line end\n");
            return 1;
        }
        if (!writeFile(executable + QStringLiteral(".sig"), signature, QFile::ReadOwner | QFile::WriteOwner
                                                                           | QFile::ReadGroup | QFile::ReadOther)) {
            std::fprintf(stderr, "cannot write %s.sig\n", argv[4]);
            return 1;
        }
        return 0;
    }
    return usage();
}
