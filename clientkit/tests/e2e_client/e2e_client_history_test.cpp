// History sharing between the member's devices through the relay: the start decision, request → approval
// → grant, syncing, the backup phrase on a fresh device, and the mends against a failing server.
#include "clientkit/tests/diagnostic_log_text.hpp"
#include "clientkit/tests/e2e_client/e2e_client_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

#include "clientkit/e2e/client/e2e_history_entries.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "crypto/encoding/base64.hpp"

#include <iterator>
#include <sstream>

namespace velmorin::testing {
namespace {

using HistoryTest = E2EClientTest;
namespace H = E2EHistoryCrypto;

// The lambda returns the extras by value, so the caller gets a copy as of this call. Later changes
// to the store don't show in it, which is why the tests call this again after each step.
E2EStore::Extras extrasOf(const E2EClient& client) {
    return client.store().change([](E2EDevice&, E2EStore::Extras& extras) { return extras; });
}

// The result stays optional: an empty one equals no state, so a comparison with an expected state
// fails as well when there is no answer to compare.
std::optional<E2EHistoryState> started(TestDevice& device) {
    return awaited<E2EHistoryState>([&](auto done) { device.client().startHistory(device.name, done); });
}

// A missing result becomes an empty list here. A test that must tell a pass that has not ended
// from one that found nothing calls syncHistory itself and keeps the optional.
std::vector<E2EReceived> synced(TestDevice& device) {
    return awaited<std::vector<E2EReceived>>([&](auto done) { device.client().syncHistory(done); })
        .value_or(std::vector<E2EReceived>{});
}

TEST_F(HistoryTest, FirstDeviceMakesTheKeyASecondIsGrantedItAndAFreshOneRestoresItFromThePhrase) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    EXPECT_EQ(started(*ada), E2EHistoryState::ready);
    // Holding the key and uploading are separate: the start makes the key, but nothing is shared
    // until the switch is set.
    EXPECT_TRUE(ada->client().holdsHistoryKey());
    EXPECT_FALSE(ada->client().syncsHistory());
    ASSERT_TRUE(accepted(sent(*grace, "Ada", "before the second device")));
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("before the second device"); }));

    // Uploading starts with the switch, and the whole history goes up.
    awaited<bool>([&](auto done) { ada->client().setSyncsHistory(true, [done] { done(true); }); });
    EXPECT_TRUE(ada->client().syncsHistory());
    // The message arrived before the switch was on, so it can be in this upload only because the
    // switch takes in history already held. One short message fits in a single chunk.
    ASSERT_EQ(count<client::PutHistory>(), 1u);
    // The pending list has a value but no entries: the server took the upload, so nothing is left
    // to send again.
    EXPECT_TRUE(extrasOf(ada->client()).pending->empty());

    // A second device waits although no chunk of it exists; it asks, Ada approves, only it gets the key.
    auto ada2 = device("Ada", "lovelace");
    EXPECT_EQ(started(*ada2), E2EHistoryState::waiting);
    EXPECT_EQ(
        awaited<bool>([&](auto done) { ada2->client().askForHistoryKey("Ada", "Velmorin for Linux", done); }),
        true);
    // The asker's own callback doesn't show that the request has reached Ada's first device, so
    // its arrival there is waited for separately.
    ASSERT_TRUE(eventually([&] { return !ada->link->requests.empty(); }));
    EXPECT_EQ(ada->link->requests[0],
              std::pair(ada2->client().deviceID(), std::string("Velmorin for Linux")));

    // This third device exists before the approval so that the grant has a wrong device it could
    // go to. It also stays without the key for the restore further down.
    auto ada3 = device("Ada", "lovelace");
    EXPECT_EQ(
        awaited<bool>([&](auto done) { ada->client().approve(ada2->client().deviceID(), "Ada", done); }),
        true);
    // The grant is taken as the newest message the server received, so it must be read before
    // anything else sends one.
    const E2ESend grant = server.receivedOf<client::EncryptedIM>().back().message;
    ASSERT_EQ(grant.envelopes.size(), 1u);
    EXPECT_EQ(grant.envelopes[0].device, ada2->client().deviceID());
    ASSERT_TRUE(eventually([&] { return ada2->client().holdsHistoryKey(); }));
    EXPECT_EQ(extrasOf(ada2->client()).historyKey, extrasOf(ada->client()).historyKey);
    // There is no event to wait for when something must not happen, so a stray grant gets a moment
    // to arrive before the check.
    QTest::qWait(100);
    EXPECT_FALSE(ada3->client().holdsHistoryKey());
    // Nobody the server does not list for Ada gets a grant.
    EXPECT_EQ(awaited<bool>([&](auto done) { ada->client().approve("SOME-OTHER-DEVICE", "Ada", done); }),
              false);

    // The second device reads the first one's history.
    const auto fetched = synced(*ada2);
    EXPECT_TRUE(std::any_of(fetched.begin(), fetched.end(), [](const E2EReceived& entry) {
        return entry.text == "before the second device";
    }));
    // The first pass has already taken the entries in, so a repeat reports nothing new.
    EXPECT_TRUE(synced(*ada2).empty());

    // A backup phrase, and a device that restores from it.
    const auto phrase =
        awaited<std::optional<std::string>>([&](auto done) { ada->client().makeBackupPhrase(done); });
    // Two optionals are nested: the outer one says that the callback ran, the inner one that a
    // phrase was made. Both must hold before the double dereference below.
    ASSERT_TRUE(phrase && *phrase);
    EXPECT_EQ(started(*ada3), E2EHistoryState::waiting);
    // Words that are not the account's phrase are refused, and the refusal leaves the device able
    // to try again with the right ones.
    EXPECT_EQ(awaited<bool>([&](auto done) {
                  ada3->client().restore("abandon ability able about above absent absorb "
                                         "abstract absurd abuse access accident account "
                                         "accuse achieve",
                                         done);
              }),
              false);
    std::string shouted = **phrase;
    // Restoring must not depend on letter case. The parameter is unsigned because std::toupper is
    // undefined for negative values other than EOF, which a plain char could hold.
    std::transform(shouted.begin(), shouted.end(), shouted.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    EXPECT_EQ(awaited<bool>([&](auto done) { ada3->client().restore(shouted, done); }), true);
    EXPECT_EQ(extrasOf(ada3->client()).historyKey, extrasOf(ada->client()).historyKey);
    const auto restored = synced(*ada3);
    EXPECT_TRUE(std::any_of(restored.begin(), restored.end(), [](const E2EReceived& entry) {
        return entry.text == "before the second device";
    }));

    // The server never saw the key, the phrase or the text.
    const std::string everything = wire();
    // The search uses the base64 form because that is how a history key is written inside a
    // control; raw key bytes would not match a leaked grant.
    EXPECT_EQ(everything.find(crypto::base64Encode(*extrasOf(ada->client()).historyKey)), std::string::npos);
    EXPECT_EQ(everything.find("before the second device"), std::string::npos);
    // Single words can be wire words too ("chunk"), so look for neighbouring pairs, however they are joined.
    std::istringstream words(**phrase);
    std::vector<std::string> list{std::istream_iterator<std::string>(words), {}};
    // Writing the bound as i + 1 < size keeps list[i + 1] in range and also copes with an empty
    // list, where size - 1 would wrap around. Three words a, b, c give the pairs a-b and b-c.
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        // The joints cover a phrase sent as plain text and one sent as a JSON array of strings,
        // without and with a space after the comma.
        for (const char* joint : {" ", "\",\"", "\", \""}) {
            EXPECT_EQ(everything.find(list[i] + joint + list[i + 1]), std::string::npos)
                << list[i] << joint << list[i + 1];
        }
    }
}

