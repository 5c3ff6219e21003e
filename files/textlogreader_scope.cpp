// The text reader's oscilloscope files: CR-only line ends (as older tools resave a
// capture), the header block of a LeCroy ASCII export and the Tektronix TDS/TBS
// 6-column layout.
#include "files/textlogreader.h"

#include "data/logcategories.h"
#include "files/lecroymerger.h"
#include "files/numberparse.h"

#include <QDebug>
#include <QIODevice>

#include <algorithm>
#include <vector>

namespace {

// A view of a device whose line ends are CR only, with every CR handed out as LF:
// the reader's scans all end lines at LF. Positions and size are the source's.
class CrLineEnds : public QIODevice
{
public:
    explicit CrLineEnds(QIODevice &from)
        : source(from)
    {
    }

    bool isSequential() const override { return false; }
    qint64 size() const override { return source.size(); }
    bool seek(qint64 position) override { return QIODevice::seek(position) && source.seek(position); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = source.read(data, maxSize);
        if (n < 0)
            setErrorString(source.errorString());
        else
            std::replace(data, data + n, '\r', '\n');
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &source;
};

// The device, at its start, holds CR and no LF at all. Its first block decides most
// files at once: an LF in it, or no CR, and the file is read as it stands; else the
// rest is searched for an LF. The device is left at its start.
bool onlyCrLineEnds(QIODevice &device)
{
    if (device.isSequential())
        return false;
    constexpr qint64 firstBlock = 1 << 20;
    const QByteArray first = device.peek(firstBlock);
    if (first.contains('\n') || !first.contains('\r'))
        return false;
    bool lineFeed = false;
    std::vector<char> block(static_cast<size_t>(firstBlock));
    for (;;) {
        const qint64 n = device.read(block.data(), firstBlock);
        // A read error is met again, and reported, by the read itself.
        if (n <= 0) {
            lineFeed = n < 0;
            break;
        }
        if (std::find(block.data(), block.data() + n, '\n') != block.data() + n) {
            lineFeed = true;
            break;
        }
    }
    return device.seek(0) && !lineFeed;
}

// The cells of a line of the Tektronix 6-column layout: a label and its value (A, B,
// C in the first rows, empty further down), the time (D), the value (E) and nothing
// after the row's last comma.
bool isTekRow(const QString &line, QString &label, QString &value)
{
    const QVector<QStringRef> cells = line.splitRef(QLatin1Char(','), Qt::KeepEmptyParts);
    if (cells.size() != 6 || !cells.at(5).trimmed().isEmpty())
        return false;
    bool time = false;
    bool sample = false;
    NumberParse::toDouble(cells.at(3).toString(), &time);
    NumberParse::toDouble(cells.at(4).toString(), &sample);
    label = cells.at(0).trimmed().toString();
    value = cells.at(1).trimmed().toString();
    return time && sample;
}

} // namespace

TextLogReader::Result TextLogReader::readLines(QIODevice &device, const QVector<ConfigEntry *> *config,
                                               ProgressPoll *progress, quint32 &pointCounter)
{
    if (!onlyCrLineEnds(device))
        return readDevice(device, config, progress, pointCounter);
    CrLineEnds lines(device);
    lines.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return readDevice(lines, config, progress, pointCounter);
}

TextLogReader::Status TextLogReader::passLecroyHeader(QIODevice &device, Head &head, QString &deviceError)
{
    // The title line, then each line up to the column line, read in blocks into
    // `pending`. Not an export, or no column line within the bound: the head starts
    // at the file's start as for any other log, the bytes read kept for it.
    int lineStart = 0;
    int scanned = 0;
    std::vector<char> block(static_cast<size_t>(qMin(blockSize, 1 << 20)));
    for (;;) {
        // The title is known from its first bytes, a long first line aside.
        if (lineStart == 0 && pending.size() >= 9
            && !LecroyMerger::isExportTitle(pending.constData(), pending.constData() + pending.size()))
            return Status::Read;
        const int nl = pending.indexOf('\n', scanned);
        if (nl < 0) {
            if (pending.size() >= LecroyMerger::exportHeaderLimit)
                return Status::Read;
            const qint64 n = device.read(block.data(), static_cast<qint64>(block.size()));
            if (n < 0) {
                deviceError = device.errorString();
                return Status::ReadFailed;
            }
            if (n == 0)
                return Status::Read;
            scanned = pending.size();
            pending.append(block.data(), static_cast<int>(n));
            continue;
        }
        const char *line = pending.constData() + lineStart;
        const char *end = pending.constData() + nl;
        if (lineStart == 0) {
            if (!LecroyMerger::isExportTitle(line, end))
                return Status::Read;
        } else if (LecroyMerger::isExportColumnLine(line, end)) {
            head.start = lineStart;
            return Status::Read;
        }
        lineStart = nl + 1;
        scanned = lineStart;
        if (lineStart >= LecroyMerger::exportHeaderLimit)
            return Status::Read;
    }
}

bool TextLogReader::takeTekColumns(const Head &head, Layout &layout) const
{
    if (options.scopeLayout != TextLogOptions::ScopeLayout::Tek || head.lines.isEmpty())
        return false;
    // Every line of the head has the shape, and the first names a setting in A.
    QString name;
    for (int i = 0; i < head.lines.size(); ++i) {
        const QString &line = head.lines.at(i);
        if (line.isEmpty())
            continue;
        QString label;
        QString value;
        if (!isTekRow(line, label, value))
            return false;
        if (i == 0) {
            bool number = false;
            NumberParse::toDouble(label, &number);
            if (label.isEmpty() || number)
                return false;
        }
        if (name.isEmpty() && label == QLatin1String("Source"))
            name = value;
    }
    // Without a "Source" row the channel is named as a generated header names it.
    if (name.isEmpty())
        name = QStringLiteral("CH1");
    qCDebug(lcFiles) << "Tektronix 6-column file, channel" << name;

    // Every row is a point, the metadata rows too: no line before the first data line.
    layout.format = Format::Auto;
    layout.delimiterText = QStringLiteral(",");
    layout.delimiter = ',';
    layout.skipped = 0;
    layout.dataOffset = head.bom;
    // Only the time column and the channel have names (the time's shows with a
    // generated axis).
    layout.headerCells = QStringList{QString(), QString(), QString(), QStringLiteral("TIME"), name};
    layout.leading = options.generatedAxis ? 3 : 4;
    layout.keysInMsec = options.keysInSeconds ? 0 : 1;
    if (options.logType == TextLogOptions::LogType::Change && !options.keysInSeconds)
        layout.keyFactor = 1000;
    layout.timeColumn = 3;
    return true;
}
