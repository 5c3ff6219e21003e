/*
 * Starts asynchronous write-back with Linux sync_file_range; invalid arguments and other systems
 * make the call do nothing.
 */
#include "platform/writeback.h"

#if defined(__linux__)
#include <fcntl.h>
#endif

void startWriteBack(int descriptor, qint64 offset, qint64 length)
{
#if defined(__linux__)
    if (descriptor >= 0 && offset >= 0 && length > 0)
        ::sync_file_range(descriptor, offset, length, SYNC_FILE_RANGE_WRITE);
#else
    Q_UNUSED(descriptor)
    Q_UNUSED(offset)
    Q_UNUSED(length)
#endif
}
