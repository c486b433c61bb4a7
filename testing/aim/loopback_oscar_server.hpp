#pragma once
// A loopback OSCAR service on 127.0.0.1 for the outside-network tests: an authorizer that checks the
// MD5 challenge and hands a cookie to a BOS server, which signs members on (versions, rates, the
// server-side buddy list), tells them of each other's arrivals and departures (none of a member who is
// invisible: going invisible reads as leaving, and visible again as arriving), routes IMs with host
// acknowledgements (storing them for a member who is offline), passes typing notices on, accepts
// buddy-list edits and answers Get Info. Every frame both ways is recorded; hooks inject bytes, drop a
// member, stop and restart the service. A buddy that answers is online with no connection of its own and
// answers each IM a moment later (loopback_oscar_answers.cpp).
#include "testing/aim/flap_peers.hpp"
#include "testing/server/port_hold.hpp"

#include <QTcpServer>

#include <functional>

#include <map>
#include <string>
#include <vector>

namespace velmorin::aimtest {

class LoopbackOSCARServer : public FlapPeers {
    Q_OBJECT

public:
    struct Group {
        std::string name;
        std::vector<std::string> buddies;
    };
    explicit LoopbackOSCARServer(QObject* parent = nullptr);
    ~LoopbackOSCARServer() override;

    // Listens on free ports; false when it cannot.
    bool start();
    // Closes the listeners and every connection.
    void stop();
    // Listens again on the same ports.
    bool restart();
    uint16_t port() const { return authorizerPort_; }

    void addAccount(const std::string& name, const std::string& password, std::vector<Group> groups = {});
    // An account always online that answers each IM with the function's text of what it was sent.
    void addAnsweringBuddy(const std::string& name,
                           std::function<std::string(const std::string& text)> answers);
    bool isOnline(const std::string& name) const;
    // An IM to a signed-on member from `from`, who needs no account here.
    void sendIMFrom(const std::string& from, const std::string& to, const std::string& text);
    // A SNAC to a signed-on member's BOS connection, in the connection's own sequence.
    void sendSnacTo(const std::string& name, uint16_t family, uint16_t subtype, const QByteArray& body);
    // Raw bytes to a signed-on member's BOS connection.
    void inject(const std::string& name, const QByteArray& bytes);
    // What a server that takes requests and never answers them leaves unanswered: Get Info, and the
    // acknowledgement of IMs (which are still delivered).
    struct Silence {
        bool info = false;
        bool imAcks = false;
    };
    void keepSilent(Silence silence) { silence_ = silence; }
    // The IMs stored for a member who is offline.
    std::size_t storedFor(const std::string& name) const;
    // How many sign-ons the authorizer refused.
    int refusals() const { return refusals_; }

signals:
    void signedOn(const QString& member);
    void signedOff(const QString& member);

private:
    struct Account {
        std::string name;
        std::string password;
        std::vector<Group> groups;
        std::string awayMessage;
        std::string profile;
        bool online = false;
        // Set by the member's status for this sign-on only.
        bool invisible = false;
        uint32_t onlineSince = 0;
        QByteArray iconHash;
        std::function<std::string(const std::string& text)> answers;
    };
    struct Stored {
        std::string from;
        QByteArray data;
        uint32_t sentAt = 0;
    };
    enum Role { authorizerRole, bosRole, bartRole };

    bool listen();
    void joined(Peer& peer) override;
    void frame(Peer& peer, const Flap& frame) override;
    void left(const std::string& member) override;
    void sendSnac(Peer& peer, uint16_t family, uint16_t subtype, uint32_t request, const QByteArray& body);
    void authorizer(Peer& peer, const Flap& frame);
    void bos(Peer& peer, const Flap& frame);
    void bosSnac(Peer& peer, const Snac& snac);
    void cameOnline(Peer& peer);
    // The buddy-icon service on a link of its own: uploads and downloads.
    void bart(Peer& peer, const Snac& snac);
    void iconItem(Peer& peer, const QByteArray& hash);
    // Whom the member's arrival or new details reach; nobody while the member is invisible.
    void tellWatchers(const std::string& member);
    void tellDeparture(const Account& account);
    void setStatus(Peer& peer, const Snac& snac);
    void routeIM(Peer& peer, const Snac& snac);
    void deliverStored(Peer& peer);
    // The answering buddy's reply to the member's message block, sent a moment later.
    void answerLater(const Account& buddy, const std::string& member, const QByteArray& message);
    QByteArray userInfo(const Account& account) const;
    // An incoming IM (channel 1) from the sender to the member of the connection.
    void deliver(Peer& peer, const Account& sender, const std::string& text);
    QByteArray feedbag(const Account& account) const;
    std::vector<std::string> watchers(const std::string& member) const;
    bool lists(const Account& account, const std::string& member) const;

    QTcpServer authorizer_;
    QTcpServer bosServer_;
    uint16_t authorizerPort_ = 0;
    // Between stop() and restart(): the ports, kept for this server.
    testing::PortHold held_;
    uint16_t bosPort_ = 0;
    std::map<std::string, Account> accounts_;
    std::map<QByteArray, std::string> cookies_;
    std::map<QByteArray, std::string> bartCookies_;
    std::map<QByteArray, QByteArray> icons_;
    std::map<std::string, std::vector<Stored>> stored_;
    int challenges_ = 0;
    int refusals_ = 0;
    Silence silence_;
};

// An IM's message block with the text: ASCII when it is, UCS-2 otherwise.
QByteArray textBlock(const std::string& text);

} // namespace velmorin::aimtest
