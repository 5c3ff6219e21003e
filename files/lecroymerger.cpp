#include "files/lecroymerger.h"
#include "data/logcategories.h"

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

// Drops the line end (LF, CR LF or CR) from a line read with any line end.
void chopLineEnd(QByteArray &bytes)
{
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
}

// One line of an input, without its line end: LF, CR LF or a CR alone ends it, as
// the text reader ends the lines of a file saved with CRs only. A failed read is no
// end of the file: it sets `failed`, since atEnd stays false after it. So does a
// line longer than the text reader's head may be: an input without line ends is no
// channel file and is not read whole into memory.
QByteArray readLine(QFile &file, bool &failed)
{
    QByteArray bytes;
    const LineRead read = readBoundedLine(file, bytes, TextLogReader::defaultHeadLimit, LineEnds::AnyLineEnd);
    if (read == LineRead::Failed || read == LineRead::TooLong) {
        if (read == LineRead::TooLong)
            qCDebug(lcFiles) << "Слишком длинная строка в файле:" << file.fileName();
        failed = true;
        return QByteArray();
    }
    chopLineEnd(bytes);
    return bytes;
}

enum class Block { None, Passed, NoColumnLine, Failed };

// Passes over the block of an input that is a LeCroy export, its column line
// included (`bytes` and `lines` what it took). Any other input stays at its start.
// An export whose column line does not come within the bound cannot be read by its
// rules: NoColumnLine.
Block passExportHeader(QFile &file, qint64 &bytes, qint64 &lines)
{
    bytes = 0;
    lines = 0;
    const QByteArray start = file.peek(9);
    if (!isExportTitle(start.constData(), start.constData() + start.size()))
        return Block::None;
    QByteArray line;
    for (;;) {
        const LineRead read = readBoundedLine(file, line, exportHeaderLimit - bytes, LineEnds::AnyLineEnd);
        if (read == LineRead::Failed)
            return Block::Failed;
        // The end of the input, or a line past what is left of the bound.
        if (read != LineRead::Line)
            return Block::NoColumnLine;
        const bool title = bytes == 0;
        bytes += line.size();
        ++lines;
        const bool ended = line.endsWith('\n') || line.endsWith('\r');
        chopLineEnd(line);
        if (!title && ended && isExportColumnLine(line.constData(), line.constData() + line.size()))
            return Block::Passed;
    }
}

// Whether the input's rows are in the blank form, from the first of its lines (in
// its first megabyte) that holds a separator: the lines that hold none are then rows
// of an empty time and value, as they always were in that form; in the other forms
// an empty line is passed over, as the text reader passes it. An input without such
// a line is in the blank form.
bool isBlankForm(QFile &file)
{
    const QByteArray bytes = file.peek(1 << 20);
    const char *p = bytes.constData();
    const char *const end = p + bytes.size();
    while (p < end) {
        const char *lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        // A line cut by the sample's end does not count.
        if (lineEnd == end && bytes.size() == (1 << 20))
            break;
        const char separator = rowSeparator(p, lineEnd);
        if (separator)
            return separator == ' ';
        p = lineEnd + 1;
    }
    return true;
}

// One input of the merge, with the form of its rows and its line number.
struct Input
{
    std::unique_ptr<QFile> file;
    bool blankForm = true;
    qint64 line = 0;
};

enum class Row { Taken, End, Failed, NoNumbers, CommaAmbiguous };