TEST_F(HistoryTest, AStartThatCannotSeeTheWholeAccountMakesNoKey) {
    auto ada = device("Ada", "lovelace");
    struct Case {
        const char* what;
        std::function<void()> script;
    };
    // Each case spoils one of the lookups a start relies on. The last answers with a plain Ok
    // instead of an error: a reply of the wrong kind also counts as not knowing.
    const std::vector<Case> cases{
        {"own devices unknown",
         [&] { server.e2e().answerNext<client::GetKeys>(server::Error{.message = "down"}); }},
        {"chunks unknown",
         [&] { server.e2e().answerNext<client::ListHistory>(server::Error{.message = "down"}); }},
        {"backup unknown", [&] { server.e2e().answerNext<client::GetHistoryBackup>(server::Ok{}); }},
    };
    // The rows share one device. That works because a failed start leaves no key behind, so the
    // next row again starts without one.
    for (const Case& row : cases) {
        row.script();
        EXPECT_EQ(started(*ada), E2EHistoryState::unavailable) << row.what;
        EXPECT_FALSE(extrasOf(ada->client()).historyKey.has_value()) << row.what;
    }
    // A reinstalled device whose account keeps a backup waits for it rather than forking the key.
    server.e2e().backups[number("Ada")] = "wrapped";
    EXPECT_EQ(started(*ada), E2EHistoryState::waiting);
    // With the backup still in place the later starts would keep waiting, and the last one could
    // not reach ready.
    server.e2e().backups.clear();

    // A keyring that locks just before the new key would be stored: not ready, and no key.
    const auto locking = QObject::connect(&server, &LoopbackServer::messageReceived, [&] {
        // Locking when this request arrives, not before the start, puts the failure between the
        // lookups and the write of the key.
        if (std::holds_alternative<client::GetHistoryBackup>(server.received().back().message)) {
            ada->keychain->locked = true;
        }
    });
    EXPECT_EQ(started(*ada), E2EHistoryState::unavailable);
    // The handler has to go before the closing start, whose own backup request would otherwise
    // lock the keychain again.
    QObject::disconnect(locking);
    ada->keychain->locked = false;
    EXPECT_FALSE(extrasOf(ada->client()).historyKey.has_value());
    EXPECT_EQ(started(*ada), E2EHistoryState::ready);
}

