/*
 * Lets the outside-account tests run against scripted sessions or a loopback server.
 * OutsideFixture puts a keyring in memory in place of the process's own and packs its timers,
 * clock and recorders into the NetworkServices a store is built from. With the scripted factory,
 * each session made lands in sessionsMade and writes its calls into one Shared record, which
 * outlives it. Loopback tests ask for services without that factory and give them to an
 * OutsideMember, a separate store for each member, whose waitFor() runs the event loop until a
 * condition holds.
 */
#pragma once
// A store of outside accounts over in-memory settings, an in-memory keyring, manual timers and a fixed
// clock, whose sessions are scripted: each records the calls it gets and answers with what the test
// queued. Sounds and chat-log lines are recorded.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/received_backlog.hpp"
#include "clientkit/session/session_services.hpp"
#include "clientkit/tests/qt_application.hpp"
#include "oscar/oscar.hpp"

#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <fmt/format.h>

#include <gtest/gtest.h>

namespace velmorin {

// Feeds session output into a connection by hand, so a test can play what a scripted session never
// reports itself, such as SignedOn.
struct NetworkConnectionProbe {
    static void perform(NetworkConnection& connection, const Outputs& outputs) {
        connection.perform(outputs);
    }
    static void event(NetworkConnection& connection, OSCAREvent event) {
        connection.perform({OSCAROutput::Event{std::move(event)}});
    }
};

namespace test {

// The icon cache and every other standard folder go to Qt's test locations, never the member's own.
class StandardFoldersForTests : public ::testing::Environment {
public:
    void SetUp() override { QStandardPaths::setTestModeEnabled(true); }
};
// Initialised before main() runs, so the environment is registered before the tests start. Being
// inline, it is registered once however many test files include this header. GoogleTest takes
// ownership of the object.
inline ::testing::Environment* const standardFoldersForTests =
    ::testing::AddGlobalTestEnvironment(new StandardFoldersForTests);

// Sends nothing anywhere. start() and signOff() answer with an event, and the other commands
// return no output, so any further progress has to be pushed in by the test.
struct ScriptedSession final : AIMSession {
    struct Shared {
        std::vector<std::string> calls;
        // Read again at each call, so a test can change the answer under a running session.
        bool canRetry = true;
        bool canShowIcons = true;
        std::map<std::string, OSCARBuddy> buddies;
        // Lives here and not in the session, so ids go on rising when a new session replaces an
        // old one and no two messages of a test share an id.
        uint64_t nextID = 1;
    };

    explicit ScriptedSession(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

    Outputs note(std::string call) {
        shared_->calls.push_back(std::move(call));
        return {};
    }

    std::string screenName() const override { return "me"; }
    const std::map<std::string, OSCARBuddy>& buddies() const override { return shared_->buddies; }
    const std::vector<OSCARGroup>& groups() const override { return groups_; }
    bool canRetry() const override { return shared_->canRetry; }
    // Never true. A connection under test becomes online through a SignedOn event, not by asking
    // its session.
    bool isOnline() const override { return false; }
    Outputs start() override {
        note("start");
        // Progress and no SignedOn, so a connection stays at connecting until the test moves it
        // on.
        return {event(OSCAREvent::Progress{"Connecting…"})};
    }
    Outputs connected() override { return note("connected"); }
    Outputs received(std::span<const uint8_t>) override { return note("received"); }
    Outputs connectionClosed(std::optional<std::string>) override { return note("connectionClosed"); }
    Outputs keepAlive() override { return note("keepAlive"); }
    Outputs signOff() override {
        note("signOff");
        // Carries no reason, unlike the SignedOff a test pushes in for a lost connection.
        return {event(OSCAREvent::SignedOff{})};
    }
    SentIM sendIM(std::string_view to, std::string_view text) override {
        note("sendIM " + std::string(to) + ": " + std::string(text));
        // Gives the id but no event, so a change of delivery has to come from the test.
        return {shared_->nextID++, {}};
    }
    Outputs setTyping(std::string_view to, OSCARTyping state) override {
        return note("setTyping " + std::string(to) + " " + std::to_string(static_cast<int>(state)));
    }
    Outputs setAway(std::optional<std::string> text) override {
        // The dash means no text and keeps that apart from an empty one: nullopt is noted as
        // "setAway -", an empty string as "setAway " with nothing after it.
        return note("setAway " + text.value_or("-"));
    }
    // Notes whether idle begins or ends, but not the time it is given.
    Outputs setIdle(std::optional<Time> since) override { return note(since ? "setIdle" : "setIdle -"); }
    Outputs setInvisible(bool invisible) override {
        return note(invisible ? "setInvisible 1" : "setInvisible 0");
    }
    bool canBeInvisible() const override { return true; }
    Outputs addBuddy(std::string_view name, std::optional<std::string> group) override {
        return note("addBuddy " + std::string(name) + " " + group.value_or("-"));
    }
    Outputs removeBuddy(std::string_view name) override { return note("removeBuddy " + std::string(name)); }
    Outputs moveBuddy(std::string_view name, std::string_view group) override {
        return note("moveBuddy " + std::string(name) + " " + std::string(group));
    }
    Outputs renameGroup(std::string_view from, std::string_view to) override {
        // Plays an edit that does not fit in a frame. It throws before note(), so the refused
        // rename leaves no call behind.
        if (from == "huge") {
            throw std::length_error("frame too long");
        }
        return note("renameGroup " + std::string(from) + " " + std::string(to));
    }
    Outputs fetchInfo(std::string_view name) override { return note("fetchInfo " + std::string(name)); }
    Outputs setProfile(std::optional<std::string> text) override {
        return note("setProfile " + text.value_or("-"));
    }
    bool canShowIcons() const override { return shared_->canShowIcons; }
    Outputs fetchIcon(std::string_view name, const Bytes&) override {
        return note("fetchIcon " + std::string(name));
    }
    Outputs setIcon(std::optional<Bytes> picture) override { return note(picture ? "setIcon" : "setIcon -"); }
    // The three link calls are not noted, so traffic on an icon link does not show up in
    // takeCalls().
    Outputs linkOpened(LinkID) override { return {}; }
    Outputs linkReceived(LinkID, std::span<const uint8_t>) override { return {}; }
    Outputs linkClosed(LinkID, std::optional<std::string>) override { return {}; }

private:
    std::shared_ptr<Shared> shared_;
    // Stays empty; groups() returns a reference and needs something that lives as long as the
    // session.
    std::vector<OSCARGroup> groups_;
};

struct RecordingSounds final : SoundPlayer {
    std::vector<SoundEvent> played;
    void play(SoundEvent event) override { played.push_back(event); }
};

struct RecordingTranscripts final : Transcripts {
    struct Entry {
        ChatLine line;
        std::string me;
        std::string buddy;
    };
    std::vector<Entry> lines;
    void record(const ChatLine& line, const Conversation& in) override {
        // std::get throws for any other kind of conversation, so a line from one cannot be
        // recorded unnoticed as an IM.
        const auto& im = std::get<IM>(in);
        lines.push_back({line, im.me, im.buddy});
    }
};

// One member's side of a loopback server: a store of its own with one account on it, and the sounds
// it plays.
struct OutsideMember {
    static constexpr int waitMs = 10'000;

