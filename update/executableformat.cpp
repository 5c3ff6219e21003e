#include "update/executableformat.h"

#include <QCoreApplication>
#include <QFile>

#if defined(__ELF__)
#include <elf.h>
#include <link.h>

#include <cstring>
#endif

namespace ExecutableFormat {

#if defined(__ELF__)
namespace {

// e_ident (16 bytes), e_type and e_machine: the same place in 32- and 64-bit
// ELF headers.
constexpr int identifyingBytes = EI_NIDENT + 4;
constexpr int typeOffset = EI_NIDENT;
constexpr int machineOffset = EI_NIDENT + 2;
// The longest interpreter path read; the kernel's own bound is the page.
constexpr quint64 interpreterBound = 4096;

// A file that passed the identification checks has the running program's class
// and byte order, so its headers read as this build's own structures.
using FileHeader = ElfW(Ehdr);
using ProgramHeader = ElfW(Phdr);

int halfWord(const QByteArray &header, int offset)
{
    const auto low = static_cast<unsigned char>(header.at(header.at(EI_DATA) == ELFDATA2MSB ? offset + 1 : offset));
    const auto high = static_cast<unsigned char>(header.at(header.at(EI_DATA) == ELFDATA2MSB ? offset : offset + 1));
    return low | high << 8;
}

bool readAt(QIODevice &file, quint64 offset, quint64 size, QByteArray *bytes)
{
    if (offset > quint64(file.size()) || size > quint64(file.size()) - offset || !file.seek(qint64(offset)))
        return false;
    *bytes = file.read(qint64(size));
    return quint64(bytes->size()) == size;
}

// What the loader needs of an executable: the identification bytes, the entry
// point and the program interpreter (empty when none is named).
struct ElfFacts {
    QByteArray identification;
    quint64 entry = 0;
    QByteArray interpreter;
};

// False when the file is no ELF file of this build's class and byte order, or its
// program headers cannot be read, or it has no loadable segment, or one of them
// does not lie within the file: the kernel maps a segment past the end of a file cut
// short as well, and the program dies at its first touch there.
bool readFacts(QIODevice &file, ElfFacts *facts)
{
    QByteArray bytes;
    if (!file.isReadable() || !readAt(file, 0, sizeof(FileHeader), &bytes))
        return false;
    FileHeader header;
    std::memcpy(&header, bytes.constData(), sizeof header);
    facts->identification = bytes.left(identifyingBytes);
    facts->entry = header.e_entry;
    facts->interpreter.clear();
    // PN_XNUM moves the count elsewhere; no executable of the program has that many.
    if (header.e_phnum == 0 || header.e_phnum >= PN_XNUM || header.e_phentsize != sizeof(ProgramHeader))
        return false;
    QByteArray table;
    if (!readAt(file, header.e_phoff, quint64(header.e_phnum) * sizeof(ProgramHeader), &table))
        return false;
    const quint64 size = quint64(file.size());
    int loadable = 0;
    bool interpreterSeen = false;
    for (int i = 0; i < header.e_phnum; ++i) {
        ProgramHeader program;
        std::memcpy(&program, table.constData() + i * sizeof(ProgramHeader), sizeof program);
        if (program.p_type == PT_LOAD) {
            if (program.p_offset > size || program.p_filesz > size - program.p_offset)
                return false;
            ++loadable;
        }
        if (program.p_type != PT_INTERP || interpreterSeen)
            continue;
        // The loader takes the first; its path ends with its terminating zero.
        QByteArray path;
        if (program.p_filesz < 2 || program.p_filesz > interpreterBound
            || !readAt(file, program.p_offset, program.p_filesz, &path) || !path.endsWith('\0')
            || path.indexOf('\0') != path.size() - 1)
            return false;
        path.chop(1);
        facts->interpreter = path;
        interpreterSeen = true;
    }
    return loadable > 0;
}

const ElfFacts *runningFacts()
{
    static const ElfFacts facts = [] {
        ElfFacts read;
        // The kernel's link to the running image: still that file when it has been
        // renamed or replaced since the start (a second update without a restart).
        QFile self(QStringLiteral("/proc/self/exe"));
        if (!self.open(QIODevice::ReadOnly)) {
            self.setFileName(QCoreApplication::applicationFilePath());
            self.open(QIODevice::ReadOnly);
        }
        if (!self.isOpen() || !readFacts(self, &read))
            read.identification.clear();
        return read;
    }();
    return &facts;
}

} // namespace
#endif

bool runsHere(QIODevice &file)
{
#if defined(__ELF__)
    const ElfFacts *running = runningFacts();
    const QByteArray header = file.isReadable() && file.seek(0) ? file.read(identifyingBytes) : QByteArray();
    if (running->identification.size() != identifyingBytes || header.size() != identifyingBytes)
        return false;
    if (!header.startsWith(QByteArray(ELFMAG, SELFMAG)) || header.at(EI_VERSION) != EV_CURRENT)
        return false;
    if (header.at(EI_CLASS) != running->identification.at(EI_CLASS)
        || header.at(EI_DATA) != running->identification.at(EI_DATA))
        return false;
    const int type = halfWord(header, typeOffset);
    if ((type != ET_EXEC && type != ET_DYN)
        || halfWord(header, machineOffset) != halfWord(running->identification, machineOffset))
        return false;
    ElfFacts facts;
    if (!readFacts(file, &facts) || facts.entry == 0)
        return false;
    // A statically linked program names no loader; its update then must be a
    // static executable too, which a shared library never is.
    if (running->interpreter.isEmpty())
        return facts.interpreter.isEmpty() && type == ET_EXEC;
    return facts.interpreter == running->interpreter;
#else
    Q_UNUSED(file)
    return true;
#endif
}

} // namespace ExecutableFormat
