#ifndef VORANTIX_PROCESSFILE_H
#define VORANTIX_PROCESSFILE_H

#include <QString>
#include <QVector>

struct KitInputs;
class LogParam;

// The output of an input named `name` (its complete base name), without suffix:
// resultDir/[preName_]name[_postName].
QString conversionTarget(const QString &resultDir, const QString &preName, const QString &name,
                         const QString &postName);

// Non-empty texts of the kit's name boxes become the names of the parameters.
void applyChannelNames(const QVector<LogParam *> &parameters, const KitInputs &kit);

// Converts one oscillogram file into the ".csd" file of the output name `outputName`
// through a file layer object of its own in batch mode; runs on a pool thread. The
// file's header names it after the input. Returns the failure text, empty when the
// output was written. The file's data is released before it returns.
QString processFile(const QString &path, const QString &outputName, int fileType, const KitInputs &kit,
                    const QString &resultDir, const QString &preName, const QString &postName);

#endif
