// The group-chat views' rules as tables: counts, titles and typing lines, what a draft sends, the
// order of chats and buddies, the names a picker sends and the sheets' sums.
#include "app/groupchats/group_chat_rules.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/std_text.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using namespace GroupChatRules;

// Checks the plain functions behind the group-chat views, with no server, session or widget
// involved. Many of the tests are tables, each row an input with its expected result, run through
// one loop. Text that comes from people is compared either as the words sent or as shown, since
// the two differ for names with direction marks. The helper here builds a chat member, whose
// online state stays unset unless it is given.
GroupChatMember member(std::string name, int64_t number, std::optional<bool> online = std::nullopt) {
    return {.name = std::move(name), .number = number, .avatar = "\U0001F98A", .online = online};
}

TEST(GroupChatRulesTest, CountsTitlesAndTyping) {
    // Cy's online state is unset and isn't counted, which gives 3 people but 2 online.
    GroupChat chat{.id = "g1", .members = {member("Ada", 1, true), member("bob", 2, true), member("Cy", 3)}};
    EXPECT_EQ(counts(chat, Invitees::shown), "3 people \u00B7 2 online");
    // An empty list of invitees reads the same as none at all: no "0 invited" is added.
    chat.invited = std::vector<GroupChatMember>{};
    EXPECT_EQ(counts(chat, Invitees::shown), "3 people \u00B7 2 online");
    chat.invited->push_back(member("Dee", 4));
    EXPECT_EQ(counts(chat, Invitees::shown), "3 people \u00B7 2 online \u00B7 1 invited");
    // The invited part can be left out by the caller even when somebody is invited.
    EXPECT_EQ(counts(chat, Invitees::left), "3 people \u00B7 2 online");

    EXPECT_EQ(markedTitle("Crew", chat).sent(), "Crew");
    // Unset and false both mean not muted; only true adds the bell.
    chat.muted = false;
    EXPECT_EQ(markedTitle("Crew", chat).sent(), "Crew");
    chat.muted = true;
    EXPECT_EQ(markedTitle("Crew", chat), Sentence::outside("Crew") + " \U0001F515");
    EXPECT_EQ(OutsideText::shownSentenceUtf8(windowTitle("Crew")), "Crew \u2014 Group Chat");

    struct Case {
        std::set<std::string> typers;
        std::optional<std::string> line;
    };
    // Nineteen names (the others a full chat holds) are all named; past that the rest are counted.
    std::set<std::string> full;
    std::string fullLine;
    // Builds the names "a" to "s", 19 in all, together with the line expected for them. Single
    // letters in order are already sorted, so the text can be joined as the loop goes.
    for (char letter = 'a'; letter < 'a' + 19; ++letter) {
        full.insert(std::string(1, letter));
        fullLine += (fullLine.empty() ? "" : ", ") + std::string(1, letter);
    }
    // The 10,000 names starting with "z" and the one added after them make 10,001 beyond the first
    // 19. They all have to sort after "s", or they would push letters out of the named part.
    std::set<std::string> crowd = full;
    for (int i = 0; i < 10'000; ++i) {
        crowd.insert("z" + std::to_string(i));
    }
    // "\u00C5" written decomposed still sorts as itself, after "z".
    crowd.insert("A\u030A");
    // Sorting goes by code point without folding case, which is why "Zed" comes before "amy".
    for (const Case& test : std::vector<Case>{
             {{}, std::nullopt},
             {{"amy"}, "amy is typing\u2026"},
             {{"amy", "Zed"}, "Zed, amy are typing\u2026"},
             // By code point: U+FF21 (fullwidth A) before U+1F600 (an emoji), which UTF-16 order inverts.
             {{"\U0001F600", "\uFF21"}, "\uFF21, \U0001F600 are typing\u2026"},
             {full, fullLine + " are typing\u2026"},
             {crowd, fullLine + " and 10001 more are typing\u2026"},
         }) {
        const auto line = typingLine(test.typers);
        EXPECT_EQ(line ? std::optional(line->sent()) : std::nullopt, test.line);
    }
    // A set with a name in it always gives a line here, so the result can be dereferenced
    // directly.
    testing::expectWordsKept([](const std::string& name) { return *typingLine({name}); },
                             {" is typing\u2026"});
    testing::expectWordsKept(
        [](const std::string& name) {
            return *typingLine({name, "amy"});
        },
        {", ", " are typing\u2026"});
}

