/*
 * Drives the store of outside accounts without a network: loading and saving the list, following
 * the main session, moving passwords, renaming groups and gathering misses. The store is built at
 * the first networks() call, so whatever a test wants read at start goes into defaults before
 * that. A sign-on asks the keyring on a queue, which is why tests call answered() before they look
 * at sessionsMade or a connection's state. Scripted sessions write into one shared call list that
 * takeCalls() empties between steps, and events a server would cause are pushed in through
 * NetworkConnectionProbe.
 */
#include "clientkit/tests/outside/outside_fixture.hpp"

#include <nlohmann/json.hpp>

namespace velmorin::test {
namespace {

using State = NetworkConnection::State;

class NetworksStore : public OutsideFixture {};

TEST_F(NetworksStore, StartsFromTheStoredListAndTheSwitch) {
    defaults->set(Networks::Keys::aimEnabled, std::string_view("yes"));
    const NetworkAccount a = NetworkAccount::make("Ann");
    NetworkAccount b = NetworkAccount::make("Bo");
    b.kind = AIMProtocol::toc;
    defaults->setJsonText(Networks::Keys::accounts, encodeNetworkAccounts({a, b}));
    EXPECT_TRUE(networks().aimEnabled()) << "a setting that is no Boolean reads as on";
    ASSERT_EQ(networks().accounts().size(), 2U);
    ASSERT_EQ(networks().active().size(), 2U);
    EXPECT_EQ(networks().active()[0]->account(), a);
    EXPECT_EQ(networks().active()[1]->account(), b);
    EXPECT_TRUE(sessionsMade.empty()) << "nothing signs on at start";
    networks().setAimEnabled(false);
    EXPECT_TRUE(networks().active().empty());
    // The write replaces the string with a real Boolean, so the next start reads the switch as off
    // instead of falling back to on.
    EXPECT_EQ(defaults->flag(Networks::Keys::aimEnabled), false);
}

TEST_F(NetworksStore, AnUnreadableListStaysStoredUntilTheNextSave) {
    // Well-formed JSON whose one entry is refused as an account, so the failure lies in the
    // content and not in the syntax.
    const std::string damaged =
        R"([{"id":"0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9","screenName":"a","host":"h","port":1,"kind":"OSCAR"}])";
    defaults->setJsonText(Networks::Keys::accounts, damaged);
    // Reading must not write: a store that saved its empty list here would destroy the entry it
    // could not read.
    EXPECT_TRUE(networks().accounts().empty());
    // Both sides are parsed so that spacing and key order play no part in the comparison.
    EXPECT_EQ(nlohmann::json::parse(*defaults->jsonText(Networks::Keys::accounts)),
              nlohmann::json::parse(damaged));
    // The save writes the list in memory, which holds Ann alone, hence one stored account and not
    // two.
    added("Ann");
    const auto stored = decodeNetworkAccounts(*defaults->jsonText(Networks::Keys::accounts));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1U);
}

TEST_F(NetworksStore, SignOnOrderAndTheMissingPassword) {
    // No session exists yet, so the text has to be kept and handed to the session made later.
    networks().setAway("lunch");
    const NetworkAccount ann = added("Ann");
    EXPECT_TRUE(sessionsMade.empty()) << "the main session is signed off";
    networks().signOn(id(ann));
    answered();
    ASSERT_EQ(sessionsMade.size(), 1U);
    EXPECT_EQ(sessionsMade[0].password, "secret");
    // The status, profile and icon go in before start, so the session knows them before it begins
    // to connect. The empty profile is passed as an empty text, while the dash after setIcon means
    // no picture.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"setAway lunch", "setInvisible 0", "setProfile ",
                                                     "setIcon -", "start"}));
    EXPECT_EQ(connectionOf(ann).state(), State::connecting("Connecting…"));

    // Saved without a password, so the keyring has nothing to answer with. The sign-on then fails
    // in its own words and makes no session.
    const NetworkAccount bo = added("Bo", "aim.example", std::nullopt);
    networks().signOn(id(bo));
    answered();
    EXPECT_EQ(connectionOf(bo).state(), State::failed(Sentence::words(NetworkConnection::needsPasswordText)));
    EXPECT_EQ(sessionsMade.size(), 1U);

    // Ann is still connecting at this point. With the switch off she ends up offline, and asking
    // for her sign-on again leaves the count at 1.
    networks().setAimEnabled(false);
    networks().signOn(id(ann));
    answered();
    EXPECT_EQ(sessionsMade.size(), 1U) << "outside networks off: nothing signs on";
    EXPECT_EQ(connectionOf(ann).state(), State::offline());
}

