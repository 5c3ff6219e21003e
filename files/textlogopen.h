#ifndef VORANTIX_TEXTLOGOPEN_H
#define VORANTIX_TEXTLOGOPEN_H

#include <QString>

class QFile;
class FileOperations;
struct TextLogOptions;

// The interactive frame around TextLogReader shared by the permanent-log and the
// change-log readers: opening the file, the LeCroy channel question and merge, the
// progress dialog and cancel, the new list in the file layer and "LAST_FILE".
QString readTextLogFile(FileOperations &files, QFile &file, const QString &format, const TextLogOptions &options);

#endif
