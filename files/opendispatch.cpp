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

const char tdsFirstLabel[] = "Record Length";
constexpr int tdsFirstLabelSize = sizeof tdsFirstLabel - 1;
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

// The start of a first line not yet read whole can still begin either layout.
bool mayBeScope(const char *begin, const char *end)
{
    begin = pastBom(begin, end);
    const int lecroy = static_cast<int>(std::min<qint64>(end - begin, lecroyTitleSize));
    if (std::memcmp(begin, lecroyTitle, static_cast<size_t>(lecroy)) == 0)
        return true;
    while (begin < end && isBlank(*begin))
        ++begin;
    const int tds = static_cast<int>(std::min<qint64>(end - begin, tdsFirstLabelSize));
    return std::memcmp(begin, tdsFirstLabel, static_cast<size_t>(tds)) == 0;
}

const char *lineEnd(const char *from, const char *end)
{
    for (const char *p = from; p < end; ++p) {
        if (*p == '\n' || *p == '\r')
            return p;
    }
    return nullptr;
}

// The head's first two lines (LF, CR LF or CR ends a line, the end of the file the
// last): a LeCroy export is known by its title, a TDS file by the labels of both
// lines. Almost every file is decided by its first block; the bytes are searched
// for line ends once, from where the search stopped before.
Scope scan(QIODevice &device)
{
    QByteArray bytes;
    std::vector<char> block(16 << 10);
    int searched = 0;
    int firstEnd = -1;
    int secondStart = -1;
    bool atEnd = false;
    for (;;) {
        const char *data = bytes.constData();
        const int size = bytes.size();
        if (LecroyMerger::isExportTitle(data, data + size))
            return Scope::LeCroy;
        const int begin = static_cast<int>(pastBom(data, data + size) - data);
        if (firstEnd < 0) {
            const char *found = lineEnd(data + std::max(searched, begin), data + size);
            searched = found ? static_cast<int>(found - data) : size;
            if (found || atEnd)
                firstEnd = searched;
            if (!mayBeScope(data, data + searched))
                return Scope::None;
        }
        // The second line starts past the first one's LF, CR LF or CR.
        if (firstEnd >= 0 && secondStart < 0 && (firstEnd + 1 < size || atEnd)) {
            secondStart = std::min(firstEnd + 1, size);
            if (secondStart < size && data[firstEnd] == '\r' && data[secondStart] == '\n')
                ++secondStart;
            searched = secondStart;
        }
        if (secondStart >= 0) {
            const char *found = lineEnd(data + searched, data + size);
            searched = found ? static_cast<int>(found - data) : size;
            if (found || atEnd) {
                const QString first = QString::fromLatin1(data + begin, firstEnd - begin);
                const QString second = QString::fromLatin1(data + secondStart, searched - secondStart);
                return isTdsHead(first, second) ? Scope::Tek : Scope::None;
            }
        }
        if (atEnd || size >= LecroyMerger::exportHeaderLimit)
            return Scope::None;
        const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
        // The end of the file, or a failed read, ends the last line.
        if (n <= 0)
            atEnd = true;
        else
            bytes.append(block.data(), static_cast<int>(n));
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

bool isTdsHead(const QString &firstLine, const QString &secondLine)
{
    const auto label = [](const QString &line) { return line.left(line.indexOf(QLatin1Char(','))).trimmed(); };
    return label(firstLine) == QLatin1String(tdsFirstLabel) && label(secondLine) == QLatin1String("Sample Interval");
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
