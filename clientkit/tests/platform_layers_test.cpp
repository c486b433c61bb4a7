#include "clientkit/platform/client_platform.hpp"
#include "clientkit/platform/idle_source.hpp"
#include "clientkit/platform/network_path.hpp"
#include "clientkit/platform/sleep_wake.hpp"
#include "clientkit/tests/qt_application.hpp"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmorin {
namespace {

TEST(NetworkPath, ReportsOnlyRealChanges) {
    auto path = NetworkPath::manual(NetworkPath::Reachability::disconnected);
    QSignalSpy spy(path.get(), &NetworkPath::updated);
    EXPECT_FALSE(path->isSatisfied());
    path->report(NetworkPath::Reachability::disconnected);
    path->report(NetworkPath::Reachability::online);
    path->report(NetworkPath::Reachability::online);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(path->isSatisfied());
    EXPECT_EQ(NetworkPath::word(path->reachability()), "online");
    // A server on the same network needs no internet.
    path->report(NetworkPath::Reachability::local);
    EXPECT_TRUE(path->isSatisfied());
    path->report(NetworkPath::Reachability::unknown);
    EXPECT_FALSE(path->isSatisfied());
}

TEST(NetworkPath, SystemPathWorksWithOrWithoutABackend) {
    // The test machine may or may not run a network manager; either way the answer is clean.
    auto path = NetworkPath::system();
    ASSERT_NE(path, nullptr);
    if (!path->available()) {
        EXPECT_EQ(path->reachability(), NetworkPath::Reachability::unknown);
    }
    EXPECT_FALSE(NetworkPath::unavailable()->available());
}

TEST(SleepWake, PairsSleepWithWakeAndIgnoresRepeats) {
    auto watcher = SleepWake::manual();
    QSignalSpy sleeps(watcher.get(), &SleepWake::willSleep);
    QSignalSpy wakes(watcher.get(), &SleepWake::didWake);
    watcher->reportPrepareForSleep(false);
    watcher->reportPrepareForSleep(true);
    watcher->reportPrepareForSleep(true);
    EXPECT_TRUE(watcher->asleep());
    watcher->reportPrepareForSleep(false);
    EXPECT_EQ(sleeps.count(), 1);
    EXPECT_EQ(wakes.count(), 1);
}

TEST(SleepWake, WithoutALoginManagerItIsNotAvailable) {
    const auto bus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/velmorin-bus"),
                                                   QStringLiteral("no-bus"));
    EXPECT_FALSE(SleepWake::overBus(bus)->available());
    QDBusConnection::disconnectFromBus(QStringLiteral("no-bus"));
}

TEST(IdleSource, UnknownOutsideX11) {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const std::string saved = wayland ? wayland : "";
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(IdleSource::system()->sinceLastInput(), std::nullopt);
    if (wayland) {
        setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("WAYLAND_DISPLAY");
    }
    ManualIdleSource manual;
    manual.set(std::chrono::minutes(11));
    EXPECT_EQ(manual.sinceLastInput(), std::chrono::minutes(11));
}

class RecordingPlatform : public ClientPlatform {
public:
    std::vector<std::string> calls;
    void play(SoundEvent event, const std::string& pack) override {
        calls.push_back(std::string(wordOf(event)) + "@" + pack);
    }
    void open(const QUrl& url) override { calls.push_back(url.toString().toStdString()); }
    void requestAttention() override { calls.emplace_back("attention"); }
    void activate() override { calls.emplace_back("activate"); }
};

TEST(Platform, AbsentUntilSetAndThenTheOneSet) {
    EXPECT_EQ(Platform::current(), nullptr);
    auto platform = std::make_shared<RecordingPlatform>();
    Platform::setCurrent(platform);
    ASSERT_EQ(Platform::current(), platform.get());
    Platform::current()->play(SoundEvent::signOff, "classic");
    EXPECT_EQ(platform->calls, std::vector<std::string>{"signOff@classic"});
    Platform::setCurrent(nullptr);
    EXPECT_EQ(Platform::current(), nullptr);
}

} // namespace
} // namespace velmorin
