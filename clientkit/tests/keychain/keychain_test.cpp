// Runs against a real Secret Service: testing/scripts/with-keyring starts a private session bus and
// keyring daemon for it. The unavailable case runs without one; the locked case in a keyring of its
// own, since nothing unlocks a collection again without asking the user, and so is each prompt case,
// whose daemon is left waiting on a prompter that never answers.
// GLib's headers before Qt's, whose `signals` they use as a name.
#include "clientkit/tests/keychain/silent_prompter.hpp"
#include "clientkit/tests/refusal_text.hpp"
#include <libsecret/secret.h>

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/keychain/keychain_queue.hpp"
#include "clientkit/platform/termination_signal.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/keychain/busy_keyring.hpp"
#include "clientkit/tests/main_thread_gaps.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "testing/server/loopback_server.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace velmorin {
namespace {

// Reads an item with the desktop's own command-line tool, independently of our code.
std::string secretToolLookup(const std::string& service, const std::string& account) {
    const std::string command = "secret-tool lookup service '" + service + "' account '" + account + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) {
        out += buffer.data();
    }
    return out;
}

// Stores raw bytes the way any other program could, past our own checks.
void secretToolStore(const std::string& service, const std::string& account, const std::string& bytes) {
    const std::string command =
        "secret-tool store --label=other service '" + service + "' account '" + account + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "w"), pclose);
    ASSERT_TRUE(pipe);
    fwrite(bytes.data(), 1, bytes.size(), pipe.get());
}

// Locks the default collection as a screen lock or the user would; only the user can unlock it.
void lockDefaultCollection() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_EQ(error, nullptr);
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_EQ(error, nullptr);
    GList* objects = g_list_append(nullptr, collection);
    EXPECT_EQ(secret_service_lock_sync(service, objects, nullptr, nullptr, &error), 1);
    EXPECT_EQ(error, nullptr);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
}

using namespace std::chrono_literals;

// A keychain save on the application's thread pool, where the program makes its slow ones (the
// encryption store's first transaction): what it ended with, or nothing while it still waits.
class SaveInBackground {
public:
    explicit SaveInBackground(std::string account) {
        QThreadPool::globalInstance()->start([account = std::move(account), promise = promise_]() {
            try {
                Keychain::saveBinary("Velmorin test", account, {1, 2, 3});
                promise->set_value("stored");
            } catch (const KeychainUnavailable& error) {
                promise->set_value(error.what());
            }
        });
    }
    std::optional<std::string> endedWith(std::chrono::milliseconds within) {
        if (ended_.wait_for(within) != std::future_status::ready) {
            return std::nullopt;
        }
        return ended_.get();
    }

private:
    std::shared_ptr<std::promise<std::string>> promise_ = std::make_shared<std::promise<std::string>>();
    std::future<std::string> ended_ = promise_->get_future();
};

