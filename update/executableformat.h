#ifndef VORANTIX_EXECUTABLEFORMAT_H
#define VORANTIX_EXECUTABLEFORMAT_H

#include <QByteArray>

class QIODevice;

// Whether a downloaded file is an executable that this machine runs, checked
// before it takes the running executable's place: a build for another system
// or processor, even one the publisher signed, would leave the program unable
// to start.
namespace ExecutableFormat {

// On ELF systems: true when the device starts with the ELF header of an
// executable (or position-independent executable) whose class, byte order and
// machine are those of the running program, read from that program's own file.
// Elsewhere no format is checked and this is true.
bool runsHere(QIODevice &file);

// The first bytes of the running program's own file (its ELF header on ELF
// systems); empty when that file cannot be read.
QByteArray runningHeader();

} // namespace ExecutableFormat

#endif