TEST_F(HistoryTest, AChunkThatCouldNotBeFetchedIsListedAgainAndAnotherKeysChunksAfterARestore) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    ASSERT_EQ(started(*ada), E2EHistoryState::ready);
    awaited<bool>([&](auto done) { ada->client().setSyncsHistory(true, [done] { done(true); }); });
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(accepted(sent(*grace, "Ada", text)));
        ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered(text); }));
        // A pass after each message uploads it by itself, which gives two chunks, one per message.
        // The steps below need to fail one and read the other.
        synced(*ada);
    }
    ASSERT_EQ(server.e2e().chunks[number("Ada")].size(), 2u);

    // A second device with the key: its first fetch gets no proper answer for the first chunk.
    auto ada2 = device("Ada", "lovelace");
    ASSERT_EQ(
        awaited<bool>([&](auto done) { ada->client().approve(ada2->client().deviceID(), "Ada", done); }),
        true);
    ASSERT_TRUE(eventually([&] { return ada2->client().holdsHistoryKey(); }));
    // The scripted error is used up by one request, the fetch of the first chunk, so the second is
    // still read in the same pass.
    server.e2e().answerNext<client::GetHistory>(server::Error{.message = "busy"});
    const auto once = synced(*ada2);
    ASSERT_EQ(once.size(), 1u);
    EXPECT_EQ(once[0].text, "second");
    // The read mark must stay below the chunk that failed, even though a later one was read.
    // Moving it past would lose the first message for good.
    EXPECT_LT(*extrasOf(ada2->client()).historyReadThrough, *server.e2e().chunks[number("Ada")][0].at);
    const auto again = synced(*ada2);
    // Only the missed message comes back; the one already read is not reported twice.
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].text, "first");

    // Chunks under a key this device did not hold are passed over, and read once a restore brings it.
    auto ada3 = device("Ada", "lovelace");
    // The key is written straight into the store, so this device holds a key that no chunk of the
    // account was sealed under.
    ada3->client().store().change(
        [](E2EDevice&, E2EStore::Extras& extras) { extras.historyKey = crypto::Bytes(32, 5); });
    EXPECT_TRUE(synced(*ada3).empty());
    // Nothing could be read, yet the mark is set: chunks under another key don't hold the pass
    // back.
    EXPECT_TRUE(extrasOf(ada3->client()).historyReadThrough.has_value());
    // A grant never replaces a held key.
    ASSERT_EQ(
        awaited<bool>([&](auto done) { ada->client().approve(ada3->client().deviceID(), "Ada", done); }),
        true);
    QTest::qWait(200);
    EXPECT_EQ(extrasOf(ada3->client()).historyKey, crypto::Bytes(32, 5));
    const auto phrase =
        awaited<std::optional<std::string>>([&](auto done) { ada->client().makeBackupPhrase(done); });
    ASSERT_TRUE(phrase && *phrase);
    ASSERT_EQ(awaited<bool>([&](auto done) { ada3->client().restore(**phrase, done); }), true);
    // Both messages arrive although the mark had already been set, so restoring a different key
    // must make the earlier chunks count as unread.
    EXPECT_EQ(synced(*ada3).size(), 2u);
}

