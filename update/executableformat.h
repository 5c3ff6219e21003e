#ifndef VORANTIX_EXECUTABLEFORMAT_H
#define VORANTIX_EXECUTABLEFORMAT_H

#include <QByteArray>

class QIODevice;

// Whether a downloaded file is an executable that this machine runs, checked
// before it takes the running executable's place: a build for another system
// or processor, even one the publisher signed, would leave the program unable
// to start.
namespace ExecutableFormat {

// On ELF systems: true when the device holds an executable (or position-
// independent executable) whose class, byte order and machine are those of the
// running program, read from that program's own file, that names the same program
// interpreter (the loader) as the running program, has an entry point and has
// loadable segments that all lie within the file (a build cut short is none). A shared
// library or an object file is refused: position-independent executables share
// their file type with shared libraries, but a library names no interpreter (or
// has no entry point), so the loader cannot start it. Elsewhere no format is
// checked and this is true.
bool runsHere(QIODevice &file);

} // namespace ExecutableFormat

#endif
