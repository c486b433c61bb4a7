/*
 * Lets a test run a real session while it plays the encryption side itself. The fixture passes a
 * factory to the session through its environment; a successful make fills the prepared link with
 * the account, host and hooks, hands it over and puts a fresh one in its place. The session's
 * calls on that link are noted and answered from preset fields, at once unless the test holds them
 * back. What the session does in turn shows in its conversations and in the recorded sounds,
 * windows and chat-log lines. Answers needed during a sign-on must be set on the factory or its
 * next link beforehand.
 */
#pragma once
// A session signed on as Ada to the loopback server (which offers "e2e" and "history"), whose
// encryption link is a scripted stand-in: the test delivers through the hooks the session gave it,
// answers its history questions and sees what the session asked of it.
#include "clientkit/tests/session_environment.hpp"
#include "clientkit/tests/signed_on_session.hpp"

#include <deque>
#include <map>

namespace velmorin::testing {

// Callbacks run inside the call that passed them, apart from held passes and restores, so the
// session has its answer before the call returns. The preset fields are read at the time of the
// call, and a test may change them between calls.
struct ScriptedLink final : EncryptionLink {
    int64_t number = 0;
    std::string lowerHost;
    EncryptionHooks hooks;

    // apply() compares this with the device a control is meant for.
    std::string id = "THIS-DEVICE";
    // Keyed by account number; a number with no entry is answered with E2EStatus::unknown.
    std::map<int64_t, E2EStatus> statuses;
    std::map<int64_t, std::string> safetyNumbers;
    // Handed to the callback of checkKeys() whatever name was asked for, empty while unset.
    std::optional<int64_t> fetchedNumber;
    // Turned on by apply() when a history key arrives. Nothing in the link turns it off again.
    bool holdsKey = false;
    bool syncs = false;
    // The own device that gave the history key in this run.
    std::optional<std::string> keyFrom;
    E2EHistoryState startState = E2EHistoryState::ready;
    std::vector<E2EReceived> recentEntries;
    // Each history pass takes the next list; an empty one when none is left.
    std::deque<std::vector<E2EReceived>> passes;
    // A pass the test ends by hand when set.
    bool holdPasses = false;
    // Run an entry to end that pass. It carries its own copy of the lines, taken when the pass
    // began, so later changes to `passes` don't reach it.
    std::vector<std::function<void()>> heldPasses;
    bool restores = true;
    // Which phrases restore, when set; otherwise `restores` answers every one.
    std::function<bool(const std::string&)> unlocks;
    // Restores the test answers by hand when set.
    bool holdRestores = false;
    // Each holds an outcome settled when restore() was called; changing `restores` or `unlocks`
    // afterwards has no effect on it.
    std::vector<std::function<void()>> heldRestores;
    std::string nextPhrase = "one two three";

    // What the session asked.
    int published = 0;
    // Counts passes as they are asked for, so a held one is counted before it ends.
    int passesRun = 0;
    std::vector<std::string> checked;
    std::vector<std::string> approved;
    std::vector<std::string> keyRequests;
    std::vector<E2EControl> applied;
    std::vector<bool> switched;
    std::vector<std::string> restoredWith;

    // Encrypted sends, answered as the server would take them, and delivered batches.
    std::vector<std::string> sealed;
    // One entry per receive() call, which lets a test see how the messages were grouped.
    std::vector<std::vector<E2EMessage>> batches;
    std::vector<std::string> setAside;

