// Placeholder until this format is built.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>

void FileOperations::save(const QString &, const QVector<LogParam *> &) {}