TEST(GroupChatRulesTest, WhatADraftSends) {
    using Span = TextStyle::Span;
    struct Case {
        std::string draft;
        std::vector<Span> spans;
        std::optional<std::string> text;
        std::vector<Span> sent;
    };
    // Spans shift by what is trimmed in front. In "  hi" two blanks go, so 2 to 4 becomes 0 to 2.
    // In the row with the ideographic space two units go as well, and 0 to 9 becomes -2 to 7. In
    // the last row the emoji takes two UTF-16 units, so a span of 1 to 3 covers just it and ends
    // up as 0 to 2.
    const std::vector<Case> cases{
        {"   ", {}, std::nullopt, {}},
        {"\n\t \u00A0", {}, std::nullopt, {}},
        {"  hi", {{.from = 2, .to = 4, .color = "red"}}, "hi", {{.from = 0, .to = 2, .color = "red"}}},
        // Line breaks and the other white space go at both ends; spans move by UTF-16 units and are not
        // clipped.
        {"\n\u3000ok\u2029 ",
         {{.from = 0, .to = 9, .size = "large"}},
         "ok",
         {{.from = -2, .to = 7, .size = "large"}}},
        {"/buzz", {}, "/buzz", {}},
        {" \U0001F600 x ", {{.from = 1, .to = 3}}, "\U0001F600 x", {{.from = 0, .to = 2}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.draft);
        const std::optional<Outgoing> out = outgoing(test.draft, test.spans);
        // Stops the test if one side has a value and the other doesn't, so the dereferences below
        // are reached only when both are set. A draft of nothing but white space gives no value at
        // all.
        ASSERT_EQ(out.has_value(), test.text.has_value());
        if (out) {
            EXPECT_EQ(out->text, *test.text);
            EXPECT_EQ(out->spans, test.sent);
        }
    }
}

TEST(GroupChatRulesTest, SectionOrderAndWords) {
    GroupChatsByID chats{
        {"a", {.id = "a", .lastAt = std::nullopt}},
        {"b", {.id = "b", .lastAt = 5}},
        {"c", {.id = "c", .lastAt = 9}},
        {"d", {.id = "d", .lastAt = 0}},
    };
    std::vector<std::string> order;
    for (const GroupChat* chat : sortedChats(chats)) {
        order.push_back(chat->id);
    }
    ASSERT_EQ(order.size(), 4U);
    // Only the front of the list is pinned: 9 comes before 5, newest first. The chats with an
    // unset time and with 0 follow, in an order this test leaves open.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 2),
              (std::vector<std::string>{"c", "b"}));

    EXPECT_EQ(sectionHeader(0), "Group Chats (0)");
    EXPECT_EQ(invitedBy({.chat = {}, .from = std::nullopt}).sent(), "You're invited");
    EXPECT_EQ(invitedBy({.chat = {}, .from = "Carol"}).sent(), "Carol invited you");
    // An override in the name ends with it: the words after it read as they are.
    EXPECT_EQ(OutsideText::shownSentenceUtf8(invitedBy({.chat = {}, .from = "E\u202Eve"})),
              "E\u21C4ve invited you");
    // No badge is shown for an unset count or for 0; the first unread message brings one.
    EXPECT_EQ(unreadBadge({.unread = std::nullopt}), std::nullopt);
    EXPECT_EQ(unreadBadge({.unread = 0}), std::nullopt);
    EXPECT_EQ(unreadBadge({.unread = 1}), "1");
}

TEST(GroupChatRulesTest, MenuItems) {
    // Flattens the menu to strings so that one comparison covers wording, order and marking: "!"
    // stands after a destructive entry, and an entry without words shows as an empty string.
    const auto labels = [](const GroupChat& chat, OpenItem open) {
        std::vector<std::string> found;
        for (const MenuEntry& entry : menu(chat, open)) {
            found.push_back(entry.label + (entry.destructive ? "!" : ""));
        }
        return found;
    };
    // A chat whose muted state is unset is offered muting, the same as one that isn't muted.
    EXPECT_EQ(labels({}, OpenItem::shown),
              (std::vector<std::string>{"Open", "Invite Someone\u2026", "Rename\u2026", "Mute Notifications",
                                        "", "Leave Group Chat!"}));
    // Leaving the open entry out changes nothing else in the menu, and a muted chat is offered the
    // opposite action.
    EXPECT_EQ(labels({.muted = true}, OpenItem::left),
              (std::vector<std::string>{"Invite Someone\u2026", "Rename\u2026", "Unmute Notifications", "",
                                        "Leave Group Chat!"}));
}