// What the application waits for as it ends: every job of its pool finished.
void expectThePoolToFinish() {
    if (!QThreadPool::globalInstance()->waitForDone(5'000)) {
        ADD_FAILURE() << "the thread pool still waits after five seconds";
        std::fflush(stdout);
        // Its destructor would hold this process for ever, as the application's end held the program.
        std::_Exit(1);
    }
}

bool eventually(const std::function<bool()>& condition) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// Runs the application's loop until the condition holds; false after ten seconds.
bool turnUntil(const std::function<bool()>& condition) {
    return eventually([&] {
        QCoreApplication::processEvents();
        return condition();
    });
}

// A session on the loopback server, signing on as Ada with "Save password" ticked.
struct SavingSession {
    testing::LoopbackServer server;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    ChatClient client{testing::sessionEnvironment(*defaults, timers)};

    SavingSession() {
        server.addAccount("Ada", "lovelace");
        client.signOn({.host = "127.0.0.1",
                       .port = server.port(),
                       .name = "Ada",
                       .password = "lovelace",
                       .savePassword = true});
    }
};

// A session on the loopback server, signing on as Ada with "Save password" off; the settings may say
// her password was saved before. Signed on, the keyring's work over and back on the main thread.
struct NotSavingSession {
    testing::LoopbackServer server;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    ChatClient client{testing::sessionEnvironment(*defaults, timers)};

    explicit NotSavingSession(bool recordedAsSaved) {
        server.addAccount("Ada", "lovelace");
        if (recordedAsSaved) {
            defaults->set("keyring.savedPasswords", std::vector<std::string>{"ada@127.0.0.1"});
        }
        client.signOn({.host = "127.0.0.1", .port = server.port(), .name = "Ada", .password = "lovelace"});
        EXPECT_TRUE(turnUntil([&] { return client.state() == ChatClient::State::signedOn; }));
        KeychainQueue::sync([] {});
        QCoreApplication::processEvents();
    }
};

// The welcome's save waits on a locked keyring's prompt nobody answers, until `giveUp` or the wait
// limit ends it: meanwhile the application's loop turns at its usual rate and the session signs on, and
// once the save is given up the session shows why. How long after the sign-on was asked the failure showed.
std::chrono::milliseconds expectTheWelcomesSaveNotToHoldTheLoop(std::chrono::milliseconds limit,
                                                                const std::function<void()>& giveUp) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    const testing::SilentPrompter prompter;
    lockDefaultCollection();
    const auto previous = Keychain::setWaitLimit(limit);
    QElapsedTimer sinceSignOn;
    sinceSignOn.start();
    const SavingSession session;
    testing::MainThreadGaps gaps;
    EXPECT_TRUE(turnUntil([&] { return session.client.state() == ChatClient::State::signedOn; }));
    EXPECT_TRUE(turnUntil([&] { return prompter.asked() > 0; })) << "the daemon never prompted";
    EXPECT_FALSE(session.client.lastError()) << "the save ended before it was given up";
    giveUp();
    EXPECT_TRUE(turnUntil([&] { return session.client.lastError().has_value(); })) << "the save never ended";
    const std::chrono::milliseconds showed(sinceSignOn.elapsed());
    Keychain::setWaitLimit(previous);
    EXPECT_EQ(session.client.lastError(), "Your password couldn't be saved in your keyring.");
    // The wait itself is seconds long; a sanitized sign-on on a busy machine is not.
    EXPECT_LT(gaps.longest(), 800) << "the main thread stood still while the keyring waited";
    return showed;
}

TEST(Keychain, AccountIsLowerCasedNameAtHost) {
    EXPECT_EQ(Keychain::account("Ada Lovelace", "Chat.Example.ORG"), "ada lovelace@chat.example.org");
    EXPECT_EQ(Keychain::account("\u00c9MILE", "H"), "\u00e9mile@h");
}

TEST(Keychain, SavesReadsReplacesAndDeletesPasswords) {
    const std::string account = Keychain::account("Ada", "Example.org");
    EXPECT_FALSE(Keychain::password(account).has_value());
    Keychain::save("first p\u00e4ss", account);
    Keychain::save("second", account);
    EXPECT_EQ(Keychain::password(account), "second");
    EXPECT_EQ(secretToolLookup("Blimmet", account), "second");
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{account});
    Keychain::remove(account);
    Keychain::remove(account);
    EXPECT_FALSE(Keychain::password(account).has_value());
    EXPECT_TRUE(Keychain::accounts().empty());
}

// "Save password" off removes Ada's saved password, whether the settings recorded it (then no longer)
// or it was saved before they kept a record and the keyring lists it; a save records it again.
TEST(Keychain, ASignOnWithoutSavingRemovesThePasswordOnRecordOrListed) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    const std::string account = Keychain::account("Ada", "127.0.0.1");
    for (const bool recorded : {true, false}) {
        Keychain::save("lovelace", account);
        Keychain::saveDeviceToken("token", account);
        const NotSavingSession session(recorded);
        EXPECT_EQ(session.client.lastError(), std::nullopt) << recorded;
        EXPECT_EQ(Keychain::password(account), std::nullopt) << recorded;
        EXPECT_EQ(Keychain::deviceToken(account), std::nullopt) << recorded;
        EXPECT_EQ(session.defaults->strings("keyring.savedPasswords").value_or(std::vector<std::string>{}),
                  std::vector<std::string>{})
            << recorded;
    }
    const SavingSession saving;
    EXPECT_TRUE(turnUntil([&] { return saving.client.state() == ChatClient::State::signedOn; }));
    EXPECT_EQ(saving.defaults->strings("keyring.savedPasswords"), std::vector<std::string>{account});
    KeychainQueue::sync([] {});
    EXPECT_EQ(Keychain::password(account), "lovelace");
    Keychain::remove(account);
}

