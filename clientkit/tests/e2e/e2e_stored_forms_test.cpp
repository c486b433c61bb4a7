// The stored documents: the device state with its sessions, and the received-message record. The tests
// edit documents as JSON to show which keys may be missing.
#include "clientkit/e2e/device/e2e_device_storage.hpp"
#include "clientkit/tests/e2e/e2e_conversation_fixture.hpp"
#include "clientkit/tests/e2e/e2e_test_support.hpp"
#include "protocol/records/coding/decode_error.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/records/encryption/e2e_received.hpp"

#include <nlohmann/json.hpp>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>

namespace velmorin {
namespace {

using namespace e2etest;
using Json = nlohmann::json;

// A device that holds a session in every interesting state: a start still unanswered, kept keys, both chains.
E2EDevice busyDevice() {
    // Two phones know each other through a shared directory. The state handed back is b's, so
    // callers find the session under the peer key "42/A1", which is a's account number and device
    // id.
    Phone a{42, "alice", E2EDevice::make("A1", conversationStart)};
    Phone b{77, "bob", E2EDevice::make("B1", conversationStart)};
    Directory directory;
    directory.publish(a);
    directory.publish(b);
    std::vector<E2EMessage> sent;
    for (int i = 0; i < 3; ++i) {
        // All three messages are sealed before b opens one, and delivered picks out the copy meant
        // for device B1.
        sent.push_back(delivered(a, b, a.state.seal({.text = "m"}, "bob", directory.fetch({77})).send, "B1"));
    }
    // Opening the last of the three first makes b step over messages 0 and 1 and keep their keys.
    // This is where the two entries in skippedOrder come from that the round trip test asserts.
    b.state.open(sent[2], fromIdentityOf(sent[2]));
    return b.state;
}

// Goes through the encoded text, so the tests edit what would really be stored and not the device
// object. decode below is the way back.
Json document(const E2EDevice& device) {
    return Json::parse(E2EDeviceStorage::encoded(device));
}
E2EDevice decode(const Json& json) {
    return E2EDeviceStorage::decoded(json.dump());
}

TEST(E2EDeviceStorage, RoundTripsFieldByField) {
    const E2EDevice device = busyDevice();
    const E2ESession& session = *device.peers.at("42/A1").session;
    // These two checks make sure the device holds kept keys and a peer ratchet key; without them
    // the comparison could pass on a session with nothing much in it.
    ASSERT_EQ(session.skippedOrder.size(), 2u);
    ASSERT_TRUE(session.theirKey);
    EXPECT_EQ(E2EDeviceStorage::decoded(E2EDeviceStorage::encoded(device)), device);

    // A session still carrying its start, on the initiator's side.
    E2EDevice initiator = E2EDevice::make("A1", conversationStart);
    Directory directory;
    Phone bob{77, "bob", busyDevice()};
    directory.publish(bob);
    // The sealed result is dropped, since only the change to the initiator's state matters. Nobody
    // answers, so the new session under "77/B1" keeps its start.
    initiator.seal({.text = "x"}, "bob", directory.fetch({77}));
    ASSERT_TRUE(initiator.peers.at("77/B1").session->start);
    EXPECT_EQ(E2EDeviceStorage::decoded(E2EDeviceStorage::encoded(initiator)), initiator);
}

// Returning a set makes the comparison independent of key order, and comparing whole sets catches
// an added key as well as a lost one.
std::set<std::string> keysOf(const Json& object) {
    std::set<std::string> out;
    for (const auto& item : object.items()) {
        out.insert(item.key());
    }
    return out;
}

// Other devices and later versions read these documents: the key names are part of the format.
TEST(E2EDeviceStorage, WritesTheDocumentsKeys) {
    const Json json = document(busyDevice());
    EXPECT_EQ(keysOf(json), (std::set<std::string>{"id", "identityKey", "quantumIdentityKey", "signedPrekeys",
                                                   "oneTimePrekeys", "nextPrekey", "peers", "looked"}));
    EXPECT_EQ(keysOf(json["signedPrekeys"][0]), (std::set<std::string>{"id", "seed", "made"}));
    const Json& peer = json["peers"]["42/A1"];
    EXPECT_EQ(keysOf(peer), (std::set<std::string>{"account", "device", "name", "identity", "session"}));
    // The responder after its first open: no sending chain, no start and no own ratchet key yet.
    EXPECT_EQ(
        keysOf(peer["session"]),
        (std::set<std::string>{"associated", "root", "sendN", "previousN", "startID", "recvChain", "recvN",
                               "recvChainID", "theirKey", "stepNext", "skipped", "skippedOrder"}));
}

TEST(E2EDeviceStorage, DatesAreSecondsSince2001AndReadBackExactly) {
    // Date 0 is the reference moment itself, and make passes it on to the first signed prekey,
    // which is why that one is expected as 0.0 in the document.
    E2EDevice device = E2EDevice::make("A1", E2EDate{0});
    // Sets the length to two whatever make produced, so that both indexes below exist.
    device.oneTimePrekeys.resize(2);
    device.oneTimePrekeys[0].made = E2EDate{86400};
    // A third has no finite decimal or binary form, so this value survives only if the number is
    // written with enough digits to restore the same double. 86400, exactly one day, would survive
    // a much coarser format.
    device.oneTimePrekeys[1].made = E2EDate{1.0 / 3.0 + 123456789.0};
    const Json json = document(device);
    EXPECT_EQ(json["signedPrekeys"][0]["made"].get<double>(), 0.0);
    EXPECT_EQ(json["oneTimePrekeys"][0]["made"].get<double>(), 86400.0);
    const E2EDevice back = decode(json);
    const double original = device.oneTimePrekeys[1].made.sinceReference;
    const double read = back.oneTimePrekeys[1].made.sinceReference;
    // Compares the bits, which is stricter than ==: that would, for instance, take 0.0 and -0.0 as
    // equal.
    EXPECT_EQ(std::memcmp(&original, &read, sizeof original), 0);
}

TEST(E2EDeviceStorage, OptionalKeysMayBeMissingOrNull) {
    const E2EDevice device = busyDevice();
    Json json = document(device);
    EXPECT_TRUE(json.contains("looked"));
    json.erase("looked");
    const E2EDevice noLooked = decode(json);
    EXPECT_FALSE(noLooked.looked);
    // An empty value is left out when written, not stored as null, though both forms are accepted
    // when read.
    EXPECT_FALSE(document(noLooked).contains("looked"));
    json["looked"] = nullptr;
    EXPECT_FALSE(decode(json).looked);

    json["peers"]["42/A1"].erase("session");
    EXPECT_FALSE(decode(json).peers.at("42/A1").session);
    json["peers"]["42/A1"]["session"] = nullptr;
    EXPECT_FALSE(decode(json).peers.at("42/A1").session);

    // Taken from a newly encoded document, because the one edited above no longer has a session.
    Json session = document(device)["peers"]["42/A1"]["session"];
    ASSERT_FALSE(session.contains("start")) << "the responder's session never holds a start";
    session.erase("theirKey");
    Json withSession = document(device);
    withSession["peers"]["42/A1"]["session"] = session;
    EXPECT_FALSE(decode(withSession).peers.at("42/A1").session->theirKey);
    // Unknown keys are skipped, so a document with additional fields can still be read.
    withSession["extra"] = "ignored";
    EXPECT_NO_THROW(decode(withSession));
}

// Each case makes one change to a copy of a good document and must end in DecodeError, whether the
// fault is a missing key, a null, a wrong type, a number out of range or bad base64.
TEST(E2EDeviceStorage, RefusesIncompleteOrDamagedDocuments) {
    const Json good = document(busyDevice());
    const std::vector<std::pair<const char*, std::function<void(Json&)>>> damages{
        {"no peers", [](Json& j) { j.erase("peers"); }},
        {"null id", [](Json& j) { j["id"] = nullptr; }},
        {"prekey without made", [](Json& j) { j["signedPrekeys"][0].erase("made"); }},
        {"nextPrekey past 32 bits", [](Json& j) { j["nextPrekey"] = 4294967296LL; }},
        {"negative prekey id", [](Json& j) { j["oneTimePrekeys"][0]["id"] = -1; }},
        {"seed not base64", [](Json& j) { j["oneTimePrekeys"][0]["seed"] = "not base64"; }},
        {"identity with line break", [](Json& j) { j["peers"]["42/A1"]["identity"] = "AAAA\nAAAA"; }},
        {"session without skipped", [](Json& j) { j["peers"]["42/A1"]["session"].erase("skipped"); }},
        {"session with a string counter", [](Json& j) { j["peers"]["42/A1"]["session"]["recvN"] = "3"; }},
        {"kept key not base64",
         [](Json& j) { j["peers"]["42/A1"]["session"]["skipped"].begin().value() = "%"; }},
        {"root as an array of bytes",
         [](Json& j) {
             // Byte fields are stored as base64 text, so a JSON array of numbers is the wrong type
             // even though it could be read as bytes.
             j["peers"]["42/A1"]["session"]["root"] = Json::array({1, 2});
         }},
        {"looked of texts", [](Json& j) { j["looked"] = Json::array({"42"}); }},
    };
    for (const auto& [name, damage] : damages) {
        Json json = good;
        damage(json);
        EXPECT_THROW(decode(json), DecodeError) << name;
    }
    // These texts go straight to decoded because they cannot come from a Json value: the first
    // holds the byte 0xff, which is not valid UTF-8 and which dump would refuse, and the second is
    // no JSON at all. The parser's own errors have to surface as DecodeError too.
    EXPECT_THROW(E2EDeviceStorage::decoded("{\"id\": \"\xff\"}"), DecodeError);
    EXPECT_THROW(E2EDeviceStorage::decoded(""), DecodeError);
}

std::string fixture(const char* name) {
    // Binary mode keeps line endings untouched, which the byte for byte comparison depends on. A
    // file that cannot be opened gives an empty string, and the caller asserts against that before
    // decoding.
    std::ifstream in(std::string(VELMORIN_E2E_FIXTURES_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// device_state.json was written by an earlier version: a responder's session with kept keys and a ratchet
// step of its own, and an initiator's still carrying its start with a one-time prekey. Existing vaults hold
// such documents, so it reads back whole and is written again byte for byte.
TEST(E2EDeviceStorage, ReadsAndRewritesADocumentOfAnEarlierVersion) {
    const std::string written = fixture("device_state.json");
    ASSERT_FALSE(written.empty());
    const E2EDevice device = E2EDeviceStorage::decoded(written);
    // Comparing text and not parsed JSON also pins the key order, the spacing and the way numbers
    // are written.
    EXPECT_EQ(E2EDeviceStorage::encoded(device), written);

    const E2ESession& responder = *device.peers.at("42/A1").session;
    EXPECT_EQ(responder.skipped.size(), 2u);
    EXPECT_EQ(responder.skippedOrder.size(), 2u);
    // All three being set marks a responder that has taken its own ratchet step, a state
    // busyDevice does not reach because b never answers there.
    EXPECT_TRUE(responder.sendKem && responder.theirKey && responder.ourKey);
    const E2ESession& initiator = *device.peers.at("91/C1").session;
    ASSERT_TRUE(initiator.start);
    // A nonzero id means a one-time prekey was used, so its ciphertext must be there as well.
    EXPECT_NE(initiator.start->oneTimePrekey, 0u);
    ASSERT_TRUE(initiator.start->oneTimeCiphertext);
    EXPECT_EQ(initiator.start->oneTimeCiphertext->size(),
              static_cast<std::size_t>(E2ELimits::kemCiphertextBytes));
    EXPECT_EQ(initiator.start->signature.size(), static_cast<std::size_t>(E2ELimits::signatureBytes));
    EXPECT_EQ(device.peers.at("42/A1").identity.size(), static_cast<std::size_t>(E2ELimits::identityBytes));
}

// An incoming message with a proof and without the other optional parts. Tests that want the plain
// form reset the proof.
E2EReceived received() {
    return E2EReceived{.id = "m1",
                       .at = 1700000000000,
                       .from = "bob",
                       .fromNumber = 77,
                       .with = "bob",
                       .withNumber = 77,
                       .text = "hello",
                       .proof = ReportProof{.id = "m1",
                                            .at = 1700000000000,
                                            .payload = "cA==",
                                            .key = "aw==",
                                            .commitment = "Yw==",
                                            .stamp = "cw=="}};
}

TEST(E2EReceived, StoredForm) {
    E2EReceived plain = received();
    plain.proof.reset();
    const Json json = Json::parse(E2EReceived::encodedList({plain}))[0];
    // Optional parts that are not set are left out of the document altogether.
    for (const char* absent : {"style", "formerly", "proof", "control"}) {
        EXPECT_FALSE(json.contains(absent)) << absent;
    }
    EXPECT_EQ(E2EReceived::decodedList(Json::array({json}).dump()), std::vector{plain});
    // The unedited document decodes just above, so each failure here comes from the one key
    // removed. "mine" is among them, so it is written even for a message that is not one's own.
    for (const char* required : {"id", "at", "from", "fromNumber", "with", "withNumber", "mine", "text"}) {
        Json missing = json;
        missing.erase(required);
        EXPECT_THROW(E2EReceived::decodedList(Json::array({missing}).dump()), DecodeError) << required;
    }
    Json extra = json;
    extra["unknown"] = 1;
    EXPECT_EQ(E2EReceived::decodedList(Json::array({extra}).dump()), std::vector{plain});

    // Carries a former name, a control and mine set to true, while received() carries a proof.
    // Together in one list they exercise optional parts that the plain record lacks, and the
    // list's order is checked too.
    const E2EReceived full = E2EReceived{.id = "m2",
                                         .at = 5,
                                         .from = "alice",
                                         .fromNumber = 42,
                                         .with = "alice",
                                         .withNumber = 42,
                                         .mine = true,
                                         .text = "x",
                                         .formerly = FormerNameHint{"al", 41},
                                         .control = E2EControl{.wantsHistoryKey = "A2", .name = "Desk"}};
    EXPECT_EQ(E2EReceived::decodedList(E2EReceived::encodedList({full, received()})),
              (std::vector{full, received()}));
    // Shows that equality reaches into the proof; if it did not, the round trips above would say
    // nothing about the stamp.
    E2EReceived otherStamp = received();
    otherStamp.proof->stamp = "other";
    EXPECT_FALSE(otherStamp == received());
}

} // namespace
} // namespace velmorin
