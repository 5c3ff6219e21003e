#ifndef VORANTIX_VERSIONCHECK_H
#define VORANTIX_VERSIONCHECK_H

#include <QString>
#include <QUrl>

// Result of asking the update server for its version: status 0 no answer
// (time-out, network error, or a version not of three parts), 1 the server's
// build is newer, 2 the same build, 3 the server's build is older.
struct VersionCheck {
    int status = 0;
    QString serverVersion;
};

// Fetches the version file at url and compares its first line with currentVersion.
VersionCheck checkVersion(const QString &currentVersion, const QUrl &url);

// Compares two versions of three "."-separated parts, major, minor and patch, each
// read as a decimal integer (white space ignored, anything else reading as 0).
// Returns 1 when server is newer, 2 when equal, 3 when older, 0 when either is not
// of three parts.
int compareVersions(const QString &currentVersion, const QString &serverVersion);

// The first line of a text: up to the first "\n" (a "\r" before it stays).
QString firstLine(const QString &text);

#endif
