// Two computers of one member on the loopback server's locker: what one installs arrives on the other
// byte for byte, a removal is forgotten there, the newer install wins, another account on the same
// computer deletes nothing, and a connection lost in the middle of a download ends in a fresh run.
// (An answer that never comes is the scripted tests' case: the session's heartbeat would end the
// connection first here.)
#include "clientkit/tests/locker/locker_fixtures.hpp"

#include <chrono>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using testing::Device;
using testing::eventually;
using testing::LoopbackServer;

class LockerTwoDevices : public testing::SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        Keychain::setBackend(makeMemoryKeychain());
        server.addAccount("Ada", "lovelace");
        server.addAccount("Grace", "hopper");
    }

    const LoopbackServer::Account& ada() { return *server.account("Ada"); }
    std::optional<LockerItem> held(const std::string& key) {
        for (const LockerItem& item : ada().locker) {
            if (item.key() == key) {
                return item;
            }
        }
        return std::nullopt;
    }

    LoopbackServer server{LoopbackServer::Options::withCapabilities({"locker", "gallery"})};
};

TEST_F(LockerTwoDevices, InstallsRemovalsAndTheNewerInstallFollowTheMember) {
    Device desk;
    Device laptop;
    ASSERT_TRUE(desk.signOn(server));
    ASSERT_TRUE(laptop.signOn(server));
    ASSERT_TRUE(eventually([&] { return desk.locker->available() && laptop.locker->available(); }));

    // An install on the desk goes up, and the laptop installs the very bytes.
    const Bytes first = testing::skinPackage("aurora", "Aurora");
    desk.installSkin(first);
    ASSERT_TRUE(eventually([&] { return laptop.hasSkin("aurora") && laptop.idle() && desk.idle(); }));
    ASSERT_TRUE(held("skin/aurora"));
    EXPECT_EQ(held("skin/aurora")->hash, Locker::hash(first));
    EXPECT_EQ(testing::sha256sum(laptop.keptSkin("aurora")), testing::sha256sum(desk.keptSkin("aurora")));
    EXPECT_EQ(testing::sha256sum(laptop.keptSkin("aurora")), Locker::hash(first));
    EXPECT_GE(laptop.changes, 1);
    EXPECT_EQ(laptop.locker->seen(), (std::set<std::string>{"skin/aurora"}));

    // A sound pack travels the same way.
    desk.installPack(testing::packPackage("rain", "Rain", 70'000));
    ASSERT_TRUE(eventually([&] {
        return std::filesystem::exists(laptop.packs() / "rain" / ".original.velsounds") && laptop.idle() &&
               desk.idle();
    }));
    EXPECT_EQ(testing::sha256sum(laptop.packs() / "rain" / ".original.velsounds"),
              testing::sha256sum(desk.packs() / "rain" / ".original.velsounds"));

    // A newer install on the laptop wins: it goes up instead of the locker's copy coming down, and
    // the desk takes it.
    const Bytes second = testing::skinPackage("aurora", "Aurora Two");
    laptop.installSkin(second);
    ASSERT_TRUE(
        eventually([&] { return held("skin/aurora") && held("skin/aurora")->hash == Locker::hash(second); }));
    ASSERT_TRUE(eventually([&] {
        return testing::sha256sum(desk.keptSkin("aurora")) == Locker::hash(second) && desk.idle() &&
               laptop.idle();
    }));
    EXPECT_EQ(testing::sha256sum(laptop.keptSkin("aurora")), Locker::hash(second));
    EXPECT_TRUE(
        laptop.defaults->strings(LockerSync::installedKey).value_or(std::vector<std::string>{}).empty());

    // Removing it on the desk takes it out of the locker, and the laptop forgets it.
    const auto skin = SkinStore::installed(desk.skins()).front();
    SkinStore::removeFolder(skin);
    desk.locker->removed(Locker::skin, "aurora");
    ASSERT_TRUE(eventually([&] { return !laptop.hasSkin("aurora") && laptop.idle(); }));
    EXPECT_FALSE(held("skin/aurora"));
    EXPECT_TRUE(std::filesystem::exists(laptop.packs() / "rain"));
}

TEST_F(LockerTwoDevices, AnOlderInstallMadeWhileSignedOffGivesWayToANewerOneFromAnotherComputer) {
    // The desk installs while signed off; the laptop installs a newer version of the same skin later.
    Device desk;
    const Bytes older = testing::skinPackage("aurora", "Aurora Old");
    desk.installSkin(older);
    ASSERT_TRUE(eventually([&] { return desk.idle(); }));
    Device laptop;
    ASSERT_TRUE(laptop.signOn(server));
    const Bytes newer = testing::skinPackage("aurora", "Aurora New");
    laptop.installSkin(newer);
    ASSERT_TRUE(eventually([&] {
        return held("skin/aurora") && held("skin/aurora")->hash == Locker::hash(newer) && laptop.idle();
    }));

    // When the desk signs on, the locker's newer copy comes down instead of the older one going up.
    ASSERT_TRUE(desk.signOn(server));
    ASSERT_TRUE(eventually([&] {
        return testing::sha256sum(desk.keptSkin("aurora")) == Locker::hash(newer) && desk.idle() &&
               laptop.idle();
    }));
    EXPECT_EQ(held("skin/aurora")->hash, Locker::hash(newer));
    EXPECT_EQ(server.receivedOf<client::PutLocker>().size(), 1U); // the laptop's upload alone
    EXPECT_EQ(testing::sha256sum(laptop.keptSkin("aurora")), Locker::hash(newer));
}

TEST_F(LockerTwoDevices, ADownloadThatDoesNotMatchItsHashIsFetchedOnceInASession) {
    const Bytes package = testing::skinPackage("aurora", "Aurora");
    LoopbackServer::Account& account = *server.account("Ada");
    account.locker.push_back(LockerItem{.kind = "skin",
                                        .id = "aurora",
                                        .name = "Aurora",
                                        .hash = Locker::hash(package),
                                        .bytes = static_cast<int64_t>(package.size()),
                                        .at = 1});
    account.lockerFiles["skin/aurora"] = testing::skinPackage("aurora", "Not Aurora");
    Device laptop;
    ASSERT_TRUE(laptop.signOn(server));
    ASSERT_TRUE(
        eventually([&] { return !server.receivedOf<client::GetLockerPart>().empty() && laptop.idle(); }));
    const std::size_t asked = server.receivedOf<client::GetLockerPart>().size();
    // The member reads why the skin isn't here, under the locker's summary.
    EXPECT_EQ(laptop.locker->problem(), LockerSync::damagedText("Aurora"));

    // Another list from the server starts another run, which doesn't fetch the same bytes again.
    int runs = 0;
    QObject::connect(laptop.locker.get(), &LockerSync::runningChanged,
                     [&] { runs += laptop.locker->running() ? 1 : 0; });
    server.send("Ada", server::LockerMessage{.items = account.locker, .used = 1, .quota = Locker::quota});
    ASSERT_TRUE(eventually([&] { return runs == 1 && laptop.idle(); }));
    EXPECT_EQ(server.receivedOf<client::GetLockerPart>().size(), asked);
    EXPECT_FALSE(laptop.hasSkin("aurora"));
}

TEST_F(LockerTwoDevices, AnotherAccountOnTheSameComputerDeletesNothing) {
    Device desk;
    ASSERT_TRUE(desk.signOn(server));
    desk.installSkin(testing::skinPackage("aurora", "Aurora"));
    ASSERT_TRUE(eventually([&] { return held("skin/aurora") && desk.idle(); }));
    ASSERT_EQ(desk.locker->seen(), (std::set<std::string>{"skin/aurora"}));
    desk.client->signOff();

    // Grace's locker is empty and she has seen nothing: Ada's skin stays, and goes into Grace's locker.
    ASSERT_TRUE(desk.signOn(server, "Grace", "hopper"));
    ASSERT_TRUE(eventually([&] { return !server.account("Grace")->locker.empty() && desk.idle(); }));
    EXPECT_TRUE(desk.hasSkin("aurora"));
    desk.client->signOff();

    // Back as Ada, her own seen keys still hold.
    ASSERT_TRUE(desk.signOn(server));
    ASSERT_TRUE(eventually([&] { return desk.locker->available() && desk.idle(); }));
    EXPECT_EQ(desk.locker->seen(), (std::set<std::string>{"skin/aurora"}));
    EXPECT_TRUE(desk.hasSkin("aurora"));
}

TEST_F(LockerTwoDevices, AConnectionLostInTheMiddleOfADownloadEndsInAFreshRun) {
    const Bytes package = testing::skinPackage("aurora", "Aurora");
    Device laptop;
    ASSERT_TRUE(laptop.signOn(server));
    ASSERT_TRUE(eventually([&] { return laptop.locker->available() && laptop.idle(); }));

    // The locker gains an item while the server answers nothing: the download waits for part 0.
    LoopbackServer::Account& account = *server.account("Ada");
    account.locker.push_back(LockerItem{.kind = "skin",
                                        .id = "aurora",
                                        .name = "Aurora",
                                        .hash = Locker::hash(package),
                                        .bytes = static_cast<int64_t>(package.size()),
                                        .at = 1});
    account.lockerFiles["skin/aurora"] = package;
    server.setStalled(true);
    server.send("Ada", server::LockerMessage{.items = account.locker, .used = 1, .quota = Locker::quota});
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GetLockerPart>().size() == 1; }));
    EXPECT_TRUE(laptop.locker->running());

    // The connection drops: the run stops where it was, nothing seen and nothing installed.
    server.setStalled(false);
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return laptop.client->state() == ChatClient::State::reconnecting; }));
    ASSERT_TRUE(eventually([&] { return laptop.idle(); }));
    EXPECT_TRUE(laptop.locker->seen().empty());
    EXPECT_FALSE(laptop.hasSkin("aurora"));

    // The reconnected session's list runs afresh, and the skin arrives.
    laptop.timers.advance(5s);
    ASSERT_TRUE(eventually([&] { return laptop.client->state() == ChatClient::State::signedOn; }));
    ASSERT_TRUE(eventually([&] { return laptop.hasSkin("aurora") && laptop.idle(); }));
    EXPECT_EQ(testing::sha256sum(laptop.keptSkin("aurora")), Locker::hash(package));
    EXPECT_EQ(laptop.locker->seen(), (std::set<std::string>{"skin/aurora"}));
}

