#include "update/downloader.h"

#include "data/logcategories.h"
#include "update/networkfailure.h"
#include "update/updateenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#if defined(Q_OS_UNIX)
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// What the reply may hold before it is written out; the socket is not read
// further until the file took it.
constexpr qint64 replyBufferBytes = 1 << 20;

QString tooLarge(qint64 size)
{
    return QStringLiteral("Файл слишком большой: %1 байт (допускается не более %2).")
        .arg(size)
        .arg(UpdateEnvironment::downloadLimit());
}

// `lately`: the span is the last windows, not the whole download.
QString tooSlow(qint64 bytes, qint64 milliseconds, bool lately = false)
{
    return QStringLiteral("Сервер передаёт файл слишком медленно: %1 байт %2 %3 с (допускается не менее %4 байт/с).")
        .arg(bytes)
        .arg(lately ? QStringLiteral("за последние") : QStringLiteral("за"))
        .arg(milliseconds / 1000.0)
        .arg(UpdateEnvironment::rateFloor());
}

} // namespace

Downloader::Downloader(QObject *parent) : QObject(parent), manager(new QNetworkAccessManager(this))
{
    stall.setSingleShot(true);
    connect(&stall, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("Данные не поступали %1 с.").arg(stall.interval() / 1000.0));
    });
    // Never early: the span judged is the whole windows that have passed.
    rateCheck.setTimerType(Qt::PreciseTimer);
    connect(&rateCheck, &QTimer::timeout, this, &Downloader::onRateCheck);
}

Downloader::~Downloader()
{
    if (reply) {
        // Abandoned before its end (Cancel): nothing of it stays.
        reply->disconnect(this);
        reply->abort();
        delete reply;
        reply = nullptr;
    }
    if (complete)
        file.close();
    else
        discardFile();
}

void Downloader::downloadFile(const QUrl &url, const QString &path)
{
    destPath = path;
    written = 0;
    failure.clear();
    created = false;
    complete = false;
    // A file left at the path by an earlier download (a program that was killed)
    // goes before anything else happens, also when this download fails early.
    QFile::remove(destPath);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    reply->setReadBufferSize(replyBufferBytes);
    connect(reply, &QNetworkReply::downloadProgress, this, &Downloader::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &Downloader::onDownloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &Downloader::onErrorOccurred);
    connect(reply, &QNetworkReply::metaDataChanged, this, &Downloader::onHeaders);
    connect(reply, &QNetworkReply::readyRead, this, &Downloader::onReadyRead);
    stall.start(UpdateEnvironment::stallTimeout());
    // The stall timer restarts at every byte; a server that sends a byte now and
    // then ends only through the rate.
    rateTicks = 0;
    writtenAtTicks.fill(0);
    rateCheck.start(UpdateEnvironment::rateWindow());
}

QString Downloader::createFile()
{
    // Whatever came to the path since the start (a link, a file) is removed - a
    // link itself, never its target - and the file is made new: an existing path
    // or a link at it fails the open.
    QFile::remove(destPath);
    // What could not be removed is most likely a folder.
    const QString taken = QStringLiteral("по этому пути лежит папка");
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(destPath).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        return error == EEXIST && QFileInfo(destPath).isDir() ? taken : qt_error_string(error);
    }
    created = true;
    if (!file.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return QString();
#else
    file.setFileName(destPath);
    created = file.open(QIODevice::ReadWrite | QIODevice::NewOnly);
    if (created)
        return QString();
    return QFileInfo(destPath).isDir() ? taken : file.errorString();
#endif
}

QString Downloader::writeFailure() const
{
    return QStringLiteral("Не удалось записать файл %1: %2")
        .arg(QDir::toNativeSeparators(destPath), file.errorString());
}

void Downloader::discardFile()
{
    if (file.isOpen())
        file.close();
    if (created)
        QFile::remove(destPath);
    created = false;
}

