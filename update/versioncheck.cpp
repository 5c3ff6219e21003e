/*
 * Reads the server's version file and ranks its first line against the running version.
 * checkVersion fetches with the version-file bound, cuts the body at the first NUL and then at the
 * first newline, and refuses an over-long line. compareVersions then splits both texts into three
 * integers and compares them part by part, major first. Each outcome is also written to the debug
 * log.
 */
#include "update/versioncheck.h"

#include "data/logcategories.h"
#include "update/syncfetch.h"

#include <QStringList>

namespace {

bool isDigits(const QString &text)
{
    // An empty piece counts as not digits, so splitVersion reads it as 0.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool splitVersion(const QString &version, int parts[3])
{
    const QStringList pieces = version.split(QLatin1Char('.'));
    if (pieces.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        const QString piece = pieces.at(i).trimmed();
        bool ok = false;
        // Examples: "x" fails and is not digits, so it reads as 0; "99999999999" overflows and is
        // all digits, so the whole version is refused. A sign, as in "-1", parses.
        const int value = piece.toInt(&ok, 10);
        // A number too large to hold is no version: read as 0 it would make any
        // version look older or newer than it is.
        if (!ok && isDigits(piece))
            return false;
        parts[i] = ok ? value : 0;
    }
    return true;
}

} // namespace

int compareVersions(const QString &currentVersion, const QString &serverVersion)
{
    int current[3];
    int server[3];
    if (!splitVersion(currentVersion, current) || !splitVersion(serverVersion, server))
        return 0;
    for (int i = 0; i < 3; ++i) {
        // Example: current 1.4.9, server 1.5.0: the majors are equal, then 5 > 4 returns 1, and
        // the patch is never compared.
        if (server[i] != current[i])
            return server[i] > current[i] ? 1 : 3;
    }
    return 2;
}

QByteArray firstLineOf(const QByteArray &body)
{
    // The text is cut at the NUL before the newline is searched for, so bytes after a NUL never
    // count.
    const int nul = body.indexOf('\0');
    const QByteArray text = nul < 0 ? body : body.left(nul);
    const int end = text.indexOf('\n');
    return end < 0 ? text : text.left(end);
}

VersionCheck checkVersion(const QString &currentVersion, const QUrl &url)
{
    VersionCheck check;
    const FetchResult fetched = fetchSynchronously(url, FetchLimit::versionFile);
    if (fetchFailed(fetched))
        return check;
    // A line longer than any version is refused before a text is made of it.
    const QByteArray line = firstLineOf(fetched.body);
    // check keeps status 0 and an empty serverVersion.
    if (line.size() > maxVersionLineBytes) {
        qCDebug(lcUpdate) << "Неверный формат версии";
        return check;
    }
    // A "\r" left by a CRLF line ending stays in serverVersion, but splitVersion trims each piece,
    // so "1.2.3\r" still compares as 1.2.3.
    check.serverVersion = QString::fromUtf8(line);
    check.status = compareVersions(currentVersion, check.serverVersion);
    switch (check.status) {
    case 0:
        qCDebug(lcUpdate) << "Неверный формат версии";
        break;
    case 1:
        qCDebug(lcUpdate) << "Доступна новая версия" << check.serverVersion;
        break;
    case 3:
        qCDebug(lcUpdate) << "Версия на сервере устаревшая" << check.serverVersion;
        break;
    default:
        qCDebug(lcUpdate) << "У вас последняя версия" << currentVersion;
        break;
    }
    return check;
}
