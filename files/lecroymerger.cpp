#include "files/lecroymerger.h"
#include "data/logcategories.h"

#include "files/csvscan.h"
#include "files/numberparse.h"
#include "files/progresspoll.h"
#include "files/textlogreader.h"
#include "files/wholedevice.h"
#include "platform/codepage.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <cstring>
#include <memory>
#include <vector>

namespace LecroyMerger {

namespace {

const QRegularExpression &channelPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^C([1-4])([a-zA-Z0-9]+)\\.dat$"));
    return pattern;
}

// One line of an input in the files' code page, without its line end. A failed
// read is no end of the file: it sets `failed`, since atEnd stays false after it.
// So does a line longer than the text reader's head may be: an input without line
// feeds is no channel file and is not read whole into memory.
QString readLine(QFile &file, bool &failed)
{
    QByteArray bytes;
    const LineRead read = readBoundedLine(file, bytes, TextLogReader::defaultHeadLimit);
    if (read == LineRead::Failed || read == LineRead::TooLong) {
        if (read == LineRead::TooLong)
            qCDebug(lcFiles) << "Слишком длинная строка в файле:" << file.fileName();
        failed = true;
        return QString();
    }
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return CodePage::decode(bytes);
}

// Passes over the block of an input that is a LeCroy export, its column line
// included, and returns the bytes passed over (`lines` the lines). Any other input,
// or an export whose column line is not found within the bound, stays at its start (0).
qint64 passExportHeader(QFile &file, bool &failed, qint64 &lines)
{
    lines = 0;
    const QByteArray start = file.peek(9);
    if (!isExportTitle(start.constData(), start.constData() + start.size()))
        return 0;
    qint64 taken = 0;
    QByteArray line;
    for (;;) {
        const LineRead read = readBoundedLine(file, line, exportHeaderLimit - taken);
        if (read == LineRead::Failed) {
            failed = true;
            return 0;
        }
        // The end of the input, or a line past what is left of the bound.
        if (read != LineRead::Line)
            break;
        const bool title = taken == 0;
        taken += line.size();
        ++lines;
        if (!title && line.endsWith('\n') && isExportColumnLine(line.constData(), line.constData() + line.size() - 1))
            return taken;
    }
    lines = 0;
    if (!file.seek(0))
        failed = true;
    return 0;
}

// The separator of an input's rows, as the text reader finds a log's delimiter: from
// the last three of its first lines (those in its first megabyte). A blank when none
// is found; the blank form keeps its own rule (splitLine).
QChar rowSeparator(QFile &file)
{
    constexpr qint64 sample = 1 << 20;
    QByteArray bytes = file.peek(sample);
    // A line cut by the sample's end does not count.
    if (bytes.size() == sample && bytes.contains('\n'))
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    const QStringList lines = decodeLines(bytes, scanLineLimit);
    const int n = lines.size();
    int c1 = 0, c2 = 0, c3 = 0;
    const QString d1 = detectDelimiter(n >= 1 ? lines.at(n - 1) : QString(), c1);
    const QString d2 = detectDelimiter(n >= 2 ? lines.at(n - 2) : QString(), c2);
    const QString d3 = detectDelimiter(n >= 3 ? lines.at(n - 3) : QString(), c3);
    const QString chosen = c1 > c2 ? d1 : c2 > c3 ? d2 : c3 > 0 ? d3 : QString();
    return chosen.isEmpty() ? QLatin1Char(' ') : chosen.at(0);
}

// One input of the merge, with the separator of its rows and its line number.
struct Input
{
    std::unique_ptr<QFile> file;
    QChar separator = QLatin1Char(' ');
    qint64 line = 0;
};

enum class Row { Taken, End, Failed, NoNumbers };

// The next row of an input: its time and value. Blank-separated rows are split at
// every single blank, any line a row. Rows at any other separator are split at it,
// empty lines passed over as the text reader passes them, and each row must hold a
// time and a value that read as numbers.
Row nextRow(Input &input, QString *time, QString *value, qint64 *bytes)
{
    for (;;) {
        if (input.file->atEnd())
            return Row::End;
        bool failed = false;
        const QString line = readLine(*input.file, failed);
        if (failed)
            return Row::Failed;
        ++input.line;
        if (bytes)
            *bytes += line.size() + 2;
        if (input.separator == QLatin1Char(' ')) {
            splitLine(line, time, value);
            return Row::Taken;
        }
        if (line.isEmpty())
            continue;
        const QVector<QStringRef> cells = line.splitRef(input.separator, Qt::KeepEmptyParts);
        bool timeIsNumber = false;
        bool valueIsNumber = false;
        if (cells.size() >= 2) {
            NumberParse::toDouble(cells.at(0).toString(), &timeIsNumber);
            NumberParse::toDouble(cells.at(1).toString(), &valueIsNumber);
        }
        if (!timeIsNumber || !valueIsNumber)
            return Row::NoNumbers;
        if (time)
            *time = cells.at(0).toString();
        if (value)
            *value = cells.at(1).toString();
        return Row::Taken;
    }
}

} // namespace

