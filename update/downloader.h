#ifndef VORANTIX_DOWNLOADER_H
#define VORANTIX_DOWNLOADER_H

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;

// One download of one URL into one file, written as it arrives. Only a complete
// 200 reply counts: an error, any other status (redirects are not followed), a body
// shorter than its Content-Length, one larger than UpdateEnvironment::downloadLimit
// (announced or sent), or no data for UpdateEnvironment::stallTimeout fails the
// download, and the file is removed then. A downloader destroyed before the end
// abandons the request and removes what it wrote.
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
    void onHeaders();
    void onReadyRead();
    // Ends the request with this failure; its finished signal reports it.
    void fail(const QString &why);

    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QString destPath;
    QFile file;
    qint64 written = 0;
    QString failure;
    QTimer stall;
};

#endif
