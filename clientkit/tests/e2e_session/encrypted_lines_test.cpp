// How the session shows what the encryption client delivers: placeholders replaced, nothing shown twice,
// sounds, windows and read marks, chat logs, device-change and failure notes.
#include "clientkit/tests/e2e_session/scripted_encryption.hpp"

#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin::testing {
namespace {

using EncryptedLinesTest = ScriptedEncryptionTest;

// A message that replaces a placeholder of the same id must come without a sound or a window, yet
// it still moves the read mark to its own time and enters the chat log.
TEST_F(EncryptedLinesTest, APlaceholderWithTheSameServerIDGivesWayQuietly) {
    const int64_t at = nowMilliseconds() - 60'000;
    // The later line is put in first, while the result is expected in order of time: hello at
    // index 0, later at index 1.
    client->conversations().setConversations(
        {{"grace",
          {line("Grace", "later", at + 5'000, "m2"),
           line("Grace", std::string(E2ELimits::placeholder), at, "m1")}}});
    deliver(fromGrace("m1", "hello", at));

    const auto& shown = lines("grace");
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].text, "hello");
    EXPECT_TRUE(shown[0].encrypted);
    EXPECT_EQ(shown[0].serverID, "m1");
    EXPECT_EQ(shown[1].text, "later");
    // No time used here is -1, so a missing read mark fails the check.
    EXPECT_EQ(client->conversations().markedRead().valueOr("grace", -1), at);
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(windows.empty());
    // deliver() is live unless told otherwise, and a live message is expected through record()
    // rather than recordUnlessLogged().
    EXPECT_EQ(logs->recorded, std::vector<std::string>{"Ada with Grace: hello"});
}

