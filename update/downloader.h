#ifndef VORANTIX_DOWNLOADER_H
#define VORANTIX_DOWNLOADER_H

#include "update/updateenvironment.h"

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <array>

class QNetworkAccessManager;

// One download of one URL into one file, written as it arrives. Only a complete
// 200 reply counts: an error, any other status (redirects are not followed), a body
// shorter than its Content-Length, one larger than UpdateEnvironment::downloadLimit
// (announced or sent), no data for UpdateEnvironment::stallTimeout, or an average
// rate below UpdateEnvironment::rateFloor, since the start or over the last
// UpdateEnvironment::rateRecentWindows windows, judged at the end of every rate
// window after the first, fails the download, and the file is removed then. A downloader destroyed before the end abandons the request and
// removes what it wrote.
//
// The file is made afresh: whatever lies at its path when the download starts (a
// file left by a program that was killed, a symbolic link) is removed first - a
// link itself, never what it points to - and the file is created exclusively,
// never through a link. After a successful download it stays open, so that the
// caller checks and installs the very file written here.
class Downloader : public QObject
{
    Q_OBJECT
public:
    explicit Downloader(QObject *parent = nullptr);
    ~Downloader() override;

    void downloadFile(const QUrl &url, const QString &destPath);
    // After downloadFinished(true): the downloaded file, open for reading and
    // writing until the downloader goes. Not open otherwise.
    QFile &downloadedFile() { return file; }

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
    void onRateCheck();
    // Empty when the file was made, else why not.
    QString createFile();
    QString writeFailure() const;
    // Closes the file and removes it when this downloader made it.
    void discardFile();
    // Ends the request with this failure; its finished signal reports it.
    void fail(const QString &why);

    QNetworkAccessManager *manager = nullptr;
    QNetworkReply *reply = nullptr;
    QString destPath;
    QFile file;
    qint64 written = 0;
    QString failure;
    QTimer stall;
    // Repeats every UpdateEnvironment::rateWindow; the windows passed so far, and
    // the bytes written at the end of each of the recent ones (at tick t, index
    // t modulo the size; the start counts as tick 0).
    QTimer rateCheck;
    int rateTicks = 0;
    std::array<qint64, UpdateEnvironment::rateRecentWindows + 1> writtenAtTicks{};
    bool created = false;
    bool complete = false;
};

#endif
