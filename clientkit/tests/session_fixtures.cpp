// The members of the session tests' fixtures (request_fixture.hpp, recording_services.hpp), compiled
// once per test program. One file, not two: each file of these programs costs some ten seconds before
// its first line of its own.
#include "clientkit/tests/recording_services.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"
#include "clientkit/tests/session_environment.hpp"

namespace velmorin::testing {

void RecordingSounds::play(SoundEvent event) {
    played.push_back(event);
}

// Every line goes into `recorded` with its conversation; room and IM lines are also flattened to
// text for easy comparing. With me "Ada", buddy "Bob" and text "hi", `imLines` gains "Ada with
// Bob: hi". Any other kind of conversation adds to `recorded` alone.
void RecordingTranscripts::record(const ChatLine& line, const Conversation& in) {
    recorded.push_back({line, in});
    if (const auto* room = std::get_if<Room>(&in)) {
        roomLines.push_back((Sentence::words(room->room + ": ") + Sentence::outside(line.text)).sent());
    }
    if (const auto* im = std::get_if<IM>(&in)) {
        imLines.push_back(
            (Sentence::words(im->me + " with " + im->buddy + ": ") + Sentence::outside(line.text)).sent());
    }
}

void RecordingTranscripts::recordGroupChat(const std::vector<ChatLine>& lines, const std::string& me,
                                           const std::string& id, const std::string& name,
                                           const std::string& title) {
    groupChats.push_back({lines, me, id, name, title});
}

// A rename is kept as one string in argument order, such as "Ada/g1/Old/New".
void RecordingTranscripts::renameGroupChat(const std::string& me, const std::string& id,
                                           const std::string& from, const std::string& to) {
    renamedGroupChats.push_back(me + "/" + id + "/" + from + "/" + to);
}

void RecordingPlatform::play(SoundEvent, const std::string&) {}
void RecordingPlatform::open(const QUrl& url) {
    // The fully encoded form is kept, so a space in the address has to be expected as %20.
    opened.push_back(url.toString(QUrl::FullyEncoded).toStdString());
}
void RecordingPlatform::requestAttention() {
    ++attention;
}
void RecordingPlatform::activate() {
    ++activations;
}

// Held so that a test can call it and report a miss itself.
void RecordingNetworks::setMissReporter(MissReporter reporter) {
    reportMisses = std::move(reporter);
}
void RecordingNetworks::velmorinDidSignOn() {
    ++signedOn;
}
// An empty optional is recorded as well, so coming back shows as an entry of its own.
void RecordingNetworks::setAway(const std::optional<std::string>& message) {
    away.push_back(message);
}
void RecordingNetworks::setIdle(const std::optional<QDateTime>& since) {
    idle.push_back(since);
}
void RecordingNetworks::setVelmorinInvisible(bool invisible) {
    invisibility.push_back(invisible);
}
void RecordingNetworks::setVelmorinIcon(const std::optional<std::string>& address) {
    icons.push_back(address);
}

// A later connection replaces the hook, while `connections` goes on counting.
void RecordingAppearance::connected(std::function<void(const Appearance&)> hook) {
    send = std::move(hook);
    ++connections;
}
void RecordingAppearance::received(const Appearance& appearance) {
    last = appearance;
}

void RecordingLocker::connected(RequestHook hook, bool withGallery,
                                const std::optional<std::string>& galleryPage,
                                const std::optional<LockerAccount>& whose) {
    request = std::move(hook);
    ++connections;
    gallery = withGallery;
    page = galleryPage;
    account = whose;
}

void RecordingLocker::received(const std::vector<LockerItem>& items, int64_t usedBytes, int64_t quotaBytes) {
    // Just the number of items is kept, so a test can't check their contents here.
    lockerItems = items.size();
    used = usedBytes;
    quota = quotaBytes;
}

void RecordingLocker::setShares(const std::vector<GalleryItem>& items) {
    shares = items.size();
}

RequestTest::RequestTest(LoopbackServer::Options options) : server(std::move(options)) {}

RequestTest::~RequestTest() = default;

// The keychain and platform are replaced before the client is made, and the account exists before
// the client signs on with its password. If the sign-on assertion fails, the test body is skipped
// but TearDown still runs.
void RequestTest::SetUp() {
    Keychain::setBackend(makeMemoryKeychain());
    Platform::setCurrent(platform);
    server.addAccount(member, "lovelace");
    ChatClient::Environment environment = sessionEnvironment(*defaults, timers);
    environment.idle = &idle;
    environment.services.transcripts = transcripts;
    environment.services.sounds = sounds;
    environment.services.networks = networks;
    environment.services.encryption = encryption;
    client = std::make_unique<ChatClient>(std::move(environment));
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = "lovelace"});
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    // Stalled only now, because signing on needs the server's replies. From here a test sends the
    // reply it wants with `answer`.
    server.setStalled(true);
    // Only what the test itself causes.
    sounds->played.clear();
}

void RequestTest::TearDown() {
    // The client goes first, so the platform is still set while it is being destroyed.
    client.reset();
    Platform::setCurrent(nullptr);
}

void RequestTest::roundTrip() {
    settle(*client, server);
}

RequestTest::Answers RequestTest::answers() {
    return std::make_shared<std::vector<std::optional<std::string>>>();
}

// The callback shares ownership of the list, so it may be called late. Each call appends one
// entry: an answer given twice shows as two, one never given leaves the list empty.
ChatClient::RefusalDone RequestTest::recorder(const Answers& heard) {
    return [heard](const testing::RefusalText& error) { heard->push_back(error); };
}

void RequestTest::answer(const ServerMessage& message, int64_t tag) {
    server.send(member, message, tag);
    // Waits for the session to settle, so the caller can check the outcome straight away.
    roundTrip();
}

} // namespace velmorin::testing
