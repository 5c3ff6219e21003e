#include "update/syncfetch.h"

#include "data/logcategories.h"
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

FetchResult fetchSynchronously(const QUrl &url, FetchRedirects redirects)
{
    FetchResult result;
    auto *manager = new QNetworkAccessManager;
    QTimer timer;
    QEventLoop loop;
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
        const QUrl to = from.resolved(target);
        const bool downgrade = from.scheme() == QLatin1String("https") && to.scheme() == QLatin1String("http");
        if (isWebScheme(to.scheme()) && !downgrade) {
            emit reply->redirectAllowed();
            return;
        }
        refusedRedirect = QStringLiteral("Redirect to %1 refused").arg(to.toDisplayString());
        reply->abort();
    });

    timer.setSingleShot(true);
    timer.start(UpdateEnvironment::fetchTimeout());
    loop.exec();

    if (!timer.isActive()) {
        result.outcome = FetchResult::TimedOut;
    } else {
        timer.stop();
        result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!refusedRedirect.isEmpty()) {
            result.outcome = FetchResult::Failed;
            result.errorText = refusedRedirect;
        } else if (reply->error() != QNetworkReply::NoError) {
            result.outcome = FetchResult::Failed;
            result.errorText = UpdateEnvironment::withoutUserInfo(reply->errorString(), url);
        } else {
            result.outcome = FetchResult::Received;
            result.body = reply->readAll();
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
    return QString::fromUtf8(nul < 0 ? body : body.left(nul));
}

bool fetchFailed(const FetchResult &fetched)
{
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