// The next row of an input: its time and value, split at the row's separator.
// Blank-form rows are split at every single blank, and a line without a separator
// in a blank-form input is a row of an empty time and value. Rows at a tab, ';' or
// ',' must hold a time and a value that read as numbers (a decimal comma as the text
// reader takes it); empty lines of the other forms are passed over.
Row nextRow(Input &input, QString *time, QString *value, qint64 *bytes)
{
    for (;;) {
        if (input.file->atEnd())
            return Row::End;
        bool failed = false;
        const QByteArray raw = readLine(*input.file, failed);
        if (failed)
            return Row::Failed;
        ++input.line;
        const QString line = CodePage::decode(raw);
        if (bytes)
            *bytes += line.size() + 2;
        const char separator = rowSeparator(raw.constData(), raw.constData() + raw.size());
        // In the blank form a blank anywhere, one at the row's end too, splits the row
        // as that form always split it.
        const bool blankRow = separator == ' '
                              || (input.blankForm && separator != '\t' && (!separator || raw.contains(' ')));
        if (blankRow) {
            splitLine(line, time, value);
            return Row::Taken;
        }
        if (line.isEmpty())
            continue;
        QVector<QStringRef> cells;
        if (separator)
            cells = line.splitRef(QLatin1Char(separator), Qt::KeepEmptyParts);
        bool timeIsNumber = false;
        bool valueIsNumber = false;
        if (cells.size() >= 2) {
            NumberParse::toDouble(cells.at(0).toString(), &timeIsNumber);
            NumberParse::toDouble(cells.at(1).toString(), &valueIsNumber);
        }
        if (!timeIsNumber || !valueIsNumber)
            return Row::NoNumbers;
        // At commas, a further number may as well be the decimals of the value, or
        // the value and the time both cut at their decimal commas: no one reading.
        if (separator == ',') {
            for (int i = 2; i < cells.size(); ++i) {
                bool further = false;
                NumberParse::toDouble(cells.at(i).toString(), &further);
                if (further)
                    return Row::CommaAmbiguous;
            }
        }
        if (time)
            *time = cells.at(0).toString();
        if (value)
            *value = cells.at(1).toString();
        return Row::Taken;
    }
}

} // namespace

char rowSeparator(const char *begin, const char *end)
{
    // A tab or blank at the end of a row separates nothing...
    const char *const rowEnd = end;
    while (end > begin && (end[-1] == '\t' || end[-1] == ' '))
        --end;
    for (const char separator : {'\t', ' '}) {
        if (std::memchr(begin, separator, static_cast<size_t>(end - begin)))
            return separator;
    }
    // ...but a row of the tab form that lost its value after its tab stays one: what is
    // left before the tab is one number, its decimal comma no separator.
    if (std::memchr(end, '\t', static_cast<size_t>(rowEnd - end))) {
        bool number = false;
        NumberParse::toDouble(begin, static_cast<int>(end - begin), &number);
        if (number)
            return '\t';
    }
    for (const char separator : {';', ','}) {
        if (std::memchr(begin, separator, static_cast<size_t>(end - begin)))
            return separator;
    }
    return 0;
}

bool isExportTitle(const char *begin, const char *end)
{
    static const char bom[] = "\xef\xbb\xbf";
    if (end - begin >= 3 && std::memcmp(begin, bom, 3) == 0)
        begin += 3;
    return end - begin >= 6 && std::memcmp(begin, "LECROY", 6) == 0;
}

QString exportWithoutColumnLineText(const QString &path)
{
    return QStringLiteral("Файл \"%1\" начинается как экспорт осциллографа LeCroy, но в нём нет строки "
                          "столбцов \"Time Ampl\" перед данными: по правилам экспорта он не читается.")
        .arg(QDir::toNativeSeparators(path));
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
        Input input;
        qint64 passed = 0;
        const Block block = passExportHeader(*file, passed, input.line);
        if (block == Block::Failed) {
            qCDebug(lcFiles) << "Не удалось прочитать файл:" << path << file->errorString();
            return InputNotOpened;
        }
        if (block == Block::NoColumnLine) {
            const QString text = exportWithoutColumnLineText(path);
            qCDebug(lcFiles) << text;
            if (hooks.failure)
                *hooks.failure = text;
            return ExportWithoutColumnLine;
        }
        if (i == 0)
            firstPassed = passed;
        input.blankForm = isBlankForm(*file);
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
        if (read == Row::NoNumbers || read == Row::CommaAmbiguous) {
            const Input &input = files[failing];
            const QString text =
                (read == Row::NoNumbers
                     ? QStringLiteral("В строке %1 файла \"%2\" нет двух чисел (времени и значения).")
                     : QStringLiteral("В строке %1 файла \"%2\" через запятую записано больше двух чисел: время и "
                                      "значение не отделить от их десятичных запятых."))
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
