/*
 * Runs real chat clients against a server living in the test process, so admin code is exercised
 * over an actual sign-on. A fixture built on it first lets the base set-up create the accounts and
 * the operator list, then signs on the clients it needs, and hands their models to the widget
 * under test. Time stands still for a client until a test advances its timers, while network
 * answers are waited for in real time.
 */
#pragma once
// An operator and a plain member signed on to the loopback server's operator side, each with settings
// and timers of their own, and the admin models a window or pane is made with.
#include "app/admin/admin_models.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/platform/timers.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "testing/server/loopback_server.hpp"

#include <QLabel>

#include <memory>
#include <string>

namespace velmorin::testing {

// Member order matters: the client is built from the defaults and timers above it, and is
// destroyed before them.
struct Signed {
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::unique_ptr<ChatClient> client =
        std::make_unique<ChatClient>(testing::sessionEnvironment(*defaults, timers));

    // Lets a test write ada->signOff() for the client and ada.timers for the clock beside it.
    ChatClient* operator->() const { return client.get(); }
    AdminModels models() {
        return {client->operators(), client->account(), client->connectionStatus(), timers};
    }
};

class AdminTest : public ::testing::Test {
protected:
    // The server offers these capabilities beyond the usual ones.
    explicit AdminTest(const std::vector<std::string>& more = {}) : server(options(more)) {}

    // Static because the constructor calls it to build the server, before the fixture's members
    // exist.
    static LoopbackServerOptions options(const std::vector<std::string>& more) {
        LoopbackServerOptions made = LoopbackServerOptions::withCapabilities(more);
        made.ipv6 = true;
        return made;
    }

    void SetUp() override {
        // The backend is set for the whole process, so a fresh one goes in before a client signs
        // on, keeping one test's secrets from the next.
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "op-secret-7");
        // No number is given here, yet the runner tests address Grace as 1002; check them before
        // adding accounts ahead of hers.
        server.addAccount("Grace", "hopper");
        server.admin().operators = {"ada"};
        server.admin().server = sampleInfo();
    }

    void signOn(Signed& who, const std::string& name, const std::string& password,
                const std::string& host = "127.0.0.1") {
        who->signOn({.host = host, .port = server.port(), .name = name, .password = password});
        // A failed assertion leaves just this helper: the test is marked failed, but the caller
        // runs on with a client that isn't signed on.
        ASSERT_TRUE(eventually([&] { return who->state() == ChatClient::State::signedOn; }));
    }

    // The server information of the panel's pictures: every section filled, names long and unbroken.
    static AdminServerInfo sampleInfo() {
        AdminServerInfo info;
        info.stats = PublicStats{.online = 14,
                                 .away = 3,
                                 .accounts = 61,
                                 .rooms = 6,
                                 .chatting = 9,
                                 .peakOnline = 22,
                                 .uptime = 259200,
                                 .server = "velmorind 0.36.0 (46)",
                                 .inviteOnly = true};
        info.motd = "Welcome to Velmorin. Be excellent. Don't flood.";
        info.banned = 1;
        info.downloads = {{"0.36.0", 12}, {"0.35.0", 30}};
        info.topCountries = {{"US", 40}, {"CA", 6}};
        info.operators = {"sk8rgrrl (#10001)"};
        info.mediaPending = 2;
        info.platforms = std::vector<PlatformCount>{{"Velmorin 0.33.1", "macOS 26", 41},
                                                    {"Velmorin Web", "Windows", 12},
                                                    {"Velmorin Web", "iOS", 5},
                                                    {"Velmorin 0.32.0", "macOS 15", 2},
                                                    {"velmorin-bot", "Linux 6", 7}};
        // Maps sort versions as text, so 0.9.0 comes after 0.36.0 here, whatever order they are
        // written in.
        info.downloadsByPlatform = std::map<std::string, std::map<std::string, int64_t>>{
            {"mac", {{"0.36.0", 12}, {"0.35.0", 30}, {"0.34.0", 21}, {"0.33.1", 9}, {"0.9.0", 4}}},
            {"windows", {{"0.36.0", 5}}},
            {"linux", {{"0.36.0", 2}}}};
        info.offered = std::map<std::string, std::string>{{"Mac", "0.36.0"},
                                                          {"Windows", "0.36.0"},
                                                          {"Windows .msi", "0.35.1"},
                                                          {"Linux AppImage", "0.36.0"},
                                                          {"Linux .deb", "0.36.0"}};
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        // The first link's time is 7,200,000 ms, two hours, before now, so its age is the same on
        // every run; the second has none.
        info.apps = std::vector<AdminAppLink>{
            {"plonko", "Plonko", "https://plonko.example/", true, now - 7'200'000, true},
            {"social", "Velmorin Social", "https://social.example/", false, std::nullopt, true}};
        info.rules =
            "Velmorin is a small, friendly place. These rules keep it that way.\n\n- Be excellent to each "
            "other.\n- No spam.";
        info.rulesCustom = true;
        info.minimumAge = 13;
        return info;
    }

    // Declared ahead of the clients so that it is destroyed after them.
    LoopbackServer server;
    Signed ada;
    Signed grace;
};

// Lets posted events and deferred deletions run, as a turn of the event loop would.
inline void settle() {
    QTest::qWait(0);
    // Comes after the wait, so that widgets which handlers passed to deleteLater during it are
    // gone too; null means every receiver.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A label's text, or a mark that there is no such label.
inline std::string shownText(const QLabel* label) {
    // findChild gives null for a missing label, so a comparison fails with readable text instead
    // of crashing.
    if (label == nullptr) {
        return "<no label>";
    }
    return label->text().toStdString();
}

} // namespace velmorin::testing