TEST_F(LockerTwoDevices, AGalleryShareGoesIntoAnotherMembersLockerAndOntoTheirComputer) {
    Device desk;
    ASSERT_TRUE(desk.signOn(server));
    desk.installSkin(testing::skinPackage("aurora", "Aurora"));
    ASSERT_TRUE(eventually([&] { return held("skin/aurora") && desk.idle(); }));

    std::optional<std::optional<Sentence>> shared;
    desk.locker->shareToGallery(*held("skin/aurora"), [&](const auto& failure) { shared = failure; });
    ASSERT_TRUE(eventually([&] { return shared.has_value(); }));
    EXPECT_EQ(*shared, std::nullopt);
    ASSERT_EQ(desk.locker->shares().size(), 1U);
    EXPECT_EQ(desk.locker->shares().front().status, "waiting");
    EXPECT_EQ(desk.locker->share(*held("skin/aurora"))->share, desk.locker->shares().front().share);
    const std::string id = desk.locker->shares().front().share;
    server.galleryShares().front().item.status = "public";

    Device other;
    ASSERT_TRUE(other.signOn(server, "Grace", "hopper"));
    ASSERT_TRUE(eventually([&] { return other.locker->galleryAvailable(); }));
    std::optional<Answer<GalleryItem>> found;
    other.locker->lookUp(id, [&](const Answer<GalleryItem>& answer) { found = answer; });
    ASSERT_TRUE(eventually([&] { return found.has_value(); }));
    ASSERT_TRUE(std::holds_alternative<GalleryItem>(*found));
    EXPECT_EQ(std::get<GalleryItem>(*found).name, "Aurora");

    std::optional<Answer<GalleryItem>> missing;
    other.locker->lookUp("zzzzzzzz", [&](const Answer<GalleryItem>& answer) { missing = answer; });
    ASSERT_TRUE(eventually([&] { return missing.has_value(); }));
    EXPECT_EQ(*missing, (Answer<GalleryItem>(Refusal::said("That share isn't in the gallery."))));

    std::optional<std::optional<Sentence>> got;
    other.locker->get(id, [&](const auto& failure) { got = failure; });
    ASSERT_TRUE(eventually([&] { return got.has_value(); }));
    EXPECT_EQ(*got, std::nullopt);
    ASSERT_TRUE(eventually([&] { return other.hasSkin("aurora") && other.idle(); }));

    // Taking the share back empties the list.
    desk.locker->unshare(desk.locker->shares().front());
    ASSERT_TRUE(eventually([&] { return desk.locker->shares().empty(); }));
}

