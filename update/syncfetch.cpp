/*
 * Performs one GET and blocks on a local event loop until the reply finishes or the timer set from
 * fetchTimeout fires. It returns the outcome, HTTP status, body and error text in a FetchResult.
 * Redirects are checked one by one, and the body is held to limit both by the announced
 * Content-Length and by the bytes actually received. After the loop the result is decided in this
 * order: time-out, size, refused redirect, network error. decodeUpToNul turns a body into text;
 * fetchFailed logs and reports either kind of failure.
 */
#include "update/syncfetch.h"

#include "data/logcategories.h"
#include "update/networkfailure.h"
#include "update/updateenvironment.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

FetchResult fetchSynchronously(const QUrl &url, qint64 limit, FetchRedirects redirects)
{
    FetchResult result;
    // The manager is deleted explicitly at the end, after its reply.
    auto *manager = new QNetworkAccessManager;
    QTimer timer;
    QEventLoop loop;
    // Either the reply finishing or the timer expiring quits the loop; afterwards, whether the
    // timer is still active tells which one happened.
    QObject::connect(manager, &QNetworkAccessManager::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    QNetworkRequest request(url);
    // Each redirect is looked at before it is followed: the fetch never leaves
    // http/https and never drops from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         redirects == FetchRedirects::FollowWeb ? QNetworkRequest::UserVerifiedRedirectPolicy
                                                                : QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager->get(request);
    QString refusedRedirect;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &refusedRedirect](const QUrl &target) {
        const QUrl from = reply->url();
        // The target is resolved against the reply's current address, so a relative Location
        // header works.
        const QUrl to = from.resolved(target);
        // Worked cases: https to http is refused; http to https and https to https are allowed; a
        // target scheme other than http or https, such as ftp, is always refused.
        const bool downgrade = from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http");
        if (isWebScheme(to.scheme()) && !downgrade) {
            emit reply->redirectAllowed();
            return;
        }
        refusedRedirect = QStringLiteral("Не удалось загрузить %1: переадресация на %2 отклонена.")
                              .arg(from.toDisplayString(QUrl::RemoveUserInfo),
                                   to.toDisplayString(QUrl::RemoveUserInfo));
        // The abort finishes the reply with an error; the classification below reports
        // refusedRedirect instead of that abort's error text.
        reply->abort();
    });

    // The body is taken as it arrives, so that the bound is checked on every piece
    // and the reply never buffers more than it allows.
    QByteArray body;
    bool tooLarge = false;
    // overLimit sets tooLarge and aborts, so the size outcome wins over the error that the abort
    // itself causes.
    auto overLimit = [&](qint64 size) {
        if (size <= limit)
            return false;
        tooLarge = true;
        reply->abort();
        return true;
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        bool known = false;
        // The announced length is checked as soon as the headers arrive, so an oversized file is
        // dropped before its body; without the header, only readyRead checks the size.
        const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known)
            overLimit(length);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        // The check counts what is kept plus what is waiting before anything is read: with a limit
        // of 1000, 900 bytes kept and 200 waiting gives 1100, which aborts without reading those
        // bytes.
        if (tooLarge || overLimit(body.size() + reply->bytesAvailable()))
            return;
        body += reply->readAll();
    });

    timer.setSingleShot(true);
    timer.start(UpdateEnvironment::fetchTimeout());
    loop.exec();

    // The single-shot timer is inactive only once it has fired, which means the loop ended on the
    // time-out.
    if (!timer.isActive()) {
        result.outcome = FetchResult::TimedOut;
    } else {
        timer.stop();
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!tooLarge && !refusedRedirect.isEmpty()) {
            result.outcome = FetchResult::Failed;
            result.errorText = refusedRedirect;
        } else if (!tooLarge && reply->error() != QNetworkReply::NoError) {
            result.outcome = FetchResult::Failed;
            result.errorText = networkFailure(*reply);
        } else if (!tooLarge && !overLimit(body.size() + reply->bytesAvailable())) {
            result.outcome = FetchResult::Received;
            result.body = body + reply->readAll();
        }
        if (tooLarge) {
            result.outcome = FetchResult::Failed;
            result.tooLarge = true;
            result.errorText = QStringLiteral("Файл %1 на сервере больше %2 байт.")
                                   .arg(url.toDisplayString(QUrl::RemoveUserInfo))
                                   .arg(limit);
        }
    }
    // A timed-out request is dropped unfinished.
    delete reply;
    delete manager;
    return result;
}

QString decodeUpToNul(const QByteArray &body)
{
    const int nul = body.indexOf('\0');
    // Only the bytes before the first NUL byte are decoded as UTF-8; everything after it is
    // ignored.
    return QString::fromUtf8(nul < 0 ? body : body.left(nul));
}

bool fetchFailed(const FetchResult &fetched)
{
    // Only TimedOut and Failed count as failures here; any other outcome passes whatever its HTTP
    // status, so callers that need a 200 check httpStatus themselves.
    if (fetched.outcome == FetchResult::TimedOut) {
        qCDebug(lcUpdate) << "Таймаут чтения данных из сети";
        return true;
    }
    if (fetched.outcome == FetchResult::Failed) {
        qCDebug(lcUpdate) << "Ошибка при загрузке файла:" << fetched.errorText;
        return true;
    }
    return false;
}
