#include "files/opendispatch.h"

#include "files/lecroymerger.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>

namespace OpenDispatch {

namespace {

const char tekFirstCell[] = "Record Length";
constexpr int tekFirstCellSize = sizeof tekFirstCell - 1;
const char lecroyTitle[] = "LECROY";
constexpr int lecroyTitleSize = sizeof lecroyTitle - 1;

// Past a UTF-8 byte-order mark.
const char *pastBom(const char *begin, const char *end)
{
    if (end - begin >= 3 && std::memcmp(begin, "\xef\xbb\xbf", 3) == 0)
        return begin + 3;
    return begin;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The first line's first cell, up to its comma, is "Record Length" (blanks aside).
bool isTekFirstLine(const char *begin, const char *end)
{
    begin = pastBom(begin, end);
    const char *comma = std::find(begin, end, ',');
    while (begin < comma && isBlank(*begin))
        ++begin;
    while (comma > begin && isBlank(comma[-1]))
        --comma;
    return comma - begin == tekFirstCellSize && std::memcmp(begin, tekFirstCell, tekFirstCellSize) == 0;
}

// The start of a first line not yet read whole can still begin either layout.
bool mayBeScope(const char *begin, const char *end)
{
    begin = pastBom(begin, end);
    const int lecroy = static_cast<int>(std::min<qint64>(end - begin, lecroyTitleSize));
    if (std::memcmp(begin, lecroyTitle, static_cast<size_t>(lecroy)) == 0)
        return true;
    while (begin < end && isBlank(*begin))
        ++begin;
    const int tek = static_cast<int>(std::min<qint64>(end - begin, tekFirstCellSize));
    return std::memcmp(begin, tekFirstCell, static_cast<size_t>(tek)) == 0;
}

const char *lineEnd(const char *from, const char *end)
{
    for (const char *p = from; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return p;
    }
    return nullptr;
}

// The head, line by line (LF, CR LF or CR ends a line): the first line decides a
// TDS file and whether the file can be an export; an export's column line must come
// within the bound of its block. Almost every file is decided by its first block.
Scope scan(QIODevice &device)
{
    QByteArray bytes;
    int lineStart = 0;
    int scanned = 0;
    std::vector<char> block(16 << 10);
    for (;;) {
        const char *data = bytes.constData();
        const char *end = data + bytes.size();
        const char *nl = lineEnd(data + scanned, end);
        if (!nl) {
            if (lineStart == 0 && !mayBeScope(data, end))
                return Scope::None;
            if (bytes.size() >= LecroyMerger::exportHeaderLimit)
                return Scope::None;
            const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
            if (n > 0) {
                scanned = bytes.size();
                bytes.append(block.data(), static_cast<int>(n));
                continue;
            }
            // The end of the file (or a failed read) ends the last line.
            nl = end;
        }
        const char *line = data + lineStart;
        if (lineStart == 0) {
            if (isTekFirstLine(line, nl))
                return Scope::Tek;
            if (!LecroyMerger::isExportTitle(line, nl))
                return Scope::None;
        } else if (LecroyMerger::isExportColumnLine(line, nl)) {
            return Scope::LeCroy;
        }
        if (nl == end)
            return Scope::None;
        lineStart = static_cast<int>(nl - data) + 1;
        scanned = lineStart;
        if (lineStart >= LecroyMerger::exportHeaderLimit)
            return Scope::None;
    }
}

// The automatic entry's rule for the suffix, in any letter case: the file dialog
// matches its patterns regardless of case and lists Tektronix's "TEK00000.CSV" under
// "*.csv", so what it offers is opened.
int indexForSuffix(const QString &suffix)
{
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("bin"))
        return BinaryLog;
    if (lower == QLatin1String("csv"))
        return TextLog;
    if (lower == QLatin1String("dat"))
        return LeCroyCapture;
    return -1;
}

} // namespace

Scope scopeOf(QIODevice &device)
{
    const bool opened = !device.isOpen();
    if (opened && !device.open(QIODevice::ReadOnly))
        return Scope::None;
    Scope scope = Scope::None;
    if (!device.isSequential() && device.seek(0))
        scope = scan(device);
    if (opened)
        device.close();
    else if (!device.isSequential())
        device.seek(0);
    return scope;
}

int readIndex(int filterIndex, const QString &suffix, QIODevice &device)
{
    if (filterIndex != Automatic && filterIndex != LeCroyCapture && filterIndex != TekCapture)
        return filterIndex;
    const int bySuffix = filterIndex == Automatic ? indexForSuffix(suffix) : filterIndex;
    // A binary log is never looked at as text.
    if (bySuffix == BinaryLog)
        return bySuffix;
    switch (scopeOf(device)) {
    case Scope::LeCroy:
        return LeCroyCapture;
    case Scope::Tek:
        return TekCapture;
    case Scope::None:
        break;
    }
    return bySuffix;
}

int readIndex(int filterIndex, const QString &path)
{
    QFile file(path);
    return readIndex(filterIndex, QFileInfo(path).suffix(), file);
}

} // namespace OpenDispatch
