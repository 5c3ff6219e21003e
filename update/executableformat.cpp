#include "update/executableformat.h"

#include <QCoreApplication>
#include <QFile>

#if defined(__ELF__)
#include <elf.h>
#endif

namespace ExecutableFormat {

namespace {

// e_ident (16 bytes), e_type and e_machine: the same place in 32- and 64-bit
// ELF headers.
constexpr int identifyingBytes = 20;

QByteArray readHeader(QIODevice &file)
{
    if (!file.isReadable() || !file.seek(0))
        return QByteArray();
    return file.read(identifyingBytes);
}

#if defined(__ELF__)
static_assert(EI_NIDENT + 4 == identifyingBytes, "ELF identification size");
constexpr int typeOffset = EI_NIDENT;
constexpr int machineOffset = EI_NIDENT + 2;

int halfWord(const QByteArray &header, int offset)
{
    const auto low = static_cast<unsigned char>(header.at(header.at(EI_DATA) == ELFDATA2MSB ? offset + 1 : offset));
    const auto high = static_cast<unsigned char>(header.at(header.at(EI_DATA) == ELFDATA2MSB ? offset : offset + 1));
    return low | high << 8;
}
#endif

} // namespace

QByteArray runningHeader()
{
    // The kernel's link to the running image: still that file when it has been
    // renamed or replaced since the start (a second update without a restart).
    QFile self(QStringLiteral("/proc/self/exe"));
    if (!self.open(QIODevice::ReadOnly)) {
        self.setFileName(QCoreApplication::applicationFilePath());
        if (!self.open(QIODevice::ReadOnly))
            return QByteArray();
    }
    return readHeader(self);
}

bool runsHere(QIODevice &file)
{
#if defined(__ELF__)
    static const QByteArray running = runningHeader();
    const QByteArray header = readHeader(file);
    if (running.size() != identifyingBytes || header.size() != identifyingBytes)
        return false;
    if (!header.startsWith(QByteArray(ELFMAG, SELFMAG)) || header.at(EI_VERSION) != EV_CURRENT)
        return false;
    if (header.at(EI_CLASS) != running.at(EI_CLASS) || header.at(EI_DATA) != running.at(EI_DATA))
        return false;
    const int type = halfWord(header, typeOffset);
    return (type == ET_EXEC || type == ET_DYN) && halfWord(header, machineOffset) == halfWord(running, machineOffset);
#else
    Q_UNUSED(file)
    return true;
#endif
}

} // namespace ExecutableFormat
