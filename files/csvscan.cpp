#include "files/csvscan.h"

#include "files/numberparse.h"
#include "platform/codepage.h"

#include <QIODevice>

#include <vector>

QString detectDelimiter(const QString &line, int &count)
{
    static const QChar candidates[] = {QLatin1Char(';'), QLatin1Char(' '), QLatin1Char(','), QLatin1Char('\t')};
    QString best;
    count = 0;
    for (const QChar candidate : candidates) {
        const int n = line.count(candidate);
        // Strictly more: a tie stays with the candidate found first.
        if (n > count) {
            count = n;
            best = QString(candidate);
        }
    }
    return best;
}

namespace {

// A space or a control character from tab to carriage return.
bool isBlank(ushort c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the cell reads as a number, exactly as NumberParse::toDouble reads it, but
// without making a string of it in the common cases: a name cannot be a number when
// its first character after blanks is a letter other than those of "inf" and "nan",
// and a short ASCII cell is read from its bytes. A wide head has many such cells.
bool isNumberCell(const QChar *cell, int size)
{
    int first = 0;
    while (first < size && isBlank(cell[first].unicode()))
        ++first;
    if (first == size)
        return false;
    const ushort lead = cell[first].unicode() | 0x20;
    if (lead >= 'a' && lead <= 'z' && lead != 'i' && lead != 'n')
        return false;
    char bytes[64];
    bool ok = false;
    if (size <= int(sizeof bytes)) {
        int i = 0;
        for (; i < size && cell[i].unicode() < 0x80; ++i)
            bytes[i] = static_cast<char>(cell[i].unicode());
        if (i == size) {
            // No number holds a blank between its first and its last character
            // (a cell that a lone CR runs through).
            int last = size;
            while (isBlank(bytes[last - 1]))
                --last;
            for (int k = first; k < last; ++k) {
                if (isBlank(bytes[k]))
                    return false;
            }
            NumberParse::toDouble(bytes, size, &ok);
            return ok;
        }
    }
    NumberParse::toDouble(QString(cell, size), &ok);
    return ok;
}

// The cells of the line at the delimiter and how many of them read as numbers, in
// one pass over the line.
int numberCells(const QString &line, const QString &delimiter, int &parts)
{
    parts = 0;
    int numbers = 0;
    const auto count = [&numbers, &line](int start, int size) {
        if (isNumberCell(line.constData() + start, size))
            ++numbers;
    };
    if (delimiter.isEmpty()) {
        parts = 1;
        count(0, line.size());
        return numbers;
    }
    int start = 0;
    for (;;) {
        const int at = line.indexOf(delimiter, start);
        ++parts;
        count(start, (at < 0 ? line.size() : at) - start);
        if (at < 0)
            break;
        start = at + delimiter.size();
    }
    return numbers;
}

} // namespace

bool isDataLine(const QString &line, const QString &delimiter, int threshold)
{
    int parts = 0;
    const int numbers = numberCells(line, delimiter, parts);
    if (threshold >= parts)
        return false;
    return numbers > threshold;
}

int findDataLine(const QStringList &head, const QString &delimiter, int n)
{
    // A line is a data line at the threshold t when more than t of its cells are
    // numbers (it then has more than t cells too). Trying t = n, n - 1, ..., 1 over
    // the lines in turn therefore picks t = min(n, most numbers in a line - 1) and
    // the first line with more numbers than that: one pass over the lines, not one
    // per threshold.
    const int limit = qMin(head.size(), scanLineLimit);
    std::vector<int> numbers(static_cast<size_t>(qMax(0, limit)));
    int most = 0;
    for (int i = 0; i < limit; ++i) {
        int parts = 0;
        numbers[static_cast<size_t>(i)] = numberCells(head.at(i), delimiter, parts);
        most = qMax(most, numbers[static_cast<size_t>(i)]);
    }
    const int threshold = qMin(n, most - 1);
    if (threshold < 1)
        return -1;
    for (int i = 0; i < limit; ++i) {
        if (numbers[static_cast<size_t>(i)] > threshold)
            return i;
    }
    return -1;
}

QString generatedHeaderCell(int cell)
{
    if (cell == 0)
        return QStringLiteral("TIME");
    // "CH" and the number, written into a string of its exact length.
    int digits = 1;
    for (int rest = cell; rest >= 10; rest /= 10)
        ++digits;
    QString name(2 + digits, Qt::Uninitialized);
    QChar *out = name.data();
    out[0] = QLatin1Char('C');
    out[1] = QLatin1Char('H');
    for (int rest = cell, k = 1 + digits; k >= 2; --k, rest /= 10)
        out[k] = QLatin1Char(static_cast<char>('0' + rest % 10));
    return name;
}

QString generatedHeader(const QString &delimiter, int channels)
{
    QString header = generatedHeaderCell(0);
    for (int k = 1; k <= channels; ++k)
        header += delimiter + generatedHeaderCell(k);
    return header;
}

int findDataStart(const QStringList &head, const QString &delimiter, int n, int &skipped, QStringList &lines)
{
    skipped = 0;
    const int i = findDataLine(head, delimiter, n);
    if (i < 0)
        return -1;
    QString header = i > 0 ? head.at(i - 1) : QString();
    if (header.isEmpty())
        header = generatedHeader(delimiter, n);
    lines.append(header);
    lines.append(head.at(i));
    skipped = i;
    return 0;
}

int findDataStart(QIODevice &file, const QString &delimiter, int n, int &skipped, QStringList &lines)
{
    // The lines are read with a byte bound as well: a file without line feeds must
    // not be read whole.
    constexpr qint64 byteLimit = 16 << 20;
    file.seek(0);
    QByteArray bytes;
    for (int i = 0; i < scanLineLimit && !file.atEnd() && bytes.size() < byteLimit; ++i) {
        const QByteArray line = file.readLine(byteLimit - bytes.size());
        if (line.isEmpty())
            break;
        bytes += line;
    }
    file.seek(0);
    return findDataStart(decodeLines(bytes), delimiter, n, skipped, lines);
}

QStringList decodeLines(const QByteArray &bytes, int maxLines)
{
    QString text = CodePage::decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QStringList lines;
    int start = 0;
    while (start < text.size() && lines.size() < maxLines) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        const int next = end < 0 ? text.size() : end + 1;
        if (end < 0)
            end = text.size();
        if (end > start && text.at(end - 1) == QLatin1Char('\r'))
            --end;
        lines.append(text.mid(start, end - start));
        start = next;
    }
    return lines;
}