TEST_F(NetworksStore, FollowsTheMainSession) {
    const NetworkAccount ann = added("Ann");
    NetworkAccount manual = NetworkAccount::make("Cy");
    manual.autoSignOn = false;
    // Saved directly, since added() cannot turn autoSignOn off. Cy takes index 1 in the stored
    // list, which puts Bo at 2 and Dee at 3 in the checks at the end.
    networks().save(manual, "pw");
    const NetworkAccount bo = added("Bo");
    // Ann keeps the default status and follows the main session, Bo has an away text of his own
    // and Dee is set to available, so the main away text should reach Ann alone.
    networks().setStatus(id(bo), NetworkStatus::away("my own"));
    const NetworkAccount dee = added("Dee");
    networks().setStatus(id(dee), NetworkStatus::available());

    networks().velmorinDidSignOn();
    answered();
    ASSERT_EQ(sessionsMade.size(), 3U) << "every automatic account, in stored order";
    EXPECT_EQ(connectionOf(manual).state(), State::offline());
    takeCalls();

    networks().setAway("brb");
    EXPECT_EQ(connectionOf(ann).awayMessage(), "brb");
    EXPECT_EQ(connectionOf(bo).awayMessage(), "my own");
    EXPECT_EQ(connectionOf(dee).awayMessage(), std::nullopt);
    EXPECT_EQ(networks().effective(NetworkStatus::velmorin()), (Networks::Effective{"brb", false}));
    networks().setVelmorinInvisible(true);
    EXPECT_TRUE(connectionOf(ann).invisible());
    EXPECT_FALSE(connectionOf(dee).invisible());
    // Nothing has cleared brb, but invisibility outranks it: the effective pair goes from brb and
    // false to no text and true.
    EXPECT_EQ(networks().effective(NetworkStatus::velmorin()), (Networks::Effective{std::nullopt, true}));
    EXPECT_EQ(networks().effective(NetworkStatus::invisible()), (Networks::Effective{std::nullopt, true}));
    takeCalls();
    // Setting the value it already has must send nothing to the sessions.
    networks().setVelmorinInvisible(true);
    EXPECT_TRUE(takeCalls().empty());

    // The main sign-off takes the connections with it, turns Bo's own away text back into
    // following, and clears the main away text. Dee's plain available status stays.
    networks().velmorinDidSignOff();
    for (const NetworkAccount& account : {ann, bo, dee}) {
        EXPECT_EQ(connectionOf(account).state(), State::offline());
    }
    const auto stored = decodeNetworkAccounts(*defaults->jsonText(Networks::Keys::accounts));
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[2].status, NetworkStatus::velmorin())
        << "an own away message ends with the main session";
    EXPECT_EQ((*stored)[3].status, NetworkStatus::available());
    EXPECT_EQ(connectionOf(bo).account().status, NetworkStatus::velmorin());
    EXPECT_EQ(networks().awayMessage(), std::nullopt);
}

TEST_F(NetworksStore, AutomaticSignOnSkipsAccountsAlreadyTrying) {
    const NetworkAccount ann = added("Ann");
    networks().velmorinDidSignOn();
    answered();
    ASSERT_EQ(sessionsMade.size(), 1U);
    // A close with this reason sets retryAt, so Ann counts as trying. Switching outside networks
    // on must not start a second attempt beside the pending one.
    NetworkConnectionProbe::event(connectionOf(ann),
                                  OSCAREvent::SignedOff{"Couldn't reach the server: gone"});
    ASSERT_TRUE(connectionOf(ann).state().retryAt);
    networks().setAimEnabled(true);
    answered();
    EXPECT_EQ(sessionsMade.size(), 1U) << "a retry is already pending";
}

TEST_F(NetworksStore, SavingAnEditKeepsTheStatusAndSignsOnAgainOnlyForALoginChange) {
    const NetworkAccount ann = added("Ann");
    networks().setStatus(id(ann), NetworkStatus::invisible());
    networks().velmorinDidSignOn();
    answered();
    // The scripted start() reports progress and no more, so the sign-on has to be completed by
    // hand.
    NetworkConnectionProbe::event(connectionOf(ann), OSCAREvent::SignedOn{"Ann"});
    takeCalls();

    NetworkAccount edited = ann;
    edited.profile = "hello";
    // The edited copy carries another status than the store. save() keeps the stored one, so an
    // editor working from an older copy cannot undo a status set in the meantime.
    edited.status = NetworkStatus::available();
    networks().save(edited, std::nullopt);
    EXPECT_EQ(networks().accounts()[0].status, NetworkStatus::invisible());
    // The running session gets the profile and picture. No start is among the calls, so the
    // account was not signed on again.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"setProfile hello", "setIcon -"}));
    EXPECT_TRUE(connectionOf(ann).isOnline());

    edited.screenName = "ANN";
    networks().save(edited, std::nullopt);
    answered();
    EXPECT_EQ(sessionsMade.size(), 2U) << "the login changed";
    EXPECT_EQ(Keychain::password(edited.keychainAccount()), "secret") << "same keyring name: nothing moved";
}

