#include "files/textlogreader.h"

#include "data/configentry.h"
#include "data/logparam.h"
#include "files/columnmemory.h"
#include "files/csvscan.h"
#include "files/textchunkplan.h"
#include "platform/codepage.h"

#include <QBuffer>
#include <QDebug>
#include <QIODevice>
#include <QTextCodec>
#include <QTime>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

bool isAscii(const char *data, qint64 size)
{
    for (qint64 i = 0; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return false;
    }
    return true;
}

bool isValidUtf8(const char *data, int size)
{
    QTextCodec *utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    utf8->toUnicode(data, size, &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

} // namespace

TextLogReader::TextLogReader(const TextLogOptions &readOptions)
    : options(readOptions),
      dateExpression(QRegularExpression::anchoredPattern(QStringLiteral(
          "([0-2][0-9]|(3[01]))/([0][1-9]|(1[0-2]))/([0-9]{4}) ([0-1][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9]):([0-9]{4})"))),
      formulaSeparators(QStringLiteral("[=/^*]"))
{
}

void TextLogReader::setBlockSize(int bytes)
{
    blockSize = qMax(16, bytes);
}

void TextLogReader::setChunkBytes(qint64 bytes)
{
    chunkBytes = qMax<qint64>(1, bytes);
}

QString TextLogReader::read(QIODevice &device, QVector<LogParam *> *&result, const QVector<ConfigEntry *> *config,
                            const Progress &progress, quint32 &pointCounter)
{
    result = nullptr;
    if (!device.isSequential())
        device.seek(0);
    const QByteArray head = device.peek(4);
    const int bom = CodePage::bomLength(head);
    if (bom == 2 || bom == 4) {
        // UTF-16 and UTF-32 logs are rare; they are turned into UTF-8 once, so that
        // lines and cells can be split on bytes like every other log.
        QTextCodec *wide = QTextCodec::codecForUtfText(head, nullptr);
        QBuffer utf8;
        utf8.setData(wide ? wide->toUnicode(device.readAll()).toUtf8() : QByteArray());
        utf8.open(QIODevice::ReadOnly);
        return readDevice(utf8, result, config, progress, pointCounter);
    }
    return readDevice(device, result, config, progress, pointCounter);
}

QString TextLogReader::readDevice(QIODevice &device, QVector<LogParam *> *&result, const QVector<ConfigEntry *> *config,
                                  const Progress &progress, quint32 &pointCounter)
{
    Layout layout;
    const QString failure = analyseHead(device, layout);
    if (!failure.isEmpty())
        return failure;

    auto *list = new QVector<LogParam *>();
    try {
        const int count = layout.headerCells.size() - layout.leading;
        list->reserve(count);
        graphColourIndex = 0;
        for (int i = 0; i < count; ++i) {
            auto *param = new LogParam;
            param->name = layout.headerCells.at(layout.leading + i);
            param->keysInMsec = layout.keysInMsec;
            list->append(param);
        }
        if (config) {
            const int rows = qMin(config->size(), list->size());
            for (int i = 0; i < rows; ++i)
                list->at(i)->applyConfig(*config->at(i));
        }

        // One exact reservation: the samples are then written without regrowth, and
        // the first-touch cost of fresh pages is paid once for what is really used.
        TextChunkPlan plan(chunkBytes);
        const qint64 rows = countRows(device, layout, &plan);
        if (rows == -2) {
            qDeleteAll(*list);
            delete list;
            return device.errorString();
        }
        // A log of more than one stretch of rows is parsed on several threads.
        size_t threads = 1;
        if (rows >= 0 && plan.chunks().size() > 1 && options.threads != 1) {
            threads = options.threads > 1 ? static_cast<size_t>(options.threads) : ColumnMemory::usableCores();
            threads = std::min(threads, plan.chunks().size());
        }
        if (rows >= 0) {
            std::vector<std::vector<double> *> columns;
            for (LogParam *param : qAsConst(*list)) {
                std::vector<double> storage;
                storage.reserve(static_cast<size_t>(rows));
                ColumnMemory::preferLargePages(storage);
                param->samples.swap(storage);
                columns.push_back(&param->samples);
            }
            if (threads > 1)
                ColumnMemory::sizeColumns(columns, static_cast<size_t>(rows), threads);
        }

        const QString outcome = threads > 1
                                    ? readChunks(device, layout, *list, plan, threads, progress, pointCounter)
                                    : readRows(device, layout, *list, progress, pointCounter);
        if (!outcome.isEmpty()) {
            qDeleteAll(*list);
            delete list;
            return outcome;
        }
    } catch (const std::bad_alloc &) {
        qDeleteAll(*list);
        delete list;
        pending.clear();
        return QStringLiteral("Недостаточно памяти для чтения файла");
    }
    result = list;
    return QString();
}

QString TextLogReader::analyseHead(QIODevice &device, Layout &layout)
{
    layout.size = device.size();
    pending.clear();
    // The head: the first 100 lines, read in blocks; what is read beyond them stays
    // in `pending` for the row pass.
    int lines = 0;
    int headEnd = -1;
    int scanned = 0;
    while (headEnd < 0) {
        const QByteArray block = device.read(qMin<qint64>(blockSize, 1 << 20));
        if (block.isEmpty())
            break;
        pending += block;
        while (headEnd < 0) {
            const int nl = pending.indexOf('\n', scanned);
            if (nl < 0) {
                scanned = pending.size();
                break;
            }
            scanned = nl + 1;
            if (++lines == scanLineLimit)
                headEnd = scanned;
        }
    }
    if (headEnd < 0)
        headEnd = pending.size();
    layout.restPosition = device.isSequential() ? -1 : device.pos();

    const int bom = CodePage::bomLength(pending.left(4));
    const char *headData = pending.constData() + bom;
    const int headSize = headEnd - bom;
    if (isAscii(headData, headSize))
        codec = nullptr;
    else if (isValidUtf8(headData, headSize))
        codec = QTextCodec::codecForName("UTF-8");
    else
        codec = CodePage::codec();
    const QStringList head = decodeLines(pending.left(headEnd));

    layout.format = QStringLiteral("auto");
    QString delimiter;
    int threshold = 0;
    const QStringList firstParts = head.value(0).split(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (firstParts.size() >= 2
        && (firstParts.first() == QStringLiteral("№ точки") || firstParts.first() == QLatin1String("Ticks(X)"))) {
        layout.format = QStringLiteral("log");
        delimiter = QStringLiteral(";");
        threshold = firstParts.size();
    }

    if (delimiter.isEmpty()) {
        const int n = head.size();
        int c1 = 0, c2 = 0, c3 = 0;
        const QString d1 = detectDelimiter(n >= 1 ? head.at(n - 1) : QString(), c1);
        const QString d2 = detectDelimiter(n >= 2 ? head.at(n - 2) : QString(), c2);
        const QString d3 = detectDelimiter(n >= 3 ? head.at(n - 3) : QString(), c3);
        if (c1 > c2) {
            delimiter = d1;
            threshold = c1;
        } else if (c2 > c3) {
            delimiter = d2;
            threshold = c2;
        } else if (c3 > 0) {
            delimiter = d3;
            threshold = c3;
        }
        if (delimiter.isEmpty()) {
            qDebug() << "Delimiter not detected";
            return QStringLiteral("Delimiter not detected");
        }
    }

    int skipped = 0;
    QStringList found;
    const int start = findDataStart(head, delimiter, threshold, skipped, found);
    if (start != 0) {
        qDebug() << "Данные не обнаружены в файле. Код ошибки: " << start;
        return QStringLiteral("Данные не обнаружены в файле. Код ошибки: ") + QString::number(start);
    }
    qDebug() << "Header:" << found.at(0);
    qDebug() << "Data:" << found.at(1);

    layout.delimiter = delimiter.at(0).toLatin1();
    layout.headerCells = found.at(0).split(delimiter.at(0), Qt::KeepEmptyParts);
    const QStringList &cells = layout.headerCells;
    if (cells.size() == 1)
        return QStringLiteral("Формат данных не распознан");
    if (cells.at(1) == QStringLiteral("Время, мсек")) {
        layout.format = QStringLiteral("log");
        layout.leading = 2;
        layout.keysInMsec = 1;
    } else if (cells.at(0) == QLatin1String("Ticks(X)")) {
        layout.format = QStringLiteral("log");
        layout.leading = 2;
        layout.keysInMsec = 0;
    } else {
        layout.leading = 1;
        layout.keysInMsec = 1;
        // A plain change log counts its time in seconds.
        if (options.changeLog)
            layout.keyFactor = 1000;
    }
    if (options.generatedAxis)
        --layout.leading;
    if (layout.leading >= cells.size())
        return QStringLiteral("Указанный диапазон не найден");
    layout.timeColumn = layout.format == QLatin1String("log") ? 1 : 0;

    qDebug() << "start:" << QTime::currentTime();
    int offset = bom;
    for (int i = 0; i < skipped; ++i)
        offset = pending.indexOf('\n', offset) + 1;
    layout.dataOffset = offset;
    return QString();
}

qint64 TextLogReader::countRows(QIODevice &device, const Layout &layout, TextChunkPlan *plan)
{
    if (layout.restPosition < 0)
        return -1;
    qint64 rows = 0;
    qint64 lineLength = 0;
    bool lastWasCr = false;
    // The device position of the bytes being scanned, for the stretches of rows.
    qint64 base = layout.dataOffset;
    auto scan = [&](const char *from, const char *end) {
        const char *p = from;
        while (p < end) {
            const char *nl = static_cast<const char *>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char *stop = nl ? nl : end;
            if (stop > p) {
                lineLength += stop - p;
                lastWasCr = stop[-1] == '\r';
            }
            if (!nl)
                return;
            // A line of nothing but its line end is skipped by the row pass.
            if (lineLength - (lastWasCr ? 1 : 0) > 0)
                ++rows;
            lineLength = 0;
            lastWasCr = false;
            p = nl + 1;
            if (plan)
                plan->lineEnd(base + (p - from), rows);
        }
    };
    if (plan)
        plan->start(layout.dataOffset);
    scan(pending.constData() + layout.dataOffset, pending.constData() + pending.size());
    base = layout.restPosition;
    std::vector<char> block(static_cast<size_t>(blockSize));
    for (;;) {
        const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
        if (n <= 0)
            break;
        scan(block.data(), block.data() + n);
        base += n;
    }
    if (lineLength - (lastWasCr ? 1 : 0) > 0)
        ++rows;
    if (plan)
        plan->finish(base, rows);
    // The row pass must start where the head ended; without that there is no read.
    if (!device.seek(layout.restPosition))
        return -2;
    return rows;
}
