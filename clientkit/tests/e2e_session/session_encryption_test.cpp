// The session's encryption and history sides over a scripted link: making, keeping and dropping the
// link, statuses and safety numbers, control messages, approvals, the periodic history pass and
// restoring from a phrase.
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

#include <QSignalSpy>

namespace velmorin::testing {
namespace {

using SessionEncryptionTest = ScriptedEncryptionTest;
using std::chrono::seconds;

// The devices waiting, in the order they came.
std::vector<std::pair<std::string, std::string>> waitingDevices(const DevicesToApprove& devices) {
    // Copied into a vector so that one comparison checks ids, names and order together.
    return {devices.begin(), devices.end()};
}
using Devices = std::vector<std::pair<std::string, std::string>>;

TEST_F(SessionEncryptionTest, AReconnectKeepsTheLinkAnotherHostMakesANewOneAndEachStartPublishes) {
    ASSERT_EQ(factory->made, 1);
    EXPECT_TRUE(encryption().running());
    EXPECT_EQ(link().lowerHost, "127.0.0.1");
    // Held across the drop, so the publish count below is read from the very link that was running
    // before it.
    const auto first = factory->last;

    server.dropConnections();
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    // Reconnecting waits on the test's timers, so the client stays in the reconnecting state until
    // this clock is moved.
    timers.advance(seconds(60));
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    settle();
    EXPECT_EQ(factory->made, 1);
    // One publish from the fixture's sign-on and one from the reconnect, both on the same link.
    EXPECT_EQ(first->published, 2);

    client->signOff();
    // The same server under another host name, which is enough for a new link. The host reaches
    // the link in lower case, and the new link's own count starts again at one publish.
    signOn("LOCALHOST");
    EXPECT_EQ(factory->made, 2);
    EXPECT_EQ(link().lowerHost, "localhost");
    EXPECT_EQ(link().published, 1);
}

TEST_F(SessionEncryptionTest, AFailedMakeOrAServerWithoutEncryptionLeavesNoLink) {
    client->signOff();
    factory->failure = "the keyring is locked";
    signOn("localhost");
    EXPECT_FALSE(encryption().running());
    EXPECT_EQ(encryption().e2eStatus("Grace"), E2EStatus::unknown);

    factory->failure.reset();
    client->signOff();
    signOn();
    ASSERT_TRUE(encryption().running());

    LoopbackServer plain;
    plain.addAccount("Ada", "lovelace");
    client->signOff();
    // Encryption was running a moment before, so this also shows that a link from the earlier
    // session doesn't count as running on a server that doesn't offer it.
    signOnTo(plain);
    EXPECT_FALSE(encryption().running());
}

TEST_F(SessionEncryptionTest, StatusAndSafetyNumberNeedANumberAndTheServiceAccountIsPlain) {
    // The link keys its answers by account number, while callers ask by screen name. Until the
    // buddy list can turn Grace into 7, these two entries can't be found.
    link().statuses[7] = E2EStatus::encrypted;
    link().safetyNumbers[7] = "12345";
    EXPECT_EQ(encryption().e2eStatus("Grace"), E2EStatus::unknown);
    EXPECT_EQ(encryption().safetyNumber("Grace"), std::nullopt);

    client->buddyList().remember("Grace", 7);
    EXPECT_EQ(encryption().e2eStatus("GRACE"), E2EStatus::encrypted);
    EXPECT_EQ(encryption().safetyNumber("grace"), "12345");

    // The service's own account: plain once its number is known, and never checked.
    client->operators().setHost(HostAccount{.name = "Velmorin", .number = 9});
    EXPECT_EQ(encryption().e2eStatus("velmorin"), E2EStatus::unknown);
    client->buddyList().remember("Velmorin", 9);
    // The link is made to say encrypted for number 9, so the plain below can't have come from it:
    // the service account is decided before the link's answer counts.
    link().statuses[9] = E2EStatus::encrypted;
    EXPECT_EQ(encryption().e2eStatus("velmorin"), E2EStatus::plain);
    encryption().checkE2E("VELMORIN");
    EXPECT_TRUE(link().checked.empty());
}

TEST_F(SessionEncryptionTest, ACheckRaisesTheGenerationAndRemembersOnlyANumberThatCameBack) {
    const int64_t before = encryption().e2eGeneration();
    // The link has no number to give back here. The generation still rises, so whoever watches it
    // looks again even after a check that learned nothing, and no number is made up for the name.
    encryption().checkE2E("Linus");
    EXPECT_EQ(encryption().e2eGeneration(), before + 1);
    EXPECT_FALSE(client->buddyList().number("linus"));

    link().fetchedNumber = 12;
    encryption().checkE2E("Linus");
    EXPECT_EQ(encryption().e2eGeneration(), before + 2);
    EXPECT_EQ(client->buddyList().number("linus"), 12);
}

TEST_F(SessionEncryptionTest, KeyRequestsFromOtherOwnDevicesAreOfferedOnlyWhileTheKeyIsHeld) {
    // A key request comes as a message from the member's own account to itself, with a control in
    // place of text. The device id in the control tells the member's devices apart.
    const auto request = [&](std::string device, std::optional<std::string> name) {
        E2EReceived control{.id = "c", .from = "Ada", .with = "Ada", .mine = true};
        control.control = E2EControl{.wantsHistoryKey = std::move(device), .name = std::move(name)};
        deliver(control);
    };
    // With no key held there is nothing to hand over, and the request is dropped rather than kept
    // for later: the list is still empty below once the key is there.
    request("OTHER", "Laptop");
    EXPECT_TRUE(encryption().devicesToApprove().empty());

    link().holdsKey = true;
    // This device's own request comes back to it too, and must not be offered to itself for
    // approval.
    request(link().id, "Me");
    EXPECT_TRUE(encryption().devicesToApprove().empty());
    request("OTHER", "Laptop");
    request("NAMELESS", std::nullopt);
    EXPECT_EQ(waitingDevices(encryption().devicesToApprove()),
              (Devices{{"OTHER", "Laptop"}, {"NAMELESS", "another device"}}));
    // Controls never become lines.
    EXPECT_TRUE(client->conversations().conversations().empty());

    // A server making up device ids for ever: past the bound the newest are kept and the oldest let go,
    // counted, but never the one the approval alert asks about; one already waiting may change its name.
    encryption().setAsking("NAMELESS");
    QSignalSpy changes(&encryption(), &Encryption::devicesToApproveChanged);
    for (int i = 0; i < 5'000; ++i) {
        request("MADE-UP-" + std::to_string(i), "Phone");
    }
    EXPECT_EQ(encryption().devicesToApprove().size(), maxDevicesToApprove);
    // 5,002 different ids were taken in while the key was held: OTHER, NAMELESS and the 5,000 made
    // up here. Those waiting and those let go must add up to that.
    EXPECT_EQ(encryption().devicesToApprove().letGo(), 5'002U - maxDevicesToApprove);
    // One signal for each arrival, though past the bound an arrival also pushes another device
    // out: both are told as a single change.
    EXPECT_EQ(changes.count(), 5'000);
    EXPECT_TRUE(encryption().devicesToApprove().contains("NAMELESS")) << "the one asked about stays";
    // OTHER was the oldest that could go, since NAMELESS is held by the open question.
    EXPECT_FALSE(encryption().devicesToApprove().contains("OTHER"));
    EXPECT_TRUE(encryption().devicesToApprove().contains("MADE-UP-4999"));
    request("MADE-UP-4999", "Phone");
    EXPECT_EQ(changes.count(), 5'000) << "no news, no change";
    request("NAMELESS", "Tablet");
    EXPECT_EQ(encryption().devicesToApprove().valueOr("NAMELESS", ""), "Tablet");
    // Many of these ids were let go long before, so declining a device that no longer waits must
    // do no harm to those that do.
    for (int i = 0; i < 5'000; ++i) {
        encryption().declineDevice("MADE-UP-" + std::to_string(i));
    }
    EXPECT_EQ(waitingDevices(encryption().devicesToApprove()), (Devices{{"NAMELESS", "Tablet"}}));

    encryption().declineDevice("NAMELESS");
    // An approval goes to the link whether or not the device is on the waiting list: OTHER was let
    // go above and the next one never asked. The decline before it sends the link no approval.
    encryption().approveDevice("OTHER");
    encryption().approveDevice("NEVER-ASKED");
    EXPECT_TRUE(encryption().devicesToApprove().empty());
    EXPECT_EQ(link().approved, (std::vector<std::string>{"OTHER", "NEVER-ASKED"}));
}

TEST_F(SessionEncryptionTest, AGrantForAnotherDeviceStillEndsTheWaitWhenAKeyIsHeld) {
    client->signOff();
    // Set before signing on, because the state is read as the link starts. The other host name
    // makes the client take this new link instead of keeping the old one.
    factory->next->startState = E2EHistoryState::waiting;
    signOn("localhost");
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::waiting);
    // Starting in the waiting state sends one key request without being asked.
    EXPECT_EQ(link().keyRequests, std::vector<std::string>{"Ada/Velmorin for Linux"});
    const int passes = link().passesRun;

    E2EReceived grant{.id = "g", .from = "Ada", .with = "Ada", .mine = true};
    grant.control = E2EControl{.historyKey = "a2V5", .forDevice = "ELSEWHERE"};
    // The link is given the grant although it names another device, but it still holds no key
    // afterwards, so the wait goes on.
    deliver(grant);
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::waiting);

    // What ends the wait is that the link holds a key once a grant has been applied, not whom the
    // grant names. Becoming ready then runs one history pass at once.
    link().holdsKey = true;
    deliver(grant);
    EXPECT_EQ(link().applied.size(), 2U);
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::ready);
    EXPECT_EQ(link().passesRun, passes + 1);
}

TEST_F(SessionEncryptionTest, OwnDevicesAddedAreAlwaysNotedOfferedOnlyWhenReadyAndSignOffForgetsThem) {
    // Called directly, as the link would on seeing a new device of the account. History is ready
    // here, so the device is offered as well as noted.
    link().hooks.ownDeviceAdded("NEW", "Phone");
    EXPECT_EQ(waitingDevices(encryption().devicesToApprove()), (Devices{{"NEW", "Phone"}}));
    EXPECT_EQ(client->account().newDeviceNotice(), Encryption::ownDeviceAddedText("Phone"));
    client->account().setNewDeviceNotice(std::nullopt);
    sounds->played.clear();
    // Waiting for the key, the device is not offered, but the member hears of it all the same.
    for (const auto state : {E2EHistoryState::waiting, E2EHistoryState::unavailable}) {
        encryption().setHistoryState(state);
        link().hooks.ownDeviceAdded("LATER", "");
        // The one still waiting is NEW from before; LATER was not added in either state.
        EXPECT_EQ(encryption().devicesToApprove().size(), 1U);
        EXPECT_EQ(client->account().newDeviceNotice(), Encryption::ownDeviceAddedText("another device"));
        EXPECT_EQ(sounds->played, (std::vector<SoundEvent>{SoundEvent::alert}));
        client->account().setNewDeviceNotice(std::nullopt);
        sounds->played.clear();
    }

    client->signOff();
    EXPECT_TRUE(encryption().devicesToApprove().empty());
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::unavailable);
}

TEST_F(SessionEncryptionTest, ThePeriodicPassRunsAtOnceThenTenMinutesAfterEachEndsAndStopsAtSignOff) {
    ASSERT_EQ(encryption().historyState(), E2EHistoryState::ready);
    EXPECT_EQ(link().passesRun, 1);
    // From here a pass stays open until its stored callback is called, so the test decides when it
    // ends.
    link().holdPasses = true;
    timers.advance(seconds(600));
    ASSERT_EQ(link().passesRun, 2);
    // The next wait starts only when the pass has ended.
    timers.advance(seconds(900));
    EXPECT_EQ(link().passesRun, 2);
    // Ends the second pass 900 seconds after it began. The ten minutes count from here, so 599
    // seconds bring nothing and the 600th starts the third pass.
    link().heldPasses.back()();
    timers.advance(seconds(599));
    EXPECT_EQ(link().passesRun, 2);
    timers.advance(seconds(1));
    EXPECT_EQ(link().passesRun, 3);
    // Turned off first so that later passes end by themselves; the third began while passes were
    // held and still has to be ended by hand.
    link().holdPasses = false;
    link().heldPasses.back()();

    // A second loop replaces the first.
    encryption().keepSyncingHistory();
    EXPECT_EQ(link().passesRun, 4);
    timers.advance(seconds(600));
    // Had the replaced loop kept its own wait, both would have fired by now and the count would be
    // 6.
    EXPECT_EQ(link().passesRun, 5);

    client->signOff();
    EXPECT_FALSE(encryption().keepsSyncingHistory());
    timers.advance(seconds(3600));
    EXPECT_EQ(link().passesRun, 5);

    // The next start, with the same client, begins a loop of its own.
    signOn();
    // Same host, so the same link with its old count: the sixth pass is the one the new loop runs
    // at once.
    EXPECT_EQ(factory->made, 1);
    EXPECT_TRUE(encryption().keepsSyncingHistory());
    EXPECT_EQ(link().passesRun, 6);
}

TEST_F(SessionEncryptionTest, ServersWithoutHistoryAndDevicesWithoutTheKeyRunNoPass) {
    LoopbackServer noHistory(LoopbackServerOptions::withCapabilities({"e2e"}));
    noHistory.addAccount("Ada", "lovelace");
    client->signOff();
    // Another host name gives a new link whose counts start at zero; the fixture's link has
    // already run a pass.
    client->signOn({.host = "localhost", .port = noHistory.port(), .name = "Ada", .password = "lovelace"});
    ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    testing::settle(*client, noHistory);
    EXPECT_EQ(link().published, 1);
    EXPECT_EQ(link().passesRun, 0);
    EXPECT_FALSE(encryption().keepsSyncingHistory());
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::unavailable);

