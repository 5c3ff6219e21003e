#include "files/lecroymerger.h"
#include "data/logcategories.h"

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
// included, and returns the bytes passed over. Any other input, or an export whose
// column line is not found within the bound, stays at its start (0).
qint64 passExportHeader(QFile &file, bool &failed)
{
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
        if (!title && line.endsWith('\n') && isExportColumnLine(line.constData(), line.constData() + line.size() - 1))
            return taken;
    }
    if (!file.seek(0))
        failed = true;
    return 0;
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
    std::vector<std::unique_ptr<QFile>> files;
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
        const qint64 passed = passExportHeader(*file, headerFailed);
        if (headerFailed) {
            qCDebug(lcFiles) << "Не удалось прочитать файл:" << path << file->errorString();
            return InputNotOpened;
        }
        if (i == 0)
            firstPassed = passed;
        files.push_back(std::move(file));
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
    QFile &first = *files.front();
    qint64 bytesRead = firstPassed;
    bool readFailed = false;
    while (!writeFailed && !first.atEnd()) {
        if (hooks.progress && hooks.progress->cancelled()) {
            output.cancelWriting();
            qCDebug(lcFiles) << "Объединение файлов отменено:" << outputPath;
            return Cancelled;
        }
        const QString firstLine = readLine(first, readFailed);
        QString time;
        QString value;
        splitLine(firstLine, &time, &value);
        QString row = time + QLatin1Char(';') + value;
        for (size_t i = 1; i < files.size() && !readFailed; ++i) {
            QString further;
            if (!files[i]->atEnd())
                splitLine(readLine(*files[i], readFailed), nullptr, &further);
            row += QLatin1Char(';') + further;
        }
        if (readFailed) {
            for (const std::unique_ptr<QFile> &input : files) {
                if (input->error() != QFileDevice::NoError)
                    qCDebug(lcFiles) << "Не удалось прочитать файл:" << input->fileName() << input->errorString();
            }
            output.cancelWriting();
            return InputNotOpened;
        }
        bytesRead += firstLine.size() + 2;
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
