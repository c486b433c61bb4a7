/*
 * Serves scripted answers from the event loop of the thread the server lives in, so a test must
 * keep that loop running. A connection collects its request up to the blank line, looks up the
 * answer by the exact target and writes the head. The body then follows as the socket reports
 * bytes written, or byte by byte from a timer when trickled. Each connection serves one request
 * and is closed after its body, unless the answer stalls.
 */
#include "testing/web/test_web_server.hpp"

#include <QHostAddress>
#include <QSslSocket>
#include <QTcpServer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace velmorin::testing {
namespace {

constexpr qint64 streamChunk = 64 * 1024;
// Keep at most this much queued in the socket, so a huge body is made as it goes out.
constexpr qint64 queuedBound = 256 * 1024;

QByteArray reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

// Makes the sockets itself because QTcpServer would make plain ones, and HTTPS needs a QSslSocket.
// The sockets are its children and it is the server's child, so they are freed with the server.
class TestWebServer::Listener : public QTcpServer {
public:
    explicit Listener(TestWebServer& server) : QTcpServer(&server), server_(server) {}

protected:
    void incomingConnection(qintptr descriptor) override {
        QTcpSocket* socket = nullptr;
        if (server_.scheme_ == Scheme::https) {
            auto* secure = new QSslSocket(this);
            secure->setSocketDescriptor(descriptor);
            // The certificate and key must be in place before the handshake starts.
            secure->setLocalCertificate(server_.certificate_);
            secure->setPrivateKey(server_.key_);
            secure->startServerEncryption();
            socket = secure;
        } else {
            socket = new QTcpSocket(this);
            socket->setSocketDescriptor(descriptor);
        }
        server_.accept(socket);
    }

private:
    TestWebServer& server_;
};

// The state of one connection, shared by the lambdas on its socket and freed once they are gone.
struct TestWebServer::Connection {
    QTcpSocket* socket = nullptr;
    QByteArray request;
    QString target;
    WebAnswer answer;
    // Body bytes not yet written to the socket; the body's size less this is the offset of the
    // next byte.
    qint64 remaining = 0;
    bool answered = false;
};

TestWebServer::TestWebServer(Scheme scheme, QSslCertificate certificate, QSslKey key, quint16 port)
    : scheme_(scheme), certificate_(std::move(certificate)), key_(std::move(key)),
      listener_(new Listener(*this)) {
    // If this throws, the listener is still freed, as a child of the QObject base.
    if (!listener_->listen(QHostAddress::LocalHost, port)) {
        throw std::runtime_error("the test web server cannot listen");
    }
}

TestWebServer::~TestWebServer() = default;

QUrl TestWebServer::url(const QString& pathAndQuery) const {
    return QUrl(QString("%1://127.0.0.1:%2%3")
                    .arg(scheme_ == Scheme::https ? "https" : "http")
                    .arg(listener_->serverPort())
                    .arg(pathAndQuery));
}

// A second answer for the same target replaces the first; requests already being served keep their
// own copy.
void TestWebServer::answer(const QString& pathAndQuery, WebAnswer answer) {
    answers_.insert(pathAndQuery, std::move(answer));
}

void TestWebServer::accept(QTcpSocket* socket) {
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connect(socket, &QTcpSocket::readyRead, this, [this, connection] {
        connection->request += connection->socket->readAll();
        // A request may arrive in several reads. Only the end of its headers is waited for, and
        // anything sent after it is read but not served.
        if (!connection->answered && connection->request.contains("\r\n\r\n")) {
            connection->answered = true;
            serve(connection.get());
        }
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, connection] { sendMore(connection.get()); });
    // Over TLS, bytesWritten tells of bytes taken for encryption; this signal tells when the
    // encrypted ones leave, which sendMore needs to see the queue run empty.
    if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
        connect(secure, &QSslSocket::encryptedBytesWritten, this,
                [this, connection] { sendMore(connection.get()); });
    }
    // Deletion is deferred because the socket is still emitting this signal.
    connect(socket, &QTcpSocket::disconnected, this, [connection] {
        connection->remaining = 0;
        connection->socket->deleteLater();
    });
}