bool isExportTitle(const char *begin, const char *end)
{
    static const char bom[] = "\xef\xbb\xbf";
    if (end - begin >= 3 && std::memcmp(begin, bom, 3) == 0)
        begin += 3;
    return end - begin >= 6 && std::memcmp(begin, "LECROY", 6) == 0;
}

bool isExportColumnLine(const char *begin, const char *end)
{
    while (end > begin && (end[-1] == '\r' || end[-1] == ' ' || end[-1] == '\t'))
        --end;
    if (end - begin != 9 || std::memcmp(begin, "Time", 4) != 0 || std::memcmp(begin + 5, "Ampl", 4) != 0)
        return false;
    return begin[4] == ' ' || begin[4] == '\t' || begin[4] == ',';
}

bool matchChannelFile(const QString &fileName, QString *channel, QString *name)
{
    const QRegularExpressionMatch match = channelPattern().match(fileName);
    if (channel)
        *channel = match.hasMatch() ? match.captured(1) : QString();
    if (name)
        *name = match.hasMatch() ? match.captured(2) : QString();
    return match.hasMatch();
}

QStringList captureChannelFiles(const QString &chosenPath)
{
    const QFileInfo info(chosenPath);
    QString name;
    if (!matchChannelFile(info.fileName(), nullptr, &name))
        return QStringList();
    const QDir folder(info.path());
    QStringList channels;
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString &candidate : names) {
        QString candidateName;
        if (matchChannelFile(candidate, nullptr, &candidateName) && candidateName == name)
            channels.append(folder.filePath(candidate));
    }
    return channels;
}

QString outputPathFor(const QStringList &inputs)
{
    if (inputs.isEmpty())
        return QString();
    const QFileInfo first(inputs.first());
    QString name;
    matchChannelFile(first.fileName(), nullptr, &name);
    return first.absolutePath() + QStringLiteral("/ALL_") + name + QStringLiteral(".dat");
}

void splitLine(const QString &line, QString *time, QString *value)
{
    const QStringList parts = line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    const bool both = parts.size() >= 2;
    if (time)
        *time = both ? parts.at(0) : QString();
    if (value)
        *value = both ? parts.at(1) : QString();
}

