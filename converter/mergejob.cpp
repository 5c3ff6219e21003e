/*
 * Runs the merge on one pool thread, position after position: each panel's file at a position is
 * opened through its own FileOperations, checked against the panel's channel count, given the
 * panel's channel names, and its channels are appended panel after panel into one list, which the
 * first panel's layer exports as a ".csd" file. mergePosition returns false to end the run on an
 * unread input, a channel-count mismatch or a stop. A refused or failed export reports an error
 * and the run goes on. Progress is reported after every position.
 */
#include "converter/mergejob.h"

#include "converter/outputnames.h"
#include "converter/processfile.h"
#include "converter/runinputs.h"
#include "data/logparam.h"
#include "files/fileoperations.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <memory>
#include <vector>

MergeJob::MergeJob(const RunInputs &runInputs, const std::atomic<bool> &stop, Progress onProgress, Error onError,
                   Written onWritten)
    : inputs(runInputs), stopRequested(stop), progress(std::move(onProgress)), error(std::move(onError)),
      written(std::move(onWritten))
{
}

void MergeJob::run()
{
    if (inputs.kits.isEmpty())
        return;
    // The positions are counted from the first panel; merge() has refused a run whose panels hold
    // different numbers of files.
    const int total = inputs.kits.first().files.size();
    for (int i = 0; i < total; ++i) {
        if (!mergePosition(i, total))
            return;
        if (stopRequested.load())
            return;
    }
}

bool MergeJob::mergePosition(int position, int total)
{
    // The file layer objects own what they read; all of it goes when they go.
    std::vector<std::unique_ptr<FileOperations>> layers;
    // These lists are owned by the layers above, so they and the pointers in merged are valid only
    // while layers lives, that is, until this method returns.
    QVector<QVector<LogParam *> *> lists;
    for (const KitInputs &kit : inputs.kits) {
        layers.push_back(std::make_unique<FileOperations>());
        FileOperations &files = *layers.back();
        files.batchMode = true;
        const QString path = kit.files.value(position);
        QVector<LogParam *> *list = files.open(path, kit.fileType);
        if (!list) {
            error(QStringLiteral("Не удалось открыть файл: %1").arg(path));
            return false;
        }
        if (list->size() != kit.channelCount) {
            error(QCoreApplication::translate("CsdConvert", "Некорректное количество каналов. \nФайл: %1 \nКаналов в "
                                                            "файле: %2 \nОжидаемое количество: %3.")
                      .arg(path, QString::number(list->size()), QString::number(kit.channelCount)));
            return false;
        }
        applyChannelNames(*list, kit);
        lists.append(list);
        if (stopRequested.load())
            return false;
    }

    // merged borrows the channels: it only orders them, panel by panel, for the export.
    QVector<LogParam *> merged;
    for (const QVector<LogParam *> *list : qAsConst(lists)) {
        for (LogParam *p : *list) {
            merged.append(p);
            if (stopRequested.load())
                return false;
        }
    }

    const KitInputs &first = inputs.kits.first();
    const QString name = QFileInfo(first.files.value(position)).completeBaseName();
    // With no name given for the position, the output takes the first file's base name:
    // "shot.a.dat" gives "shot.a".
    const QString outputName = first.outputNames.value(position, name);
    const QString target = conversionTarget(inputs.resultDir, inputs.preName, outputName, inputs.postName);
    QStringList notes;
    const QString renamed = renamedOutputNote(first.files.value(position), outputName, inputs.preName, inputs.postName);
    if (!renamed.isEmpty())
        notes.append(renamed);

    // A channel without points would be written as zeros; such a position is refused.
    // The output has the first channel's number of points: a shorter channel repeats
    // its points from its beginning, a longer one is cut; both are noted.
    bool refused = false;
    // The first panel's first channel sets the length. If it has 1000 points, a channel of 800 is
    // noted as repeated and one of 1200 as cut.
    const int points = merged.isEmpty() ? 0 : merged.first()->nPoints();
    for (int k = 0; k < lists.size() && !refused; ++k) {
        const QString path = inputs.kits[k].files.value(position);
        for (const LogParam *p : *lists[k]) {
            // An empty channel refuses only this position; the method still reports progress and
            // returns true, so the next position is tried.
            if (p->nPoints() <= 0 || p->samples.empty()) {
                error(QStringLiteral("В канале \"%1\" файла %2 нет ни одной точки. Файл %3 не записан.")
                          .arg(p->name, path, target + QStringLiteral(".csd")));
                refused = true;
                break;
            }
            if (p->nPoints() == points)
                continue;
            const QString change = p->nPoints() < points ? QStringLiteral("значения повторяются с начала")
                                                         : QStringLiteral("лишние точки отброшены");
            notes.append(QStringLiteral("Позиция %1: канал \"%2\" файла %3 — точек %4, в первом канале %5; %6.")
                             .arg(QString::number(position + 1), p->name, path, QString::number(p->nPoints()),
                                  QString::number(points), change));
        }
    }

    if (!refused) {
        const QPair<int, QString> result =
            layers.front()->exportCsdfFile(QStringLiteral(".csd"), merged, name, target);
        // A nonzero first member is a failed export, and the second member carries the message
        // passed on to the error callback.
        if (result.first != 0) {
            error(result.second);
        } else {
            ++writtenCount;
            written(position, notes);
        }
    }
    // Reported even when the position was refused or failed, with the count of outputs written
    // unchanged.
    progress(writtenCount, total);
    return true;
}