    // Waiting, the loop only sleeps, and asking again sends only then.
    encryption().setHistoryState(E2EHistoryState::waiting);
    encryption().keepSyncingHistory();
    // Two full waits of ten minutes, so the loop has come round and passed over its turn.
    timers.advance(seconds(1200));
    EXPECT_EQ(link().passesRun, 0);
    encryption().askForHistoryKey();
    encryption().setHistoryState(E2EHistoryState::ready);
    encryption().askForHistoryKey();
    // Of the two calls the one made while waiting was sent; the one made when ready was not.
    EXPECT_EQ(link().keyRequests.size(), 1U);
}

TEST_F(SessionEncryptionTest, SyncedEntriesAreShownQuietlyOnlyWhenRecentAndWanted) {
    const int64_t now = nowMilliseconds();
    client->conversations().setConversations({{"open", {line("Open", "earlier", now - 3'600'000)}}});
    auto entry = [](const std::string& with, const std::string& text, int64_t at) {
        return E2EReceived{
            .id = text, .at = at, .from = with, .fromNumber = 3, .with = with, .withNumber = 3, .text = text};
    };
    link().passes.push_back({entry("Open", "recent in open talk", now - 60'000),
                             entry("Open", "too old", now - 8LL * 24 * 3'600'000),
                             entry("Closed", "recent in closed talk", now - 60'000)});
    // Takes the scripted pass above: one entry that should be shown, one eight days old, and one
    // for a talk that isn't open.
    encryption().syncHistoryNow();

    ASSERT_EQ(lines("open").size(), 2U);
    EXPECT_EQ(lines("open")[1].text, "recent in open talk");
    EXPECT_FALSE(client->conversations().conversations().contains("closed"));
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(windows.empty());
    // The shown entry counts as read up to its own time, so a message caught up from history
    // doesn't turn up as unread.
    EXPECT_EQ(client->conversations().markedRead().valueOr("open", -1), now - 60'000);
    // The log takes in what the window leaves out: the old entry and the one for the closed talk
    // are written too.
    EXPECT_EQ(logs->unlessLogged,
              (std::vector<std::string>{"Ada with Open: recent in open talk", "Ada with Open: too old",
                                        "Ada with Closed: recent in closed talk"}));
}

TEST_F(SessionEncryptionTest, RestoringReadiesTheDeviceAndRunsAPassAndWithoutALinkFailsAtOnce) {
    QSignalSpy changes(&encryption(), &Encryption::historyStateChanged);
    const int passes = link().passesRun;
    std::optional<bool> result;
    encryption().restoreHistory("words", [&](bool ok) { result = ok; });
    EXPECT_EQ(result, true);
    // The device was ready already, so a restore that works signals no change of state but still
    // runs its pass.
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(link().passesRun, passes + 1);

    link().restores = false;
    encryption().setHistoryState(E2EHistoryState::waiting);
    encryption().restoreHistory("words", [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
    EXPECT_EQ(encryption().historyState(), E2EHistoryState::waiting);

    ChatClient without;
    // Cleared because the failed restore above left false here, which would hide a callback that
    // never came.
    result.reset();
    without.encryption().restoreHistory("words", [&](bool ok) { result = ok; });
    EXPECT_EQ(result, false);
}

TEST_F(SessionEncryptionTest, TheSwitchAndThePhraseGoThroughTheLink) {
    const int64_t before = encryption().e2eGeneration();
    EXPECT_FALSE(encryption().syncsHistory());
    encryption().setSyncsHistory(true);
    EXPECT_TRUE(encryption().syncsHistory());
    // Turning the switch raises the generation too, as a check does, so views that follow it are
    // refreshed.
    EXPECT_EQ(encryption().e2eGeneration(), before + 1);

    encryption().makeBackupPhrase();
    EXPECT_EQ(encryption().backupPhrase(), "one two three");
    encryption().clearBackupPhrase();
    EXPECT_FALSE(encryption().backupPhrase());
}

} // namespace
} // namespace velmorin::testing
