// Placeholder until this format is built.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>

void FileOperations::exportCsdf(const QString &, const QVector<LogParam *> &, const QString &) {}
QPair<int, QString> FileOperations::exportCsdfFile(const QString &, const QVector<LogParam *> &, const QString &, const QString &) { return qMakePair(2, QString()); }