    // A link counts as running from the outset. A client that can't start is played by
    // ScriptedFactory::failure, where no link is handed over.
    bool running() const override { return true; }
    std::vector<std::string> setAsideAtStart() const override { return setAside; }
    void send(const E2EPayload& payload, const std::string&, std::optional<int64_t>, const std::string&,
              std::function<void(EncryptedSend)> done) override {
        // Noted before the answer, because the server id is made from the new size: the first send
        // gets sealed-1, the second sealed-2.
        sealed.push_back(Sentence::outside(payload.text).sent());
        done(EncryptedSend{
            ServerMessage{server::Sent{.id = "sealed-" + std::to_string(sealed.size()), .at = 1}}});
    }
    // Nothing is opened or answered here; to show a message the test calls deliver().
    void receive(const std::vector<E2EMessage>& messages, bool) override { batches.push_back(messages); }
    int64_t account() const override { return number; }
    std::string host() const override { return lowerHost; }
    std::string deviceID() const override { return id; }
    E2EStatus status(int64_t of) const override {
        const auto found = statuses.find(of);
        return found != statuses.end() ? found->second : E2EStatus::unknown;
    }
    std::optional<std::string> safetyNumber(int64_t with) const override {
        const auto found = safetyNumbers.find(with);
        return found != safetyNumbers.end() ? std::optional(found->second) : std::nullopt;
    }
    void checkKeys(const std::string& name, KeysChecked done) override {
        checked.push_back(name);
        done(fetchedNumber);
    }
    void publish(const std::string&, const std::string&, std::function<void(bool)> done) override {
        ++published;
        done(true);
    }
    // The list is not used up, so a second call gets the same entries, unlike the lists in
    // `passes`.
    void recent(std::function<void(std::vector<E2EReceived>)> done) override { done(recentEntries); }
    void startHistory(const std::string&, std::function<void(E2EHistoryState)> done) override {
        done(startState);
    }
    void askForHistoryKey(const std::string& myName, const std::string& deviceName,
                          std::function<void(bool)> done) override {
        keyRequests.push_back(myName + "/" + deviceName);
        done(true);
    }
    void approve(const std::string& device, const std::string&, std::function<void(bool)> done) override {
        approved.push_back(device);
        done(true);
    }
    void apply(const E2EControl& control, std::function<void()> done) override {
        applied.push_back(control);
        // A control that names no device is meant for all of them. One for THIS-DEVICE or for none
        // sets holdsKey; one for another device is noted in `applied` and changes nothing else.
        if (control.historyKey && (!control.forDevice || *control.forDevice == id)) {
            holdsKey = true;
        }
        done();
    }
    void holdsHistoryKey(std::function<void(bool)> done) override { done(holdsKey); }
    bool syncsHistory() const override { return syncs; }
    std::optional<std::string> historyKeyFrom() const override { return keyFrom; }
    void setSyncsHistory(bool on, std::function<void()> done) override {
        switched.push_back(on);
        // Set before `done` runs, so a callback that asks syncsHistory() sees the new value.
        syncs = on;
        done();
    }
    void syncHistory(std::function<void(std::vector<E2EReceived>)> done) override {
        ++passesRun;
        std::vector<E2EReceived> entries;
        if (!passes.empty()) {
            // The list leaves the queue even if the pass is then held, so two held passes carry
            // two different lists.
            entries = passes.front();
            passes.pop_front();
        }
        if (holdPasses) {
            heldPasses.push_back([done, entries] { done(entries); });
            return;
        }
        done(entries);
    }
    void makeBackupPhrase(std::function<void(std::optional<std::string>)> done) override { done(nextPhrase); }
    void restore(const std::string& phrase, std::function<void(bool)> done) override {
        restoredWith.push_back(phrase);
        // `unlocks` takes precedence over `restores` when both are set.
        const bool restored = unlocks ? unlocks(phrase) : restores;
        if (holdRestores) {
            heldRestores.push_back([done, restored] { done(restored); });
            return;
        }
        done(restored);
    }
};

// Prepare `next` before a sign-on and look at `last` after it. Both are the same link, since a
// successful make moves one to the other.
struct ScriptedFactory final : EncryptionFactory {
    std::shared_ptr<ScriptedLink> next = std::make_shared<ScriptedLink>();
    std::optional<std::string> failure;
    int made = 0;
    std::shared_ptr<ScriptedLink> last;
    // Makes the test finishes by hand, as a slow keyring would leave them, when set.
    bool hold = false;
    std::vector<std::function<void()>> held;

    void make(EncryptionStart start, std::function<void(Made)> done) override {
        if (hold) {
            // The closure clears `hold` before it calls make() again; otherwise the call would be
            // held once more. Later makes then go straight through unless the test sets the flag
            // again. `failure` is read when the closure runs, not when the make was held.
            held.push_back([this, start, done] {
                hold = false;
                make(start, done);
            });
            return;
        }
        // Counts failed makes too, but a held one not until it is finished.
        ++made;
        // Returns before `next` is touched, so the prepared link is still there for a later try.
        // The failure stays in force until the test resets it.
        if (failure) {
            done(Made{*failure});
            return;
        }
        // `done` comes last: by the time the session uses the link, link() already names it and
        // its account, host and hooks are filled in.
        last = next;
        next = std::make_shared<ScriptedLink>();
        last->number = start.account;
        last->lowerHost = start.host;
        last->hooks = start.hooks;
        done(Made{std::shared_ptr<EncryptionLink>(last)});
    }
};

// Chat-log lines, told apart by how they were written.
struct SortingTranscripts final : Transcripts {
    // Neither method looks for repeats, so a line logged twice shows up as two entries.
    void record(const ChatLine& line, const Conversation& in) override {
        recorded.push_back(describe(line, in));
    }
    void recordUnlessLogged(const ChatLine& line, const Conversation& in) override {
        unlessLogged.push_back(describe(line, in));
    }
    // Gives "Ada with Grace: hello" for an IM and "?: hello" for any other conversation. The
    // line's sender is not part of it, so a message reads the same whichever side wrote it.
    static std::string describe(const ChatLine& line, const Conversation& in) {
        const auto* im = std::get_if<IM>(&in);
        return (Sentence::words((im != nullptr ? im->me + " with " + im->buddy : std::string("?")) + ": ") +
                Sentence::outside(line.text))
            .sent();
    }
    std::vector<std::string> recorded;
    std::vector<std::string> unlessLogged;
};

class ScriptedEncryptionTest : public ::testing::Test {
protected:
    static LoopbackServerOptions options() {
        return LoopbackServerOptions::withCapabilities({"e2e", "history"});
    }

