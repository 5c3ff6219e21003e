#ifndef VORANTIX_TESTWORKDIR_H
#define VORANTIX_TESTWORKDIR_H

#include <QString>
#include <QTemporaryDir>

// A fresh temporary folder made the working directory for as long as the object
// lives: the "settings" file, "Dictionaries" and "Configs" land there.
class TestWorkDir
{
public:
    TestWorkDir();
    ~TestWorkDir();
    TestWorkDir(const TestWorkDir &) = delete;
    TestWorkDir &operator=(const TestWorkDir &) = delete;

    QString path() const;
    QString filePath(const QString &name) const;
    // Writes bytes to a file below the folder and returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;
    static QByteArray read(const QString &path);
    // Path of a committed fixture below tests/ (for example "files/data/x.csv").
    static QString fixture(const QString &relative);

private:
    QTemporaryDir dir;
    QString previous;
};

#endif