TEST_F(HistoryTest, PendingEntriesGoUpInChunksTheServerTakesAndAgeOutAfterAWeek) {
    auto ada = device("Ada", "lovelace");
    ASSERT_EQ(started(*ada), E2EHistoryState::ready);
    // Sixty entries of 5000 characters: more than one chunk's worth.
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    ada->client().store().change([&](E2EDevice&, E2EStore::Extras& extras) {
        // The entries have distinct ids, m0 to m59, and times one millisecond apart within the
        // last second, so none is a duplicate or too old. The letters run from a to z and start
        // over at i = 26.
        for (int i = 0; i < 60; ++i) {
            extras.history.push_back(E2EReceived{.id = "m" + std::to_string(i),
                                                 .at = now - 1000 + i,
                                                 .from = "Ada",
                                                 .with = "Grace",
                                                 .mine = true,
                                                 .text = std::string(5000, 'a' + i % 26)});
        }
    });
    awaited<bool>([&](auto done) { ada->client().setSyncsHistory(true, [done] { done(true); }); });
    const auto uploads = server.receivedOf<client::PutHistory>();
    ASSERT_GT(uploads.size(), 1u);
    std::size_t entries = 0;
    for (const auto& upload : uploads) {
        // The limit applies to the sealed data as it is sent, not to the length of the text
        // inside.
        EXPECT_LE(static_cast<int64_t>(upload.chunk.data.size()), HistoryChunk::maximumData);
        // Opening a chunk takes the id it was sealed with as well as the key. Adding up the
        // entries checks that splitting sixty of them changed nothing about their number.
        entries += E2EHistoryCrypto::openChunk(upload.chunk.data, upload.chunk.id,
                                               *extrasOf(ada->client()).historyKey)
                       .size();
    }
    EXPECT_EQ(entries, 60u);
    EXPECT_TRUE(extrasOf(ada->client()).pending->empty());

    // A refusal keeps them pending, but not past a week.
    ada->client().store().change([&](E2EDevice&, E2EStore::Extras& extras) {
        // The old entry lies one second beyond the limit and the new one is seconds old at most,
        // so the time the test itself takes can't change which one is dropped.
        extras.pending = std::vector<E2EReceived>{
            E2EReceived{.id = "old", .at = now - E2EClient::historyMilliseconds - 1000, .text = "old"},
            E2EReceived{.id = "new", .at = now, .text = "new"}};
    });
    server.e2e().answerNext<client::PutHistory>(server::Error{.message = "full"});
    synced(*ada);
    const auto pending = *extrasOf(ada->client()).pending;
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, "new");
}

TEST_F(HistoryTest, AControlReplayedFromAChunkSteersNothingAndTheSwitchSurvivesARestart) {
    auto ada = device("Ada", "lovelace");
    ASSERT_EQ(started(*ada), E2EHistoryState::ready);
    awaited<bool>([&](auto done) { ada->client().setSyncsHistory(true, [done] { done(true); }); });
    const crypto::Bytes key = *extrasOf(ada->client()).historyKey;
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    const std::vector<E2EReceived> entries{
        E2EReceived{.id = "grant",
                    .at = now,
                    .from = "Ada",
                    .mine = true,
                    .control = E2EControl{.historyKey = crypto::base64Encode(crypto::Bytes(32, 1))}},
        E2EReceived{.id = "words", .at = now, .from = "Ada", .mine = true, .text = "kept words"}};
    // Dividing by 1000.0 turns milliseconds into seconds and keeps the fraction: 1500 becomes 1.5,
    // where an integer division would give 1.
    const std::string id = E2EHistoryCrypto::chunkID("OTHER", E2EDate::fromUnixSeconds(now / 1000.0));
    // The chunk is sealed under the account's real key and names it, so it opens properly. What
    // keeps the grant out is therefore the handling of controls, not a failed decryption.
    server.e2e().chunks[number("Ada")].push_back(
        HistoryChunk{.id = id,
                     .key = E2EHistoryCrypto::keyID(key),
                     .at = now,
                     .data = E2EHistoryCrypto::sealChunk(entries, id, key)});
    // The control is left out of the result altogether, while the ordinary entry in the same chunk
    // still comes through.
    const auto fetched = synced(*ada);
    ASSERT_EQ(fetched.size(), 1u);
    EXPECT_EQ(fetched[0].id, "words");
    EXPECT_EQ(extrasOf(ada->client()).historyKey, key);

    // A client made again over the same vault answers from the stored switch at once.
    auto again = madeAgain(*ada);
    // The outer optional and the variant inside it are both checked, since std::get throws when
    // the variant holds something other than a client.
    ASSERT_TRUE(again && std::holds_alternative<std::shared_ptr<E2EClient>>(*again));
    EXPECT_TRUE(std::get<std::shared_ptr<E2EClient>>(*again)->syncsHistory());
}

