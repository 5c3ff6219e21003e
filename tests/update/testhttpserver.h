#ifndef VORANTIX_TESTS_TESTHTTPSERVER_H
#define VORANTIX_TESTS_TESTHTTPSERVER_H

// A small HTTP/1.1 file server on 127.0.0.1 inside the test process, served by the
// event loops the code under test runs. Each route answers with a status, headers
// and a body; it can send a wrong Content-Length, none at all, stay silent, stall
// after the body, trickle it a byte at a time (after a lead sent at once), send it in
// bursts with pauses between them or stream without end (never more than a little
// ahead of the client, so that the server itself holds no growing buffer).

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

class TestHttpServer
{
public:
    struct Reply {
        enum Length { Exact, Missing, Declared };
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        Length length = Exact;
        qint64 declaredLength = 0; // sent as Content-Length with Declared
        bool silent = false;       // reads the request and never answers
        bool endless = false;      // after the body, sends 'x' until the client goes
        bool keepOpen = false;     // after the body, sends nothing and keeps the line open
        int trickleMs = 0;         // sends the body one byte every this many milliseconds,
        int leadBytes = 0;         // after this many bytes of it at once
        int burstBytes = 0;        // sends the body this many bytes at a time: at once,
        int burstMs = 0;           // then every this many milliseconds
    };

    TestHttpServer()
    {
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] { acceptAll(); });
    }

    bool start() { return server.listen(QHostAddress::LocalHost, 0); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }

    void route(const QByteArray &path, const Reply &reply) { routes.insert(path, reply); }
    void file(const QByteArray &path, const QByteArray &body)
    {
        Reply r;
        r.body = body;
        route(path, r);
    }
    void redirect(const QByteArray &path, const QByteArray &location, int status = 302)
    {
        Reply r;
        r.status = status;
        r.headers.append({QByteArrayLiteral("Location"), location});
        route(path, r);
    }
    void silent(const QByteArray &path)
    {
        Reply r;
        r.silent = true;
        route(path, r);
    }
    void clear()
    {
        routes.clear();
        requested.clear();
        sentBytes.clear();
    }

    // Paths asked for, in order.
    QList<QByteArray> requested;
    // Bytes handed to the system for each path's answers, head included: a client
    // that stops reading at its bound leaves this at the bound and what the sockets'
    // buffers took, while the body goes on without end.
    QHash<QByteArray, qint64> sentBytes;

private:
    void acceptAll()
    {
        while (QTcpSocket *socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                pending.remove(socket);
                socket->deleteLater();
            });
        }
    }

    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        default: return "Status";
        }
    }

    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = pending[socket];
        buffer += socket->readAll();
        if (buffer.indexOf("\r\n\r\n") < 0)
            return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        pending.remove(socket);
        const QByteArray path = requestLine.value(1);
        requested.append(path);

        Reply reply;
        reply.status = 404;
        reply.body = "not found";
        reply = routes.value(path, reply);
        if (reply.silent)
            return;

        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
        for (const auto &header : reply.headers)
            head += header.first + ": " + header.second + "\r\n";
        if (reply.length == Reply::Exact)
            head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        else if (reply.length == Reply::Declared)
            head += "Content-Length: " + QByteArray::number(reply.declaredLength) + "\r\n";
        head += "Connection: close\r\n\r\n";
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket,
                         [this, path](qint64 written) { sentBytes[path] += written; });
        // The body goes out a piece at a time, never far ahead of the client, so
        // that a big or endless body costs the server no more than the client takes.
        socket->write(head);
        if (reply.trickleMs > 0) {
            // Just enough to keep any stall timer from running out.
            auto *drip = new QTimer(socket);
            const QByteArray body = reply.body;
            auto at = std::make_shared<int>(qBound(0, reply.leadBytes, body.size()));
            socket->write(body.constData(), *at);
            QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, body, at] {
                if (*at < body.size())
                    socket->write(body.constData() + (*at)++, 1);
                else
                    drip->stop();
            });
            drip->start(reply.trickleMs);
            return;
        }
        if (reply.burstBytes > 0 && reply.burstMs > 0) {
            auto *pulse = new QTimer(socket);
            const QByteArray body = reply.body;
            const int burst = reply.burstBytes;
            auto at = std::make_shared<int>(0);
            auto send = [socket, pulse, body, burst, at] {
                const int size = qMin(burst, body.size() - *at);
                socket->write(body.constData() + *at, size);
                *at += size;
                if (*at >= body.size()) {
                    pulse->stop();
                    socket->disconnectFromHost();
                }
            };
            QObject::connect(pulse, &QTimer::timeout, socket, send);
            pulse->start(reply.burstMs);
            send();
            return;
        }
        auto sent = std::make_shared<int>(0); // -1 once the whole body is out
        const QByteArray body = reply.body;
        const bool endless = reply.endless;
        const bool keepOpen = reply.keepOpen;
        auto more = [socket, sent, body, endless, keepOpen] {
            const int chunk = 64 * 1024;
            while (*sent >= 0 && socket->state() == QAbstractSocket::ConnectedState
                   && socket->bytesToWrite() < 512 * 1024) {
                if (*sent < body.size()) {
                    const int size = qMin(chunk, body.size() - *sent);
                    socket->write(body.constData() + *sent, size);
                    *sent += size;
                } else if (endless) {
                    socket->write(QByteArray(chunk, 'x'));
                } else {
                    *sent = -1;
                    if (!keepOpen)
                        socket->disconnectFromHost();
                }
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    // The server goes first: its sockets, destroyed with it, still find `pending`.
    QHash<QByteArray, Reply> routes;
    QHash<QTcpSocket *, QByteArray> pending;
    QTcpServer server;
};

#endif
