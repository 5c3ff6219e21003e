#include "files/lecroymerger.h"

#include "platform/codepage.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace LecroyMerger {

namespace {

const QRegularExpression &channelPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^C([1-4])([a-zA-Z0-9]+)\\.dat$"));
    return pattern;
}

// One line of an input in the files' code page, without its line end.
QString readLine(QFile &file)
{
    QByteArray bytes = file.readLine();
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return CodePage::decode(bytes);
}

} // namespace

bool matchChannelFile(const QString &fileName, QString *channel, QString *name)
{
    const QRegularExpressionMatch match = channelPattern().match(fileName);
    if (channel)
        *channel = match.hasMatch() ? match.captured(1) : QString();
    if (name)
        *name = match.hasMatch() ? match.captured(2) : QString();
    return match.hasMatch();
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
        qDebug() << "Ошибка: отсутствуют входные файлы";
        return NoInputs;
    }

    const QFileInfo firstInfo(inputs.first());
    const qint64 firstSize = firstInfo.size();
    outputPath = outputPathFor(inputs);

    QString header = QStringLiteral("TIME");
    QString label;
    std::vector<std::unique_ptr<QFile>> files;
    for (int i = 0; i < inputs.size(); ++i) {
        const QString &path = inputs.at(i);
        const QFileInfo info(path);
        QString channel;
        if (matchChannelFile(info.fileName(), &channel, nullptr))
            header += QStringLiteral(";C") + channel;
        label += i == 0 ? path : QStringLiteral("+") + info.fileName();
        auto file = std::make_unique<QFile>(path);
        if (!file->open(QIODevice::ReadOnly)) {
            qDebug() << "Не удалось открыть файл для чтения:" << path;
            return InputNotOpened;
        }
        files.push_back(std::move(file));
    }

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly)) {
        qDebug() << "Не удалось создать результирующий файл:" << QFileInfo(outputPath).fileName();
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
    qint64 bytesRead = 0;
    int lastPercent = 0;
    while (!writeFailed && !first.atEnd()) {
        if (hooks.cancelled && hooks.cancelled()) {
            output.cancelWriting();
            qDebug() << "Объединение файлов отменено:" << outputPath;
            return Cancelled;
        }
        const QString firstLine = readLine(first);
        QString time;
        QString value;
        splitLine(firstLine, &time, &value);
        QString row = time + QLatin1Char(';') + value;
        for (size_t i = 1; i < files.size(); ++i) {
            QString further;
            if (!files[i]->atEnd())
                splitLine(readLine(*files[i]), nullptr, &further);
            row += QLatin1Char(';') + further;
        }
        bytesRead += firstLine.size() + 2;
        writeLine(row);
        if (firstSize > 0) {
            const int percent = int(qMin<qint64>(100, bytesRead * 100 / firstSize));
            if (percent != 0 && percent != lastPercent) {
                lastPercent = percent;
                if (hooks.progress)
                    hooks.progress(percent);
            }
        }
    }

    files.clear();
    // QSaveFile::commit does not see an error of the final flush of its buffer, so
    // the buffer is flushed and checked first.
    if (writeFailed || !output.flush() || !output.commit()) {
        qDebug() << "Не удалось создать результирующий файл:" << QFileInfo(outputPath).fileName()
                 << output.errorString();
        output.cancelWriting();
        return OutputNotCreated;
    }
    qDebug() << "Файл успешно создан:" << outputPath;
    return Written;
}

} // namespace LecroyMerger
