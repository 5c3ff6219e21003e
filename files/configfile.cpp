/*
 * Turns parameter lists into the bytes of the config, view and dictionary files and reads those
 * files back. Writing goes from one line per non-null parameter, to header plus lines in the code
 * page, to writeAtomically. Reading goes through readWholeDevice under wholeFileLimit and
 * textLines, then splits each line after the header at ';'. The dictionary differs: plain UTF-8
 * both ways, with no header, read back sorted. Entries read are allocated with new and handed to
 * the caller.
 */
#include "files/configfile.h"

#include "data/configentry.h"
#include "files/wholedevice.h"
#include "data/logparam.h"
#include "platform/codepage.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>

namespace ConfigFile {

namespace {

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

bool readBool(const QString &field)
{
    // Only a case-insensitive "true" reads as true; any other text, an empty field included, reads
    // as false.
    return field.toLower() == QLatin1String("true");
}

// The rest of the device, at most the whole-file bound of these files; false on a
// read error (which readAll would hide) or a larger file, *error then says why.
bool readBytes(QIODevice &device, QByteArray &bytes, bool *readFailed, QString *error)
{
    const bool read = readWholeDevice(device, bytes, wholeFileLimit, error);
    if (readFailed)
        *readFailed = !read;
    return read;
}

QByteArray joinLines(const QString &header, const QStringList &lines)
{
    QString text = header + QLatin1Char('\n');
    for (const QString &line : lines)
        text += line + QLatin1Char('\n');
    return CodePage::encode(text);
}

} // namespace

QString configHeader()
{
    return QStringLiteral("Вкл.;Название;Цвет;iq вкл;iq;Множитель;Альт. ось;Тип данных");
}

QString layoutHeader()
{
    return QStringLiteral("Вкл;Альт. ось;Номер слоя");
}

QString csvPath(const QString &path)
{
    // Both separators count as the folder's end, so a dot inside a folder name is never taken as
    // the suffix: "C:\a.b\log" gives "C:\a.b\log.csv", while "dir/log.bin" gives "dir/log.csv".
    const int slash = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return path.left(dot) + QStringLiteral(".csv");
    return path + QStringLiteral(".csv");
}

bool nameFitsConfig(const QString &name)
{
    for (const QChar c : name) {
        if (c == QLatin1Char(';') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    }
    return true;
}

int firstUnfitName(const QVector<LogParam *> &params)
{
    for (int row = 0; row < params.size(); ++row) {
        if (params.at(row) && !nameFitsConfig(params.at(row)->name))
            return row;
    }
    return -1;
}

QString nameAsShown(const QString &name)
{
    const QChar lineEnd(0x21B5);
    QString shown = name;
    // The pair "\r\n" is replaced first, so a Windows line end becomes one arrow rather than two.
    shown.replace(QLatin1String("\r\n"), QString(lineEnd));
    shown.replace(QLatin1Char('\r'), lineEnd);
    shown.replace(QLatin1Char('\n'), lineEnd);
    return shown;
}

QString unfitNameText(const QString &name, int row, NameFile file)
{
    // row + 1 puts the row into the text counted from 1, so row 0 shows as 1.
    return QStringLiteral("название параметра \"%1\" (строка %2 таблицы) содержит \";\" или перевод строки, "
                          "а в %3 они разделяют поля и строки")
        .arg(nameAsShown(name), QString::number(row + 1),
             file == NameFile::Data ? QStringLiteral("файле данных") : QStringLiteral("файле настроек"));
}

QString firstUnfitNameText(const QVector<LogParam *> &params, NameFile file)
{
    const int row = firstUnfitName(params);
    return row < 0 ? QString() : unfitNameText(params.at(row)->name, row, file);
}

QString configLine(const LogParam &param)
{
    // Fields follow configHeader's order; the colour is written as lower-case "#rrggbb", and the
    // multiplier with up to six significant digits, so 0.1234567 is written as 0.123457.
    const QStringList fields = {boolText(param.enabled),
                                param.name,
                                param.colour.name(QColor::HexRgb).toLower(),
                                boolText(param.iqEnabled),
                                QString::number(param.iq),
                                QString::number(param.multiplier, 'g', 6),
                                boolText(param.altAxis),
                                param.dataType};
    return fields.join(QLatin1Char(';'));
}

QString layoutLine(const LogParam &param)
{
    return boolText(param.enabled) + QLatin1Char(';') + boolText(param.altAxis) + QLatin1Char(';') +
           QString::number(param.layer);
}

QByteArray configBytes(const QVector<LogParam *> &params)
{
    QStringList lines;
    for (const LogParam *param : params)
        if (param)
            lines.append(configLine(*param));
    return joinLines(configHeader(), lines);
}

QByteArray layoutBytes(const QVector<LogParam *> &params)
{
    QStringList lines;
    for (const LogParam *param : params)
        if (param)
            lines.append(layoutLine(*param));
    return joinLines(layoutHeader(), lines);
}

QByteArray dictionaryBytes(const QVector<LogParam *> &params)
{
    QByteArray bytes;
    for (const LogParam *param : params) {
        // Parameters with no name are left out, so the dictionary never holds an empty line.
        if (!param || param->name.isEmpty())
            continue;
        bytes += param->name.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error, bool *openFailed)
{
    // *openFailed starts false, so it ends true only when open itself failed, never after a write
    // or commit failure.
    if (openFailed)
        *openFailed = false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        if (openFailed)
            *openFailed = true;
        return false;
    }
    // QSaveFile::commit does not see an error of the final flush of its buffer (the
    // close inside it drops it), so the buffer is flushed and checked here first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

QStringList textLines(const QByteArray &bytes)
{
    QStringList lines = CodePage::decode(bytes).split(QLatin1Char('\n'));
    // A final line end (or an empty file) does not start a further line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Only one trailing "\r" is dropped per line, so "a\r\r" keeps one "\r", and a "\r" inside a
    // line stays.
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

ConfigEntry configEntry(const QStringList &fields)
{
    ConfigEntry entry;
    // A missing field reads as empty: false for the flags, 0 for iq and multiplier, and an invalid
    // QColor for the colour.
    const auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    entry.enabled = readBool(field(0));
    entry.name = field(1);
    entry.colour = QColor(field(2));
    entry.iqEnabled = readBool(field(3));
    entry.iq = field(4).toInt();
    entry.multiplier = field(5).toDouble();
    entry.altAxis = readBool(field(6));
    // A seven-field line still loads, with dataType left at ConfigEntry's default.
    if (fields.size() >= 8)
        entry.dataType = fields.at(7);
    return entry;
}

QVector<ConfigEntry *> readConfig(QIODevice &device, bool *readFailed, QString *error)
{
    QVector<ConfigEntry *> entries;
    QByteArray bytes;
    if (!readBytes(device, bytes, readFailed, error))
        return entries;
    const QStringList lines = textLines(bytes);
    // Index 0 is the header and is never parsed, whatever it holds.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(';'), Qt::KeepEmptyParts);
        // Lines under seven fields (an empty line gives one field) are skipped silently rather
        // than failing the file, unlike readLayout.
        if (fields.size() < 7)
            continue;
        entries.append(new ConfigEntry(configEntry(fields)));
    }
    return entries;
}

bool readLayout(QIODevice &device, QVector<ConfigEntry *> *entries, bool *readFailed, QString *error)
{
    QVector<ConfigEntry *> read;
    // *entries is cleared before reading, so on every false return the caller sees an empty list
    // rather than its old entries.
    if (entries)
        entries->clear();
    QByteArray bytes;
    if (!readBytes(device, bytes, readFailed, error))
        return false;
    const QStringList lines = textLines(bytes);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines.at(i).split(QLatin1Char(';'), Qt::KeepEmptyParts);
        auto *entry = new ConfigEntry;
        if (fields.size() == 3) {
            entry->enabled = readBool(fields.at(0));
            entry->altAxis = readBool(fields.at(1));
            entry->layer = fields.at(2).toInt();
        } else if (fields.size() == 2) {
            entry->enabled = true;
            entry->altAxis = readBool(fields.at(0));
            entry->layer = fields.at(1).toInt();
        } else {
            // One bad line drops every entry read so far, so a view is taken whole or not at all.
            delete entry;
            qDeleteAll(read);
            if (entries)
                entries->clear();
            return false;
        }
        read.append(entry);
    }
    // Only a full read hands the entries over; with entries null they are deleted, and the call
    // then only checks the file.
    if (entries)
        *entries = read;
    else
        qDeleteAll(read);
    return true;
}

QStringList readDictionary(const QByteArray &bytes)
{
    QStringList names;
    // Unlike textLines, the bytes are always taken as UTF-8; empty lines, blank ones between names
    // included, are dropped.
    const QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            names.append(line);
    }
    names.sort(Qt::CaseInsensitive);
    return names;
}

bool readDictionary(QIODevice &device, QStringList *names, QString *error)
{
    QByteArray bytes;
    if (!readWholeDevice(device, bytes, wholeFileLimit, error))
        return false;
    // A byte-order mark is no part of the first name (as a text stream reads it).
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    // With names null the file is still read, and true tells only that it could be read.
    if (names)
        *names = readDictionary(bytes);
    return true;
}

bool loadDictionary(QFile &file, QStringList *names, QString *error)
{
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Файл словаря не открылся");
        return false;
    }
    QString reason;
    if (!readDictionary(file, names, &reason)) {
        if (error)
            *error = QStringLiteral("Не удалось прочитать файл словаря: ") + reason;
        return false;
    }
    return true;
}

RowCount countRows(QIODevice &device)
{
    RowCount result;
    QByteArray bytes;
    // Read whole, as the config import reads it: a read error is no end of the file,
    // and a file past the bound is no config.
    if (!readWholeDevice(device, bytes, wholeFileLimit, &result.error))
        return result;
    // Every line after the header counts, blank ones too; qMax keeps an empty file at 0 rather
    // than -1.
    result.rows = qMax(0, textLines(bytes).size() - 1);
    result.outcome = RowCount::Outcome::Counted;
    return result;
}

RowCount countRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        RowCount result;
        result.error = file.errorString();
        return result;
    }
    return countRows(file);
}

} // namespace ConfigFile
