#ifndef VORANTIX_WRITEBACK_H
#define VORANTIX_WRITEBACK_H

#include <QtGlobal>

// Asks the system to start writing a range of an open file to the disk now,
// without waiting for it. A long export that is synced when it is committed then
// finds most of its data already written, and several exports at once keep the
// disk busy while they format rows instead of queueing at the end. Where the
// system has no such request it does nothing.
void startWriteBack(int descriptor, qint64 offset, qint64 length);

#endif