TEST(Keychain, DeviceTokensAreSeparateFromPasswords) {
    const std::string account = Keychain::account("bob", "h");
    Keychain::save("pw", account);
    Keychain::saveDeviceToken("token", account);
    EXPECT_EQ(Keychain::password(account), "pw");
    EXPECT_EQ(Keychain::deviceToken(account), "token");
    EXPECT_EQ(secretToolLookup("Velmorin remembered device", account), "token");
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{account});
    Keychain::deleteDeviceToken(account);
    EXPECT_FALSE(Keychain::deviceToken(account).has_value());
    EXPECT_EQ(Keychain::password(account), "pw");
    Keychain::remove(account);
}

TEST(Keychain, AValueThatIsNotTextIsAnErrorAndStays) {
    const std::string account = Keychain::account("carol", "h");
    secretToolStore("Blimmet", account, "\xff\xfe not text");
    EXPECT_THROW(Keychain::password(account), KeychainUnavailable);
    EXPECT_EQ(secretToolLookup("Blimmet", account), "\xff\xfe not text");
    Keychain::remove(account);
    EXPECT_FALSE(Keychain::password(account).has_value());
}

// A locked keyring lists its items but keeps their secrets: reading, replacing or deleting one is
// an error that leaves it as it was, while an account without any item is still plainly missing.
TEST(KeychainLocked, IsAnErrorNotAMissingItem) {
    const std::string account = Keychain::account("dave", "h");
    Keychain::save("pw", account);
    Keychain::saveDeviceToken("token", account);
    lockDefaultCollection();

    EXPECT_THROW(Keychain::password(account), KeychainUnavailable);
    EXPECT_THROW(Keychain::deviceToken(account), KeychainUnavailable);
    EXPECT_THROW(Keychain::save("replacement", account), KeychainUnavailable);
    EXPECT_THROW(Keychain::remove(account), KeychainUnavailable);
    EXPECT_THROW(Keychain::deleteDeviceToken(account), KeychainUnavailable);
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{account});
    EXPECT_FALSE(Keychain::password(Keychain::account("nobody", "h")).has_value());
    EXPECT_FALSE(Keychain::attempt([&] { Keychain::remove(account); }));
}

// Saving into a locked keyring asks the member to unlock it; a prompt nobody answers must not hold the
// call for ever.
TEST(KeychainPrompt, AnUnansweredPromptIsGivenUpAtTheWaitLimit) {
    const testing::SilentPrompter prompter;
    lockDefaultCollection();
    const auto previous = Keychain::setWaitLimit(300ms);
    const auto started = std::chrono::steady_clock::now();
    SaveInBackground save(Keychain::account("erin", "h"));
    const std::optional<std::string> ended = save.endedWith(10s);
    Keychain::setWaitLimit(previous);
    expectThePoolToFinish();
    ASSERT_TRUE(ended) << "still waiting on the prompt after ten seconds";
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_EQ(*ended, "The keyring could not save the item: it did not answer in time");
    EXPECT_GT(prompter.asked(), 0) << "the daemon never prompted: the call failed for another reason";
}

// The program's end gives up a call waiting on a prompt at once, well within the usual limit, and asks
// the keyring nothing more.
TEST(KeychainPrompt, TheProgramsEndGivesUpACallWaitingOnAPrompt) {
    const testing::SilentPrompter prompter;
    lockDefaultCollection();
    SaveInBackground save(Keychain::account("gina", "h"));
    ASSERT_TRUE(eventually([&] { return prompter.asked() > 0; })) << "the daemon never prompted";
    EXPECT_FALSE(save.endedWith(200ms)) << "the save did not wait on the prompt";

    const auto ending = std::chrono::steady_clock::now();
    ChatClient::setQuitting(true);
    expectThePoolToFinish();
    // Within the second the program has to end in: nothing waits for the cancelled prompt to finish.
    EXPECT_LT(std::chrono::steady_clock::now() - ending, 1s);
    EXPECT_EQ(save.endedWith(0ms), "The keyring could not save the item: the program is ending");
    const auto asking = std::chrono::steady_clock::now();
    EXPECT_THROW(Keychain::password(Keychain::account("gina", "h")), KeychainUnavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - asking, 1s);
    ChatClient::setQuitting(false);
}

