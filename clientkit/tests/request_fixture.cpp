/*
 * Signs a client on to the loopback server and then stalls the server, so that each later answer
 * is one the test sends. The keychain and platform are replaced before the client is made, and the
 * client is gone before the platform is withdrawn.
 */
#include "clientkit/tests/request_fixture.hpp"

namespace velmorin::testing {

RequestTest::RequestTest(LoopbackServer::Options options) : server(std::move(options)) {}

RequestTest::~RequestTest() = default;

void RequestTest::SetUp() {
    Keychain::setBackend(makeMemoryKeychain());
    Platform::setCurrent(platform);
    server.addAccount(member, "lovelace");
    // The client gets plain pointers to the fixture's members, and a fixed random value keeps runs
    // repeatable.
    ChatClient::Environment environment{
        .defaults = defaults.get(), .timers = &timers, .idle = &idle, .random = [] { return 0.5; }};
    environment.services.transcripts = transcripts;
    environment.services.sounds = sounds;
    environment.services.networks = networks;
    environment.services.encryption = encryption;
    client = std::make_unique<ChatClient>(std::move(environment));
    client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = "lovelace"});
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    // Stalled only now, because signing on needs the server's own answers.
    server.setStalled(true);
    // Only what the test itself causes.
    sounds->played.clear();
}

void RequestTest::TearDown() {
    client.reset();
    Platform::setCurrent(nullptr);
}

void RequestTest::roundTrip() { settle(*client, server); }

RequestTest::Answers RequestTest::answers() { return std::make_shared<std::vector<std::optional<std::string>>>(); }

// The completion shares ownership of the list, so it may run late. Each call adds one entry,
// nullopt when there was no error.
ChatClient::RefusalDone RequestTest::recorder(const Answers& heard) {
    return [heard](const std::optional<std::string>& error) { heard->push_back(error); };
}

void RequestTest::answer(const ServerMessage& message, int64_t tag) {
    server.send(member, message, tag);
    roundTrip();
}

} // namespace velmorin::testing