TEST_F(NetworksStore, AHostChangeMovesThePasswordAndKeepsAnItemAnotherAccountUses) {
    const NetworkAccount ann = added("Ann", "old.example", "first");
    // Ann and ann at one host share a keyring item. The twin is saved with no password, which must
    // leave Ann's "first" in that item.
    const NetworkAccount twin = added("ann", "old.example", std::nullopt);
    ASSERT_EQ(ann.keychainAccount(), twin.keychainAccount());
    NetworkAccount moved = ann;
    moved.host = "new.example";
    // No password given means keep the one there is, so it has to be carried from the old host's
    // item to the new one. The old item may go only when no other account files under it.
    networks().save(moved, std::nullopt);
    EXPECT_EQ(Keychain::password(moved.keychainAccount()), "first");
    EXPECT_EQ(Keychain::password(ann.keychainAccount()), "first")
        << "the twin still files its password there";

    // Ann has moved to another host, so the twin was the last to use the old item and removing it
    // erases the password there.
    networks().remove(id(twin));
    EXPECT_EQ(Keychain::password(ann.keychainAccount()), std::nullopt);
    EXPECT_EQ(networks().connection(id(twin)), nullptr);
    // The same move without a twin leaves nothing behind: the third host's item gets the password
    // and the second's is erased.
    NetworkAccount again = moved;
    again.host = "third.example";
    networks().save(again, std::nullopt);
    EXPECT_EQ(Keychain::password(again.keychainAccount()), "first");
    EXPECT_EQ(Keychain::password(moved.keychainAccount()), std::nullopt);
}

// A keyring that can be locked on demand.
struct LockableKeychain final : KeychainBackend {
    std::unique_ptr<KeychainBackend> inner = makeMemoryKeychain();
    bool locked = false;
    // Each of the four operations asks this first, so a locked keyring throws from reads as well
    // as writes and inner stays untouched.
    void check() const {
        if (locked) {
            throw KeychainUnavailable("locked");
        }
    }
    void store(std::string_view s, std::string_view a, std::string_view secret) override {
        check();
        inner->store(s, a, secret);
    }
    std::optional<std::string> find(std::string_view s, std::string_view a) override {
        check();
        return inner->find(s, a);
    }
    void erase(std::string_view s, std::string_view a) override {
        check();
        inner->erase(s, a);
    }
    std::vector<std::string> accounts(std::string_view s) override {
        check();
        return inner->accounts(s);
    }
};

TEST_F(NetworksStore, ALockedKeyringNeverLosesThePassword) {
    const NetworkAccount ann = added("Ann", "old.example", "first");
    auto lockable = std::make_unique<LockableKeychain>();
    // The new backend starts empty, while Ann's password was saved under the fixture's own, so it
    // is put in by hand before the swap.
    lockable->inner->store(Keychain::passwordService, ann.keychainAccount(), "first");
    // setBackend takes ownership, so this pointer is kept to work the lock. It is valid until the
    // previous backend goes back in at the end of the test.
    LockableKeychain* keyring = lockable.get();
    auto previous = Keychain::setBackend(std::move(lockable));
    keyring->locked = true;
    NetworkAccount moved = ann;
    moved.host = "new.example";
    networks().save(moved, std::nullopt);
    // A locked keyring gets other words than a missing password, because the password may well be
    // there.
    networks().signOn(id(ann));
    answered();
    EXPECT_EQ(connectionOf(ann).state(),
              State::failed(Sentence::words(NetworkConnection::keyringUnreadableText)));
    // Unlocked before looking, as find() would throw otherwise.
    keyring->locked = false;
    EXPECT_EQ(keyring->find(Keychain::passwordService, ann.keychainAccount()), "first")
        << "a move that could not read the password keeps the old item";
    Keychain::setBackend(std::move(previous));
}

TEST_F(NetworksStore, RenamesGroupsOnOnlineAccountsAndEditsThatCannotBeWrittenBecomeTheProblem) {
    const NetworkAccount ann = added("Ann");
    const NetworkAccount bo = added("Bo");
    networks().signOn(id(ann));
    answered();
    networks().signOn(id(bo));
    answered();
    // Bo has a session but never gets SignedOn. Both sessions write into the same list, so a
    // single renameGroup there shows that he was left out.
    NetworkConnectionProbe::event(connectionOf(ann), OSCAREvent::SignedOn{"Ann"});
    takeCalls();
    networks().renameGroup("Friends", "Pals");
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"renameGroup Friends Pals"}));
    // The scripted session throws std::length_error for this name. The connection has to turn that
    // into its problem text and not let it reach the caller.
    networks().renameGroup("huge", "x");
    EXPECT_EQ(connectionOf(ann).problem(), "The buddy list is too large to change.");
}