int merge(const QStringList &inputs, QString &outputPath, const Hooks &hooks)
{
    if (inputs.isEmpty()) {
        qCDebug(lcFiles) << "Ошибка: отсутствуют входные файлы";
        return NoInputs;
    }

    const QFileInfo firstInfo(inputs.first());
    const qint64 firstSize = firstInfo.size();
    outputPath = outputPathFor(inputs);

    QString header = QStringLiteral("TIME");
    QString label;
    qint64 firstPassed = 0;
    std::vector<Input> files;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString &path = inputs.at(i);
        const QFileInfo info(path);
        QString channel;
        if (matchChannelFile(info.fileName(), &channel, nullptr))
            header += QStringLiteral(";C") + channel;
        label += i == 0 ? path : QStringLiteral("+") + info.fileName();
        std::unique_ptr<QFile> file = hooks.inputFile ? hooks.inputFile(path) : std::make_unique<QFile>(path);
        if (!file || !file->open(QIODevice::ReadOnly)) {
            qCDebug(lcFiles) << "Не удалось открыть файл для чтения:" << path;
            return InputNotOpened;
        }
        bool headerFailed = false;
        Input input;
        const qint64 passed = passExportHeader(*file, headerFailed, input.line);
        if (headerFailed) {
            qCDebug(lcFiles) << "Не удалось прочитать файл:" << path << file->errorString();
            return InputNotOpened;
        }
        if (i == 0)
            firstPassed = passed;
        input.separator = rowSeparator(*file);
        input.file = std::move(file);
        files.push_back(std::move(input));
    }

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly)) {
        qCDebug(lcFiles) << "Не удалось создать результирующий файл:" << QFileInfo(outputPath).fileName();
        return OutputNotCreated;
    }

    if (hooks.started)
        hooks.started(QStringLiteral("Чтение файла \"%1\"...").arg(label));

    bool writeFailed = false;
    const auto writeLine = [&output, &writeFailed](const QString &line) {
        const QByteArray bytes = CodePage::encode(line) + "\r\n";
        if (output.write(bytes) != bytes.size())
            writeFailed = true;
    };

    writeLine(header);
    qint64 bytesRead = firstPassed;
    while (!writeFailed) {
        if (hooks.progress && hooks.progress->cancelled()) {
            output.cancelWriting();
            qCDebug(lcFiles) << "Объединение файлов отменено:" << outputPath;
            return Cancelled;
        }
        QString time;
        QString value;
        Row read = nextRow(files.front(), &time, &value, &bytesRead);
        if (read == Row::End)
            break;
        size_t failing = 0;
        QString row = time + QLatin1Char(';') + value;
        for (size_t i = 1; i < files.size() && read == Row::Taken; ++i) {
            QString further;
            read = nextRow(files[i], nullptr, &further, nullptr);
            // A further input that has run out gives an empty value.
            if (read == Row::End)
                read = Row::Taken;
            failing = i;
            row += QLatin1Char(';') + further;
        }
        if (read == Row::Failed) {
            for (const Input &input : files) {
                if (input.file->error() != QFileDevice::NoError)
                    qCDebug(lcFiles) << "Не удалось прочитать файл:" << input.file->fileName()
                                     << input.file->errorString();
            }
            output.cancelWriting();
            return InputNotOpened;
        }
        if (read == Row::NoNumbers) {
            const Input &input = files[failing];
            const QString text = QStringLiteral("В строке %1 файла \"%2\" нет двух чисел (времени и значения).")
                                     .arg(input.line)
                                     .arg(QDir::toNativeSeparators(input.file->fileName()));
            qCDebug(lcFiles) << text;
            if (hooks.failure)
                *hooks.failure = text;
            output.cancelWriting();
            return RowWithoutNumbers;
        }
        writeLine(row);
        if (hooks.progress)
            hooks.progress->report(ProgressPoll::percent(static_cast<double>(bytesRead), static_cast<double>(firstSize)));
    }

    files.clear();
    // QSaveFile::commit does not see an error of the final flush of its buffer, so
    // the buffer is flushed and checked first.
    if (writeFailed || !output.flush() || !output.commit()) {
        qCDebug(lcFiles) << "Не удалось создать результирующий файл:" << QFileInfo(outputPath).fileName()
                 << output.errorString();
        output.cancelWriting();
        return OutputNotCreated;
    }
    qCDebug(lcFiles) << "Файл успешно создан:" << outputPath;
    return Written;
}

} // namespace LecroyMerger