    // The order of these members matters. sounds and defaults are used while networks is being
    // built, and as members go in reverse order, the store is destroyed before the settings it was
    // built on.
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::unique_ptr<Networks> networks;
    NetworkAccount account;

    OutsideMember(NetworkServices services, const std::string& name, AIMProtocol kind, uint16_t port,
                  const std::string& password)
        : networks(std::make_unique<Networks>(*defaults, withSounds(std::move(services)))),
          account(NetworkAccount::make(name)) {
        account.host = "127.0.0.1";
        account.port = port;
        account.kind = kind;
        // Comes last, because the account must already have its host, port and kind when it is
        // stored.
        networks->save(account, password);
    }
    // Puts this member's own recorder in place of the fixture's, so a test can tell whose client
    // played a sound. The services are a copy, so the caller's are unchanged.
    NetworkServices withSounds(NetworkServices services) const {
        services.sounds = sounds;
        return services;
    }
    NetworkConnection& connection() const {
        // Dereferenced unchecked: the store returns null for an account that was removed, so this
        // one has to stay in the list.
        return *networks->connection(QUuid::fromString(QString::fromStdString(account.id)));
    }
    bool waitFor(const std::function<bool(NetworkConnection&)>& condition) const {
        // Polls while it runs the event loop, which is what lets the sockets work. The condition
        // is called many times and should only look. The manual timers do not move meanwhile.
        return QTest::qWaitFor([&] { return condition(connection()); }, waitMs);
    }
};

// How long a loopback test waits for what it expects.
inline constexpr int waitMs = OutsideMember::waitMs;

// What a connection shows of its list: groups and buddies, as the cap counts them.
inline std::size_t listEntries(const NetworkConnection& connection) {
    // Starts from the groups, so one group with two buddies counts as 3.
    std::size_t entries = connection.groups().size();
    for (const OSCARGroup& group : connection.groups()) {
        entries += group.buddies.size();
    }
    return entries;
}

// 20,000 IMs from as many senders, all sent at once by `send(from, text)`: every one reaches its
// conversation, and no turn of the event loop handles more than a slice of them, so the windows paint
// and take keys between slices. VELMORIN_BURST_SENDERS sets another burst by hand.
inline void expectBurstHandledInSlices(
    OutsideMember& member,
    const std::function<void(const std::string& from, const std::string& text)>& send) {
    const int senders = qEnvironmentVariableIsSet("VELMORIN_BURST_SENDERS")
                            ? qEnvironmentVariableIntValue("VELMORIN_BURST_SENDERS")
                            : 20'000;
    const auto name = [](int i) { return fmt::format("T{:05}", i); };
    int arrived = 0;
    int thisTurn = 0;
    int mostInATurn = 0;
    int turns = 0;
    const QMetaObject::Connection counting =
        QObject::connect(&member.connection(), &NetworkConnection::lineAppended, [&] {
            // Counts lines as they are appended, so arrived can reach the full number although the
            // oldest conversations are dropped on the way.
            ++arrived;
            mostInATurn = std::max(mostInATurn, ++thisTurn);
        });
    QTimer turn;
    // A zero timer fires once the pending events of a pass have been handled, so the lines counted
    // between two ticks belong to one turn. A tick counts the turn if it had any lines and starts
    // the tally again.
    QObject::connect(&turn, &QTimer::timeout, [&] {
        turns += thisTurn > 0 ? 1 : 0;
        thisTurn = 0;
    });
    turn.start(0);
    for (int i = 0; i < senders; ++i) {
        send(name(i), "burst line " + std::to_string(i));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return arrived == senders; }, 120'000)) << arrived << " of " << senders;
    // The lambda refers to locals of this function and the connection outlives them, so the link
    // is cut here. The timer is a local itself and goes first.
    QObject::disconnect(counting);
    // Each reached its conversation; the newest are kept, under the one keeping rule.
    const auto& conversations = member.connection().conversations();
    EXPECT_EQ(conversations.size(),
              std::min(static_cast<std::size_t>(senders), NetworkConnection::keptStrangers));
    const auto last = conversations.find(OSCAR::normalize(name(senders - 1)));
    ASSERT_NE(last, conversations.end());
    EXPECT_EQ(last->second.back().text, "burst line " + std::to_string(senders - 1));
    // Two sides of the same rule: no turn takes more than a slice, and the burst is spread over
    // enough turns. With a slice of 100, for example, 20,000 lines would need at least 200.
    EXPECT_LE(mostInATurn, ReceivedBacklog::linesPerSlice);
    EXPECT_GE(turns, senders / ReceivedBacklog::linesPerSlice);
}

class OutsideFixture : public ::testing::Test {
protected:
    // setBackend() returns the keyring that was in place, and it is held so that the destructor
    // can put it back.
    OutsideFixture() { previousKeychain_ = Keychain::setBackend(makeMemoryKeychain()); }
    ~OutsideFixture() override {
        // The store goes while the keyring in memory is still in place. After the swap, anything
        // it did on its way out would reach the real one.
        networks_.reset();
        Keychain::setBackend(std::move(previousKeychain_));
    }

