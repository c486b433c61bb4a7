#pragma once
// A chat server for tests on 127.0.0.1, over TCP or TLS: accounts with passwords and optional sign-in
// codes, registration, welcome with protocol version 2, ping, sign-off, refusals by error code, an
// announced restart, buddy lists with presence, and hooks to send any message, drop or stall
// connections and read back everything the clients sent.
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/error_code.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/server_message.hpp"
#include "testing/server/test_certificates.hpp"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace velmorin::testing {

struct LoopbackServerOptions {
    // TLS with this identity; plain TCP without one.
    std::optional<TestIdentity> tls;
    // Offer only TLS 1.2 (a server the client must refuse).
    bool tls12Only = false;
    // Absent: the welcome names no version (a version 1 server).
    std::optional<int64_t> protocolVersion = 2;
    // Absent: the welcome lists none.
    std::optional<std::vector<std::string>> capabilities =
        std::vector<std::string>{"buddies", "im", "typing", "away", "offline", "activity", "stats"};
    std::string software = "velmorind-test 1.0";
    std::string motd = "Welcome to the loopback server.";
};

class LoopbackServer : public QObject {
    Q_OBJECT

public:
    using Options = LoopbackServerOptions;

    struct Account {
        std::string name;
        std::string password;
        int64_t number = 0;
        std::string avatar = "\U0001F642";
        // When set, signing on needs this sign-in code.
        std::optional<std::string> code;
        std::vector<std::string> buddies;
    };

    // One message a client sent, with the connection it came on (numbered from 1 in accept order).
    struct Received {
        int connection = 0;
        std::optional<int64_t> tag;
        ClientMessage message;
    };

    explicit LoopbackServer(Options options = {}, QObject* parent = nullptr);
    ~LoopbackServer() override;

    uint16_t port() const;
    // Listens again on the same port after stop() (a restart).
    void stop();
    bool restart();

    Account& addAccount(const std::string& name, const std::string& password);
    Account* account(const std::string& name);

    // The next sign-on or registration is refused with this code and reason.
    void refuseNextSignOn(ErrorCode code, std::string reason);
    // While stalled the server reads and records but answers nothing (a silently dead peer).
    void setStalled(bool stalled) { stalled_ = stalled; }
    // Sends to the connection of a signed-on member, or to the newest connection.
    void send(const std::string& member, const ServerMessage& message, std::optional<int64_t> re = std::nullopt);
    void sendToNewest(const ServerMessage& message, std::optional<int64_t> re = std::nullopt);
    void sendRawToNewest(const QByteArray& bytes);
    // Closes every connection at once.
    void dropConnections();
    // Tells every client that the server is going down, then closes their connections.
    void announceRestart();

    const std::vector<Received>& received() const { return received_; }
    // The messages of one case, in order.
    template <class T>
    std::vector<T> receivedOf() const {
        std::vector<T> found;
        for (const Received& entry : received_) {
            if (const T* message = std::get_if<T>(&entry.message)) {
                found.push_back(*message);
            }
        }
        return found;
    }
    int connectionsAccepted() const { return accepted_; }
    int openConnections() const;
    bool isSignedOn(const std::string& member) const;
    // Raw lines that were not frames of the client message set.
    const std::vector<std::string>& badLines() const { return badLines_; }

signals:
    void messageReceived();

private:
    struct Peer {
        int number = 0;
        QPointer<QTcpSocket> socket;
        LineBuffer buffer{262'144};
        std::optional<std::string> member;
    };

    bool listen(uint16_t port);
    void accept(QTcpSocket* socket);
    void read(Peer& peer);
    void apply(Peer& peer, const std::optional<int64_t>& tag, const ClientMessage& message);
    void signOn(Peer& peer, const std::optional<int64_t>& tag, const std::string& name, const std::string& password,
                const std::optional<std::string>& code);
    void welcome(Peer& peer, Account& account);
    void close(Peer& peer);
    void write(Peer& peer, const ServerMessage& message, std::optional<int64_t> re = std::nullopt);
    Presence presenceOf(const Account& account) const;
    void tellWatchers(const Account& account);
    Peer* peerOf(const std::string& member);

    Options options_;
    std::unique_ptr<QTcpServer> server_;
    uint16_t port_ = 0;
    std::map<std::string, Account> accounts_;  // keyed by the lower-cased name
    std::vector<std::unique_ptr<Peer>> peers_;
    std::vector<Received> received_;
    std::vector<std::string> badLines_;
    std::optional<std::pair<ErrorCode, std::string>> refusal_;
    bool stalled_ = false;
    int accepted_ = 0;
    int64_t nextNumber_ = 1001;
};

} // namespace velmorin::testing
