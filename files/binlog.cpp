// Placeholder until this format is built.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>

QString FileOperations::readBin(QFile &) { return QStringLiteral("Формат пока не поддерживается"); }
