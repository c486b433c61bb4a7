// A connection whose reading is paused holds back a server that keeps sending: the bytes wait with the
// server and the network, not in the client's memory (over TLS neither in the socket's decrypted buffer
// nor in the encrypted one beneath it), and resuming hands every byte on in order, the end of the
// connection behind them. A real socket to a listener of the test's own.
#include "clientkit/net/server_connection.hpp"
#include "clientkit/tests/event_loop_turns.hpp"
#include "clientkit/tests/eventually.hpp"
#include "testing/server/test_certificates.hpp"

#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using testing::eventually;
using testing::turnUntil;

// A TLS socket keeps a plain socket of its own beneath it, a child holding the encrypted bytes: both count.
qint64 heldByClient(const ServerConnection& connection) {
    qint64 held = 0;
    for (const QTcpSocket* socket : connection.findChildren<QTcpSocket*>()) {
        held += socket->bytesAvailable();
    }
    return held;
}

// What the server's sockets hold that the network has not taken, the TLS socket's plain socket included.
qint64 heldByServer(QTcpSocket& server) {
    qint64 held = server.bytesToWrite();
    for (const QTcpSocket* socket : server.findChildren<QTcpSocket*>()) {
        held += socket->bytesToWrite();
    }
    return held;
}

void pausedReadingHoldsTheServerBack(QTcpServer& listener, ServerConnection::Options options) {
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    ServerConnection connection(QStringLiteral("127.0.0.1"), listener.serverPort(), std::move(options));
    QByteArray received;
    bool lost = false;
    QObject::connect(&connection, &ServerConnection::received, [&](const QByteArray& chunk) {
        EXPECT_LE(chunk.size(), ServerConnection::maximumReadBytes);
        received += chunk;
    });
    QObject::connect(&connection, &ServerConnection::lost, [&] { lost = true; });
    bool ready = false;
    QObject::connect(&connection, &ServerConnection::ready, [&] { ready = true; });
    connection.start();
    ASSERT_TRUE(eventually([&] { return ready && listener.hasPendingConnections(); }));
    connection.setReadingPaused(true);

    // Far more than the system's buffers take for a socket nobody reads; the server closes behind it.
    QByteArray sent(16 << 20, '\0');
    char* bytes = sent.data();
    for (qsizetype i = 0; i < sent.size(); ++i) {
        bytes[i] = static_cast<char>(i % 251);
    }
    QTcpSocket* server = listener.nextPendingConnection();
    server->write(sent);
    server->disconnectFromHost();
    // Until the server can hand no more to the network.
    qint64 waiting = heldByServer(*server);
    ASSERT_TRUE(eventually([&] {
        QTest::qWait(50);
        return std::exchange(waiting, heldByServer(*server)) == waiting;
    }));
    EXPECT_TRUE(received.isEmpty());
    EXPECT_FALSE(lost);
    EXPECT_TRUE(connection.hasUnreadInput());
    EXPECT_GT(waiting, sent.size() / 2);
    EXPECT_LT(heldByClient(connection), 2 << 20);

    connection.setReadingPaused(false);
    ASSERT_TRUE(turnUntil([&] { return lost; }));
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
}

// A server that reads nothing of what is sent to it: once more than the bound waits to be written, the
// connection is let go as a loss that says why, instead of keeping what the server never takes.
void anUnreadingServerIsLetGo(QTcpServer& listener, ServerConnection::Options options) {
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    ServerConnection connection(QStringLiteral("127.0.0.1"), listener.serverPort(), std::move(options));
    std::optional<std::optional<ConnectionError>> lost;
    QObject::connect(&connection, &ServerConnection::lost,
                     [&](const std::optional<ConnectionError>& error) { lost = error; });
    bool ready = false;
    QObject::connect(&connection, &ServerConnection::ready, [&] { ready = true; });
    connection.start();
    ASSERT_TRUE(eventually([&] { return ready && listener.hasPendingConnections(); }));
    // The server's socket takes a little and then nothing: what the network holds for it is soon full.
    listener.nextPendingConnection()->setReadBufferSize(16 * 1024);
    const std::string piece(64 * 1024, 'x');
    int64_t written = 0;
    for (; !lost && written < 64 * ServerConnection::writeBufferMost; written += std::ssize(piece)) {
        connection.write(piece);
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(eventually([&] { return lost.has_value(); })) << written << " bytes written";
    ASSERT_TRUE(lost->has_value());
    EXPECT_EQ((*lost)->kind, ConnectionError::Kind::other);
    EXPECT_EQ((*lost)->description, ServerConnection::notReadingText);
}

// A listener for the client's connection, plain or TLS, and the options that trust it.
std::unique_ptr<QTcpServer> listenerFor(bool encrypted, ServerConnection::Options& options) {
    if (!encrypted) {
        return std::make_unique<QTcpServer>();
    }
    auto tls = std::make_unique<QSslServer>();
    const testing::TestIdentity identity = testing::TestCertificates::selfSigned();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(identity.certificate);
    config.setPrivateKey(identity.key);
    tls->setSslConfiguration(config);
    options = {.encrypted = true, .decide = [](bool, const std::string&, std::function<void(bool)> complete) {
                   complete(true);
               }};
    return tls;
}

TEST(ServerConnection, AServerThatReadsNothingIsLetGoOnceTheBoundWaits) {
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "TLS" : "plain");
        ServerConnection::Options options;
        auto listener = listenerFor(encrypted, options);
        anUnreadingServerIsLetGo(*listener, std::move(options));
    }
}

TEST(ServerConnection, PausedReadingHoldsTheServerBackAndResumingLosesNothing) {
    for (const bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "TLS" : "plain");
        ServerConnection::Options options;
        auto listener = listenerFor(encrypted, options);
        pausedReadingHoldsTheServerBack(*listener, std::move(options));
    }
}

} // namespace
} // namespace velmorin