// A getHistory the server never answers holds the pass only until this side sees the request fail; the
// pass then ends, and the chunk it could not fetch is listed again by the next.
TEST_F(HistoryTest, APassWhoseChunkFetchIsNeverAnsweredEndsWhenTheRequestFails) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    ASSERT_EQ(started(*ada), E2EHistoryState::ready);
    awaited<bool>([&](auto done) { ada->client().setSyncsHistory(true, [done] { done(true); }); });
    ASSERT_TRUE(accepted(sent(*grace, "Ada", "in a chunk")));
    ASSERT_TRUE(eventually([&] { return ada->link->hasDelivered("in a chunk"); }));

    // An empty optional scripts silence: the request arrives and no reply goes back.
    server.e2e().answerNext<client::GetHistory>(std::nullopt);
    // Counted before the pass begins, so the wait below is for this pass's fetch and not an
    // earlier one.
    const std::size_t fetches = count<client::GetHistory>();
    // The callback shares ownership of the result, so it can still write safely if a failed ASSERT
    // has already ended the test. The optional stays empty until the pass ends, which sets a
    // waiting pass apart from one that ended with no entries.
    auto ended = std::make_shared<std::optional<std::vector<E2EReceived>>>();
    ada->client().syncHistory([ended](std::vector<E2EReceived> entries) { *ended = std::move(entries); });
    ASSERT_TRUE(eventually([&] { return count<client::GetHistory>() > fetches; }));
    QTest::qWait(200);
    EXPECT_FALSE(ended->has_value()) << "still waiting for the answer";
    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return ended->has_value(); }));
    const int64_t chunkAt = *server.e2e().chunks[number("Ada")].back().at;
    // A mark that was never set counts as 0, which is also below the chunk's time.
    EXPECT_LT(extrasOf(ada->client()).historyReadThrough.value_or(0), chunkAt);
}

TEST_F(HistoryTest, AChunkSealedUnderAnotherKeyIsLoggedAndPassedOver) {
    auto ada = device("Ada", "lovelace");
    ASSERT_EQ(started(*ada), E2EHistoryState::ready);
    const crypto::Bytes key = *extrasOf(ada->client()).historyKey;
    const std::string id =
        H::chunkID("0F8FAD5B-D9CB-469F-A165-70867728950E", E2EDate::fromUnixSeconds(1.7e9));
    // Named as sealed under the account's key, sealed under another.
    constexpr int64_t at = 4'000'000'000'000;
    // The key id matches the device's key, so the chunk isn't skipped as another key's and the
    // failure comes on opening it. Its time, 4,000,000,000 seconds after the epoch, falls in 2096,
    // so a mark that reaches it can't come from the clock.
    server.e2e().chunks[number("Ada")].push_back(HistoryChunk{
        .id = id, .key = H::keyID(key), .at = at, .data = H::sealChunk({}, id, crypto::Bytes(32, 0x42))});
    // The chunk holds no entries, so an empty result proves little by itself; the log line is what
    // shows that opening failed.
    EXPECT_TRUE(synced(*ada).empty());
    EXPECT_TRUE(logHas("history: chunk " + id + " could not be opened and is passed over"));
    EXPECT_GE(extrasOf(ada->client()).historyReadThrough.value_or(0), at) << "passed over for good";
}

TEST(E2EHistoryEntriesTest, NewEntriesAreFirstOccurrencesOfUnknownIDsOldestFirst) {
    const auto entry = [](std::string id, int64_t at, std::string text = "") {
        return E2EReceived{.id = std::move(id), .at = at, .text = std::move(text)};
    };
    // The known a drops out. The second b drops out too, although its time of 5 is earlier,
    // because the first occurrence in the input wins. That leaves c at 30, b at 20 and d at 20 to
    // be sorted by time.
    const auto fresh = E2EHistoryEntries::notIn(
        {entry("c", 30), entry("a", 10), entry("b", 20, "first"), entry("b", 5, "again"), entry("d", 20)},
        {"a"});
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& one : fresh) {
        seen.emplace_back(one.id, utf8Of(one.text));
    }
    // At the equal time of 20, b stays ahead of d as in the input, so the order is b, d, c. The
    // text "first" shows which of the two b entries was kept.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"b", "first"}, {"d", ""}, {"c", ""}}));
}

} // namespace
} // namespace velmorin::testing
