#ifndef VORANTIX_DOWNLOADER_H
#define VORANTIX_DOWNLOADER_H

#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

// One download of one URL into one file. Only a complete 200 reply counts: an
// error, any other status (redirects are not followed) or a body shorter or longer
// than its Content-Length fails the download, and nothing is written then.
class Downloader : public QObject
{
    Q_OBJECT
public:
    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    void downloadFile(const QUrl &url, const QString &destPath);

signals:
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished(bool success);
    void downloadError(QString errorString);

private slots:
    void onDownloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void onDownloadFinished();
    void onErrorOccurred(QNetworkReply::NetworkError code);

private:
    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QString destPath;
};

#endif