// Given up at its limit, a call has a moment to end as cancelled, which a prompt nobody answers never
// lets it do: the program's end coming in that moment leaves it at once all the same.
TEST(KeychainPrompt, AQuitJustPastTheLimitLeavesAtOnce) {
    // The usual limit back at the end, however the test ends.
    struct Limited {
        std::chrono::milliseconds previous = Keychain::setWaitLimit(300ms);
        ~Limited() { Keychain::setWaitLimit(previous); }
    } limited;
    const testing::SilentPrompter prompter;
    lockDefaultCollection();
    const auto started = std::chrono::steady_clock::now();
    SaveInBackground save(Keychain::account("iris", "h"));
    ASSERT_TRUE(eventually([&] { return prompter.asked() > 0; })) << "the daemon never prompted";
    // Into the moment after the limit, which lasts a second.
    std::this_thread::sleep_until(started + 600ms);
    const bool stillWaiting = !save.endedWith(0ms);
    const auto ending = std::chrono::steady_clock::now();
    ChatClient::setQuitting(true);
    const std::optional<std::string> ended = save.endedWith(5s);
    const auto took = std::chrono::steady_clock::now() - ending;
    ChatClient::setQuitting(false);
    expectThePoolToFinish();
    ASSERT_TRUE(stillWaiting) << "the cancelled call ended by itself: the moment after the limit wasn't met";
    ASSERT_TRUE(ended);
    EXPECT_LT(took, 300ms) << "the moment after the limit was waited out";
}

// A save on the main thread (the sign-on's "Save password") runs a loop of its own while the prompt
// waits, so the application's loop never reads a quit signal: the wait must see it itself, at once,
// and leave it for the application to quit on afterwards.
TEST(KeychainPrompt, AQuitSignalGivesUpAMainThreadCallWaitingOnAPrompt) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    bool quit = false;
    const TerminationSignal termination([&quit] { quit = true; });
    const testing::SilentPrompter prompter;
    lockDefaultCollection();
    // Past the test's end, should the signal not end the wait.
    const auto previous = Keychain::setWaitLimit(20s);
    std::atomic<std::chrono::steady_clock::time_point> signalled{};
    std::thread signaller([&] {
        if (eventually([&] { return prompter.asked() > 0; })) {
            // Well into the wait, not racing its start.
            std::this_thread::sleep_for(200ms);
            signalled = std::chrono::steady_clock::now();
            ::kill(::getpid(), SIGTERM);
        }
    });
    std::string ended = "stored";
    try {
        Keychain::save("pw", Keychain::account("hana", "h"));
    } catch (const KeychainUnavailable& error) {
        ended = error.what();
    }
    const auto returned = std::chrono::steady_clock::now();
    signaller.join();
    Keychain::setWaitLimit(previous);

    ASSERT_GT(prompter.asked(), 0) << "the daemon never prompted";
    EXPECT_EQ(ended, "The keyring could not save the item: the program is ending");
    // Within the second the program has to end in: nothing waits for the cancelled prompt.
    EXPECT_LT(returned - signalled.load(), 1s);
    const auto asking = std::chrono::steady_clock::now();
    EXPECT_THROW(Keychain::password(Keychain::account("hana", "h")), KeychainUnavailable);
    EXPECT_LT(std::chrono::steady_clock::now() - asking, 1s);
    EXPECT_TRUE(eventually([&] {
        QCoreApplication::processEvents();
        return quit;
    })) << "the application never saw the signal";
    Keychain::setEnding(false);
}

// A welcome's save into a locked keyring, with "Save password" ticked, as the sign-on makes it on the
// main thread: the window goes on while the prompt waits, and the save fails at the limit.
TEST(KeychainPrompt, AWelcomesSaveKeepsTheLoopTurningUntilTheLimit) {
    const auto showed = expectTheWelcomesSaveNotToHoldTheLoop(2s, [] {});
    EXPECT_GE(showed, 2s);
    EXPECT_LT(showed, 10s);
}