TEST(GroupChatRulesTest, PickerOrderAndNames) {
    // Pending is left unset unless asked for, so an ordinary buddy has no value there instead of
    // false.
    const auto buddy = [](std::string name, Status status, bool pending = false) {
        Presence presence;
        presence.name = std::move(name);
        presence.status = status;
        presence.pending = pending ? std::optional<bool>(true) : std::nullopt;
        return presence;
    };
    // Eve is pending and isn't offered at all. Amy is offline and comes last, although her name
    // would sort first; away and idle buddies are mixed in with those online. The keys are
    // lower-case composed names, while the names inside keep their own spelling.
    const Buddies buddies{
        {"bob", buddy("bob", Status::away)},         {"amy", buddy("Amy", Status::offline)},
        {"carl", buddy("carl", Status::online)},     {"dora", buddy("Dora", Status::idle)},
        {"eve", buddy("Eve", Status::online, true)}, {"\u00E9mile", buddy("E\u0301mile", Status::online)},
        {"zoe", buddy("zoe", Status::online)},
    };
    const auto namesOf = [](const std::vector<Presence>& list) {
        std::vector<std::string> found;
        for (const Presence& presence : list) {
            found.push_back(OutsideText::bytes(presence.name));
        }
        return found;
    };
    // "Émile" in decomposed form sorts by its composed first letter, after "zoe".
    EXPECT_EQ(namesOf(pickable(buddies, {})),
              (std::vector<std::string>{"bob", "carl", "Dora", "zoe", "E\u0301mile", "Amy"}));
    // People to leave out are matched by the folded name, so the composed key removes a buddy
    // whose shown name is written decomposed.
    EXPECT_EQ(namesOf(pickable(buddies, {"amy", "bob", "zoe", "\u00E9mile"})),
              (std::vector<std::string>{"carl", "Dora"}));

    struct Case {
        std::set<std::string> picked;
        std::string others;
        std::vector<std::string> names;
    };
    // Ticked names come first, in code point order, then the typed ones in the order typed. Pieces
    // that are empty after trimming are dropped, so " carol , ,  #42 ,," yields two names.
    // Duplicates stay: "bob" both ticked and typed is sent twice.
    for (const Case& test : std::vector<Case>{
             {{"bob", "Amy"}, " carol , ,  #42 ,,", {"Amy", "bob", "carol", "#42"}},
             {{"bob"}, "bob", {"bob", "bob"}},
             {{}, " , ,, ", {}},
             // Blanks are trimmed, line breaks are not.
             {{}, "\u3000ann\t,\nbo", {"ann", "\nbo"}},
             {{"\U0001F600", "\uFF21"}, "", {"\uFF21", "\U0001F600"}},
         }) {
        EXPECT_EQ(names(test.picked, test.others), test.names);
    }
}

TEST(GroupChatRulesTest, SheetSums) {
    EXPECT_EQ(newChatCaption(), "Talk with up to 19 people at once. They get an invitation to join, and "
                                "messages wait for anyone who's away.");
    // Cy's number, 42, lets the table ask for the same person by name and by number.
    GroupChat made{.id = "g1",
                   .members = {member("Ada", 1)},
                   .invited = std::vector<GroupChatMember>{member("Bob", 2), member("Cy", 42)}};
    struct Case {
        std::vector<std::string> asked;
        std::size_t missing;
    };
    // Counts the people asked for who aren't among the invited, each once whatever the case.
    // "Bob", "bob" and "BOB" all match Bob, giving 0; "#42" and "42" both find Cy; "Dee" and "dee"
    // are one person missing. In the last row only Bob matches, which leaves 4 of 5.
    for (const Case& test : std::vector<Case>{
             {{"Bob", "bob", "BOB"}, 0},
             {{"#42", "42", "Cy"}, 0},
             {{"Dee", "dee", "Bob"}, 1},
             {{"Dee", "Eve", "#7", "Bob", "x"}, 4},
         }) {
        EXPECT_EQ(notInvited(test.asked, made), test.missing);
    }
    // With no list of invitees in the chat, everybody asked for counts as missing.
    GroupChat noInvited{.id = "g2", .members = {member("Ada", 1)}};
    EXPECT_EQ(notInvited({"a", "b", "c", "d", "e"}, noInvited), 5U);

    // Nothing missing means no line at all, and a single person gets wording of their own instead
    // of "1 people".
    EXPECT_EQ(shortfall(0), std::nullopt);
    EXPECT_EQ(shortfall(1), "One person couldn't be invited.");
    EXPECT_EQ(shortfall(3), "3 people couldn't be invited.");
    // Each server's refusal stays a piece of its own.
    EXPECT_EQ(joinedRefusals({Sentence::said("No."), Sentence::said("Full.")}),
              Sentence::said("No.") + " " + Sentence::said("Full."));
    // Takes in members and invitees alike, under their lower-case names. That is the form
    // pickable() leaves people out by, so somebody already invited can be kept from being offered
    // again.
    EXPECT_EQ(inChat(made), (std::set<std::string>{"ada", "bob", "cy"}));
}

} // namespace
} // namespace velmorin
