// The locker's plan and its transfers against a scripted server: every request is held until the test
// answers it, so the order of parts and what a bad answer does can be seen one step at a time.
#include "clientkit/tests/locker/locker_fixtures.hpp"
#include "crypto/encoding/base64.hpp"

namespace velmorin {
namespace {

using testing::Device;
using testing::eventually;

// A request the locker sent and the two ways it can end: an answer, or word that the connection is
// gone. Neither happens until a test calls it.
struct Held {
    ClientMessage message;
    ReplyHandler reply;
    LostHandler lost;
};

// Stands in for the session: the send hook from SetUp only records requests in held, and the tests
// play the server by calling the recorded handlers. A typical test hands the locker a list with
// received(), waits for a request, answers it and waits until the device is idle before looking at
// the results.
class LockerSyncTest : public testing::SkinFixture {
protected:
    void SetUp() override {
        SkinFixture::SetUp();
        device.locker->connected(
            [this](const ClientMessage& message, ReplyHandler reply, LostHandler lost) {
                held.push_back({message, std::move(reply), std::move(lost)});
            },
            true, "https://example.net/gallery", LockerAccount{.host = "Example.net", .number = 7});
    }

    // Null when nothing was sent or the newest request is of another type, so a check for null
    // also checks the type. The pointer leads into held and is good only until the next request is
    // added.
    template <class T> const T* last() const {
        return held.empty() ? nullptr : std::get_if<T>(&held.back().message);
    }
    // A copy: the answer may send the next request, which grows the list.
    Reply answer(const ServerMessage& reply) {
        // This goes to the newest request, so held must not be empty.
        const ReplyHandler handler = held.back().reply;
        return handler(reply);
    }
    // The count must be met exactly, so a request too many fails the wait as well.
    bool waitForRequests(std::size_t count) {
        return eventually([&] { return held.size() == count; });
    }

    // The hash comes from the item and not from the bytes, so a test can send data that doesn't
    // belong to the item.
    static server::LockerPart part(const LockerItem& item, int64_t index, int64_t count, const Bytes& bytes) {
        return {.kind = item.kind,
                .id = item.id,
                .hash = item.hash,
                .index = index,
                .count = count,
                .data = crypto::base64Encode(bytes)};
    }
    // Hash and size are taken from the package, so the item describes exactly these bytes.
    static LockerItem itemFor(const std::string& kind, const std::string& id, const Bytes& package) {
        return {.kind = kind,
                .id = id,
                .name = id,
                .hash = Locker::hash(package),
                .bytes = static_cast<int64_t>(package.size()),
                .at = 1};
    }

