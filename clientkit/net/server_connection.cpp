#include "clientkit/net/server_connection.hpp"

#include "protocol/wire/certificate_fingerprint.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

#include <span>

#include <sys/ioctl.h>

namespace velmorin {
namespace {

// How long a closing connection may take to hand its last message over before it is cut.
constexpr int closingGraceMilliseconds = 5'000;

QList<QByteArray> alpnNames() {
    QList<QByteArray> names;
    for (std::string_view name : velmorinALPNs) {
        names.append(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
    }
    return names;
}

} // namespace

ServerConnection::ServerConnection(QString host, uint16_t port, Options options, QObject* parent)
    : QObject(parent), host_(std::move(host)), port_(port), options_(std::move(options)) {
    if (options_.encrypted) {
        tls_ = new QSslSocket(this);
        socket_ = tls_;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setProtocol(QSsl::TlsV1_3OrLater);
        config.setAllowedNextProtocols(alpnNames());
        config.setPeerVerifyMode(QSslSocket::VerifyPeer);
        if (!options_.extraRoots.isEmpty()) {
            config.addCaCertificates(options_.extraRoots);
        }
        tls_->setSslConfiguration(config);
        // Verification errors pause the handshake instead of ending it, so the member can be asked.
        tls_->setPauseMode(QAbstractSocket::PauseOnSslErrors);
        connect(tls_, &QSslSocket::sslErrors, this, [this] { onSslErrors(); });
        connect(tls_, &QSslSocket::encrypted, this, [this] { onEncrypted(); });
    } else {
        socket_ = new QTcpSocket(this);
        connect(socket_, &QTcpSocket::connected, this, [this] {
            isReady_ = true;
            emit ready();
        });
    }
    connect(socket_, &QAbstractSocket::connected, this, [this] { tcpConnected_ = true; });
    connect(socket_, &QAbstractSocket::errorOccurred, this, [this] { onSocketError(); });
    connect(socket_, &QAbstractSocket::disconnected, this, [this] { onDisconnected(); });
    // Over TLS the bound reaches the plain socket beneath, and no more is decrypted while the socket's
    // own buffer is full: a paused connection then leaves the encrypted bytes with the network too.
    socket_->setReadBufferSize(socketBufferBytes);
    connect(socket_, &QIODevice::readyRead, this, [this] { readAvailable(Pause::kept); });
}

ServerConnection::~ServerConnection() = default;

void ServerConnection::start() {
    if (tls_ != nullptr) {
        tls_->connectToHostEncrypted(host_, port_);
    } else {
        socket_->connectToHost(host_, port_);
    }
}

void ServerConnection::write(const std::string& bytes) {
    if (finished_ || overfull_) {
        return;
    }
    socket_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    // Over TLS the bytes wait encrypted once the socket beneath holds them.
    const int64_t waiting = socket_->bytesToWrite() + (tls_ != nullptr ? tls_->encryptedBytesToWrite() : 0);
    if (waiting > writeBufferMost) {
        overfull_ = true;
        QTimer::singleShot(0, this, [this] {
            fail(ConnectionError{ConnectionError::Kind::other, std::string(notReadingText)});
        });
    }
}

void ServerConnection::closeAfterWriting() {
    if (finished_) {
        return;
    }
    finished_ = true;
    disconnect(socket_, nullptr, this, nullptr);
    connect(socket_, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
    QTimer::singleShot(closingGraceMilliseconds, this, &QObject::deleteLater);
    socket_->disconnectFromHost();
}

void ServerConnection::cancel() {
    if (finished_) {
        return;
    }
    finished_ = true;
    disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
}

bool ServerConnection::hasUnreadInput() const {
    if (finished_) {
        return false;
    }
    if (socket_->bytesAvailable() > 0) {
        return true;
    }
    // Bytes the system holds for the socket are read only when the event loop next gets to it.
    int waiting = 0;
    const qintptr descriptor = socket_->socketDescriptor();
    return descriptor >= 0 && ::ioctl(static_cast<int>(descriptor), FIONREAD, &waiting) == 0 && waiting > 0;
}

QByteArray ServerConnection::negotiatedProtocol() const {
    return tls_ != nullptr ? tls_->sslConfiguration().nextNegotiatedProtocol() : QByteArray();
}

void ServerConnection::onSslErrors() {
    if (finished_ || trustAsked_) {
        return;
    }
    decideTrust(false);
}

void ServerConnection::onEncrypted() {
    if (finished_) {
        return;
    }
    if (trustAsked_) {
        // The member accepted a certificate the system does not trust.
        isReady_ = true;
        emit ready();
        return;
    }
    decideTrust(true);
}

void ServerConnection::decideTrust(bool systemTrusted) {
    trustAsked_ = true;
    const QList<QSslCertificate> chain = tls_->peerCertificateChain();
    if (chain.isEmpty() || !options_.decide) {
        finishTrust(systemTrusted && !chain.isEmpty(), systemTrusted);
        return;
    }
    const QByteArray der = chain.first().toDer();
    const std::string fingerprint = CertificateFingerprint::sha256(
        std::span(reinterpret_cast<const uint8_t*>(der.constData()), static_cast<std::size_t>(der.size())));
    QPointer<ServerConnection> self(this);
    options_.decide(systemTrusted, fingerprint, [self, systemTrusted](bool trusted) {
        if (self) {
            self->finishTrust(trusted, systemTrusted);
        }
    });
}

void ServerConnection::finishTrust(bool trusted, bool systemTrusted) {
    if (finished_) {
        return;
    }
    if (!trusted) {
        fail(ConnectionError{ConnectionError::Kind::tls, "the server's certificate was not trusted"});
        return;
    }
    if (systemTrusted) {
        isReady_ = true;
        emit ready();
        return;
    }
    tls_->ignoreSslErrors();
    tls_->resume();
}

void ServerConnection::onSocketError() {
    // Bytes that arrived just before the close still count.
    readAvailable(Pause::overridden);
    if (finished_) {
        return;
    }
    const auto error = socket_->error();
    const std::string description = socket_->errorString().toStdString();
    if (error == QAbstractSocket::ConnectionRefusedError) {
        fail(ConnectionError{ConnectionError::Kind::refused, description});
    } else if (tls_ != nullptr && tcpConnected_ && !isReady_) {
        // Whatever ends a connection between the TCP connect and a finished handshake is a TLS failure,
        // including a server that does not speak TLS and hangs up.
        fail(ConnectionError{ConnectionError::Kind::tls, description});
    } else if (error == QAbstractSocket::RemoteHostClosedError) {
        fail(std::nullopt);
    } else {
        fail(ConnectionError{ConnectionError::Kind::other, description});
    }
}

void ServerConnection::onDisconnected() {
    readAvailable(Pause::overridden);
    if (finished_) {
        return;
    }
    if (tls_ != nullptr && !isReady_) {
        fail(ConnectionError{ConnectionError::Kind::tls, "the connection closed during the TLS handshake"});
    } else {
        fail(std::nullopt);
    }
}

void ServerConnection::setReadingPaused(bool paused) {
    if (paused == readingPaused_) {
        return;
    }
    readingPaused_ = paused;
    if (!paused) {
        // The socket says nothing more about bytes it already holds.
        readAvailable(Pause::kept);
    }
}

void ServerConnection::readAvailable(Pause pause) {
    QPointer<ServerConnection> self(this);
    while (self && !finished_ && (!readingPaused_ || pause == Pause::overridden) &&
           socket_->bytesAvailable() > 0) {
        const QByteArray chunk = socket_->read(maximumReadBytes);
        if (chunk.isEmpty()) {
            break;
        }
        emit received(chunk);
    }
}

void ServerConnection::fail(const std::optional<ConnectionError>& error) {
    if (finished_) {
        return;
    }
    finished_ = true;
    disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
    emit lost(error);
}

} // namespace velmorin
