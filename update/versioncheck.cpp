#include "update/versioncheck.h"

#include "data/logcategories.h"
#include "update/syncfetch.h"

#include <QStringList>

namespace {

bool splitVersion(const QString &version, int parts[3])
{
    const QStringList pieces = version.split(QLatin1Char('.'));
    if (pieces.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int value = pieces.at(i).trimmed().toInt(&ok, 10);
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
        if (server[i] != current[i])
            return server[i] > current[i] ? 1 : 3;
    }
    return 2;
}

QString firstLine(const QString &text)
{
    const int end = text.indexOf(QLatin1Char('\n'));
    return end < 0 ? text : text.left(end);
}

VersionCheck checkVersion(const QString &currentVersion, const QUrl &url)
{
    VersionCheck check;
    const FetchResult fetched = fetchSynchronously(url);
    if (fetchFailed(fetched))
        return check;
    check.serverVersion = firstLine(decodeUpToNul(fetched.body));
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
