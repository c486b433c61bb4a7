#pragma once
// Two members signed on to the loopback server over plain TCP, each with settings of its own, for
// the conversation windows' tests; and a platform adapter that records the links it is asked to open.
#include "app/tests/app_test_support.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/two_way_wait.hpp"
#include "testing/server/loopback_server.hpp"

#include <QUrl>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::testing {

struct OpenedLinks : ClientPlatform {
    void play(SoundEvent, const std::string&) override {}
    void open(const QUrl& url) override { opened.push_back(url.toString().toStdString()); }
    void requestAttention() override {}
    void activate() override {}
    std::vector<std::string> opened;
};

struct Member {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> client =
        std::make_unique<ChatClient>(testing::sessionEnvironment(*defaults, timers));

    ChatClient& operator*() const { return *client; }
    ChatClient* operator->() const { return client.get(); }

    std::vector<ChatLine> linesWith(const std::string& key) const {
        const auto found = client->conversations().conversations().find(key);
        return found != client->conversations().conversations().end() ? found->second
                                                                      : std::vector<ChatLine>{};
    }
};

class TwoMembersTest : public ::testing::Test {
protected:
    TwoMembersTest() = default;
    // A server offering more, such as encryption.
    explicit TwoMembersTest(LoopbackServerOptions options) : server(std::move(options)) {}

    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        Platform::setCurrent(links);
        server.addAccount("Ada", "lovelace").buddies = {"Grace"};
        server.addAccount("Grace", "hopper").buddies = {"Ada"};
        signOn(ada, "Ada", "lovelace");
        signOn(grace, "Grace", "hopper");
    }

    void TearDown() override { Platform::setCurrent(nullptr); }

    void signOn(Member& member, const std::string& name, const std::string& password) {
        member->signOn({.host = "127.0.0.1", .port = server.port(), .name = name, .password = password});
        ASSERT_TRUE(eventually([&] { return member->state() == ChatClient::State::signedOn; }));
        // Signed on is the welcome handled; what the server sent behind it may still wait its turn.
        testing::settle(*member, server);
    }

    LoopbackServer server{LoopbackServerOptions::withCapabilities({"warnings"})};
    std::shared_ptr<OpenedLinks> links = std::make_shared<OpenedLinks>();
    Member ada;
    Member grace;
};

// Keys typed at a window as a member types them: the window system hands each to whatever has the focus.
inline void typeInto(QWidget& window, std::string_view text) {
    for (const char key : text) {
        QTest::keyClick(window.windowHandle(), key);
    }
}

} // namespace velmorin::testing
