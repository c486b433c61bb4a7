#pragma once
// A small web server on the loopback interface for tests that fetch: plain HTTP or HTTPS with a
// certificate made at run time. Each path gets a scripted answer (any status, a body of any size sent
// without holding it in memory, a redirect, or no answer at all), and every request is counted.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QUrl>

#include <chrono>
#include <optional>

class QTcpServer;
class QTcpSocket;

namespace velmorin::testing {

struct WebAnswer {
    int status = 200;
    QByteArray body;
    // When set, a body of this many bytes is streamed instead of `body`.
    std::optional<qint64> generatedBodySize;
    // False sends no Content-Length and ends the body by closing the connection.
    bool declareLength = true;
    // The Content-Type header, when set.
    QByteArray contentType;
    // Never answers: the connection stays open and silent.
    bool stall = false;
    // A Location header (for 3xx statuses).
    QByteArray location;
    // When set, the body goes out one byte at a time, one each this often.
    std::optional<std::chrono::milliseconds> trickle;
};

class TestWebServer : public QObject {
    Q_OBJECT

public:
    enum class Scheme { http, https };

    // HTTPS serves `certificate`; HTTP ignores it. Listens on 127.0.0.1 at `port`, or at a free port with 0;
    // throws when it can't.
    explicit TestWebServer(Scheme scheme, QSslCertificate certificate = QSslCertificate(),
                           QSslKey key = QSslKey(), quint16 port = 0);
    ~TestWebServer() override;

    // The address of `pathAndQuery` on this server, by IP address.
    QUrl url(const QString& pathAndQuery) const;
    // Answers requests for `pathAndQuery` (the request target exactly, query included); others get 404.
    void answer(const QString& pathAndQuery, WebAnswer answer);

    int requests(const QString& pathAndQuery) const { return requests_.value(pathAndQuery); }
    int totalRequests() const { return totalRequests_; }
    // Body bytes handed to the socket for that path (all requests together).
    qint64 bodyBytesSent(const QString& pathAndQuery) const { return bodyBytesSent_.value(pathAndQuery); }

private:
    class Listener;
    struct Connection;
    void accept(QTcpSocket* socket);
    void serve(Connection* connection);
    void sendMore(Connection* connection);
    void trickle(Connection* connection);

    Scheme scheme_;
    QSslCertificate certificate_;
    QSslKey key_;
    Listener* listener_ = nullptr;
    QHash<QString, WebAnswer> answers_;
    QHash<QString, int> requests_;
    QHash<QString, qint64> bodyBytesSent_;
    int totalRequests_ = 0;
};

} // namespace velmorin::testing