TEST_F(LockerTwoDevices, GalleryRequestsWhoseAnswerIsLostEndOnce) {
    Device desk;
    ASSERT_TRUE(desk.signOn(server));
    ASSERT_TRUE(eventually([&] { return desk.locker->galleryAvailable(); }));
    server.setStalled(true);
    int gets = 0;
    std::optional<Sentence> getFailure;
    desk.locker->get("abcdefgh", [&](const auto& failure) {
        ++gets;
        getFailure = failure;
    });
    int lookUps = 0;
    std::optional<Answer<GalleryItem>> lookedUp;
    desk.locker->lookUp("abcdefgh", [&](const Answer<GalleryItem>& answer) {
        ++lookUps;
        lookedUp = answer;
    });
    ASSERT_TRUE(eventually([&] { return server.receivedOf<client::GalleryItemMessage>().size() == 1; }));
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return gets == 1 && lookUps == 1; }));
    EXPECT_EQ(getFailure, "You're not signed on.");
    EXPECT_EQ(*lookedUp, (Answer<GalleryItem>(Refusal{"You're not signed on."})));

    // Without a session nothing is sent and the answers come at once.
    desk.client->signOff();
    std::optional<Sentence> shareFailure;
    desk.locker->shareToGallery(LockerItem{.kind = "skin", .id = "aurora"},
                                [&](const auto& failure) { shareFailure = failure; });
    EXPECT_EQ(shareFailure, "You're not signed on.");
    desk.locker->lookUp("abcdefgh", [&](const Answer<GalleryItem>& answer) { lookedUp = answer; });
    EXPECT_EQ(*lookedUp, (Answer<GalleryItem>(Refusal{"This server has no gallery."})));
}

} // namespace
} // namespace velmorin