TEST_F(NetworksStore, MissesAreGatheredDeduplicatedCappedAndBatched) {
    std::vector<std::tuple<std::string, std::string, std::size_t>> reports;
    bool accept = true;
    // Which report to refuse, once. reports.size() counts those accepted since the last clear, so
    // with 1 the first batch is taken and the second refused; then it falls back to -1 and later
    // tries succeed.
    int refuseAt = -1;
    networks().setMissReporter(
        [&](const std::string& network, const std::string& protocol, const std::vector<NetworkMiss>& misses) {
            if (static_cast<int>(reports.size()) == refuseAt) {
                refuseAt = -1;
                return false;
            }
            reports.emplace_back(network, protocol, misses.size());
            return accept;
        });
    const OSCARMiss same{OSCARMiss::Kind::malformed, "0x04/0x07", "online"};
    // The same miss twice makes one entry. It is filed under network and protocol, and both
    // other.example here and toc.example below come out as "other", so the host name is not passed
    // on.
    networks().noteMiss(same, "other.example", "oscar");
    networks().noteMiss(same, "other.example", "oscar");
    EXPECT_EQ(networks().unreported().at("other oscar").size(), 1U);
    EXPECT_EQ(networks().unreported().at("other oscar")[0].kind, "malformed");
    // Misses wait ten seconds to be gathered: at 9 nothing has gone out, at 10 one report has.
    timers.advance(std::chrono::seconds(9));
    EXPECT_TRUE(reports.empty());
    timers.advance(std::chrono::seconds(1));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0], std::make_tuple(std::string("other"), std::string("oscar"), std::size_t{1}));
    networks().noteMiss(same, "other.example", "oscar");
    EXPECT_EQ(networks().unreported().at("other oscar").size(), 1U) << "reported once, it waits again";
    reports.clear();

    for (int i = 0; i < 120; ++i) {
        networks().noteMiss({OSCARMiss::Kind::unhandled, "cmd" + std::to_string(i), "online"}, "toc.example",
                            "toc");
    }
    // Summed over the keys, because the oscar miss noted above still waits beside the toc ones.
    // The cap holds for all networks together; a cap for each would give one more here.
    std::size_t waiting = 0;
    for (const auto& [key, misses] : networks().unreported()) {
        waiting += misses.size();
    }
    EXPECT_EQ(waiting, Networks::mostWaitingMisses);
    networks().reportMissesNow();
    EXPECT_TRUE(networks().unreported().empty());
    reports.clear();

    // Batches of 20 would split 45 into 20, 20 and 5. With the second refused, 45 - 20 = 25 stay
    // waiting. The third is not tried: the reporter would have accepted it and reports would hold
    // two.
    for (int i = 0; i < 45; ++i) {
        networks().noteMiss({OSCARMiss::Kind::unhandled, "c" + std::to_string(i), "online"}, "toc.example",
                            "toc");
    }
    refuseAt = 1;
    networks().reportMissesNow();
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(std::get<2>(reports[0]), 20U);
    EXPECT_EQ(networks().unreported().at("other toc").size(), 25U)
        << "the refused batch and all after it wait";
    reports.clear();
    networks().reportMissesNow();
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(std::get<2>(reports[0]), 20U);
    EXPECT_EQ(std::get<2>(reports[1]), 5U);
}

TEST_F(NetworksStore, ActiveChangedOnlyForWhatTheBuddyListShows) {
    const NetworkAccount ann = added("Ann");
    int changes = 0;
    QObject::connect(&networks(), &Networks::activeChanged, [&] { ++changes; });
    networks().signOn(id(ann));
    answered();
    EXPECT_EQ(changes, 1) << "the state";
    changes = 0;
    // A conversation, a typing notice and a problem are not part of what the list shows, so none
    // of them may emit the signal.
    connectionOf(ann).startConversation("bob");
    NetworkConnectionProbe::event(connectionOf(ann), OSCAREvent::Typing{"Bob", OSCARTyping::typing});
    NetworkConnectionProbe::event(connectionOf(ann), OSCAREvent::Problem{"x"});
    EXPECT_EQ(changes, 0);
    // The same words the scripted start() reported, so the state before and after is equal.
    NetworkConnectionProbe::event(connectionOf(ann), OSCAREvent::Progress{"Connecting…"});
    EXPECT_EQ(changes, 0) << "an unchanged state is no change";
}

} // namespace
} // namespace velmorin::test
