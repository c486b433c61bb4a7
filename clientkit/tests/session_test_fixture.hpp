#pragma once
// A session signed on to the loopback server, with services that record what the session asked of
// them: sounds played, the outside networks told, and the hooks given to the appearance and locker stores.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "testing/server/loopback_server.hpp"

#include <QTest>

#include <gtest/gtest.h>

namespace velmorin::testing {

inline bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 15'000); }

struct SessionSounds : SoundPlayer {
    void play(SoundEvent event) override { played.push_back(event); }
    std::vector<SoundEvent> played;
};

struct RecordingNetworks : OutsideNetworksLink {
    void velmorinDidSignOn() override { ++signedOn; }
    void setAway(const std::optional<std::string>& message) override { away.push_back(message); }
    void setMissReporter(MissReporter reporter) override { reportMisses = std::move(reporter); }
    MissReporter reportMisses;
    int signedOn = 0;
    std::vector<std::optional<std::string>> away;
};

struct RecordingAppearance : AppearanceLink {
    void connected(std::function<void(const Appearance&)> hook) override { send = std::move(hook); }
    void received(const Appearance& appearance) override { last = appearance; }
    std::function<void(const Appearance&)> send;
    std::optional<Appearance> last;
};

struct RecordingLocker : LockerLink {
    using LockerLink::connected;
    void connected(RequestHook hook, bool withGallery, const std::optional<std::string>& galleryPage) override {
        request = std::move(hook);
        gallery = withGallery;
        page = galleryPage;
    }
    void received(const std::vector<LockerItem>& items, int64_t usedBytes, int64_t quotaBytes) override {
        lockerItems = items.size();
        used = usedBytes;
        quota = quotaBytes;
    }
    void setShares(const std::vector<GalleryItem>& items) override { shares = items.size(); }
    RequestHook request;
    bool gallery = false;
    std::optional<std::string> page;
    std::size_t lockerItems = 0;
    int64_t used = 0;
    int64_t quota = 0;
    std::size_t shares = 0;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    std::unique_ptr<ChatClient> makeClient() {
        ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers, .random = [] { return 0.5; }};
        environment.services.sounds = sounds;
        environment.services.networks = networks;
        environment.services.appearance = appearance;
        environment.services.locker = locker;
        return std::make_unique<ChatClient>(std::move(environment));
    }

    static ChatClient::SignOnDetails details(const LoopbackServer& server, std::string name = "Ada",
                                             std::string password = "lovelace") {
        return {.host = "127.0.0.1", .port = server.port(), .name = std::move(name), .password = std::move(password)};
    }

    // Ada signed on to the server; the sounds of signing on are forgotten.
    std::unique_ptr<ChatClient> signedOnClient(LoopbackServer& server) {
        if (server.account("Ada") == nullptr) {
            server.addAccount("Ada", "lovelace");
        }
        auto client = makeClient();
        client->signOn(details(server));
        EXPECT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        sounds->played.clear();
        return client;
    }

    // Sends a message to Ada and waits until the session has read everything sent before it, by
    // following it with a presence of a marker buddy.
    void deliver(LoopbackServer& server, ChatClient& client, const ServerMessage& message) {
        server.send("Ada", message);
        const std::string marker = "marker" + std::to_string(++markers_);
        server.send("Ada", server::PresenceMessage{.buddy = Presence{.name = marker, .status = Status::offline}});
        ASSERT_TRUE(eventually([&] { return client.buddies().contains(marker); }));
        Buddies buddies = client.buddies();
        buddies.erase(marker);
        client.setBuddies(buddies);
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<SessionSounds> sounds = std::make_shared<SessionSounds>();
    std::shared_ptr<RecordingNetworks> networks = std::make_shared<RecordingNetworks>();
    std::shared_ptr<RecordingAppearance> appearance = std::make_shared<RecordingAppearance>();
    std::shared_ptr<RecordingLocker> locker = std::make_shared<RecordingLocker>();

private:
    int markers_ = 0;
};

} // namespace velmorin::testing