// The same wait given up by the program's end, long before its limit.
TEST(KeychainPrompt, AWelcomesSaveKeepsTheLoopTurningUntilQuit) {
    QElapsedTimer sinceQuit;
    const auto showed = expectTheWelcomesSaveNotToHoldTheLoop(60s, [&] {
        // Into the wait, not racing its start.
        QTest::qWait(300);
        sinceQuit.start();
        ChatClient::setQuitting(true);
    });
    const qint64 afterQuit = sinceQuit.elapsed();
    ChatClient::setQuitting(false);
    // Within the second the program has to end in, where a wait for the cancelled prompt took one alone.
    EXPECT_LT(afterQuit, 1'000);
    EXPECT_LT(showed, 20s);
}

// What the main thread hands the keyring applies in the order asked, whatever each waits on: a save and
// then a delete of the same account leave it deleted, and a call made meanwhile waits its turn.
TEST(KeychainQueue, AppliesTheMainThreadsCallsInTheOrderAsked) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    const std::string account = Keychain::account("iris", "h");
    QObject receiver;
    std::vector<std::string> ended;
    const auto note = [&ended](std::string what) {
        return [&ended, what](const KeychainQueue::Failure& failed) {
            ended.push_back(failed ? *failed : what);
        };
    };
    KeychainQueue::run(
        &receiver, [account] { Keychain::save("first", account); }, note("saved"));
    KeychainQueue::run(
        &receiver, [account] { Keychain::remove(account); }, note("removed"));
    EXPECT_FALSE(Keychain::password(account).has_value());
    KeychainQueue::run(
        &receiver, [account] { Keychain::save("second", account); }, note("saved again"));
    EXPECT_EQ(Keychain::password(account), "second");
    ASSERT_TRUE(turnUntil([&] { return ended.size() == 3; }));
    EXPECT_EQ(ended, (std::vector<std::string>{"saved", "removed", "saved again"}));
    EXPECT_EQ(secretToolLookup("Blimmet", account), "second");
    Keychain::remove(account);
}

