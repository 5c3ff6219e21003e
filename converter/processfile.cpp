/*
 * Builds output paths and converts one input file per call for a batch run. processFile opens the
 * file through a FileOperations object of its own, checks its channel count against the panel's,
 * and gives channels the panel's names. It then exports a .csd file to the path built by
 * conversionTarget, and returns any failure as text.
 */
#include "converter/processfile.h"

#include "converter/runinputs.h"
#include "data/logparam.h"
#include "files/fileoperations.h"

#include <QFileInfo>

// Example: resultDir "out", preName "A", name "x" and an empty postName give "out/A_x". An empty
// resultDir gives "/A_x"; renamedOutputNote passes one and keeps only the file name.
QString conversionTarget(const QString &resultDir, const QString &preName, const QString &name,
                         const QString &postName)
{
    QString target = resultDir + QLatin1Char('/');
    if (!preName.isEmpty())
        target += preName + QLatin1Char('_');
    target += name;
    if (!postName.isEmpty())
        target += QLatin1Char('_') + postName;
    return target;
}

void applyChannelNames(const QVector<LogParam *> &parameters, const KitInputs &kit)
{
    // Only the first channelCount parameters are renamed, and never more than the file has; a
    // missing or empty name leaves the reader's name.
    const int n = qMin(kit.channelCount, parameters.size());
    for (int i = 0; i < n; ++i) {
        const QString name = kit.names.value(i);
        if (!name.isEmpty() && parameters[i])
            parameters[i]->name = name;
    }
}

QString processFile(const QString &path, const QString &outputName, int fileType, const KitInputs &kit,
                    const QString &resultDir, const QString &preName, const QString &postName)
{
    FileOperations files;
    files.batchMode = true;
    QVector<LogParam *> *list = files.open(path, fileType);
    if (!list)
        return QStringLiteral("Не удалось открыть файл: %1").arg(path);
    if (list->size() != kit.channelCount)
        return QStringLiteral("Несовпадение каналов в файле %1: ожидается %2, получено %3.")
            .arg(path, QString::number(kit.channelCount), QString::number(list->size()));
    // The export takes each row's time from the first parameter's keys, so no plot
    // data is built: a task holds only its file's samples.
    applyChannelNames(*list, kit);
    // The header takes the input's base name even when outputName carries a _2 suffix.
    const QString name = QFileInfo(path).completeBaseName();
    const QPair<int, QString> result = files.exportCsdfFile(QStringLiteral(".csd"), *list, name,
                                                           conversionTarget(resultDir, preName, outputName, postName));
    // A non-zero first element marks a failed export; its text is returned as it is.
    if (result.first != 0)
        return result.second;
    return QString();
}
