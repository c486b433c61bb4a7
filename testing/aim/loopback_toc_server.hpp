#pragma once
// A loopback TOC2 service on 127.0.0.1 for the outside-network tests: "FLAPON", the sign-on frame and
// toc2_login with its roasted password, login code and authorizer host checked; CONFIG2 with the
// member's list, UPDATE_BUDDY2 arrivals and departures, IM_IN2 between members (ERROR 901 for one who
// is offline), typing, buddy-list edits answered with INSERTED2 and DELETED2, ERROR codes, and the
// HTTP info page on the same port. Every frame both ways is recorded; hooks inject a line, drop a
// member, stop and restart. A buddy that answers is online with no connection of its own and answers
// each IM a moment later.
#include "testing/aim/flap_peers.hpp"
#include "testing/server/port_hold.hpp"

#include <QTcpServer>

#include <functional>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin::aimtest {

class LoopbackTOCServer : public FlapPeers {
    Q_OBJECT

public:
    struct Group {
        std::string name;
        std::vector<std::string> buddies;
    };
    // `authorizerHost` is the host the login command must name.
    explicit LoopbackTOCServer(std::string authorizerHost = "127.0.0.1", QObject* parent = nullptr);
    ~LoopbackTOCServer() override;

    bool start();
    void stop();
    bool restart();
    uint16_t port() const { return port_; }

    void addAccount(const std::string& name, const std::string& password, std::vector<Group> groups = {},
                    std::string profile = {});
    // An account always online that answers each IM with the function's text of what it was sent.
    void addAnsweringBuddy(const std::string& name,
                           std::function<std::string(const std::string& text)> answers);
    bool isOnline(const std::string& name) const;
    // One data line to a signed-on member.
    void inject(const std::string& name, const std::string& line);
    // Data lines the next sign-on gets between its nickname and its buddy list, as a flooding server
    // would send them ahead of completing the sign-on.
    void sendBeforeConfig(std::vector<std::string> lines) { beforeConfig_ = std::move(lines); }
    // The next sign-on's buddy list waits for releaseConfig(), the member signing on meanwhile.
    void holdConfig() { holdConfig_ = true; }
    void releaseConfig();
    // What toc_get_info is answered with instead of the profile's GOTO_URL: the line the function gives
    // for the name asked about, or nothing at all when it gives none.
    void answerInfoWith(std::function<std::optional<std::string>(const std::string& name)> answer) {
        infoAnswer_ = std::move(answer);
    }
    int refusals() const { return refusals_; }
    // The first lines of the info pages' requests, as they came.
    const std::vector<std::string>& pageRequests() const { return pageRequests_; }
    // The commands members sent, in order, without their arguments.
    const std::vector<std::string>& commands() const { return commands_; }

private:
    struct Account {
        std::string name;
        std::string password;
        std::vector<Group> groups;
        std::string profile;
        std::string awayMessage;
        bool online = false;
        uint32_t onlineSince = 0;
        std::function<std::string(const std::string& text)> answers;
    };
    void readable(QTcpSocket* socket) override;
    void frame(Peer& peer, const Flap& frame) override;
    void left(const std::string& member) override;
    void line(Peer& peer, const std::string& text);
    void command(Peer& peer, const std::string& text);
    void login(Peer& peer, const std::vector<std::string>& words);
    void cameOnline(Peer& peer);
    void answerPage(Peer& peer);
    std::string presence(const Account& account) const;
    std::vector<std::string> watchers(const std::string& member) const;

    std::string authorizerHost_;
    QTcpServer server_;
    uint16_t port_ = 0;
    // Between stop() and restart(): the port, kept for this server.
    testing::PortHold held_;
    std::map<std::string, Account> accounts_;
    std::vector<std::string> commands_;
    std::vector<std::string> pageRequests_;
    std::vector<std::string> beforeConfig_;
    bool holdConfig_ = false;
    // The member whose buddy list waits, and the line that carries it.
    std::pair<std::string, std::string> heldConfig_;
    int refusals_ = 0;
    std::function<std::optional<std::string>(const std::string& name)> infoAnswer_;
};

// The words of a TOC command: separated by spaces, a quoted word taking backslash escapes.
std::vector<std::string> tocWords(const std::string& command);

} // namespace velmorin::aimtest