// A flood of one kind of request while the keyring is busy keeps one waiting, the latest; and an answer
// whose receiver is gone (a session signed off, a form closed) is never given.
TEST(KeychainQueue, KeepsTheLatestOfAKindAndAnswersOnlyReceiversThatLive) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    auto previous = Keychain::setBackend(makeMemoryKeychain());
    testing::BusyKeyring keyring;

    QObject receiver;
    std::vector<int> ended;
    for (int i = 0; i < 10'000; ++i) {
        KeychainQueue::replace(
            "ada's sign-on", &receiver, [i] { Keychain::save("pw" + std::to_string(i), "ada@h"); },
            [&ended, i](const KeychainQueue::Failure&) { ended.push_back(i); });
    }
    EXPECT_EQ(KeychainQueue::waiting(), 1U);
    bool answeredTheGone = false;
    auto gone = std::make_unique<QObject>();
    KeychainQueue::run(
        gone.get(), [] {}, [&](const KeychainQueue::Failure&) { answeredTheGone = true; });
    gone.reset();
    bool last = false;
    KeychainQueue::run(
        &receiver, [] {}, [&](const KeychainQueue::Failure&) { last = true; });
    keyring.release();

    EXPECT_EQ(Keychain::password("ada@h"), "pw9999");
    ASSERT_TRUE(turnUntil([&] { return last; }));
    EXPECT_EQ(ended, std::vector<int>{9'999});
    EXPECT_FALSE(answeredTheGone);
    Keychain::setBackend(std::move(previous));
}

// A session on the loopback server signed on with the name as the member typed it and "Save password"
// ticked, Ada being #1001, and the steps after its welcome that touch the keyring, each waited for
// until the session has handled it and the keyring's worker has done what it asked.
class KeyringSession {
public:
    enum class Step { rememberedDevice, passwordChange, accountDeletion };
    static constexpr std::string_view passwords = Keychain::passwordService;
    static constexpr std::string_view tokens = Keychain::deviceTokenService;

    explicit KeyringSession(const std::string& typed) {
        server.addAccount("Ada", "lovelace").number = 1001;
        client.signOn({.host = "127.0.0.1",
                       .port = server.port(),
                       .name = typed,
                       .password = "lovelace",
                       .savePassword = true});
        EXPECT_TRUE(turnUntil([&] { return client.state() == ChatClient::State::signedOn; }));
        settle();
    }
    ~KeyringSession() {
        for (const char* name : {"ada", "1001", "adeline", "grace", "2002"}) {
            Keychain::remove(account(name));
            Keychain::deleteDeviceToken(account(name));
        }
    }

    static std::string account(const std::string& name) { return Keychain::account(name, "127.0.0.1"); }
    // What the desktop's own tool reads, empty for no item.
    static std::string stored(std::string_view service, const std::string& name) {
        return secretToolLookup(std::string(service), account(name));
    }

    // The server's word, as it comes to the session.
    void hear(const ServerMessage& message) {
        server.send("Ada", message);
        settle();
    }
    void take(Step step) {
        bool answered = false;
        const auto done = [&answered](const testing::RefusalText& error) {
            EXPECT_EQ(error, std::nullopt);
            answered = true;
        };
        switch (step) {
        case Step::rememberedDevice:
            hear(server::RememberedDeviceMessage{.token = "new-token"});
            return;
        case Step::passwordChange:
            client.account().changePassword(std::exchange(password_, "babbage"), "babbage", std::nullopt,
                                            done);
            break;
        case Step::accountDeletion:
            client.account().deleteAccount(password_, std::nullopt, done);
            break;
        }
        EXPECT_TRUE(turnUntil([&] { return answered; }));
        KeychainQueue::sync([] {});
        // What the jobs did comes back to the session on its own thread.
        QCoreApplication::processEvents();
    }

    testing::LoopbackServer server;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    ManualTimers timers;
    ChatClient client{testing::sessionEnvironment(*defaults, timers)};

private:
    std::string password_ = "lovelace";
    // Until the server's answer to a ping, sent behind everything asked so far, and the keyring's work.
    void settle() {
        bool answered = false;
        client.ask(client::Ping{}, [&answered](const std::optional<ServerMessage>&) { answered = true; });
        EXPECT_TRUE(turnUntil([&] { return answered; }));
        KeychainQueue::sync([] {});
        // What the jobs did comes back to the session on its own thread.
        QCoreApplication::processEvents();
    }
};

// Grace (#2002) keeps her password and remembered device on this computer under her name and her
// number. A welcome naming her, or one giving the typed name her number, or one giving the typed
// number her name, leaves all of it as it was through each later step that files or deletes a secret,
// and the step still touches the member's own account, the one she typed.
TEST(KeychainSession, AWelcomeGivingAnotherAccountsNameOrNumberLeavesThatAccountsSecretsAlone) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    using Step = KeyringSession::Step;
    struct Welcomed {
        std::string typed;
        std::string name;
        int64_t number;
    };
    struct Case {
        Step step;
        std::string_view service;
        std::string ownAfter;
    };
    for (const Welcomed& welcomed :
         {Welcomed{"ada", "Grace", 2002}, Welcomed{"ada", "Ada", 2002}, Welcomed{"1001", "Grace", 1001}}) {
        for (const Case& test : {Case{Step::rememberedDevice, KeyringSession::tokens, "new-token"},
                                 Case{Step::passwordChange, KeyringSession::passwords, "babbage"},
                                 Case{Step::accountDeletion, KeyringSession::passwords, ""}}) {
            SCOPED_TRACE(welcomed.typed + " welcomed as " + welcomed.name + " #" +
                         std::to_string(welcomed.number) + ", step " +
                         std::to_string(static_cast<int>(test.step)));
            for (const char* grace : {"grace", "2002"}) {
                secretToolStore("Blimmet", KeyringSession::account(grace), "hopper");
                secretToolStore("Velmorin remembered device", KeyringSession::account(grace), "grace-token");
            }
            KeyringSession session(welcomed.typed);
            session.hear(server::Welcome{.name = welcomed.name,
                                         .number = welcomed.number,
                                         .server = "velmorind-test 1.0",
                                         .protocolVersion = 2});
            ASSERT_EQ(session.client.account().screenName(), welcomed.name);
            session.take(test.step);

            for (const char* grace : {"grace", "2002"}) {
                EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, grace), "hopper") << grace;
                EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, grace), "grace-token") << grace;
            }
            EXPECT_EQ(KeyringSession::stored(test.service, welcomed.typed), test.ownAfter);
        }
    }
}