// The window is open at its older end and closed at the message: at - 1'000 < placeholder <= at.
// For a message at 60'000, placeholders at 59'500 and 60'000 go, while those at 59'000 and 60'001
// stay.
TEST_F(EncryptedLinesTest, APlaceholderWithoutAnIDGivesWayOnlyWithinTheSecondBeforeTheMessage) {
    const int64_t at = nowMilliseconds() - 60'000;
    struct Case {
        const char* what;
        int64_t placeholderAt;
        bool removed;
    };
    const Case cases[] = {
        {"half a second older", at - 500, true},
        {"at the same moment", at, true},
        {"exactly a second older", at - 1'000, false},
        {"newer", at + 1, false},
    };
    int n = 0;
    for (const Case& row : cases) {
        // A fresh id for each row, p1 to p4, keeps a message from being taken for a repeat of the
        // one in the row before.
        const std::string id = "p" + std::to_string(++n);
        // The seed replaces the talk left by the row before. Its sender is spelt gRACE, so the
        // match has to ignore case, and it has no server id to be matched by.
        client->conversations().setConversations(
            {{"grace", {line("gRACE", std::string(E2ELimits::placeholder), row.placeholderAt)}}});
        deliver(fromGrace(id, "hi " + id, at));
        const auto& shown = lines("grace");
        const bool kept = std::any_of(shown.begin(), shown.end(),
                                      [](const ChatLine& l) { return l.text == E2ELimits::placeholder; });
        EXPECT_EQ(!kept, row.removed) << row.what;
        // The message must be there exactly once in each row, also where the placeholder stays
        // beside it.
        EXPECT_EQ(
            std::count_if(shown.begin(), shown.end(), [&](const ChatLine& l) { return l.serverID == id; }), 1)
            << row.what;
    }
}

TEST_F(EncryptedLinesTest, NothingIsShownTwice) {
    const int64_t at = nowMilliseconds() - 60'000;
    deliver(fromGrace("m1", "hello", at));
    // The repeat has the same id and must add neither a line nor a second chat-log entry.
    deliver(fromGrace("m1", "hello", at));
    EXPECT_EQ(lines("grace").size(), 1U);
    EXPECT_EQ(logs->recorded.size(), 1U);

    // A line read back from the chat log in the same whole second counts as shown when not live...
    const int64_t second = (at / 1000) * 1000;
    // Dividing by 1000 and multiplying again drops the milliseconds: 1'234'567 becomes 1'234'000.
    // The two times are then 1'234'010 and 1'234'900, 890 ms apart but in one second. Without the
    // rounding the later one could fall into the next second, and the result would depend on when
    // the test runs. The seeded line has no server id, so it can't be matched by that.
    client->conversations().setConversations({{"grace", {line("grace", "from the log", second + 10)}}});
    deliver(fromGrace("m2", "from the log", second + 900), false);
    EXPECT_EQ(lines("grace").size(), 1U);
    // ...but a live message is added all the same.
    deliver(fromGrace("m3", "from the log", second + 900), true);
    // Sender, text and second match as they did for m2; besides the id, what differs is the live
    // flag.
    EXPECT_EQ(lines("grace").size(), 2U);
}

TEST_F(EncryptedLinesTest, TheMembersOwnMessageFromAnotherDeviceIsReadAlready) {
    const int64_t at = nowMilliseconds() - 60'000;
    client->conversations().setTyping({"grace"});
    // The sender is Ada but the partner is Grace: the line belongs in the talk named by `with`,
    // and `mine` marks it as the member's own.
    E2EReceived mine{.id = "s1",
                     .at = at,
                     .from = "Ada",
                     .fromNumber = 1,
                     .with = "Grace",
                     .withNumber = 7,
                     .mine = true,
                     .text = "sent elsewhere"};
    deliver(mine, false);
    ASSERT_EQ(lines("grace").size(), 1U);
    // Delivered as not live, yet not marked as arrived offline, unlike a buddy's message delivered
    // the same way.
    EXPECT_FALSE(lines("grace")[0].arrivedOffline);
    EXPECT_EQ(lines("grace")[0].from, "Ada");
    EXPECT_EQ(client->conversations().markedRead().valueOr("grace", -1), at);
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(windows.empty());
    // Grace's typing sign stays, since this message did not come from her.
    EXPECT_EQ(client->conversations().typing().keys(), std::vector<std::string>{"grace"});
    EXPECT_EQ(logs->unlessLogged, std::vector<std::string>{"Ada with Grace: sent elsewhere"});
}

// The messages are handed over newest first and must end up in order of time. Being a buddy's,
// both make a sound, ask for a window and leave the talk without a read mark, the reverse of the
// member's own message above.
TEST_F(EncryptedLinesTest, AKeptMessageArrivedOfflineIsSortedLoggedUnlessLoggedAndAnnounced) {
    const int64_t at = nowMilliseconds() - 60'000;
    client->conversations().setTyping({"grace"});
    deliver(fromGrace("k2", "second", at + 1'000), false);
    deliver(fromGrace("k1", "first", at), false);
    const auto& shown = lines("grace");
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(shown[0].text, "first");
    EXPECT_TRUE(shown[0].arrivedOffline);
    EXPECT_EQ(logs->unlessLogged.size(), 2U);
    EXPECT_TRUE(logs->recorded.empty());
    EXPECT_EQ(sounds->played.size(), 2U);
    EXPECT_EQ(windows, (std::vector<std::string>{"Grace", "Grace"}));
    // A message from Grace ends her typing sign, even one that was not live.
    EXPECT_TRUE(client->conversations().typing().empty());
    EXPECT_FALSE(client->conversations().markedRead().contains("grace"));
}

// The gap to the line before picks the sound: at 899 s the talk is still going, at 900.5 s or with
// no line at all the message counts as a first one. The limit lies between those two gaps.
TEST_F(EncryptedLinesTest, AMessageAfterAQuietSpellIsAFirstMessage) {
    const int64_t now = nowMilliseconds();
    struct Case {
        const char* what;
        std::optional<int64_t> previousAgo;
        SoundEvent sound;
    };
    const Case cases[] = {
        {"900 seconds ago", 899'000, SoundEvent::imReceived},
        {"900.5 seconds ago", 900'500, SoundEvent::imFirst},
        {"no line before", std::nullopt, SoundEvent::imFirst},
    };
    int n = 0;
    for (const Case& row : cases) {
        LinesByKey talks;
        if (row.previousAgo) {
            // Skipped for nullopt, so that row starts with no conversation at all.
            talks["grace"] = {line("Grace", "before", now - *row.previousAgo)};
        }
        client->conversations().setConversations(talks);
        sounds->played.clear();
        deliver(fromGrace("q" + std::to_string(++n), "now", now));
        EXPECT_EQ(sounds->played, std::vector<SoundEvent>{row.sound}) << row.what;
    }
}

// An added or removed device is told only where there is a talk to tell it in; changed keys, and a device
// whose message is about to show, are always told, starting the conversation if need be.
TEST_F(EncryptedLinesTest, DeviceChangesLeaveNotesInTalksWithLinesAndChangedKeysEverywhere) {
    // The generation is compared by difference, so its value after sign-on doesn't matter. It is
    // expected to rise by one per change, whether or not a note is shown: 4 for the rows, then 3
    // more, which makes 7.
    const int64_t before = encryption().e2eGeneration();
    using Kind = EncryptionDeviceChange::Kind;
    struct Row {
        const char* buddy;
        EncryptionDeviceChange change;
        std::optional<std::string> note;
    };
    // Ann and Di both stand for an added device in a talk without lines; beforeMessage is what
    // earns Di a note.
    const Row rows[] = {
        {"Ann", {.kind = Kind::added, .account = 8, .device = "A2", .name = "Laptop"}, std::nullopt},
        {"Ben", {.kind = Kind::removed, .account = 9, .device = "B2", .name = "Laptop"}, std::nullopt},
        {"Cy",
         {.kind = Kind::changed, .account = 10, .device = "C1", .name = "Laptop"},
         "Cy's keys changed on Laptop. Their safety number changed."},
        {"Di",
         {.kind = Kind::added, .account = 11, .device = "D2", .name = "Laptop", .beforeMessage = true},
         "Di added a device (Laptop). Their safety number changed."},
    };
    for (const Row& row : rows) {
        link().hooks.devicesChanged(row.buddy, row.change);
        // Conversations are keyed by the lowercased name, while the note keeps the spelling it was
        // given.
        const std::string key = unicode::lowercased(row.buddy);
        if (row.note) {
            ASSERT_EQ(lines(key).size(), 1u) << row.buddy;
            EXPECT_EQ(lines(key)[0].text, *row.note);
        } else {
            // Not even an empty conversation may be left behind.
            EXPECT_FALSE(client->conversations().conversations().contains(key)) << row.buddy;
        }
    }
    EXPECT_EQ(encryption().e2eGeneration(), before + 4);

    // Once the talk has a line, all three kinds leave a note. The one for a removed device says
    // nothing of the safety number.
    client->conversations().setConversations({{"grace", {line("Grace", "hi", nowMilliseconds())}}});
    const std::pair<EncryptionDeviceChange::Kind, std::string> notes[] = {
        {EncryptionDeviceChange::Kind::added, "GRACE added a device (Phone). Their safety number changed."},
        {EncryptionDeviceChange::Kind::changed,
         "GRACE's keys changed on Phone. Their safety number changed."},
        {EncryptionDeviceChange::Kind::removed, "GRACE removed a device (Phone)."},
    };
    for (const auto& [kind, text] : notes) {
        link().hooks.devicesChanged("GRACE", {.kind = kind, .account = 7, .device = "G3", .name = "Phone"});
        EXPECT_EQ(lines("grace").back().text, text);
        EXPECT_EQ(lines("grace").back().kind, ChatLine::Kind::system);
        EXPECT_FALSE(lines("grace").back().encrypted);
    }
    EXPECT_EQ(encryption().e2eGeneration(), before + 7);
}

TEST_F(EncryptedLinesTest, AFailureNoteIsShownOnceAndADecryptedCopyTakesItsPlace) {
    const int64_t at = nowMilliseconds() - 60'000;
    const E2EMessage message{.id = "f1", .at = at, .from = "Grace"};
    link().hooks.failed(message);
    // The second call has the same id, f1, and must leave the single note as it is.
    link().hooks.failed(message);
    ASSERT_EQ(lines("grace").size(), 1U);
    EXPECT_EQ(lines("grace")[0].text, "A message from Grace couldn't be decrypted on this device.");
    EXPECT_EQ(lines("grace")[0].serverID, "f1");
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(logs->recorded.empty());

    // The note does not count as the message shown: the copy a later pass opens replaces it.
    deliver(fromGrace("f1", "it was this", at), false);
    ASSERT_EQ(lines("grace").size(), 1U);
    EXPECT_EQ(lines("grace")[0].text, "it was this");
    EXPECT_EQ(lines("grace")[0].kind, ChatLine::Kind::message);
}

// A message that can't be decrypted is a line from its sender as much as the message would have been:
// from another account under a buddy's name it is pointed out, and the conversation turns to that account.
TEST_F(EncryptedLinesTest, AFailureNoteFromAnotherAccountUnderABuddysNameIsPointedOut) {
    // Grace is known as number 7, so a failure under her name from 6666 belongs to another
    // account. The warning has to stand before the note.
    client->buddyList().setBuddies({{"grace", Presence{.name = "Grace", .number = 7}}});
    link().hooks.failed(E2EMessage{.id = "f2", .at = nowMilliseconds(), .from = "Grace", .fromNumber = 6666});
    ASSERT_EQ(lines("grace").size(), 2U);
    EXPECT_EQ(lines("grace")[0].kind, ChatLine::Kind::warning);
    // Looks for the number alone, so the warning can be reworded without breaking the test.
    EXPECT_NE(utf8Of(lines("grace")[0].text).find("6666"), std::string::npos)
        << utf8Of(lines("grace")[0].text);
    EXPECT_EQ(lines("grace")[1].text, "A message from Grace couldn't be decrypted on this device.");
    EXPECT_EQ(client->buddyList().number("grace"), 6666);
}

TEST_F(EncryptedLinesTest, KeptHistoryIsShownAtSignOnWhenRecentIMsLoad) {
    client->signOff();
    client->conversations().setLoadsRecentIMs(true);
    // Has to be set before signOn(): the factory hands `next` to the session during the sign-on,
    // and the recent entries are asked of that link.
    factory->next->recentEntries = {fromGrace("r1", "kept here", nowMilliseconds() - 3'600'000)};
    signOn("localhost");
    ASSERT_EQ(lines("grace").size(), 1U);
    EXPECT_TRUE(lines("grace")[0].arrivedOffline);
    // link() is now the second session's link, whose counter began at zero, so 1 means a single
    // publish in this sign-on.
    EXPECT_EQ(link().published, 1);
}

} // namespace
} // namespace velmorin::testing
