/*
 * Maps a device's error string to a short Russian reason and builds the save, open and read
 * messages around it. reason tries the errno table first, then the toolkit patterns, and keeps the
 * trimmed text when neither matches. Each message helper passes its format through withPath, which
 * puts the path and that reason into it.
 */
#include "files/filefailure.h"

#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace FileFailure {

namespace {

struct SystemReason
{
    int code;
    const char *text;
};

const SystemReason systemReasons[] = {
    {ENOSPC, "нет места на диске"},
    {EDQUOT, "превышена дисковая квота"},
    {EACCES, "нет доступа"},
    {EPERM, "операция не разрешена"},
    {EROFS, "папка доступна только для чтения"},
    {ENOENT, "файл или папка не найдены"},
    {ENOTDIR, "часть пути не является папкой"},
    {EISDIR, "по этому пути находится папка"},
    {EFBIG, "файл превышает допустимый размер"},
    {EIO, "ошибка ввода-вывода"},
    {ENAMETOOLONG, "слишком длинное имя файла"},
    {EMFILE, "открыто слишком много файлов"},
    {ETXTBSY, "файл занят"},
    {EBUSY, "файл занят"},
};

// The file layer's own texts (QFile, QSaveFile) that tell of these reasons.
struct ToolkitReason
{
    const char *pattern;
    const char *text;
};

const ToolkitReason toolkitReasons[] = {
    {"^Filename refers to a directory$", "по этому пути находится папка"},
    {"^file to open is a directory$", "по этому пути находится папка"},
    {"^Existing file .* is not writable$", "файл защищён от записи"},
};

QString withPath(const char *what, const QString &path, const QString &errorString)
{
    // QString::arg with two strings replaces %1 and %2 in one pass, so a path that itself holds
    // "%2" is not substituted again.
    return QString::fromUtf8(what).arg(path, reason(errorString));
}

} // namespace

QString reason(const QString &errorString)
{
    const QString text = errorString.trimmed();
    // Qt words some errors itself and takes the others from the system, which may
    // speak the locale's language: both are compared.
    for (const SystemReason &known : systemReasons) {
        // Entries are tried in table order, so the first code whose text matches gives the reason;
        // ETXTBSY and EBUSY share one reason.
        if (text == qt_error_string(known.code) || text == QString::fromLocal8Bit(std::strerror(known.code)).trimmed())
            return QString::fromUtf8(known.text);
    }
    for (const ToolkitReason &known : toolkitReasons) {
        if (QRegularExpression(QString::fromLatin1(known.pattern)).match(text).hasMatch())
            return QString::fromUtf8(known.text);
    }
    // An error string that is empty or only whitespace becomes the generic unknown-error text.
    return text.isEmpty() ? QStringLiteral("неизвестная ошибка") : text;
}

QString saveText(const QString &path, const QString &errorString)
{
    return withPath("Не удалось сохранить файл %1: %2", path, errorString);
}

QString openText(const QString &path, const QString &errorString)
{
    return withPath("Не удалось открыть файл %1: %2", path, errorString);
}

QString readText(const QString &path, const QString &errorString)
{
    return withPath("Не удалось прочитать файл %1: %2", path, errorString);
}

} // namespace FileFailure