    // The keychain and platform are set process-wide and have to be in place before the client is
    // made; the account must exist before the sign-on.
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        Platform::setCurrent(platform);
        server.addAccount("Ada", "lovelace");
        makeClient();
        signOn();
    }
    // The current platform is global, so it is cleared lest it carry over into the next test.
    void TearDown() override { Platform::setCurrent(nullptr); }

    void makeClient() {
        ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
        environment.services.sounds = sounds;
        environment.services.transcripts = logs;
        environment.services.encryptionFactory = factory;
        client = std::make_unique<ChatClient>(std::move(environment));
        client->setOpenIMWindow([this](const std::string& name, WindowOpening opening) {
            // Checked at every opening, so a window opened for another reason fails the test that
            // caused it.
            EXPECT_EQ(opening, WindowOpening::bySession);
            windows.push_back(name);
        });
    }
    void signOn(const std::string& host = "127.0.0.1") {
        client->signOn({.host = host, .port = server.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        settle();
        // Drops the sounds of the sign-on itself, so tests can compare `played` with exactly what
        // they caused. `windows` and the logs are not cleared.
        sounds->played.clear();
    }
    void settle() { testing::settle(*client, server); }
    // Signs on to another server under the same account name and host.
    void signOnTo(LoopbackServer& other) {
        client->signOn({.host = "127.0.0.1", .port = other.port(), .name = "Ada", .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        testing::settle(*client, other);
    }

    // Needs a make that succeeded, as `last` is null before that. After a failed or held make it
    // still names the link of the session before.
    ScriptedLink& link() { return *factory->last; }
    Encryption& encryption() { return client->encryption(); }
    void deliver(const E2EReceived& received, bool live = true) { link().hooks.deliver(received, live); }
    // The key is the lowercased name. An unknown key gives the static empty list, which keeps the
    // returned reference valid; a test can't tell that from a talk without lines.
    const std::vector<ChatLine>& lines(const std::string& key) {
        static const std::vector<ChatLine> none;
        const auto found = client->conversations().conversations().find(key);
        return found != client->conversations().conversations().end() ? found->second : none;
    }

    static int64_t nowMilliseconds() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // A message from Grace (number 7) to Ada, `ago` milliseconds old.
    static E2EReceived fromGrace(const std::string& id, const std::string& text, int64_t at) {
        // `at` is a point in time in milliseconds since the epoch, as nowMilliseconds() gives it.
        // Sender and partner are both Grace because the message is hers.
        return E2EReceived{.id = id,
                           .at = at,
                           .from = "Grace",
                           .fromNumber = 7,
                           .with = "Grace",
                           .withNumber = 7,
                           .text = text};
    }
    // Without a server id the line is like one read back from a chat log, which has to be matched
    // by other means.
    static ChatLine line(const std::string& from, const std::string& text, int64_t at,
                         std::optional<std::string> serverID = std::nullopt,
                         ChatLine::Kind kind = ChatLine::Kind::message) {
        return ChatLine::make({.from = from,
                               .text = text,
                               .kind = kind,
                               .time = ChatLine::date(at),
                               .serverID = std::move(serverID)});
    }

    LoopbackServer server{options()};
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<SortingTranscripts> logs = std::make_shared<SortingTranscripts>();
    std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
    std::shared_ptr<ScriptedFactory> factory = std::make_shared<ScriptedFactory>();
    std::vector<std::string> windows;
    // Declared last and so destroyed first, while the window list its callback writes to and the
    // server it talks to still exist.
    std::unique_ptr<ChatClient> client;
};

} // namespace velmorin::testing
