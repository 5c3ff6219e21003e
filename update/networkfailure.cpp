/*
 * Builds the Russian message shown when an update request fails: the reply's address without user
 * name or password, then a reason. A status other than 0 and 200 becomes the reason as "сервер
 * ответил кодом N". Only when there is none does reasonOf turn the reply's error into a short
 * Russian phrase.
 */
#include "update/networkfailure.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

// Several errors share one phrase. Any error not listed, NoError included, falls to the default,
// which shows the error's integer value.
QString reasonOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("сервер отказал в соединении");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("сервер закрыл соединение");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("сервер не найден");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("сервер не ответил вовремя");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("запрос прерван");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("не удалось установить защищённое соединение");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("сеть недоступна");
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("недопустимая переадресация");
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("ошибка прокси-сервера");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("ошибка протокола обмена с сервером");
    default:
        return QStringLiteral("сетевая ошибка %1").arg(int(error));
    }
}

} // namespace

QString networkFailure(const QNetworkReply &reply)
{
    // The status line's phrase is the server's own text, often English: the code
    // says it all.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A missing status attribute gives an invalid QVariant, and toInt makes that 0; a 200 does not
    // explain the failure. In both cases the network error is used. A 404 reply, for example,
    // reads "сервер ответил кодом 404" whatever error() reports.
    const QString reason = status != 0 && status != 200 ? QStringLiteral("сервер ответил кодом %1").arg(status)
                                                        : reasonOf(reply.error());
    return QStringLiteral("Не удалось загрузить %1: %2.")
        .arg(reply.url().toDisplayString(QUrl::RemoveUserInfo), reason);
}
