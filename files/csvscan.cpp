#include "files/csvscan.h"

#include "files/numberparse.h"
#include "platform/codepage.h"

#include <QIODevice>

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

bool isDataLine(const QString &line, const QString &delimiter, int threshold)
{
    const QStringList parts = line.split(delimiter, Qt::KeepEmptyParts);
    if (threshold >= parts.size())
        return false;
    int numbers = 0;
    for (const QString &part : parts) {
        bool ok = false;
        NumberParse::toDouble(part, &ok);
        if (ok)
            ++numbers;
    }
    return numbers > threshold;
}

int findDataStart(const QStringList &head, const QString &delimiter, int n, int &skipped, QStringList &lines)
{
    const int limit = qMin(head.size(), scanLineLimit);
    for (int threshold = n; threshold >= 1; --threshold) {
        QString previous;
        for (int i = 0; i < limit; ++i) {
            const QString &line = head.at(i);
            if (isDataLine(line, delimiter, threshold)) {
                QString header = previous;
                if (header.isEmpty()) {
                    header = QStringLiteral("TIME");
                    for (int k = 1; k <= n; ++k)
                        header += delimiter + QStringLiteral("CH") + QString::number(k);
                }
                lines.append(header);
                lines.append(line);
                skipped = i;
                return 0;
            }
            previous = line;
        }
    }
    skipped = 0;
    return -1;
}

int findDataStart(QIODevice &file, const QString &delimiter, int n, int &skipped, QStringList &lines)
{
    file.seek(0);
    QByteArray bytes;
    for (int i = 0; i < scanLineLimit && !file.atEnd(); ++i)
        bytes += file.readLine();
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