void TestWebServer::serve(Connection* connection) {
    // "GET /a.png?x=1 HTTP/1.1" gives the target "/a.png?x=1". A line without a space gives an
    // empty target, which is counted like the others.
    const QList<QByteArray> requestLine =
        connection->request.left(connection->request.indexOf("\r\n")).split(' ');
    connection->target = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
    ++totalRequests_;
    ++requests_[connection->target];
    connection->answer =
        answers_.value(connection->target, WebAnswer{.status = 404, .body = "no such picture"});
    const WebAnswer& answer = connection->answer;
    // The request has been counted by now, so a test can see that a stalled one arrived.
    if (answer.stall) {
        return;
    }
    // Nothing of the body is sent yet, so this is its full size and can also serve as the
    // Content-Length.
    connection->remaining = answer.generatedBodySize.value_or(answer.body.size());
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + " " + reason(answer.status) + "\r\n";
    if (answer.declareLength) {
        head += "Content-Length: " + QByteArray::number(connection->remaining) + "\r\n";
    }
    if (!answer.contentType.isEmpty()) {
        head += "Content-Type: " + answer.contentType + "\r\n";
    }
    if (!answer.location.isEmpty()) {
        head += "Location: " + answer.location + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    connection->socket->write(head);
    if (answer.trickle) {
        trickle(connection);
        return;
    }
    sendMore(connection);
}

void TestWebServer::trickle(Connection* connection) {
    // The timer belongs to the socket and can't outlive it.
    auto* timer = new QTimer(connection->socket);
    connect(timer, &QTimer::timeout, connection->socket, [this, connection, timer] {
        QTcpSocket* socket = connection->socket;
        if (connection->remaining <= 0 || socket->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        const qint64 size = connection->answer.generatedBodySize.value_or(connection->answer.body.size());
        // For the body "abc", 3 remaining sends the byte at 0, then 2 remaining the byte at 1.
        socket->write(connection->answer.generatedBodySize
                          ? QByteArray(1, 'x')
                          : connection->answer.body.mid(size - connection->remaining, 1));
        --connection->remaining;
        ++bodyBytesSent_[connection->target];
        // sendMore leaves trickled answers alone, so the connection is closed here; the socket
        // sends what is still queued first.
        if (connection->remaining == 0) {
            socket->disconnectFromHost();
        }
    });
    timer->start(*connection->answer.trickle);
}

// Bytes written but not yet on the wire; TLS keeps encrypted bytes apart from those still to encrypt.
qint64 queued(QTcpSocket* socket) {
    const auto* secure = qobject_cast<QSslSocket*>(socket);
    return socket->bytesToWrite() + (secure != nullptr ? secure->encryptedBytesToWrite() : 0);
}

void TestWebServer::sendMore(Connection* connection) {
    // Each trickled byte also signals bytesWritten; without this return the rest of the body would
    // go out at once.
    if (connection->answer.trickle) {
        return;
    }
    QTcpSocket* socket = connection->socket;
    // Stops when enough is queued, and the next write signal brings control back here. A body of
    // 100 KiB goes as 64 KiB from offset 0 and 36 KiB from offset 64 KiB.
    while (connection->remaining > 0 && socket->state() == QAbstractSocket::ConnectedState &&
           queued(socket) < queuedBound) {
        const qint64 chunk = std::min(connection->remaining, streamChunk);
        const qint64 offset = connection->answer.generatedBodySize.value_or(connection->answer.body.size()) -
                              connection->remaining;
        const QByteArray bytes = connection->answer.generatedBodySize
                                     ? QByteArray(chunk, 'x')
                                     : connection->answer.body.mid(offset, chunk);
        socket->write(bytes);
        connection->remaining -= chunk;
        bodyBytesSent_[connection->target] += chunk;
    }
    // Nothing remains before a request is served either, and TLS handshake bytes can lead here
    // too, so without the `answered` check the connection could be closed before its request came.
    // A stalled answer also has nothing remaining but must stay open.
    if (connection->answered && connection->remaining == 0 && !connection->answer.stall &&
        queued(socket) == 0 && socket->state() == QAbstractSocket::ConnectedState) {
        socket->disconnectFromHost();
    }
}

} // namespace velmorin::testing
