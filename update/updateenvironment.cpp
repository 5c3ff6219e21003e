/*
 * Answers the update code's questions: where the server is, which key signs downloads, how long
 * and how slowly fetches may run, whether a folder can take the new file, and which executable is
 * replaced. Each getter returns a built-in constant or the application's setting, unless a test
 * has set the matching file-scope override, which is read again on every call. The refusal
 * switches only add flags that the system itself rejects, so the callers' failure paths run for
 * real. The hosted flag is atomic; the other overrides are plain globals with no locking.
 */
#include "update/updateenvironment.h"

#include "data/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#ifndef VORANTIX_UPDATE_PUBLIC_KEY
#define VORANTIX_UPDATE_PUBLIC_KEY ""
#endif

namespace UpdateEnvironment {

// Each path starts with "/" because serverBase() strips the base's trailing slashes and
// serverUrl() joins the two with no separator.
const char *const versionPath = "/all_public/Quillenbrook/raw/branch/master/Vorantix_64/version.txt";
const char *const notesPath = "/all_public/Quillenbrook/raw/branch/master/Readme.md";
const char *const executableFolderPath = "/all_public/Quillenbrook/raw/branch/master/Vorantix_64/";

namespace {

constexpr int defaultFetchTimeout = 10000;
constexpr int defaultStallTimeout = 30000;
constexpr int defaultRateWindow = 30000;
// Read through rateFloor(); unlike the other values it has no test override.
constexpr qint64 leastBytesPerSecond = 1024;
// Several times any build of the program so far, and far below what would
// strain the disk or the machine.
constexpr qint64 defaultDownloadLimit = qint64(1) << 30;
// A decoded key of any other length leaves builtInKey() empty, the same as no key.
constexpr int ed25519PublicKeyBytes = 32;

// -1 means no override: the getters fall back to the default only while the value is negative, so
// 0 is a real override.
int testFetchTimeout = -1;
int testStallTimeout = -1;
int testRateWindow = -1;
QString testReadOnlyFolder;
qint64 testDownloadLimit = -1;
QString testExecutablePath;
// Kept apart from testKeySet so that a test can set an empty but non-null key, meaning no key
// built in, while a null key restores the built-in one.
QByteArray testPublicKey;
bool testKeySet = false;
bool testModeCopyRefused = false;
bool testRenameFlagsRefused = false;
bool testHardLinksRefused = false;
bool testOldNameRemovalRefused = false;
bool testLinkRemovalRefused = false;
// Atomic, so setting it and reading it from different threads is no data race.
std::atomic<bool> hosted{false};

// True when the folder carries the append-only attribute (chattr +a), in which
// files can be made but no name removed or renamed, for root too.
bool appendOnly(const QString &folder)
{
#if defined(Q_OS_LINUX)
    // O_DIRECTORY makes this fail on anything but a folder; on any failure the folder counts as
    // not append-only and the probe in folderTakesUpdate decides.
    const int handle = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return false;
    int flags = 0;
    // File systems without inode flags fail this ioctl, and the folder then counts as not
    // append-only.
    const bool known = ::ioctl(handle, FS_IOC_GETFLAGS, &flags) == 0;
    ::close(handle);
    return known && (flags & FS_APPEND_FL);
#else
    Q_UNUSED(folder)
    return false;
#endif
}

// Decodes the build-time base64 text strictly: text that trims to nothing, any invalid character
// or a length other than 32 bytes gives an empty array.
QByteArray builtInKey()
{
    const QByteArray text = QByteArray(VORANTIX_UPDATE_PUBLIC_KEY).trimmed();
    if (text.isEmpty())
        return QByteArray();
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != ed25519PublicKeyBytes)
        return QByteArray();
    return decoded.decoded;
}

} // namespace

