#ifndef VORANTIX_FILEFAILURE_H
#define VORANTIX_FILEFAILURE_H

#include <QString>

// The texts a failed file command is reported with. The reason comes from a device's
// error string: the system's words for the errors a user meets (a full disk, no
// access, a read-only file system, a missing folder) become Russian ones; any other
// text is kept as it stands.
namespace FileFailure {

QString reason(const QString &errorString);

// "Не удалось сохранить файл <path>: <reason>" and its kin for opening and reading.
QString saveText(const QString &path, const QString &errorString);
QString openText(const QString &path, const QString &errorString);
QString readText(const QString &path, const QString &errorString);

} // namespace FileFailure

#endif
