#pragma once
// A small world on the loopback servers for trying the whole client: residents with profiles and
// statuses who answer IMs, rooms they come and go in and speak in, a group chat one of them invites the
// member into, a challenge and a head-to-head record, an operator account with reports, problems,
// pictures, an audit log and a letter in the inbox, and the outside networks' servers with an account
// to add, and a web server with the app's page and the server's own pages (house rules, privacy,
// recovery). A timer moves the residents, a step every few seconds, for as long as the world lives.
// Test-only: the demo server program and its test use it.
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/aim/loopback_toc_server.hpp"
#include "testing/server/loopback_server.hpp"
#include "testing/web/test_web_server.hpp"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

namespace velmorin::testing {

class DemoWorld : public QObject {
    Q_OBJECT

public:
    static constexpr const char* memberName = "demo";
    static constexpr const char* memberPassword = "demo";
    static constexpr const char* operatorName = "operator";
    // The account the outside networks' servers know.
    static constexpr const char* outsideName = "demoaim";
    // The resident who talks end to end, signed on by a session of her own (encrypted_resident.hpp).
    static constexpr const char* encryptedName = "Joan";

    // The operator's password is made fresh for each world, never built in; `stepMs` paces the residents.
    explicit DemoWorld(LoopbackServer::Options options, int stepMs = 4000, QObject* parent = nullptr);

    LoopbackServer& server() { return *server_; }
    aimtest::LoopbackOSCARServer& oscar() { return oscar_; }
    aimtest::LoopbackTOCServer& toc() { return toc_; }
    const std::string& operatorPassword() const { return operatorPassword_; }
    // The address of the demo's app, Chess Club, on the world's own web server.
    QUrl appPage() const;
    // Serves the server's own web pages (house rules, privacy, password recovery) on 127.0.0.1 at
    // `port`, where the client looks for them: https on the server's host, never its port, so 443.
    // False when the port can't be had (taken, or a privileged port without the right).
    bool servePagesAt(quint16 port);
    // The outside account's password, made fresh as well.
    const std::string& outsidePassword() const { return outsidePassword_; }
    const std::string& encryptedPassword() const { return encryptedPassword_; }

    // The options the demo server listens with: TLS with a certificate of its own and what the world's
    // windows need.
    static LoopbackServer::Options options();

private:
    void addResidents();
    void addRooms();
    void addOperatorDesk();
    // What the world's web servers answer (demo_pages.cpp).
    void answerPages(TestWebServer& web);
    // A web server with the identity's certificate (plain HTTP with none), at `port` or a free one.
    static std::unique_ptr<TestWebServer> webServer(const std::optional<TestIdentity>& identity,
                                                    quint16 port);
    void step();
    // Hedy offers a member in the lobby something to wear.
    void offerProp();
    // What happens once the member has signed on: the group chat invitation and the challenge.
    void greet();

    // The app's page, and the server's own pages where they can be served; the web servers speak TLS
    // with the chat server's certificate, when it has one.
    std::optional<TestIdentity> identity_;
    std::unique_ptr<TestWebServer> web_;
    std::unique_ptr<TestWebServer> pages_;
    std::unique_ptr<LoopbackServer> server_;
    aimtest::LoopbackOSCARServer oscar_;
    aimtest::LoopbackTOCServer toc_;
    std::string operatorPassword_;
    std::string outsidePassword_;
    std::string encryptedPassword_;
    QTimer timer_;
    int64_t steps_ = 0;
    bool greeted_ = false;
    // The step the member was first seen in the lobby this visit; -1 while they are elsewhere.
    int64_t memberInLobbySince_ = -1;
    int64_t propsOffered_ = 0;
};

} // namespace velmorin::testing
