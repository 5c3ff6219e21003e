#include "update/downloader.h"

#include "data/logcategories.h"
#include "update/updateenvironment.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

Downloader::Downloader(QObject *parent) : QObject(parent), manager(new QNetworkAccessManager(this)) {}

Downloader::~Downloader() = default;

void Downloader::downloadFile(const QUrl &url, const QString &path)
{
    destPath = path;
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    reply = manager->get(request);
    connect(reply, &QNetworkReply::downloadProgress, this, &Downloader::onDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &Downloader::onDownloadFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &Downloader::onErrorOccurred);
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
    reply = nullptr;

    QString failure;
    QByteArray body;
    if (finished->error() != QNetworkReply::NoError) {
        failure = UpdateEnvironment::withoutUserInfo(finished->errorString(), finished->url());
    } else {
        const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        body = finished->readAll();
        bool lengthKnown = false;
        const qint64 length = finished->header(QNetworkRequest::ContentLengthHeader).toLongLong(&lengthKnown);
        if (status != 200) {
            const QString reason = finished->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            failure = QStringLiteral("Server replied %1 %2").arg(status).arg(reason).trimmed();
        } else if (lengthKnown && length != body.size()) {
            failure = QStringLiteral("Incomplete download: %1 of %2 bytes received.").arg(body.size()).arg(length);
        }
    }

    if (!failure.isEmpty()) {
        qCDebug(lcUpdate) << "finish download and error";
        emit downloadError(failure);
        emit downloadFinished(false);
        finished->deleteLater();
        return;
    }

    qCDebug(lcUpdate) << "finish download";
    QFile file(destPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit downloadError(QStringLiteral("Failed to open destination file for writing."));
        emit downloadFinished(false);
    } else if (file.write(body) != body.size() || !file.flush()) {
        file.close();
        emit downloadError(QStringLiteral("Failed to write destination file."));
        emit downloadFinished(false);
    } else {
        file.close();
        if (file.error() != QFileDevice::NoError) {
            emit downloadError(QStringLiteral("Failed to write destination file."));
            emit downloadFinished(false);
        } else {
            emit downloadFinished(true);
        }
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
