// Placeholder until this format is built.
#include "files/fileoperations.h"

#include "data/configentry.h"
#include "data/logparam.h"

#include <QFile>

void FileOperations::exportConfig(QString, const QVector<LogParam *> &) {}
QVector<ConfigEntry *> *FileOperations::importConfig(const QString &) { clearConfig(); return configEntries; }
void FileOperations::exportLayout(QString, const QVector<LogParam *> &) {}
QVector<ConfigEntry *> *FileOperations::importLayout(const QString &) { clearLayout(); return layoutEntries; }
void FileOperations::clearConfig() { if (configEntries) { qDeleteAll(*configEntries); configEntries->clear(); } }
void FileOperations::clearLayout() { if (layoutEntries) { qDeleteAll(*layoutEntries); layoutEntries->clear(); } }
void FileOperations::createDictionary(const QString &, const QVector<LogParam *> &) {}
void FileOperations::editDictionary(const QString &) {}
