// Placeholder until this format is built.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>

int FileOperations::mergeLecroy(const QStringList &, QString &) { return 255; }
