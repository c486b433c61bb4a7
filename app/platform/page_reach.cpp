/*
 * Tries a plain TCP connection to a page's host and reports back only when it fails or takes too
 * long. The socket belongs to the caller's context and the timer to the socket, so destroying the
 * context drops the attempt without a report.
 */
#include "app/platform/page_reach.hpp"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace velmorin::PageReach {

void check(const QUrl& page, QObject* context,
           std::function<void(const QString& host, int port)> unanswered) {
    const QString scheme = page.scheme().toLower();
    // -1 stands for a scheme that isn't checked, such as file or mailto.
    const int defaultPort = scheme == QLatin1String("https")  ? 443
                            : scheme == QLatin1String("http") ? 80
                                                              : -1;
    const QString host = page.host();
    if (defaultPort < 0 || host.isEmpty() || context == nullptr) {
        return;
    }
    // A port in the address wins: https with :8443 tries 8443, and without it 443.
    const int port = page.port(defaultPort);
    auto* socket = new QTcpSocket(context);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Whichever comes first ends it: the connection, its refusal or the deadline.
    const auto end = [socket, deadline] {
        deadline->stop();
        // Disconnected before the abort, so that nothing the socket still signals can end the
        // attempt a second time.
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    };
    const auto failed = [end, host, port, unanswered = std::move(unanswered)] {
        end();
        unanswered(host, port);
    };
    QObject::connect(socket, &QTcpSocket::connected, socket, end);
    QObject::connect(socket, &QTcpSocket::errorOccurred, socket, failed);
    QObject::connect(deadline, &QTimer::timeout, socket, failed);
    deadline->start(answerWithinMs);
    socket->connectToHost(host, static_cast<quint16>(port));
}

} // namespace velmorin::PageReach
