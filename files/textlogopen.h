#ifndef VORANTIX_TEXTLOGOPEN_H
#define VORANTIX_TEXTLOGOPEN_H

#include "files/textlogreader.h"

#include <QString>

class QFile;
class FileOperations;

// The interactive frame around TextLogReader shared by the permanent-log and the
// change-log readers: opening the file, the LeCroy channel question and merge, the
// progress dialog and cancel, the new list in the file layer and "LAST_FILE".
// The user's text for a reader's result: the empty text when read, "Отмена" when
// cancelled, the device's error text, or the message of the refusal (those of an
// oscilloscope file and of its times name the file at `path`).
QString textLogMessage(const TextLogReader::Result &result, const QString &path = QString());

QString readTextLogFile(FileOperations &files, QFile &file, const QString &format, const TextLogOptions &options);

#endif
