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

// The longest first line of a version file taken as a version, in bytes: three
// numbers of up to ten digits with blanks around them fit; a longer line is no
// version (status 0, empty server version).
constexpr int maxVersionLineBytes = 64;

// Fetches the version file at url (at most FetchLimit::versionFile bytes) and
// compares its first line with currentVersion.
VersionCheck checkVersion(const QString &currentVersion, const QUrl &url);

// Compares two versions of three "."-separated parts, major, minor and patch, each
// read as a decimal integer (white space ignored, anything else reading as 0; a
// run of digits too large for an int makes the text no version).
// Returns 1 when server is newer, 2 when equal, 3 when older, 0 when either is not
// of three parts.
int compareVersions(const QString &currentVersion, const QString &serverVersion);

// The first line of a downloaded file's bytes, which end at the first NUL, if
// any: up to the first "\n" (a "\r" before it stays).
QByteArray firstLineOf(const QByteArray &body);

#endif
