// Placeholder until this format is built.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>

QString FileOperations::readText(QFile &, const QString &) { pointCounter = 0; return QStringLiteral("Формат пока не поддерживается"); }
QString FileOperations::readPermanentLog(QFile &, const QString &) { return QStringLiteral("Формат пока не поддерживается"); }
