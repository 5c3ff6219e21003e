#include "update/downloader.h"

#include "data/logcategories.h"
#include "update/updateenvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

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

} // namespace

Downloader::Downloader(QObject *parent) : QObject(parent), manager(new QNetworkAccessManager(this))
{
    stall.setSingleShot(true);
    connect(&stall, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("Данные не поступали %1 с.").arg(stall.interval() / 1000.0));
    });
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
    if (file.isOpen()) {
        file.close();
        file.remove();
    }
}

void Downloader::downloadFile(const QUrl &url, const QString &path)
{
    destPath = path;
    written = 0;
    failure.clear();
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
}

void Downloader::fail(const QString &why)
{
    if (!failure.isEmpty() || !reply)
        return;
    failure = why;
    stall.stop();
    reply->abort();
}

void Downloader::onHeaders()
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        // Neither a redirect nor an error page is the file: its body is not read.
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        fail(QStringLiteral("Server replied %1 %2").arg(status).arg(reason).trimmed());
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
        file.setFileName(destPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(QStringLiteral("Failed to open destination file for writing."));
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
        fail(QStringLiteral("Failed to write destination file."));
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
    if (failure.isEmpty() && finished->error() != QNetworkReply::NoError)
        failure = UpdateEnvironment::withoutUserInfo(finished->errorString(), finished->url());
    if (failure.isEmpty()) {
        // What came with the end of the reply; an empty body opens the file here.
        onReadyRead();
    }
    if (failure.isEmpty()) {
        bool lengthKnown = false;
        const qint64 length = finished->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
        if (lengthKnown && length != written)
            failure = QStringLiteral("Incomplete download: %1 of %2 bytes received.").arg(written).arg(length);
    }
    reply = nullptr;
    if (failure.isEmpty()) {
        file.close();
        if (file.error() != QFileDevice::NoError)
            failure = QStringLiteral("Failed to write destination file.");
    }

    if (!failure.isEmpty()) {
        qCDebug(lcUpdate) << "finish download and error";
        if (file.isOpen())
            file.close();
        if (!file.fileName().isEmpty())
            file.remove();
        emit downloadError(failure);
        emit downloadFinished(false);
    } else {
        qCDebug(lcUpdate) << "finish download";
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