    Device device{false};
    std::vector<Held> held;
};

TEST_F(LockerSyncTest, ThePlanDownloadsInTheServersOrderThenForgetsOrUploadsByKey) {
    // Kept here: two skins whose ids sort with capitals first, and a pack; "Zed" was seen in the
    // locker before, so it was removed elsewhere.
    for (const auto& [id, name] : {std::pair{"zed", "Zed"}, {"able", "Able"}}) {
        // Installed through the store alone: Device::installSkin would also tell the locker, which
        // this plan must not know of yet.
        SkinStore::install(testing::skinPackage(QString::fromUtf8(id), QString::fromUtf8(name)),
                           device.skins(), device.packs(), SoundBoard::checkSound);
    }
    const Bytes rain = testing::packPackage("rain", "Rain");
    SoundBoard::install(rain, device.packs(), SoundBoard::checkSound);
    // Seen items are kept for each account under host#number. "skin/zed" is in this account's
    // list, while "skin/able" is only in another's and so counts as never seen here.
    device.defaults->set(LockerSync::seenKey,
                         std::map<std::string, std::vector<std::string>>{{"example.net#7", {"skin/zed"}},
                                                                         {"other#1", {"skin/able"}}});
    const Bytes storm = testing::packPackage("storm", "Storm");
    const LockerItem stormItem = itemFor("sounds", "storm", storm);
    const LockerItem rainItem = itemFor("sounds", "rain", rain);
    // The items arrive without a run: the session's hook is taken away first.
    device.locker->connected({}, false, std::nullopt, std::nullopt);
    device.locker->received({stormItem, rainItem}, 10, Locker::quota);
    // The account is back, so its seen list applies, but this hook drops what it gets: plan() is
    // called by hand below.
    device.locker->connected([](const ClientMessage&, ReplyHandler, LostHandler) {}, false, std::nullopt,
                             LockerAccount{.host = "example.net", .number = 7});

    const auto steps = device.locker->plan();
    // Four packages make three steps. "storm" is only in the locker and comes down, "able" is only
    // here and goes up, "zed" was seen and is gone from the list, so it is forgotten. "rain" has
    // the same hash on both sides and needs nothing.
    ASSERT_EQ(steps.size(), 3U);
    EXPECT_EQ(std::get<LockerSync::Download>(steps[0]).item, stormItem);
    EXPECT_EQ(std::get<LockerSync::Upload>(steps[1]).id, "able");
    EXPECT_EQ(std::get<LockerSync::Upload>(steps[1]).file,
              PackageFolders::read(device.skins() / "able" / ".original.velskin"));
    EXPECT_EQ(std::get<LockerSync::Forget>(steps[2]).id, "zed");

    // A package installed here since wins over the locker's other copy, and over having been seen.
    device.defaults->set(LockerSync::installedKey, std::vector<std::string>{"skin/zed", "sounds/storm"});
    // The other name gives this copy another hash than stormItem, so the two sides disagree.
    SoundBoard::install(testing::packPackage("storm", "Storm Two"), device.packs(), SoundBoard::checkSound);
    const auto marked = device.locker->plan();
    // The mark turns the download of "storm" and the forgetting of "zed" into uploads. Uploads
    // follow their keys: skin/able, skin/zed, sounds/storm.
    ASSERT_EQ(marked.size(), 3U);
    EXPECT_EQ(std::get<LockerSync::Upload>(marked[0]).id, "able");
    EXPECT_EQ(std::get<LockerSync::Upload>(marked[1]).id, "zed");
    EXPECT_EQ(std::get<LockerSync::Upload>(marked[2]).id, "storm");
}

TEST_F(LockerSyncTest, ADownloadAsksForEachPartAfterTheLastAndInstallsOnlyTheRightBytes) {
    const Bytes package = testing::packPackage("rain", "Rain");
    const LockerItem item = itemFor("sounds", "rain", package);
    device.locker->received({item}, 1, Locker::quota);
    ASSERT_TRUE(waitForRequests(1));
    ASSERT_TRUE(last<client::GetLockerPart>());
    EXPECT_EQ(last<client::GetLockerPart>()->index, 0);

    // Three parts of the server's own cutting, each asked for only once the one before arrived.
    const std::size_t third = package.size() / 3;
    const std::vector<Bytes> pieces{Bytes(package.begin(), package.begin() + third),
                                    Bytes(package.begin() + third, package.begin() + 2 * third),
                                    Bytes(package.begin() + 2 * third, package.end())};
    for (int64_t index = 0; index < 3; ++index) {
        // Before part 1 is answered there are two requests, before part 2 three: no part is asked
        // for ahead.
        ASSERT_EQ(held.size(), static_cast<std::size_t>(index + 1));
        EXPECT_EQ(last<client::GetLockerPart>()->index, index);
        EXPECT_EQ(answer(part(item, index, 3, pieces[index])), Reply::taken);
    }
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    EXPECT_EQ(held.size(), 3U);
    // The kept package must be the very bytes the item was made from, and the outside tool checks
    // this without the client's own hashing.
    EXPECT_EQ(testing::sha256sum(device.packs() / "rain" / ".original.velsounds"), item.hash);
    // One change for the whole download, not one for each part.
    EXPECT_EQ(device.changes, 1);
    EXPECT_EQ(device.locker->seen(), (std::set<std::string>{"sounds/rain"}));
}

TEST_F(LockerSyncTest, ABadPartEndsTheDownloadWithNothingAndTheRunGoesOn) {
    const Bytes package = testing::packPackage("rain", "Rain");
    const LockerItem item = itemFor("sounds", "rain", package);
    const Bytes other = testing::packPackage("rain", "Rain Again");
    struct Case {
        const char* name;
        std::vector<ServerMessage> replies;
    };
    // Each bad part starts as a right one with a single field changed, so nothing else can be the
    // reason it is refused.
    server::LockerPart badBase64 = part(item, 0, 1, package);
    badBase64.data = "not base64!";
    server::LockerPart otherHash = part(item, 0, 1, package);
    otherHash.hash = Locker::hash(other);
    // Exactly the limit: this part alone still passes, and the one byte of the next makes
    // 5,000,001.
    const Bytes limit(5'000'000, 7);
    const Case cases[] = {
        {"an answer of another kind", {server::Ok{}}},
        {"a refusal", {server::Error{.message = "No."}}},
        {"the wrong index", {part(item, 1, 2, package)}},
        {"another hash", {otherHash}},
        {"bad base64", {badBase64}},
        {"one byte over the limit of a pack", {part(item, 0, 2, limit), part(item, 1, 2, Bytes{1})}},
        // Last: bytes that don't match are not fetched again in this session.
        {"bytes that don't hash to the item's", {part(item, 0, 1, other)}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        held.clear();
        // An empty list and a finished run come first, so the item arrives anew in each case.
        device.locker->received({}, 0, Locker::quota);
        ASSERT_TRUE(eventually([&] { return device.idle(); }));
        device.locker->received({item}, 1, Locker::quota);
        std::size_t asked = 0;
        for (const ServerMessage& reply : test.replies) {
            // With two replies, the second request appears only if the first part was taken, so
            // the case also shows that the limit itself is allowed.
            ASSERT_TRUE(waitForRequests(++asked));
            answer(reply);
        }
        ASSERT_TRUE(eventually([&] { return device.idle(); }));
        EXPECT_FALSE(std::filesystem::exists(device.packs() / "rain"));
        // The item counts as seen although nothing was installed, because the run went on to its
        // end. A run that is stopped leaves it out.
        EXPECT_EQ(device.locker->seen(), (std::set<std::string>{"sounds/rain"}));
    }
    EXPECT_EQ(device.changes, 0);
}

TEST_F(LockerSyncTest, AnUploadSendsItsPartsInTurnUnderOneIDAndARefusalStopsIt) {
    const Bytes package = testing::packPackage("rain", "Rain", 70'000);
    // With a single part the first Ok would end the upload, and there would be no second part to
    // refuse.
    ASSERT_GT(package.size(), 65'536U);
    SoundBoard::install(package, device.packs(), SoundBoard::checkSound);
    device.locker->installed(Locker::sounds, "rain");
    ASSERT_TRUE(waitForRequests(1));
    // A copy, because the requests sent later can move the contents of held.
    const client::PutLocker first = *last<client::PutLocker>();
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.count, Locker::parts(static_cast<int64_t>(package.size())));
    EXPECT_EQ(first.kind, "sounds");
    EXPECT_EQ(first.upload.size(), 36U);
    EXPECT_EQ(crypto::base64Decode(first.data), Bytes(package.begin(), package.begin() + Locker::chunkSize));
    answer(server::Ok{});
    // Checked without waiting: the next part is sent from within the answer to the one before.
    ASSERT_EQ(held.size(), 2U);
    EXPECT_EQ(last<client::PutLocker>()->index, 1);
    EXPECT_EQ(last<client::PutLocker>()->upload, first.upload);

    answer(server::Error{.message = "Your locker is full."});
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    // The refusal came for part 1, and no further part may follow it.
    EXPECT_EQ(held.size(), 2U);
    EXPECT_EQ(device.locker->problem(), Sentence::said("Your locker is full."));
    // Still installed here since: the next sync tries again, and an install clears the problem.
    EXPECT_EQ(device.defaults->strings(LockerSync::installedKey), (std::vector<std::string>{"sounds/rain"}));
    device.locker->installed(Locker::sounds, "rain");
    // The problem is gone as soon as the install is reported, before the new upload has had an
    // answer.
    EXPECT_EQ(device.locker->problem(), std::nullopt);
    ASSERT_TRUE(waitForRequests(3));
    // Answers all parts but the last. With a count of 3 this covers parts 0 and 1, and the Ok
    // after the loop is for part 2.
    for (int64_t index = 0; index + 1 < first.count; ++index) {
        answer(server::Ok{});
    }
    answer(server::Ok{});
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    // The mark goes only when the last part was taken; after the refusal above it was still there.
    EXPECT_EQ(device.defaults->strings(LockerSync::installedKey), std::vector<std::string>{});
}

TEST_F(LockerSyncTest, AnAnswerThatCanNoLongerComeStopsTheRunAndALateOneDoesNothing) {
    const Bytes package = testing::packPackage("rain", "Rain");
    const LockerItem item = itemFor("sounds", "rain", package);
    // A timeout arrives as an Error through the reply handler, a lost connection through a handler
    // of its own. Both must have the same effect.
    for (const bool timedOut : {true, false}) {
        SCOPED_TRACE(timedOut ? "no answer in time" : "connection lost");
        held.clear();
        device.locker->received({item}, 1, Locker::quota);
        ASSERT_TRUE(waitForRequests(1));
        // A sync meanwhile asks for one more run, which the stop drops as signing off would.
        device.locker->sync();
        EXPECT_TRUE(device.locker->again());
        // Kept so that the same request can be answered once more after the run has stopped.
        Held waiting = held.back();
        if (timedOut) {
            // The text makes the difference: an Error with other words ends just the one download,
            // while this one stops the run.
            waiting.reply(server::Error{.message = std::string(ChatClient::unansweredRequestText)});
        } else {
            waiting.lost();
        }
        // No waiting here: the run is over when the handler returns.
        EXPECT_FALSE(device.locker->running());
        EXPECT_FALSE(device.locker->again());
        // A stopped run records nothing as seen, so the second round of the loop can ask for the
        // same item again.
        EXPECT_TRUE(device.locker->seen().empty());
        // The part is a right one that would complete the download, so only the stop can keep it
        // from being installed.
        EXPECT_EQ(waiting.reply(part(item, 0, 1, package)), Reply::taken);
        // That nothing happens can't be waited for, so a wrong install or request gets 100
        // milliseconds to show itself.
        QTest::qWait(100);
        EXPECT_EQ(held.size(), 1U);
        EXPECT_FALSE(std::filesystem::exists(device.packs() / "rain"));
    }
}

TEST_F(LockerSyncTest, TwoSyncsDuringARunLeadToOneMoreRunOnTheNewList) {
    const Bytes package = testing::packPackage("rain", "Rain");
    const LockerItem item = itemFor("sounds", "rain", package);
    device.locker->received({item}, 1, Locker::quota);
    ASSERT_TRUE(waitForRequests(1));
    // The first run still waits for its answer, so neither this list nor the sync below starts a
    // run of its own.
    device.locker->received({}, 0, Locker::quota);
    device.locker->sync();
    answer(server::Error{.message = "Gone."});
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    EXPECT_EQ(held.size(), 1U);
    // The first list alone would have left "sounds/rain" seen, as a refused download does. Empty
    // means that the last run worked from the new list.
    EXPECT_TRUE(device.locker->seen().empty());
}

TEST_F(LockerSyncTest, AnInstallTheLockerHoldsAlreadyNeedsNoUploadAfterwards) {
    const Bytes package = testing::packPackage("rain", "Rain");
    // The store installs it and the mark is set by hand, which leaves the state of an install
    // whose upload never finished.
    SoundBoard::install(package, device.packs(), SoundBoard::checkSound);
    device.defaults->set(LockerSync::installedKey, std::vector<std::string>{"sounds/rain"});
    device.locker->received({itemFor("sounds", "rain", package)}, 1, Locker::quota);
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    // Equal hashes on both sides settle the mark without any transfer.
    EXPECT_TRUE(held.empty());
    EXPECT_EQ(device.defaults->strings(LockerSync::installedKey), std::vector<std::string>{});

    // So a later version from another device comes down instead of being overwritten.
    const LockerItem newer = itemFor("sounds", "rain", testing::packPackage("rain", "Rain Two"));
    device.locker->received({newer}, 1, Locker::quota);
    ASSERT_TRUE(waitForRequests(1));
    EXPECT_TRUE(last<client::GetLockerPart>());
}

TEST_F(LockerSyncTest, ARemovalTellsTheServerOnlyOfAnItemTheLockerHolds) {
    const LockerItem item = itemFor("skin", "aurora", testing::skinPackage("aurora", "Aurora"));
    device.locker->received({item}, 1, Locker::quota);
    ASSERT_TRUE(waitForRequests(1));
    // A refused download leaves the skin seen but not installed, which is all the removal needs.
    answer(server::Error{.message = "Gone."});
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    ASSERT_EQ(device.locker->seen(), (std::set<std::string>{"skin/aurora"}));

    // The same id under the other kind is another item, "sounds/aurora", which the locker doesn't
    // hold.
    device.locker->removed(Locker::sounds, "aurora");
    EXPECT_EQ(held.size(), 1U);
    device.locker->removed(Locker::skin, "aurora");
    ASSERT_EQ(held.size(), 2U);
    ASSERT_TRUE(last<client::RemoveFromLocker>());
    // Forgotten at once, before the server has answered.
    EXPECT_TRUE(device.locker->seen().empty());
    // The answer carries the list after the removal, and the locker takes it over as its own.
    EXPECT_EQ(answer(server::LockerMessage{.items = {}, .used = 0, .quota = Locker::quota}), Reply::taken);
    ASSERT_TRUE(eventually([&] { return device.idle(); }));
    EXPECT_TRUE(device.locker->items().empty());
}

TEST(LockerPreview, ThePreviewAddressIsMadeOfPathSegmentsOfAShareID) {
    struct Case {
        const char* page;
        const char* share;
        std::optional<QString> address;
    };
    // Every share here is eight characters long, so the length can't be why one is refused.
    // "../admin" would climb out of the gallery's path and "abcd?efg" would begin a query;
    // capitals are refused too. A bracketed IPv6 host must keep its brackets.
    const Case cases[] = {
        {"https://example.net/gallery", "abcdefgh",
         QStringLiteral("https://example.net/gallery/abcdefgh/preview.png")},
        {"https://[::1]/gallery", "abcdefgh", QStringLiteral("https://[::1]/gallery/abcdefgh/preview.png")},
        {"https://example.net/gallery", "../admin", std::nullopt},
        {"https://example.net/gallery", "ABCDEFGH", std::nullopt},
        {"https://example.net/gallery", "abcd?efg", std::nullopt},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.share);
        const auto address = LockerSync::previewAddress(QUrl(QString::fromUtf8(test.page)), test.share);
        // Compared as text, with no address on one side matching only no address on the other.
        EXPECT_EQ(address ? std::optional(address->toString()) : std::nullopt, test.address);
    }
}

} // namespace
} // namespace velmorin
