#pragma once
// What the outside-network window tests share: an in-memory keyring, and members whose stores sign
// one account each on to the loopback OSCAR or TOC server over real sockets.
#include "app/tests/app_test_support.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/outside/networks.hpp"
#include "testing/aim/loopback_oscar_server.hpp"
#include "testing/aim/loopback_toc_server.hpp"

#include <QStandardPaths>

namespace velmorin::testing {

// One member's side: a store of its own on in-memory settings with one account on the loopback server.
struct OutsideMember {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::unique_ptr<Networks> networks;
    NetworkAccount account;

    OutsideMember(const std::string& name, AIMProtocol kind, uint16_t port, const std::string& password,
                  NetworkServices services = {})
        : networks(std::make_unique<Networks>(*defaults, std::move(services))),
          account(NetworkAccount::make(name)) {
        account.host = "127.0.0.1";
        account.port = port;
        account.kind = kind;
        networks->save(account, password);
    }
    QUuid id() const { return QUuid::fromString(QString::fromStdString(account.id)); }
    NetworkConnection& connection() const { return *networks->connection(id()); }
    bool signOn() const {
        networks->signOn(id());
        return eventually([this] { return connection().isOnline(); }, 10'000);
    }
    bool waitFor(const std::function<bool(NetworkConnection&)>& condition) const {
        return eventually([&] { return condition(connection()); }, 10'000);
    }
};

class OutsideWindowFixture : public SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        // The icon cache goes to Qt's test folders, never the member's own.
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(oscar.start());
        oscar.addAccount("Ann Example", "ann-pass", {{"Buddies", {"Bob Smith"}}});
        oscar.addAccount("Bob Smith", "bob-pass", {{"Friends", {"Ann Example"}}});
    }

    std::unique_ptr<OutsideMember> member(const std::string& name, const std::string& password,
                                          AIMProtocol kind = AIMProtocol::oscar) {
        return std::make_unique<OutsideMember>(name, kind, oscar.port(), password);
    }

    aimtest::LoopbackOSCARServer oscar;
};

} // namespace velmorin::testing