QString serverBase()
{
    // With no Settings instance there is no server, exactly as when the setting is empty.
    Settings *settings = Settings::instance();
    if (!settings)
        return QString();
    QString base = settings->value(Settings::UpdateServer).toString().trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QUrl serverUrl(const QString &path)
{
    const QString base = serverBase();
    if (base.isEmpty())
        return QUrl();
    // In StrictMode an invalid character makes the URL invalid instead of being silently
    // corrected.
    const QUrl url(base + path, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty())
        return QUrl();
    return url;
}

QString serverBaseForLog()
{
    const QString base = serverBase();
    const int at = base.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return base;
    const int schemeEnd = base.indexOf(QLatin1String("://"));
    const QString scheme = schemeEnd >= 0 && schemeEnd < at ? base.left(schemeEnd + 3) : QString();
    return scheme + base.mid(at + 1);
}

QString withoutUserInfo(const QString &text, const QUrl &url)
{
    if (url.userInfo().isEmpty())
        return text;
    QString result = text;
    // The network layer may quote the user info in any of these three encodings, so each form is
    // removed together with its "@".
    for (const QUrl::ComponentFormattingOption form : {QUrl::PrettyDecoded, QUrl::FullyEncoded, QUrl::FullyDecoded})
        result.replace(url.userInfo(form) + QLatin1Char('@'), QString());
    return result;
}

QByteArray publicKey()
{
    if (testKeySet)
        return testPublicKey;
    // The static is built once, on the first call without a test key; the test check comes first,
    // so a test key never reaches the cache.
    static const QByteArray key = builtInKey();
    return key;
}

int fetchTimeout()
{
    return testFetchTimeout >= 0 ? testFetchTimeout : defaultFetchTimeout;
}

int stallTimeout()
{
    return testStallTimeout >= 0 ? testStallTimeout : defaultStallTimeout;
}

qint64 downloadLimit()
{
    return testDownloadLimit >= 0 ? testDownloadLimit : defaultDownloadLimit;
}

int rateWindow()
{
    return testRateWindow >= 0 ? testRateWindow : defaultRateWindow;
}

qint64 rateFloor()
{
    return leastBytesPerSecond;
}

bool folderTakesUpdate(const QString &folder, QString *why)
{
    QString error;
    // cleanPath lets "dir/" and "dir/./" match "dir" when comparing against the test folder.
    if (!testReadOnlyFolder.isEmpty() && QDir::cleanPath(folder) == QDir::cleanPath(testReadOnlyFolder)) {
        error = qt_error_string(EROFS);
    } else if (appendOnly(folder)) {
        // The probe below makes an unnamed file where it can, which says nothing of
        // removing a name: here the executable could not be set aside, nor the
        // download removed.
        error = QStringLiteral("папка только для добавления файлов (атрибут \"a\"): файлы в ней нельзя удалять и "
                               "переименовывать");
    } else {
        // QTemporaryFile replaces the X's with unique characters; auto-removal is off so that
        // remove() runs explicitly below, and a folder where files can be made but not removed is
        // reported instead of passing silently.
        QTemporaryFile probe(folder + QStringLiteral("/.vorantix-update-probe-XXXXXX"));
        probe.setAutoRemove(false);
        if (!probe.open())
            error = probe.errorString();
        else if (!probe.remove())
            error = probe.errorString();
    }
    // why gets an empty text on success.
    if (why)
        *why = error;
    return error.isEmpty();
}

QString executablePath()
{
    return testExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath() : testExecutablePath;
}

bool modeCopyRefused()
{
    return testModeCopyRefused;
}

unsigned int extraRenameFlags()
{
#if defined(Q_OS_LINUX)
    // 0 adds nothing, so the caller's rename keeps its own flags.
    return testRenameFlagsRefused ? RENAME_EXCHANGE : 0;
#else
    return 0;
#endif
}

int extraLinkFlags()
{
#if defined(Q_OS_UNIX)
    return testHardLinksRefused ? AT_REMOVEDIR : 0;
#else
    return 0;
#endif
}

int extraUnlinkFlags(bool ofTheLink)
{
#if defined(Q_OS_UNIX)
    return (ofTheLink ? testLinkRemovalRefused : testOldNameRemovalRefused) ? AT_REMOVEDIR : 0;
#else
    Q_UNUSED(ofTheLink)
    return 0;
#endif
}

void markHostedProcess()
{
    // Nothing but the test setter ever clears the flag.
    hosted = true;
}

bool isHostedProcess()
{
    return hosted;
}

void setFetchTimeoutForTests(int milliseconds)
{
    testFetchTimeout = milliseconds;
}

void setStallTimeoutForTests(int milliseconds)
{
    testStallTimeout = milliseconds;
}

void setRateWindowForTests(int milliseconds)
{
    testRateWindow = milliseconds;
}

void setReadOnlyFolderForTests(const QString &folder)
{
    testReadOnlyFolder = folder;
}

void setDownloadLimitForTests(qint64 bytes)
{
    testDownloadLimit = bytes;
}

void setExecutablePathForTests(const QString &path)
{
    testExecutablePath = path;
}

void setPublicKeyForTests(const QByteArray &key)
{
    testKeySet = !key.isNull();
    testPublicKey = key;
}

void setHostedProcessForTests(bool value)
{
    hosted = value;
}

void setModeCopyRefusedForTests(bool refused)
{
    testModeCopyRefused = refused;
}

void setRenameFlagsRefusedForTests(bool refused)
{
    testRenameFlagsRefused = refused;
}

void setHardLinksRefusedForTests(bool refused)
{
    testHardLinksRefused = refused;
}

void setLinkedNameRemovalRefusedForTests(bool oldName, bool link)
{
    testOldNameRemovalRefused = oldName;
    testLinkRemovalRefused = link;
}

} // namespace UpdateEnvironment
