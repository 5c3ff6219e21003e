#ifndef VORANTIX_NETWORKFAILURE_H
#define VORANTIX_NETWORKFAILURE_H

#include <QString>

class QNetworkReply;

// Why a request of the update road failed, in the user's words: "Не удалось
// загрузить <address>: <reason>.", the address without a user name or password.
// The reason is the server's status code when it sent one other than 200, else what
// the network layer reported, told in Russian (its own texts are English).
QString networkFailure(const QNetworkReply &reply);

#endif