    NetworkServices services(bool scripted = true) {
        NetworkServices made;
        made.sounds = sounds;
        made.transcripts = transcripts;
        // The timers are lent by pointer and the clock reads this fixture, so a store built from
        // these services must not outlive it.
        made.timers = &timers;
        made.clock = [this] { return now; };
        if (scripted) {
            made.makeSession = [this](AIMProtocol kind, const NetworkAccount& account,
                                      const std::string& password) {
                // Noted when the session is made, before any call on it, so the count shows the
                // sign-ons that got as far as having a password.
                sessionsMade.push_back({kind, account.host, password});
                return std::make_unique<ScriptedSession>(session);
            };
        }
        return made;
    }

    Networks& networks() {
        // Made at first use and not in the constructor, so a test can fill defaults before the
        // store reads them.
        if (!networks_) {
            networks_ = std::make_shared<Networks>(*defaults, services());
        }
        return *networks_;
    }

    // A stored account with a saved password.
    NetworkAccount added(const std::string& name, const std::string& host = "aim.example",
                         std::optional<std::string> password = "secret") {
        NetworkAccount account = NetworkAccount::make(name);
        account.host = host;
        networks().save(account, password);
        // The test's own copy. It does not follow later changes in the store, such as a new
        // status.
        return account;
    }

    // Hands the networks the keyring's answers so far: a call of the test's own waits its turn behind
    // everything asked before, whose answers then wait on this thread.
    static void answered() {
        KeychainQueue::sync([] {});
        // Delivers what is already posted without running the event loop, so the answers are in
        // when this returns and no zero timer or socket gets a turn.
        QCoreApplication::sendPostedEvents();
    }

    static QUuid id(const NetworkAccount& account) {
        return QUuid::fromString(QString::fromStdString(account.id));
    }
    NetworkConnection& connectionOf(const NetworkAccount& account) {
        return *networks().connection(id(account));
    }

    // Hands the list over and leaves it empty, so each check sees just the calls since the one
    // before.
    std::vector<std::string> takeCalls() { return std::exchange(session->calls, {}); }

    struct Made {
        AIMProtocol kind;
        std::string host;
        std::string password;
    };

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    // Moves only if a test assigns it; advancing the timers leaves it alone.
    Date now = dateFromSeconds(1'800'000'000);
    std::shared_ptr<RecordingSounds> sounds = std::make_shared<RecordingSounds>();
    std::shared_ptr<RecordingTranscripts> transcripts = std::make_shared<RecordingTranscripts>();
    // Exists before any session does, so a test can set its answers ahead of the first sign-on.
    std::shared_ptr<ScriptedSession::Shared> session = std::make_shared<ScriptedSession::Shared>();
    std::vector<Made> sessionsMade;

private:
    std::unique_ptr<KeychainBackend> previousKeychain_;
    std::shared_ptr<Networks> networks_;
};

} // namespace test
} // namespace velmorin
