/*
 * Switches the working directory to a temporary folder for the object's lifetime and writes, reads
 * and locates files there or among the fixtures.
 */
#include "testworkdir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Captured in the initializer, before the body switches directories, so that the destructor can
// restore it.
TestWorkDir::TestWorkDir() : previous(QDir::currentPath())
{
    QDir::setCurrent(dir.path());
}

TestWorkDir::~TestWorkDir()
{
    QDir::setCurrent(previous);
}

QString TestWorkDir::path() const
{
    return dir.path();
}

QString TestWorkDir::filePath(const QString &name) const
{
    return dir.filePath(name);
}

QString TestWorkDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString target = dir.filePath(name);
    // Makes any missing parent folders, so names with subfolders work.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return target;
}

QByteArray TestWorkDir::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString TestWorkDir::fixture(const QString &relative)
{
    return QStringLiteral(VORANTIX_TEST_DATA "/") + relative;
}
