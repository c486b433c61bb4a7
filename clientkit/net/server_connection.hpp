#pragma once
// One TCP connection to a chat server, optionally inside TLS 1.3. It hands received bytes on in chunks
// of at most 16,384 bytes and reports readiness and loss; framing is the session's business. The socket
// keeps a bounded buffer, and reading can be paused: a server that sends faster than the session
// handles is then held back by the network itself, not by memory.
//
// With TLS, the trust decision may be deferred: a certificate the system does not trust pauses the
// handshake (the socket's pause-on-errors mode) until the decision's completion is called, which then
// resumes or aborts it. A certificate the system trusts is decided as soon as the handshake is done,
// before any data is written, so that its pin can be kept up to date.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QTcpSocket;
class QSslSocket;

namespace velmorin {

struct ConnectionError {
    enum class Kind {
        refused, // nothing is listening at the address
        tls,     // the encrypted connection could not be set up or its certificate was refused
        other,   // name resolution, routing, resets: `description` says which
        // Faults the session finds in what the server sends; the transport itself was fine.
        lineTooLong, // a line longer than the session reads
        timedOut,    // no answer to the sign-on in time
    };
    Kind kind = Kind::other;
    std::string description;
};

class ServerConnection : public QObject {
    Q_OBJECT

public:
    static constexpr int64_t maximumReadBytes = 16'384;
    // What the socket itself may hold unread; past it, bytes wait in the system's buffers.
    static constexpr int64_t socketBufferBytes = 4 * maximumReadBytes;
    // What the socket may hold of ours that the server hasn't taken: a server that reads none of it is
    // let go past it, as a loss with this description.
    static constexpr int64_t writeBufferMost = 4 * 1024 * 1024;
    static constexpr std::string_view notReadingText = "the server stopped taking what this computer sends";

    // Receives whether the system trusts the certificate, its fingerprint and the completion that
    // takes the final answer; called at most once per handshake. The completion may be called later.
    using TrustDecision = std::function<void(bool systemTrusted, const std::string& fingerprint,
                                             std::function<void(bool)> complete)>;

    struct Options {
        bool encrypted = false;
        TrustDecision decide;
        // Roots trusted besides the system's (tests use their own authority).
        QList<QSslCertificate> extraRoots;
    };

    ServerConnection(QString host, uint16_t port, Options options, QObject* parent = nullptr);
    ~ServerConnection() override;

    void start();
    // Queues bytes; write errors surface as a loss through the read side, and so does a server that
    // leaves more than writeBufferMost of them unread (on the event loop's next turn, not inside the write).
    void write(const std::string& bytes);
    // Sends what is queued, then closes and deletes itself; emits nothing more.
    void closeAfterWriting();
    // Closes at once; emits nothing more.
    void cancel();

    // While paused nothing more is handed on, except what remains when the connection ends; resuming
    // hands on what waited.
    void setReadingPaused(bool paused);

    bool isEncrypted() const { return options_.encrypted; }
    // Whether bytes have arrived that were not handed on yet (in the socket's buffer or the system's).
    bool hasUnreadInput() const;
    // The application protocol the server chose in the TLS handshake, empty without one.
    QByteArray negotiatedProtocol() const;

signals:
    // The transport is up (and trusted); the client speaks first.
    void ready();
    void received(const QByteArray& chunk);
    // The connection ended; no error means the other end closed it.
    void lost(const std::optional<ConnectionError>& error);

private:
    void onSslErrors();
    void onEncrypted();
    void onSocketError();
    enum class Pause { kept, overridden };
    // Hands on what the socket holds; `overridden` also while paused, when the connection is ending.
    void readAvailable(Pause pause);
    void onDisconnected();
    void decideTrust(bool systemTrusted);
    void finishTrust(bool trusted, bool systemTrusted);
    void fail(const std::optional<ConnectionError>& error);

    QString host_;
    uint16_t port_;
    Options options_;
    QTcpSocket* socket_ = nullptr;
    QSslSocket* tls_ = nullptr;
    bool tcpConnected_ = false;
    bool isReady_ = false;
    bool finished_ = false;
    bool trustAsked_ = false;
    bool readingPaused_ = false;
    // More than writeBufferMost waits to be written: nothing more is, and the loss is due.
    bool overfull_ = false;
};

} // namespace velmorin