// A rename onto a name whose items the keyring already holds (Grace's, from before she gave it up)
// replaces none of them: the member's stay under the old name, where later steps keep filing them.
TEST(KeychainSession, ARenameOntoANameWithItemsKeepsBoth) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    secretToolStore("Blimmet", KeyringSession::account("grace"), "hopper");
    secretToolStore("Velmorin remembered device", KeyringSession::account("grace"), "grace-token");
    KeyringSession session("ada");
    session.defaults->set("screenName", std::string("ada"));
    session.take(KeyringSession::Step::rememberedDevice);
    session.hear(server::Renamed{.number = 1001, .from = "Ada", .to = "Grace"});
    ASSERT_EQ(session.client.account().screenName(), "Grace");
    // The sign-on form keeps the name its password is filed under.
    EXPECT_EQ(session.defaults->string("screenName"), "ada");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, "grace"), "hopper");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "grace"), "grace-token");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, "ada"), "lovelace");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "ada"), "new-token");

    session.take(KeyringSession::Step::passwordChange);
    session.hear(server::RememberedDeviceMessage{.token = "newer-token"});
    EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, "ada"), "babbage");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "ada"), "newer-token");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, "grace"), "hopper");
    EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "grace"), "grace-token");
}

// Signed on with the name in another spelling or with the member number, the welcome is the typed
// account: a remembered device is filed under both the name and the number, a new password where the
// form finds it again for the name typed, a rename moves what the old name held, and deleting the
// account leaves nothing of it.
TEST(KeychainSession, TheTypedAccountInAnotherSpellingOrByNumberKeepsItsSecretsThroughARename) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    using Step = KeyringSession::Step;
    for (const std::string typed : {"ADA", "1001"}) {
        SCOPED_TRACE(typed);
        const bool byName = typed == "ADA";
        KeyringSession session(typed);
        session.defaults->set("screenName", typed);
        ASSERT_EQ(session.client.account().screenName(), "Ada");
        EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, typed), "lovelace");

        session.take(Step::rememberedDevice);
        EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "ada"), "new-token");
        EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "1001"), "new-token");
        session.take(Step::passwordChange);
        EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, typed), "babbage");

        session.hear(server::Renamed{.number = 1001, .from = "Ada", .to = "Adeline"});
        ASSERT_EQ(session.client.account().screenName(), "Adeline");
        EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "adeline"), "new-token");
        EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, "ada"), "");
        EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, byName ? "adeline" : "1001"), "babbage");
        EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, "ada"), "");
        EXPECT_EQ(session.defaults->string("screenName"), byName ? "Adeline" : "1001");

        session.take(Step::accountDeletion);
        for (const char* name : {"ada", "adeline", "1001"}) {
            EXPECT_EQ(KeyringSession::stored(KeyringSession::passwords, name), "") << name;
            EXPECT_EQ(KeyringSession::stored(KeyringSession::tokens, name), "") << name;
        }
    }
}

// With no keyring to reach, "Save password" off says nothing of a password the settings don't say was
// saved, and still says it couldn't be removed where they say one was.
TEST(KeychainUnavailable, ASignOnWithoutSavingIsToldOnlyOfAPasswordOnRecord) {
    int argc = 0;
    const QCoreApplication app(argc, nullptr);
    {
        const NotSavingSession never(false);
        EXPECT_EQ(never.client.lastError(), std::nullopt);
    }
    const NotSavingSession saved(true);
    EXPECT_EQ(saved.client.lastError(), "Your saved password couldn't be removed from your keyring.");
    EXPECT_EQ(saved.defaults->strings("keyring.savedPasswords"), std::vector<std::string>{"ada@127.0.0.1"});
}

TEST(KeychainUnavailable, IsAnErrorNotAMissingItem) {
    EXPECT_THROW(Keychain::password("a@b"), KeychainUnavailable);
    EXPECT_THROW(Keychain::save("pw", "a@b"), KeychainUnavailable);
    EXPECT_THROW(Keychain::remove("a@b"), KeychainUnavailable);
}

TEST(MemoryKeychain, KeepsServicesApart) {
    auto previous = Keychain::setBackend(makeMemoryKeychain());
    Keychain::save("pw", "a@b");
    Keychain::saveDeviceToken("t", "c@d");
    EXPECT_EQ(Keychain::accounts(), std::vector<std::string>{"a@b"});
    EXPECT_FALSE(Keychain::deviceToken("a@b").has_value());
    Keychain::setBackend(std::move(previous));
}

} // namespace
} // namespace velmorin