void Downloader::onRateCheck()
{
    // The first window is the line's to get going. From then on the average since
    // the start is judged, not each window alone: an honest line that sends in
    // bursts with pauses between them keeps above the floor, a trickle does not.
    // The recent span is judged as well, so that what came at the start does not
    // hold the floor off for hours (each KiB sent at once bought a second).
    const int ticks = ++rateTicks;
    const int recent = UpdateEnvironment::rateRecentWindows;
    writtenAtTicks[ticks % writtenAtTicks.size()] = written;
    if (ticks < 2)
        return;
    const qint64 window = UpdateEnvironment::rateWindow();
    const qint64 span = qint64(ticks) * window;
    if (written * 1000 < UpdateEnvironment::rateFloor() * span) {
        fail(tooSlow(written, span));
        return;
    }
    // Until the span has passed, it is the whole download, judged above.
    if (ticks <= recent)
        return;
    const qint64 lately = written - writtenAtTicks.at((ticks - recent) % writtenAtTicks.size());
    const qint64 recentSpan = qint64(recent) * window;
    if (lately * 1000 < UpdateEnvironment::rateFloor() * recentSpan)
        fail(tooSlow(lately, recentSpan, true));
}

void Downloader::fail(const QString &why)
{
    if (!failure.isEmpty() || !reply)
        return;
    failure = why;
    stall.stop();
    rateCheck.stop();
    reply->abort();
}

void Downloader::onHeaders()
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        // Neither a redirect nor an error page is the file: its body is not read.
        fail(networkFailure(*reply));
        return;
    }
    bool known = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && length > UpdateEnvironment::downloadLimit())
        fail(tooLarge(length));
}

void Downloader::onReadyRead()
{
    if (!failure.isEmpty())
        return;
    stall.start();
    if (!file.isOpen()) {
        const QString why = createFile();
        if (!why.isEmpty()) {
            fail(QStringLiteral("Не удалось создать файл %1: %2").arg(QDir::toNativeSeparators(destPath), why));
            return;
        }
    }
    const qint64 available = reply->bytesAvailable();
    if (written + available > UpdateEnvironment::downloadLimit()) {
        fail(tooLarge(written + available));
        return;
    }
    const QByteArray piece = reply->read(available);
    if (file.write(piece) != piece.size()) {
        fail(writeFailure());
        return;
    }
    written += piece.size();
}

void Downloader::onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    emit downloadProgress(bytesReceived, bytesTotal);
}

void Downloader::onDownloadFinished()
{
    QNetworkReply *finished = reply;
    // Only this downloader's own reply ends the download.
    if (!finished || sender() != finished)
        return;
    stall.stop();
    rateCheck.stop();
    if (failure.isEmpty() && finished->error() != QNetworkReply::NoError)
        failure = networkFailure(*finished);
    if (failure.isEmpty()) {
        // What came with the end of the reply; an empty body opens the file here.
        onReadyRead();
    }
    if (failure.isEmpty()) {
        bool lengthKnown = false;
        const qint64 length = finished->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
        if (lengthKnown && length != written)
            failure = QStringLiteral("Файл %1 получен не полностью: %2 байт из %3.")
                          .arg(finished->url().toDisplayString(QUrl::RemoveUserInfo))
                          .arg(written)
                          .arg(length);
    }
    reply = nullptr;
    if (failure.isEmpty() && (!file.flush() || file.error() != QFileDevice::NoError))
        failure = writeFailure();

    if (!failure.isEmpty()) {
        qCDebug(lcUpdate) << "finish download and error";
        discardFile();
        emit downloadError(failure);
        emit downloadFinished(false);
    } else {
        qCDebug(lcUpdate) << "finish download";
        complete = true;
        emit downloadFinished(true);
    }
    finished->deleteLater();
}

void Downloader::onErrorOccurred(QNetworkReply::NetworkError code)
{
    auto *failed = qobject_cast<QNetworkReply *>(sender());
    const QString text = failed ? UpdateEnvironment::withoutUserInfo(failed->errorString(), failed->url()) : QString();
    qCDebug(lcUpdate) << "Error occurred:" << text;
    qCDebug(lcUpdate) << "Network error occurred:" << code;
}
